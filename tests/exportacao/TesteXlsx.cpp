// O XLSX que escrevemos lido de volta por um leitor independente (openpyxl, pelo python3 do sistema):
// abas, tipos de célula, formatos numéricos, painel congelado, filtro e valores.

#include "TabelaExemplo.h"
#include "exportacao/uExportar.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Descrição da pasta pelo openpyxl, em JSON (vazio quando o leitor falhou).
nlohmann::json LerComOpenpyxl(const fs::path& Arquivo) {
    const std::string Comando = "/usr/bin/python3 '" LEITOR_XLSX "' '" + Arquivo.string() + "' 2>&1";
    FILE* Processo = popen(Comando.c_str(), "r");
    if (Processo == nullptr)
        return nullptr;
    std::string Saida;
    char Pedaco[4096];
    for (std::size_t Lido; (Lido = std::fread(Pedaco, 1, sizeof Pedaco, Processo)) > 0;)
        Saida.append(Pedaco, Lido);
    if (pclose(Processo) != 0) {
        ADD_FAILURE() << "openpyxl não leu o arquivo:\n" << Saida;
        return nullptr;
    }
    return nlohmann::json::parse(Saida);
}

class TesteXlsx : public ::testing::Test {
protected:
    void SetUp() override {
        FPasta = fs::temp_directory_path() / ("tarvelindaro-xlsx-" + std::to_string(::getpid()));
        fs::remove_all(FPasta);
        fs::create_directories(FPasta);
    }
    void TearDown() override { fs::remove_all(FPasta); }
    fs::path FPasta;
};

TEST_F(TesteXlsx, PastaLidaPeloOpenpyxlTemAbasTiposEFormatos) {
    TPastaTrabalho Pasta;
    Pasta.Abas.push_back(AbaInsumosExemplo());
    TAba Historico;
    Historico.Nome = "Histórico";
    Historico.Bloco.Titulo = "Histórico de preços";
    Historico.Colunas = {{"Mês", TTipoColuna::Mes}, {"Preço", TTipoColuna::Dinheiro}};
    Historico.Linhas = {{TCelula::DeTexto("2023-12-01"), TCelula::DeNumero(10)},
                        {TCelula::DeTexto("2024-01-01"), TCelula::DeNumero(10.25)}};
    Pasta.Abas.push_back(Historico);
    Pasta.Abas.push_back(TAba{"A/B:C", {}, {{"X"}}, {}});

    const fs::path Arquivo = FPasta / "exportação.xlsx";
    std::string Mensagem = "antiga";
    ASSERT_TRUE(ExportarXlsx(Pasta, Arquivo.string(), Mensagem)) << Mensagem;
    EXPECT_EQ(Mensagem, "");
    const nlohmann::json Lido = LerComOpenpyxl(Arquivo);
    ASSERT_TRUE(Lido.is_object());
    const auto& Abas = Lido["abas"];
    ASSERT_EQ(Abas.size(), 3u);
    EXPECT_EQ(Abas[0]["nome"], "Insumos");
    EXPECT_EQ(Abas[1]["nome"], "Histórico");
    EXPECT_EQ(Abas[2]["nome"], "A_B_C");

    const auto& Insumos = Abas[0];
    // Bloco de título em 1..6, linha em branco, títulos na 8, congelados abaixo dela, filtro sobre a tabela.
    EXPECT_EQ(Insumos["congelado"], "A9");
    EXPECT_EQ(Insumos["filtro"], "A8:G11");
    const auto& C = Insumos["celulas"];
    const struct {
        const char* Celula;
        const char* Tipo;
        nlohmann::json Valor;
        const char* Formato;
        bool Negrito;
    } Casos[] = {
        {"A1", "s", "Insumos: pesquisa \"cimento\"", "General", true},
        {"A2", "s", "Estado", "General", true},
        {"B2", "s", "SP - São Paulo", "General", false},
        {"B3", "s", "Desonerado", "General", false},
        {"A4", "s", "Mês de referência", "General", true},
        {"B4", "d", "2024-03-01", "mmm/yyyy", false},
        {"B5", "s", "SINAPI", "General", false},
        {"B6", "s", "05/04/2024 14:32", "General", false},
        {"A8", "s", "Código", "General", true},
        {"G8", "s", "Referência", "General", true},
        {"A9", "s", "00123", "General", false},
        {"B9", "s", "Cimento Portland CP-II – saco 50 kg, ação", "General", false},
        {"D9", "n", 1234.5, "\"R$ \"#,##0.00", false},
        {"E9", "n", 0.453, "0.00%", false},
        {"F9", "n", 0.1234, "0.0000", false},
        {"G9", "d", "2024-03-01", "mmm/yyyy", false},
        // O texto que começa com "=" fica texto: nada que o serviço manda vira fórmula.
        {"B10", "s", "=HYPERLINK(\"http://x\",\"y\")", "General", false},
        {"D10", "n", -12.5, "\"R$ \"#,##0.00", false},
        {"A11", "s", "0099", "General", false},
        {"B11", "s", "Areia; média \"lavada\"\nsegunda linha", "General", false},
        {"E11", "n", 1.0, "0.00%", false},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Celula);
        ASSERT_TRUE(C.contains(Caso.Celula));
        const auto& Celula = C[Caso.Celula];
        EXPECT_EQ(Celula["tipo"], Caso.Tipo);
        if (Caso.Valor.is_number_float())
            EXPECT_DOUBLE_EQ(Celula["valor"].get<double>(), Caso.Valor.get<double>());
        else
            EXPECT_EQ(Celula["valor"], Caso.Valor);
        EXPECT_EQ(Celula["formato"], Caso.Formato);
        EXPECT_EQ(Celula["negrito"], Caso.Negrito);
    }
    // A célula sem valor do serviço fica vazia, e nenhuma linha além da tabela.
    EXPECT_FALSE(C.contains("E10"));
    EXPECT_FALSE(C.contains("A12"));
    // Larguras ajustadas ao conteúdo: a descrição é mais larga que o código.
    EXPECT_GT(Insumos["larguras"]["B"].get<double>(), Insumos["larguras"]["A"].get<double>());

    const auto& H = Abas[1]["celulas"];
    EXPECT_EQ(Abas[1]["congelado"], "A5");
    EXPECT_EQ(H["A5"]["valor"], "2023-12-01");
    EXPECT_EQ(H["A6"]["formato"], "mmm/yyyy");
    EXPECT_DOUBLE_EQ(H["B6"]["valor"].get<double>(), 10.25);
    // Sem título nem campos, o bloco tem só a linha da fonte: títulos na 4.
    EXPECT_EQ(Abas[2]["congelado"], "A5");
    EXPECT_EQ(Abas[2]["filtro"], "A4");
}

TEST_F(TesteXlsx, NovaExportacaoSubstituiOArquivoSemDeixarTemporarios) {
    const fs::path Arquivo = FPasta / "insumos.xlsx";
    TPastaTrabalho Pasta;
    Pasta.Abas.push_back(AbaInsumosExemplo());
    std::string Mensagem;
    ASSERT_TRUE(ExportarXlsx(Pasta, Arquivo.string(), Mensagem)) << Mensagem;
    Pasta.Abas[0].Linhas.resize(1);
    ASSERT_TRUE(ExportarXlsx(Pasta, Arquivo.string(), Mensagem)) << Mensagem;
    const nlohmann::json Lido = LerComOpenpyxl(Arquivo);
    ASSERT_TRUE(Lido.is_object());
    EXPECT_EQ(Lido["abas"][0]["filtro"], "A8:G9");
    EXPECT_EQ(std::distance(fs::directory_iterator(FPasta), fs::directory_iterator()), 1);
}

} // namespace
