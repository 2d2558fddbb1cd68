// Leitor de XLSX: planilhas escritas pela libxlsxwriter (textos compartilhados e textos em linha) e
// pacotes montados à mão para os casos que nenhum programa de planilha escreveria.

#include "LeitorXlsx.h"
#include "PacoteZip.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// The process id in the name keeps test processes running at the same time apart. Within one
// process the same Nome gives the same path, so each use needs its own. No file is created here;
// the caller writes and removes it.
std::string ArquivoTemporario(const std::string& Nome) {
    return (std::filesystem::temp_directory_path() / (Nome + "-" + std::to_string(::getpid()) + ".xlsx"))
        .string();
}

// Texto de cada célula não vazia, como "B5" -> "texto", e o número das linhas entregues.
struct TLido {
    // Cells with empty text are left out, so a missing key means either an absent cell or an empty
    // one.
    std::map<std::string, std::string> Celulas;
    // Filled with the same keys as Celulas. Reading a missing key with [] yields false, so a false
    // value alone doesn't show that the cell was delivered.
    std::map<std::string, bool> Numericas;
    // Holds the number of each delivered row, even one whose cells are all empty.
    std::vector<uint32_t> Linhas;
};

// Adds to R without clearing it, so callers pass a fresh TLido. When the reading fails midway, R
// keeps the rows delivered before the error.
bool Ler(TLeitorXlsx& L, const std::string& Aba, TLido& R, std::string& Erro) {
    return L.LerAba(
        Aba,
        [&](const TLinhaXlsx& Linha) {
            R.Linhas.push_back(Linha.Numero);
            // The position in Linha.Celulas is the zero-based column, so a gap in the sheet has to
            // show up as an empty entry for the references to come out right.
            for (std::size_t C = 0; C < Linha.Celulas.size(); ++C)
                if (!Linha.Celulas[C].Texto.empty()) {
                    // Index 27 in row 7 gives "AB7": the column counts from zero, the row number
                    // from one.
                    const std::string Ref =
                        NomeColuna(static_cast<uint32_t>(C)) + std::to_string(Linha.Numero);
                    R.Celulas[Ref] = Linha.Celulas[C].Texto;
                    R.Numericas[Ref] = Linha.Celulas[C].Numerica;
                }
            return true;
        },
        Erro);
}

} // namespace

// Os dois modos da libxlsxwriter: textos compartilhados (o normal) e textos em linha (memória constante).
class TLeitorPlanilhaEscrita : public ::testing::TestWithParam<bool> {};

// Writes the same workbook in either mode and expects the same result, so shared and in-line texts
// can't be told apart by whoever uses the reader.
TEST_P(TLeitorPlanilhaEscrita, AbasLinhasNumerosTextosEMesclasDoCabecalho) {
    const std::string Arquivo = ArquivoTemporario(GetParam() ? "leitor-constante" : "leitor-normal");
    lxw_workbook_options Opcoes = {};
    // In constant memory mode the library flushes a row once a later one starts, so the writes
    // below must go in ascending rows.
    Opcoes.constant_memory = GetParam() ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* Wb = workbook_new_opt(Arquivo.c_str(), &Opcoes);
    workbook_add_worksheet(Wb, "Capa");
    lxw_worksheet* Ws = workbook_add_worksheet(Wb, "Analítico");
    worksheet_write_string(Ws, 0, 0, "Relatório de preços", nullptr);
    // The library counts rows and columns from zero, in the order first row, first column, last
    // row, last column: 2, 0, 3, 0 is A3:A4.
    worksheet_merge_range(Ws, 2, 0, 3, 0, "Código", nullptr); // vertical: A3:A4
    worksheet_merge_range(Ws, 2, 1, 2, 2, "AC", nullptr);     // horizontal: B3:C3
    worksheet_write_string(Ws, 3, 1, "Custo", nullptr);
    worksheet_write_string(Ws, 3, 2, "%AS", nullptr);
    worksheet_write_number(Ws, 4, 0, 370, nullptr);
    worksheet_write_number(Ws, 4, 1, 1234.5, nullptr);
    worksheet_write_string(Ws, 4, 4, "Açaí – “ç”", nullptr); // coluna D vazia no meio
    // Text that looks like a number: it must come back unchanged and not be marked numeric, which
    // is checked further down.
    worksheet_write_string(Ws, 6, 27, "1.234,56", nullptr);  // linha 6 ausente; coluna AB
    worksheet_merge_range(Ws, 8, 0, 8, 3, "longe do cabeçalho", nullptr);
    // Closing is what writes the file and frees the workbook, so it has to come before the reader
    // opens the path, and Wb and Ws can't be used afterwards.
    ASSERT_EQ(workbook_close(Wb), LXW_NO_ERROR);

    TLeitorXlsx L;
    std::string Erro;
    ASSERT_TRUE(L.Abrir(Arquivo, Erro)) << Erro;
    EXPECT_TRUE(L.EhPlanilha());
    EXPECT_EQ(L.Abas(), (std::vector<std::string>{"Capa", "Analítico"}));
    TLido R;
    ASSERT_TRUE(Ler(L, "Analítico", R, Erro)) << Erro;
    // A merge repeats its text in all the cells it covers: A4 receives what was written in A3, and
    // C3 what was written in B3. Numbers come as text with a decimal point.
    const std::map<std::string, std::string> Esperado = {{"A1", "Relatório de preços"},
                                                         {"A3", "Código"},
                                                         {"A4", "Código"},
                                                         {"B3", "AC"},
                                                         {"C3", "AC"},
                                                         {"B4", "Custo"},
                                                         {"C4", "%AS"},
                                                         {"A5", "370"},
                                                         {"B5", "1234.5"},
                                                         {"E5", "Açaí – “ç”"},
                                                         {"AB7", "1.234,56"},
                                                         {"A9", "longe do cabeçalho"},
                                                         {"B9", "longe do cabeçalho"},
                                                         {"C9", "longe do cabeçalho"},
                                                         {"D9", "longe do cabeçalho"}};
    // Comparing the whole map also proves that no other cell has text, such as D5 between B5 and
    // E5.
    EXPECT_EQ(R.Celulas, Esperado);
    EXPECT_TRUE(R.Numericas["A5"]);
    EXPECT_TRUE(R.Numericas["B5"]);
    EXPECT_FALSE(R.Numericas["AB7"]);
    EXPECT_FALSE(R.Numericas["A3"]);
    // These are sheet row numbers, one above the library's index: nothing was written at index 5,
    // so row 6 must not appear.
    for (uint32_t N : R.Linhas)
        EXPECT_NE(N, 6u) << "linha vazia não é entregue";
    // Com o limite de mescla antes da linha 9, ela não é aplicada.
    TLido SemMescla;
    // The last argument, 8, is the merge limit; the merge starting in row 9 lies beyond it. The
    // same reader goes through the tab again from its first row.
    ASSERT_TRUE(L.LerAba(
        "Analítico",
        [&](const TLinhaXlsx& Linha) {
            // Linhas stores the width of row 9 here, not its number.
            if (Linha.Numero == 9)
                SemMescla.Linhas.push_back(static_cast<uint32_t>(Linha.Celulas.size()));
            return true;
        },
        Erro, 8));
    // A width of 1 means that only A9 was delivered; with the merge applied, the row would reach
    // D9 and have four cells.
    EXPECT_EQ(SemMescla.Linhas, std::vector<uint32_t>{1});
    // Parar no meio: devolver falso encerra a leitura sem erro.
    int Vistas = 0;
    // The first row makes Vistas 1 and asks for more; the second makes it 2 and returns false. A
    // count of exactly 2 shows that the callback isn't called again after that.
    EXPECT_TRUE(L.LerAba(
        "Analítico", [&](const TLinhaXlsx&) { return ++Vistas < 2; }, Erro));
    EXPECT_EQ(Vistas, 2);
    EXPECT_FALSE(L.LerAba(
        "Outra", [](const TLinhaXlsx&) { return true; }, Erro));
    EXPECT_NE(Erro.find("Outra"), std::string::npos);
    std::filesystem::remove(Arquivo);
}

// False runs with shared texts and true with in-line texts, through GetParam().
INSTANTIATE_TEST_SUITE_P(Modos, TLeitorPlanilhaEscrita, ::testing::Values(false, true));

// Pacotes feitos à mão: o que é aceito e o que é recusado com mensagem.
struct TCasoPacote {
    const char* Nome;
    // The complete XML of the tab, not just its rows.
    std::string Aba;
    std::string Textos;
    // Relationship target of the tab, either absolute or relative to the folder of the workbook.
    std::string Alvo;
    std::string ErroEsperado; // vazio: lê
    // Compared only when ErroEsperado is empty.
    std::map<std::string, std::string> Celulas;
};

TEST(TLeitorXlsx, PacotesFeitosAMao) {
    // Index 0 is "um". Index 1 joins its two runs into "dois" and must leave out the phonetic text
    // in rPh. Index 2 is therefore the first one out of range.
    const std::string Sst =
        R"(<sst xmlns="x"><si><t>um</t></si><si><r><t>do</t></r><r><t>is</t></r><rPh><t>ドイス</t></rPh></si></sst>)";
    // In the first case, cells without a reference take the next column (A2, B2, C2) and the row
    // without a number follows row 2 as row 3. The limits are tried one step past the end: XFE
    // comes right after XFD, and row 1048577 right after 1048576.
    const std::vector<TCasoPacote> Casos = {
        {"prefixos, texto rico sem fonética, células sem referência e destino absoluto",
         R"(<x:worksheet xmlns:x="y"><x:sheetData><x:row r="2"><x:c t="s"><x:v>1</x:v></x:c><x:c t="inlineStr"><x:is><x:t>em linha</x:t></x:is></x:c><x:c t="str"><x:f>A1</x:f><x:v>fórmula</x:v></x:c></x:row><x:row><x:c r="C3"><x:v>2.5E-3</x:v></x:c></x:row></x:sheetData></x:worksheet>)",
         Sst,
         "/xl/worksheets/sheet1.xml",
         "",
         {{"A2", "dois"}, {"B2", "em linha"}, {"C2", "fórmula"}, {"C3", "2.5E-3"}}},
        {"índice de texto compartilhado fora do intervalo",
         R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>2</v></c></row></sheetData></worksheet>)",
         Sst,
         "worksheets/sheet1.xml",
         "índice de texto compartilhado fora do intervalo na célula A1",
         {}},
        {"índice de texto compartilhado sem textos",
         R"(<worksheet><sheetData><row r="1"><c r="B1" t="s"><v>0</v></c></row></sheetData></worksheet>)",
         "",
         "worksheets/sheet1.xml",
         "fora do intervalo na célula B1",
         {}},
        {"XML truncado",
         R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c>)",
         Sst,
         "worksheets/sheet1.xml",
         "XML inválido",
         {}},
        {"DTD recusada",
         R"(<!DOCTYPE x [<!ENTITY a "aaaa">]><worksheet><sheetData/></worksheet>)",
         Sst,
         "worksheets/sheet1.xml",
         "DTD",
         {}},
        {"referência de célula inválida",
         R"(<worksheet><sheetData><row r="1"><c r="A0"><v>1</v></c></row></sheetData></worksheet>)",
         Sst,
         "worksheets/sheet1.xml",
         "referência de célula inválida",
         {}},
        {"coluna além de XFD",
         R"(<worksheet><sheetData><row r="1"><c r="XFE1"><v>1</v></c></row></sheetData></worksheet>)",
         Sst,
         "worksheets/sheet1.xml",
         "referência de célula inválida",
         {}},
        {"linha além do limite",
         R"(<worksheet><sheetData><row r="1048577"><c><v>1</v></c></row></sheetData></worksheet>)",
         Sst,
         "worksheets/sheet1.xml",
         "número de linha inválido",
         {}},
        {"aba apontando para parte ausente",
         R"(<worksheet/>)",
         Sst,
         "worksheets/outra.xml",
         "parte ausente",
         {}},
        {"destino com .. não sai do pacote",
         R"(<worksheet><sheetData><row r="1"><c><v>7</v></c></row></sheetData></worksheet>)",
         Sst,
         "../../../../xl/worksheets/sheet1.xml",
         "",
         {{"A1", "7"}}},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Nome);
        TLeitorXlsx L;
        std::string Erro;
        // Opening has to succeed even in the cases with an error: a bad tab is reported when it is
        // read, not when the package is opened.
        ASSERT_TRUE(L.AbrirMemoria(PacoteNaMemoria(PartesPlanilha(C.Aba, C.Textos, C.Alvo)), Erro)) << Erro;
        ASSERT_EQ(L.Abas(), std::vector<std::string>{"Dados"});
        TLido R;
        const bool Ok = Ler(L, "Dados", R, Erro);
        if (C.ErroEsperado.empty()) {
            EXPECT_TRUE(Ok) << Erro;
            EXPECT_EQ(R.Celulas, C.Celulas);
        } else {
            EXPECT_FALSE(Ok);
            // Looks for a fragment, so the message may say more, such as the name of the part.
            EXPECT_NE(Erro.find(C.ErroEsperado), std::string::npos) << Erro;
        }
    }
}

// The same reader goes through two failed openings and then a good one, so a failure must not keep
// it from being used again.
TEST(TLeitorXlsx, ZipInvalidoEZipSemPlanilha) {
    TLeitorXlsx L;
    std::string Erro;
    EXPECT_FALSE(L.AbrirMemoria("isto não é um zip", Erro));
    EXPECT_NE(Erro.find("zip"), std::string::npos) << Erro;
    EXPECT_FALSE(L.Abrir("/nao/existe.xlsx", Erro));
    EXPECT_NE(Erro.find("/nao/existe.xlsx"), std::string::npos) << Erro;

    // Um zip com a planilha dentro: não é planilha, mas lista a entrada e a copia.
    const std::string Interna = PacoteNaMemoria(PartesPlanilha("<worksheet/>", ""));
    ASSERT_TRUE(L.AbrirMemoria(PacoteNaMemoria({{"pasta/SINAPI_Referência_2025_01.xlsx", Interna}}), Erro))
        << Erro;
    EXPECT_FALSE(L.EhPlanilha());
    // The entry name comes back with its folder and accents, and in this form it is handed to
    // CopiarEntrada below.
    EXPECT_EQ(L.Entradas(), std::vector<std::string>{"pasta/SINAPI_Referência_2025_01.xlsx"});
    const std::string Copia = ArquivoTemporario("copia");
    {
        // Binary mode keeps the bytes as they are. The inner block closes the stream, so
        // everything is on disk before the second reader opens the copy.
        std::ofstream F(Copia, std::ios::binary);
        ASSERT_TRUE(F);
        EXPECT_TRUE(L.CopiarEntrada("pasta/SINAPI_Referência_2025_01.xlsx", F, Erro)) << Erro;
    }
    TLeitorXlsx Dentro;
    EXPECT_TRUE(Dentro.Abrir(Copia, Erro)) << Erro;
    // Recognizing the copy as a spreadsheet shows that the inner package came through the outer
    // zip in usable form.
    EXPECT_TRUE(Dentro.EhPlanilha());
    std::filesystem::remove(Copia);
}

TEST(TLeitorXlsx, ReferenciasDeColuna) {
    // Letters count in base 26 with A as 1, less one at the end: AB is 1*26 + 2 - 1 = 27. A
    // reference without a row, such as "B", is accepted; lower case, row zero, missing letters and
    // columns past XFD give -1.
    const std::vector<std::pair<std::string, int32_t>> Casos = {
        {"A1", 0},  {"Z9", 25}, {"AA1", 26}, {"AB10", 27}, {"XFD1", 16383}, {"XFE1", -1},
        {"a1", -1}, {"", -1},   {"1", -1},   {"A0", -1},   {"AAAA1", -1},   {"B", 1}};
    for (const auto& [Ref, Coluna] : Casos)
        EXPECT_EQ(ColunaDaReferencia(Ref), Coluna) << Ref;
    // Round trip at the points where the name grows a letter: 25 is Z and 26 is AA, 701 is ZZ and
    // 702 is AAA; 16383 is XFD, the last column.
    for (uint32_t C : {0u, 25u, 26u, 27u, 701u, 702u, 16383u})
        EXPECT_EQ(ColunaDaReferencia(NomeColuna(C) + "1"), static_cast<int32_t>(C)) << NomeColuna(C);
}
