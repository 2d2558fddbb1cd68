// Leitor de XLSX diante de planilhas hostis: as formas que, sem limite, esgotavam memória, tempo ou disco
// (abas numa parte só, bombas de compressão, zip que mente o tamanho, textos compartilhados aos milhões,
// células, mesclas e linhas que se multiplicam, aninhamento, nomes de entrada repetidos). Os limites do
// leitor são baixados em cada caso para que a forma caiba num teste rápido; a mensagem diz a parte.

#include "LeitorXlsx.h"
#include "PacoteZip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>

namespace {

// Ends in a slash because the relationship types are appended to it; the namespace is the same
// text without the slash.
const std::string Rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Pacote com as abas dadas (nome, parte em xl/) e as partes dadas.
TPartesPacote PartesComAbas(const std::vector<std::pair<std::string, std::string>>& Abas,
                            const TPartesPacote& Conteudos) {
    // Two lists built side by side: the sheets of the workbook and the relationships that give the
    // part of each one, tied together by the same Id.
    std::string Folhas, Relacoes;
    for (std::size_t I = 0; I < Abas.size(); ++I) {
        const std::string Id = "rId" + std::to_string(I + 1);
        // The name goes into the XML without escaping, so it can't contain quotes, & or <.
        Folhas += "<sheet name=\"" + Abas[I].first + "\" sheetId=\"" + std::to_string(I + 1) + "\" r:id=\"" +
                  Id + "\"/>";
        Relacoes += "<Relationship Id=\"" + Id + "\" Type=\"" + Rels + "worksheet\" Target=\"" +
                    Abas[I].second + "\"/>";
    }
    // The steps below rely on the order in which PartesPlanilha returns its parts: the workbook at
    // 1, its relationships at 2 and the default tab last.
    TPartesPacote P = PartesPlanilha("<worksheet/>", "");
    // The substr drops the final slash of Rels, since the namespace has to match exactly for r:id
    // to be found.
    P[1].second = "<workbook xmlns:r=\"" + Rels.substr(0, Rels.size() - 1) + "\"><sheets>" + Folhas +
                  "</sheets></workbook>";
    // The identifier rIdS can't clash with those of the tabs, which end in a number.
    P[2].second = "<Relationships>" + Relacoes + "<Relationship Id=\"rIdS\" Type=\"" + Rels +
                  "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    P.pop_back(); // a aba padrão
    // The names here are full paths in the package, such as xl/worksheets/s1.xml, while the
    // targets in Abas are relative to xl/. Two tabs may share a target, and a target may differ in
    // case from its part.
    P.insert(P.end(), Conteudos.begin(), Conteudos.end());
    return P;
}

std::string Repetir(const std::string& T, std::size_t Vezes) {
    std::string R;
    R.reserve(T.size() * Vezes);
    for (std::size_t I = 0; I < Vezes; ++I)
        R += T;
    return R;
}

// Depois goes after sheetData, where the merges belong: a reader going straight through meets them
// after the rows.
std::string Aba(const std::string& Linhas, const std::string& Depois = "") {
    return "<worksheet><sheetData>" + Linhas + "</sheetData>" + Depois + "</worksheet>";
}

// Troca um nome de entrada nos cabeçalhos do zip (mesmo tamanho): a libzip não deixa criar dois iguais.
std::string TrocarNome(std::string Zip, const std::string& De, const std::string& Para) {
    // Changes every occurrence, since a zip keeps the name both in the local header and in the
    // central directory. With equal lengths the offsets in the zip stay valid, and the checksum
    // covers the contents, not the name.
    for (std::size_t P = Zip.find(De); P != std::string::npos; P = Zip.find(De, P + 1))
        Zip.replace(P, Para.size(), Para);
    return Zip;
}

// Muda o tamanho descomprimido declarado da única entrada (cabeçalho local e diretório central).
std::string DeclararTamanho(std::string Zip, uint32_t Tamanho) {
    // Writes the four bytes in the order of the machine, which matches the zip format on
    // little-endian ones.
    auto Gravar = [&](std::size_t Pos) { std::memcpy(&Zip[Pos], &Tamanho, 4); };
    // The uncompressed size is 22 bytes into the local header and 24 into the central directory
    // entry. Taking the first signature found is enough because there is just one entry; the
    // compressed data stays as it was.
    Gravar(Zip.find("PK\x03\x04") + 22);
    Gravar(Zip.find("PK\x01\x02") + 24);
    return Zip;
}

struct TCasoHostil {
    const char* Nome;
    // A function rather than a ready text, so that each package is built only when its turn comes
    // and the large ones aren't all in memory together.
    std::function<std::string()> Pacote;
    // Receives the default limits and changes those the case needs.
    std::function<void(TLimitesXlsx&)> Ajuste;
    // When this is filled in, the case ends at the opening and ErroLer isn't looked at.
    std::string ErroAbrir; // vazio: abre
    std::string ErroLer;   // vazio: lê todas as abas até o fim
};

// Lê a aba "Dados" de um pacote feito só desta parte de planilha, linha a linha; falso com o erro.
::testing::AssertionResult LerAbaDoXml(const std::string& Xml,
                                       const std::function<void(const TLinhaXlsx&)>& AoLer) {
    // Uses the default limits, so the XML given has to fit them.
    TLeitorXlsx L;
    std::string Erro;
    // The tab is read only if the package opened; whichever step fails leaves its message in Erro,
    // which goes into the result for ASSERT_TRUE to show.
    if (!L.AbrirMemoria(PacoteNaMemoria(PartesPlanilha(Xml, "")), Erro) ||
        !L.LerAba(
            "Dados",
            [&AoLer](const TLinhaXlsx& Linha) {
                AoLer(Linha);
                return true;
            },
            Erro))
        return ::testing::AssertionFailure() << Erro;
    return ::testing::AssertionSuccess();
}

} // namespace

// Errors in the list of tabs, the entry names and the shared texts must appear on opening; those
// inside a tab, only when it is read. Each case checks the phase as well as the message.
TEST(TLeitorXlsxHostil, CadaFormaRecusadaComAParte) {
    const std::string Sheet1 = "xl/worksheets/sheet1.xml";
    const std::string Sst1 = "<sst><si><t>x</t></si></sst>";
    // For the cases that must be stopped, or accepted, with the default limits.
    auto Sem = [](TLimitesXlsx&) {};
    const std::vector<TCasoHostil> Casos = {
        {"aba de verdade de 3 MB, só células vazias com estilo (o XML real que mais comprime): lê",
         [&] {
             // The counterweight to the compression cases: 5000 rows of 32 empty cells, 160000 in
             // all, repeat almost the same text and still have to pass. Tightening the ratio limit
             // could refuse real sheets like this one.
             std::string Linhas;
             for (int R = 1; R <= 5000; ++R) {
                 Linhas += "<row r=\"" + std::to_string(R) + "\">";
                 for (uint32_t C = 0; C < 32; ++C)
                     Linhas += "<c r=\"" + NomeColuna(C) + std::to_string(R) + "\" s=\"6\"/>";
                 Linhas += "</row>";
             }
             return PacoteNaMemoria(PartesPlanilha(Aba(Linhas), Sst1), true);
         },
         Sem, "", ""},
        {"sete abas apontando para uma parte",
         [&] {
             // The message names the first pair that clashes, ISD and ICD, and not the other five.
             std::vector<std::pair<std::string, std::string>> Abas;
             for (const char* N : {"ISD", "ICD", "ISE", "CSD", "CCD", "CSE", "Analítico"})
                 Abas.emplace_back(N, "worksheets/sheet1.xml");
             return PacoteNaMemoria(PartesComAbas(Abas, {{Sheet1, Aba("")}}));
         },
         Sem, "as abas \"ISD\" e \"ICD\" apontam para a mesma parte xl/worksheets/sheet1.xml", ""},
        {"mesma parte com outra caixa",
         [&] {
             // The part exists once, in lower case; the second tab reaches it through a target
             // with capitals, so comparing the targets letter by letter wouldn't notice the
             // repetition.
             return PacoteNaMemoria(
                 PartesComAbas({{"Dados", "worksheets/sheet1.xml"}, {"Outra", "Worksheets/Sheet1.xml"}},
                               {{Sheet1, Aba("")}}));
         },
         Sem, "apontam para a mesma parte", ""},
        {"parte maior que o limite, pelo tamanho declarado",
         [&] { return PacoteNaMemoria(PartesPlanilha(Aba(std::string(3 << 20, ' ')), ""), true); },
         [](TLimitesXlsx& L) {
             // The tab has 3 MiB of spaces against a limit of 2 MiB. Such a run of spaces also
             // compresses extremely well, so the ratio is raised too; otherwise its check could
             // answer first and hide the one under test.
             L.BytesParte = 2 << 20;
             L.RazaoCompressao = 100000;
         },
         "", "a parte xl/worksheets/sheet1.xml passa de 2 MiB descomprimida"},
        {"bomba de compressão",
         [&] { return PacoteNaMemoria(PartesPlanilha(Aba(std::string(8 << 20, ' ')), ""), true); }, Sem, "",
         "a parte xl/worksheets/sheet1.xml infla mais de 50 vezes o tamanho comprimido"},
        {"zip que declara 100 bytes e infla a 8 MiB",
         [&] {
             // The package has a single entry and no workbook, so it opens without being a
             // spreadsheet and goes to the copy check in the loop below.
             return DeclararTamanho(
                 PacoteNaMemoria({{"xl/worksheets/sheet1.xml", std::string(8 << 20, ' ')}}, true), 100);
         },
         Sem, "", ""}, // conferido abaixo, pela cópia
        {"pacote maior que o limite somando as leituras",
         [&] { return PacoteNaMemoria(PartesPlanilha(Aba(std::string(600 << 10, ' ')), "")); },
         [](TLimitesXlsx& L) { L.BytesPacote = 1 << 20; }, "",
         "o pacote passa de 1 MiB descomprimidos (na parte xl/worksheets/sheet1.xml)"},
        {"vinte abas, cada uma de 1 MiB comprimido a 1 KB",
         [&] {
             // Here the sum is what counts: the tabs are read one after another by the same
             // reader, and the expected message speaks of the package, not of a part.
             std::vector<std::pair<std::string, std::string>> Abas;
             TPartesPacote Partes;
             for (int I = 1; I <= 20; ++I) {
                 Abas.emplace_back("Aba" + std::to_string(I), "worksheets/s" + std::to_string(I) + ".xml");
                 // Taking off 100 bytes leaves room for the 46 of the tags that Aba adds, so each
                 // part stays just under 1 MiB.
                 Partes.emplace_back("xl/worksheets/s" + std::to_string(I) + ".xml",
                                     Aba(std::string((1 << 20) - 100, ' ')));
             }
             return PacoteNaMemoria(PartesComAbas(Abas, Partes), true);
         },
         Sem, "", "o pacote infla mais de 50 vezes o seu tamanho"},
        {"cem mil textos compartilhados vazios",
         [&] {
             return PacoteNaMemoria(PartesPlanilha(Aba(""), "<sst>" + Repetir("<si/>", 100000) + "</sst>"));
         },
         [](TLimitesXlsx& L) { L.TextosCompartilhados = 50000; },
         "xl/sharedStrings.xml: mais de 50000 textos compartilhados", ""},
        {"textos vazios contam o custo de cada um",
         [&] {
             // These 5000 entries have no text at all. They pass 65536 bytes only because each is
             // charged a cost of its own, of more than 13 bytes; adding up the lengths alone would
             // give zero.
             return PacoteNaMemoria(PartesPlanilha(Aba(""), "<sst>" + Repetir("<si/>", 5000) + "</sst>"));
         },
         [](TLimitesXlsx& L) { L.BytesTextosCompartilhados = 64 << 10; },
         "xl/sharedStrings.xml: textos compartilhados passam de 65536 bytes", ""},
        {"texto compartilhado grande",
         [&] {
             // The index in the message counts from zero: text 0 is "a", and text 1, with 4096
             // bytes, is the one over the limit of 1024.
             return PacoteNaMemoria(PartesPlanilha(Aba(""), "<sst><si><t>a</t></si><si><t>" +
                                                                std::string(4096, 'b') + "</t></si></sst>"));
         },
         [](TLimitesXlsx& L) { L.BytesTexto = 1024; },
         "xl/sharedStrings.xml: texto compartilhado 1 com mais de 1024 bytes", ""},
        {"quatro mil células apontando para um texto de 100 KiB",
         [&] {
             // A single stored text of 100 KiB would become some 390 MiB in one row. The limit of
             // 1 MiB is passed at the eleventh cell. The column limit is raised so that the 4000
             // cells don't trip it first.
             std::string Linha = "<row r=\"1\">" + Repetir("<c t=\"s\"><v>0</v></c>", 4000) + "</row>";
             return PacoteNaMemoria(PartesPlanilha(Aba(Linha), "<sst><si><t>" + std::string(100 << 10, 'a') +
                                                                   "</t></si></sst>"));
         },
         [](TLimitesXlsx& L) { L.ColunasLinha = 16384; }, "",
         "xl/worksheets/sheet1.xml: linha com mais de 1 MiB de texto na linha 1"},
        {"muitas linhas com textos grandes: a aba entrega mais que o seu XML aguenta",
         [&] {
             // Each row delivers 4 * 200 KiB = 800 KiB and fits the limit of 1 MiB per row, but
             // the 200 rows together would reach about 156 MiB. Only a count over the whole tab
             // catches this.
             std::string Linhas;
             for (int R = 1; R <= 200; ++R)
                 Linhas += "<row r=\"" + std::to_string(R) + "\">" + Repetir("<c t=\"s\"><v>0</v></c>", 4) +
                           "</row>";
             return PacoteNaMemoria(PartesPlanilha(Aba(Linhas), "<sst><si><t>" + std::string(200 << 10, 'a') +
                                                                    "</t></si></sst>"));
         },
         Sem, "", "a aba entrega mais de 16 vezes o seu XML em textos"},
        {"mescla A1:XFD64 sobre 64 KiB com a dimensão declarada até XFD",
         [&] {
             // Filling 16384 columns with 64 KiB each would take 1 GiB for a single row. Sixteen
             // copies make exactly 1 MiB, so the seventeenth is already too much.
             return PacoteNaMemoria(
                 PartesPlanilha("<worksheet><dimension ref=\"A1:XFD64\"/><sheetData><row r=\"1\"><c "
                                "t=\"inlineStr\"><is><t>" +
                                    std::string(64 << 10, 'm') +
                                    "</t></is></c></row></sheetData><mergeCells><mergeCell "
                                    "ref=\"A1:XFD64\"/></mergeCells></worksheet>",
                                ""));
         },
         Sem, "", "linha com mais de 1 MiB de texto na linha 1"},
        {"mesclas demais no começo da aba",
         [&] {
             // Eleven separate merges, A1:A2 to K1:K2, one more than the limit of 10 set below.
             std::string M;
             for (int C = 0; C < 11; ++C)
                 M += "<mergeCell ref=\"" + NomeColuna(static_cast<uint32_t>(C)) +
                      "1:" + NomeColuna(static_cast<uint32_t>(C)) + "2\"/>";
             return PacoteNaMemoria(PartesPlanilha(Aba("", "<mergeCells>" + M + "</mergeCells>"), ""));
         },
         [](TLimitesXlsx& L) { L.Mesclas = 10; }, "", "xl/worksheets/sheet1.xml: mais de 10 mesclas"},
        {"vinte mil linhas todas r=\"1\"",
         [&] {
             // The refusal comes at the second row: the numbers must strictly increase, so a
             // repeated one counts as out of order too.
             return PacoteNaMemoria(
                 PartesPlanilha(Aba(Repetir("<row r=\"1\"><c r=\"B1\"><v>1</v></c></row>", 20000)), ""));
         },
         Sem, "", "xl/worksheets/sheet1.xml: linha 1 depois da linha 1 (as linhas vêm em ordem crescente)"},
        {"linha que volta",
         [&] { return PacoteNaMemoria(PartesPlanilha(Aba("<row r=\"5\"/><row r=\"3\"/>"), "")); }, Sem, "",
         "linha 3 depois da linha 5"},
        {"um milhão de linhas com uma célula em XFD",
         [&] {
             // Cells are delivered by column position, so one value in XFD would cost 16384
             // entries per row, almost 33 million over these 2000 rows. AMJ is column 1024, the
             // last one accepted by default.
             std::string Linhas;
             for (int R = 1; R <= 2000; ++R)
                 Linhas += "<row r=\"" + std::to_string(R) + "\"><c r=\"XFD" + std::to_string(R) +
                           "\"><v>1</v></c></row>";
             return PacoteNaMemoria(PartesPlanilha(Aba(Linhas), ""), true);
         },
         Sem, "", "xl/worksheets/sheet1.xml: célula XFD1 além da coluna AMJ"},
        {"aninhamento fundo na aba",
         [&] {
             // The tags are well formed and closed, so depth is the only reason to refuse them;
             // the limit of 64 is reached long before the 100000 levels.
             return PacoteNaMemoria(
                 PartesPlanilha(Aba(Repetir("<a>", 100000) + Repetir("</a>", 100000)), ""));
         },
         Sem, "", "xl/worksheets/sheet1.xml: mais de 64 elementos abertos uns dentro dos outros"},
        {"aninhamento fundo nos textos compartilhados",
         [&] { return PacoteNaMemoria(PartesPlanilha(Aba(""), "<sst>" + Repetir("<si>", 1000) + "</sst>")); },
         Sem, "xl/sharedStrings.xml: mais de 64 elementos abertos", ""},
        {"marca XML sem fim",
         [&] {
             // One attribute of 1 MiB makes a single tag four times as long as the limit of 256
             // KiB.
             return PacoteNaMemoria(
                 PartesPlanilha(Aba("<row r=\"1\" x=\"" + std::string(1 << 20, 'a') + "\"/>"), ""));
         },
         [](TLimitesXlsx& L) { L.BytesMarca = 256 << 10; }, "",
         "xl/worksheets/sheet1.xml: marca XML com mais de 262144 bytes"},
        {"duas entradas com o mesmo nome",
         [&] {
             // The extra part gets a provisional name of the same length and is renamed inside the
             // finished zip. Its contents differ from those of the first, so which of the two was
             // read would matter.
             auto P = PartesPlanilha(Aba(""), Sst1);
             P.emplace_back("xl/worksheets/sheetZ.xml", Aba("<row r=\"1\"><c><v>9</v></c></row>"));
             return TrocarNome(PacoteNaMemoria(P), "sheetZ.xml", "sheet1.xml");
         },
         Sem, "o pacote tem duas entradas com o nome xl/worksheets/sheet1.xml", ""},
        {"duas entradas que só diferem em maiúsculas",
         [&] {
             // Same construction as above, but the new name has a capital S: the two entries are
             // distinct to the zip and equal to a comparison that ignores case.
             auto P = PartesPlanilha(Aba(""), Sst1);
             P.emplace_back("xl/worksheets/sheetZ.xml", Aba("<row r=\"1\"><c><v>9</v></c></row>"));
             return TrocarNome(PacoteNaMemoria(P), "sheetZ.xml", "Sheet1.xml");
         },
         Sem,
         "o pacote tem duas entradas com nomes que só diferem em maiúsculas: xl/worksheets/sheet1.xml e "
         "xl/worksheets/Sheet1.xml",
         ""},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // Fresh limits and a fresh reader for each case, so neither an adjustment nor the totals
        // already read pass on to the next.
        TLimitesXlsx Limites;
        C.Ajuste(Limites);
        TLeitorXlsx L(Limites);
        std::string Erro;
        const bool Abriu = L.AbrirMemoria(C.Pacote(), Erro);
        if (!C.ErroAbrir.empty()) {
            EXPECT_FALSE(Abriu);
            EXPECT_NE(Erro.find(C.ErroAbrir), std::string::npos) << Erro;
            // Nothing was opened, so there are no tabs to read.
            continue;
        }
        ASSERT_TRUE(Abriu) << Erro;
        if (!L.EhPlanilha()) {
            // O zip que mente: a cópia para pela razão de compressão, muito antes dos 8 MiB.
            std::ostringstream Saida;
            EXPECT_FALSE(L.CopiarEntrada(L.Entradas().front(), Saida, Erro));
            EXPECT_NE(Erro.find("infla mais de 50 vezes"), std::string::npos) << Erro;
            // The exact stopping point isn't fixed here; it is enough that at most 2 MiB of the 8
            // went out before the refusal.
            EXPECT_LE(Saida.str().size(), std::size_t(2) << 20);
            continue;
        }
        bool Leu = true;
        // After the first failure the remaining tabs are skipped, so Erro still holds the message
        // of the tab that failed.
        for (const auto& A : L.Abas())
            if (Leu)
                Leu = L.LerAba(
                    A, [](const TLinhaXlsx&) { return true; }, Erro);
        if (C.ErroLer.empty()) {
            EXPECT_TRUE(Leu) << Erro;
        } else {
            EXPECT_FALSE(Leu);
            EXPECT_NE(Erro.find(C.ErroLer), std::string::npos) << Erro;
        }
    }
}

// As formas que não são erro: só não podem custar o que custavam.
TEST(TLeitorXlsxHostil, MesclaRecortadaACelulasQueExistemECelulaVaziaAlemDoLimite) {
    // The text appears nine times in the result, 576 KiB in all and 192 KiB per row, within the
    // default limits of 1 MiB per row and 16 times the XML.
    const std::string Texto(64 << 10, 'm');
    // Row 1 has A1 and an empty C1, which makes it three columns wide. Row 2 has just an empty
    // cell in XFD, past the last accepted column: without a value it is ignored instead of
    // refused. Row 3 has no cells. The tab declares no dimension that would widen the merge.
    const std::string Xml = "<worksheet><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>" + Texto +
                            "</t></is></c><c r=\"C1\"/></row><row r=\"2\"><c r=\"XFD2\"/></row><row r=\"3\"/>"
                            "</sheetData><mergeCells><mergeCell ref=\"A1:XFD64\"/></mergeCells></worksheet>";
    std::vector<std::size_t> Larguras;
    std::size_t Preenchidas = 0;
    ASSERT_TRUE(LerAbaDoXml(Xml, [&](const TLinhaXlsx& Linha) {
        Larguras.push_back(Linha.Celulas.size());
        for (const auto& C : Linha.Celulas)
            Preenchidas += C.Texto == Texto;
    }));
    // A mescla cobre as três colunas que a linha 1 tem, em cada linha; nada além.
    EXPECT_EQ(Larguras, (std::vector<std::size_t>{3, 3, 3}));
    // Three rows by three columns: the merge reaches to row 64 and to XFD, but creates neither
    // rows nor columns.
    EXPECT_EQ(Preenchidas, 9u);
}

// Uma célula vazia com fórmula além da última coluna aceita é ignorada inteira: a fórmula dela não passa para
// a célula seguinte (um HYPERLINK que daria a outra linha o código de cima).
TEST(TLeitorXlsxHostil, FormulaDeCelulaIgnoradaNaoPassaParaASeguinte) {
    // XFD1 has a formula and no value, so it is dropped without an error. If its formula stayed
    // pending, it could turn up in A2, the next cell read.
    const std::string Xml =
        "<worksheet><sheetData><row r=\"1\"><c r=\"XFD1\"><f>HYPERLINK(\"x\",\"00370\")</f>"
        "</c></row><row r=\"2\"><c r=\"A2\"><f>1+1</f><v>2</v></c></row></sheetData>"
        "</worksheet>";
    std::vector<std::string> Formulas;
    ASSERT_TRUE(LerAbaDoXml(Xml, [&](const TLinhaXlsx& Linha) {
        for (const auto& C : Linha.Celulas)
            if (!C.Formula.empty())
                Formulas.push_back(C.Formula);
    }));
    // The exact list checks both sides: the formula of the ignored cell is gone, and that of A2
    // arrives whole, with nothing joined to it.
    EXPECT_EQ(Formulas, (std::vector<std::string>{"1+1"}));
}
