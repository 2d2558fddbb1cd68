/*
 * Maps grid rows to budget items. The column positions are looked up once by title, then each row
 * is read through them, and a column that is not found yields empty text rather than an error.
 */
#include "orcamento/uItensDaTabela.h"

#include "app/uDominio.h"

#include <initializer_list>

namespace {

// Title order wins over column order: with both "Nome" and "Descrição" present, "Descrição" is
// used even if it stands further right.
int Coluna(const TAba& Aba, std::initializer_list<const char*> Titulos) {
    for (const char* Titulo : Titulos)
        for (std::size_t C = 0; C < Aba.Colunas.size(); ++C)
            if (Aba.Colunas[C].Titulo == Titulo)
                return static_cast<int>(C);
    return -1;
}

std::string Texto(const std::vector<TCelula>& Linha, int Coluna) {
    if (Coluna < 0 || static_cast<std::size_t>(Coluna) >= Linha.size())
        return {};
    const TCelula& C = Linha[static_cast<std::size_t>(Coluna)];
    // Only text cells count, so a code held as any other kind reads as empty and its row is
    // dropped.
    return C.Genero == TCelula::TGenero::Texto ? Aparar(C.Texto) : std::string();
}

} // namespace

std::vector<TItemParaOrcamento> ItensDaTabela(const TAba& Aba, std::optional<TTipoItemOrcamento> TipoFixo) {
    const int Codigo = Coluna(Aba, {"Código"});
    const int Descricao = Coluna(Aba, {"Descrição", "Nome"});
    const int Unidade = Coluna(Aba, {"Unidade", "Un.", "Unid."});
    const int Tipo = Coluna(Aba, {"Tipo"});
    std::vector<TItemParaOrcamento> Itens;
    for (const auto& Linha : Aba.Linhas) {
        TItemParaOrcamento Item;
        Item.Codigo = Texto(Linha, Codigo);
        if (Item.Codigo.empty())
            continue;
        Item.Descricao = Texto(Linha, Descricao);
        Item.Unidade = Texto(Linha, Unidade);
        // Without a "Tipo" column the text is empty, which gives Insumo.
        if (TipoFixo)
            Item.Tipo = *TipoFixo;
        else
            Item.Tipo = MinusculasAscii(Texto(Linha, Tipo)).find("composi") != std::string::npos
                            ? TTipoItemOrcamento::Composicao
                            : TTipoItemOrcamento::Insumo;
        Itens.push_back(std::move(Item));
    }
    return Itens;
}
