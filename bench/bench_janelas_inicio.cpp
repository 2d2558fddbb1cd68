// Do início do processo à janela de login mostrada, e o pico de memória com a janela principal
// segurando duas páginas de 100 linhas; cada um contra um programa Qt Widgets mínimo que mostra uma
// janela vazia (bench_minimo_qt): a do tamanho do acesso para o início, a do tamanho da principal, com
// libcurl e SQLite iniciados, para a memória. Cada medida é um processo novo.

#include "DialogosRoteirizados.h"
#include "api/uApiCliente.h"
#include "config/uConfiguracoes.h"
#include "ui/inicio/uInicio.h"
#include "ui/inicio/uLogin.h"
#include "ui/principal/uPrincipal.h"

#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// The executable plays two roles. Without a child flag it runs the benchmarks, and every iteration
// spawns a new process, either the minimal Qt program or this same executable with --filho-login
// or --filho-principal. Medir takes the wall time and the peak memory from Rodar, which waits for
// the child, and the child functions report back through their exit code alone. For the memory run
// TServicoDemo must first announce its address, which reaches the child with the CA through
// environment variables.
extern char** environ;

namespace {

// The link /proc/self/exe points at the running binary, so the child programs are found beside it
// whatever the current directory is.
std::string PastaDoExecutavel() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// Roda um processo e devolve o pico de memória (KiB); Segundos recebe o tempo de parede.
long Rodar(const std::vector<std::string>& Argumentos, double& Segundos) {
    std::vector<char*> Argv;
    for (const auto& A : Argumentos)
        Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    const auto Inicio = std::chrono::steady_clock::now();
    pid_t Pid = 0;
    // posix_spawn does not search PATH, so the first argument must be the path of the program
    // itself. It returns the error number directly, with 0 for success.
    if (posix_spawn(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0)
        return -1;
    int Situacao = 0;
    rusage Uso{};
    // wait4 reaps this child and fills Uso with its usage alone. getrusage with RUSAGE_CHILDREN
    // would give the largest of the children reaped so far, and a big one would hide the smaller
    // ones after it.
    wait4(Pid, &Situacao, 0, &Uso);
    Segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - Inicio).count();
    if (!WIFEXITED(Situacao) || WEXITSTATUS(Situacao) != 0)
        return -1;
    return Uso.ru_maxrss;
}

void Medir(benchmark::State& Estado, const std::vector<std::string>& Argumentos) {
    long Pico = 0;
    for (auto _ : Estado) {
        double Segundos = 0;
        // Pico is replaced on each pass, so the counter shows the peak of the last child, not a
        // mean or a maximum.
        Pico = Rodar(Argumentos, Segundos);
        if (Pico < 0) {
            Estado.SkipWithError("o processo filho falhou");
            break;
        }
        Estado.SetIterationTime(Segundos);
    }
    Estado.counters["pico_KiB"] = static_cast<double>(Pico);
}

void BM_PisoDialogoMinimo(benchmark::State& Estado) {
    Medir(Estado, {PastaDoExecutavel() + "/bench_minimo_qt", "--sair"});
}

// O piso da memória da principal: janela vazia do mesmo tamanho, com libcurl e SQLite iniciados.
void BM_PisoJanelaPrincipal(benchmark::State& Estado) {
    Medir(Estado, {PastaDoExecutavel() + "/bench_minimo_qt", "--sair", "--janela-principal"});
}

void BM_InicioAteLogin(benchmark::State& Estado) {
    Medir(Estado, {PastaDoExecutavel() + "/bench_janelas_inicio", "--filho-login"});
}

// O serviço roda em outro processo (o servico-demo real), como o serviço de verdade: a memória medida
// é só a do programa.
struct TServicoDemo {
    // Stays 0 if the pipe cannot be created, and the destructor then sends nothing: kill with pid
    // 0 would signal the whole process group.
    pid_t Pid = 0;
    std::string Endereco, Ca;
    TServicoDemo() {
        namespace fs = std::filesystem;
        const fs::path Estado = fs::temp_directory_path() / "tarvelindaro-bench-demo";
        int Tubo[2];
        if (pipe(Tubo) != 0)
            return;
        posix_spawn_file_actions_t Acoes;
        posix_spawn_file_actions_init(&Acoes);
        posix_spawn_file_actions_adddup2(&Acoes, Tubo[1], 1);
        posix_spawn_file_actions_addopen(&Acoes, 2, "/dev/null", O_WRONLY, 0);
        const std::string Caminho = SERVICO_DEMO;
        const std::string EstadoTexto = Estado.string();
        std::vector<char*> Argv = {const_cast<char*>(Caminho.c_str()),
                                   const_cast<char*>("--porta"),
                                   const_cast<char*>("0"),
                                   const_cast<char*>("--estado"),
                                   const_cast<char*>(EstadoTexto.c_str()),
                                   nullptr};
        posix_spawn(&Pid, Argv[0], &Acoes, nullptr, Argv.data(), environ);
        posix_spawn_file_actions_destroy(&Acoes);
        // The parent has to close its copy of the writing end. With it open, fgets would never
        // reach end of file if the service exited without announcing an address, and the loop
        // would hang.
        close(Tubo[1]);
        std::FILE* Saida = fdopen(Tubo[0], "r");
        char Linha[4096];
        while (std::fgets(Linha, sizeof Linha, Saida)) {
            std::string L(Linha);
            while (!L.empty() && (L.back() == '\n' || L.back() == '\r'))
                L.pop_back();
            // Reading stops at the address line, so the CA is captured only if it is printed
            // earlier. The offsets are the prefix lengths, 4 for "CA: " and 11 for "Ouvindo em ".
            if (L.rfind("CA: ", 0) == 0)
                Ca = L.substr(4);
            if (L.rfind("Ouvindo em ", 0) == 0) {
                Endereco = L.substr(11);
                break;
            }
        }
    }
    ~TServicoDemo() {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
    }
};

void BM_MemoriaPrincipalDuasPaginas(benchmark::State& Estado) {
    TServicoDemo Servico;
    if (Servico.Endereco.empty()) {
        Estado.SkipWithError("o servico-demo não iniciou");
        return;
    }
    setenv("TARVELINDARO_BENCH_ENDERECO", Servico.Endereco.c_str(), 1);
    setenv("TARVELINDARO_BENCH_CA", Servico.Ca.c_str(), 1);
    Medir(Estado, {PastaDoExecutavel() + "/bench_janelas_inicio", "--filho-principal"});
}

int FilhoLogin(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
    InstalarTraducaoQt(Aplicacao);
    TfrmLogin Login;
    // The timer can fire only when exec is running the event loop, so the dialog has been shown by
    // the time done(0) ends it.
    QTimer::singleShot(0, &Login, [&] { Login.done(0); });
    Login.exec();
    return 0;
}

int FilhoPrincipal(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path Pasta =
        fs::temp_directory_path() / ("tarvelindaro-bench-inicio-" + std::to_string(getpid()));
    setenv("XDG_CONFIG_HOME", Pasta.c_str(), 1);
    QApplication Aplicacao(argc, argv);
    DefinirEnderecoServicoParaTestes(std::getenv("TARVELINDARO_BENCH_ENDERECO"));
    DefinirCertificadosCAParaTestes(std::getenv("TARVELINDARO_BENCH_CA"));
    TDialogosRoteirizados::Instalar();
    std::string Mensagem, Download;
    if (!AutenticarUsuario("demo@tarvelindaro.com.br", "demo1234", Sessao.Token, Mensagem, Download))
        return 3;
    TConfiguracoes Config;
    Config.Estado = "SP";
    Config.ResultadosPorPagina = 100;
    SalvarConfiguracoes(Config);
    int Codigo = 0;
    {
        // The inner block destroys the window before remove_all deletes the folder set as its
        // configuration home.
        TfrmPrincipal Principal;
        Principal.show();
        QCoreApplication::processEvents();
        // Checks that both grids hold 100 rows, so the peak covers two full pages; otherwise exit
        // code 4 makes Rodar return -1.
        if (Principal.grdInsumos->rowCount() != 100 || Principal.grdComposicoes->rowCount() != 100)
            Codigo = 4;
    }
    fs::remove_all(Pasta);
    return Codigo;
}

} // namespace

BENCHMARK(BM_PisoDialogoMinimo)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoJanelaPrincipal)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InicioAteLogin)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoriaPrincipalDuasPaginas)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The child flags are tested before the benchmark library starts, so a child never runs the
    // benchmarks and spawns more children.
    if (argc > 1 && std::strcmp(argv[1], "--filho-login") == 0)
        return FilhoLogin(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--filho-principal") == 0)
        return FilhoPrincipal(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
