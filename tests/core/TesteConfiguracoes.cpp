/*
 * Exercises the settings, login and cache preferences that share one INI file, plus the atomic
 * writers and the in-memory INI parser beneath them. The fixture empties the folder named by
 * XDG_CONFIG_HOME before each of its tests, so every case starts without a settings file and
 * builds its own. Most tests write raw text and check what the loaders return, or call the savers
 * and compare the file byte for byte. Because several savers edit the same file, the expected
 * texts also pin down what each one must leave alone. Write failures are simulated through a
 * switch that the fixture turns off afterwards.
 */
#include "config/uConfiguracoes.h"
#include "config/uIni.h"
#include "config/uPlataforma.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR and LF as stored, so comparisons see the exact bytes. A file that can't be
// opened gives an empty string, which makes a missing file look the same as an empty one.
std::string LerArquivo(const fs::path& Caminho) {
    std::ifstream Entrada(Caminho, std::ios::binary);
    std::ostringstream Texto;
    Texto << Entrada.rdbuf();
    return Texto.str();
}

// Creates the parent folders first, since the fixture leaves the base folder empty. Truncation
// lets a loop reuse one path without remains of the previous case.
void EscreverArquivo(const fs::path& Caminho, const std::string& Texto) {
    fs::create_directories(Caminho.parent_path());
    std::ofstream Saida(Caminho, std::ios::binary | std::ios::trunc);
    Saida << Texto;
}

// Needs XDG_CONFIG_HOME to name a folder used by these tests alone: SetUp deletes all that is in
// it. Tests running at the same time on the same folder would erase each other's files.
class Configuracoes : public ::testing::Test {
protected:
    void SetUp() override {
        const char* Xdg = std::getenv("XDG_CONFIG_HOME");
        // A fatal failure here makes GoogleTest skip the test body, so nothing is read or deleted
        // when the variable is unset.
        ASSERT_NE(Xdg, nullptr) << "o CTest define XDG_CONFIG_HOME";
        FPasta = Xdg;
        fs::create_directories(FPasta);
        for (const auto& Item : fs::directory_iterator(FPasta))
            fs::remove_all(Item.path());
        FArquivo = ArquivoConfiguracoes();
    }
    // Disarms the simulated write failure even when a test stops halfway; otherwise the next save
    // in the same process could fail for no visible reason.
    void TearDown() override { DefinirFalhaGravacaoParaTestes(-1); }

    fs::path FPasta;
    fs::path FArquivo;
};

// Compares field by field with EXPECT, so one run reports every difference, labelled with the
// context. A field added to TConfiguracoes goes unchecked in all these tests until it is added
// here.
void EsperarIgual(const TConfiguracoes& Lido, const TConfiguracoes& Esperado, const std::string& Contexto) {
    EXPECT_EQ(Lido.Estado, Esperado.Estado) << Contexto;
    EXPECT_EQ(Lido.ResultadosPorPagina, Esperado.ResultadosPorPagina) << Contexto;
    EXPECT_EQ(Lido.Regime, Esperado.Regime) << Contexto;
    EXPECT_EQ(Lido.Referencia, Esperado.Referencia) << Contexto;
    EXPECT_EQ(Lido.AbaInicial, Esperado.AbaInicial) << Contexto;
    EXPECT_EQ(Lido.CarregarInsumosAoIniciar, Esperado.CarregarInsumosAoIniciar) << Contexto;
    EXPECT_EQ(Lido.ConfirmarAoSair, Esperado.ConfirmarAoSair) << Contexto;
}

TEST_F(Configuracoes, CaminhoENomeDaAplicacao) {
    EXPECT_EQ(NomeAplicacao(), "testes_configuracoes");
    const std::string Pasta = PastaUsuario();
    // Compares the folders by file system identity, so a different spelling of the same path
    // passes. Both must exist, which SetUp guarantees.
    EXPECT_TRUE(fs::equivalent(Pasta, FPasta)) << Pasta;
    EXPECT_NE(Pasta.back(), '/');
    EXPECT_EQ(FArquivo, fs::path(Pasta) / "testes_configuracoes" / "testes_configuracoes.cfg");
}

TEST_F(Configuracoes, SemArquivoDaOsPadroesENaoCriaNada) {
    EsperarIgual(CarregarConfiguracoes(), TConfiguracoes{}, "sem arquivo");
    const TLoginLembrado Login = CarregarLoginLembrado();
    EXPECT_EQ(Login.Email, "");
    EXPECT_FALSE(Login.LembrarEmail);
    // Loading must not create even the application's subfolder, only return defaults.
    EXPECT_TRUE(fs::is_empty(FPasta));
}

// Esperado names just the fields that should differ from the defaults, so an empty initializer
// means the line was ignored or its value rejected.
struct CasoLeitura {
    const char* Conteudo;
    TConfiguracoes Esperado;
};

TEST_F(Configuracoes, ValoresGuardadosELidos) {
    // Shows which values are checked on loading. Page size 30 falls back to 20 while 50 and 100
    // pass; Regime and AbaInicial must match a known value in exact case. Estado and Referencia
    // are taken as written, even when empty. For booleans, an empty value keeps the default, 1 and
    // 10 give true, and the word "true" gives false. When a key is repeated, the first one wins:
    // SP then RJ reads as SP.
    const CasoLeitura Casos[] = {
        {"[Consulta]\nResultadosPorPagina=30\n", {}},
        {"[Consulta]\nResultadosPorPagina=abc\n", {}},
        {"[Consulta]\nResultadosPorPagina=\n", {}},
        {"[Consulta]\nResultadosPorPagina=100\n", {.ResultadosPorPagina = 100}},
        {"[Consulta]\nResultadosPorPagina=50\n", {.ResultadosPorPagina = 50}},
        {"[Consulta]\nRegime=TODOS\n", {.Regime = "TODOS"}},
        {"[Consulta]\nRegime=SEM_ENCARGOS\n", {.Regime = "SEM_ENCARGOS"}},
        {"[Consulta]\nRegime=desonerado\n", {}},
        {"[Consulta]\nRegime=NAO_DESONERADO\n", {.Regime = "NAO_DESONERADO"}},
        {"[Consulta]\nRegime=\n", {}},
        {"[Programa]\nAbaInicial=composicoes\n", {}},
        {"[Programa]\nAbaInicial=COMPOSICOES\n", {.AbaInicial = "COMPOSICOES"}},
        {"[Consulta]\nEstado=\n", {.Estado = ""}},
        {"[Consulta]\nEstado=XY\n", {.Estado = "XY"}},
        {"[Consulta]\nReferencia=2024-03-01\n", {.Referencia = "2024-03-01"}},
        {"[Consulta]\nReferencia=\n", {.Referencia = ""}},
        {"[Programa]\nCarregarInsumosAoIniciar=\n", {}},
        {"[Programa]\nCarregarInsumosAoIniciar=true\n", {.CarregarInsumosAoIniciar = false}},
        {"[Programa]\nCarregarInsumosAoIniciar=0\n", {.CarregarInsumosAoIniciar = false}},
        {"[Programa]\nConfirmarAoSair=1\n", {.ConfirmarAoSair = true}},
        {"[Programa]\nConfirmarAoSair=10\n", {.ConfirmarAoSair = true}},
        {"[Programa]\nConfirmarAoSair=sim\n", {}},
        // Chave na seção errada não conta; nomes de seção e chave sem caixa; CRLF do Windows.
        {"[Programa]\nRegime=TODOS\n", {}},
        {"[consulta]\r\nregime=TODOS\r\n", {.Regime = "TODOS"}},
        {"[Consulta]\n;Regime=TODOS\n", {}},
        {"[Consulta]\n  Estado  =  SP  \n", {.Estado = "SP"}},
        {"[Consulta]\nEstado=SP\nEstado=RJ\n", {.Estado = "SP"}},
    };
    for (const auto& Caso : Casos) {
        EscreverArquivo(FArquivo, Caso.Conteudo);
        EsperarIgual(CarregarConfiguracoes(), Caso.Esperado, Caso.Conteudo);
    }
}

TEST_F(Configuracoes, GravaEDevolveOQueGravou) {
    // Every field differs from its default, so one that was not saved or not loaded would show up
    // as a mismatch.
    const TConfiguracoes Config{.Estado = "SP",
                                .ResultadosPorPagina = 100,
                                .Regime = "SEM_ENCARGOS",
                                .Referencia = "2024-03-01",
                                .AbaInicial = "COMPOSICOES",
                                .CarregarInsumosAoIniciar = false,
                                .ConfirmarAoSair = true};
    SalvarConfiguracoes(Config);
    EsperarIgual(CarregarConfiguracoes(), Config, "ida e volta");

    // Outer spaces and tabs are trimmed from the address before it is stored or returned.
    SalvarLoginLembrado(true, "  ana@exemplo.com.br \t");
    const TLoginLembrado Login = CarregarLoginLembrado();
    EXPECT_EQ(Login.Email, "ana@exemplo.com.br");
    EXPECT_TRUE(Login.LembrarEmail);
}

TEST_F(Configuracoes, ArquivoNovoBateComOFormato) {
    // With remembering off, the address passed in is dropped and no Email line is written. Saving
    // the login first is what puts [Login] at the top, as new sections are appended after a blank
    // line.
    SalvarLoginLembrado(false, "ninguem@exemplo.com");
    SalvarConfiguracoes(TConfiguracoes{});
    EXPECT_EQ(LerArquivo(FArquivo), "[Login]\n"
                                    "LembrarEmail=0\n"
                                    "\n"
                                    "[Consulta]\n"
                                    "Estado=BR\n"
                                    "ResultadosPorPagina=20\n"
                                    "Regime=DESONERADO\n"
                                    "Referencia=AUTOMATICA\n"
                                    "\n"
                                    "[Programa]\n"
                                    "AbaInicial=INSUMOS\n"
                                    "CarregarInsumosAoIniciar=1\n"
                                    "ConfirmarAoSair=0\n");
}

TEST_F(Configuracoes, OsDoisGravadoresPreservamOrdemEConteudoAlheio) {
    EscreverArquivo(FArquivo, "; feito à mão\n"
                              "[Programa]\n"
                              "ConfirmarAoSair=1\n"
                              "Tema=escuro\n"
                              "\n"
                              "[Login]\n"
                              "LembrarEmail=1\n"
                              "Email=ana@exemplo.com\n"
                              "# comentário no fim do login\n"
                              "\n"
                              "[Outra]\n"
                              "Chave=valor com = no meio\n"
                              "\n"
                              "[Consulta]\n"
                              "Regime = TODOS\n");
    // The whole structure is written, not merged with the file: ConfirmarAoSair goes from 1 to 0
    // because this object holds the default.
    SalvarConfiguracoes(TConfiguracoes{.Estado = "MG"});
    const std::string DepoisDasPreferencias = "; feito à mão\n"
                                              "[Programa]\n"
                                              "ConfirmarAoSair=0\n"
                                              "Tema=escuro\n"
                                              "AbaInicial=INSUMOS\n"
                                              "CarregarInsumosAoIniciar=1\n"
                                              "\n"
                                              "[Login]\n"
                                              "LembrarEmail=1\n"
                                              "Email=ana@exemplo.com\n"
                                              "# comentário no fim do login\n"
                                              "\n"
                                              "[Outra]\n"
                                              "Chave=valor com = no meio\n"
                                              "\n"
                                              "[Consulta]\n"
                                              "Regime =DESONERADO\n"
                                              "Estado=MG\n"
                                              "ResultadosPorPagina=20\n"
                                              "Referencia=AUTOMATICA\n";
    EXPECT_EQ(LerArquivo(FArquivo), DepoisDasPreferencias);

    // Desmarcado: some só a linha do e-mail; o resto do arquivo não muda.
    SalvarLoginLembrado(false, "ana@exemplo.com");
    // Each expected text is derived from the previous one, so the steps depend on their order. If
    // the searched block were absent, find would give npos and replace would throw, ending the
    // test.
    std::string SemEmail = DepoisDasPreferencias;
    SemEmail.replace(SemEmail.find("LembrarEmail=1\nEmail=ana@exemplo.com\n"),
                     std::string("LembrarEmail=1\nEmail=ana@exemplo.com\n").size(), "LembrarEmail=0\n");
    EXPECT_EQ(LerArquivo(FArquivo), SemEmail);

    // Marcado de novo: o e-mail volta no fim da seção do login, antes da linha em branco.
    SalvarLoginLembrado(true, "bia@exemplo.com");
    std::string ComEmail = SemEmail;
    // The address returns below the comment rather than in its old place, because its line was
    // removed and the key now counts as new.
    ComEmail.replace(ComEmail.find("LembrarEmail=0\n# comentário no fim do login\n"),
                     std::string("LembrarEmail=0\n# comentário no fim do login\n").size(),
                     "LembrarEmail=1\n# comentário no fim do login\nEmail=bia@exemplo.com\n");
    EXPECT_EQ(LerArquivo(FArquivo), ComEmail);
    EsperarIgual(CarregarConfiguracoes(), TConfiguracoes{.Estado = "MG"}, "depois do login");
}

TEST_F(Configuracoes, CaracteresDeControleNaoQuebramOArquivo) {
    SalvarLoginLembrado(true, "ana@exemplo.com\r\n[Consulta]\nRegime=TODOS\x01");
    SalvarConfiguracoes(TConfiguracoes{.Referencia = "2024-03-01\n[Programa]\nConfirmarAoSair=1"});
    const std::string Texto = LerArquivo(FArquivo);
    EXPECT_NE(Texto.find("Email=ana@exemplo.com[Consulta]Regime=TODOS\n"), std::string::npos) << Texto;
    EXPECT_NE(Texto.find("Referencia=2024-03-01[Programa]ConfirmarAoSair=1\n"), std::string::npos) << Texto;
    const TConfiguracoes Lido = CarregarConfiguracoes();
    EXPECT_EQ(Lido.Regime, "DESONERADO");
    EXPECT_FALSE(Lido.ConfirmarAoSair);
    EXPECT_EQ(CarregarLoginLembrado().Email, "ana@exemplo.com[Consulta]Regime=TODOS");
}

TEST_F(Configuracoes, FalhaNoMeioDaGravacaoDeixaOArquivoAntigo) {
    SalvarLoginLembrado(true, "ana@exemplo.com");
    SalvarConfiguracoes(TConfiguracoes{.Estado = "SP"});
    const std::string Antes = LerArquivo(FArquivo);

    // The limits cover a failure before any byte, one after a few bytes, and one far beyond the
    // size of this small file. The save must throw in all three cases and leave the old content
    // intact.
    for (int64_t Bytes : {0, 10, 100000}) {
        DefinirFalhaGravacaoParaTestes(Bytes);
        EXPECT_THROW(SalvarConfiguracoes(TConfiguracoes{.Estado = "RJ"}), std::runtime_error) << Bytes;
        EXPECT_EQ(LerArquivo(FArquivo), Antes) << Bytes;
        // Armed again because the failed save above has already used up the simulated failure.
        DefinirFalhaGravacaoParaTestes(Bytes);
        EXPECT_THROW(SalvarLoginLembrado(false, ""), std::runtime_error) << Bytes;
        EXPECT_EQ(LerArquivo(FArquivo), Antes) << Bytes;
    }
    // Nenhum temporário fica para trás.
    int Arquivos = 0;
    // The folder must hold the settings file and nothing else, even after six failed saves.
    for (const auto& Item : fs::directory_iterator(FArquivo.parent_path())) {
        ++Arquivos;
        EXPECT_EQ(Item.path(), FArquivo);
    }
    EXPECT_EQ(Arquivos, 1);
    // A costura vale para uma gravação só.
    SalvarConfiguracoes(TConfiguracoes{.Estado = "RJ"});
    EXPECT_EQ(CarregarConfiguracoes().Estado, "RJ");
}

TEST_F(Configuracoes, PastaBloqueadaPorUmArquivo) {
    // Um arquivo com o nome da pasta barra a gravação até para o root.
    EscreverArquivo(FArquivo.parent_path(), "não sou pasta");
    // A try block is used instead of EXPECT_THROW because the message is checked too. Since
    // filesystem_error also derives from runtime_error, the type alone would not tell the
    // program's own message from a library one.
    try {
        SalvarConfiguracoes(TConfiguracoes{});
        ADD_FAILURE() << "devia lançar";
    } catch (const std::runtime_error& Erro) {
        EXPECT_NE(std::string(Erro.what()).find("Não foi possível"), std::string::npos) << Erro.what();
    }
    EXPECT_THROW(SalvarLoginLembrado(true, "ana@exemplo.com"), std::runtime_error);
    EXPECT_EQ(LerArquivo(FArquivo.parent_path()), "não sou pasta");
    // Ler continua dando os padrões: não há arquivo de preferências.
    EsperarIgual(CarregarConfiguracoes(), TConfiguracoes{}, "pasta bloqueada");
}

TEST_F(Configuracoes, SecaoDoCacheLidaEGravadaSemMexerNoResto) {
    // Each field falls back separately. Zero is valid for ValidadeHoras but not for LimiteMB,
    // which returns to 256; a negative ValidadeHoras returns to 24.
    const struct {
        const char* Conteudo;
        int32_t LimiteMB, ValidadeHoras;
    } Casos[] = {
        {"", 256, 24},
        {"[Cache]\nLimiteMB=64\nValidadeHoras=0\n", 64, 0},
        {"[Cache]\nLimiteMB=0\nValidadeHoras=-3\n", 256, 24},
        {"[Cache]\nLimiteMB=muito\nValidadeHoras=\n", 256, 24},
        {"[cache]\nlimitemb=1\nvalidadehoras=720\n", 1, 720},
    };
    for (const auto& Caso : Casos) {
        EscreverArquivo(FArquivo, Caso.Conteudo);
        const TPreferenciasCache Lidas = CarregarPreferenciasCache();
        EXPECT_EQ(Lidas.LimiteMB, Caso.LimiteMB) << Caso.Conteudo;
        EXPECT_EQ(Lidas.ValidadeHoras, Caso.ValidadeHoras) << Caso.Conteudo;
    }

    // The text has no [Cache] section and puts Email before LembrarEmail, so the comparison proves
    // that the new section is appended after a blank line and nothing above is reordered.
    const std::string Antes =
        "; minhas notas\n[Consulta]\nEstado=SP\n\n[Login]\nEmail=a@b.c\nLembrarEmail=1\n";
    EscreverArquivo(FArquivo, Antes);
    SalvarPreferenciasCache({128, 6});
    EXPECT_EQ(LerArquivo(FArquivo), Antes + "\n[Cache]\nLimiteMB=128\nValidadeHoras=6\n");
    // As preferências da janela não apagam a seção do cache.
    TConfiguracoes Config = CarregarConfiguracoes();
    // Loading, changing one field and saving is how a caller keeps the other preferences, since
    // saving writes them all.
    Config.Estado = "RJ";
    SalvarConfiguracoes(Config);
    const TPreferenciasCache Lidas = CarregarPreferenciasCache();
    EXPECT_EQ(Lidas.LimiteMB, 128);
    EXPECT_EQ(Lidas.ValidadeHoras, 6);
    EXPECT_EQ(CarregarLoginLembrado().Email, "a@b.c");
}

TEST(Ini, TextoEmMemoria) {
    // Starts with a UTF-8 byte order mark, mixes CRLF with LF and lacks a final line break. The
    // mark must not hide section [A] from lookups.
    TArquivoIni Ini = TArquivoIni::DoTexto("\xEF\xBB\xBF[A]\r\nx=1\r\n\r\n\r\n[B]\ny=2");
    EXPECT_EQ(Ini.LerTexto("a", "X", "?"), "1");
    EXPECT_EQ(Ini.LerTexto("B", "y", "?"), "2");
    EXPECT_EQ(Ini.LerTexto("B", "z", "?"), "?");
    EXPECT_EQ(Ini.LerInteiro("A", "x", 7), 1);
    Ini.Gravar("A", "novo", "v");
    Ini.GravarInteiro("B", "y", -3);
    Ini.Apagar("A", "x");
    // Deleting from a section that doesn't exist must have no effect; in particular, [C] must not
    // appear in the output.
    Ini.Apagar("C", "x");
    // The mark and both blank lines survive, line endings become LF and the last line gains one.
    // The key novo was inserted right after x, so it stays above the blank lines once x is
    // deleted.
    EXPECT_EQ(Ini.Texto(), "\xEF\xBB\xBF[A]\nnovo=v\n\n\n[B]\ny=-3\n");
    EXPECT_EQ(TArquivoIni::DoTexto("").Texto(), "");
    TArquivoIni Vazio;
    Vazio.GravarBooleano("S", "k", true);
    // The first section of an empty file gets no blank line before it.
    EXPECT_EQ(Vazio.Texto(), "[S]\nk=1\n");
}

} // namespace

#ifndef _WIN32

#include <sys/stat.h>

// Chave privada: só o dono, desde o arquivo novo até por cima de um antigo aberto a todos.
TEST_F(Configuracoes, ArquivoPrivadoFicaSoParaODonoSejaQualForOAntigoOuAUmask) {
    const fs::path Arquivo = FPasta / "chave.pem";
    // With a umask of zero the system masks no permission bits, so the restricted mode has to come
    // from the writer itself. The umask belongs to the whole process, hence the saved value that
    // is put back after the loop.
    const mode_t UmaskAntes = ::umask(0);
    struct TCaso {
        const char* Nome;
        bool ExisteAntes;
        fs::perms Antes;
    };
    // The permissions in the first case are unused, as no file is created beforehand. The
    // read-only case must still be replaced and end up writable by the owner.
    const TCaso Casos[] = {{"novo", false, fs::perms::none},
                           {"antigo aberto a todos", true, fs::perms::all},
                           {"antigo só leitura", true, fs::perms::owner_read}};
    for (const auto& C : Casos) {
        fs::remove(Arquivo);
        if (C.ExisteAntes) {
            EscreverArquivo(Arquivo, "antigo");
            fs::permissions(Arquivo, C.Antes, fs::perm_options::replace);
        }
        GravarArquivoPrivadoAtomico(Arquivo, "segredo\n");
        EXPECT_EQ(LerArquivo(Arquivo), "segredo\n") << C.Nome;
        // Compares the complete mode, so a leftover bit from the old file, such as execute or
        // group read, fails the test.
        EXPECT_EQ(fs::status(Arquivo).permissions(), fs::perms::owner_read | fs::perms::owner_write)
            << C.Nome;
    }
    ::umask(UmaskAntes);
    // A gravação comum continua respeitando a umask num arquivo novo.
    fs::remove(Arquivo);
    GravarArquivoAtomico(Arquivo, "comum");
    // Relies on the restored umask blocking writes by others, as the common 022 does.
    EXPECT_EQ(fs::status(Arquivo).permissions() & fs::perms::others_write, fs::perms::none);
}

#endif
