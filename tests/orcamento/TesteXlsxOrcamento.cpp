// A planilha do orçamento lida de volta pelo openpyxl: fórmulas nos totais, com os valores guardados
// iguais aos do programa; códigos com zeros como texto; o analítico de cada composição.
#include "OrcamentoExemplo.h"
#include "orcamento/uExportarOrcamento.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// Exports the sample budget to a workbook and checks it through an independent reader: a Python
// script prints the cells as JSON, and the tests compare formulas and stored values with the
// program's own totals. Error output is joined to the normal output, so when the script fails the
// text is not valid JSON and the failure message shows what it printed. Parsing is done without
// exceptions for the same reason. The workbook has to exist until LerPlanilha returns; after that
// only the JSON is used.
TJson LerPlanilha(const std::string& Arquivo) {
    const std::string Comando = "/usr/bin/python3 '" LEITOR_XLSX_ORCAMENTO "' '" + Arquivo + "' 2>&1";
    FILE* Processo = popen(Comando.c_str(), "r");
    std::string Saida;
    char Bloco[4096];
    std::size_t Lidos;
    while ((Lidos = fread(Bloco, 1, sizeof Bloco, Processo)) > 0)
        Saida.append(Bloco, Lidos);
    pclose(Processo);
    TJson Json = TJson::parse(Saida, nullptr, false);
    EXPECT_FALSE(Json.is_discarded()) << Saida;
    return Json;
}

TEST(XlsxOrcamento, SinteticoComFormulasEValoresGuardados) {
    const std::string Arquivo =
        (std::filesystem::temp_directory_path() / "orcamento-sintetico-teste.xlsx").string();
    const TOrcamento O = OrcamentoExemplo();
    // The date is given field by field, so the issue date expected in B8 does not depend on the
    // clock.
    TCabecalhoPlanilha Cabecalho{"SP - São Paulo", "Desonerado", {2024, 4, 5, 14, 32}};
    TJson Itens = TJson::array();
    Itens.push_back({{"tipo", "INSUMO"},
                     {"codigo", "00370"},
                     {"nome", "Areia"},
                     {"unidade", "M3"},
                     {"quantidade", 1.16},
                     {"preco_desonerado", 120.5}});
    Itens.push_back({{"tipo", "COMPOSICAO"},
                     {"codigo", "88309"},
                     {"nome", "Pedreiro"},
                     {"unidade", "H"},
                     {"quantidade", 10.0},
                     {"preco_desonerado", nullptr}});
    const TJson Resposta = {{"codigo", "87316"}, {"nome", "Argamassa"}, {"unidade", "M3"}, {"itens", Itens}};
    // One composition has its items and the other is marked as not obtained, so the analytic sheet
    // has to show both outcomes.
    const std::vector<TAnaliticoComposicao> Analitico = {AnaliticoDaResposta("87316", "DESONERADO", Resposta),
                                                         TAnaliticoComposicao{"92873", "", "", false, {}}};
    // Only compositions are listed, in budget order; the two inputs have no analytic part.
    EXPECT_EQ(ComposicoesDoOrcamento(O), (std::vector<std::string>{"87316", "92873"}));
    std::string Mensagem;
    ASSERT_TRUE(ExportarOrcamentoXlsx(O, Cabecalho, Analitico, Arquivo, Mensagem)) << Mensagem;
    const TJson Pasta = LerPlanilha(Arquivo);
    std::filesystem::remove(Arquivo);
    ASSERT_EQ(Pasta["abas"].size(), 2u);
    EXPECT_EQ(Pasta["abas"][0]["nome"], "Orçamento sintético");
    EXPECT_EQ(Pasta["abas"][1]["nome"], "Analítico");
    const TJson& S = Pasta["abas"][0]["celulas"];

    // Bloco de título.
    EXPECT_EQ(S["B2"]["valor"], O.Obra);
    EXPECT_EQ(S["B3"]["valor"], "SP - São Paulo");
    EXPECT_EQ(S["B5"]["valor"], "2024-03-01"); // referência como data
    // The BDI is stored as a fraction, 2500 becoming 0,25, because the price formulas multiply by
    // 1+$B$6.
    EXPECT_EQ(S["B6"]["valor"], 0.25);
    EXPECT_EQ(S["A7"]["valor"], "Fonte: SINAPI");
    EXPECT_EQ(S["B8"]["valor"], "05/04/2024 14:32");
    EXPECT_EQ(S["J10"]["valor"], "Peso (%)");

    // Linha 11: etapa 1 em negrito com o subtotal em fórmula.
    EXPECT_EQ(S["A11"]["valor"], "1");
    EXPECT_TRUE(S["D11"]["negrito"].get<bool>());
    // Data starts in row 11: stage 1 with items in 12 and 13, then stage 2 in 14 with items in 15
    // and 16.
    EXPECT_EQ(S["I11"]["formula"], "=SUM(I12:I13)");
    EXPECT_DOUBLE_EQ(S["I11"]["valor"].get<double>(), 705101.11);
    // Item 1.1: código com zeros como texto, total = quantidade × preço com BDI.
    EXPECT_EQ(S["B12"]["tipo"], "s");
    EXPECT_EQ(S["B12"]["valor"], "00001");
    EXPECT_DOUBLE_EQ(S["F12"]["valor"].get<double>(), 1.5);
    // Rounds the price before the total uses it, as the program does: 100,05 × 1,25 = 125,0625
    // gives 125,06. Without this ROUND, a recalculated sheet could drift from the program by
    // centavos.
    EXPECT_EQ(S["H12"]["formula"], "=ROUND(G12*(1+$B$6),2)");
    EXPECT_DOUBLE_EQ(S["H12"]["valor"].get<double>(), 125.06);
    EXPECT_EQ(S["I12"]["formula"], "=ROUND(F12*H12,2)");
    EXPECT_DOUBLE_EQ(S["I12"]["valor"].get<double>(), 187.59);
    EXPECT_DOUBLE_EQ(S["I13"]["valor"].get<double>(), 704913.52);
    // Item sem preço: texto, nenhuma fórmula que o tome por zero.
    EXPECT_EQ(S["I15"]["valor"], "sem preço");
    EXPECT_EQ(S["I15"]["tipo"], "s");
    EXPECT_FALSE(S.contains("G15"));

    // Totais abaixo da tabela (linhas 18..21), iguais aos do programa.
    const TTotaisOrcamento T = CalcularTotais(O);
    EXPECT_EQ(S["H18"]["valor"], "Custo direto");
    // Rounds each row before adding, so 150,075 counts as 150,08, as in CalcularTotais.
    EXPECT_EQ(S["I18"]["formula"], "=SUMPRODUCT(ROUND(F11:F16*G11:G16,2))");
    EXPECT_DOUBLE_EQ(S["I18"]["valor"].get<double>(), T.CustoDireto / 100.0);
    EXPECT_EQ(S["I19"]["formula"], "=I20-I18");
    EXPECT_DOUBLE_EQ(S["I19"]["valor"].get<double>(), T.ValorBdi / 100.0);
    EXPECT_EQ(S["H20"]["valor"], "Total com BDI");
    EXPECT_EQ(S["I20"]["formula"], "=SUMIF(C11:C16,\"SINAPI\",I11:I16)");
    EXPECT_DOUBLE_EQ(S["I20"]["valor"].get<double>(), T.TotalComBdi / 100.0);
    EXPECT_EQ(S["I21"]["valor"], 1);
    // The guard avoids a division by zero when no item has a price.
    EXPECT_EQ(S["J12"]["formula"], "=IF($I$20=0,0,I12/$I$20)");
    // Stored as a fraction of the total, about 0,000266, not as a number already multiplied by
    // 100.
    EXPECT_NEAR(S["J12"]["valor"].get<double>(), 18759.0 / 70541111.0, 1e-12);

    // Analítico: os itens da composição com o custo parcial, e a que não veio, avisada.
    const TJson& A = Pasta["abas"][1]["celulas"];
    EXPECT_EQ(A["A5"]["valor"], "87316 - Argamassa (M3)");
    EXPECT_EQ(A["B7"]["valor"], "00370");
    EXPECT_DOUBLE_EQ(A["E7"]["valor"].get<double>(), 1.16);
    EXPECT_DOUBLE_EQ(A["G7"]["valor"].get<double>(), 139.78); // 1,16 × 120,50
    // The null price in the response becomes text here too, and the sum in G9 is left with the
    // first item alone.
    EXPECT_EQ(A["F8"]["valor"], "sem preço");
    EXPECT_EQ(A["G9"]["formula"], "=SUM(G7:G8)");
    EXPECT_DOUBLE_EQ(A["G9"]["valor"].get<double>(), 139.78);
    EXPECT_EQ(A["A12"]["valor"], "Itens da composição indisponíveis na base do orçamento.");
}

TEST(XlsxOrcamento, FalhaDeGravacaoComMensagem) {
    std::string Mensagem;
    // The folder does not exist, so the export must return false and give the full path in the
    // message.
    EXPECT_FALSE(ExportarOrcamentoXlsx(OrcamentoExemplo(), {}, {}, "/nao-existe/pasta/o.xlsx", Mensagem));
    EXPECT_NE(Mensagem.find("/nao-existe/pasta/o.xlsx"), std::string::npos) << Mensagem;
}

} // namespace
