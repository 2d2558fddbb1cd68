/*
 * Pins down the exact results of the domain helpers: reading and writing reference months,
 * numbers, money, trimmed text, regimes, states and JSON members. Most tests walk a table of
 * inputs and expected results, streaming the input or the expected text into the failure message
 * so that a broken row can be found. Readers that report success through a bool and fill an output
 * argument start from a value chosen to expose a missing or unwanted write. The same strictness
 * runs through the number tests: text that LerNumero refuses, such as "1,5" or " 12.5", shows up
 * as "-" when a JSON member is read as money.
 */
#include "app/uDominio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// ---- Mês de referência ----

struct CasoReferencia {
    const char* Entrada;
    // Equal to Entrada when the text is not a reference: FormatarReferencia hands such input back
    // unchanged.
    const char* Esperado;
};

TEST(Dominio, FormatarReferencia) {
    const CasoReferencia Casos[] = {
        {"2024-03-01", "Março/2024"},
        {"2023-12-01", "Dezembro/2023"},
        {"2024-01-01", "Janeiro/2024"},
        {"0024-06-01", "Junho/24"},   // o ano sai como número decimal simples
        {"2024-03-15", "2024-03-15"}, // não é o primeiro dia
        {"2024-13-01", "2024-13-01"},
        {"2024-00-01", "2024-00-01"},
        {"2024-3-01", "2024-3-01"},
        {"abcd-03-01", "abcd-03-01"},
        {"2024/03/01", "2024/03/01"},
        {"2024-+3-01", "2024-+3-01"}, // sinal não é dígito
        {" 024-03-01", " 024-03-01"},
        {"2024-03-01 ", "2024-03-01 "}, // 11 caracteres
        {"", ""},
    };
    for (const auto& Caso : Casos) {
        EXPECT_EQ(FormatarReferencia(Caso.Entrada), Caso.Esperado) << Caso.Entrada;
        // The same table also decides validity: a row whose output differs from its input must be
        // a valid reference. "2024-03-01" becomes "Março/2024", so true is expected; "2024-03-15"
        // comes back as it was, so false is expected.
        EXPECT_EQ(ReferenciaValida(Caso.Entrada), std::string(Caso.Entrada) != Caso.Esperado) << Caso.Entrada;
    }
    EXPECT_EQ(NomeMes(0), "");
    // Months run from 1 to 12, and the neighbours on both sides give an empty name instead of
    // failing.
    EXPECT_EQ(NomeMes(13), "");
    EXPECT_EQ(NomeMes(9), "Setembro");
}

// ---- Leitor de números ----

struct CasoNumero {
    const char* Texto;
    bool Aceito;
    // Compared only in accepted rows; the 0 in refused rows is filler.
    double Valor;
};

TEST(Dominio, LerNumero) {
    const CasoNumero Casos[] = {
        {"1234.5", true, 1234.5}, {"0", true, 0},      {"-12.25", true, -12.25}, {"+3", true, 3},
        {".5", true, 0.5},        {"1e3", true, 1000}, {"00123", true, 123},     {"", false, 0},
        {"+", false, 0},          {"-", false, 0},     {".", false, 0},          {"+-1", false, 0},
        {"1,5", false, 0},      // vírgula não é separador decimal
        {"1.234,50", false, 0}, // nem há separador de milhar
        {"1 234", false, 0},      {" 1", false, 0},    {"1 ", false, 0},         {"nan", false, 0},
        {"NaN", false, 0},        {"inf", false, 0},   {"-infinity", false, 0},  {"1e400", false, 0},
        {"-1e400", false, 0},     {"0x1A", false, 0},  {"12a", false, 0},        {"abc", false, 0},
    };
    for (const auto& Caso : Casos) {
        // No row expects -777, so a reader that stores 0 before refusing the text is caught.
        // Starting from 0 would hide that write.
        double Valor = -777;
        EXPECT_EQ(LerNumero(Caso.Texto, Valor), Caso.Aceito) << '"' << Caso.Texto << '"';
        if (Caso.Aceito) {
            EXPECT_DOUBLE_EQ(Valor, Caso.Valor) << Caso.Texto;
        } else {
            EXPECT_EQ(Valor, -777) << "valor mexido na recusa: " << Caso.Texto;
        }
    }
}

struct CasoInteiro {
    const char* Texto;
    bool Aceito;
    int32_t Valor;
};

// The base comes from a prefix after the optional sign: 0x, x or $ for hexadecimal, & for octal, %
// for binary. So "-$10" is -16 and "&17" is 8 + 7 = 15, while a plain leading zero stays decimal
// and "01234" is 1234. A prefix without digits is refused, and so is a digit outside the base, as
// in "&8". Values past 32 bits are refused rather than wrapped: "$80000000" is 2147483648, one
// above the maximum, and does not turn into a negative number.
TEST(Dominio, LerInteiro32) {
    const CasoInteiro Casos[] = {
        {"01234", true, 1234},
        {"0", true, 0},
        {"-5", true, -5},
        {"+7", true, 7},
        {"0x1F", true, 31},
        {"0X1f", true, 31},
        {"$1F", true, 31},
        {"x1F", true, 31},
        {"X1F", true, 31},
        {"-$10", true, -16},
        {"&17", true, 15},
        {"%101", true, 5},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int32_t>::min()},
        {"$7FFFFFFF", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"$80000000", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"0x", false, 0},
        {"$", false, 0},
        {"12a", false, 0},
        {"1.5", false, 0},
        {"&8", false, 0},
        {"%2", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"--1", false, 0},
    };
    for (const auto& Caso : Casos) {
        // Makes the row "0" prove something: with a start of 0 it would pass even if nothing were
        // written. After a refusal only the returned bool is checked here.
        int32_t Valor = -777;
        EXPECT_EQ(LerInteiro32(Caso.Texto, Valor), Caso.Aceito) << '"' << Caso.Texto << '"';
        if (Caso.Aceito) {
            EXPECT_EQ(Valor, Caso.Valor) << Caso.Texto;
        }
    }
}

// ---- Formatação ----

struct CasoFormato {
    double Valor;
    // The expected text. FormatarVariacao reuses this struct, and there the text has no currency
    // symbol.
    const char* Moeda;
};

// Rounding looks at the exact binary value and sends true ties to the even digit: 0.125 is exactly
// 12.5 cents and gives 12, 0.375 is 37.5 and gives 38. The minus sign goes after "R$ " and is
// decided after rounding. Values that are not finite have no price and give "-".
TEST(Dominio, FormatarMoeda) {
    const CasoFormato Casos[] = {
        {1234.5, "R$ 1.234,50"},
        {0, "R$ 0,00"},
        {0.004, "R$ 0,00"},
        {-0.004, "R$ 0,00"}, // negativo arredondado a zero não leva sinal
        {-0.0, "R$ 0,00"},
        {1.005, "R$ 1,00"},       // 1.005 em double fica abaixo do meio
        {999.995, "R$ 1.000,00"}, // e 999.995 acima: o vai-um chega ao milhar
        {0.125, "R$ 0,12"},       // empate exato: par
        {0.375, "R$ 0,38"},
        {1234567.891, "R$ 1.234.567,89"},
        {100, "R$ 100,00"},
        {1000, "R$ 1.000,00"},
        {-1234.5, "R$ -1.234,50"},
        {1e15, "R$ 1.000.000.000.000.000,00"},
        {std::numeric_limits<double>::quiet_NaN(), "-"},
        {std::numeric_limits<double>::infinity(), "-"},
    };
    for (const auto& Caso : Casos)
        EXPECT_EQ(FormatarMoeda(Caso.Valor), Caso.Moeda) << Caso.Valor;
}

// Arguments are value, decimal places, thousands separator and decimal separator. With zero places
// the decimal separator is left out, and an empty thousands separator turns grouping off. Rounding
// has to come before grouping: -999999.999 first becomes -1000000.00 and only then gets its two
// dots.
TEST(Dominio, FormatarNumeroComSeparadoresDados) {
    EXPECT_EQ(FormatarNumero(1234567.5, 3, " ", "."), "1 234 567.500");
    EXPECT_EQ(FormatarNumero(1234567.5, 0, "", ","), "1234568");
    EXPECT_EQ(FormatarNumero(2.5, 0, "", ","), "2"); // empate exato: par
    EXPECT_EQ(FormatarNumero(-0.4, 0, ".", ","), "0");
    EXPECT_EQ(FormatarNumero(12.3456, 4, ".", ","), "12,3456");
    EXPECT_EQ(FormatarNumero(-999999.999, 2, ".", ","), "-1.000.000,00");
}

// A plus sign marks increases, but it depends on the rounded value: 0.004 rounds to zero and has
// no sign, while 0.005001 reaches "+0,01". Thousands are not grouped, so 1234.5 gives "+1234,50".
TEST(Dominio, FormatarVariacao) {
    const CasoFormato Casos[] = {
        {2.5, "+2,50"},  {-1.234, "-1,23"}, {0, "0,00"},          {-0.0, "0,00"},
        {0.004, "0,00"}, {-0.004, "0,00"},  {1234.5, "+1234,50"}, {0.005001, "+0,01"},
    };
    for (const auto& Caso : Casos)
        EXPECT_EQ(FormatarVariacao(Caso.Valor), Caso.Moeda) << Caso.Valor;
}

TEST(Dominio, ArredondarPar) {
    EXPECT_EQ(ArredondarPar(0.5), 0);
    EXPECT_EQ(ArredondarPar(1.5), 2);
    EXPECT_EQ(ArredondarPar(2.5), 2);
    EXPECT_EQ(ArredondarPar(-2.5), -2);
    EXPECT_EQ(ArredondarPar(2.6), 3);
    // A value too large for 64 bits stops at the maximum. Converting such a double directly to an
    // integer is undefined in C++.
    EXPECT_EQ(ArredondarPar(1e30), std::numeric_limits<int64_t>::max());
}

// ---- Texto ----

TEST(Dominio, AparaBrancosEControles) {
    // The explicit length ends the text at \x7f. That character is not trimmed, so it also
    // protects the \x1f before it; at the front, everything up to the "a" goes, including \x01.
    EXPECT_EQ(Aparar(std::string("\t\r\n \x01 a b \x1f\x7f ", 12)), "a b \x1f\x7f");
    // The length is needed because a plain C string would end at the first zero byte and reach
    // Aparar empty.
    EXPECT_EQ(Aparar(std::string("\0x\0", 3)), "x");
    EXPECT_EQ(Aparar("   "), "");
    EXPECT_EQ(Aparar("Ação"), "Ação"); // bytes UTF-8 acima de 127 ficam
    EXPECT_TRUE(IgualSemCaixa("TrUe", "true"));
    EXPECT_FALSE(IgualSemCaixa("true ", "true"));
    // Only ASCII letters change: the Ç keeps its case, since its UTF-8 bytes are outside that
    // range.
    EXPECT_EQ(MinusculasAscii("ABC-Ção"), "abc-Ção");
}

// ---- Regimes e estados ----

TEST(Dominio, Regimes) {
    // Positions outside 0 to 2 fall back to the first regime, on both sides.
    const struct {
        int Posicao;
        const char* Codigo;
    } Posicoes[] = {
        {-1, "DESONERADO"}, {0, "DESONERADO"}, {1, "NAO_DESONERADO"}, {2, "SEM_ENCARGOS"}, {3, "DESONERADO"}};
    for (const auto& Caso : Posicoes)
        EXPECT_EQ(RegimeDaPosicao(Caso.Posicao), Caso.Codigo) << Caso.Posicao;

    // Codes are matched with exact case, and the fallbacks differ: an unknown code such as
    // "desonerado" gets position 0, the place of DESONERADO, but the price field of SEM_ENCARGOS.
    // Changing one fallback does not change the other.
    const struct {
        const char* Codigo;
        int Posicao;
        const char* CampoPreco;
        const char* CampoMaoObra;
    } Codigos[] = {
        {"DESONERADO", 0, "preco_desonerado", "percentual_mao_obra_desonerado"},
        {"NAO_DESONERADO", 1, "preco_naodesonerado", "percentual_mao_obra_naodesonerado"},
        {"SEM_ENCARGOS", 2, "preco_semencargos", ""},
        {"desonerado", 0, "preco_semencargos", ""},
        {"nao_desonerado", 0, "preco_semencargos", ""},
        {"", 0, "preco_semencargos", ""},
    };
    for (const auto& Caso : Codigos) {
        EXPECT_EQ(PosicaoDoRegime(Caso.Codigo), Caso.Posicao) << Caso.Codigo;
        EXPECT_EQ(CampoPrecoDoRegime(Caso.Codigo), Caso.CampoPreco) << Caso.Codigo;
        EXPECT_EQ(CampoMaoObraDoRegime(Caso.Codigo), Caso.CampoMaoObra) << Caso.Codigo;
    }
    EXPECT_EQ(RotulosRegimes(), (std::vector<std::string>{"Desonerado", "Não desonerado", "Sem encargos"}));
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(RegimeTodos, "TODOS");
}

TEST(Dominio, Estados) {
    const auto& Rotulos = RotulosEstados();
    // Stops the test here if the size is wrong, because the fixed index 14 below would read
    // outside a shorter list.
    ASSERT_EQ(Rotulos.size(), 28u);
    EXPECT_EQ(Rotulos.front(), "BR - Brasil (Média nacional)");
    EXPECT_EQ(Rotulos[14], "PA - Pará");
    EXPECT_EQ(Rotulos.back(), "TO - Tocantins");
    // Each label must start with two characters followed by " - ", so the state code can be told
    // apart from the name.
    for (const auto& Rotulo : Rotulos)
        EXPECT_EQ(Rotulo.substr(2, 3), " - ") << Rotulo;

    EXPECT_EQ(UFDoRotulo("BR - Brasil (Média nacional)"), "BR");
    EXPECT_EQ(UFDoRotulo(""), "");
    EXPECT_EQ(PosicaoDaUF(Rotulos, "BR"), 0);
    EXPECT_EQ(PosicaoDaUF(Rotulos, "SP"), 25);
    EXPECT_EQ(PosicaoDaUF(Rotulos, "TO"), 27);
    // The search respects case and gives -1 for anything it does not find; an empty code does not
    // match the first label by accident.
    EXPECT_EQ(PosicaoDaUF(Rotulos, "sp"), -1);
    EXPECT_EQ(PosicaoDaUF(Rotulos, "XX"), -1);
    EXPECT_EQ(PosicaoDaUF(Rotulos, ""), -1);
}

// ---- Membros JSON ----

struct CasoMembro {
    const char* Json; // objeto com o membro "m" (ou sem ele)
    const char* Texto;
    const char* Moeda;
};

// Each member is read twice, as text and as money. Text keeps what was written, so "00123" keeps
// its zeros while the money reads 123. The largest unsigned 64-bit number keeps all its digits as
// text, but its money goes through a double and ends in 616 instead of 615. Booleans become "True"
// and "False" and are not prices; nested objects keep their member order.
TEST(Dominio, LerTextoELerMoedaJSON) {
    const CasoMembro Casos[] = {
        {R"({"m":1234.5})", "1234.5", "R$ 1.234,50"},
        {R"({"m":"1234.5"})", "1234.5", "R$ 1.234,50"},
        {R"({"m":0})", "0", "R$ 0,00"},
        {R"({"m":12345})", "12345", "R$ 12.345,00"},
        {R"({"m":"00123"})", "00123", "R$ 123,00"},
        {R"({"m":-7})", "-7", "R$ -7,00"},
        {R"({"m":18446744073709551615})", "18446744073709551615", "R$ 18.446.744.073.709.551.616,00"},
        {R"({"m":null})", "", "-"},
        {R"({"outro":1})", "", "-"},
        {R"({"m":""})", "", "-"},
        {R"({"m":"1,5"})", "1,5", "-"},
        {R"({"m":"abc"})", "abc", "-"},
        {R"({"m":"nan"})", "nan", "-"},
        {R"({"m":" 12.5"})", " 12.5", "-"},
        {R"({"m":true})", "True", "-"},
        {R"({"m":false})", "False", "-"},
        {R"({"m":[1,"a"]})", R"([1,"a"])", "-"},
        {R"({"m":{"b":2,"a":1}})", R"({"b":2,"a":1})", "-"},
        {R"({"m":"Ação €"})", "Ação €", "-"},
    };
    for (const auto& Caso : Casos) {
        const TJson Objeto = TJson::parse(Caso.Json);
        EXPECT_EQ(LerTextoJSON(Objeto, "m"), Caso.Texto) << Caso.Json;
        EXPECT_EQ(LerMoedaJSON(Objeto, "m"), Caso.Moeda) << Caso.Json;
    }
    // Algo que não é objeto não tem membros.
    EXPECT_EQ(LerTextoJSON(TJson::parse("[1]"), "m"), "");
    EXPECT_EQ(LerMoedaJSON(TJson(nullptr), "m"), "-");
    EXPECT_EQ(TextoDoValorJSON(TJson(1.5)), "1.5");
    // Um infinito montado em código nunca vira preço.
    const TJson Infinito = {{"m", std::numeric_limits<double>::infinity()}};
    EXPECT_EQ(LerMoedaJSON(Infinito, "m"), "-");
}

TEST(Dominio, LerNumeroMembroJSON) {
    const TJson Objeto = TJson::parse(R"({"a":2.5,"b":"3.25","c":"x","d":null,"e":true})");
    double Valor = 0;
    EXPECT_TRUE(LerNumeroMembroJSON(Objeto, "a", Valor));
    // Exact comparison works because 2.5 and 3.25 have exact binary forms.
    EXPECT_EQ(Valor, 2.5);
    EXPECT_TRUE(LerNumeroMembroJSON(Objeto, "b", Valor));
    EXPECT_EQ(Valor, 3.25);
    for (const char* Membro : {"c", "d", "e", "ausente"})
        EXPECT_FALSE(LerNumeroMembroJSON(Objeto, Membro, Valor)) << Membro;
}

struct CasoBooleano {
    const char* Json;
    bool Lido;
    bool Valor;
};

// Any nonzero number is true, even -3 or 0.5. Strings may hold true or false in any case, or a
// number read by the same rule, so "2.5" is true and "0.0" is false. Other words, leading spaces,
// null and containers are refused.
TEST(Dominio, LerBooleanoJSON) {
    const CasoBooleano Casos[] = {
        {"true", true, true},        {"false", true, false},       {"1", true, true},
        {"0", true, false},          {"-3", true, true},           {"0.0", true, false},
        {"0.5", true, true},         {R"("true")", true, true},    {R"("TRUE")", true, true},
        {R"("False")", true, false}, {R"("1")", true, true},       {R"("0")", true, false},
        {R"("2.5")", true, true},    {R"("0.0")", true, false},    {R"("sim")", false, false},
        {R"("")", false, false},     {R"(" true")", false, false}, {R"("nan")", false, false},
        {"null", false, false},      {"[]", false, false},         {"{}", false, false},
    };
    for (const auto& Caso : Casos) {
        // Starts from the opposite of the expected answer, so returning true without writing the
        // value fails in every accepted row.
        bool Valor = !Caso.Valor;
        EXPECT_EQ(LerBooleanoJSON(TJson::parse(Caso.Json), Valor), Caso.Lido) << Caso.Json;
        if (Caso.Lido) {
            EXPECT_EQ(Valor, Caso.Valor) << Caso.Json;
        }
    }
}

} // namespace
