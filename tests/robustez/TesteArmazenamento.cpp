// Disco cheio e concorrência entre processos contra o cache SQLite e o arquivo de preferências reais.
// O disco cheio é simulado com RLIMIT_FSIZE num processo filho: a escrita além do limite falha com
// EFBIG, como num disco sem espaço, sem precisar montar nada.

#include "cache/uCacheLocal.h"
#include "config/uConfiguracoes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Forks child processes that write to the cache and the preferences under a file size limit or at
// the same time, then checks from the parent what was left on disk. A child reports only through
// its exit code: 0 is the expected outcome, other values tell which step went wrong. The fixture
// empties the configuration directory before each test, and FinalizarCache runs before the forks
// because an SQLite connection must not be carried into a child.
std::string LerArquivo(const fs::path& Caminho) {
    std::ifstream Arquivo(Caminho, std::ios::binary);
    std::ostringstream Texto;
    Texto << Arquivo.rdbuf();
    return Texto.str();
}

// Roda Corpo num processo filho e devolve o código de saída dele (-1 se morreu por sinal).
int NoFilho(const std::function<int()>& Corpo) {
    std::fflush(nullptr);
    // The child leaves through _exit, which skips atexit handlers and stdio flushing, so the test
    // runner's shutdown doesn't run twice. An exit status keeps only 8 bits, so Corpo has to
    // return 0 to 255.
    const pid_t Pid = fork();
    if (Pid == 0)
        _exit(Corpo());
    int Situacao = 0;
    waitpid(Pid, &Situacao, 0);
    return WIFEXITED(Situacao) ? WEXITSTATUS(Situacao) : -1;
}

// Limita o tamanho de qualquer arquivo escrito por este processo a Bytes.
void LimitarTamanhoArquivos(rlim_t Bytes) {
    // The default action of SIGXFSZ ends the process; with the signal ignored, the oversized write
    // returns EFBIG and the caller can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit drops with the soft one and an unprivileged process can't raise it again, so
    // call this only in a forked child.
    rlimit Limite{Bytes, Bytes};
    setrlimit(RLIMIT_FSIZE, &Limite);
}

std::string IntegridadeCache() {
    sqlite3* Banco = nullptr;
    // Leitura e escrita: um diário quente deixado por uma falha tem de poder ser desfeito.
    if (sqlite3_open_v2(ArquivoCache().c_str(), &Banco, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(Banco);
    sqlite3_stmt* Consulta = nullptr;
    if (sqlite3_prepare_v2(Banco, "PRAGMA integrity_check", -1, &Consulta, nullptr) != SQLITE_OK) {
        std::string Erro = sqlite3_errmsg(Banco);
        sqlite3_close(Banco);
        return Erro;
    }
    // integrity_check gives a single row "ok" for a sound database and descriptions of problems
    // otherwise, so the first row is enough to decide.
    std::string Resultado = "sem resposta";
    if (sqlite3_step(Consulta) == SQLITE_ROW)
        Resultado = reinterpret_cast<const char*>(sqlite3_column_text(Consulta, 0));
    // The column text belongs to the statement, so it has to be copied into Resultado before this
    // call.
    sqlite3_finalize(Consulta);
    sqlite3_close(Banco);
    return Resultado;
}

class TesteArmazenamento : public ::testing::Test {
protected:
    void SetUp() override {
        FinalizarCache();
        const char* Pasta = std::getenv("XDG_CONFIG_HOME");
        // Stops before remove_all when the variable is missing. The directory it names is wiped
        // whole, so it must be a disposable one.
        ASSERT_NE(Pasta, nullptr);
        fs::remove_all(Pasta);
        fs::create_directories(Pasta);
    }
    void TearDown() override { FinalizarCache(); }
};

TEST_F(TesteArmazenamento, DiscoCheioNaGravacaoDoCacheMantemAsLinhasAnteriores) {
    std::string Mensagem;
    ASSERT_TRUE(GravarCache("INSUMO", "cimento|SP|2026-11-01|20|1", R"({"dados":["á"]})", Mensagem))
        << Mensagem;
    ASSERT_TRUE(GravarCache("COMPOSICAO", "|SP|2026-11-01|20|1", R"({"dados":[]})", Mensagem)) << Mensagem;
    FinalizarCache();
    const auto Tamanho = fs::file_size(ArquivoCache());

    const int Codigo = NoFilho([&] {
        // The existing file stays within the limit, while the new value of 2097152 bytes (2 << 20)
        // far exceeds the 1024 spare ones.
        LimitarTamanhoArquivos(Tamanho + 1024);
        std::string M;
        // Uma página de 2 MiB não cabe: a gravação tem de falhar com texto, sem derrubar o processo.
        const bool Ok = GravarCache("INSUMO", "areia|SP|2026-11-01|20|1", std::string(2 << 20, 'x'), M);
        // 10 means the write was accepted, 11 that it failed without a message.
        return Ok ? 10 : (M.empty() ? 11 : 0);
    });
    ASSERT_EQ(Codigo, 0);

    EXPECT_EQ(IntegridadeCache(), "ok");
    ASSERT_TRUE(InicializarCache(Mensagem)) << Mensagem;
    std::string Resposta;
    EXPECT_TRUE(LerCache("INSUMO", "cimento|SP|2026-11-01|20|1", Resposta));
    EXPECT_EQ(Resposta, R"({"dados":["á"]})");
    EXPECT_TRUE(LerCache("COMPOSICAO", "|SP|2026-11-01|20|1", Resposta));
    EXPECT_FALSE(LerCache("INSUMO", "areia|SP|2026-11-01|20|1", Resposta));
    // Depois do disco liberado, gravar volta a funcionar.
    EXPECT_TRUE(GravarCache("INSUMO", "areia|SP|2026-11-01|20|1", "{}", Mensagem)) << Mensagem;
}

TEST_F(TesteArmazenamento, DiscoCheioNaReescritaDasPreferenciasDeixaOArquivoAntigo) {
    TConfiguracoes Antigas;
    Antigas.Estado = "SP";
    Antigas.ResultadosPorPagina = 50;
    SalvarConfiguracoes(Antigas);
    SalvarLoginLembrado(true, "ana@exemplo.com.br");
    const std::string Antes = LerArquivo(ArquivoConfiguracoes());

    const int Codigo = NoFilho([&] {
        LimitarTamanhoArquivos(16);
        TConfiguracoes Novas;
        Novas.Estado = "RJ";
        Novas.Regime = "SEM_ENCARGOS";
        try {
            SalvarConfiguracoes(Novas);
        } catch (const std::exception& Erro) {
            return std::string(Erro.what()).empty() ? 11 : 0;
        }
        // Reached only when saving threw nothing, so a failed write would have gone unnoticed.
        return 10;
    });
    ASSERT_EQ(Codigo, 0);

    EXPECT_EQ(LerArquivo(ArquivoConfiguracoes()), Antes);
    for (const auto& Item : fs::directory_iterator(fs::path(ArquivoConfiguracoes()).parent_path()))
        if (Item.is_regular_file()) {
            EXPECT_EQ(Item.path(), fs::path(ArquivoConfiguracoes())) << "sobrou um temporário";
        }
    EXPECT_EQ(CarregarConfiguracoes().Estado, "SP");
}

TEST_F(TesteArmazenamento, DoisProcessosGravandoAoMesmoTempoNaoCorrompemNada) {
    std::string Mensagem;
    ASSERT_TRUE(InicializarCache(Mensagem)) << Mensagem;
    FinalizarCache();
    constexpr int Paginas = 60;

    auto Gravador = [&](const std::string& UF) {
        // UF is copied because it is a parameter of the outer lambda and is gone by the time the
        // returned one runs.
        return [&, UF] {
            TConfiguracoes C;
            C.Estado = UF;
            // Ties the page size to the state, SP with 50 and RJ with 100, so a file mixing both
            // writers shows up as a mismatched pair.
            C.ResultadosPorPagina = UF == "SP" ? 50 : 100;
            for (int I = 0; I < Paginas; ++I) {
                std::string M;
                if (!GravarCache("INSUMO", UF + "|" + std::to_string(I), R"({"uf":")" + UF + "\"}", M))
                    return 20;
                try {
                    SalvarConfiguracoes(C);
                } catch (...) {
                    return 21;
                }
            }
            return 0;
        };
    };
    std::fflush(nullptr);
    const pid_t A = fork();
    if (A == 0)
        _exit(Gravador("SP")());
    const pid_t B = fork();
    if (B == 0)
        _exit(Gravador("RJ")());
    int SituacaoA = 0, SituacaoB = 0;
    waitpid(A, &SituacaoA, 0);
    waitpid(B, &SituacaoB, 0);
    // A failure prints the raw wait status, not the exit code: on Linux, exit code 20 (cache)
    // shows as 5120 and 21 (preferences) as 5376.
    ASSERT_TRUE(WIFEXITED(SituacaoA) && WEXITSTATUS(SituacaoA) == 0) << SituacaoA;
    ASSERT_TRUE(WIFEXITED(SituacaoB) && WEXITSTATUS(SituacaoB) == 0) << SituacaoB;

    EXPECT_EQ(IntegridadeCache(), "ok");
    ASSERT_TRUE(InicializarCache(Mensagem)) << Mensagem;
    std::string Resposta;
    for (const std::string UF : {"SP", "RJ"})
        for (int I = 0; I < Paginas; ++I) {
            // The writers use separate keys, SP|0 to SP|59 and RJ|0 to RJ|59, so all 120 rows must
            // survive.
            ASSERT_TRUE(LerCache("INSUMO", UF + "|" + std::to_string(I), Resposta)) << UF << I;
            EXPECT_EQ(Resposta, R"({"uf":")" + UF + "\"}");
        }

    // O último a gravar vence por inteiro: nunca uma mistura das duas versões.
    const TConfiguracoes Lidas = CarregarConfiguracoes();
    ASSERT_TRUE(Lidas.Estado == "SP" || Lidas.Estado == "RJ") << Lidas.Estado;
    EXPECT_EQ(Lidas.ResultadosPorPagina, Lidas.Estado == "SP" ? 50 : 100);
    for (const auto& Item : fs::directory_iterator(fs::path(ArquivoConfiguracoes()).parent_path()))
        if (Item.is_regular_file()) {
            EXPECT_EQ(Item.path(), fs::path(ArquivoConfiguracoes())) << "sobrou um temporário";
        }
}

} // namespace
