// Importação de uma planilha sintética do SINAPI pelo executável real: tempo e pico de memória do processo.
// Dois tamanhos: o pico não deve crescer com as abas (a leitura é em fluxo).

#include "PlanilhaSinapi.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace {

// Planilha com N insumos, 2N composições e 15 itens analíticos por composição, gerada uma vez.
std::string Planilha(int Insumos) {
    const std::string Arquivo =
        std::filesystem::temp_directory_path() /
        ("bench-sinapi-" + std::to_string(Insumos) + "-SINAPI_Referência_2025_01.xlsx");
    if (std::filesystem::exists(Arquivo))
        return Arquivo;
    TPlanilhaSinapi P;
    P.MemoriaConstante = true;
    P.CabecalhoMesclado = false;
    for (int I = 0; I < Insumos; ++I)
        P.Insumos.push_back({std::to_string(10000 + I), false, "INSUMO SINTETICO NUMERO " + std::to_string(I),
                             "UN", "MATERIAL", "C", 1.0 + I % 997, I % 3 == 0, I % 50 == 0});
    for (int C = 0; C < 2 * Insumos; ++C) {
        TComposicaoPlanilha Comp{
            100000 + C, "COMPOSICAO SINTETICA " + std::to_string(C), "M2", "GRUPO", 10.0 + C % 313, {}};
        for (int K = 0; K < 15; ++K) {
            const bool Sub = K == 0 && C > 0;
            Comp.Itens.push_back({Sub, std::to_string(Sub ? 100000 + C - 1 : 10000 + (C * 7 + K) % Insumos),
                                  "ITEM", "UN", 0.5 + K, K % 4 == 0});
        }
        P.Composicoes.push_back(std::move(Comp));
    }
    EscreverPlanilhaSinapi(Arquivo, P);
    return Arquivo;
}

void BM_ImportarPlanilha(benchmark::State& Estado) {
    const std::string Arquivo = Planilha(static_cast<int>(Estado.range(0)));
    long PicoKiB = 0;
    for (auto _ : Estado) {
        const std::string Pasta =
            std::filesystem::temp_directory_path() / ("bench-sinapi-estado-" + std::to_string(getpid()));
        std::filesystem::remove_all(Pasta);
        const auto Inicio = std::chrono::steady_clock::now();
        const pid_t Pid = fork();
        if (Pid == 0) {
            freopen("/dev/null", "w", stdout);
            execl(SERVICO_DEMO, SERVICO_DEMO, "--estado", Pasta.c_str(), "--importar", Arquivo.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int Status = 0;
        rusage Uso{};
        wait4(Pid, &Status, 0, &Uso);
        Estado.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - Inicio).count());
        if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
            Estado.SkipWithError("a importação falhou");
        PicoKiB = std::max(PicoKiB, Uso.ru_maxrss);
        std::filesystem::remove_all(Pasta);
    }
    Estado.counters["pico_KiB"] = static_cast<double>(PicoKiB);
    Estado.counters["linhas_analitico"] = static_cast<double>(Estado.range(0) * 2 * 16);
}

} // namespace

// 5 000 insumos x 27 UFs, 10 000 composições e 150 000 itens analíticos; e um quinto disso.
BENCHMARK(BM_ImportarPlanilha)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
