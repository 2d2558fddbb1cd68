// A aritmética do orçamento em tabelas de casos: arredondamento nas fronteiras do centavo, BDI 0 e 25%,
// quantidades com 4 casas, itens sem preço, a fórmula do TCU e os números brasileiros.
#include "OrcamentoExemplo.h"
#include "orcamento/uOrcamento.h"

#include <gtest/gtest.h>

namespace {

// Pins the budget's integer arithmetic: money is counted in centavos, quantities in
// ten-thousandths and BDI in hundredths of a percent, so 2500 means 25%. Some tests feed one
// function at a time from a table and print the inputs of the case that failed. Others run the
// sample budget through the totals, the printed lines and the moves, where each price is rounded
// before it is multiplied and added. No test depends on another, since each builds its own budget.
TEST(AritmeticaOrcamento, PrecoComBdiArredondaAoCentavo) {
    struct TCaso {
        int64_t Custo, Bdi, Esperado;
    } Casos[] = {
        {10005, 2500, 12506}, // 125,0625
        {100, 0, 100},        // BDI 0: o próprio custo
        {2, 2500, 3},         // 2,5 centavos: meio sobe
        {6, 2500, 8},         // 7,5
        {1, 4999, 1},         // 1,4999 desce
        {1234, 2212, 1507},   // 1506,9608
        {0, 2500, 0},
    };
    for (const TCaso& C : Casos)
        EXPECT_EQ(PrecoComBdi(C.Custo, C.Bdi), C.Esperado) << C.Custo << " com BDI " << C.Bdi;
}

TEST(AritmeticaOrcamento, TotalDoItemComQuatroCasas) {
    // The quantity's factor of 10000 has to be divided out again: 15000 × 12506 / 10000 = 18759.
    // In the last case the product is about 1e21, over the int64_t limit of about 9.2e18, although
    // the result fits, so a plain 64-bit multiplication would fail it.
    struct TCaso {
        int64_t Quantidade, Preco, Esperado;
    } Casos[] = {
        {15000, 12506, 18759},       // 1,5 × 125,06 = 187,59
        {12345678, 57098, 70491352}, // 1.234,5678 × 570,98 = 704.913,5222...
        {1, 5000, 1},                // 0,0001 × 50,00 = 0,005: meio centavo sobe
        {1, 4999, 0},                // 0,0001 × 49,99 = 0,004999
        {30000, 33, 99},             // 3 × 0,33
        {9'999'999'999'999, 100'000'000, 99'999'999'999'990'000}, // perto do limite: sem estouro
    };
    for (const TCaso& C : Casos)
        EXPECT_EQ(TotalItem(C.Quantidade, C.Preco), C.Esperado) << C.Quantidade << " × " << C.Preco;
}

TEST(AritmeticaOrcamento, TotaisSomamItensESemPrecoFicaDeFora) {
    TOrcamento O = OrcamentoExemplo();
    TTotaisOrcamento T = CalcularTotais(O);
    ASSERT_EQ(T.Etapas.size(), 2u);
    EXPECT_EQ(T.Etapas[0].Total, 18759 + 70491352);
    // Cimento at 0,99 with 25% is 1,2375, rounded to 1,24 before the multiplication by 250, which
    // gives 310,00. Rounding only at the end would give 309,38.
    EXPECT_EQ(T.Etapas[1].Total, 31000); // o item sem preço não vale zero nem entra
    EXPECT_EQ(T.Etapas[1].SemPreco, 1);
    EXPECT_EQ(T.TotalComBdi, 70541111);
    // The cost is rounded item by item too: 1,5 × 100,05 = 150,075 rises to 150,08.
    EXPECT_EQ(T.CustoDireto, 15008 + 56392588 + 24750);
    // The BDI value is a difference, not a percentage of the cost: 705.411,11 − 564.323,46 =
    // 141.087,65, while 25% of the direct cost would be 141.080,87. The gap comes from rounding
    // each price.
    EXPECT_EQ(T.ValorBdi, T.TotalComBdi - T.CustoDireto);
    EXPECT_EQ(T.SemPreco, 1);
    EXPECT_EQ(T.Itens, 4);

    // BDI 0: o total é o custo direto.
    O.Bdi = 0;
    T = CalcularTotais(O);
    EXPECT_EQ(T.TotalComBdi, T.CustoDireto);
    EXPECT_EQ(T.ValorBdi, 0);

    // Orçamento sem itens com preço: peso 0, nada dividido por zero.
    TOrcamento Vazio;
    Vazio.Etapas.push_back(
        {"Única", {{"1", TTipoItemOrcamento::Insumo, "x", "UN", 10000, std::nullopt, {}}}});
    // A stage gives one line and its items follow it, so index 0 is the stage and index 1 the item
    // without a price.
    const auto Linhas = LinhasSinteticas(Vazio);
    ASSERT_EQ(Linhas.size(), 2u);
    EXPECT_EQ(Linhas[0].Total, "0,00");
    EXPECT_EQ(Linhas[0].Peso, "0,00");
    EXPECT_EQ(Linhas[1].Total, "sem preço");
    EXPECT_TRUE(Linhas[1].Custo.empty());
}

TEST(AritmeticaOrcamento, LinhasSinteticasNumeradasComPeso) {
    const auto Linhas = LinhasSinteticas(OrcamentoExemplo());
    ASSERT_EQ(Linhas.size(), 6u);
    const char* Numeros[] = {"1", "1.1", "1.2", "2", "2.1", "2.2"};
    for (std::size_t I = 0; I < Linhas.size(); ++I)
        EXPECT_EQ(Linhas[I].Numero, Numeros[I]);
    EXPECT_EQ(Linhas[1].Codigo, "00001");
    EXPECT_EQ(Linhas[1].Quantidade, "1,5");
    EXPECT_EQ(Linhas[1].Custo, "100,05");
    EXPECT_EQ(Linhas[1].PrecoComBdi, "125,06");
    EXPECT_EQ(Linhas[2].Quantidade, "1.234,5678");
    EXPECT_EQ(Linhas[2].Total, "704.913,52");
    // The weight is the share of the total with BDI: 704.913,52 / 705.411,11 = 99,929...%, shown
    // with two places.
    EXPECT_EQ(Linhas[2].Peso, "99,93");
    EXPECT_EQ(Linhas[0].Total, "705.101,11");
}

// The dot only groups thousands and the comma only opens the decimals, so "1.234" is one thousand
// two hundred and thirty-four. A group without exactly three digits is refused rather than
// reinterpreted.
TEST(AritmeticaOrcamento, QuantidadeBrasileira) {
    struct TCaso {
        const char* Texto;
        bool Aceita;
        int64_t Valor;
    } Casos[] = {
        {"1.234,5", true, 12345000},
        {"1234,5", true, 12345000},
        {"0,0001", true, 1},
        {"  2 ", true, 20000},
        {"1.234", true, 12340000},
        {"999.999.999,9999", true, 9'999'999'999'999},
        {"", false, 0},
        {"abc", false, 0},
        {"1,23456", false, 0}, // 5 casas
        {"-1", false, 0},
        {"1.23,4", false, 0},
        {"12.3456,7", false, 0},
        {"1234.5", false, 0},
        {"1,", false, 0},
        {",5", false, 0},
        {"1.000.000.000", false, 0},
        {"1e3", false, 0},
        {"1,2,3", false, 0},
    };
    for (const TCaso& C : Casos) {
        // Starts at a value that no case expects, so accepting a text without writing the result
        // fails the test.
        int64_t Valor = -7;
        std::string Motivo;
        EXPECT_EQ(LerQuantidadeBrasileira(C.Texto, Valor, Motivo), C.Aceita) << C.Texto;
        if (C.Aceita) {
            EXPECT_EQ(Valor, C.Valor) << C.Texto;
        } else {
            EXPECT_FALSE(Motivo.empty()) << C.Texto; // a dica do campo diz por quê
        }
    }
    EXPECT_EQ(FormatarQuantidade(12345000), "1.234,5");
    EXPECT_EQ(FormatarQuantidade(10000), "1");
    EXPECT_EQ(FormatarQuantidade(1), "0,0001");
    // Unlike the screen formats, this one uses a dot and no thousands separator. With 4 places the
    // trailing zeros go; with 2 places they stay.
    EXPECT_EQ(TextoDecimal(12345000, 4), "1234.5");
    EXPECT_EQ(TextoDecimal(1230, 2), "12.30");
    EXPECT_EQ(FormatarCentavos(123456789), "1.234.567,89");
    EXPECT_EQ(FormatarCentavos(5), "0,05");
}

// First case by hand: the first four parcels add up to 6,07%, the next two compound and the last
// one divides, so 1,0607 × 1,0123 × 1,074 / 0,9135 − 1 = 0,262401..., stored as 2624.
TEST(AritmeticaOrcamento, BdiPelaFormulaDoTcu) {
    struct TCaso {
        TParcelasBdi Parcelas;
        bool Calcula;
        int64_t Esperado;
    } Casos[] = {
        {{4, 0.8, 1.27, 0, 1.23, 7.4, 8.65}, true, 2624}, // 26,2401...%
        {{3, 0.8, 0.97, 0, 0.59, 6.16, 6.65}, true, 1985},
        {{0, 0, 0, 0, 0, 0, 0}, true, 0},
        {{5, 0, 0, 0, 0, 0, 100}, false, 0}, // tributos de 100%: divisão por zero
    };
    for (const TCaso& C : Casos) {
        // Not zero, because the case with all parcels at zero must really write 0.
        int64_t Bdi = -1;
        EXPECT_EQ(CalcularBdiTcu(C.Parcelas, Bdi), C.Calcula);
        if (C.Calcula) {
            EXPECT_EQ(Bdi, C.Esperado);
        }
    }
    const TFaixaBdi& Edificios = FaixasBdiTcu().at(0);
    EXPECT_EQ(Edificios.TipoObra, "Construção de edifícios");
    EXPECT_EQ(Edificios.PrimeiroQuartil, 2034);
    EXPECT_EQ(Edificios.Medio, 2212);
    EXPECT_EQ(Edificios.TerceiroQuartil, 2500);
    EXPECT_EQ(FaixasBdiTcu().at(1).TerceiroQuartil, 2423);
    EXPECT_TRUE(AvisoFaixaBdi(Edificios, 2034).empty()); // os extremos estão dentro
    EXPECT_TRUE(AvisoFaixaBdi(Edificios, 2500).empty());
    EXPECT_EQ(AvisoFaixaBdi(Edificios, 2501), "O BDI de 25,01% está fora da faixa de referência do TCU para "
                                              "Construção de edifícios (20,34% a 25,00%).");
    int64_t Bdi = 0;
    // The percent sign is optional to the reader's result, but a third decimal place is refused
    // instead of rounded.
    EXPECT_TRUE(LerBdiBrasileiro("22,12%", Bdi));
    EXPECT_EQ(Bdi, 2212);
    EXPECT_FALSE(LerBdiBrasileiro("22,123", Bdi));
}

TEST(AritmeticaOrcamento, MoverItensEntreEtapas) {
    TOrcamento O = OrcamentoExemplo();
    std::size_t E = 0, I = 1;
    ASSERT_TRUE(MoverItem(O, E, I, +1)); // fim da etapa 1: vai para o começo da 2
    EXPECT_EQ(E, 1u);
    EXPECT_EQ(I, 0u);
    EXPECT_EQ(O.Etapas[1].Itens[0].Codigo, "87316");
    EXPECT_EQ(O.Etapas[0].Itens.size(), 1u);
    // Uses the position written by the previous move, (1, 0); going up from there lands at the end
    // of stage 1, not at its start.
    ASSERT_TRUE(MoverItem(O, E, I, -1)); // e volta
    EXPECT_EQ(E, 0u);
    EXPECT_EQ(I, 1u);
    EXPECT_EQ(O, OrcamentoExemplo());
    E = 1, I = 1;
    EXPECT_FALSE(MoverItem(O, E, I, +1)); // último de tudo
    E = 0;
    EXPECT_FALSE(MoverEtapa(O, E, -1));
    ASSERT_TRUE(MoverEtapa(O, E, +1));
    EXPECT_EQ(O.Etapas[1].Nome, "Serviços preliminares");
}

} // namespace
