// Os arredondamentos do orçamento e a leitura dos números de fora: metade para longe do zero nas
// fronteiras do centavo e do percentual, contas maiores que 64 bits no meio, números binários do serviço.
#include "orcamento/uCurvaAbc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// The tables write the 64-bit minimum as -Maximo - 1, which gets there without overflowing on the
// way.
constexpr int64_t Maximo = std::numeric_limits<int64_t>::max();

// Computes A × B / Divisor, with halves going away from zero on both sides: 3 / 2 gives 2 and -3 /
// 2 gives -2. Only the final result has to fit in 64 bits, so Maximo × 2 / 2 is valid although the
// product alone is not.
TEST(MultiplicarDividirArredondando, MetadeParaLongeDoZeroEProdutosMaioresQue64Bits) {
    const struct {
        int64_t A, B, Divisor, Esperado;
    } Casos[] = {
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {1, -1, 2, -1},
        {3, 1, 2, 2},
        {-3, 1, 2, -2},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {-2, 1, 3, -1},
        {0, -5, 7, 0},
        {Maximo, 1, 1, Maximo},
        {Maximo, 2, 2, Maximo},
        // 10^18 × 10^18 passa de 64 bits no meio e volta.
        {1000000000000000000, 1000000000000000000, 1000000000000000000, 1000000000000000000},
        {-Maximo - 1, 1, 1, -Maximo - 1},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(MultiplicarDividirArredondando(C.A, C.B, C.Divisor), C.Esperado)
            << C.A << " × " << C.B << " / " << C.Divisor;
    // Here the result itself does not fit, which throws instead of wrapping. A zero divisor is
    // told apart by its own exception type.
    EXPECT_THROW(MultiplicarDividirArredondando(Maximo, 3, 2), std::overflow_error);
    EXPECT_THROW(MultiplicarDividirArredondando(Maximo, Maximo, 1), std::overflow_error);
    EXPECT_THROW(MultiplicarDividirArredondando(1, 1, 0), std::invalid_argument);
}

TEST(TotalItem, FronteirasDoCentavo) {
    const struct {
        int64_t Quantidade, Preco, Esperado;
    } Casos[] = {
        {15000, 333, 500},       // 1,5 × 3,33 = 4,995
        {15000, 331, 497},       // 4,965
        {1, 4999, 0},            // 0,0001 × 49,99 = 0,004999
        {1, 5000, 1},            // 0,005
        {30000, 1234, 3702},     // inteiro
        {12345678, 100, 123457}, // 1234,5678 × 1,00
        {0, 999999, 0},
        {10000, 0, 0},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(TotalItem(C.Quantidade, C.Preco), C.Esperado) << C.Quantidade << " × " << C.Preco;
}

TEST(QuantidadesDosInsumos, CoeficienteVezesQuantidadeEmDezCasas) {
    // Going from four to ten decimal places multiplies by 10^6, so nothing is rounded.
    EXPECT_EQ(QuantidadeNaEscalaCoeficiente(15000), 15000000000); // 1,5
    // 0,3333333 × 2 = 0,6666666; 0,00000000005 × 1 arredonda para 0,0000000001.
    EXPECT_EQ(QuantidadeInsumoDoItem(3333333000, 2 * EscalaCoeficiente), 6666666000);
    // Half of the smallest unit rounds up to one, and a single step less gives zero, which pins
    // the exact border.
    EXPECT_EQ(QuantidadeInsumoDoItem(1, EscalaCoeficiente / 2), 1);
    EXPECT_EQ(QuantidadeInsumoDoItem(1, EscalaCoeficiente / 2 - 1), 0);
    // 6,875 × R$ 10,00; 0,6666666 × R$ 9,99 = 6,659999334; 1,5 × R$ 0,01 = 0,015.
    EXPECT_EQ(TotalInsumoCentavos(68750000000, 1000), 6875);
    EXPECT_EQ(TotalInsumoCentavos(6666666000, 999), 666);
    EXPECT_EQ(TotalInsumoCentavos(15000000000, 1), 2);
}

TEST(PercentualCentesimos, FronteirasETotalZero) {
    const struct {
        int64_t Parte, Todo;
        std::optional<int64_t> Esperado;
    } Casos[] = {
        {1, 3, 3333},
        {2, 3, 6667},
        {1, 8, 1250},
        {1, 20000, 1}, // 0,005 % arredonda para
                       // 0,01 %
        {1, 20001, 0},
        {-1, 20000, -1},
        {1, -20000, -1},
        {5, 10, 5000},
        {10, 10, 10000},
        {0, 0, std::nullopt},
        {7, 0, std::nullopt},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(PercentualCentesimos(C.Parte, C.Todo), C.Esperado) << C.Parte << " / " << C.Todo;
}

// The result is the value times 10^Casas as an integer, so "1234.5" with 4 places is 12345000. The
// range is checked after rounding: "922337203685477580.75" with 1 place would round to one above
// the maximum and is refused. Exponents are refused here, though LerNumero accepts "1e3".
TEST(LerDecimal, TextosComPontoArredondadosNasCasas) {
    const struct {
        const char* Texto;
        int Casas;
        std::optional<int64_t> Esperado;
    } Casos[] = {
        {"1234.5", 4, 12345000},
        {"0.00005", 4, 1},
        {"0.00004999", 4, 0},
        {"-0.00005", 4, -1},
        {"+2", 2, 200},
        {".5", 4, 5000},
        {"5.", 4, 50000},
        {"0012", 0, 12},
        {"9223372036854775807", 0, Maximo},
        {"9223372036854775808", 0, std::nullopt},
        {"922337203685477580.75", 1, std::nullopt}, // arredondar estouraria
        {"92233720368547758.07", 2, Maximo},
        {"", 4, std::nullopt},
        {".", 4, std::nullopt},
        {"-", 4, std::nullopt},
        {"1,5", 4, std::nullopt},
        {"1.2.3", 4, std::nullopt},
        {" 1", 4, std::nullopt},
        {"1e3", 4, std::nullopt},
        {"abc", 4, std::nullopt},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(LerDecimal(C.Texto, C.Casas), C.Esperado) << '"' << C.Texto << "\" com " << C.Casas;
}

// Rounds the shortest decimal text that identifies the double, not its exact binary value. That is
// why 1.005 gives 101 here, while FormatarMoeda shows 1,00 for the same number. Values that are
// not finite, or too large once scaled, give no result.
TEST(DecimalDeNumero, PelaMenorEscritaDoBinario) {
    const struct {
        double Valor;
        int Casas;
        std::optional<int64_t> Esperado;
    } Casos[] = {
        {0.1, 4, 1000},
        {12.345, 2, 1235}, // 12,345 em binário é 12,3449999…: a escrita do serviço decide
        {1.005, 2, 101},
        {0.7 * 3, 4, 21000}, // 2,0999999999999996
        {1e-5, 10, 100000},
        {0.0000001, 10, 1000},
        {-2.5, 0, -3},
        {0, 2, 0},
        {1e300, 2, std::nullopt},
        {std::nan(""), 2, std::nullopt},
        {std::numeric_limits<double>::infinity(), 2, std::nullopt},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(DecimalDeNumero(C.Valor, C.Casas), C.Esperado) << C.Valor << " com " << C.Casas;
    EXPECT_DOUBLE_EQ(NumeroDeDecimal(12345000, CasasQuantidade), 1234.5);
    EXPECT_DOUBLE_EQ(NumeroDeDecimal(-12345000, CasasQuantidade), -1234.5);
    // The sign must survive when the whole part is zero.
    EXPECT_DOUBLE_EQ(NumeroDeDecimal(-1, CasasQuantidade), -0.0001);
}

// Trailing zeros are dropped and missing leading ones filled in: 5000 with 2 places is "50" and 5
// is "0.05".
TEST(TextoDecimalCurto, InversoDeLerDecimal) {
    const struct {
        int64_t Valor;
        int Casas;
        const char* Texto;
    } Casos[] = {
        {12345000, 4, "1234.5"},
        {5000, 2, "50"},
        {5, 2, "0.05"},
        {-25, 2, "-0.25"},
        {0, 4, "0"},
        {Maximo, 0, "9223372036854775807"},
        {-Maximo, 2, "-92233720368547758.07"},
    };
    for (const auto& C : Casos) {
        EXPECT_EQ(TextoDecimalCurto(C.Valor, C.Casas), C.Texto) << C.Valor;
        // Reading the text back must restore the same integer, so shortening loses nothing.
        EXPECT_EQ(LerDecimal(C.Texto, C.Casas), C.Valor) << C.Texto;
    }
    // The minimum has no positive counterpart in 64 bits, so it cannot be written by simply
    // negating it first.
    EXPECT_EQ(TextoDecimalCurto(-Maximo - 1, 2), "-92233720368547758.08");
    EXPECT_EQ(TextoPercentual(5000), "50");
    // Percentages are in hundredths and use a comma, so LerDecimal would not read this text back.
    EXPECT_EQ(TextoPercentual(8050), "80,5");
    EXPECT_EQ(TextoPercentual(-25), "-0,25");
}

} // namespace
