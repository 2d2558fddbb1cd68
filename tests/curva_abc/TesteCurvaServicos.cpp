// Curva ABC de serviços: ordem por total com empates estáveis, classes nas fronteiras das faixas, itens
// sem preço à parte, itens repetidos somados e o orçamento de total zero.
#include "orcamento/uCurvaAbc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Item de quantidade 1 com o total dado em centavos (ou sem preço).
TItemAbc Servico(const std::string& Codigo, std::optional<int64_t> Preco,
                 int64_t Quantidade = EscalaQuantidade) {
    TItemAbc Item;
    Item.Codigo = Codigo;
    Item.Descricao = "Serviço " + Codigo;
    Item.Unidade = "M2";
    Item.Quantidade = Quantidade;
    Item.PrecoCentavos = Preco;
    return Item;
}

std::string Resumo(const TCurvaAbc& Curva) {
    std::string R;
    for (const auto& L : Curva.Linhas)
        R += L.Codigo + ":" + std::string(LetraClasse(L.Classe)) + ":" +
             std::to_string(L.PercentualAcumulado) + " ";
    return R;
}

struct TCasoCurva {
    const char* Nome;
    std::vector<TItemAbc> Itens;
    TFaixasAbc Faixas;
    const char* Esperado; // código:classe:acumulado em centésimos de ponto, na ordem da curva
};

TEST(CurvaAbcServicos, OrdemEClassesNasFronteiras) {
    const TFaixasAbc Padrao;
    const TCasoCurva Casos[] = {
        {"item exatamente em 50 % ainda é A, o seguinte já é B",
         {Servico("C", 2000), Servico("A", 5000), Servico("B", 3000)},
         Padrao,
         "A:A:5000 B:B:8000 C:C:10000 "},
        {"quem cruza a faixa fica na classe onde começa",
         {Servico("X", 6000), Servico("Y", 2500), Servico("Z", 1500)},
         Padrao,
         "X:A:6000 Y:B:8500 Z:C:10000 "},
        {"um item só é A", {Servico("U", 1)}, Padrao, "U:A:10000 "},
        {"empates na ordem do orçamento",
         {Servico("4", 100), Servico("1", 100), Servico("3", 100), Servico("2", 100)},
         Padrao,
         "4:A:2500 1:A:5000 3:B:7500 2:B:10000 "},
        {"faixas editadas",
         {Servico("A", 6500), Servico("B", 2000), Servico("C", 1000), Servico("D", 500)},
         {7000, 9000},
         "A:A:6500 B:A:8500 C:B:9500 D:C:10000 "},
        {"faixa A vazia", {Servico("A", 9000), Servico("B", 1000)}, {0, 9500}, "A:B:9000 B:B:10000 "},
        {"item de valor zero no fim, classe C",
         {Servico("Z", 0), Servico("A", 100)},
         Padrao,
         "A:A:10000 Z:C:10000 "},
        {"orçamento de total zero: percentuais zero, tudo C",
         {Servico("A", 0), Servico("B", 0)},
         Padrao,
         "A:C:0 B:C:0 "},
        {"orçamento vazio", {}, Padrao, ""},
        {"acumulado de terços arredonda e termina em 100 %",
         {Servico("A", 1), Servico("B", 1), Servico("C", 1)},
         Padrao,
         "A:A:3333 B:A:6667 C:B:10000 "},
    };
    for (const auto& Caso : Casos)
        EXPECT_EQ(Resumo(CurvaAbcServicos(Caso.Itens, Caso.Faixas)), Caso.Esperado) << Caso.Nome;
}

TEST(CurvaAbcServicos, SemPrecoAPartePercentuaisETotaisPorClasse) {
    // 1,5 × R$ 3,33 = 4,995 → 5,00; o mesmo serviço em duas etapas vira uma linha com os totais somados.
    const std::vector<TItemAbc> Itens = {
        Servico("87316", 333, 15000), Servico("SEM", std::nullopt, 20000), Servico("92000", 250),
        Servico("87316", 100, 10000), Servico("SEM", std::nullopt, 5000),  Servico("73000", 55),
    };
    const TCurvaAbc Curva = CurvaAbcServicos(Itens, {});
    ASSERT_EQ(Curva.Linhas.size(), 3u);
    EXPECT_EQ(Curva.TotalCentavos, 600 + 250 + 55);
    EXPECT_EQ(Curva.Linhas[0].Codigo, "87316");
    EXPECT_EQ(Curva.Linhas[0].Quantidade, 25000);
    EXPECT_EQ(Curva.Linhas[0].TotalCentavos, 600);
    EXPECT_EQ(Curva.Linhas[0].PrecoCentavos, 333); // o da primeira vez
    EXPECT_EQ(Curva.Linhas[0].Percentual, 6630);   // 600 / 905
    EXPECT_EQ(Curva.Linhas[1].Percentual, 2762);
    EXPECT_EQ(Curva.Linhas[1].PercentualAcumulado, 9392);
    EXPECT_EQ(Curva.Linhas[2].Tipo, "COMPOSICAO");

    ASSERT_EQ(Curva.SemPreco.size(), 1u);
    EXPECT_EQ(Curva.SemPreco[0].Codigo, "SEM");
    EXPECT_EQ(Curva.SemPreco[0].Quantidade, 25000);
    EXPECT_FALSE(Curva.SemPreco[0].PrecoCentavos);
    EXPECT_EQ(Curva.SemPreco[0].TotalCentavos, 0);

    const auto& [A, B, C] = Curva.Classes;
    EXPECT_EQ(A.Itens, 1u);
    EXPECT_EQ(A.TotalCentavos, 600);
    EXPECT_EQ(A.Percentual, 6630);
    EXPECT_EQ(B.Itens, 1u);
    EXPECT_EQ(B.TotalCentavos, 250);
    EXPECT_EQ(C.Itens, 1u);
    EXPECT_EQ(C.TotalCentavos, 55);
    EXPECT_EQ(C.Percentual, 608);
}

TEST(CurvaAbcServicos, MesmoCodigoComESemPrecoNaoSeMisturam) {
    // Um código que perdeu o preço num item: o item sem preço fica à parte, nunca contado com o preço do
    // outro.
    const TCurvaAbc Curva = CurvaAbcServicos({Servico("1", 1000), Servico("1", std::nullopt)}, {});
    ASSERT_EQ(Curva.Linhas.size(), 1u);
    EXPECT_EQ(Curva.Linhas[0].TotalCentavos, 1000);
    ASSERT_EQ(Curva.SemPreco.size(), 1u);
    EXPECT_EQ(Curva.SemPreco[0].Codigo, "1");
    // Insumo e composição de mesmo código são itens diferentes.
    TItemAbc Insumo = Servico("1", 1000);
    Insumo.Tipo = TTipoItemAbc::Insumo;
    EXPECT_EQ(CurvaAbcServicos({Servico("1", 1000), Insumo}, {}).Linhas.size(), 2u);
}

TEST(FaixasAbc, ValidasEPadrao) {
    EXPECT_EQ((TFaixasAbc{}), (TFaixasAbc{5000, 8000}));
    const struct {
        TFaixasAbc Faixas;
        bool Valida;
    } Casos[] = {{{5000, 8000}, true},  {{0, 0}, true},      {{10000, 10000}, true}, {{8000, 8000}, true},
                 {{8001, 8000}, false}, {{-1, 8000}, false}, {{5000, 10001}, false}};
    for (const auto& C : Casos)
        EXPECT_EQ(FaixasValidas(C.Faixas), C.Valida) << C.Faixas.LimiteA << " " << C.Faixas.LimiteB;
}

} // namespace
