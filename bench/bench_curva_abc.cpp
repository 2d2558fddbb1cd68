// Curva ABC de insumos de um orçamento de 200 composições com as listas explodidas já guardadas: leitura
// das 200 respostas (PlanejarListas) e a curva (CurvaAbcInsumos), sem pedido nenhum ao serviço. O piso,
// medido na mesma execução: a análise dos mesmos 200 JSON e a soma nua coeficiente × quantidade em double
// por código. Meta: até 100 ms para a conta (e a razão ao piso no relatório).

#include "regras/uRegrasCurvaAbc.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
