#include "app/uGrafico.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

// Largura fixa por byte: as posições dos rótulos ficam previsíveis.
const TLarguraTexto Largura6 = [](const std::string& Texto, int) {
    return static_cast<int>(Texto.size()) * 6;
};

THistoricoPreco Ponto(std::string Data, double Des, double NaoDes, bool TemDes = true,
                      bool TemNaoDes = true) {
    THistoricoPreco P;
    P.Data = std::move(Data);
    P.Rotulo = FormatarReferencia(P.Data);
    P.TemDesonerado = TemDes;
    P.PrecoDesonerado = Des;
    P.TemNaoDesonerado = TemNaoDes;
    P.PrecoNaoDesonerado = NaoDes;
    return P;
}

std::vector<THistoricoPreco> Meses(int N, double Des = 10, double NaoDes = 12) {
    std::vector<THistoricoPreco> P;
    for (int I = 0; I < N; ++I) {
        char Data[16];
        std::snprintf(Data, sizeof Data, "%04d-%02d-01", 2024 + I / 12, I % 12 + 1);
        P.push_back(Ponto(Data, Des + I, NaoDes + I));
    }
    return P;
}

std::vector<TPrimitiva> Insumo(const std::vector<THistoricoPreco>& P, int W = 800, int H = 275) {
    return CalcularGrafico(P, W, H, TVarianteGrafico::Insumo, Largura6, ".", ",");
}
std::vector<TPrimitiva> Composicao(const std::vector<THistoricoPreco>& P, int W = 800, int H = 275) {
    return CalcularGrafico(P, W, H, TVarianteGrafico::Composicao, Largura6, ".", ",");
}

// Assinatura da ordem de desenho: F preencher, L linha, E elipse, T texto.
std::string Assinatura(const std::vector<TPrimitiva>& Prims) {
    std::string S;
    for (const auto& P : Prims)
        S += "FLET"[static_cast<int>(P.Tipo)];
    return S;
}

std::vector<TPrimitiva> DoTipo(const std::vector<TPrimitiva>& Prims, TTipoPrimitiva Tipo, TCorGrafico Cor) {
    std::vector<TPrimitiva> R;
    for (const auto& P : Prims)
        if (P.Tipo == Tipo && P.Cor == Cor)
            R.push_back(P);
    return R;
}

std::vector<std::string> Textos(const std::vector<TPrimitiva>& Prims) {
    std::vector<std::string> R;
    for (const auto& P : Prims)
        if (P.Tipo == TTipoPrimitiva::Texto)
            R.push_back(P.Texto);
    return R;
}

const TPrimitiva* AcharTexto(const std::vector<TPrimitiva>& Prims, const std::string& Texto) {
    for (const auto& P : Prims)
        if (P.Tipo == TTipoPrimitiva::Texto && P.Texto == Texto)
            return &P;
    return nullptr;
}

constexpr TCorGrafico Verde = TCorGrafico::Rgb(82, 107, 65);
constexpr TCorGrafico AzulI = TCorGrafico::Rgb(53, 120, 192);
constexpr TCorGrafico AzulC = TCorGrafico::Rgb(53, 128, 208);

TEST(GraficoInsumo, OrdemDeDesenhoEGeometria) {
    const auto G = Insumo({Ponto("2024-01-01", 100, 120), Ponto("2024-02-01", 110, 130)});
    // grade (linha + rótulo) ×5, eixos, 2 meses, legenda, série verde, série azul.
    EXPECT_EQ(Assinatura(G), "F"
                             "LTLTLTLTLT"
                             "LL"
                             "TT"
                             "LTLT"
                             "ELE"
                             "ELE");
    EXPECT_EQ(G[0].X1, 0);
    EXPECT_EQ(G[0].Y1, 0);
    EXPECT_EQ(G[0].X2, 800);
    EXPECT_EQ(G[0].Y2, 275);
    EXPECT_EQ(G[0].Cor, TCorGrafico::Rgb(255, 255, 255));
    // Faixa 100..130 com 10 %: 97..133; linha 2 em 40 + Rnd(95) carregando 115.
    EXPECT_EQ(G[5].Y1, 135);
    EXPECT_EQ(G[5].X1, 75);
    EXPECT_EQ(G[5].X2, 775);
    EXPECT_EQ(G[5].Cor, TCorGrafico::Rgb(237, 234, 232));
    EXPECT_EQ(G[6].Texto, "R$ 115,00");
    EXPECT_EQ(G[6].X1, 75 - 9 * 6 - 10);
    EXPECT_EQ(G[6].Y1, 128);
    EXPECT_TRUE(G[6].Cor.CinzaSistema);
    EXPECT_EQ(G[6].TamanhoFonte, 8);
    EXPECT_EQ(G[2].Texto, "R$ 133,00");
    EXPECT_EQ(G[10].Texto, "R$ 97,00");
    // Eixos.
    EXPECT_EQ(G[11].Cor, TCorGrafico::Rgb(197, 190, 184));
    EXPECT_EQ((std::array{G[11].X1, G[11].Y1, G[11].X2, G[11].Y2}), (std::array{75, 40, 75, 230}));
    EXPECT_EQ((std::array{G[12].X1, G[12].Y1, G[12].X2, G[12].Y2}), (std::array{75, 230, 775, 230}));
    // Meses em mm/aaaa, centrados, 10 px abaixo do eixo.
    EXPECT_EQ(G[13].Texto, "01/2024");
    EXPECT_EQ(G[13].X1, 75 - 42 / 2);
    EXPECT_EQ(G[13].Y1, 240);
    EXPECT_EQ(G[14].Texto, "02/2024");
    EXPECT_EQ(G[14].X1, 775 - 21);
    // Legenda no alto.
    EXPECT_EQ(G[15].LarguraCaneta, 3);
    EXPECT_EQ((std::array{G[15].X1, G[15].Y1, G[15].X2, G[15].Y2}), (std::array{75, 15, 100, 15}));
    EXPECT_EQ(G[16].Texto, "Desonerado");
    EXPECT_EQ(G[16].Cor, Verde);
    EXPECT_EQ(G[16].X1, 107);
    EXPECT_EQ(G[16].Y1, 8);
    EXPECT_EQ((std::array{G[17].X1, G[17].X2}), (std::array{225, 250}));
    EXPECT_EQ(G[17].Cor, AzulI);
    EXPECT_EQ(G[18].Texto, "Não desonerado");
    EXPECT_EQ(G[18].X1, 257);
    // Série verde: 100 em y = 40 + Rnd(190 × 33 / 36) = 40 + Rnd(174,17) = 214.
    EXPECT_EQ(G[19].Tipo, TTipoPrimitiva::Elipse);
    EXPECT_EQ((std::array{G[19].X1, G[19].Y1, G[19].X2, G[19].Y2}), (std::array{72, 211, 79, 218}));
    EXPECT_EQ(G[19].Cor, Verde);
    EXPECT_EQ(G[19].CorFundo, Verde);
    EXPECT_EQ(G[19].LarguraCaneta, 2);
    EXPECT_EQ(G[20].Tipo, TTipoPrimitiva::Linha);
    EXPECT_EQ((std::array{G[20].X1, G[20].Y1, G[20].X2}), (std::array{75, 214, 775}));
    EXPECT_EQ(G[22].Cor, AzulI);
    // Nenhum texto pintado sobre pincel colorido: todos antes das séries, fundo branco.
    for (const auto& P : G) {
        if (P.Tipo == TTipoPrimitiva::Texto) {
            EXPECT_EQ(P.CorFundo, TCorGrafico::Rgb(255, 255, 255)) << P.Texto;
        }
    }
}

TEST(GraficoInsumo, UmPontoCentradoComUmRotulo) {
    const auto G = Insumo({Ponto("2024-03-01", 50, 60)});
    const auto Elipses = DoTipo(G, TTipoPrimitiva::Elipse, Verde);
    ASSERT_EQ(Elipses.size(), 1u);
    EXPECT_EQ(Elipses[0].X1, 75 + 700 / 2 - 3);
    const TPrimitiva* Mes = AcharTexto(G, "03/2024");
    ASSERT_NE(Mes, nullptr);
    EXPECT_EQ(Mes->X1, 425 - 21);
    EXPECT_EQ(Textos(G).size(), 5u + 1u + 2u);
}

TEST(GraficoInsumo, DozePontosRotulamIndices0_3_6_8_11) {
    const auto G = Insumo(Meses(12));
    std::vector<std::string> Meses_;
    for (const auto& T : Textos(G))
        if (T.size() == 7 && T[2] == '/')
            Meses_.push_back(T);
    EXPECT_EQ(Meses_, (std::vector<std::string>{"01/2024", "04/2024", "07/2024", "09/2024", "12/2024"}));
    // Índice 3 em x = 75 + Rnd(3 × 700 / 11) = 75 + 191.
    EXPECT_EQ(AcharTexto(G, "04/2024")->X1, 266 - 21);
}

TEST(Grafico, TodosIguaisA50) {
    std::vector<THistoricoPreco> P = {Ponto("2024-01-01", 50, 50), Ponto("2024-02-01", 50, 50)};
    const auto I = Insumo(P);
    EXPECT_NE(AcharTexto(I, "R$ 51,00"), nullptr);
    EXPECT_NE(AcharTexto(I, "R$ 49,00"), nullptr);
    EXPECT_EQ(AcharTexto(I, "R$ 51,00")->Y1, 40 - 7);
    EXPECT_EQ(AcharTexto(I, "R$ 49,00")->Y1, 230 - 7);
    const auto C = Composicao(P);
    // 47,5..52,5 alargado em 10 % da faixa de cada lado; a linha de baixo carrega o mínimo.
    ASSERT_NE(AcharTexto(C, "47,00"), nullptr);
    ASSERT_NE(AcharTexto(C, "53,00"), nullptr);
    EXPECT_EQ(AcharTexto(C, "47,00")->Y1, 230 - 7);
    EXPECT_EQ(AcharTexto(C, "47,00")->X1, 2);
    EXPECT_EQ(AcharTexto(C, "53,00")->Y1, 20 - 7);
    EXPECT_NE(AcharTexto(C, "50,00"), nullptr);
    // Pontos no meio da altura: y = 230 − Rnd(210 × 3 / 6) = 125.
    const auto E = DoTipo(C, TTipoPrimitiva::Elipse, Verde);
    ASSERT_EQ(E.size(), 2u);
    EXPECT_EQ(E[0].Y1, 125 - 3);
}

TEST(Grafico, PrecoNuloPartALinha) {
    std::vector<THistoricoPreco> P = {Ponto("2024-01-01", 10, 20), Ponto("2024-02-01", 11, 0, true, false),
                                      Ponto("2024-03-01", 12, 22)};
    for (const auto& [G, Azul] : {std::pair{Insumo(P), AzulI}, std::pair{Composicao(P), AzulC}}) {
        EXPECT_EQ(DoTipo(G, TTipoPrimitiva::Elipse, Verde).size(), 3u);
        EXPECT_EQ(DoTipo(G, TTipoPrimitiva::Elipse, Azul).size(), 2u);
        int LinhasAzuis = 0;
        for (const auto& L : DoTipo(G, TTipoPrimitiva::Linha, Azul))
            LinhasAzuis += L.LarguraCaneta == 2;
        EXPECT_EQ(LinhasAzuis, 0);
        int LinhasVerdes = 0;
        for (const auto& L : DoTipo(G, TTipoPrimitiva::Linha, Verde))
            LinhasVerdes += L.LarguraCaneta == 2;
        EXPECT_EQ(LinhasVerdes, 2);
    }
}

TEST(GraficoComposicao, OrdemDeDesenhoRotulosELegenda) {
    const auto G = Composicao(Meses(12));
    // grade ×5, séries (12 pontos, 11 linhas cada), meses 0,2,4,6,8,10 e o último, legenda.
    std::string Esperada = "F";
    for (int J = 0; J < 5; ++J)
        Esperada += "LT";
    for (int S = 0; S < 2; ++S) {
        Esperada += "E";
        for (int I = 1; I < 12; ++I)
            Esperada += "LE";
    }
    Esperada += "TTTTTT"
                "LTLT";
    EXPECT_EQ(Assinatura(G), Esperada);
    const auto T = Textos(G);
    // "Novembro/2024" (índice 10) chegaria perto demais do último, que foi para dentro da caixa: fica de
    // fora.
    EXPECT_EQ(std::vector<std::string>(T.end() - 8, T.end() - 2),
              (std::vector<std::string>{"Janeiro/2024", "Março/2024", "Maio/2024", "Julho/2024",
                                        "Setembro/2024", "Dezembro/2024"}));
    const TPrimitiva* Mes = AcharTexto(G, "Março/2024");
    EXPECT_TRUE(Mes->FundoTransparente);
    EXPECT_EQ(Mes->Cor, TCorGrafico::Rgb(96, 96, 96));
    EXPECT_EQ(Mes->Y1, 230 + 8);
    // Índice 2 em x = 65 + Rnd(715 × 2 / 11) = 65 + 130.
    EXPECT_EQ(Mes->X1, 195 - static_cast<int>(std::string("Março/2024").size()) * 6 / 2);
    // O último, centrado no seu ponto (x = R = 780), passaria da borda direita: encosta nela, inteiro.
    const TPrimitiva* Ultimo = AcharTexto(G, "Dezembro/2024");
    const int LarguraUltimo = static_cast<int>(std::string("Dezembro/2024").size()) * 6;
    EXPECT_EQ(Ultimo->X1, 800 - LarguraUltimo);
    const TPrimitiva* Leg = AcharTexto(G, "Não desonerado");
    EXPECT_EQ(Leg->X1, 65 + 178);
    EXPECT_EQ(Leg->Y1, 275 - 17);
    EXPECT_EQ(Leg->TamanhoFonte, 9);
    EXPECT_EQ(Leg->Cor, TCorGrafico::Rgb(51, 51, 51));
    EXPECT_TRUE(Leg->FundoTransparente);
    const auto LinhasLegenda = DoTipo(G, TTipoPrimitiva::Linha, AzulC);
    EXPECT_EQ(LinhasLegenda.back().LarguraCaneta, 3);
    EXPECT_EQ((std::array{LinhasLegenda.back().X1, LinhasLegenda.back().Y1, LinhasLegenda.back().X2}),
              (std::array{65 + 155, 265, 65 + 173}));
    EXPECT_EQ(G[1].Cor, TCorGrafico::Rgb(229, 229, 229));
    EXPECT_EQ(G[2].Cor, TCorGrafico::Rgb(96, 96, 96));
    EXPECT_FALSE(G[2].Cor.CinzaSistema);
}

// Rótulos do eixo x: para dentro da faixa [0, 100] com folga 4; o primeiro e o último têm a preferência.
TEST(DisporRotulosEixo, DesviaOuOmiteNuncaCorta) {
    using O = std::optional<int64_t>;
    struct TCaso {
        const char* Nome;
        std::vector<TRotuloEixo> Rotulos;
        std::vector<O> Esperadas;
    } const Casos[] = {
        {"Nenhum", {}, {}},
        {"CabemCentrados", {{10, 20}, {50, 20}, {90, 20}}, {0, 40, 80}},
        {"PassaDaDireitaEncostaNela", {{20, 20}, {100, 30}}, {10, 70}},
        {"PassaDaEsquerdaEncostaNela", {{5, 30}, {60, 20}}, {0, 50}},
        // O último, desviado, chegaria a 2 pixels do penúltimo: o do meio sai.
        {"VizinhoDoUltimoSai", {{10, 20}, {70, 20}, {100, 20}}, {0, O{}, 80}},
        {"VizinhosDoMeioSemFolga", {{10, 20}, {30, 20}, {50, 20}, {90, 20}}, {0, O{}, 40, 80}},
        // Só dois, perto demais: o último sai.
        {"UltimoColadoNoPrimeiroSai", {{40, 40}, {60, 40}}, {20, O{}}},
        {"MaisLargoQueAFaixaSai", {{50, 101}, {50, 100}}, {O{}, 0}},
        {"LarguraExataDaFaixa", {{0, 100}}, {0}},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        EXPECT_EQ(DisporRotulosEixo(C.Rotulos, 0, 100, 4), C.Esperadas);
    }
}

// Todo texto dos dois gráficos do histórico fica inteiro dentro da caixa, com rótulos largos (a fonte de
// verdade: "Novembro/2024" passa de 80 pixels), de poucos a muitos pontos e em várias larguras; os rótulos de
// mês não se encostam.
TEST(Grafico, TodoTextoDentroDaCaixa) {
    const TLarguraTexto Largo = [](const std::string& Texto, int) {
        return static_cast<int>(Texto.size()) * 9;
    };
    for (const auto Variante : {TVarianteGrafico::Insumo, TVarianteGrafico::Composicao})
        for (const int N : {1, 2, 5, 12, 13, 24, 60})
            for (const int W : {300, 520, 800, 1058}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(Variante)) + " N=" + std::to_string(N) +
                             " W=" + std::to_string(W));
                const auto G =
                    CalcularGrafico(Meses(N, 1234567.5, 2345678.25), W, 275, Variante, Largo, ".", ",");
                std::vector<std::pair<int, int>> Rotulos; // faixas dos rótulos de mês
                std::size_t QuantosMeses = 0;
                for (const auto& P : G) {
                    if (P.Tipo != TTipoPrimitiva::Texto || P.Texto.find("desonerado") != std::string::npos ||
                        P.Texto == "Desonerado")
                        continue;
                    const int Largura = Largo(P.Texto, P.TamanhoFonte);
                    EXPECT_GE(P.X1, 0) << P.Texto;
                    EXPECT_LE(P.X1 + Largura, W) << P.Texto;
                    if (P.Y1 >= 275 - 45) {
                        Rotulos.emplace_back(P.X1, P.X1 + Largura);
                        ++QuantosMeses;
                    }
                }
                EXPECT_GE(QuantosMeses, 1u);
                for (std::size_t I = 1; I < Rotulos.size(); ++I)
                    EXPECT_LE(Rotulos[I - 1].second, Rotulos[I].first) << I;
            }
}

TEST(GraficoComposicao, UmPontoNoCentro) {
    const auto G = Composicao({Ponto("2024-03-01", 50, 60)});
    const auto E = DoTipo(G, TTipoPrimitiva::Elipse, Verde);
    ASSERT_EQ(E.size(), 1u);
    EXPECT_EQ(E[0].X1, (65 + 780) / 2 - 3);
    EXPECT_NE(AcharTexto(G, "Março/2024"), nullptr);
}

struct TCasoVazio {
    const char* Nome;
    TVarianteGrafico Variante;
    std::vector<THistoricoPreco> Pontos;
    int W;
    std::vector<std::string> Textos;
    int Tamanho, X, Y;
};

class GraficoVazioTeste : public ::testing::TestWithParam<TCasoVazio> {};

TEST_P(GraficoVazioTeste, SoFundoEUmTexto) {
    const auto& C = GetParam();
    const auto G = CalcularGrafico(C.Pontos, C.W, 275, C.Variante, Largura6, ".", ",");
    ASSERT_FALSE(G.empty());
    EXPECT_EQ(G[0].Tipo, TTipoPrimitiva::PreencherRetangulo);
    EXPECT_EQ(G[0].X2, C.W);
    EXPECT_EQ(Textos(G), C.Textos);
    EXPECT_EQ(G.size(), 1 + C.Textos.size());
    if (!C.Textos.empty()) {
        EXPECT_EQ(G[1].TamanhoFonte, C.Tamanho);
        EXPECT_TRUE(G[1].Cor.CinzaSistema);
        EXPECT_EQ(G[1].X1, C.X);
        EXPECT_EQ(G[1].Y1, C.Y);
    }
}

const THistoricoPreco SemPrecos = Ponto("2024-01-01", 0, 0, false, false);

INSTANTIATE_TEST_SUITE_P(
    Tabela, GraficoVazioTeste,
    ::testing::Values(
        TCasoVazio{"InsumoListaVazia",
                   TVarianteGrafico::Insumo,
                   {},
                   800,
                   {"Não há valores disponíveis para desenhar o gráfico."},
                   8,
                   75,
                   75},
        TCasoVazio{"InsumoSemPrecos",
                   TVarianteGrafico::Insumo,
                   {SemPrecos},
                   800,
                   {"Não há valores disponíveis para desenhar o gráfico."},
                   8,
                   75,
                   75},
        TCasoVazio{"InsumoEstreito", TVarianteGrafico::Insumo, {Ponto("2024-01-01", 1, 2)}, 100, {}, 0, 0, 0},
        TCasoVazio{"InsumoEstreitoVazio", TVarianteGrafico::Insumo, {}, 100, {}, 0, 0, 0},
        TCasoVazio{"ComposicaoListaVazia",
                   TVarianteGrafico::Composicao,
                   {},
                   800,
                   {"Não há dados históricos para exibir."},
                   10,
                   20,
                   110},
        // Sem pontos o texto vem antes da área: aparece mesmo numa caixa estreita.
        TCasoVazio{"ComposicaoEstreitaVazia",
                   TVarianteGrafico::Composicao,
                   {},
                   85,
                   {"Não há dados históricos para exibir."},
                   10,
                   20,
                   110},
        TCasoVazio{"ComposicaoSemPrecos",
                   TVarianteGrafico::Composicao,
                   {SemPrecos},
                   800,
                   {"Não há preços válidos para exibir."},
                   10,
                   20,
                   110},
        TCasoVazio{"ComposicaoEstreita",
                   TVarianteGrafico::Composicao,
                   {Ponto("2024-01-01", 1, 2)},
                   85,
                   {},
                   0,
                   0,
                   0}),
    [](const auto& Info) { return std::string(Info.param.Nome); });

TEST(Grafico, CaixaDeUmPixelAlemDoLimiteJaDesenha) {
    EXPECT_GT(Insumo({Ponto("2024-01-01", 1, 2)}, 101).size(), 1u);
    EXPECT_GT(Composicao({Ponto("2024-01-01", 1, 2)}, 86).size(), 1u);
    EXPECT_EQ(Insumo({Ponto("2024-01-01", 1, 2)}, 800, 85).size(), 1u); // altura sem área
}

// Preços enormes não podem virar coordenadas: tudo que é desenhado fica perto da caixa.
TEST(Grafico, PrecosEnormesNaoEstouram) {
    const double Max = std::numeric_limits<double>::max();
    const std::vector<std::vector<THistoricoPreco>> Casos = {
        {Ponto("2024-01-01", 1e308, 1e308), Ponto("2024-02-01", 1e308, 1e308)},
        {Ponto("2024-01-01", 100, 1e308), Ponto("2024-02-01", 1e308, 100)},
        {Ponto("2024-01-01", -1e308, 1e308), Ponto("2024-02-01", Max, -Max)},
        {Ponto("2024-01-01", 1e-300, 2e-300)},
        {Ponto("2024-01-01", std::nan(""), INFINITY), Ponto("2024-02-01", 5, 6)},
    };
    for (const auto Variante : {TVarianteGrafico::Insumo, TVarianteGrafico::Composicao}) {
        for (const auto& P : Casos) {
            const auto G = CalcularGrafico(P, 800, 275, Variante, Largura6, ".", ",");
            for (const auto& Prim : G) {
                if (Prim.Tipo == TTipoPrimitiva::Texto)
                    continue; // um rótulo de 309 dígitos pode sair da caixa à esquerda
                EXPECT_GE(Prim.X1, -10);
                EXPECT_LE(Prim.X2, 810);
                EXPECT_GE(Prim.Y1, -10);
                EXPECT_LE(Prim.Y2, 285);
            }
        }
    }
    // Com 100 e 1e308 na mesma série os dois pontos ainda são desenhados.
    const auto G = Insumo(Casos[1]);
    EXPECT_EQ(DoTipo(G, TTipoPrimitiva::Elipse, Verde).size(), 2u);
    // Todos iguais a 1e308: a escala não tem largura e nenhum ponto vira coordenada.
    EXPECT_TRUE(DoTipo(Insumo(Casos[0]), TTipoPrimitiva::Elipse, Verde).empty());
    // Um preço não finito é ignorado; o resto desenha.
    EXPECT_EQ(DoTipo(Insumo(Casos[4]), TTipoPrimitiva::Elipse, Verde).size(), 1u);
    // Caixa do tamanho do int: sem estouro ao somar margens.
    const auto Grande =
        CalcularGrafico(Meses(3), std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                        TVarianteGrafico::Insumo, Largura6, ".", ",");
    EXPECT_GT(Grande.size(), 10u);
}

} // namespace
