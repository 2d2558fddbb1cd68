// Todas as páginas de uma consulta de 2 000 linhas (100 páginas de 20), todas já no cache, pela mesma
// política da paginação (ObterTodasPaginas). O piso, medido na mesma execução: as 100 leituras cruas do
// cache com a análise do JSON num laço nu. Meta: até 1,3 vez o piso.

#include "cache/uCacheLocal.h"
#include "regras/uRegrasExportacao.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Seeding, query totals and the size check all derive from these two: 100 pages of 20 lines
// declare 2000 results.
constexpr int Paginas = 100;
constexpr int Linhas = 20;

ConsultaPagina ConsultaBench() {
    ConsultaPagina Q;
    Q.Texto = "cimento";
    Q.UF = "SP";
    Q.Definida = true;
    Q.TotalPaginas = Paginas;
    Q.TotalResultados = Paginas * Linhas;
    return Q;
}

// Codes are P * Linhas + L padded with zeros to five digits: page 1 starts at 00020 and page 100
// ends at 02019. The min keeps the unsigned subtraction from wrapping once a number passes five
// digits. Prices come as a double, a numeric string and an integer, so parsing meets all three
// forms.
std::string PaginaBench(int P) {
    TJson Dados = TJson::array();
    for (int L = 0; L < Linhas; ++L) {
        const std::string C = std::to_string(P * Linhas + L);
        Dados.push_back({{"codigo", std::string(5 - std::min<std::size_t>(5, C.size()), '0') + C},
                         {"nome", "CIMENTO PORTLAND CP II-32 – saco de 50 kg, item " + C},
                         {"unidade", "KG"},
                         {"tipo", "Material"},
                         {"preco_desonerado", 1234.5 + L},
                         {"preco_naodesonerado", "1300.25"},
                         {"preco_semencargos", 1100},
                         {"data_referencia", "2024-03-01"}});
    }
    TJson R = {
        {"success", true}, {"pagina", P}, {"total_paginas", Paginas}, {"total_resultados", Paginas * Linhas}};
    R["dados"] = Dados;
    return R.dump();
}

// The body runs once per process, whichever benchmark comes first, and both call it before their
// loop, so filling the cache stays out of the timings.
void Preparar() {
    static bool Pronto = false;
    if (Pronto)
        return;
    const auto Pasta = std::filesystem::temp_directory_path() / "tarvelindaro-bench-todas-paginas";
    // Order matters: the old folder goes and XDG_CONFIG_HOME changes before InicializarCache gets
    // to open anything.
    std::filesystem::remove_all(Pasta);
    setenv("XDG_CONFIG_HOME", Pasta.c_str(), 1);
    std::string Mensagem;
    if (!InicializarCache(Mensagem)) {
        std::fprintf(stderr, "cache: %s\n", Mensagem.c_str());
        std::abort();
    }
    ConsultaPagina Q = ConsultaBench();
    for (int P = 1; P <= Paginas; ++P) {
        Q.Pagina = P;
        // Only Pagina varies between these keys; the date and line count must match those used
        // when reading, or the lookups miss.
        GravarCache("INSUMO", ChaveCache(Q, "2024-03-01", Linhas), PaginaBench(P), Mensagem);
    }
    Pronto = true;
}

void BM_TodasPaginasCache(benchmark::State& Estado) {
    Preparar();
    // O serviço nunca é chamado: toda página está guardada.
    const TConsultaRemota Remota = [](const std::string&, const std::string&, const std::string&,
                                      const std::string&, int32_t, int32_t, TJson&, std::string&) {
        // A page missing from the cache would lead here, and aborting keeps a remote call from
        // being timed as a cache read.
        std::abort();
        return false;
    };
    for (auto _ : Estado) {
        TTodasPaginas R = ObterTodasPaginas(TTipoCatalogo::Insumos, ConsultaBench(), "2024-03-01", Linhas,
                                            Remota, [](int32_t, int32_t) { return true; });
        // A result cut short would look faster than it is, so a page count other than 100 aborts
        // the run.
        if (R.Paginas.size() != Paginas)
            std::abort();
        benchmark::DoNotOptimize(R);
    }
}
BENCHMARK(BM_TodasPaginasCache)->Unit(benchmark::kMillisecond);

void BM_PisoLeiturasCache(benchmark::State& Estado) {
    Preparar();
    for (auto _ : Estado) {
        std::vector<TJson> Lidas;
        Lidas.reserve(Paginas);
        // Building the query and its 100 keys is timed as part of the floor.
        ConsultaPagina Q = ConsultaBench();
        for (int P = 1; P <= Paginas; ++P) {
            Q.Pagina = P;
            std::string Texto;
            if (!LerCache("INSUMO", ChaveCache(Q, "2024-03-01", Linhas), Texto))
                std::abort();
            Lidas.push_back(TJson::parse(Texto));
        }
        benchmark::DoNotOptimize(Lidas);
    }
}
BENCHMARK(BM_PisoLeiturasCache)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
