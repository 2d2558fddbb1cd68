// Janelas de detalhe abertas umas das outras: a posição em cascata, dentro da tela, e o código no título.
#include "regras/uRegrasDisposicao.h"
#include "regras/uRegrasNavegacao.h"

#include <gtest/gtest.h>

namespace {

TEST(Cascata, PassoFixoDaDonaEDentroDaTela) {
    const TRetangulo Tela{0, 0, 1920, 1040};
    // Each target is the owner's corner plus 32 on both axes, and each axis is then checked alone.
    // 1000 + 32 + 900 = 1932 passes 1920, so X returns to 0 while Y stays 232; 988 + 32 + 900 =
    // 1920 still fits. A window larger than the screen keeps the step up to half of it: 132 stays,
    // but 950 + 32 = 982 is beyond 960 and becomes 0.
    const struct {
        const char* Caso;
        TRetangulo Dona;
        int Largura, Altura;
        TPonto Esperado;
    } Casos[] = {
        {"no meio: um passo", {400, 200, 1100, 680}, 900, 700, {432, 232}},
        {"na borda direita: volta à esquerda", {1000, 200, 900, 700}, 900, 700, {0, 232}},
        {"embaixo: volta ao topo", {400, 320, 900, 700}, 900, 700, {432, 0}},
        {"cabe exato", {988, 308, 900, 700}, 900, 700, {1020, 340}},
        {"dona antes da tela", {-150, -40, 1100, 680}, 900, 700, {0, 0}},
        {"maior que a tela: o canto até a metade", {100, 100, 2000, 1200}, 2000, 1200, {132, 132}},
        {"maior que a tela: passou da metade", {950, 510, 2000, 1200}, 2000, 1200, {0, 0}},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(PosicaoEmCascata(C.Dona, C.Largura, C.Altura, Tela), C.Esperado) << C.Caso;

    // Segunda tela à direita: a borda da área é a dela.
    const TRetangulo Segunda{1920, 0, 1280, 1024};
    // 2300 + 32 + 900 = 3232 passes the right edge at 1920 + 1280 = 3200, so X returns to this
    // area's own left, 1920, not to 0.
    EXPECT_EQ(PosicaoEmCascata({2300, 200, 900, 700}, 900, 700, Segunda), (TPonto{1920, 232}));
}

TEST(Cascata, CodigoNoTitulo) {
    EXPECT_EQ(TituloComCodigo("Detalhamento do insumo SINAPI", " 00370 "),
              "Detalhamento do insumo SINAPI - 00370");
    EXPECT_EQ(TituloComCodigo("Detalhamento da composição SINAPI", "87292"),
              "Detalhamento da composição SINAPI - 87292");
    EXPECT_EQ(TituloComCodigo("Detalhamento do insumo SINAPI", "  "), "Detalhamento do insumo SINAPI");
}

} // namespace
