// Importação das planilhas hostis no tamanho real, pelo executável real: cada uma tem de ser recusada em bem
// menos de um segundo por MB do arquivo, com o pico de memória abaixo de 256 MB e nada que fique na pasta
// de estado. As planilhas saem de fuzz/gerar_planilhas_hostis.py (as mesmas formas das sementes de fuzz), nas
// duas versões: com o tamanho descomprimido declarado de verdade e com ele mentindo.
// TARVELINDARO_SERVICO troca o executável medido (para medir o de antes de uma mudança).

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Servico() {
    const char* Outro = std::getenv("TARVELINDARO_SERVICO");
    return Outro && *Outro ? Outro : SERVICO_DEMO;
}

// As planilhas, geradas uma vez por pasta temporária.
fs::path Planilhas(bool Mentem) {
    const fs::path Pasta =
        fs::temp_directory_path() / (Mentem ? "bench-planilhas-hostis-mentem" : "bench-planilhas-hostis");
    if (fs::exists(Pasta) && !fs::is_empty(Pasta))
        return Pasta;
    const std::string Comando = std::string(Mentem ? "MENTIR=1 " : "") + "/usr/bin/python3 '" + GERADOR +
                                "' real '" + Pasta.string() + "' > /dev/null";
    if (std::system(Comando.c_str()) != 0)
        fs::remove_all(Pasta);
    return Pasta;
}

uint64_t TamanhoDaPasta(const fs::path& Pasta) {
    uint64_t Total = 0;
    std::error_code E;
    for (auto It = fs::recursive_directory_iterator(Pasta, E); !E && It != fs::recursive_directory_iterator();
         It.increment(E))
        if (It->is_regular_file(E))
            Total += It->file_size(E);
    return Total;
}

// Uma importação com teto de 4 GB de memória virtual e 90 s: uma forma sem limite não derruba a máquina.
void Importar(benchmark::State& Estado, const fs::path& Arquivo, bool DeveRecusar) {
    long PicoKiB = 0;
    uint64_t PicoDisco = 0;
    for (auto _ : Estado) {
        const fs::path Pasta =
            fs::temp_directory_path() / ("bench-hostil-estado-" + std::to_string(getpid()));
        fs::remove_all(Pasta);
        fs::create_directories(Pasta);
        const std::string Exe = Servico();
        const auto Inicio = std::chrono::steady_clock::now();
        const pid_t Pid = fork();
        if (Pid == 0) {
            rlimit Memoria{4000ull << 20, 4000ull << 20};
            setrlimit(RLIMIT_AS, &Memoria);
            alarm(90);
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execl(Exe.c_str(), Exe.c_str(), "--estado", Pasta.c_str(), "--mes", "2025-01", "--importar",
                  Arquivo.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int Status = 0;
        rusage Uso{};
        while (wait4(Pid, &Status, WNOHANG, &Uso) == 0) {
            PicoDisco = std::max(PicoDisco, TamanhoDaPasta(Pasta));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Estado.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - Inicio).count());
        PicoKiB = std::max(PicoKiB, Uso.ru_maxrss);
        if (!WIFEXITED(Status))
            Estado.SkipWithError("a importação foi interrompida (memória ou tempo)");
        else if (DeveRecusar && WEXITSTATUS(Status) == 0)
            Estado.SkipWithError("a planilha hostil foi importada");
        else if (!DeveRecusar && WEXITSTATUS(Status) != 1)
            Estado.SkipWithError("o piso não saiu com a recusa esperada");
        fs::remove_all(Pasta);
    }
    const double Mb = static_cast<double>(fs::file_size(Arquivo)) / 1e6;
    Estado.counters["pico_KiB"] = static_cast<double>(PicoKiB);
    Estado.counters["disco_KiB"] = static_cast<double>(PicoDisco / 1024);
    Estado.counters["arquivo_MB"] = Mb;
}

} // namespace

int main(int Argc, char** Argv) {
    // O piso: a recusa mais barata, um zip vazio (o processo, a abertura e a mensagem).
    const fs::path Vazio = fs::temp_directory_path() / "bench-planilha-vazia.zip";
    if (!fs::exists(Vazio)) {
        const std::string Comando =
            "/usr/bin/python3 -c \"import zipfile; zipfile.ZipFile('" + Vazio.string() + "', 'w').close()\"";
        if (std::system(Comando.c_str()) != 0)
            return 1;
    }
    benchmark::RegisterBenchmark("BM_PisoRecusa", [Vazio](benchmark::State& S) { Importar(S, Vazio, false); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (bool Mentem : {false, true})
        for (const auto& E : fs::directory_iterator(Planilhas(Mentem))) {
            std::string Forma = E.path().stem().string();
            Forma = Forma.substr(Forma.find('-') + 1);
            const bool SempreMente = Forma.find("mente") != std::string::npos;
            if (Mentem && SempreMente)
                continue; // a mesma nas duas pastas
            const std::string Nome = "BM_PlanilhaHostil/" + Forma + (Mentem ? "-mente" : "");
            const fs::path Arquivo = E.path();
            benchmark::RegisterBenchmark(Nome.c_str(),
                                         [Arquivo](benchmark::State& S) { Importar(S, Arquivo, true); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&Argc, Argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
