/*
 * Lays out finished ABC curves and price readjustment results as TAba tables: typed columns, rows
 * of cells and a title block. Nothing is recalculated here; the helpers at the top turn
 * fixed-scale integers into numeric cells, and an absent value becomes a default cell so that it
 * is not mistaken for zero. Both curves go through one builder and differ only in the sheet name.
 * The title block arrives by value, receives summary fields in the curve and item tables, and is
 * moved into the result last.
 */
#include "orcamento/uCurvaAbcPlanilha.h"

#include <optional>
#include <utility>

namespace {

// Two decimal places turn centavos into reais: 12345 becomes 123.45.
TCelula Dinheiro(int64_t Centavos) {
    return TCelula::DeNumero(NumeroDeDecimal(Centavos, 2));
}
// A missing price stays distinct from a price of zero, which would give a cell holding 0.
TCelula Dinheiro(const std::optional<int64_t>& Centavos) {
    return Centavos ? Dinheiro(*Centavos) : TCelula{};
}
// Percentual da exportação em pontos (45.3 é 45,3 %).
TCelula Percentual(int64_t Centesimos) {
    // The value is in hundredths of a point, so two places give points and not a fraction: 4530
    // becomes 45.3, not 0.453.
    return TCelula::DeNumero(NumeroDeDecimal(Centesimos, 2));
}
TCelula Percentual(const std::optional<int64_t>& Centesimos) {
    return Centesimos ? Percentual(*Centesimos) : TCelula{};
}
TCelula Inteiro(std::size_t Valor) {
    return TCelula::DeNumero(static_cast<double>(Valor));
}

// Counts how many times the scale divides by ten before reaching 1: 10000 gives 4 and 10000000000
// gives 10. The result is exact only for powers of ten; a scale of 1 gives 0.
int Casas(int64_t Escala) {
    int N = 0;
    for (; Escala > 1; Escala /= 10)
        ++N;
    return N;
}

// The default of two places serves money and percentages; item counts pass 0 explicitly.
TCampo Campo(std::string Rotulo, TTipoColuna Tipo, TCelula Valor, int QuantasCasas = 2) {
    return {std::move(Rotulo), Tipo, QuantasCasas, std::move(Valor)};
}

} // namespace

// The flag takes precedence over Linha.Classe, because a line without price still carries a class
// value (C by default) that must not be shown as a real classification.
std::string TextoClasseLinha(const TLinhaAbc& Linha, bool SemPreco) {
    return SemPreco ? "Sem preço" : std::string(LetraClasse(Linha.Classe));
}

// Expects a curve already sorted and classified by ClassificarAbc, since row order, percentages
// and class summaries are taken as they come.
TAba AbaCurvaAbc(const TCurvaAbc& Curva, const std::string& NomeAba, TBlocoTitulo Bloco) {
    TAba Aba;
    Aba.Nome = NomeAba;
    // Quantidades de insumo com mais casas: saem da multiplicação pelos coeficientes.
    const TLinhaAbc* Primeira = !Curva.Linhas.empty()     ? &Curva.Linhas.front()
                                : !Curva.SemPreco.empty() ? &Curva.SemPreco.front()
                                                          : nullptr;
    // The first line, priced or else unpriced, decides for the whole column, so the lines of one
    // curve must share a scale. An empty curve falls back to four places. Only the display is
    // limited to 7: the cell value is converted with the line's own scale.
    const int CasasQuant = Primeira && Primeira->EscalaLinha == EscalaCoeficiente ? 7 : CasasQuantidade;
    Aba.Colunas = {{"Posição", TTipoColuna::Coeficiente, 0},
                   {"Classe", TTipoColuna::Texto, 0},
                   {"Código", TTipoColuna::Texto, 0},
                   {"Descrição", TTipoColuna::Texto, 0},
                   {"Unid.", TTipoColuna::Texto, 0},
                   {"Quant.", TTipoColuna::Coeficiente, CasasQuant},
                   {"Preço unit. (R$)", TTipoColuna::Dinheiro, 2},
                   {"Total (R$)", TTipoColuna::Dinheiro, 2},
                   {"%", TTipoColuna::Percentual, 2},
                   {"% acumulado", TTipoColuna::Percentual, 2}};
    // A missing position also marks the line as unpriced, so the two cannot disagree.
    const auto Linha = [](const TLinhaAbc& L, std::optional<std::size_t> Posicao) {
        const bool SemPreco = !Posicao;
        std::vector<TCelula> Celulas = {
            Posicao ? Inteiro(*Posicao) : TCelula{},
            TCelula::DeTexto(TextoClasseLinha(L, SemPreco)),
            TCelula::DeTexto(L.Codigo),
            TCelula::DeTexto(L.Descricao),
            TCelula::DeTexto(L.Unidade),
            TCelula::DeNumero(NumeroDeDecimal(L.Quantidade, Casas(L.EscalaLinha))),
            Dinheiro(L.PrecoCentavos),
        };
        // An unpriced row ends after the price cell, with seven cells for ten columns. Its total
        // and percentages are left out because the zeros stored in the line would read as real
        // amounts.
        if (!SemPreco) {
            Celulas.push_back(Dinheiro(L.TotalCentavos));
            Celulas.push_back(Percentual(L.Percentual));
            Celulas.push_back(Percentual(L.PercentualAcumulado));
        }
        return Celulas;
    };
    // Positions are counted from 1 in the order of Linhas; the unpriced lines that follow get
    // none.
    for (std::size_t I = 0; I < Curva.Linhas.size(); ++I)
        Aba.Linhas.push_back(Linha(Curva.Linhas[I], I + 1));
    for (const auto& L : Curva.SemPreco)
        Aba.Linhas.push_back(Linha(L, std::nullopt));

    Bloco.Campos.push_back(Campo("Faixas", TTipoColuna::Texto, TCelula::DeTexto(TextoFaixas(Curva.Faixas))));
    Bloco.Campos.push_back(Campo("Total (R$)", TTipoColuna::Dinheiro, Dinheiro(Curva.TotalCentavos)));
    for (TClasseAbc Classe : {TClasseAbc::A, TClasseAbc::B, TClasseAbc::C}) {
        // The enum value is the index into the summaries, so A, B and C must keep the values 0, 1
        // and 2.
        const auto& Resumo = Curva.Classes[static_cast<std::size_t>(Classe)];
        const std::string Letra(LetraClasse(Classe));
        Bloco.Campos.push_back(
            Campo("Classe " + Letra + " (R$)", TTipoColuna::Dinheiro, Dinheiro(Resumo.TotalCentavos)));
        Bloco.Campos.push_back(
            Campo("Classe " + Letra + " (itens)", TTipoColuna::Coeficiente, Inteiro(Resumo.Itens), 0));
    }
    // This field and the next appear only when there is something to report, so the number of
    // fields in the block varies.
    if (!Curva.SemPreco.empty())
        Bloco.Campos.push_back(
            Campo("Sem preço (itens)", TTipoColuna::Coeficiente, Inteiro(Curva.SemPreco.size()), 0));
    if (!Curva.ComposicoesSemLista.empty()) {
        std::string Codigos;
        for (const auto& Codigo : Curva.ComposicoesSemLista)
            Codigos += (Codigos.empty() ? "" : ", ") + Codigo;
        Bloco.Campos.push_back(
            Campo("Composições sem lista explodida", TTipoColuna::Texto, TCelula::DeTexto(Codigos)));
    }
    // Moved only after the last field has been appended; Bloco must not be used below this point.
    Aba.Bloco = std::move(Bloco);
    return Aba;
}

TAba AbaCurvaAbcServicos(const TCurvaAbc& Curva, TBlocoTitulo Bloco) {
    return AbaCurvaAbc(Curva, NomeAbaAbcServicos, std::move(Bloco));
}

TAba AbaCurvaAbcInsumos(const TCurvaAbc& Curva, TBlocoTitulo Bloco) {
    return AbaCurvaAbc(Curva, NomeAbaAbcInsumos, std::move(Bloco));
}

// Produces one row per readjusted item in the order of Reajuste.Linhas. The base names are used
// only as labels in the title block.
TAba AbaReajuste(const TReajuste& Reajuste, const std::string& BaseAtual, const std::string& BaseNova,
                 TBlocoTitulo Bloco) {
    TAba Aba;
    Aba.Nome = "Reajuste";
    Aba.Colunas = {{"Item", TTipoColuna::Texto, 0},
                   {"Código", TTipoColuna::Texto, 0},
                   {"Descrição", TTipoColuna::Texto, 0},
                   {"Unid.", TTipoColuna::Texto, 0},
                   {"Quant.", TTipoColuna::Coeficiente, CasasQuantidade},
                   {"Preço atual (R$)", TTipoColuna::Dinheiro, 2},
                   {"Preço novo (R$)", TTipoColuna::Dinheiro, 2},
                   {"Diferença (R$)", TTipoColuna::Dinheiro, 2},
                   {"Diferença (%)", TTipoColuna::Percentual, 2},
                   {"Total atual (R$)", TTipoColuna::Dinheiro, 2},
                   {"Total novo (R$)", TTipoColuna::Dinheiro, 2},
                   {"Observação", TTipoColuna::Texto, 0}};
    for (const auto& L : Reajuste.Linhas) {
        const auto& I = L.Item;
        // O preço de um item não encontrado na base nova não é dela: fica vazio.
        const std::optional<int64_t> PrecoNovo =
            I.EncontradoNaNova && I.FalhaNova.empty() ? I.PrecoNovo : std::nullopt;
        Aba.Linhas.push_back({TCelula::DeTexto(I.Numero), TCelula::DeTexto(I.Codigo),
                              TCelula::DeTexto(I.Descricao), TCelula::DeTexto(I.Unidade),
                              TCelula::DeNumero(NumeroDeDecimal(I.Quantidade, CasasQuantidade)),
                              Dinheiro(I.PrecoAtual), Dinheiro(PrecoNovo), Dinheiro(L.DiferencaUnitaria),
                              Percentual(L.Variacao), Dinheiro(L.TotalAtual), Dinheiro(L.TotalNovo),
                              TCelula::DeTexto(std::string(TextoMarcaReajuste(L.Marca)))});
    }
    // The totals come ready from the readjustment and are not summed from the rows above, where
    // some items may be outside the totals.
    const auto& G = Reajuste.Geral;
    Bloco.Campos.push_back(Campo("Base atual", TTipoColuna::Texto, TCelula::DeTexto(BaseAtual)));
    Bloco.Campos.push_back(Campo("Base nova", TTipoColuna::Texto, TCelula::DeTexto(BaseNova)));
    Bloco.Campos.push_back(Campo("Total na base atual (R$)", TTipoColuna::Dinheiro, Dinheiro(G.TotalAtual)));
    Bloco.Campos.push_back(Campo("Total na base nova (R$)", TTipoColuna::Dinheiro, Dinheiro(G.TotalNovo)));
    Bloco.Campos.push_back(Campo("Diferença (R$)", TTipoColuna::Dinheiro, Dinheiro(G.Diferenca)));
    Bloco.Campos.push_back(Campo("Variação (%)", TTipoColuna::Percentual, Percentual(G.Variacao)));
    Bloco.Campos.push_back(
        Campo("Itens fora dos totais", TTipoColuna::Coeficiente, Inteiro(G.ForaDosTotais), 0));
    Aba.Bloco = std::move(Bloco);
    return Aba;
}

// Unlike the item table, this one adds no fields: the caller's block goes through unchanged.
TAba AbaReajusteEtapas(const TReajuste& Reajuste, TBlocoTitulo Bloco) {
    TAba Aba;
    Aba.Nome = "Reajuste por etapa";
    Aba.Colunas = {{"Etapa", TTipoColuna::Texto, 0},
                   {"Total atual (R$)", TTipoColuna::Dinheiro, 2},
                   {"Total novo (R$)", TTipoColuna::Dinheiro, 2},
                   {"Diferença (R$)", TTipoColuna::Dinheiro, 2},
                   {"Variação (%)", TTipoColuna::Percentual, 2},
                   {"Itens fora dos totais", TTipoColuna::Coeficiente, 0}};
    for (const auto& E : Reajuste.Etapas)
        Aba.Linhas.push_back({TCelula::DeTexto(E.Etapa), Dinheiro(E.Totais.TotalAtual),
                              Dinheiro(E.Totais.TotalNovo), Dinheiro(E.Totais.Diferenca),
                              Percentual(E.Totais.Variacao), Inteiro(E.Totais.ForaDosTotais)});
    Aba.Bloco = std::move(Bloco);
    return Aba;
}
