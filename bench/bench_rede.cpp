// O cliente da API numa linha com atraso: o serviço de demonstração real atrás do relé, a 0 ms e a 50 ms
// de ida e volta, com o reuso de conexões ligado e desligado. A figura de cada medida é o tempo a 50 ms; o
// relatório a compara com o mesmo caminho sem atraso e conta as idas e voltas a mais.
//   - página: uma consulta de página depois da primeira (a janela principal já aberta);
//   - insumo: abrir um insumo (detalhes, figura e primeiro histórico);
//   - início: login, referências e a primeira página num processo novo (nada aberto ainda).

#include "ReleAtraso.h"
#include "ServicoDemo.h"
#include "api/uApiCliente.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using TRelogio = std::chrono::steady_clock;

const char* const Email = "demo@tarvelindaro.com.br";
const char* const Senha = "demo1234";

TServicoDemo& Servico() {
    static TServicoDemo* S = new TServicoDemo();
    return *S;
}

// Um relé por atraso, vivo o processo inteiro.
TReleAtraso& Rele(int AtrasoMs) {
    static std::map<int, std::unique_ptr<TReleAtraso>> Reles;
    auto& R = Reles[AtrasoMs];
    if (!R) {
        const std::string& E = Servico().Endereco();
        R = std::make_unique<TReleAtraso>(std::stoi(E.substr(E.rfind(':') + 1)), AtrasoMs);
    }
    return *R;
}

std::string EnderecoRele(int AtrasoMs) {
    return "https://127.0.0.1:" + std::to_string(Rele(AtrasoMs).Porta());
}

bool Entrar() {
    std::string Mensagem, Download;
    return AutenticarUsuario(Email, Senha, Sessao.Token, Mensagem, Download);
}

bool Pagina(int32_t N) {
    TJson Json;
    std::string Mensagem;
    return ConsultarInsumos("cimento", "SP", "TODOS", "", N, 20, Json, Mensagem, false);
}

bool Referencias() {
    TJson Json;
    std::string Mensagem;
    return ObterReferencias(Json, Mensagem);
}

// Código do primeiro insumo da primeira página do catálogo de demonstração.
std::string CodigoInsumo;

bool AbrirInsumo() {
    TJson Detalhe, Historico;
    std::string Mensagem, Bytes;
    if (!ConsultarInsumo(CodigoInsumo, "SP", "", Detalhe, Mensagem))
        return false;
    BaixarImagemInsumo(CodigoInsumo, Bytes); // um insumo sem figura também abre
    return ConsultarHistorico(CodigoInsumo, "SP", "insumo", "6m", Historico, Mensagem);
}

std::string CodigoComposicao;

// Abrir uma composição e visitar as duas abas, como era: uma chamada depois da outra.
bool AbrirComposicao() {
    TJson Detalhe, Explodida, Historico;
    std::string Mensagem;
    return ConsultarComposicao(CodigoComposicao, "SP", "TODOS", "", Detalhe, Mensagem) &&
           ConsultarComposicaoExplodida(CodigoComposicao, "SP", "DESONERADO", "", Explodida, Mensagem) &&
           ConsultarHistorico(CodigoComposicao, "SP", "composicao", "1y", Historico, Mensagem);
}

// Aponta o cliente para o relé, com o reuso pedido, e deixa a sessão aberta e uma página já consultada.
bool Preparar(benchmark::State& Estado) {
    if (!Servico().Pronto()) {
        Estado.SkipWithError("o servico-demo não iniciou");
        return false;
    }
    const int Atraso = static_cast<int>(Estado.range(0));
    DefinirReusoConexoesParaTestes(Estado.range(1) != 0);
    DefinirEnderecoServicoParaTestes(EnderecoRele(Atraso));
    DefinirCertificadosCAParaTestes(Servico().ArquivoCA());
    TJson Json;
    std::string Mensagem;
    if (!Entrar() || !ConsultarInsumos("cimento", "SP", "TODOS", "", 1, 20, Json, Mensagem, false) ||
        !Json.contains("dados") || Json["dados"].empty()) {
        Estado.SkipWithError("login ou primeira página falhou");
        return false;
    }
    CodigoInsumo = TextoDoValorJSON(Json["dados"][0]["codigo"]);
    if (CodigoComposicao.empty() && ConsultarComposicoes("", "SP", "TODOS", "", 1, 20, Json, Mensagem) &&
        Json.contains("dados") && !Json["dados"].empty())
        CodigoComposicao = TextoDoValorJSON(Json["dados"][0]["codigo"]);
    return true;
}

template <typename F> void Medir(benchmark::State& Estado, int Operacoes, F Operacao) {
    const int Antes = Rele(static_cast<int>(Estado.range(0))).Conexoes();
    for (auto _ : Estado) {
        const auto Inicio = TRelogio::now();
        if (!Operacao()) {
            Estado.SkipWithError("a operação falhou");
            break;
        }
        Estado.SetIterationTime(std::chrono::duration<double>(TRelogio::now() - Inicio).count());
    }
    const int Conexoes = Rele(static_cast<int>(Estado.range(0))).Conexoes() - Antes;
    Estado.counters["conexoes_por_operacao"] =
        static_cast<double>(Conexoes) / static_cast<double>(Estado.iterations() * Operacoes);
}

void BM_RedePagina(benchmark::State& Estado) {
    if (!Preparar(Estado))
        return;
    Medir(Estado, 1, [] { return Pagina(2); });
}

void BM_RedeInsumo(benchmark::State& Estado) {
    if (!Preparar(Estado))
        return;
    Medir(Estado, 3, [] { return AbrirInsumo(); });
}

void BM_RedeComposicao(benchmark::State& Estado) {
    if (!Preparar(Estado))
        return;
    Medir(Estado, 3, [] { return AbrirComposicao(); });
}

// Cada início é um processo novo (sem conexão nem sessão TLS guardadas), que mede a si mesmo.
void BM_RedeInicio(benchmark::State& Estado) {
    if (!Servico().Pronto()) {
        Estado.SkipWithError("o servico-demo não iniciou");
        return;
    }
    const std::string Exe = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string Endereco = EnderecoRele(static_cast<int>(Estado.range(0)));
    const std::string Reuso = std::to_string(Estado.range(1));
    const int Antes = Rele(static_cast<int>(Estado.range(0))).Conexoes();
    for (auto _ : Estado) {
        std::vector<std::string> Args = {Exe, "--filho-inicio", Endereco, Servico().ArquivoCA(), Reuso};
        std::vector<char*> Argv;
        for (auto& A : Args)
            Argv.push_back(A.data());
        Argv.push_back(nullptr);
        int Tubo[2];
        if (pipe(Tubo) != 0) {
            Estado.SkipWithError("pipe");
            break;
        }
        posix_spawn_file_actions_t Acoes;
        posix_spawn_file_actions_init(&Acoes);
        posix_spawn_file_actions_adddup2(&Acoes, Tubo[1], 1);
        pid_t Pid = 0;
        const int Erro = posix_spawn(&Pid, Argv[0], &Acoes, nullptr, Argv.data(), environ);
        posix_spawn_file_actions_destroy(&Acoes);
        close(Tubo[1]);
        double Segundos = -1;
        if (Erro == 0) {
            std::FILE* Saida = fdopen(Tubo[0], "r");
            if (std::fscanf(Saida, "%lf", &Segundos) != 1)
                Segundos = -1;
            std::fclose(Saida);
            waitpid(Pid, nullptr, 0);
        } else {
            close(Tubo[0]);
        }
        if (Segundos < 0) {
            Estado.SkipWithError("o início falhou");
            break;
        }
        Estado.SetIterationTime(Segundos);
    }
    const int Conexoes = Rele(static_cast<int>(Estado.range(0))).Conexoes() - Antes;
    Estado.counters["conexoes_por_operacao"] =
        static_cast<double>(Conexoes) / static_cast<double>(Estado.iterations() * 3);
}

int FilhoInicio(char** argv) {
    DefinirEnderecoServicoParaTestes(argv[2]);
    DefinirCertificadosCAParaTestes(argv[3]);
    DefinirReusoConexoesParaTestes(std::strcmp(argv[4], "0") != 0);
    const auto Inicio = TRelogio::now();
    if (!Entrar() || !Referencias() || !Pagina(1))
        return 3;
    std::printf("%.6f\n", std::chrono::duration<double>(TRelogio::now() - Inicio).count());
    return 0;
}

void Casos(benchmark::internal::Benchmark* B) {
    B->ArgNames({"atraso", "reuso"});
    for (int Reuso : {1, 0})
        for (int Atraso : {0, 25})
            B->Args({Atraso, Reuso});
    B->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_RedePagina)->Apply(Casos)->Iterations(30);
BENCHMARK(BM_RedeInsumo)->Apply(Casos)->Iterations(20);
BENCHMARK(BM_RedeComposicao)->Apply(Casos)->Iterations(20);
BENCHMARK(BM_RedeInicio)->Apply(Casos)->Iterations(10);

int main(int argc, char** argv) {
    if (argc > 4 && std::strcmp(argv[1], "--filho-inicio") == 0)
        return FilhoInicio(argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
