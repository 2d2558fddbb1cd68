// Tabelas exportadas montadas das respostas (tipos e valores das células), o tipo de arquivo pelo filtro
// ou pela extensão, os textos impressos, todas as páginas de uma consulta contra o cache SQLite real e a
// pasta lembrada num INI que guarda as outras seções.
#include "cache/uCacheLocal.h"
#include "config/uConfiguracoes.h"
#include "regras/uRegrasExportacao.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using G = TCelula::TGenero;

// Empties the folder XDG_CONFIG_HOME points to, where the settings and the cache of a test run
// live, so a test starts with nothing left by another. The variable must name a disposable folder,
// because whatever is in it is deleted. ASSERT_NE needs a void function and, on failure, leaves
// just this helper.
void LimparPastaUsuario() {
    const char* Xdg = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(Xdg, nullptr) << "o CTest define XDG_CONFIG_HOME";
    // directory_iterator throws when the folder does not exist, so it is created first; an
    // existing folder is no error here.
    fs::create_directories(Xdg);
    for (const auto& Item : fs::directory_iterator(Xdg))
        fs::remove_all(Item.path());
}

// Célula esperada: gênero, texto, número.
struct TEsperada {
    // The kind decides which of the other two fields counts: Texto is compared for G::Texto,
    // Numero for G::Numero, and neither for G::Vazia. The "" and 0 in the tables below are
    // fillers.
    G Genero;
    const char* Texto;
    double Numero;
};

void ConferirLinha(const std::vector<TCelula>& Linha, const std::vector<TEsperada>& Esperadas) {
    // A different length stops the check here, since the loop indexes both vectors with the same
    // I.
    ASSERT_EQ(Linha.size(), Esperadas.size());
    for (std::size_t I = 0; I < Linha.size(); ++I) {
        SCOPED_TRACE("coluna " + std::to_string(I));
        EXPECT_EQ(Linha[I].Genero, Esperadas[I].Genero);
        if (Esperadas[I].Genero == G::Texto) {
            EXPECT_EQ(Linha[I].Texto, Esperadas[I].Texto);
        }
        if (Esperadas[I].Genero == G::Numero) {
            // Prices are products and sums of doubles, so the comparison allows the few units of
            // rounding of EXPECT_DOUBLE_EQ.
            EXPECT_DOUBLE_EQ(Linha[I].Numero, Esperadas[I].Numero);
        }
    }
}

// Linha is one item of the service answer as JSON text, and Regime chooses the price and labour
// fields read from it. Esperadas holds six cells for Insumos and seven for Composicoes, which also
// have the labour percentage.
struct TCasoCatalogo {
    const char* Nome;
    TTipoCatalogo Tipo;
    const char* Linha;
    const char* Regime;
    std::vector<TEsperada> Esperadas;
};

// Codes stay text even when they arrive as the number 123, which keeps the zeros of "00123", while
// a price sent as "1234.5" becomes a number. A missing name or unit gives an empty text cell; a
// null price or a missing date gives G::Vazia. Dates lose their time part. The R"J( delimiter is
// needed because the )" inside "=SOMA(A1)" would end a plain raw string. With SEM_ENCARGOS the
// labour cell stays empty although the 30 of another regime is present.
const TCasoCatalogo CasosCatalogo[] = {
    {"InsumoComZerosEPrecoTexto",
     TTipoCatalogo::Insumos,
     R"({"codigo":"00123","nome":"CIMENTO – ação","unidade":"SC","tipo":"Material",
         "preco_desonerado":"1234.5","data_referencia":"2024-03-01 00:00:00"})",
     "DESONERADO",
     {{G::Texto, "00123", 0},
      {G::Texto, "CIMENTO – ação", 0},
      {G::Texto, "SC", 0},
      {G::Texto, "Material", 0},
      {G::Numero, "", 1234.5},
      {G::Texto, "2024-03-01", 0}}},
    {"InsumoSemPrecoNoRegimeECodigoNumero",
     TTipoCatalogo::Insumos,
     R"J({"codigo":123,"nome":"=SOMA(A1)","preco_desonerado":1,"preco_semencargos":null})J",
     "SEM_ENCARGOS",
     {{G::Texto, "123", 0},
      {G::Texto, "=SOMA(A1)", 0},
      {G::Texto, "", 0},
      {G::Texto, "", 0},
      {G::Vazia, "", 0},
      {G::Vazia, "", 0}}},
    {"ComposicaoNaoDesonerada",
     TTipoCatalogo::Composicoes,
     R"({"codigo":"87292","descricao":"ARGAMASSA","unidade":"M3","grupo":"ARG","preco_naodesonerado":250,
         "percentual_mao_obra_naodesonerado":"40.5","data_referencia":"2024-02-01"})",
     "NAO_DESONERADO",
     {{G::Texto, "87292", 0},
      {G::Texto, "ARGAMASSA", 0},
      {G::Texto, "M3", 0},
      {G::Texto, "ARG", 0},
      {G::Numero, "", 250},
      {G::Numero, "", 40.5},
      {G::Texto, "2024-02-01", 0}}},
    {"ComposicaoSemEncargosNaoTemMaoDeObra",
     TTipoCatalogo::Composicoes,
     R"({"codigo":"1","preco_semencargos":"9.99","percentual_mao_obra_desonerado":30})",
     "SEM_ENCARGOS",
     {{G::Texto, "1", 0},
      {G::Texto, "", 0},
      {G::Texto, "", 0},
      {G::Texto, "", 0},
      {G::Numero, "", 9.99},
      {G::Vazia, "", 0},
      {G::Vazia, "", 0}}},
};

class CelulasCatalogoCaso : public ::testing::TestWithParam<TCasoCatalogo> {};

TEST_P(CelulasCatalogoCaso, TiposEValoresDaResposta) {
    const auto& C = GetParam();
    ConferirLinha(CelulasCatalogo(C.Tipo, TJson::parse(C.Linha), C.Regime), C.Esperadas);
}

// The generator puts Nome in the test name, so a failure shows the case and not its index.
// GoogleTest accepts letters, digits and underscores there, and the names must not repeat.
INSTANTIATE_TEST_SUITE_P(Regras, CelulasCatalogoCaso, ::testing::ValuesIn(CasosCatalogo),
                         [](const auto& Info) { return std::string(Info.param.Nome); });

TEST(RegrasExportacao, ColunasDoCatalogoTemOsTiposDasGrades) {
    const auto Ins = ColunasCatalogo(TTipoCatalogo::Insumos);
    const auto Com = ColunasCatalogo(TTipoCatalogo::Composicoes);
    // The export columns must match the grid titles in number; asserting it first also keeps the
    // fixed indexes below, up to 5 and 6, inside the vectors.
    ASSERT_EQ(Ins.size(), TitulosColunas(TTipoCatalogo::Insumos).size());
    ASSERT_EQ(Com.size(), TitulosColunas(TTipoCatalogo::Composicoes).size());
    EXPECT_EQ(Ins[0].Tipo, TTipoColuna::Texto);
    EXPECT_EQ(Ins[4].Tipo, TTipoColuna::Dinheiro);
    EXPECT_EQ(Ins[5].Tipo, TTipoColuna::Mes);
    EXPECT_EQ(Com[5].Tipo, TTipoColuna::Percentual);
    EXPECT_EQ(Com[6].Tipo, TTipoColuna::Mes);
    EXPECT_EQ(Com[4].Titulo, "Preço unitário");
}

TEST(RegrasExportacao, ComposicaoLevaCustosCalculadosEOTotal) {
    // Custo parcial de quantidade × preço, como a grade: o "valor_total" do item não conta.
    const TJson R = TJson::parse(R"({"codigo":"87292","nome":"ARGAMASSA","estado":"SP","grupo":"G",
        "data_referencia":"2024-03-01 00:00:00","preco_desonerado":200,"percentual_mao_obra_desonerado":35.5,
        "preco_naodesonerado":250,"percentual_mao_obra_naodesonerado":40,
        "itens":[{"tipo":"INSUMO","codigo":"00370","nome":"AREIA","unidade":"M3","quantidade":0.125,
                  "preco_desonerado":80,"preco_naodesonerado":90,"valor_total":999},
                 {"tipo":"COMPOSICAO","codigo":"88316","quantidade":"2","preco_desonerado":"612.25"}]})");
    // The items and the header have no prices for SEM_ENCARGOS, and the sheet comes out in the
    // Desonerado regime: the block says so and the costs use preco_desonerado. The first item
    // gives 0.125 × 80 = 10, not the 999 it carries.
    const TAba Aba = AbaComposicao(R, "SEM_ENCARGOS", {2024, 4, 5, 14, 32});
    EXPECT_EQ(Aba.Nome, "Composição");
    EXPECT_EQ(Aba.Bloco.Titulo, "Composição 87292 - ARGAMASSA");
    EXPECT_EQ(Aba.Bloco.Estado, "SP - São Paulo");
    EXPECT_EQ(Aba.Bloco.Regime, "Desonerado");
    EXPECT_EQ(Aba.Bloco.Referencia, "2024-03-01");
    ASSERT_EQ(Aba.Linhas.size(), 2u);
    ConferirLinha(Aba.Linhas[0], {{G::Texto, "INSUMO", 0},
                                  {G::Texto, "00370", 0},
                                  {G::Texto, "AREIA", 0},
                                  {G::Texto, "M3", 0},
                                  {G::Numero, "", 0.125},
                                  {G::Numero, "", 80},
                                  {G::Numero, "", 10}});
    // Quantity "2" and price "612.25" arrive as text and still multiply: 2 × 612.25 = 1224.5.
    EXPECT_DOUBLE_EQ(Aba.Linhas[1][6].Numero, 1224.5);
    ASSERT_EQ(Aba.Bloco.Campos.size(), 7u);
    EXPECT_EQ(Aba.Bloco.Campos[3].Rotulo, "Preço Desonerado");
    EXPECT_DOUBLE_EQ(Aba.Bloco.Campos[4].Valor.Numero, 35.5);
    EXPECT_EQ(Aba.Bloco.Campos[4].Tipo, TTipoColuna::Percentual);
    // Labour cost in money, derived from the two fields before it: 35.5% of 200 is 71.
    EXPECT_DOUBLE_EQ(Aba.Bloco.Campos[5].Valor.Numero, 71);
    EXPECT_EQ(Aba.Bloco.Campos[6].Rotulo, "Total dos custos parciais");
    // The total adds the partial costs of the rows, 10 + 1224.5 = 1234.5, and is independent of
    // the composition price of 200.
    EXPECT_DOUBLE_EQ(Aba.Bloco.Campos[6].Valor.Numero, 1234.5);

    // The regime name is accepted in lower case. This answer does have prices for it, so there is
    // no change of regime and the first item shows 90 instead of 80.
    const TAba Nao = AbaComposicao(R, "nao_desonerado", {});
    EXPECT_EQ(Nao.Bloco.Regime, "Não desonerado");
    EXPECT_DOUBLE_EQ(Nao.Linhas[0][5].Numero, 90);
}

// The two flags of a point tell whether each price exists, and a false flag gives an empty cell
// rather than a price of 0. The first column takes the ISO date, not the month label
// "Janeiro/2024".
TEST(RegrasExportacao, HistoricoSemPrecoFicaVazio) {
    std::vector<THistoricoPreco> Pontos(2);
    Pontos[0] = {"2024-01-01", "Janeiro/2024", true, false, 1234.5, 0};
    Pontos[1] = {"2024-03-15", "2024-03-15", false, true, 0, 99};
    const TAba Aba = AbaHistorico(Pontos, "Histórico", "SP", {});
    ASSERT_EQ(Aba.Linhas.size(), 2u);
    ConferirLinha(Aba.Linhas[0], {{G::Texto, "2024-01-01", 0}, {G::Numero, "", 1234.5}, {G::Vazia, "", 0}});
    ConferirLinha(Aba.Linhas[1], {{G::Texto, "2024-03-15", 0}, {G::Vazia, "", 0}, {G::Numero, "", 99}});
}

// Comparação: uma linha por estado na ordem da tabela; o texto da janela sai das mesmas células.
TLinhaComparacao Estado(std::string UF, std::optional<double> Des, std::optional<double> NaoDes,
                        std::optional<double> Sem) {
    // Builds the row of a state that answered. A nullopt price means the state answered but has no
    // price in that regime, which is different from the failed row made in Comparacao().
    TLinhaComparacao L;
    L.UF = UF;
    L.NomeEstado = NomeDoEstado(UF);
    L.Respondeu = true;
    // The position is the regime index, which TComparacaoMostrada::Regime also uses: 0 desonerado,
    // 1 não desonerado, 2 sem encargos.
    L.Precos = {Des, NaoDes, Sem};
    return L;
}

// Shared input of the comparison tests, returned by value so that a test can change its copy. The
// rows are stored in a different order from the one shown: Ordem turns them into AC, PB, SP, BA,
// BR, CE, and the positions in CasosComparacao refer to that result.
TComparacaoMostrada Comparacao() {
    TComparacaoMostrada C;
    C.Item = TItemComparado::Insumo;
    C.Codigo = "00370";
    C.Nome = "AREIA";
    C.Estado = "SP";
    C.Regime = 0;
    C.Referencia = "2024-03-01";
    C.Linhas = {Estado("BR", 99, 100, 50), Estado("AC", 10, 11, 5), Estado("BA", std::nullopt, 20, 8),
                Estado("SP", 30, 33, 15), Estado("PB", 20, 21, 9)};
    // A state whose query failed: it gets a message but no prices, and its row shrinks to three
    // cells, the last one holding the message.
    TLinhaComparacao Falha;
    Falha.UF = "CE";
    Falha.NomeEstado = "Ceará";
    Falha.Mensagem = "Serviço temporariamente indisponível.";
    C.Linhas.push_back(Falha);
    // A ordem da tabela, com um índice que não existe (ignorado).
    C.Ordem = {1, 4, 3, 2, 0, 5, 42};
    return C;
}

struct TCasoComparacao {
    const char* Nome;
    std::size_t Linha; // posição na tabela
    // The last cell is the difference to the median of 20 in the chosen regime: AC gives (10 - 20)
    // / 20 = -50%, and BR gives (99 - 20) / 20 = 395%. BR is compared with the median without
    // taking part in it. BA has no price in that regime, so both its price and its difference are
    // empty.
    std::vector<TEsperada> Celulas;
    // An empty cell shows as "-", a positive difference gets a plus sign, and zero gets no sign.
    std::vector<std::string> Textos; // como a janela mostra
};

// Mediana dos estados no desonerado: 10, 20, 30 dão 20 (a média nacional não entra, BA não tem preço).
const TCasoComparacao CasosComparacao[] = {
    {"AbaixoDaMediana",
     0,
     {{G::Texto, "AC", 0},
      {G::Texto, "Acre", 0},
      {G::Numero, "", 10},
      {G::Numero, "", 11},
      {G::Numero, "", 5},
      {G::Numero, "", -50}},
     {"AC", "Acre", "R$ 10,00", "R$ 11,00", "R$ 5,00", "-50,00%"}},
    {"NaMediana",
     1,
     {{G::Texto, "PB", 0},
      {G::Texto, "Paraíba", 0},
      {G::Numero, "", 20},
      {G::Numero, "", 21},
      {G::Numero, "", 9},
      {G::Numero, "", 0}},
     {"PB", "Paraíba", "R$ 20,00", "R$ 21,00", "R$ 9,00", "0,00%"}},
    {"AcimaDaMediana",
     2,
     {{G::Texto, "SP", 0},
      {G::Texto, "São Paulo", 0},
      {G::Numero, "", 30},
      {G::Numero, "", 33},
      {G::Numero, "", 15},
      {G::Numero, "", 50}},
     {"SP", "São Paulo", "R$ 30,00", "R$ 33,00", "R$ 15,00", "+50,00%"}},
    {"SemPrecoNoRegimeFicaVazio",
     3,
     {{G::Texto, "BA", 0},
      {G::Texto, "Bahia", 0},
      {G::Vazia, "", 0},
      {G::Numero, "", 20},
      {G::Numero, "", 8},
      {G::Vazia, "", 0}},
     {"BA", "Bahia", "-", "R$ 20,00", "R$ 8,00", "-"}},
    {"MediaNacionalTambemTemDiferenca",
     4,
     {{G::Texto, "BR", 0},
      {G::Texto, "Brasil (Média nacional)", 0},
      {G::Numero, "", 99},
      {G::Numero, "", 100},
      {G::Numero, "", 50},
      {G::Numero, "", 395}},
     {"BR", "Brasil (Média nacional)", "R$ 99,00", "R$ 100,00", "R$ 50,00", "+395,00%"}},
    {"FalhaSoComAMensagem",
     5,
     {{G::Texto, "CE", 0},
      {G::Texto, "Ceará", 0},
      {G::Texto, "Indisponível: Serviço temporariamente indisponível.", 0}},
     {"CE", "Ceará", "Indisponível: Serviço temporariamente indisponível."}},
};

class AbaComparacaoCaso : public ::testing::TestWithParam<TCasoComparacao> {};

TEST_P(AbaComparacaoCaso, CelulasNaOrdemDaTabelaEOTextoDaJanela) {
    const auto& C = GetParam();
    const TAba Aba = AbaComparacao(Comparacao(), {2024, 4, 5, 14, 32});
    // Ordem has seven entries, but index 42 points to no row, which leaves six.
    ASSERT_EQ(Aba.Linhas.size(), 6u);
    const auto& Linha = Aba.Linhas[C.Linha];
    ConferirLinha(Linha, C.Celulas);
    std::vector<std::string> Textos;
    // The text depends on the column and on the kind of cell: in the failed row, column 2 holds
    // text instead of money and comes out unchanged.
    for (std::size_t Col = 0; Col < Linha.size(); ++Col)
        Textos.push_back(TextoCelulaComparacao(Col, Linha[Col]));
    EXPECT_EQ(Textos, C.Textos);
}

INSTANTIATE_TEST_SUITE_P(Regras, AbaComparacaoCaso, ::testing::ValuesIn(CasosComparacao),
                         [](const auto& Info) { return std::string(Info.param.Nome); });

TEST(RegrasExportacao, ComparacaoComOMomentoDadoEOResumoNoBloco) {
    // This copy is changed step by step below, and the later checks build on the earlier changes,
    // so the order of the blocks matters.
    TComparacaoMostrada C = Comparacao();
    const TAba Aba = AbaComparacao(C, {2024, 4, 5, 14, 32});
    EXPECT_EQ(Aba.Nome, "Comparação entre estados");
    EXPECT_EQ(Aba.Bloco.Titulo, "Insumo 00370 - AREIA nos estados");
    EXPECT_EQ(Aba.Bloco.Estado, "SP - São Paulo");
    EXPECT_EQ(Aba.Bloco.Regime, "Desonerado");
    EXPECT_EQ(Aba.Bloco.Referencia, "2024-03-01");
    EXPECT_EQ(FormatarDataHora(Aba.Bloco.Exportacao), "05/04/2024 14:32");
    ASSERT_EQ(Aba.Colunas.size(), 6u);
    EXPECT_EQ(Aba.Colunas[2].Tipo, TTipoColuna::Dinheiro);
    EXPECT_EQ(Aba.Colunas[5].Tipo, TTipoColuna::Percentual);
    // O resumo em números, a UF ao lado; a média nacional (99) não é o máximo.
    ASSERT_EQ(Aba.Bloco.Campos.size(), 5u);
    // Expected summary from the prices 10, 20 and 30: the range is 30 - 10 = 20, which is 200% of
    // the minimum of 10. The state of the minimum and of the maximum goes in Complemento, apart
    // from the number, so the value stays numeric.
    const struct {
        const char* Rotulo;
        TTipoColuna Tipo;
        double Valor;
        const char* UF;
    } Resumo[] = {{"Mediana dos estados", TTipoColuna::Dinheiro, 20, ""},
                  {"Mínimo", TTipoColuna::Dinheiro, 10, "AC"},
                  {"Máximo", TTipoColuna::Dinheiro, 30, "SP"},
                  {"Diferença do máximo ao mínimo", TTipoColuna::Dinheiro, 20, ""},
                  {"Diferença em % do mínimo", TTipoColuna::Percentual, 200, ""}};
    for (std::size_t I = 0; I < std::size(Resumo); ++I) {
        SCOPED_TRACE(Resumo[I].Rotulo);
        const TCampo& Campo = Aba.Bloco.Campos[I];
        EXPECT_EQ(Campo.Rotulo, Resumo[I].Rotulo);
        EXPECT_EQ(Campo.Tipo, Resumo[I].Tipo);
        EXPECT_EQ(Campo.Valor.Genero, G::Numero);
        EXPECT_DOUBLE_EQ(Campo.Valor.Numero, Resumo[I].Valor);
        EXPECT_EQ(Campo.Complemento, Resumo[I].UF);
    }

    // Outro regime, composição ainda sem nome: diferenças e mediana dele (9, 15, 8, 5: 8,50).
    C.Item = TItemComparado::Composicao;
    // Without a name the title drops the " - name" part instead of leaving a loose dash.
    C.Nome.clear();
    C.Regime = 2;
    const TAba Sem = AbaComparacao(C, {});
    EXPECT_EQ(Sem.Bloco.Titulo, "Composição 00370 nos estados");
    EXPECT_EQ(Sem.Bloco.Regime, "Sem encargos");
    EXPECT_EQ(Sem.Bloco.Exportacao.Ano, 0);
    // With four prices the median is the mean of the middle two: 5, 8, 9, 15 give (8 + 9) / 2 =
    // 8.5. BA now counts, because it has a price in this regime.
    EXPECT_DOUBLE_EQ(Sem.Bloco.Campos[0].Valor.Numero, 8.5);
    // The first row shown is AC: (5 - 8.5) / 8.5 = -41.18%.
    EXPECT_EQ(TextoCelulaComparacao(5, Sem.Linhas[0][5]), "-41,18%");

    // Mínimo zero: a diferença em reais fica, a percentual não tem sentido.
    C.Linhas[4].Precos[2] = 0;
    const TAba Zero = AbaComparacao(C, {});
    // Row 4 is PB, so it becomes the minimum with 0. A percentage of it would divide by zero, and
    // that field is left out, giving four fields instead of five; the range is 15 - 0 = 15.
    ASSERT_EQ(Zero.Bloco.Campos.size(), 4u);
    EXPECT_EQ(Zero.Bloco.Campos[1].Complemento, "PB");
    EXPECT_DOUBLE_EQ(Zero.Bloco.Campos[3].Valor.Numero, 15);

    // Nenhum estado com preço: só as linhas, sem resumo no bloco.
    C.Linhas.resize(1);
    // The row left is BR, which still has a price, but the national average does not count as a
    // state.
    C.Ordem = {0};
    EXPECT_TRUE(AbaComparacao(C, {}).Bloco.Campos.empty());
}

TEST(RegrasExportacao, FiltrarLinhasECodigos) {
    TAba Aba;
    Aba.Colunas = {{"Código", TTipoColuna::Texto, 0}};
    for (const char* C : {"00001", "00002", "00003"})
        Aba.Linhas.push_back({TCelula::DeTexto(C)});
    // The result follows the order of the requested indexes, not that of the sheet, and skips
    // those outside it: 2 and 0 stay, 7 and -1 are dropped.
    const TAba Duas = FiltrarLinhas(Aba, {2, 0, 7, -1});
    ASSERT_EQ(Duas.Linhas.size(), 2u);
    EXPECT_EQ(Duas.Linhas[0][0].Texto, "00003");
    // Codes are joined with CRLF, with none after the last one.
    EXPECT_EQ(TextoCodigos(Aba, 0, {0, 2}), "00001\r\n00003");

    // Código vindo do serviço sai como todo texto de fora: neutralizado, sem quebra que abra outra linha.
    TAba Hostil;
    Hostil.Colunas = Aba.Colunas;
    for (const char* C : {"=1", "=1+1", "1\r\n=2+3", "\"=1\""})
        Hostil.Linhas.push_back({TCelula::DeTexto(C)});
    // An apostrophe before a leading = makes a spreadsheet take the code as text. In the third
    // code CR and LF become one space each, and the = that began the second line gets its
    // apostrophe too. The fourth starts with a quote, so it is wrapped in quotes and its own are
    // doubled.
    EXPECT_EQ(TextoCodigos(Hostil, 0, {0, 1, 2, 3}), "'=1\r\n'=1+1\r\n1  '=2+3\r\n\"\"\"=1\"\"\"");
}

TEST(RegrasExportacao, RecadosDaAreaDeSituacao) {
    // The count chooses singular or plural, and the flag chooses between rows and codes.
    EXPECT_EQ(TextoCopiados(1, false), "1 linha copiada");
    EXPECT_EQ(TextoCopiados(3, false), "3 linhas copiadas");
    EXPECT_EQ(TextoCopiados(1, true), "1 código copiado");
    EXPECT_EQ(TextoCopiados(12, true), "12 códigos copiados");
    EXPECT_EQ(TextoExportado("insumo-00370.xlsx"), "Exportado: insumo-00370.xlsx");
}

// Filtro is the zero-based choice in the save dialog: 0 gives xlsx, 1 csv and 2 pdf. CaminhoFinal
// is the path after the extension has been completed.
struct TCasoArquivo {
    const char* Caminho;
    int Filtro;
    TFormatoExportacao Formato;
    const char* CaminhoFinal;
};

// A known extension wins in upper or lower case and the path stays as typed. An unknown one such
// as .txt is kept, with the filter's extension added after it. Dots in a folder name do not count
// as an extension, and the out-of-range filter 9 falls back to xlsx.
const TCasoArquivo CasosArquivo[] = {
    {"/tmp/a/plan.xlsx", 2, TFormatoExportacao::Xlsx, "/tmp/a/plan.xlsx"},
    {"/tmp/a/lista.CSV", 0, TFormatoExportacao::Csv, "/tmp/a/lista.CSV"},
    {"/tmp/a/doc.Pdf", 1, TFormatoExportacao::Pdf, "/tmp/a/doc.Pdf"},
    {"/tmp/a/sem-extensao", 1, TFormatoExportacao::Csv, "/tmp/a/sem-extensao.csv"},
    {"/tmp/pasta.com.ponto/nome", 2, TFormatoExportacao::Pdf, "/tmp/pasta.com.ponto/nome.pdf"},
    {"/tmp/a/outra.txt", 0, TFormatoExportacao::Xlsx, "/tmp/a/outra.txt.xlsx"},
    {"/tmp/a/filtro-estranho", 9, TFormatoExportacao::Xlsx, "/tmp/a/filtro-estranho.xlsx"},
};

class FormatoDoArquivoCaso : public ::testing::TestWithParam<TCasoArquivo> {};

TEST_P(FormatoDoArquivoCaso, ExtensaoDigitadaVenceOFiltro) {
    const auto& C = GetParam();
    // FormatoDoArquivo changes the path it receives when it adds an extension, so it works on a
    // copy and both results are checked.
    std::string Caminho = C.Caminho;
    EXPECT_EQ(FormatoDoArquivo(Caminho, C.Filtro), C.Formato);
    EXPECT_EQ(Caminho, C.CaminhoFinal);
}

INSTANTIATE_TEST_SUITE_P(Regras, FormatoDoArquivoCaso, ::testing::ValuesIn(CasosArquivo));

// The third value of Coluna is the number of decimals: 4 turns 0.125 into "0,1250". An empty cell
// prints as nothing, even in a money column.
struct TCasoImpresso {
    TColuna Coluna;
    TCelula Celula;
    const char* Esperado;
};

TEST(RegrasExportacao, TextoImpressoComoAJanelaMostra) {
    const TCasoImpresso Casos[] = {
        {{"", TTipoColuna::Dinheiro, 2}, TCelula::DeNumero(1234.5), "R$ 1.234,50"},
        {{"", TTipoColuna::Percentual, 2}, TCelula::DeNumero(35.5), "35,50%"},
        {{"", TTipoColuna::Coeficiente, 4}, TCelula::DeNumero(0.125), "0,1250"},
        {{"", TTipoColuna::Mes, 0}, TCelula::DeTexto("2024-03-01"), "Março/2024"},
        {{"", TTipoColuna::Texto, 0}, TCelula::DeTexto("00123"), "00123"},
        {{"", TTipoColuna::Dinheiro, 2}, TCelula{}, ""},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(TextoImpressoCelula(C.Coluna, C.Celula), C.Esperado);
    // A run of characters that are not kept becomes a single hyphen: "çã" gives one, and so does "
    // / ".
    EXPECT_EQ(NomeArquivoSeguro("Composição 87292 / A:B"), "Composi-o-87292-A-B");
}

// ---- Todas as páginas, com o cache de verdade ----

std::string PaginaTeste(int32_t P, int32_t Total) {
    // Builds a page with two items whose codes carry the page number, such as 00002a and 00002b,
    // so the final order of the rows shows which page each came from.
    return R"({"pagina":)" + std::to_string(P) + R"(,"total_paginas":)" + std::to_string(Total) +
           R"(,"total_resultados":)" + std::to_string(Total * 2) + R"(,"dados":[{"codigo":"0000)" +
           std::to_string(P) + R"(a"},{"codigo":"0000)" + std::to_string(P) + R"(b"}]})";
}

class TodasPaginas : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache must be closed before its folder is emptied, and opened again after that, so
        // that each test works on a new database file.
        FinalizarCache();
        LimparPastaUsuario();
        std::string Mensagem;
        ASSERT_TRUE(InicializarCache(Mensagem)) << Mensagem;
        FConsulta.Texto = "cimento";
        FConsulta.UF = "SP";
        FConsulta.Definida = true;
        // The query stands on page 2 on purpose: fetching the whole result must still begin at
        // page 1.
        FConsulta.Pagina = 2;
        FConsulta.TotalPaginas = 3;
        // Stands in for the service. The page is recorded before the failure is decided, so a
        // failed request also appears in FPedidas.
        FRemota = [this](const std::string&, const std::string&, const std::string&, const std::string&,
                         int32_t Pagina, int32_t, TJson& Json, std::string& Erro) {
            FPedidas.push_back(Pagina);
            if (Pagina == FFalharNa) {
                Erro = "Falha de conexão";
                return false;
            }
            Json = TJson::parse(PaginaTeste(Pagina, 3));
            return true;
        };
    }
    void TearDown() override { FinalizarCache(); }

    ConsultaPagina FConsulta;
    TConsultaRemota FRemota;
    std::vector<int32_t> FPedidas;
    // Page whose request fails; pages start at 1, so 0 means that none does.
    int32_t FFalharNa = 0;
};

TEST_F(TodasPaginas, GuardadasVemDoCacheEAsOutrasFicamGuardadas) {
    ConsultaPagina Primeira = FConsulta;
    Primeira.Pagina = 1;
    std::string Mensagem;
    // The kind, reference and page size must equal those of the call below, since the stored page
    // is found by them.
    ASSERT_TRUE(GravarCache("INSUMO", ChaveCache(Primeira, "2024-03-01", 20), PaginaTeste(1, 3), Mensagem));

    std::vector<std::pair<int32_t, int32_t>> Avancos;
    const TTodasPaginas R = ObterTodasPaginas(TTipoCatalogo::Insumos, FConsulta, "2024-03-01", 20, FRemota,
                                              [&](int32_t F, int32_t T) {
                                                  Avancos.emplace_back(F, T);
                                                  return true;
                                              });
    ASSERT_EQ(R.Fim, TFimBusca::Completa);
    // Page 1 came from the cache, so the service was asked just for 2 and 3.
    EXPECT_EQ(FPedidas, (std::vector<int32_t>{2, 3}));
    const TAba Aba = AbaCatalogo(TTipoCatalogo::Insumos, R.Paginas, "DESONERADO", {});
    ASSERT_EQ(Aba.Linhas.size(), 6u);
    EXPECT_EQ(Aba.Linhas[0][0].Texto, "00001a");
    EXPECT_EQ(Aba.Linhas[5][0].Texto, "00003b");
    // Progress is reported once before the first page and once after each page, whether it came
    // from the cache or from the service.
    EXPECT_EQ(Avancos, (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));

    // Agora as três estão guardadas: nenhuma vai ao serviço.
    FPedidas.clear();
    // An empty progress function is accepted: the search runs without reports and cannot be
    // cancelled through it.
    EXPECT_EQ(
        ObterTodasPaginas(TTipoCatalogo::Insumos, FConsulta, "2024-03-01", 20, FRemota, {}).Paginas.size(),
        3u);
    EXPECT_TRUE(FPedidas.empty());
}

TEST_F(TodasPaginas, CancelarEFalharNaoDevolvemPaginas) {
    // The callback agrees at 0 finished pages and refuses at 1, so page 1 is requested and page 2
    // is not. The page already obtained is discarded, because a partial export would look
    // complete.
    const TTodasPaginas Cancelada = ObterTodasPaginas(TTipoCatalogo::Composicoes, FConsulta, "", 20, FRemota,
                                                      [](int32_t F, int32_t) { return F < 1; });
    EXPECT_EQ(Cancelada.Fim, TFimBusca::Cancelada);
    EXPECT_TRUE(Cancelada.Paginas.empty());
    EXPECT_EQ(FPedidas, (std::vector<int32_t>{1}));

    FFalharNa = 2;
    // Page 1 succeeds and page 2 fails; the result has the service's message and no pages. The
    // reference "x" keeps this search apart from what the cancelled one stored.
    const TTodasPaginas Falhou = ObterTodasPaginas(TTipoCatalogo::Insumos, FConsulta, "x", 20, FRemota, {});
    EXPECT_EQ(Falhou.Fim, TFimBusca::Falhou);
    EXPECT_EQ(Falhou.Mensagem, "Falha de conexão");
    EXPECT_TRUE(Falhou.Paginas.empty());
}

// ---- Pasta lembrada ----

TEST(RegrasExportacao, PastaLembradaNumaSecaoPropriaSemMexerNasOutras) {
    LimparPastaUsuario();
    const fs::path Arquivo = ArquivoConfiguracoes();
    // ofstream does not create folders, and the whole user folder has just been emptied.
    fs::create_directories(Arquivo.parent_path());
    const std::string Antes = "; minhas preferências\n[Consulta]\nEstado=SP\n\n[Login]\nEmail=a@b.c\n";
    // Binary mode keeps the bytes as written for the exact comparison below. The temporary stream
    // closes at the end of the statement, so the text is on disk before it is read.
    std::ofstream(Arquivo, std::ios::binary) << Antes;
    EXPECT_EQ(PastaExportacaoLembrada(), "");

    LembrarPastaExportacao("/home/ana/Orçamentos");
    // The second call must replace the value in the existing section, not add another section or
    // key.
    LembrarPastaExportacao("/home/ana/Orçamentos 2");
    std::ostringstream Depois;
    Depois << std::ifstream(Arquivo, std::ios::binary).rdbuf();
    // The old text, comment and blank lines included, must come back byte for byte, with the new
    // section after it.
    EXPECT_EQ(Depois.str(), Antes + "\n[Exportacao]\nUltimaPasta=/home/ana/Orçamentos 2\n");
    EXPECT_EQ(PastaExportacaoLembrada(), "/home/ana/Orçamentos 2");
    EXPECT_EQ(CarregarConfiguracoes().Estado, "SP");
}

} // namespace
