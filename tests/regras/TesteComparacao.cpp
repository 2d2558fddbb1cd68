// Regras da comparação entre estados, sem widget: UFs consultadas, leitura das respostas, mediana,
// diferença, ordem, resumo e geometria das barras.
#include "regras/uRegrasComparacao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using std::nullopt;
using TPreco = std::optional<double>;

// The order in Precos is the regime index used by the functions under test: 0 is Des, 1 is NaoDes,
// 2 is Sem. An omitted price gives a row that answered but has no value in that regime, which is a
// different case from Falha.
TLinhaComparacao Linha(const std::string& UF, TPreco Des, TPreco NaoDes = nullopt, TPreco Sem = nullopt) {
    TLinhaComparacao L;
    L.UF = UF;
    L.NomeEstado = NomeDoEstado(UF);
    L.Respondeu = true;
    L.Precos = {Des, NaoDes, Sem};
    return L;
}

// Leaves Respondeu and Precos at their defaults, so the row carries only its identity and the
// message. The median, sort, summary and bar cases count on such a row having no price in any
// regime.
TLinhaComparacao Falha(const std::string& UF, const std::string& Mensagem) {
    TLinhaComparacao L;
    L.UF = UF;
    L.NomeEstado = NomeDoEstado(UF);
    L.Mensagem = Mensagem;
    return L;
}

TEST(UFsComparadas, InsumoTemMediaNacionalComposicaoNao) {
    const auto Insumo = UFsComparadas(TItemComparado::Insumo);
    const auto Composicao = UFsComparadas(TItemComparado::Composicao);
    ASSERT_EQ(Insumo.size(), 28u);
    ASSERT_EQ(Composicao.size(), 27u);
    EXPECT_EQ(Insumo.front(), "BR");
    EXPECT_EQ(std::count(Composicao.begin(), Composicao.end(), "BR"), 0);
    EXPECT_EQ(Composicao.front(), "AC");
    EXPECT_EQ(Composicao.back(), "TO");
    // Skipping the leading BR must leave exactly the composition list, in the same order, so the
    // two lists cannot drift apart.
    EXPECT_TRUE(std::equal(Composicao.begin(), Composicao.end(), Insumo.begin() + 1));
}

TEST(NomeDoEstado, PeloRotuloDaLista) {
    // Only an exact two-letter code from the list gives a name. Unknown, empty, shorter or longer
    // codes give an empty string rather than a partial match: neither "B" nor "BAH" finds Bahia.
    const std::pair<const char*, const char*> Casos[] = {{"BA", "Bahia"},
                                                         {"SP", "São Paulo"},
                                                         {"BR", "Brasil (Média nacional)"},
                                                         {"RN", "Rio Grande do Norte"},
                                                         {"XX", ""},
                                                         {"", ""},
                                                         {"B", ""},
                                                         {"BAH", ""}};
    for (const auto& [UF, Nome] : Casos)
        EXPECT_EQ(NomeDoEstado(UF), Nome) << UF;
}

// One response and the row it must become. Des, NaoDes and Sem are compared with Precos[0], [1]
// and [2].
struct TCasoResposta {
    const char* Nome;
    TItemComparado Item;
    bool Sucesso;
    const char* Json;
    // Esperado
    bool Respondeu;
    const char* Mensagem;
    TPreco Des, NaoDes, Sem;
};

// A price may arrive as a number or as numeric text. An unreadable or null price only empties its
// own column and the row still counts as answered. An empty "dados" means the item was not found,
// while an absent one, or one whose element is no object, is reported as a response without the
// data. Compositions are read from the top level instead of "dados".
const TCasoResposta CasosResposta[] = {
    {"InsumoTresRegimes", TItemComparado::Insumo, true,
     R"({"estado":"BA","dados":[{"codigo":"00123","preco_desonerado":"10.5","preco_naodesonerado":11,"preco_semencargos":9.25}]})",
     true, "", 10.5, 11.0, 9.25},
    {"InsumoPrecoIlegivel", TItemComparado::Insumo, true,
     R"({"dados":[{"preco_desonerado":"dez reais","preco_naodesonerado":null,"preco_semencargos":3}]})", true,
     "", nullopt, nullopt, 3.0},
    {"InsumoNaoEncontrado", TItemComparado::Insumo, true, R"({"dados":[]})", false,
     "O insumo não foi encontrado.", nullopt, nullopt, nullopt},
    {"InsumoSemDados", TItemComparado::Insumo, true, R"({"estado":"BA"})", false,
     "A resposta da API não contém os dados do insumo.", nullopt, nullopt, nullopt},
    {"InsumoElementoQueNaoEObjeto", TItemComparado::Insumo, true, R"({"dados":[7]})", false,
     "A resposta da API não contém os dados do insumo.", nullopt, nullopt, nullopt},
    {"ComposicaoNoTopo", TItemComparado::Composicao, true,
     R"({"codigo":"87316","preco_desonerado":200,"preco_naodesonerado":"210.10","itens":[]})", true, "",
     200.0, 210.1, nullopt},
    {"FalhaDoServico", TItemComparado::Composicao, false, "null", false, "Erro 503", nullopt, nullopt,
     nullopt},
};

class LerRespostaEstadoCaso : public ::testing::TestWithParam<TCasoResposta> {};

TEST_P(LerRespostaEstadoCaso, LinhaDaResposta) {
    const TCasoResposta& C = GetParam();
    // The error text is passed only for a failed call, and must then come out unchanged as the
    // row's message. The UF also comes from the argument: most of the responses carry no "estado",
    // yet each row must be BA.
    const TLinhaComparacao L =
        LerRespostaEstado(C.Item, "BA", C.Sucesso, TJson::parse(C.Json), C.Sucesso ? "" : "Erro 503");
    EXPECT_EQ(L.UF, "BA");
    EXPECT_EQ(L.NomeEstado, "Bahia");
    EXPECT_EQ(L.Respondeu, C.Respondeu);
    EXPECT_EQ(L.Mensagem, C.Mensagem);
    EXPECT_EQ(L.Precos[0], C.Des);
    EXPECT_EQ(L.Precos[1], C.NaoDes);
    EXPECT_EQ(L.Precos[2], C.Sem);
}

// GoogleTest builds the test name from this string, so each Nome must be unique and use only ASCII
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Comparacao, LerRespostaEstadoCaso, ::testing::ValuesIn(CasosResposta),
                         [](const auto& I) { return std::string(I.param.Nome); });

TEST(Mediana, ImparParVaziaEForaDeOrdem) {
    // The values are ordered before the middle is taken: {4, 1, 3, 2} becomes 1, 2, 3, 4 and gives
    // (2 + 3) / 2 = 2.5. An empty list has no median, which differs from a median of zero. In the
    // last pair the plain sum, 2.7e308, would exceed the range of double.
    const std::pair<std::vector<double>, TPreco> Casos[] = {
        {{}, nullopt},
        {{5}, 5.0},
        {{3, 1, 2}, 2.0},
        {{4, 1, 3, 2}, 2.5},
        {{10, 10, 10, 30}, 10.0},
        {{1e308, 1.7e308}, 1.35e308}, // a média dos dois do meio não estoura
    };
    for (const auto& [Valores, Esperada] : Casos)
        EXPECT_EQ(Mediana(Valores), Esperada) << Valores.size();
}

TEST(MedianaDosEstados, SoEstadosComPrecoNoRegime) {
    const std::vector<TLinhaComparacao> Linhas = {Linha("BR", 1000.0, 1), Linha("AC", 10.0, 7),
                                                  Linha("AL", 30.0),      Falha("AP", "Erro"),
                                                  Linha("AM", 20.0, 9),   Linha("BA", nullopt, 8)};
    // The prices left are 10, 20 and 30. If BR's 1000 were counted, the middle pair would be 20
    // and 30 and the result 25.
    EXPECT_EQ(MedianaDosEstados(Linhas, 0), 20.0); // BR, AP e BA fora
    EXPECT_EQ(MedianaDosEstados(Linhas, 1), 8.0);  // 7, 8, 9
    EXPECT_EQ(MedianaDosEstados(Linhas, 2), nullopt);
    // An index beyond the three regimes must give no value instead of reading past the end of
    // Precos.
    EXPECT_EQ(MedianaDosEstados(Linhas, 7), nullopt);
}

TEST(DiferencaMediana, ComSinalEDecimaisBrasileiros) {
    // The difference is (price − median) / median, shown as a percentage: (112.346 − 100) / 100 =
    // 12.346%, rounded to +12,35%. A zero median leaves nothing to divide by and gives "-", while
    // a zero price is valid and gives -100,00%. The sign follows the rounded value, so ±0.001%
    // appears as 0,00% with neither plus nor minus.
    struct {
        TPreco Preco, Med;
        const char* Texto;
    } const Casos[] = {
        {112.346, 100.0, "+12,35%"},
        {97.0, 100.0, "-3,00%"},
        {100.0, 100.0, "0,00%"},
        {50.0, 200.0, "-75,00%"},
        {nullopt, 100.0, "-"},
        {10.0, nullopt, "-"},
        {10.0, 0.0, "-"},
        {0.0, 4.0, "-100,00%"},
        {1234.5, 10.0, "+12.245,00%"},
        {100.001, 100.0, "0,00%"},
        {99.999, 100.0, "0,00%"},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(TextoDiferenca(DiferencaMediana(C.Preco, C.Med)), C.Texto)
            << C.Preco.value_or(-1) << " " << C.Med.value_or(-1);
}

TEST(TextoPreco, DinheiroDoVocabulario) {
    EXPECT_EQ(TextoPreco(1234.5), "R$ 1.234,50");
    // Zero is a price and is written as money; only the absence of a price becomes a dash.
    EXPECT_EQ(TextoPreco(0.0), "R$ 0,00");
    EXPECT_EQ(TextoPreco(nullopt), "-");
}

// Ordem holds positions in Linhas, not rows, so it has to be read against the same vector that was
// sorted. Turning it into UF codes makes a failed case readable.
std::vector<std::string> UFsNaOrdem(const std::vector<TLinhaComparacao>& Linhas,
                                    const std::vector<std::size_t>& Ordem) {
    std::vector<std::string> UFs;
    for (std::size_t I : Ordem)
        UFs.push_back(Linhas[I].UF);
    return UFs;
}

// RegimeDiferenca tells which regime the Diferenca column compares; the cases for the other
// columns pass 0.
struct TCasoOrdem {
    const char* Nome;
    TColunaComparacao Coluna;
    bool Crescente;
    int RegimeDiferenca;
    std::vector<std::string> Esperada;
};

// AC 30 | AL 10 | AP falha | AM sem desonerado | BA 20 | CE 10 (empate com AL: a ordem da lista decide)
const std::vector<TLinhaComparacao> LinhasOrdem = {Linha("AC", 30.0, 1, 5), Linha("AL", 10.0, 3, 5),
                                                   Falha("AP", "Erro"),     Linha("AM", nullopt, 2, 5),
                                                   Linha("BA", 20.0, 4),    Linha("CE", 10.0, 0, 5)};

// Rows without a value go last in both directions and keep the list order, which is why AP
// precedes AM at the end. Ties keep it too: descending by Desonerado still puts AL before CE, so
// descending is not the ascending result reversed. UF and Estado need no price, so the failed AP
// takes its normal place there. These two columns also differ from each other: descending by code
// gives AP, AM, but descending by state gives AM, AP.
const TCasoOrdem CasosOrdem[] = {
    {"DesoneradoCrescente", TColunaComparacao::Desonerado, true, 0, {"AL", "CE", "BA", "AC", "AP", "AM"}},
    {"DesoneradoDecrescente", TColunaComparacao::Desonerado, false, 0, {"AC", "BA", "AL", "CE", "AP", "AM"}},
    {"NaoDesonerado", TColunaComparacao::NaoDesonerado, true, 0, {"CE", "AC", "AM", "AL", "BA", "AP"}},
    {"SemEncargosEmpatesNaOrdemDaLista",
     TColunaComparacao::SemEncargos,
     true,
     0,
     {"AC", "AL", "AM", "CE", "AP", "BA"}},
    {"DiferencaSegueORegime", TColunaComparacao::Diferenca, true, 1, {"CE", "AC", "AM", "AL", "BA", "AP"}},
    {"DiferencaDecrescente", TColunaComparacao::Diferenca, false, 0, {"AC", "BA", "AL", "CE", "AP", "AM"}},
    {"UFDecrescente", TColunaComparacao::UF, false, 0, {"CE", "BA", "AP", "AM", "AL", "AC"}},
    {"EstadoPelaLista", TColunaComparacao::Estado, true, 0, {"AC", "AL", "AP", "AM", "BA", "CE"}},
    {"EstadoDecrescente", TColunaComparacao::Estado, false, 0, {"CE", "BA", "AM", "AP", "AL", "AC"}},
};

class OrdenarLinhasCaso : public ::testing::TestWithParam<TCasoOrdem> {};

TEST_P(OrdenarLinhasCaso, SemValorSempreNoFim) {
    const TCasoOrdem& C = GetParam();
    // LinhasOrdem is shared by all the cases and stays as it is, since the sort hands back
    // positions instead of moving rows.
    EXPECT_EQ(UFsNaOrdem(LinhasOrdem, OrdenarLinhas(LinhasOrdem, C.Coluna, C.Crescente, C.RegimeDiferenca)),
              C.Esperada);
}

INSTANTIATE_TEST_SUITE_P(Comparacao, OrdenarLinhasCaso, ::testing::ValuesIn(CasosOrdem),
                         [](const auto& I) { return std::string(I.param.Nome); });

TEST(ResumirComparacao, MinimoMedianaMaximoEAmplitude) {
    const std::vector<TLinhaComparacao> Linhas = {Linha("BR", 1.0),     Linha("AC", 30.0, 0),
                                                  Linha("AL", 12.0, 0), Falha("AP", "Erro"),
                                                  Linha("BA", 12.0, 5), Linha("SP", 45.0, 0)};
    // Regime 0 leaves 30, 12, 12 and 45. Ordered, they are 12, 12, 30, 45, so the median is (12 +
    // 30) / 2 = 21 and the amplitude is 45 / 12 = 3.75.
    const TResumoComparacao R = ResumirComparacao(Linhas, 0);
    ASSERT_TRUE(R.Tem);
    EXPECT_EQ(Linhas[R.Minimo].UF, "AL"); // empate com BA: o primeiro da lista; BR não conta
    EXPECT_EQ(Linhas[R.Maximo].UF, "SP");
    // Minimo and Maximo are positions in Linhas while Mediana is a value, since with an even count
    // it may belong to no state. TextoResumo therefore needs the same vector to find the UF codes.
    EXPECT_EQ(R.Mediana, 21.0);
    EXPECT_EQ(TextoResumo(R, Linhas), "Mínimo: R$ 12,00 (AL)   |   Mediana: R$ 21,00   |   Máximo: R$ 45,00 "
                                      "(SP)   |   Amplitude (máx./mín.): 3,75");

    // Mínimo zero: a amplitude não tem valor.
    const TResumoComparacao Zero = ResumirComparacao(Linhas, 1);
    ASSERT_TRUE(Zero.Tem);
    // Regime 1 has 0, 0, 5 and 0, so the ratio would divide by zero. The summary itself still
    // exists, and only the amplitude is shown as a dash.
    EXPECT_FALSE(Zero.Amplitude.has_value());
    EXPECT_EQ(TextoResumo(Zero, Linhas), "Mínimo: R$ 0,00 (AC)   |   Mediana: R$ 0,00   |   Máximo: R$ 5,00 "
                                         "(BA)   |   Amplitude (máx./mín.): -");

    // No row has a price in regime 2. Tem is then false, and the text must be the notice, without
    // relying on Minimo or Maximo.
    EXPECT_FALSE(ResumirComparacao(Linhas, 2).Tem);
    EXPECT_EQ(TextoResumo(ResumirComparacao(Linhas, 2), Linhas), "Nenhum estado com preço neste regime.");
}

TEST(TextoProgresso, NDeTotal) {
    EXPECT_EQ(TextoProgresso(0, 27), "0 de 27");
    EXPECT_EQ(TextoProgresso(10, 28), "10 de 28");
}

TEST(BarrasDoRegime, NaOrdemDadaSemBRNemSemPreco) {
    const std::vector<TLinhaComparacao> Linhas = {Linha("BR", 1.0), Linha("AC", 30.0), Falha("AL", "x"),
                                                  Linha("BA", nullopt), Linha("SP", 10.0)};
    // The order argument runs backwards through the list, so SP comes out before AC. BA (no
    // price), AL (failed) and BR (national average) are dropped on the way. The last argument
    // names the UF to highlight.
    const auto Barras = BarrasDoRegime(Linhas, {4, 3, 2, 1, 0}, 0, "SP");
    ASSERT_EQ(Barras.size(), 2u);
    EXPECT_EQ(Barras[0].Rotulo, "SP");
    EXPECT_TRUE(Barras[0].Destaque);
    EXPECT_EQ(Barras[1].Rotulo, "AC");
    EXPECT_FALSE(Barras[1].Destaque);
    EXPECT_EQ(Barras[1].Valor, 30.0);
}

// ---- Geometria das barras ----

// Largura fixa por byte: as posições ficam previsíveis.
const TLarguraTexto Largura6 = [](const std::string& Texto, int) {
    // size() counts bytes, so an accented letter in UTF-8 is measured as two. The font size is
    // ignored, which keeps the expected positions independent of it.
    return static_cast<int>(Texto.size()) * 6;
};

// Keeps the drawing order of P, so front() and back() of the result still tell what is painted
// first and last.
std::vector<TPrimitiva> DoTipo(const std::vector<TPrimitiva>& P, TTipoPrimitiva Tipo) {
    std::vector<TPrimitiva> S;
    std::copy_if(P.begin(), P.end(), std::back_inserter(S),
                 [Tipo](const TPrimitiva& X) { return X.Tipo == Tipo; });
    return S;
}

// Returns the first text that matches exactly, or null. The pointer refers to an element of P, so
// P must outlive it and must not be changed meanwhile.
const TPrimitiva* TextoIgual(const std::vector<TPrimitiva>& P, const std::string& Texto) {
    for (const auto& X : P)
        if (X.Tipo == TTipoPrimitiva::Texto && X.Texto == Texto)
            return &X;
    return nullptr;
}

TEST(GraficoComparacao, BarrasValoresEMediana) {
    // Três barras numa caixa de 400 × 130: rótulos de 12 px, valores "R$ 100,00" de 54 px.
    const std::vector<TBarraComparacao> Barras = {{"AC", 50, false}, {"SP", 100, true}, {"BA", 75, false}};
    const auto P = CalcularGraficoComparacao(Barras, 75.0, 400, 130, Largura6);
    // L = 10 + 12 + 8 = 30; R = 400 − 15 − 54 = 331; PW = 301; T = 30, B = 120, PH = 90, altura 30, barra 21.
    ASSERT_FALSE(P.empty());
    // The background has to come first because it covers the whole box; painted later, it would
    // hide the bars.
    EXPECT_EQ(P.front().Tipo, TTipoPrimitiva::PreencherRetangulo);
    EXPECT_EQ(std::tie(P.front().X1, P.front().Y1, P.front().X2, P.front().Y2),
              std::make_tuple(0, 0, 400, 130));

    const auto Retangulos = DoTipo(P, TTipoPrimitiva::PreencherRetangulo);
    // The background plus three bars; this is why the loop below starts reading at I + 1.
    ASSERT_EQ(Retangulos.size(), 4u);
    struct {
        int X1, Y1, X2, Y2;
        TCorGrafico Cor;
    } const Esperados[] = {
        // 301 × 0,5 = 150,5 → 150 (meio-par); y = 30 + Rnd(0 + 4,5) = 34 (meio-par)
        {30, 34, 180, 55, TCorGrafico::Rgb(82, 107, 65)},
        {30, 64, 331, 85, TCorGrafico::Rgb(53, 120, 192)}, // destaque; y = 30 + Rnd(34,5) = 64
        {30, 94, 256, 115,
         TCorGrafico::Rgb(82, 107, 65)}, // 301 × 0,75 = 225,75 → 226; y = 30 + Rnd(64,5) = 94
    };
    // The largest value, 100, fills the 301 px of width and the others are scaled to it: 50 ends
    // at 30 + 150 = 180 and 75 at 30 + 226 = 256. Each 30 px slot leaves 9 px around its 21 px
    // bar, hence the 4.5 px offset before rounding.
    for (std::size_t I = 0; I < 3; ++I) {
        const TPrimitiva& R = Retangulos[I + 1];
        EXPECT_EQ(std::tie(R.X1, R.Y1, R.X2, R.Y2),
                  std::make_tuple(Esperados[I].X1, Esperados[I].Y1, Esperados[I].X2, Esperados[I].Y2))
            << I;
        EXPECT_EQ(R.Cor, Esperados[I].Cor) << I;
    }

    // Rótulo à esquerda (8 px antes do eixo) e valor 5 px depois da ponta, centrados na barra (meio − 7).
    const TPrimitiva* UF = TextoIgual(P, "SP");
    ASSERT_NE(UF, nullptr);
    // The label ends 8 px before the axis and is 12 px wide, so X is 10. Half of the 21 px bar is
    // 10 in integer division, so Y is 64 + 10 − 7 = 67.
    EXPECT_EQ(std::tie(UF->X1, UF->Y1), std::make_tuple(30 - 8 - 12, 64 + 10 - 7));
    EXPECT_EQ(UF->Cor, TCorGrafico::Rgb(53, 120, 192));
    const TPrimitiva* Valor = TextoIgual(P, "R$ 50,00");
    ASSERT_NE(Valor, nullptr);
    // The 50 bar ends at 180, and 5 px more gives 185.
    EXPECT_EQ(std::tie(Valor->X1, Valor->Y1), std::make_tuple(185, 34 + 10 - 7));

    // A mediana: linha vertical de 2 px em Rnd(301 × 0,75) = 226, do alto da área (−6) ao fundo, vermelha,
    // desenhada por último com o rótulo centrado nela.
    const auto Linhas = DoTipo(P, TTipoPrimitiva::Linha);
    ASSERT_FALSE(Linhas.empty());
    // Taking the last line relies on the median being drawn after the grid and the axis, so that
    // neither crosses over it.
    const TPrimitiva& Med = Linhas.back();
    EXPECT_EQ(std::tie(Med.X1, Med.Y1, Med.X2, Med.Y2, Med.LarguraCaneta),
              std::make_tuple(256, 24, 256, 120, 2));
    EXPECT_EQ(Med.Cor, TCorGrafico::Rgb(204, 0, 0));
    const TPrimitiva* RotuloMed = TextoIgual(P, "Mediana: R$ 75,00");
    ASSERT_NE(RotuloMed, nullptr);
    // The label has 17 bytes of 6 px, 102 px in all, so it starts 51 px left of the line, at 205.
    EXPECT_EQ(std::tie(RotuloMed->X1, RotuloMed->Y1), std::make_tuple(256 - 17 * 6 / 2, 8));

    // Grade: quatro linhas verticais de 1 px a cada quarto da largura, e o eixo em L.
    ASSERT_EQ(Linhas.size(), 6u);
    // The grid rounds the same way as the bars, half to even: 150.5 becomes 150, and the third
    // line falls on 256, exactly where the 75 bar ends.
    const int Grade[] = {30 + 75, 30 + 150, 30 + 226, 30 + 301}; // 75,25; 150,5; 225,75; 301
    for (int J = 0; J < 4; ++J) {
        EXPECT_EQ(std::tie(Linhas[J].X1, Linhas[J].X2, Linhas[J].Y1, Linhas[J].Y2),
                  std::make_tuple(Grade[J], Grade[J], 30, 120))
            << J;
        EXPECT_EQ(Linhas[J].LarguraCaneta, 1);
    }
    // Of the six lines, the first four are the grid, the fifth is the axis and the sixth is the
    // median.
    EXPECT_EQ(std::tie(Linhas[4].X1, Linhas[4].X2), std::make_tuple(30, 30));
}

TEST(GraficoComparacao, CasosDeBorda) {
    struct TCaso {
        const char* Nome;
        std::vector<TBarraComparacao> Barras;
        TPreco Med;
        int W, H;
        // The count is exact, so a case also fails when something extra is drawn. A count of 1
        // means the background alone. For zero and negative values the sum is the background, four
        // grid lines, four texts, the axis, and the median's line and label.
        std::size_t Primitivas; // quantas saem
        const char* Texto;      // um texto que tem de estar lá (nulo: nenhum)
    } const Casos[] = {
        {"SemBarras", {}, nullopt, 400, 300, 2, "Não há preços para desenhar o gráfico."},
        {"CaixaEstreita", {{"AC", 5, false}}, 5.0, 60, 300, 1, nullptr},
        {"CaixaBaixa", {{"AC", 5, false}}, 5.0, 400, 40, 1, nullptr},
        // Zero e negativo: sem retângulo de barra, só os textos; escala de 0 a 1; a mediana no eixo.
        {"ValoresZeroENegativo",
         {{"AC", 0, false}, {"AL", -3, false}},
         0.0,
         400,
         300,
         1 + 4 + 4 + 1 + 2,
         "R$ -3,00"},
        {"TextoMaiorQueACaixa", {{"AC", 1e300, false}}, nullopt, 400, 300, 1, nullptr},
        // Preço de quatrilhões: o outro encosta no eixo. Um preço cujo texto não cabe na caixa não desenha
        // nada.
        {"PrecoEnorme",
         {{"AC", 1e15, false}, {"AL", 1, false}},
         nullopt,
         400,
         300,
         1 + 4 + 1 + 4 + 1,
         nullptr},
    };
    for (const TCaso& C : Casos) {
        const auto P = CalcularGraficoComparacao(C.Barras, C.Med, C.W, C.H, Largura6);
        EXPECT_EQ(P.size(), C.Primitivas) << C.Nome;
        // A null Texto skips the search; the count above is then the whole check for that case.
        if (C.Texto) {
            EXPECT_NE(TextoIgual(P, C.Texto), nullptr) << C.Nome;
        }
    }
}

// Todo texto do gráfico de barras fica inteiro dentro da caixa, com textos largos e a mediana na ponta.
TEST(GraficoComparacao, TodoTextoDentroDaCaixa) {
    // At 9 px per byte, "R$ 1.234.567,89" takes 135 px, almost all of the narrowest box, 150.
    // These widths put pressure on both the row labels and the values.
    const TLarguraTexto Largo = [](const std::string& Texto, int) {
        return static_cast<int>(Texto.size()) * 9;
    };
    const std::vector<TBarraComparacao> Barras = {
        {"AC", 1234567.89, false}, {"SP", 20, true}, {"BR-LONGA", 987654.32, false}};
    // The three medians cover no label at all, a label at the far right on the longest bar, and
    // one practically on the axis, since 0.5 is negligible beside 1234567.89. Centring alone would
    // push such labels towards opposite edges of the box.
    for (const TPreco Med : {TPreco{}, TPreco{1234567.89}, TPreco{0.5}})
        for (const int W : {150, 260, 400, 800}) {
            SCOPED_TRACE("W=" + std::to_string(W));
            // The bounds apply to whatever texts are drawn. A chart that comes out without text
            // for lack of room passes as well.
            for (const TPrimitiva& P : CalcularGraficoComparacao(Barras, Med, W, 300, Largo)) {
                if (P.Tipo != TTipoPrimitiva::Texto)
                    continue;
                EXPECT_GE(P.X1, 0) << P.Texto;
                EXPECT_LE(P.X1 + Largo(P.Texto, P.TamanhoFonte), W) << P.Texto;
            }
        }
}

} // namespace
