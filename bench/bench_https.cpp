// Uma ConsultarInsumos contra um servidor HTTPS local (conexão e handshake novos a cada chamada)
// contra o piso: um POST cru de libcurl com o mesmo corpo ao mesmo servidor. E a mesma consulta
// contra o serviço de demonstração de verdade, que deve andar perto do servidor de teste: com
// conexões novas nos dois (reuso:0) e com a conexão mantida nos dois (reuso:1), como o programa usa.

#include "ServidorTeste.h"
#include "api/uApiCliente.h"

#ifdef TARVELINDARO_BENCH_DEMO
#include "ServicoDemo.h"
#endif

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

namespace {

TServidorTeste& Servidor() {
    static TServidorTeste* S = [] {
        auto* Novo = new TServidorTeste();
        std::string Corpo = R"({"pagina":1,"total_paginas":1,"total_resultados":20,"dados":[)";
        for (int I = 0; I < 20; ++I) {
            if (I)
                Corpo += ",";
            Corpo += R"({"codigo":")" + std::to_string(370 + I) +
                     R"(","nome":"CIMENTO PORTLAND COMPOSTO CP II-32","unidade":"KG","tipo":"MATERIAL",)"
                     R"("preco_desonerado":0.71,"preco_naodesonerado":0.74,"preco_semencargos":0.69,)"
                     R"("data_referencia":"2026-11-01"})";
        }
        Corpo += "]}";
        Novo->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, Corpo));
        return Novo;
    }();
    // Cada medida aponta o cliente para o seu servidor.
    DefinirEnderecoServicoParaTestes(S->Endereco());
    DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
    Sessao.Token = std::string(64, 'a');
    return *S;
}

void ConsultarPaginas(benchmark::State& Estado) {
    for (auto _ : Estado) {
        TJson Json;
        std::string Mensagem;
        const bool Ok =
            ConsultarInsumos("cimento", "SP", "TODOS", "2026-11-01", 1, 20, Json, Mensagem, false);
        if (!Ok)
            Estado.SkipWithError(Mensagem.c_str());
        benchmark::DoNotOptimize(Json);
    }
}

void BM_ConsultarInsumos(benchmark::State& Estado) {
    Servidor();
    ConsultarPaginas(Estado);
}

// O servidor de teste no modo do serviço de demonstração: ora fecha a cada resposta com o cliente
// sem reuso, ora mantém a conexão com o cliente reaproveitando.
void BM_ConsultarInsumosTeste(benchmark::State& Estado) {
    const bool Reuso = Estado.range(0) != 0;
    auto& S = Servidor();
    S.DefinirConexao(Reuso ? TServidorTeste::TConexao::Manter : TServidorTeste::TConexao::Fechar);
    DefinirReusoConexoesParaTestes(Reuso);
    ConsultarPaginas(Estado);
    DefinirReusoConexoesParaTestes(true);
    S.DefinirConexao(TServidorTeste::TConexao::Fechar);
}

#ifdef TARVELINDARO_BENCH_DEMO
// O serviço de demonstração num processo filho, com uma sessão aberta pelo login de verdade.
void BM_ConsultarInsumosDemo(benchmark::State& Estado) {
    static TServicoDemo Demo;
    if (!Demo.Pronto()) {
        Estado.SkipWithError("o serviço de demonstração não iniciou");
        return;
    }
    DefinirEnderecoServicoParaTestes(Demo.Endereco());
    DefinirCertificadosCAParaTestes(Demo.ArquivoCA());
    std::string Token, Mensagem, Url;
    if (!AutenticarUsuario("demo@tarvelindaro.com.br", "demo1234", Token, Mensagem, Url)) {
        Estado.SkipWithError(Mensagem.c_str());
        return;
    }
    Sessao.Token = Token;
    DefinirReusoConexoesParaTestes(Estado.range(0) != 0);
    ConsultarPaginas(Estado);
    DefinirReusoConexoesParaTestes(true);
}
#endif

size_t Juntar(char* Dados, size_t Tamanho, size_t N, void* Saida) {
    static_cast<std::string*>(Saida)->append(Dados, Tamanho * N);
    return Tamanho * N;
}

void BM_PisoCurlCru(benchmark::State& Estado) {
    auto& S = Servidor();
    const std::string Url = S.Endereco() + "/api/desktop/insumos.php";
    const std::string Ca = TServidorTeste::ArquivoCA();
    const std::string Corpo =
        R"({"nome":"cimento","estado":"SP","pagina":1,"limite":20,"regime":"TODOS","detail":false,"data_ref":"2026-11-01"})";
    const std::string Autorizacao = "Authorization: Bearer " + std::string(64, 'a');
    for (auto _ : Estado) {
        CURL* C = curl_easy_init();
        curl_slist* Cab = nullptr;
        Cab = curl_slist_append(Cab, "Content-Type: application/json");
        Cab = curl_slist_append(Cab, "Accept: application/json");
        Cab = curl_slist_append(Cab, Autorizacao.c_str());
        std::string Resposta;
        curl_easy_setopt(C, CURLOPT_URL, Url.c_str());
        curl_easy_setopt(C, CURLOPT_HTTPHEADER, Cab);
        curl_easy_setopt(C, CURLOPT_POSTFIELDS, Corpo.c_str());
        curl_easy_setopt(C, CURLOPT_CAINFO, Ca.c_str());
        curl_easy_setopt(C, CURLOPT_WRITEFUNCTION, Juntar);
        curl_easy_setopt(C, CURLOPT_WRITEDATA, &Resposta);
        if (curl_easy_perform(C) != CURLE_OK)
            Estado.SkipWithError("curl");
        curl_slist_free_all(Cab);
        curl_easy_cleanup(C);
        benchmark::DoNotOptimize(Resposta);
    }
}

} // namespace

BENCHMARK(BM_PisoCurlCru)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ConsultarInsumos)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#ifdef TARVELINDARO_BENCH_DEMO
BENCHMARK(BM_ConsultarInsumosTeste)
    ->ArgName("reuso")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_ConsultarInsumosDemo)
    ->ArgName("reuso")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
#endif
BENCHMARK_MAIN();
