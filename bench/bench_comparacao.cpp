// Comparação entre estados numa linha com atraso: o serviço de demonstração real atrás do relé, a 0 ms e a
// 50 ms de ida e volta. Um insumo nos 27 estados e na média nacional (28 consultas): até seis em voo com o
// reuso de conexões (o que a janela faz) e, como piso ingênuo, uma por vez com conexões novas. As conexões
// de uma comparação anterior já estão abertas, como depois de abrir a janela de detalhe.

#include "ReleAtraso.h"
#include "ServicoDemo.h"
#include "api/uApiCliente.h"
#include "regras/uRegrasBuscaEstados.h"
#include "regras/uRegrasComparacao.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace {

using TRelogio = std::chrono::steady_clock;

TServicoDemo& Servico() {
    static TServicoDemo* S = new TServicoDemo();
    return *S;
}

TReleAtraso& Rele(int AtrasoMs) {
    static std::map<int, std::unique_ptr<TReleAtraso>> Reles;
    auto& R = Reles[AtrasoMs];
    if (!R) {
        const std::string& E = Servico().Endereco();
        R = std::make_unique<TReleAtraso>(std::stoi(E.substr(E.rfind(':') + 1)), AtrasoMs);
    }
    return *R;
}

std::string CodigoCimento;

bool Preparar(benchmark::State& Estado) {
    if (!Servico().Pronto()) {
        Estado.SkipWithError("o servico-demo não iniciou");
        return false;
    }
    DefinirReusoConexoesParaTestes(Estado.range(1) != 0);
    DefinirEnderecoServicoParaTestes("https://127.0.0.1:" +
                                     std::to_string(Rele(static_cast<int>(Estado.range(0))).Porta()));
    DefinirCertificadosCAParaTestes(Servico().ArquivoCA());
    std::string Mensagem, Download;
    TJson Json;
    if (!AutenticarUsuario("demo@tarvelindaro.com.br", "demo1234", Sessao.Token, Mensagem, Download) ||
        !ConsultarInsumos("cimento", "SP", "TODOS", "", 1, 20, Json, Mensagem, false) ||
        !Json.contains("dados") || Json["dados"].empty()) {
        Estado.SkipWithError("login ou pesquisa do cimento falhou");
        return false;
    }
    CodigoCimento = TextoDoValorJSON(Json["dados"][0]["codigo"]);
    return true;
}

// Uma comparação inteira; verdadeiro quando todos os estados responderam.
bool Comparar(int EmVoo) {
    const std::string Codigo = CodigoCimento;
    TBuscaEstados Busca(
        UFsComparadas(TItemComparado::Insumo),
        [Codigo](const std::string& UF, TJson& Json, std::string& Mensagem) {
            return ConsultarInsumo(Codigo, UF, "", Json, Mensagem);
        },
        {}, {}, EmVoo);
    Busca.Iniciar();
    Busca.Esperar();
    const auto Respostas = Busca.Retirar();
    for (const auto& R : Respostas)
        if (!R.Sucesso)
            return false;
    return Respostas.size() == Busca.Total();
}

void BM_RedeComparacao(benchmark::State& Estado) {
    if (!Preparar(Estado))
        return;
    const int EmVoo = static_cast<int>(Estado.range(2));
    // Uma comparação fora da medida: as conexões ficam abertas, como depois da janela de detalhe.
    if (!Comparar(EmVoo)) {
        Estado.SkipWithError("a comparação falhou");
        return;
    }
    TReleAtraso& R = Rele(static_cast<int>(Estado.range(0)));
    const int Antes = R.Conexoes();
    for (auto _ : Estado) {
        const auto Inicio = TRelogio::now();
        if (!Comparar(EmVoo)) {
            Estado.SkipWithError("a comparação falhou");
            break;
        }
        Estado.SetIterationTime(std::chrono::duration<double>(TRelogio::now() - Inicio).count());
    }
    Estado.counters["conexoes_por_comparacao"] =
        static_cast<double>(R.Conexoes() - Antes) / static_cast<double>(Estado.iterations());
}

} // namespace

BENCHMARK(BM_RedeComparacao)
    ->ArgNames({"atraso", "reuso", "em_voo"})
    ->Args({0, 1, MaximoConsultasEmVoo})
    ->Args({25, 1, MaximoConsultasEmVoo})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// O piso ingênuo: uma por vez, conexão e TLS novos em cada uma.
BENCHMARK(BM_RedeComparacao)
    ->ArgNames({"atraso", "reuso", "em_voo"})
    ->Args({0, 0, 1})
    ->Args({25, 0, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
