// Curva ABC de insumos: listas explodidas vezes as quantidades dos itens, somadas por código em todo o
// orçamento; um insumo que chega por duas composições, por uma sub-composição e direto no orçamento;
// insumos sem preço à parte; o arredondamento só no fim.
#include "orcamento/uCurvaAbc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TItemAbc Item(const std::string& Codigo, TTipoItemAbc Tipo, const char* Quantidade,
              std::optional<int64_t> Preco = std::nullopt) {
    TItemAbc I;
    I.Codigo = Codigo;
    I.Tipo = Tipo;
    I.Descricao = "Item " + Codigo;
    I.Unidade = "UN";
    I.Quantidade = LerDecimal(Quantidade, CasasQuantidade).value();
    I.PrecoCentavos = Preco;
    return I;
}

TInsumoExplodidoAbc Linha(const std::string& Codigo, const char* Coeficiente, std::optional<int64_t> Preco,
                          const std::string& Tipo = "MATERIAL") {
    return {Codigo, Tipo, "Insumo " + Codigo, "KG", LerDecimal(Coeficiente, CasasCoeficiente).value(), Preco};
}

constexpr auto Comp = TTipoItemAbc::Composicao;

const TLinhaAbc* Procurar(const std::vector<TLinhaAbc>& Linhas, const std::string& Codigo) {
    for (const auto& L : Linhas)
        if (L.Codigo == Codigo)
            return &L;
    return nullptr;
}

// Orçamento: C1 × 2, C2 × 1,5, C3 × 4 (que tem a sub-composição C4 sem explodir), o insumo I2 × 10 direto
// e C9, que não tem lista. Contas à mão:
//   I1 = 0,5 × 2 + 1,25 × 1,5 + (0,5 × 4) × 2 = 1 + 1,875 + 4 = 6,875 × R$ 10,00 = R$ 68,75
//   I2 = 3 × 2 + 1 × 4 + 10 = 20 × R$ 2,50 = R$ 50,00
//   I4 = (0,5 × 4) × 0,3333333 = 0,6666666 × R$ 9,99 = R$ 6,659999334 → R$ 6,66
//   I3 = 0,1 × 1,5 = 0,15, sem preço em lista nenhuma
// Total R$ 125,41: I1 54,82 % (A), I2 39,87 % → 94,69 % (B), I4 → 100 % (C).
TEST(CurvaAbcInsumos, SomaPorCodigoComSubcomposicaoEInsumoDireto) {
    const std::vector<TItemAbc> Itens = {
        Item("C1", Comp, "2"),
        Item("C2", Comp, "1.5"),
        Item("I2", TTipoItemAbc::Insumo, "10", 250),
        Item("C3", Comp, "4"),
        Item("C9", Comp, "1"),
        Item("C1", Comp, "0"), // repetida com quantidade zero: não muda nada
    };
    const TListasExplodidas Listas = {
        {"C1", {Linha("I1", "0.5", 1000), Linha("I2", "3", 250)}},
        {"C2", {Linha("I1", "1.25", std::nullopt), Linha("I3", "0.1", std::nullopt)}},
        {"C3", {Linha("C4", "0.5", 12345, "COMPOSICAO"), Linha("I2", "1", 250)}},
        {"C4", {Linha("I1", "2", 1000), Linha("I4", "0.3333333", 999)}},
    };
    const TCurvaAbc Curva = CurvaAbcInsumos(Itens, Listas, {});

    ASSERT_EQ(Curva.Linhas.size(), 3u);
    const struct {
        const char* Codigo;
        const char* Quantidade;
        int64_t Preco, Total, Percentual, Acumulado;
        TClasseAbc Classe;
    } Esperados[] = {
        {"I1", "6.875", 1000, 6875, 5482, 5482, TClasseAbc::A},
        {"I2", "20", 250, 5000, 3987, 9469, TClasseAbc::B},
        {"I4", "0.6666666", 999, 666, 531, 10000, TClasseAbc::C},
    };
    for (std::size_t I = 0; I < std::size(Esperados); ++I) {
        const auto& L = Curva.Linhas[I];
        const auto& E = Esperados[I];
        EXPECT_EQ(L.Codigo, E.Codigo);
        EXPECT_EQ(L.EscalaLinha, EscalaCoeficiente);
        EXPECT_EQ(L.Quantidade, LerDecimal(E.Quantidade, CasasCoeficiente)) << E.Codigo;
        EXPECT_EQ(L.PrecoCentavos, E.Preco) << E.Codigo;
        EXPECT_EQ(L.TotalCentavos, E.Total) << E.Codigo;
        EXPECT_EQ(L.Percentual, E.Percentual) << E.Codigo;
        EXPECT_EQ(L.PercentualAcumulado, E.Acumulado) << E.Codigo;
        EXPECT_EQ(L.Classe, E.Classe) << E.Codigo;
    }
    EXPECT_EQ(Curva.TotalCentavos, 12541);
    EXPECT_EQ(Curva.Classes[0].Itens, 1u);
    EXPECT_EQ(Curva.Classes[2].TotalCentavos, 666);

    ASSERT_EQ(Curva.SemPreco.size(), 1u);
    EXPECT_EQ(Curva.SemPreco[0].Codigo, "I3");
    EXPECT_EQ(Curva.SemPreco[0].Quantidade, LerDecimal("0.15", CasasCoeficiente));
    EXPECT_EQ(Curva.SemPreco[0].TotalCentavos, 0);
    EXPECT_EQ(Procurar(Curva.Linhas, "C4"), nullptr); // explodida, não é linha
    EXPECT_EQ(Curva.ComposicoesSemLista, std::vector<std::string>{"C9"});
}

TEST(CurvaAbcInsumos, ArredondaOTotalDoInsumoUmaVezNoFim) {
    // Três composições pedem 0,5 de um insumo de R$ 0,01: 1,5 × 0,01 = 0,015 → 2 centavos (arredondar cada
    // parcela daria 3).
    const std::vector<TItemAbc> Itens = {Item("A", Comp, "1"), Item("B", Comp, "1"), Item("C", Comp, "0.5")};
    const TListasExplodidas Listas = {
        {"A", {Linha("X", "0.5", 1)}}, {"B", {Linha("X", "0.5", 1)}}, {"C", {Linha("X", "1", 1)}}};
    const TCurvaAbc Curva = CurvaAbcInsumos(Itens, Listas, {});
    ASSERT_EQ(Curva.Linhas.size(), 1u);
    EXPECT_EQ(Curva.Linhas[0].Quantidade, 15000000000);
    EXPECT_EQ(Curva.Linhas[0].TotalCentavos, 2);
}

TEST(CurvaAbcInsumos, SubcomposicaoSemListaOuEmCicloFicaComoLinha) {
    // S não veio explodida: entra com o seu preço, como um insumo, para o dinheiro não sumir. L aponta para
    // si mesma: a segunda volta fica como linha, sem laço infinito.
    const std::vector<TItemAbc> Itens = {Item("P", Comp, "2"), Item("L", Comp, "1")};
    const TListasExplodidas Listas = {
        {"P", {Linha("S", "1.5", 400, "COMPOSICAO"), Linha("M", "1", 100)}},
        {"L", {Linha("L", "0.5", 300, "COMPOSICAO"), Linha("M", "2", 100)}},
    };
    const TCurvaAbc Curva = CurvaAbcInsumos(Itens, Listas, {});
    const TLinhaAbc* S = Procurar(Curva.Linhas, "S");
    const TLinhaAbc* L = Procurar(Curva.Linhas, "L");
    const TLinhaAbc* M = Procurar(Curva.Linhas, "M");
    ASSERT_TRUE(S && L && M);
    EXPECT_EQ(S->Tipo, "COMPOSICAO");
    EXPECT_EQ(S->TotalCentavos, 1200); // 3 × 4,00
    EXPECT_EQ(L->TotalCentavos, 150);  // 0,5 × 3,00
    EXPECT_EQ(M->TotalCentavos, 400);  // (2 + 2) × 1,00
    EXPECT_TRUE(Curva.ComposicoesSemLista.empty());
}

TEST(CurvaAbcInsumos, PrecoDaPrimeiraListaQueTemEInsumoDiretoSemPreco) {
    // X sem preço na primeira lista e com preço na segunda: tem preço (é a mesma base). D é insumo direto
    // sem preço: à parte.
    const std::vector<TItemAbc> Itens = {Item("A", Comp, "1"), Item("B", Comp, "1"),
                                         Item("D", TTipoItemAbc::Insumo, "3")};
    const TListasExplodidas Listas = {{"A", {Linha("X", "1", std::nullopt)}}, {"B", {Linha("X", "1", 700)}}};
    const TCurvaAbc Curva = CurvaAbcInsumos(Itens, Listas, {});
    ASSERT_EQ(Curva.Linhas.size(), 1u);
    EXPECT_EQ(Curva.Linhas[0].TotalCentavos, 1400);
    ASSERT_EQ(Curva.SemPreco.size(), 1u);
    EXPECT_EQ(Curva.SemPreco[0].Codigo, "D");
    EXPECT_EQ(Curva.SemPreco[0].Tipo, "INSUMO");
    EXPECT_EQ(Curva.SemPreco[0].Quantidade, 3 * EscalaCoeficiente);
}

} // namespace
