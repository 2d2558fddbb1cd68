/*
 * Checks the rules that turn an input item's JSON into the texts of its detail view: wrapping long
 * text, choosing the price and variation members for a regime, and composing the header lines. The
 * regime choice comes first in the flow, since its result tells the price and monthly variation
 * functions which JSON member to read. The tests chain those calls the same way, so an error in
 * the choice also shows up in the composed texts. Missing or unreadable data must end in a fixed
 * text or a zero price, not in an exception.
 */
#include "regras/uRegrasDetalheInsumo.h"

#include <gtest/gtest.h>

namespace {

// ---- QuebrarTexto ----

struct TCasoQuebra {
    const char* Nome;
    std::string Texto;
    // Limit per line in bytes, not letters; the CRLF that ends a line is not counted.
    std::size_t Largura;
    std::string Esperado;
};

class QuebrarTextoTeste : public ::testing::TestWithParam<TCasoQuebra> {};

TEST_P(QuebrarTextoTeste, Tabela) {
    const auto& C = GetParam();
    EXPECT_EQ(QuebrarTexto(C.Texto, C.Largura), C.Esperado);
}

// Words are packed greedily, and the blank between them counts: "abc def" is 7 bytes and fits in
// 7, "abc defg" is 8 and breaks. Line breaks in the input are treated as plain blanks, so earlier
// wrapping is lost. A word longer than the limit is kept whole on its own line, which means a line
// can exceed the limit. Width 0 therefore puts one word on each line, with no empty line before
// the first.
INSTANTIATE_TEST_SUITE_P(
    Tabela, QuebrarTextoTeste,
    ::testing::Values(TCasoQuebra{"Vazio", "", 10, ""}, TCasoQuebra{"SoBrancos", " \t\r\n ", 10, ""},
                      TCasoQuebra{"Cabe", "abc def", 7, "abc def"},
                      TCasoQuebra{"PassaUm", "abc defg", 7, "abc\r\ndefg"},
                      TCasoQuebra{"SeparadoresViramUmBranco", "  a\t\tb\r\n\r\nc  ", 10, "a b c"},
                      TCasoQuebra{"PalavraLongaSozinhaInteira", "ab abcdefghijkl cd", 5,
                                  "ab\r\nabcdefghijkl\r\ncd"},
                      TCasoQuebra{"PalavraLongaPrimeira", "abcdefghijkl cd", 5, "abcdefghijkl\r\ncd"},
                      // "ação" tem 6 bytes: "ação ação" são 13 bytes, embora sejam 9 letras.
                      TCasoQuebra{"AcentoContaDoisBytes", "ação ação", 12, "ação\r\nação"},
                      TCasoQuebra{"AcentoCabeNoLimite", "ação ação", 13, "ação ação"},
                      TCasoQuebra{"LarguraZero", "a b", 0, "a\r\nb"}),
    [](const auto& Info) { return std::string(Info.param.Nome); });

TEST(QuebrarTexto, NomeDe200CaracteresViraTresLinhasOuMaisDeAte75Bytes) {
    std::string Nome;
    while (Nome.size() < 200)
        Nome += "tubo pvc ";
    // The loop stops at 23 copies of 9 bytes, 207 in all, and the cut to 200 leaves the text
    // ending in "tu", with no blank at the end. It is plain ASCII, so bytes and characters agree.
    Nome.resize(200);
    const std::string R = QuebrarTexto(Nome, 75);
    std::size_t Linhas = 0;
    std::size_t Inicio = 0;
    while (true) {
        const std::size_t Fim = R.find("\r\n", Inicio);
        const std::string Linha =
            R.substr(Inicio, Fim == std::string::npos ? std::string::npos : Fim - Inicio);
        EXPECT_LE(Linha.size(), 75u) << Linha;
        // Also catches a CRLF at the end of the result: the next pass would start at the end of
        // the string and read an empty line.
        EXPECT_FALSE(Linha.empty());
        ++Linhas;
        if (Fim == std::string::npos)
            break;
        // Skips both bytes of the CRLF; otherwise the next line would begin with the line feed.
        Inicio = Fim + 2;
    }
    // Two lines of 75 plus the blank replaced by the break hold at most 151 of the 200 bytes, so
    // fewer than three would mean lost text.
    EXPECT_GE(Linhas, 3u);
}

// ---- Regime, preço e variação mensal ----

struct TCasoRegime {
    const char* Regime;
    const char* MembroPreco;
    const char* Rotulo;
    // Empty when the regime has no monthly variation to show.
    const char* MembroVariacao;
};

TEST(EscolherRegimeInsumo, TabelaSemCaixa) {
    const TCasoRegime Casos[] = {
        {"NAO_DESONERADO", "preco_naodesonerado", "Não desonerado",
         "variacao_preco_percentual_naodesonerado"},
        {"nao_desonerado", "preco_naodesonerado", "Não desonerado",
         "variacao_preco_percentual_naodesonerado"},
        {"Sem_Encargos", "preco_semencargos", "Sem encargos", ""},
        {"DESONERADO", "preco_desonerado", "Desonerado", "variacao_preco_percentual_desonerado"},
        {"desonerado", "preco_desonerado", "Desonerado", "variacao_preco_percentual_desonerado"},
        {"TODOS", "preco_desonerado", "Desonerado", ""},
        {"", "preco_desonerado", "Desonerado", ""},
    };
    for (const auto& C : Casos) {
        const TRegimeInsumo R = EscolherRegimeInsumo(C.Regime);
        EXPECT_EQ(R.MembroPreco, C.MembroPreco) << C.Regime;
        EXPECT_EQ(R.Rotulo, C.Rotulo) << C.Regime;
        EXPECT_EQ(R.MembroVariacao, C.MembroVariacao) << C.Regime;
    }
}

struct TCasoMensal {
    const char* Nome;
    const char* Regime;
    const char* Insumo;
    std::string Texto;
    TCorVariacao Cor;
};

class VariacaoMensalTeste : public ::testing::TestWithParam<TCasoMensal> {};

TEST_P(VariacaoMensalTeste, TextoECor) {
    const auto& C = GetParam();
    // The regime goes through EscolherRegimeInsumo instead of a hand-built value, so the member
    // name it picks is tested against the JSON too.
    const auto V = VariacaoMensalInsumo(TJson::parse(C.Insumo), EscolherRegimeInsumo(C.Regime));
    EXPECT_EQ(V.Texto, C.Texto);
    EXPECT_EQ(V.Cor, C.Cor);
}

// Two messages must stay distinct: a regime without a variation member says so even when the JSON
// holds a figure for another regime, while a null, missing or unreadable figure is just
// unavailable. In that second case the previous reference is left out even if present. Figures are
// rounded to two places, so "-1.234" shows as -1,23, and zero carries no sign. A previous date
// that cannot be turned into a month is shown as it came.
INSTANTIATE_TEST_SUITE_P(
    Tabela, VariacaoMensalTeste,
    ::testing::Values(
        TCasoMensal{
            "AltaComAnterior", "DESONERADO",
            R"({"variacao_preco_percentual_desonerado": 3.5, "data_referencia_anterior": "2024-02-01"})",
            "Variação mensal: +3,50%   |   Referência anterior: Fevereiro/2024", TCorVariacao::Alta},
        TCasoMensal{"BaixaSemAnterior", "DESONERADO", R"({"variacao_preco_percentual_desonerado": -0.5})",
                    "Variação mensal: -0,50%", TCorVariacao::Baixa},
        TCasoMensal{"ZeroCinza", "DESONERADO", R"({"variacao_preco_percentual_desonerado": 0})",
                    "Variação mensal: 0,00%", TCorVariacao::Neutra},
        TCasoMensal{
            "TextoNumerico", "nao_desonerado",
            R"({"variacao_preco_percentual_naodesonerado": "-1.234", "data_referencia_anterior": "x"})",
            "Variação mensal: -1,23%   |   Referência anterior: x", TCorVariacao::Baixa},
        TCasoMensal{
            "NuloMesmoComAnterior", "DESONERADO",
            R"({"variacao_preco_percentual_desonerado": null, "data_referencia_anterior": "2024-02-01"})",
            "Variação mensal: não disponível", TCorVariacao::Neutra},
        TCasoMensal{"Ausente", "DESONERADO", R"({})", "Variação mensal: não disponível",
                    TCorVariacao::Neutra},
        TCasoMensal{"Ilegivel", "DESONERADO", R"({"variacao_preco_percentual_desonerado": "nan"})",
                    "Variação mensal: não disponível", TCorVariacao::Neutra},
        TCasoMensal{"SemEncargos", "SEM_ENCARGOS", R"({"variacao_preco_percentual_desonerado": 2})",
                    "Variação mensal: não disponível para este regime", TCorVariacao::Neutra},
        TCasoMensal{"RegimeDesconhecido", "TODOS", R"({"variacao_preco_percentual_desonerado": 2})",
                    "Variação mensal: não disponível para este regime", TCorVariacao::Neutra}),
    [](const auto& Info) { return std::string(Info.param.Nome); });

TEST(TextosDoCabecalho, SeparadoresExatos) {
    // Mixes value types on purpose: the family is a number that must print as text, and the price
    // is text that must be read as a number.
    const TJson Insumo =
        TJson::parse(R"({"codigo": "00123", "tipo": "MATERIAL", "unidade": "KG", "familia": 42,
        "representativo": false, "preco_naodesonerado": "1234.5", "data_referencia": "2024-03-01",
        "origem_preco": "C", "descricao_detalhada": "  \t "})");
    EXPECT_EQ(TextoClassificacao(Insumo),
              "TIPO: MATERIAL    |    UNIDADE: KG    |    FAMÍLIA: 42    |    Representado");
    EXPECT_EQ(TextoPrecoInsumo(Insumo, EscolherRegimeInsumo("nao_desonerado")),
              "Preço Não desonerado: R$ 1.234,50");
    // Preço ausente aparece como zero.
    EXPECT_EQ(TextoPrecoInsumo(Insumo, EscolherRegimeInsumo("SEM_ENCARGOS")), "Preço Sem encargos: R$ 0,00");
    // The state comes from the first object, the reference and price origin from the second. The
    // bars here have five blanks on each side, against four in the classification line.
    EXPECT_EQ(TextoOrigemInsumo(TJson::parse(R"({"estado": "SP"})"), Insumo),
              "ESTADO: SP     |     REFERÊNCIA: Março/2024     |     ORIGEM DO PREÇO: C");
    // A description made of blanks counts as missing.
    EXPECT_EQ(TextoDescricaoInsumo(Insumo), "Descrição detalhada não disponível.");
    // The blank check must not trim what is shown: the outer spaces of a real description are
    // kept.
    EXPECT_EQ(TextoDescricaoInsumo(TJson::parse(R"({"descricao_detalhada": " Tubo "})")), " Tubo ");
    EXPECT_EQ(TextoDescricaoInsumo(TJson::object()), "Descrição detalhada não disponível.");
}

TEST(TextosDoCabecalho, Representatividade) {
    EXPECT_EQ(TextoRepresentatividade(TJson::parse(R"({"representativo": true})")), "Representativo");
    EXPECT_EQ(TextoRepresentatividade(TJson::parse(R"({"representativo": false})")), "Representado");
    EXPECT_EQ(TextoRepresentatividade(TJson::parse(R"({})")), "Não informado");
    EXPECT_EQ(TextoRepresentatividade(TJson::parse(R"({"representativo": null})")), "Não informado");
    // Just true and false are accepted; a value of another type is treated like a missing one, not
    // converted to a boolean.
    EXPECT_EQ(TextoRepresentatividade(TJson::parse(R"({"representativo": [1]})")), "Não informado");
}

} // namespace
