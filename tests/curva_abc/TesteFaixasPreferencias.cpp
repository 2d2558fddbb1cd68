// Faixas da curva ABC nas preferências: leitura com padrão para o que não presta, gravação que deixa as
// outras seções do arquivo como estavam, e o arquivo real do usuário (XDG_CONFIG_HOME do teste).
#include "config/uConfiguracoes.h"
#include "config/uIni.h"
#include "orcamento/uCurvaAbc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(LerFaixasAbc, PadraoParaAusenteIlegivelOuForaDeOrdem) {
    const struct {
        const char* Texto;
        TFaixasAbc Esperado;
    } Casos[] = {
        {"", {5000, 8000}},
        {"[CurvaABC]\nLimiteA=60\nLimiteB=90\n", {6000, 9000}},
        {"[curvaabc]\nlimitea = 50.25\nlimiteb=80.5\n", {5025, 8050}},
        {"[CurvaABC]\nLimiteA=0\nLimiteB=100\n", {0, 10000}},
        {"[CurvaABC]\nLimiteA=60\n", {5000, 8000}},               // só uma: as duas do padrão
        {"[CurvaABC]\nLimiteA=90\nLimiteB=80\n", {5000, 8000}},   // fora de ordem
        {"[CurvaABC]\nLimiteA=50\nLimiteB=101\n", {5000, 8000}},  // acima de 100 %
        {"[CurvaABC]\nLimiteA=50,5\nLimiteB=80\n", {5000, 8000}}, // vírgula não é o formato do arquivo
        {"[CurvaABC]\nLimiteA=-1\nLimiteB=80\n", {5000, 8000}},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(LerFaixasAbc(TArquivoIni::DoTexto(C.Texto)), C.Esperado) << C.Texto;
}

TEST(GravarFaixasAbc, OutrasSecoesFicamEVoltaIgual) {
    TArquivoIni Ini = TArquivoIni::DoTexto("[Consulta]\nEstado=SP\n; comentário\n");
    GravarFaixasAbc(Ini, {6050, 9000});
    EXPECT_EQ(Ini.Texto(), "[Consulta]\nEstado=SP\n; comentário\n\n[CurvaABC]\nLimiteA=60.5\nLimiteB=90\n");
    EXPECT_EQ(LerFaixasAbc(Ini), (TFaixasAbc{6050, 9000}));
}

TEST(SalvarFaixasAbc, NoArquivoDePreferenciasDoUsuario) {
    const std::filesystem::path Arquivo = ArquivoConfiguracoes();
    std::filesystem::remove(Arquivo);
    EXPECT_EQ(CarregarFaixasAbc(), TFaixasAbc{});
    std::filesystem::create_directories(Arquivo.parent_path());
    std::ofstream(Arquivo) << "[Login]\nEmail=a@b.c\n";
    SalvarFaixasAbc({4000, 7500});
    EXPECT_EQ(CarregarFaixasAbc(), (TFaixasAbc{4000, 7500}));
    std::stringstream Texto;
    Texto << std::ifstream(Arquivo).rdbuf();
    EXPECT_EQ(Texto.str(), "[Login]\nEmail=a@b.c\n\n[CurvaABC]\nLimiteA=40\nLimiteB=75\n");
}

TEST(TextoFaixas, ComoAJanelaMostra) {
    EXPECT_EQ(TextoFaixas({}), "A até 50 %, B até 80 %, C o resto");
    EXPECT_EQ(TextoFaixas({5025, 8050}), "A até 50,25 %, B até 80,5 %, C o resto");
}

} // namespace
