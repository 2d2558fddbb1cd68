// Orçamento de 2 000 itens: abrir, recalcular depois de uma quantidade, salvar e exportar a planilha, com o
// piso da libxlsxwriter nua escrevendo as mesmas células e fórmulas; e, com o serviço de demonstração real
// atrás do relé de 50 ms de ida e volta, o preço de 200 itens distintos (até seis em voo).

#include "orcamento/uArquivoOrcamento.h"
#include "orcamento/uExportarOrcamento.h"
#include "orcamento/uOrcamento.h"
#include "orcamento/uPrecificacao.h"

#ifdef TARVELINDARO_SERVICO_DEMO_EXE
#include "ItensDoCatalogo.h"
#include "ServicoAtrasDoRele.h"
#include "api/uApiCliente.h"
#include "regras/uRegrasBuscaEstados.h"
#endif

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

// Times saving, opening, recalculating and exporting a budget of 2000 items, with a bare
// libxlsxwriter loop to compare the export against. These benchmarks share one constant budget,
// built on first use by OrcamentoGrande, and their files go to one temporary folder that Pasta
// creates once; the recalculation edits a copy. Failures in saving, opening or exporting come back
// as a message that ends the benchmark. When the demo service is built in, a last benchmark prices
// 200 catalogue codes through TBuscaEstados and sets its own time.
std::filesystem::path Pasta() {
    static const std::filesystem::path P = [] {
        auto Caminho = std::filesystem::temp_directory_path() / "bench-orcamento";
        std::filesystem::create_directories(Caminho);
        return Caminho;
    }();
    return P;
}

// 20 etapas de 100 itens, códigos com zeros, um em cada 50 sem preço.
const TOrcamento& OrcamentoGrande() {
    static const TOrcamento O = [] {
        TOrcamento R;
        R.Obra = "Conjunto habitacional — 2 000 itens";
        R.Base = {"SP", "DESONERADO", "2024-03-01"};
        R.Bdi = 2223;
        for (int E = 0; E < 20; ++E) {
            TEtapaOrcamento Etapa{"Etapa " + std::to_string(E + 1), {}};
            for (int I = 0; I < 100; ++I) {
                const int N = E * 100 + I;
                TItemOrcamento Item;
                // The number of zeros is fixed by range, not padded to a width: 7 becomes "007",
                // 999 becomes "00999" and 1234 becomes "01234".
                Item.Codigo = std::string(N < 1000 ? "00" : "0") + std::to_string(N);
                Item.Tipo = N % 3 == 0 ? TTipoItemOrcamento::Insumo : TTipoItemOrcamento::Composicao;
                Item.Descricao = "SERVIÇO DE REFERÊNCIA NÚMERO " + std::to_string(N) + " COM DESCRIÇÃO LONGA";
                Item.Unidade = "M2";
                Item.Quantidade = 12345 + N * 7;
                // Items 7, 57, 107 and so on keep Custo empty, two in each stage and 40 in all, so
                // the calculations and the files also meet items without a price.
                if (N % 50 != 7)
                    Item.Custo = 1000 + N * 13;
                Item.Base = R.Base;
                Etapa.Itens.push_back(std::move(Item));
            }
            R.Etapas.push_back(std::move(Etapa));
        }
        return R;
    }();
    return O;
}

void BM_AbrirOrcamento(benchmark::State& Estado) {
    const std::string Arquivo = (Pasta() / "grande.orcamento").string();
    std::string Mensagem;
    // The file is written once, outside the timed loop, and under its own name, so this benchmark
    // does not depend on BM_SalvarOrcamento having run.
    if (!SalvarOrcamento(OrcamentoGrande(), Arquivo, Mensagem)) {
        Estado.SkipWithError(Mensagem.c_str());
        return;
    }
    for (auto _ : Estado) {
        // Declared inside the loop so that each opening fills a new object; destroying the 2000
        // items is therefore part of the measured time.
        TOrcamento Lido;
        if (!AbrirOrcamento(Arquivo, Lido, Mensagem)) {
            Estado.SkipWithError(Mensagem.c_str());
            return;
        }
        benchmark::DoNotOptimize(Lido);
    }
}
BENCHMARK(BM_AbrirOrcamento)->Unit(benchmark::kMillisecond)->UseRealTime();

// Depois de editar uma quantidade a janela recalcula os totais e os textos de todas as linhas.
void BM_RecalcularUmaQuantidade(benchmark::State& Estado) {
    TOrcamento O = OrcamentoGrande();
    int64_t Q = 10000;
    for (auto _ : Estado) {
        // The quantity changes on each pass (10001, 10002, ...), so no pass repeats the input of
        // the one before.
        O.Etapas[7].Itens[42].Quantidade = ++Q;
        benchmark::DoNotOptimize(CalcularTotais(O));
        benchmark::DoNotOptimize(LinhasSinteticas(O));
    }
}
BENCHMARK(BM_RecalcularUmaQuantidade)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SalvarOrcamento(benchmark::State& Estado) {
    const std::string Arquivo = (Pasta() / "salvo.orcamento").string();
    std::string Mensagem;
    for (auto _ : Estado)
        if (!SalvarOrcamento(OrcamentoGrande(), Arquivo, Mensagem)) {
            Estado.SkipWithError(Mensagem.c_str());
            return;
        }
}
BENCHMARK(BM_SalvarOrcamento)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportarOrcamentoXlsx(benchmark::State& Estado) {
    const std::string Arquivo = (Pasta() / "orcamento.xlsx").string();
    const TCabecalhoPlanilha Cabecalho{"SP - São Paulo", "Desonerado", {2024, 4, 5, 14, 32}};
    std::string Mensagem;
    for (auto _ : Estado)
        if (!ExportarOrcamentoXlsx(OrcamentoGrande(), Cabecalho, {}, Arquivo, Mensagem)) {
            Estado.SkipWithError(Mensagem.c_str());
            return;
        }
}
BENCHMARK(BM_ExportarOrcamentoXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Piso: as mesmas células e fórmulas (com o valor guardado) direto na biblioteca, sem modelo nem troca.
void BM_PisoOrcamentoXlsxLacoNu(benchmark::State& Estado) {
    const TOrcamento& O = OrcamentoGrande();
    const std::string Arquivo = (Pasta() / "piso.xlsx").string();
    for (auto _ : Estado) {
        lxw_workbook* Livro = workbook_new(Arquivo.c_str());
        lxw_worksheet* Folha = workbook_add_worksheet(Livro, "Orçamento sintético");
        lxw_format* Moeda = workbook_add_format(Livro);
        format_set_num_format(Moeda, "\"R$ \"#,##0.00");
        lxw_format* Percentual = workbook_add_format(Livro);
        format_set_num_format(Percentual, "0.00%");
        // The library counts rows from 0, so the first stage lands on spreadsheet row 11 and its
        // items on rows 12 to 111.
        lxw_row_t R = 10;
        char Formula[128];
        for (const auto& Etapa : O.Etapas) {
            const lxw_row_t LinhaEtapa = R++;
            worksheet_write_string(Folha, LinhaEtapa, 3, Etapa.Nome.c_str(), nullptr);
            for (const auto& Item : Etapa.Itens) {
                worksheet_write_string(Folha, R, 0, "1.1", nullptr);
                worksheet_write_string(Folha, R, 1, Item.Codigo.c_str(), nullptr);
                worksheet_write_string(Folha, R, 2, "SINAPI", nullptr);
                worksheet_write_string(Folha, R, 3, Item.Descricao.c_str(), nullptr);
                worksheet_write_string(Folha, R, 4, Item.Unidade.c_str(), nullptr);
                worksheet_write_number(Folha, R, 5, static_cast<double>(Item.Quantidade) / 1e4, nullptr);
                // Items without a price get only the first six cells; the price and the formulas
                // that depend on it are left blank.
                if (Item.Custo) {
                    worksheet_write_number(Folha, R, 6, static_cast<double>(*Item.Custo) / 100, Moeda);
                    std::snprintf(Formula, sizeof Formula, "=ROUND(G%u*(1+$B$6),2)", R + 1);
                    // R is zero-based and formulas are one-based, hence R + 1: the first item, at
                    // index 11, refers to G12. The last argument of the write is the stored
                    // result, since the library does not calculate formulas.
                    worksheet_write_formula_num(Folha, R, 7, Formula, Moeda, 1.0);
                    std::snprintf(Formula, sizeof Formula, "=ROUND(F%u*H%u,2)", R + 1, R + 1);
                    worksheet_write_formula_num(Folha, R, 8, Formula, Moeda, 1.0);
                    std::snprintf(Formula, sizeof Formula, "=IF($I$2030=0,0,I%u/$I$2030)", R + 1);
                    worksheet_write_formula_num(Folha, R, 9, Formula, Percentual, 0.1);
                }
                ++R;
            }
            // Written after the items because only now is the end of the stage known. For the
            // first stage LinhaEtapa is 10 and R has reached 111, which gives I12:I111, exactly
            // its 100 items.
            std::snprintf(Formula, sizeof Formula, "=SUM(I%u:I%u)", LinhaEtapa + 2, R);
            worksheet_write_formula_num(Folha, LinhaEtapa, 8, Formula, Moeda, 1.0);
        }
        // Closing assembles and writes the file and frees the workbook with its sheets and
        // formats, so it belongs in the timed loop and nothing else needs releasing.
        if (workbook_close(Livro) != LXW_NO_ERROR) {
            Estado.SkipWithError("workbook_close");
            return;
        }
    }
}
// Same unit, clock and minimum time as BM_ExportarOrcamentoXlsx, so the two figures can be
// compared directly.
BENCHMARK(BM_PisoOrcamentoXlsxLacoNu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

#ifdef TARVELINDARO_SERVICO_DEMO_EXE
// Preço de 200 códigos distintos do catálogo de demonstração, uma consulta por código, até seis em voo,
// pelo relé de 25 ms em cada sentido. As idas e voltas equivalentes são o tempo dividido por 50 ms.
void BM_Reprecificar200(benchmark::State& Estado) {
    if (const std::string Erro = ApontarParaServicoAtrasDoRele(25); !Erro.empty()) {
        Estado.SkipWithError(Erro.c_str());
        return;
    }
    // Composições e insumos do catálogo de demonstração, até 200 códigos distintos.
    std::string Mes;
    // Each key packs the type and the code into one string, because the search hands back only a
    // string; Consultar unpacks it with LerChavePreco.
    std::vector<std::string> Chaves;
    for (const TItemParaOrcamento& Item : ItensDoCatalogo(200, Mes))
        Chaves.push_back(ChavePreco(Item.Tipo, Item.Codigo));
    if (Chaves.size() < 200) {
        Estado.SkipWithError("o catálogo de demonstração não deu 200 itens");
        return;
    }
    // The lambda captures nothing and works on locals and its arguments, so queries in flight at
    // the same time share no state through it.
    const auto Consultar = [](const std::string& Chave, TJson& Json, std::string& M) {
        TTipoItemOrcamento Tipo{};
        std::string Codigo;
        LerChavePreco(Chave, Tipo, Codigo);
        if (Tipo == TTipoItemOrcamento::Insumo)
            return ConsultarInsumo(Codigo, "RJ", "", Json, M);
        return ConsultarComposicao(Codigo, "RJ", RegimeTodos, "", Json, M);
    };
    double Segundos = 0;
    for (auto _ : Estado) {
        const auto Inicio = std::chrono::steady_clock::now();
        // A new search is made on each pass. Results are taken only after Esperar, so the time
        // covers the whole batch and not just its start.
        TBuscaEstados Busca(Chaves, Consultar);
        Busca.Iniciar();
        Busca.Esperar();
        std::size_t Ok = 0;
        for (const auto& R : Busca.Retirar())
            Ok += R.Sucesso ? 1 : 0;
        const double Tempo = std::chrono::duration<double>(std::chrono::steady_clock::now() - Inicio).count();
        Estado.SetIterationTime(Tempo);
        Segundos += Tempo;
        // One failed price stops the benchmark, since queries that fail early would make the batch
        // look faster than it is.
        if (Ok != Chaves.size()) {
            Estado.SkipWithError("algum preço não veio");
            return;
        }
    }
    // Mean seconds per pass divided by the 0.050 s round trip. With one round trip per query, 200
    // queries six at a time need at least 34 rounds, so 1.7 s would show as 34.
    Estado.counters["idas_e_voltas"] = Segundos / static_cast<double>(Estado.iterations()) / 0.050;
}
// The manual clock is required because the loop reports its own time through SetIterationTime.
BENCHMARK(BM_Reprecificar200)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

} // namespace

// Expands to a main that reads the command line and runs the benchmarks registered above.
BENCHMARK_MAIN();
