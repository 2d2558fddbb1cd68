// Do início do processo à janela de login mostrada, e o pico de memória com a janela principal
// segurando duas páginas de 100 linhas; cada um contra um programa Qt Widgets mínimo que mostra um
// diálogo (bench_minimo_qt). Cada medida é um processo novo.

#include "api/uApiCliente.h"
#include "config/uConfiguracoes.h"
#include "ui/uInicio.h"
#include "ui/uLogin.h"
#include "ui/uPrincipal.h"
#include "ServidorTeste.h"
#include "DialogosRoteirizados.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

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

extern char** environ;

namespace {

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
    if (posix_spawn(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0)
        return -1;
    int Situacao = 0;
    rusage Uso{};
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

void BM_InicioAteLogin(benchmark::State& Estado) {
    Medir(Estado, {PastaDoExecutavel() + "/bench_janelas_inicio", "--filho-login"});
}

void BM_MemoriaPrincipalDuasPaginas(benchmark::State& Estado) {
    Medir(Estado, {PastaDoExecutavel() + "/bench_janelas_inicio", "--filho-principal"});
}

int FilhoLogin(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
    InstalarTraducaoQt(Aplicacao);
    TfrmLogin Login;
    QTimer::singleShot(0, &Login, [&] { Login.done(0); });
    Login.exec();
    return 0;
}

std::string Pagina(const char* Membro) {
    std::string C = R"({"pagina":1,"total_paginas":3,"total_resultados":300,"dados":[)";
    for (int I = 0; I < 100; ++I) {
        if (I)
            C += ",";
        C += R"({"codigo":")" + std::to_string(90000 + I) + R"(",")" + Membro +
             R"(":"ITEM DE EXEMPLO COM DESCRICAO LONGA PARA OCUPAR A COLUNA )" + std::to_string(I) +
             R"(","unidade":"M2","tipo":"MATERIAL","grupo":"ALVENARIA","preco_desonerado":12.5,)"
             R"("preco_naodesonerado":13.1,"preco_semencargos":11.9,"percentual_mao_obra_desonerado":35.2,)"
             R"("percentual_mao_obra_naodesonerado":37.9,"data_referencia":"2026-11-01"})";
    }
    return C + "]}";
}

int FilhoPrincipal(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path Pasta = fs::temp_directory_path() / ("tarvelindaro-bench-inicio-" + std::to_string(getpid()));
    setenv("XDG_CONFIG_HOME", Pasta.c_str(), 1);
    QApplication Aplicacao(argc, argv);
    TServidorTeste Servidor;
    DefinirEnderecoServicoParaTestes(Servidor.Endereco());
    DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
    Sessao.Token = std::string(64, 'a');
    TDialogosRoteirizados::Instalar();
    Servidor.Roteirizar("/api/desktop/referencias.php",
                        TRespostaRoteirizada::Json(200, R"({"success":true,"referencias":["2026-11-01"]})"));
    Servidor.Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, Pagina("nome")));
    Servidor.Roteirizar("/api/desktop/composicoes.php", TRespostaRoteirizada::Json(200, Pagina("descricao")));
    TConfiguracoes Config;
    Config.Estado = "SP";
    Config.ResultadosPorPagina = 100;
    SalvarConfiguracoes(Config);
    {
        TfrmPrincipal Principal;
        Principal.show();
        QCoreApplication::processEvents();
    }
    fs::remove_all(Pasta);
    return 0;
}

} // namespace

BENCHMARK(BM_PisoDialogoMinimo)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InicioAteLogin)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoriaPrincipalDuasPaginas)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--filho-login") == 0)
        return FilhoLogin(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--filho-principal") == 0)
        return FilhoPrincipal(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
