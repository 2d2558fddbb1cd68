/*
 * Turns a budget into the plain records that the ABC curve and the price adjustment read, and
 * builds a copy of it priced on another base. The functions take the budget by const reference and
 * return new data, so the caller's budget stays as it was. Items come out in stage order and then
 * item order, repeated codes included. Prices and failures read elsewhere arrive in maps that must
 * be filled under the same ChavePreco keys used here for the lookup.
 */
#include "orcamento/uAnaliseOrcamento.h"

namespace {

TTipoItemAbc TipoAbc(TTipoItemOrcamento Tipo) {
    return Tipo == TTipoItemOrcamento::Insumo ? TTipoItemAbc::Insumo : TTipoItemAbc::Composicao;
}

std::vector<TItemAbc> ItensAbc(const TOrcamento& Orcamento, bool ComBdi) {
    std::vector<TItemAbc> Itens;
    for (const TEtapaOrcamento& Etapa : Orcamento.Etapas)
        for (const TItemOrcamento& Item : Etapa.Itens) {
            std::optional<int64_t> Preco = Item.Custo;
            // An item without cost keeps an empty price instead of a zero, so the curve can list
            // it apart from the priced ones.
            if (Preco && ComBdi)
                Preco = PrecoComBdi(*Preco, Orcamento.Bdi);
            Itens.push_back(
                {Item.Codigo, TipoAbc(Item.Tipo), Item.Descricao, Item.Unidade, Item.Quantidade, Preco});
        }
    return Itens;
}

} // namespace

std::vector<TItemAbc> ItensAbcComBdi(const TOrcamento& Orcamento) {
    return ItensAbc(Orcamento, true);
}

std::vector<TItemAbc> ItensAbcCusto(const TOrcamento& Orcamento) {
    return ItensAbc(Orcamento, false);
}

std::vector<TItemReajuste> ItensReajuste(const TOrcamento& Orcamento,
                                         const std::map<std::string, TPrecoLido>& Precos,
                                         const std::map<std::string, std::string>& Falhas) {
    std::vector<TItemReajuste> Itens;
    for (std::size_t E = 0; E < Orcamento.Etapas.size(); ++E) {
        const TEtapaOrcamento& Etapa = Orcamento.Etapas[E];
        for (std::size_t I = 0; I < Etapa.Itens.size(); ++I) {
            const TItemOrcamento& Item = Etapa.Itens[I];
            TItemReajuste R;
            R.Etapa = NumeroEtapa(E) + " - " + Etapa.Nome;
            R.Numero = NumeroItem(E, I);
            R.Codigo = Item.Codigo;
            R.Tipo = TipoAbc(Item.Tipo);
            R.Descricao = Item.Descricao;
            R.Unidade = Item.Unidade;
            R.Quantidade = Item.Quantidade;
            if (Item.Custo)
                R.PrecoAtual = PrecoComBdi(*Item.Custo, Orcamento.Bdi);
            const std::string Chave = ChavePreco(Item.Tipo, Item.Codigo);
            // A failure wins over a price stored under the same key, and it leaves
            // EncontradoNaNova alone: a read that failed does not show that the code is absent.
            if (const auto Falha = Falhas.find(Chave); Falha != Falhas.end()) {
                R.FalhaNova = Falha->second;
            } else if (const auto Lido = Precos.find(Chave);
                       Lido != Precos.end() && Lido->second.Encontrado) {
                // Found but without cost is a case of its own: PrecoNovo stays empty although the
                // code exists in the new base.
                if (Lido->second.Custo)
                    R.PrecoNovo = PrecoComBdi(*Lido->second.Custo, Orcamento.Bdi);
            } else {
                R.EncontradoNaNova = false;
            }
            Itens.push_back(std::move(R));
        }
    }
    return Itens;
}

TOrcamento OrcamentoNaBase(const TOrcamento& Orcamento, const TBasePreco& Nova,
                           const std::map<std::string, TPrecoLido>& Precos) {
    TOrcamento Copia = Orcamento;
    Copia.Base = Nova;
    // Toda chave do orçamento recebe o que foi lido na base nova; a que não foi lida fica sem preço.
    std::map<std::string, TPrecoLido> Todos = Precos;
    // try_emplace keeps the entries already read and adds a default one only for the missing keys.
    for (const std::string& Chave : ChavesDoOrcamento(Orcamento))
        Todos.try_emplace(Chave);
    AplicarPrecos(Copia, Todos, Nova);
    return Copia;
}
