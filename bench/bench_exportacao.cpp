// Exportar 10 000 linhas para XLSX pela exportação inteira (tabela tipada, larguras, bloco de título e a
// troca segura do arquivo) contra o piso: o libxlsxwriter escrevendo as mesmas células num laço nu.
// A meta é a exportação ficar dentro de 1,5 vez do piso, medido na mesma execução.

#include "exportacao/uExportar.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int Linhas = 10000;

// The folder is created on the first call; both benchmarks write there, under different file
// names.
fs::path Pasta() {
    static const fs::path Caminho = [] {
        const fs::path P = fs::temp_directory_path() / "tarvelindaro-bench-exportacao";
        fs::create_directories(P);
        return P;
    }();
    return Caminho;
}

// Built once and shared, so both benchmarks write the same cells. Both reach it before their
// loops, which keeps the cost of building it out of the times.
const TAba& AbaGrande() {
    static const TAba Aba = [] {
        TAba A;
        A.Nome = "Insumos";
        A.Bloco = {"Insumos", "SP - São Paulo", "Desonerado", "2024-03-01", {2024, 4, 5, 14, 32}, {}};
        A.Colunas = {
            {"Código", TTipoColuna::Texto, 0},           {"Descrição", TTipoColuna::Texto, 0},
            {"Unidade", TTipoColuna::Texto, 0},          {"Preço", TTipoColuna::Dinheiro, 2},
            {"Mão de obra", TTipoColuna::Percentual, 2}, {"Coeficiente", TTipoColuna::Coeficiente, 4},
            {"Referência", TTipoColuna::Mes, 0}};
        for (int I = 0; I < Linhas; ++I) {
            char Codigo[16];
            // Six digits with leading zeros, kept as text so the zeros survive: row 1 gives 000007
            // and the last row 069993.
            std::snprintf(Codigo, sizeof Codigo, "%06d", I * 7);
            // Cells must follow the order of A.Colunas, because the floor benchmark picks them by
            // index. The percentage is in points, from 40 to 54.5, not a fraction.
            A.Linhas.push_back({TCelula::DeTexto(Codigo),
                                TCelula::DeTexto("Cimento Portland composto CP II-32, saco de 50 kg, nº " +
                                                 std::to_string(I)),
                                TCelula::DeTexto("SC"), TCelula::DeNumero(12.5 + I * 0.37),
                                TCelula::DeNumero(40 + (I % 30) * 0.5), TCelula::DeNumero(0.0125 * (I % 80)),
                                TCelula::DeTexto("2024-03-01")});
        }
        return A;
    }();
    return Aba;
}

void BM_ExportarXlsx(benchmark::State& Estado) {
    // The sheet is copied here, before the loop, so the copy is not timed. This local also hides
    // the function of the same name, hence the :: below.
    const TPastaTrabalho Pasta{{AbaGrande()}};
    const std::string Arquivo = (::Pasta() / "exportacao.xlsx").string();
    for (auto _ : Estado) {
        std::string Mensagem;
        // The file name does not change, so from the second pass on the export replaces an
        // existing file.
        if (!ExportarXlsx(Pasta, Arquivo, Mensagem)) {
            Estado.SkipWithError(Mensagem.c_str());
            return;
        }
    }
}
// Wall-clock time, so waiting on the disk counts too; MinTime asks for at least two seconds of
// passes to steady the result.
BENCHMARK(BM_ExportarXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// As mesmas células, com os mesmos formatos, direto na biblioteca: nem tabela, nem larguras, nem troca.
void BM_PisoXlsxLacoNu(benchmark::State& Estado) {
    const TAba& Aba = AbaGrande();
    const std::string Arquivo = (Pasta() / "piso.xlsx").string();
    for (auto _ : Estado) {
        // A new workbook in each pass, because workbook_close frees it together with its sheet and
        // formats.
        lxw_workbook* Livro = workbook_new(Arquivo.c_str());
        lxw_worksheet* Folha = workbook_add_worksheet(Livro, "Insumos");
        lxw_format* Negrito = workbook_add_format(Livro);
        format_set_bold(Negrito);
        lxw_format* Moeda = workbook_add_format(Livro);
        format_set_num_format(Moeda, "\"R$ \"#,##0.00");
        lxw_format* Percentual = workbook_add_format(Livro);
        format_set_num_format(Percentual, "0.00%");
        lxw_format* Coeficiente = workbook_add_format(Livro);
        format_set_num_format(Coeficiente, "0.0000");
        lxw_format* Mes = workbook_add_format(Livro);
        format_set_num_format(Mes, "mmm/yyyy");
        for (lxw_col_t C = 0; C < Aba.Colunas.size(); ++C)
            worksheet_write_string(Folha, 0, C, Aba.Colunas[C].Titulo.c_str(), Negrito);
        // Row 0 holds the titles, so the data takes rows 1 to 10000.
        lxw_row_t R = 1;
        for (const auto& L : Aba.Linhas) {
            worksheet_write_string(Folha, R, 0, L[0].Texto.c_str(), nullptr);
            worksheet_write_string(Folha, R, 1, L[1].Texto.c_str(), nullptr);
            worksheet_write_string(Folha, R, 2, L[2].Texto.c_str(), nullptr);
            worksheet_write_number(Folha, R, 3, L[3].Numero, Moeda);
            // The 0.00% format multiplies by 100 on display, so 40 points are stored as 0.4 and
            // shown as 40.00%.
            worksheet_write_number(Folha, R, 4, L[4].Numero / 100.0, Percentual);
            worksheet_write_number(Folha, R, 5, L[5].Numero, Coeficiente);
            // AbaGrande gives the same month text to all its rows, so a fixed date matches it
            // without parsing.
            lxw_datetime Data{2024, 3, 1, 0, 0, 0.0};
            worksheet_write_datetime(Folha, R, 6, &Data, Mes);
            ++R;
        }
        // libxlsxwriter assembles and writes the file on close, so this must stay inside the timed
        // loop or much of the work would go unmeasured.
        if (workbook_close(Livro) != LXW_NO_ERROR) {
            Estado.SkipWithError("workbook_close");
            return;
        }
    }
}
// Same unit, clock and minimum time as BM_ExportarXlsx, so that the two results can be divided
// directly.
BENCHMARK(BM_PisoXlsxLacoNu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
