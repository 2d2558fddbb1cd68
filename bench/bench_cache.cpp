// LerCache e GravarCache com 1 000, 100 000 e 1 000 000 páginas guardadas.
// O piso é o mesmo par de operações no banco menor: a meta é o maior ficar a menos de 2 vezes dele.

#include "cache/uCacheLocal.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string Pagina = R"({"pagina":1,"total_paginas":15,"total_resultados":291,"dados":[)"
                           R"({"codigo":"00370","nome":"CIMENTO PORTLAND CP II-32","unidade":"KG"}]})";

std::string Chave(long I) {
    return "cimento|SP|2026-11-01|20|" + std::to_string(I);
}

// Prepara (uma vez) um cache com N páginas, em pasta própria, inserindo direto pelo SQLite.
void PrepararCache(long N) {
    namespace fs = std::filesystem;
    // N in the folder name gives each size its own database, which stays in the temp directory and
    // is reused by later runs.
    const fs::path Pasta = fs::temp_directory_path() / ("tarvelindaro-bench-cache-" + std::to_string(N));
    // Comes before InicializarCache so that the cache opens under this folder and not in the
    // user's own settings.
    setenv("XDG_CONFIG_HOME", Pasta.c_str(), 1);
    FinalizarCache();
    std::string Mensagem;
    if (!InicializarCache(Mensagem)) {
        fprintf(stderr, "cache: %s\n", Mensagem.c_str());
        std::abort();
    }
    sqlite3* Banco = nullptr;
    sqlite3_open(ArquivoCache().c_str(), &Banco);
    sqlite3_stmt* Contagem = nullptr;
    sqlite3_prepare_v2(Banco, "SELECT COUNT(*) FROM consultas_cache", -1, &Contagem, nullptr);
    sqlite3_step(Contagem);
    const long Existentes = sqlite3_column_int64(Contagem, 0);
    sqlite3_finalize(Contagem);
    // A full database skips this block. Keys are numbered from 0, so with Existentes rows the next
    // one to insert is Chave(Existentes).
    if (Existentes < N) {
        // One transaction for the whole fill: otherwise each INSERT would commit on its own, which
        // is very slow for a million rows.
        sqlite3_exec(Banco, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* Insere = nullptr;
        sqlite3_prepare_v2(Banco,
                           "INSERT OR REPLACE INTO consultas_cache (tipo, chave, resposta, atualizado_em) "
                           "VALUES ('INSUMO', ?1, ?2, '2026-12-20 10:00:00')",
                           -1, &Insere, nullptr);
        for (long I = Existentes; I < N; ++I) {
            const std::string C = Chave(I);
            // C dies at the end of the pass, so SQLite takes a copy; Pagina lives as long as the
            // program and is bound without one.
            sqlite3_bind_text(Insere, 1, C.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(Insere, 2, Pagina.c_str(), -1, SQLITE_STATIC);
            sqlite3_step(Insere);
            sqlite3_reset(Insere);
        }
        sqlite3_finalize(Insere);
        sqlite3_exec(Banco, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(Banco);
}

void BM_LerCache(benchmark::State& Estado) {
    const long N = Estado.range(0);
    PrepararCache(N);
    std::string Resposta;
    long I = 0;
    for (auto _ : Estado) {
        // 7919 shares no factor with the three sizes, so the walk jumps around yet visits N
        // different keys before repeating: with N = 1000 it starts 0, 919, 838.
        const bool Achou = LerCache("INSUMO", Chave((I * 7919) % N), Resposta);
        benchmark::DoNotOptimize(Achou);
        ++I;
    }
    FinalizarCache();
}

// Filling and closing the cache stay outside the loop, so they are not timed.
void BM_GravarCache(benchmark::State& Estado) {
    const long N = Estado.range(0);
    PrepararCache(N);
    std::string Mensagem;
    long I = 0;
    for (auto _ : Estado) {
        // Substitui páginas existentes: o tamanho do banco não cresce durante a medida.
        const bool Ok = GravarCache("INSUMO", Chave((I * 7919) % N), Pagina, Mensagem);
        benchmark::DoNotOptimize(Ok);
        ++I;
    }
    FinalizarCache();
}

} // namespace

// Arg reaches the function as range(0), the number of stored pages.
BENCHMARK(BM_LerCache)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GravarCache)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
