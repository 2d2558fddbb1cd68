// Curva ABC de insumos de um orçamento de 200 composições. Com as listas explodidas já guardadas: leitura
// das 200 respostas (PlanejarListas) e a curva (CurvaAbcInsumos), sem pedido nenhum ao serviço; o piso,
// medido na mesma execução, é a análise dos mesmos 200 JSON e a soma nua coeficiente × quantidade em
// double por código. Meta: até 100 ms para a conta. Sem nada guardado: as 200 listas do serviço de
// demonstração de verdade atrás do relé de 50 ms de ida e volta, até seis em voo; meta: até 40 idas e
// voltas.

#include "regras/uRegrasBuscaEstados.h"
#include "regras/uRegrasCurvaAbc.h"

#ifdef TARVELINDARO_SERVICO_DEMO_EXE
#include "ServicoAtrasDoRele.h"
#include "api/uApiCliente.h"
#endif

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int Composicoes = 200;
constexpr int InsumosPorLista = 40;
constexpr int InsumosDistintos = 1500;

struct TOrcamentoBench {
    std::vector<TItemAbc> Itens;
    std::map<std::string, std::string> Respostas; // código -> texto JSON guardado
};

const TOrcamentoBench& Orcamento() {
    static const TOrcamentoBench O = [] {
        TOrcamentoBench R;
        for (int C = 0; C < Composicoes; ++C) {
            const std::string Codigo = std::to_string(90000 + C);
            R.Itens.push_back({Codigo, TTipoItemAbc::Composicao, "Composição " + Codigo, "M2",
                               (C % 50 + 1) * 12345, std::nullopt});
            TJson Insumos = TJson::array();
            for (int I = 0; I < InsumosPorLista; ++I) {
                const int Indice = (C * 37 + I * 101) % InsumosDistintos;
                const std::string Cod = std::to_string(100000 + Indice).substr(1);
                TJson Linha = {
                    {"tipo", "MATERIAL"},
                    {"codigo", Cod},
                    {"nome", "INSUMO DE EXEMPLO " + Cod + " – com descrição longa como a do SINAPI"},
                    {"unidade", "KG"},
                    {"quantidade", 0.0012345 * (I + 1)},
                    {"preco_unitario", 1.5 + Indice * 0.37}};
                if (Indice % 97 == 0)
                    Linha["preco_unitario"] = nullptr;
                Insumos.push_back(std::move(Linha));
            }
            R.Respostas[Codigo] = TJson{{"insumos", Insumos}, {"valor_total", 123.45}}.dump();
        }
        return R;
    }();
    return O;
}

void BM_CurvaAbcInsumosGuardadas(benchmark::State& Estado) {
    const TOrcamentoBench& O = Orcamento();
    for (auto _ : Estado) {
        const TPlanoListas Plano =
            PlanejarListas(ComposicoesDosItens(O.Itens), [&O](const std::string& Codigo, TJson& Resposta) {
                Resposta = TJson::parse(O.Respostas.at(Codigo));
                return true;
            });
        if (!Plano.Pedir.empty())
            std::abort(); // nada vai ao serviço
        const TCurvaAbc Curva = CurvaAbcInsumos(O.Itens, Plano.Prontas, {});
        if (Curva.Linhas.empty())
            std::abort();
        benchmark::DoNotOptimize(Curva);
    }
}
BENCHMARK(BM_CurvaAbcInsumosGuardadas)->Unit(benchmark::kMillisecond);

void BM_PisoSomaNuaInsumos(benchmark::State& Estado) {
    const TOrcamentoBench& O = Orcamento();
    for (auto _ : Estado) {
        std::unordered_map<std::string, double> Soma;
        for (const TItemAbc& Item : O.Itens) {
            const TJson Resposta = TJson::parse(O.Respostas.at(Item.Codigo));
            for (const TJson& Linha : Resposta["insumos"])
                Soma[Linha["codigo"].get<std::string>()] +=
                    Linha["quantidade"].get<double>() * static_cast<double>(Item.Quantidade) / 1e4;
        }
        benchmark::DoNotOptimize(Soma);
    }
}
BENCHMARK(BM_PisoSomaNuaInsumos)->Unit(benchmark::kMillisecond);

#ifdef TARVELINDARO_SERVICO_DEMO_EXE
// As listas explodidas de 200 composições distintas do catálogo de demonstração, nenhuma guardada, pelo
// relé de 25 ms em cada sentido. As idas e voltas equivalentes são o tempo dividido por 50 ms.
void BM_ListasExplodidas200(benchmark::State& Estado) {
    if (const std::string Erro = ApontarParaServicoAtrasDoRele(25); !Erro.empty()) {
        Estado.SkipWithError(Erro.c_str());
        return;
    }
    std::string Mensagem;
    std::vector<std::string> Codigos;
    for (int Pagina = 1; Codigos.size() < 200 && Pagina <= 20; ++Pagina) {
        TJson Json;
        const TJson* Dados = ConsultarComposicoes("", "SP", "DESONERADO", "", Pagina, 100, Json, Mensagem)
                                 ? MembroArrayJSON(Json, "dados")
                                 : nullptr;
        if (Dados == nullptr || Dados->empty())
            break;
        for (const auto& Linha : *Dados)
            if (Codigos.size() < 200)
                Codigos.push_back(LerTextoJSON(Linha, "codigo"));
    }
    // O catálogo de demonstração pode ter menos de 200 composições: vale o que ele tem (contado no
    // relatório).
    if (Codigos.empty()) {
        Estado.SkipWithError(("o catálogo de demonstração não deu composições: " + Mensagem).c_str());
        return;
    }
    const auto Consultar = [](const std::string& Codigo, TJson& Json, std::string& M) {
        return ConsultarComposicaoExplodida(Codigo, "SP", "DESONERADO", "", Json, M);
    };
    double Segundos = 0;
    for (auto _ : Estado) {
        const auto Inicio = std::chrono::steady_clock::now();
        TBuscaEstados Busca(Codigos, Consultar);
        Busca.Iniciar();
        Busca.Esperar();
        TListasExplodidas Listas;
        for (auto& R : Busca.Retirar()) {
            std::vector<TInsumoExplodidoAbc> Lista;
            if (R.Sucesso && ListaExplodidaDaResposta(R.UF, R.Json, Lista, Mensagem))
                Listas.emplace(R.UF, std::move(Lista));
        }
        const double Tempo = std::chrono::duration<double>(std::chrono::steady_clock::now() - Inicio).count();
        Estado.SetIterationTime(Tempo);
        Segundos += Tempo;
        if (Listas.size() != Codigos.size()) {
            Estado.SkipWithError("alguma lista explodida não veio");
            return;
        }
    }
    Estado.counters["idas_e_voltas"] = Segundos / static_cast<double>(Estado.iterations()) / 0.050;
    Estado.counters["composicoes"] = static_cast<double>(Codigos.size());
}
BENCHMARK(BM_ListasExplodidas200)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
