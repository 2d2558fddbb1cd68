/*
 * Checks the price-history rules: reading prices from JSON, turning a history array into labelled
 * points, mapping a period index to its code, describing the change over a period, and splitting a
 * grid's width into three columns. Prices, variations and widths are table-driven: a row holds an
 * input and its exact result, and one test body runs the whole table. The variation rows build
 * their points through a helper instead of JSON, so they do not depend on the history reader.
 * Texts are compared whole, which makes accents, spacing and decimal commas part of the contract.
 */
#include "app/uHistorico.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// ---- LerPrecoJSON ----

struct TCasoPreco {
    const char* Json; // objeto com o membro "p" (ou sem ele)
    bool Esperado;
    // Rows that expect false carry 0 here, because a rejected price must also reset the output
    // value.
    double Valor;
};

class LerPrecoJSONTeste : public ::testing::TestWithParam<TCasoPreco> {};

TEST_P(LerPrecoJSONTeste, LeNumeroOuTextoNumericoFinito) {
    const auto& C = GetParam();
    // Starts from a value no row expects: a reader that returned without writing the output would
    // leave -99 and fail, even in the rejected rows.
    double Valor = -99;
    EXPECT_EQ(LerPrecoJSON(TJson::parse(C.Json), "p", Valor), C.Esperado) << C.Json;
    EXPECT_DOUBLE_EQ(Valor, C.Valor) << C.Json;
}

// Numeric text may have blanks around it, but what remains must be a complete number with a
// decimal point: "12,5" is refused rather than read as 12. "1e308" still fits a double, "1e400"
// does not. A boolean is not taken as 1, and a missing member or an array as root gives false
// instead of an exception.
INSTANTIATE_TEST_SUITE_P(
    Tabela, LerPrecoJSONTeste,
    ::testing::Values(TCasoPreco{R"({"p": 12.5})", true, 12.5}, TCasoPreco{R"({"p": 7})", true, 7},
                      TCasoPreco{R"({"p": "12.5"})", true, 12.5},
                      TCasoPreco{R"({"p": "  -3.25\t"})", true, -3.25},
                      TCasoPreco{R"({"p": "1e308"})", true, 1e308}, TCasoPreco{R"({"p": "12,5"})", false, 0},
                      TCasoPreco{R"({"p": "1.234,50"})", false, 0},
                      TCasoPreco{R"({"p": "1,234.50"})", false, 0}, TCasoPreco{R"({"p": ""})", false, 0},
                      TCasoPreco{R"({"p": "   "})", false, 0}, TCasoPreco{R"({"p": null})", false, 0},
                      TCasoPreco{R"({"q": 1})", false, 0}, TCasoPreco{R"({"p": true})", false, 0},
                      TCasoPreco{R"({"p": [1]})", false, 0}, TCasoPreco{R"({"p": {"v": 1}})", false, 0},
                      TCasoPreco{R"({"p": "nan"})", false, 0}, TCasoPreco{R"({"p": "inf"})", false, 0},
                      TCasoPreco{R"({"p": "-inf"})", false, 0}, TCasoPreco{R"({"p": "1e400"})", false, 0},
                      TCasoPreco{R"({"p": "R$ 10"})", false, 0}, TCasoPreco{R"([1, 2])", false, 0}));

// O leitor JSON recusa 1e400 no texto, mas um valor montado em código pode trazer não finitos.
TEST(LerPrecoJSON, NumeroNaoFinitoNaoEPreco) {
    for (const double V : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        // Set again for each value, so a 0 written in one pass cannot hide a missing write in the
        // next.
        double Valor = -1;
        EXPECT_FALSE(LerPrecoJSON(TJson{{"p", V}}, "p", Valor));
        EXPECT_EQ(Valor, 0);
    }
}

TEST(LerPontosHistorico, MantemOrdemRotulaPeloInicioDaDataEDeixaPontoVazio) {
    const TJson H = TJson::parse(R"([
        {"data": "2023-11-01", "preco_desonerado": 10.5, "preco_naodesonerado": null},
        {"data": "2023-11-15", "preco_desonerado": "x", "preco_naodesonerado": "9.75"},
        "lixo",
        {"data": "2023-12-01T00:00:00", "preco_naodesonerado": "nan"}
    ])");
    const auto P = LerPontosHistorico(H);
    // A wrong count ends the test here, since the lines below index up to P[3].
    ASSERT_EQ(P.size(), 4u);
    EXPECT_EQ(P[0].Rotulo, "Novembro/2023");
    EXPECT_TRUE(P[0].TemDesonerado);
    EXPECT_DOUBLE_EQ(P[0].PrecoDesonerado, 10.5);
    EXPECT_FALSE(P[0].TemNaoDesonerado);
    // The 15th is not the first day of a month, so the label stays the raw date instead of
    // becoming Novembro/2023.
    EXPECT_EQ(P[1].Rotulo, "2023-11-15");
    EXPECT_FALSE(P[1].TemDesonerado);
    EXPECT_TRUE(P[1].TemNaoDesonerado);
    EXPECT_DOUBLE_EQ(P[1].PrecoNaoDesonerado, 9.75);
    // The entry that is not an object still yields a point, with empty texts and no prices.
    // Dropping it would shift the later points away from their input positions.
    EXPECT_EQ(P[2].Data, "");
    EXPECT_EQ(P[2].Rotulo, "");
    EXPECT_FALSE(P[2].TemDesonerado || P[2].TemNaoDesonerado);
    EXPECT_EQ(P[3].Data, "2023-12-01T00:00:00");
    EXPECT_EQ(P[3].Rotulo, "Dezembro/2023");
    EXPECT_FALSE(P[3].TemNaoDesonerado);
    // A root that is not an array gives an empty list, not an error.
    EXPECT_TRUE(LerPontosHistorico(TJson::object()).empty());
}

TEST(Periodos, RotulosECodigos) {
    // Order matters: a label's position is the index that CodigoPeriodo takes, so moving or adding
    // a label means changing the codes with it.
    EXPECT_EQ(RotulosPeriodos(), (std::vector<std::string>{"Últimos 3 meses", "Últimos 6 meses",
                                                           "Últimos 12 meses", "Últimos 24 meses"}));
    EXPECT_EQ(CodigoPeriodo(0), "3m");
    EXPECT_EQ(CodigoPeriodo(1), "6m");
    EXPECT_EQ(CodigoPeriodo(2), "1y");
    EXPECT_EQ(CodigoPeriodo(3), "2y");
    // An index out of range on either side falls back to the twelve-month code, the same as index
    // 2.
    EXPECT_EQ(CodigoPeriodo(-1), "1y");
    EXPECT_EQ(CodigoPeriodo(4), "1y");
}

// ---- Variação no período ----

THistoricoPreco Ponto(const char* Data, double Des, double NaoDes, bool TemDes = true,
                      bool TemNaoDes = true) {
    THistoricoPreco P;
    P.Data = Data;
    P.Rotulo = FormatarReferencia(P.Data);
    // The flags are separate from the prices so that a row can tell an absent price from a price
    // of 0.
    P.TemDesonerado = TemDes;
    P.PrecoDesonerado = Des;
    P.TemNaoDesonerado = TemNaoDes;
    P.PrecoNaoDesonerado = NaoDes;
    return P;
}

struct TCasoVariacao {
    // Becomes the test's name through the lambda that closes the table, so it must be unique and
    // made of ASCII letters and digits, as GoogleTest requires.
    const char* Nome;
    // Points may come in any order, because the ends are the earliest and latest usable dates.
    // Prices 76, 78, 80 listed newest first give 76 / 80 - 1 = -5%. When two points share an end
    // date the first one seen wins: 10, then 20 and 40 on the same later date, gives 10 to 20, or
    // +100%.
    std::vector<THistoricoPreco> Pontos;
    // Compared without regard to case. An empty regime counts as DESONERADO, while sem_encargos
    // gets its own message even with two priced points.
    const char* Regime;
    std::string Texto;
    // Neutra stands both for a change of exactly zero and for a variation that cannot be given.
    TCorVariacao Cor;
};

const std::string NaoDisponivel = "Variação no período: não disponível";

class VariacaoPeriodoTeste : public ::testing::TestWithParam<TCasoVariacao> {};

TEST_P(VariacaoPeriodoTeste, TextoECor) {
    const auto& C = GetParam();
    const TVariacaoPeriodo V = CalcularVariacaoPeriodo(C.Pontos, C.Regime);
    EXPECT_EQ(V.Texto, C.Texto);
    EXPECT_EQ(V.Cor, C.Cor);
}

// A point counts when its chosen price is present and not zero and its date is not blank. In
// SoUmUtilizavel the price 0 and the blank date drop out, leaving one point and no variation. In
// NuloNaoServe January has no price, so the period starts in February: 60 / 50 - 1 = +20%. The
// last row has two good points, but 1e308 / 1e-300 overflows a double, and the result must be the
// unavailable text rather than an infinity.
INSTANTIATE_TEST_SUITE_P(
    Tabela, VariacaoPeriodoTeste,
    ::testing::Values(
        TCasoVariacao{
            "AltaDesonerado",
            {Ponto("2024-01-01", 100, 1), Ponto("2024-06-01", 112.5, 1)},
            "DESONERADO",
            "Variação no período (Desonerado): +12,50%  |  R$ 100,00 \u2192 R$ 112,50  |  Janeiro/2024 a "
            "Junho/2024",
            TCorVariacao::Alta},
        TCasoVariacao{
            "BaixaNaoDesoneradoMaisNovoPrimeiro",
            {Ponto("2024-03-01", 1, 76), Ponto("2024-02-01", 1, 78), Ponto("2024-01-01", 1, 80)},
            "NAO_DESONERADO",
            "Variação no período (Não desonerado): -5,00%  |  R$ 80,00 \u2192 R$ 76,00  |  Janeiro/2024 a "
            "Março/2024",
            TCorVariacao::Baixa},
        TCasoVariacao{
            "RegimeEmMinusculas",
            {Ponto("2024-01-01", 1, 80), Ponto("2024-03-01", 1, 76)},
            "nao_desonerado",
            "Variação no período (Não desonerado): -5,00%  |  R$ 80,00 \u2192 R$ 76,00  |  Janeiro/2024 a "
            "Março/2024",
            TCorVariacao::Baixa},
        TCasoVariacao{
            "RegimeDesconhecidoUsaDesonerado",
            {Ponto("2024-01-01", 50, 1), Ponto("2024-02-01", 50, 9)},
            "",
            "Variação no período (Desonerado): 0,00%  |  R$ 50,00 \u2192 R$ 50,00  |  Janeiro/2024 a "
            "Fevereiro/2024",
            TCorVariacao::Neutra},
        TCasoVariacao{"SemEncargos",
                      {Ponto("2024-01-01", 1, 2), Ponto("2024-02-01", 3, 4)},
                      "sem_encargos",
                      "Variação no período: não disponível para o regime sem encargos",
                      TCorVariacao::Neutra},
        TCasoVariacao{
            "UmPontoSo", {Ponto("2024-01-01", 1, 2)}, "DESONERADO", NaoDisponivel, TCorVariacao::Neutra},
        TCasoVariacao{
            "NuloNaoServe",
            {Ponto("2024-01-01", 1, 0, true, false), Ponto("2024-02-01", 1, 50), Ponto("2024-03-01", 1, 60)},
            "NAO_DESONERADO",
            "Variação no período (Não desonerado): +20,00%  |  R$ 50,00 \u2192 R$ 60,00  |  Fevereiro/2024 a "
            "Março/2024",
            TCorVariacao::Alta},
        TCasoVariacao{"SoUmUtilizavel",
                      {Ponto("2024-01-01", 0, 1), Ponto("  ", 5, 1), Ponto("2024-03-01", 7, 1)},
                      "DESONERADO",
                      NaoDisponivel,
                      TCorVariacao::Neutra},
        TCasoVariacao{
            "EmpateNoInicioFicaOPrimeiroVisto",
            {Ponto("2024-01-01", 10, 1), Ponto("2024-01-01", 20, 1), Ponto("2024-02-01", 30, 1)},
            "DESONERADO",
            "Variação no período (Desonerado): +200,00%  |  R$ 10,00 \u2192 R$ 30,00  |  Janeiro/2024 a "
            "Fevereiro/2024",
            TCorVariacao::Alta},
        TCasoVariacao{
            "EmpateNoFimFicaOPrimeiroVisto",
            {Ponto("2024-01-01", 10, 1), Ponto("2024-02-01", 20, 1), Ponto("2024-02-01", 40, 1)},
            "DESONERADO",
            "Variação no período (Desonerado): +100,00%  |  R$ 10,00 \u2192 R$ 20,00  |  Janeiro/2024 a "
            "Fevereiro/2024",
            TCorVariacao::Alta},
        TCasoVariacao{"ChaveSaoOsDezPrimeirosBytes",
                      {Ponto("2024-05-01T10:00", 10, 1), Ponto("2024-04-01", 8, 1)},
                      "DESONERADO",
                      "Variação no período (Desonerado): +25,00%  |  R$ 8,00 \u2192 R$ 10,00  |  Abril/2024 "
                      "a Maio/2024",
                      TCorVariacao::Alta},
        TCasoVariacao{"RazaoQueEstouraNaoViraTexto",
                      {Ponto("2024-01-01", 1e-300, 1), Ponto("2024-02-01", 1e308, 1)},
                      "DESONERADO",
                      NaoDisponivel,
                      TCorVariacao::Neutra}),
    [](const auto& Info) { return std::string(Info.param.Nome); });

// ---- Larguras da grade ----

struct TCasoLarguras {
    int LarguraCliente;
    // The total is the client width minus 24, with a floor of 300: 824 gives 800, while 100 would
    // give 76 and so becomes 300.
    int Largura, C0, C1, C2;
};

class LargurasHistoricoTeste : public ::testing::TestWithParam<TCasoLarguras> {};

TEST_P(LargurasHistoricoTeste, PrecisaoSimplesMeioPar) {
    const auto& C = GetParam();
    const TLargurasHistorico L = CalcularLargurasHistorico(C.LarguraCliente);
    EXPECT_EQ(L.Largura, C.Largura);
    EXPECT_EQ(L.Colunas[0], C.C0);
    EXPECT_EQ(L.Colunas[1], C.C1);
    // The last column takes what the other two leave, so the three add up to the total: 300 - 75 -
    // 112 = 113.
    EXPECT_EQ(L.Colunas[2], C.C2);
}

// The first column is 25% of the total and the second 37.5%, with halves rounded to the even
// neighbour. The smallest int checks that subtracting the margin does not wrap round to a huge
// width; it is written as a subtraction because 2147483648 does not fit an int. The last row tells
// float from double: in double the second column would be 6291457.125 and round to 6291457.
INSTANTIATE_TEST_SUITE_P(
    Tabela, LargurasHistoricoTeste,
    ::testing::Values(TCasoLarguras{824, 800, 200, 300, 300},
                      TCasoLarguras{100, 300, 75, 112, 113}, // 112,5 -> 112
                      TCasoLarguras{0, 300, 75, 112, 113}, TCasoLarguras{-2147483647 - 1, 300, 75, 112, 113},
                      TCasoLarguras{326, 302, 76, 113, 113}, // 75,5 -> 76
                      TCasoLarguras{330, 306, 76, 115, 115}, // 76,5 -> 76
                      TCasoLarguras{331, 307, 77, 115, 115},
                      // Em precisão simples 16777219 vira 16777220: 6291457,5 -> 6291458.
                      TCasoLarguras{16777243, 16777219, 4194305, 6291458, 6291456}));

} // namespace
