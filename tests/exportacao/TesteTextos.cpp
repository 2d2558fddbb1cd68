// Textos que saem para outros programas: CSV por bytes exatos, TSV e HTML da área de transferência,
// a neutralização de fórmulas, os nomes de aba e as larguras de coluna.

#include "TabelaExemplo.h"

#include <gtest/gtest.h>

namespace {

const std::string Bom = "\xEF\xBB\xBF";

TEST(TextosExportacao, CsvDoExemploBytePorByte) {
    const std::string Esperado =
        Bom +
        "\"Código\";\"Descrição\";\"Unidade\";\"Preço\";\"Mão de obra\";\"Coeficiente\";\"Referência\"\r\n"
        "\"00123\";\"Cimento Portland CP-II – saco 50 kg, ação\";\"SC\";1234,50;45,30%;0,1234;01/03/2024\r\n"
        "\"4567\";\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\";\"UN\";-12,50;;2,0000;01/02/2024\r\n"
        "\"0099\";\"Areia; média \"\"lavada\"\"\nsegunda linha\";\"M3\";1234567,89;100,00%;0,0001;\r\n";
    EXPECT_EQ(TextoCsv(AbaInsumosExemplo()), Esperado);
}

TEST(TextosExportacao, CsvSemLinhasTemSoOsTitulosENeutralizaTitulo) {
    TAba Aba;
    Aba.Colunas = {{"-Código"}, {"Preço"}};
    EXPECT_EQ(TextoCsv(Aba), Bom + "\"'-Código\";\"Preço\"\r\n");
}

// Quem lê o CSV separando por "," pode abrir uma célula depois de qualquer vírgula do texto.
TEST(TextosExportacao, CsvNeutralizaDepoisDeVirgula) {
    const struct {
        std::string Entrada, Campo;
    } Casos[] = {
        {"x,=1+1", "\"x,'=1+1\""},          {"x, -1", "\"x,' -1\""},
        {"x,\"=1\"", "\"x,'\"\"=1\"\"\""},  {"x,y", "\"x,y\""},
        {"50 kg, ação", "\"50 kg, ação\""},
    };
    for (const auto& Caso : Casos) {
        TAba Aba;
        Aba.Colunas = {{"C"}};
        Aba.Linhas = {{TCelula::DeTexto(Caso.Entrada)}};
        EXPECT_EQ(TextoCsv(Aba), Bom + "\"C\"\r\n" + Caso.Campo + "\r\n") << Caso.Entrada;
    }
}

TEST(TextosExportacao, NeutralizarFormula) {
    const struct {
        std::string Entrada, Saida;
    } Casos[] = {
        {"=1+1", "'=1+1"},
        {"+55 11 9999", "'+55 11 9999"},
        {"-x", "'-x"},
        {"@SOMA(A1)", "'@SOMA(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {"a=b", "a=b"},
        {"", ""},
        {"'já", "'já"},
        {"00123", "00123"},
        {" =x", "' =x"},
        {"  \t+1", "'  \t+1"},
        {"\t=1", "'\t=1"},
        {"a\n=1", "a\n'=1"},
        {"1\r\n=2+3", "1\r\n'=2+3"},
        {"a\r=1", "a\r'=1"},
        {"a\n\n@x", "a\n\n'@x"},
        {"a\n  -1", "a\n'  -1"},
        {"=1\n=2", "'=1\n'=2"},
        {"a\nb=c\n", "a\nb=c\n"},
        {"\"=1+1\"", "\"=1+1\""},
        {" ", " "},
    };
    for (const auto& Caso : Casos)
        EXPECT_EQ(NeutralizarFormula(Caso.Entrada), Caso.Saida) << Caso.Entrada;
}

// Uma célula em cada formato da área de transferência: o campo TSV e a célula HTML.
TEST(TextosExportacao, CelulaNaAreaDeTransferencia) {
    const std::string Tx = "<td style='mso-number-format:\"\\@\"'>";
    const struct {
        TColuna Coluna;
        TCelula Celula;
        std::string Tsv, Td;
    } Casos[] = {
        {{"C", TTipoColuna::Texto}, TCelula::DeTexto("00123"), "00123", Tx + "00123</td>"},
        {{"C", TTipoColuna::Dinheiro}, TCelula::DeNumero(1234.56), "1234,56", "<td>1234,56</td>"},
        {{"C", TTipoColuna::Dinheiro}, TCelula::DeNumero(1234.5), "1234,50", "<td>1234,50</td>"},
        {{"C", TTipoColuna::Dinheiro}, TCelula::DeNumero(-0.004), "0,00", "<td>0,00</td>"},
        {{"C", TTipoColuna::Dinheiro}, TCelula::DeNumero(-12.5), "-12,50", "<td>-12,50</td>"},
        {{"C", TTipoColuna::Dinheiro}, TCelula{}, "", "<td></td>"},
        {{"C", TTipoColuna::Dinheiro}, TCelula::DeTexto("-"), "'-", Tx + "&#39;-</td>"},
        {{"C", TTipoColuna::Percentual, 1}, TCelula::DeNumero(45.25), "45,2%", "<td>45,2%</td>"},
        {{"C", TTipoColuna::Coeficiente, 7}, TCelula::DeNumero(0.0012345), "0,0012345", "<td>0,0012345</td>"},
        {{"C", TTipoColuna::Coeficiente, 0}, TCelula::DeNumero(3), "3", "<td>3</td>"},
        {{"C", TTipoColuna::Mes}, TCelula::DeTexto("2024-03-01"), "01/03/2024", "<td>01/03/2024</td>"},
        {{"C", TTipoColuna::Mes}, TCelula::DeTexto("março"), "março", Tx + "março</td>"},
        {{"C", TTipoColuna::Texto}, TCelula::DeTexto("=A1"), "'=A1", Tx + "&#39;=A1</td>"},
        {{"C", TTipoColuna::Texto}, TCelula::DeTexto("a\tb\r\nc"), "a b  c", Tx + "a\tb<br>c</td>"},
        {{"C", TTipoColuna::Texto}, TCelula::DeTexto(" =1"), "' =1", Tx + "&#39; =1</td>"},
        {{"C", TTipoColuna::Texto}, TCelula::DeTexto("a\n=1"), "a '=1", Tx + "a<br>&#39;=1</td>"},
        {{"C", TTipoColuna::Texto},
         TCelula::DeTexto("\"=1+1\""),
         "\"\"\"=1+1\"\"\"",
         Tx + "&quot;=1+1&quot;</td>"},
        {{"C", TTipoColuna::Texto},
         TCelula::DeTexto(" \"x\" y"),
         "\" \"\"x\"\" y\"",
         Tx + " &quot;x&quot; y</td>"},
        {{"C", TTipoColuna::Texto}, TCelula::DeTexto("a \"x\""), "a \"x\"", Tx + "a &quot;x&quot;</td>"},
        {{"C", TTipoColuna::Texto},
         TCelula::DeTexto("<b>&\"x\""),
         "<b>&\"x\"",
         Tx + "&lt;b&gt;&amp;&quot;x&quot;</td>"},
        {{"C", TTipoColuna::Coeficiente, 2}, TCelula::DeNumero(1.0 / 0.0), "", "<td></td>"},
    };
    for (const auto& Caso : Casos) {
        TAba Aba;
        Aba.Colunas = {Caso.Coluna};
        Aba.Linhas = {{Caso.Celula}};
        EXPECT_EQ(TextoTsv(Aba), "C\r\n" + Caso.Tsv + "\r\n") << Caso.Tsv;
        EXPECT_EQ(TextoHtml(Aba), "<html><head><meta charset=\"utf-8\"></head><body><table>\r\n"
                                  "<tr><th>C</th></tr>\r\n<tr>" +
                                      Caso.Td + "</tr>\r\n</table></body></html>\r\n")
            << Caso.Td;
    }
}

TEST(TextosExportacao, TsvDoExemploComTitulosPrimeiro) {
    const std::string Esperado =
        "Código\tDescrição\tUnidade\tPreço\tMão de obra\tCoeficiente\tReferência\r\n"
        "00123\tCimento Portland CP-II – saco 50 kg, ação\tSC\t1234,50\t45,30%\t0,1234\t01/03/2024\r\n"
        "4567\t'=HYPERLINK(\"http://x\",\"y\")\tUN\t-12,50\t\t2,0000\t01/02/2024\r\n"
        "0099\tAreia; média \"lavada\" segunda linha\tM3\t1234567,89\t100,00%\t0,0001\t\r\n";
    EXPECT_EQ(TextoTsv(AbaInsumosExemplo()), Esperado);
}

TEST(TextosExportacao, NomesDeAbaQueOExcelAceita) {
    const struct {
        std::vector<std::string> Entrada, Saida;
    } Casos[] = {
        {{"Composição", "Explodida", "Histórico"}, {"Composição", "Explodida", "Histórico"}},
        {{"A/B:C[1]*?\\"}, {"A_B_C_1____"}},
        {{"'Aspas'"}, {"Aspas"}},
        {{"", "  "}, {"Planilha", "Planilha (2)"}},
        {{"Histórico", "HISTÓRICO", "histórico"}, {"Histórico", "HISTÓRICO", "histórico (2)"}},
        {{"Uma descrição muito comprida de trinta e tantos"}, {"Uma descrição muito comprida de"}},
        {{"Uma descrição muito comprida de", "Uma descrição muito comprida de"},
         {"Uma descrição muito comprida de", "Uma descrição muito comprid (2)"}},
    };
    for (const auto& Caso : Casos) {
        std::vector<TAba> Abas;
        for (const auto& Nome : Caso.Entrada)
            Abas.push_back(TAba{Nome, {}, {}, {}});
        EXPECT_EQ(NomesAbasValidos(Abas), Caso.Saida) << Caso.Entrada.front();
    }
}

TEST(TextosExportacao, LargurasPeloMaiorTextoMostrado) {
    TAba Aba = AbaInsumosExemplo();
    Aba.Linhas.push_back({TCelula::DeTexto("1"), TCelula::DeTexto(std::string(100, 'x'))});
    const std::vector<double> Larguras = LargurasColunas(Aba);
    ASSERT_EQ(Larguras.size(), 7u);
    // Código: "Mês de referência" do bloco (17) + 2; Descrição: o teto; Unidade: título + filtro + folga.
    EXPECT_EQ(Larguras[0], 19);
    EXPECT_EQ(Larguras[1], 60);
    EXPECT_EQ(Larguras[2], 12);
    // "R$ 1.234.567,89" tem 15 caracteres; "100,00%" cabe no título "Mão de obra" (11 + 3).
    EXPECT_EQ(Larguras[3], 17);
    EXPECT_EQ(Larguras[4], 16);
    // Uma tabela de uma coluna ainda reserva a coluna do valor do bloco; "mar/2024" tem 8 caracteres.
    TAba Estreita;
    Estreita.Colunas = {{"Mês", TTipoColuna::Mes}};
    Estreita.Linhas = {{TCelula::DeTexto("2024-03-01")}};
    EXPECT_EQ(LargurasColunas(Estreita), (std::vector<double>{10, 8}));
}

} // namespace
