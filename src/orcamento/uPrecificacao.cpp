/*
 * Carries a budget's prices through three stages joined by one text key. ChavesDoOrcamento lists
 * what must be queried, PrecoDaResposta turns each answer into a TPrecoLido, and AplicarPrecos
 * writes the results back into the items. The caller runs the queries in between and must store
 * each result under the key it came from, since that key is looked up again at the end. Nothing is
 * kept between calls.
 */
#include "orcamento/uPrecificacao.h"

#include <set>

std::string ChavePreco(TTipoItemOrcamento Tipo, const std::string& Codigo) {
    return (Tipo == TTipoItemOrcamento::Insumo ? "I:" : "C:") + Codigo;
}

bool LerChavePreco(const std::string& Chave, TTipoItemOrcamento& Tipo, std::string& Codigo) {
    // At least one character must follow the prefix, so "C:" alone is refused. On false, Tipo and
    // Codigo keep the values they had.
    if (Chave.size() < 3 || Chave[1] != ':' || (Chave[0] != 'I' && Chave[0] != 'C'))
        return false;
    Tipo = Chave[0] == 'I' ? TTipoItemOrcamento::Insumo : TTipoItemOrcamento::Composicao;
    Codigo = Chave.substr(2);
    return true;
}

std::vector<std::string> ChavesDoOrcamento(const TOrcamento& Orcamento) {
    std::vector<std::string> Chaves;
    std::set<std::string> Vistas;
    for (const TEtapaOrcamento& Etapa : Orcamento.Etapas)
        for (const TItemOrcamento& Item : Etapa.Itens) {
            std::string Chave = ChavePreco(Item.Tipo, Item.Codigo);
            // The set keeps a copy, so Chave can still be moved. A composition used in three
            // stages yields one key, while an input with the same code keeps its own because the
            // prefix differs.
            if (Vistas.insert(Chave).second)
                Chaves.push_back(std::move(Chave));
        }
    return Chaves;
}

TPrecoLido PrecoDaResposta(TTipoItemOrcamento Tipo, const std::string& Codigo, const std::string& Regime,
                           const TJson& Resposta) {
    TPrecoLido Lido;
    const TJson* Objeto = nullptr;
    if (Tipo == TTipoItemOrcamento::Insumo) {
        // A consulta do insumo responde uma lista: vale só o item do mesmo código.
        if (const TJson* Dados = MembroArrayJSON(Resposta, "dados"))
            for (const TJson& Item : *Dados)
                if (Aparar(LerTextoJSON(Item, "codigo")) == Aparar(Codigo)) {
                    Objeto = &Item;
                    break;
                }
    } else if (Resposta.is_object() && !LerTextoJSON(Resposta, "codigo").empty()) {
        Objeto = &Resposta;
    }
    if (Objeto == nullptr)
        return Lido;
    Lido.Encontrado = true;
    Lido.Descricao = LerTextoJSON(*Objeto, "nome");
    Lido.Unidade = LerTextoJSON(*Objeto, "unidade");
    double Preco = 0;
    int64_t Centavos = 0;
    // A missing field or a refused value leaves Custo empty while Encontrado stays true, which
    // separates "no price" from "not found".
    if (LerNumeroMembroJSON(*Objeto, CampoPrecoDoRegime(Regime), Preco) && CentavosDoServico(Preco, Centavos))
        Lido.Custo = Centavos;
    return Lido;
}

void AplicarPrecos(TOrcamento& Orcamento, const std::map<std::string, TPrecoLido>& Precos,
                   const TBasePreco& Base) {
    for (TEtapaOrcamento& Etapa : Orcamento.Etapas)
        for (TItemOrcamento& Item : Etapa.Itens) {
            const auto It = Precos.find(ChavePreco(Item.Tipo, Item.Codigo));
            if (It == Precos.end())
                continue;
            // Copied even when empty, so a price from the previous base never remains under the
            // new one. Items without a key in Precos keep both old price and old base.
            Item.Custo = It->second.Custo;
            Item.Base = Base;
            if (Item.Descricao.empty())
                Item.Descricao = It->second.Descricao;
            if (Item.Unidade.empty())
                Item.Unidade = It->second.Unidade;
        }
}
