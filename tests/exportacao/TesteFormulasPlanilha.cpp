// Texto hostil que sai do programa não vira fórmula em quem o lê: cada saída (CSV lido com ";" e com ",",
// o TSV e o HTML da área de transferência, os códigos copiados) é aberta pelo LibreOffice sem tela e
// convertida em planilha XML, onde cada fórmula é um atributo table:formula contado.

#include "exportacao/uTabela.h"
#include "regras/uRegrasExportacao.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Textos que chegam do serviço e tentam virar fórmula numa planilha.
const std::vector<std::string> TextosHostis = {
    "=1",        "=1+1",      "1\r\n=2+3", " =1",        "  =1+1",    "\t=1",
    "a\n=1",     "a\r\n=1+1", "a\r=1",     "\"=1+1\"",   " \"=1+1\"", "x,=1+1",
    "x;=1+1",    "+1",        "-1+2",      "@SOMA(1;2)", "x\t=1+1",   "=HYPERLINK(\"http://x\";\"y\")",
    "a\n  -1+1", "x,\"=1\"",  "\"a\";=1",  "a\"\n=1",
};

class TFormulasPlanilha : public ::testing::Test {
protected:
    static inline fs::path Pasta;

    static void SetUpTestSuite() {
        // A pasta do usuário dos testes é própria desta entrada do CTest.
        const char* Usuario = std::getenv("XDG_CONFIG_HOME");
        Pasta =
            fs::path(Usuario != nullptr ? Usuario : fs::temp_directory_path().string()) / "formulas-planilha";
        fs::remove_all(Pasta);
        fs::create_directories(Pasta);
    }
    static void TearDownTestSuite() { fs::remove_all(Pasta); }

    static void Gravar(const std::string& Nome, const std::string& Texto) {
        std::ofstream(Pasta / Nome, std::ios::binary) << Texto;
    }

    // Abre o arquivo no LibreOffice com o filtro dado e conta as células com fórmula da planilha lida.
    static int FormulasLidas(const std::string& Nome, const std::string& Filtro) {
        const fs::path Saida = Pasta / ("lido-" + Nome);
        fs::create_directories(Saida);
        // Perfil próprio: não depende da pasta do usuário nem briga com outro LibreOffice aberto.
        const std::string Comando = "soffice -env:UserInstallation=file://" + (Pasta / "perfil").string() +
                                    " --headless --infilter='" + Filtro + "' --convert-to fods --outdir '" +
                                    Saida.string() + "' '" + (Pasta / Nome).string() + "' >/dev/null 2>&1";
        if (std::system(Comando.c_str()) != 0)
            return -1;
        const fs::path Lido = Saida / (fs::path(Nome).stem().string() + ".fods");
        std::ifstream Arquivo(Lido, std::ios::binary);
        if (!Arquivo)
            return -1;
        std::stringstream Conteudo;
        Conteudo << Arquivo.rdbuf();
        const std::string Xml = Conteudo.str();
        int Total = 0;
        for (std::size_t P = Xml.find("table:formula="); P != std::string::npos;
             P = Xml.find("table:formula=", P + 1))
            ++Total;
        return Total;
    }

    // Cada texto hostil numa linha, entre um código e um preço: os números com vírgula também contam
    // para o leitor que separa por ",".
    static TAba AbaHostil() {
        TAba Aba;
        Aba.Nome = "Insumos";
        Aba.Colunas = {
            {"Código"}, {"Descrição"}, {"Preço", TTipoColuna::Dinheiro}, {"Referência", TTipoColuna::Mes}};
        for (const std::string& Texto : TextosHostis)
            Aba.Linhas.push_back({TCelula::DeTexto(Texto), TCelula::DeTexto(Texto), TCelula::DeNumero(1234.5),
                                  TCelula::DeTexto("2024-03-01")});
        Aba.Colunas.push_back({"=1+1"});
        return Aba;
    }
};

// Filtro CSV do LibreOffice: separador, aspas, UTF-8, primeira linha; fórmulas avaliadas na leitura (o
// padrão das versões atuais, dito para não depender dele).
std::string FiltroCsv(int Separador) {
    return "CSV:" + std::to_string(Separador) + ",34,76,1,,,false,false,,,,-1,true";
}

TEST_F(TFormulasPlanilha, OLeitorContaFormulasDeTextoSemNeutralizar) {
    // Sem esta prova, zero fórmulas abaixo poderia ser só um leitor que não avalia nada.
    std::string Tsv, Html = "<html><body><table>";
    for (const char* Texto : {"=1+1", " =1", "\"=1+1\""})
        Tsv += std::string(Texto) + "\r\n";
    Html += "<tr><td> =1</td><td>a<br>=1</td></tr></table></body></html>";
    Gravar("cru.tsv", Tsv);
    Gravar("cru.html", Html);
    Gravar("cru.csv", "\"a\";x,=1+1\r\n");
    EXPECT_EQ(FormulasLidas("cru.tsv", FiltroCsv(9)), 2);
    EXPECT_EQ(FormulasLidas("cru.html", "calc_HTML_WebQuery"), 2);
    EXPECT_EQ(FormulasLidas("cru.csv", FiltroCsv(44)), 1);
}

TEST_F(TFormulasPlanilha, NenhumaSaidaViraFormula) {
    const TAba Aba = AbaHostil();
    Gravar("tabela.csv", TextoCsv(Aba));
    Gravar("tabela-virgula.csv", TextoCsv(Aba));
    Gravar("copia.tsv", TextoTsv(Aba));
    Gravar("copia.html", TextoHtml(Aba));
    std::vector<int> Todas(Aba.Linhas.size());
    for (std::size_t I = 0; I < Todas.size(); ++I)
        Todas[I] = static_cast<int>(I);
    Gravar("codigos.tsv", TextoCodigos(Aba, 0, Todas));

    EXPECT_EQ(FormulasLidas("tabela.csv", FiltroCsv(59)), 0);
    EXPECT_EQ(FormulasLidas("tabela-virgula.csv", FiltroCsv(44)), 0);
    EXPECT_EQ(FormulasLidas("copia.tsv", FiltroCsv(9)), 0);
    EXPECT_EQ(FormulasLidas("copia.html", "calc_HTML_WebQuery"), 0);
    EXPECT_EQ(FormulasLidas("codigos.tsv", FiltroCsv(9)), 0);
}

} // namespace
