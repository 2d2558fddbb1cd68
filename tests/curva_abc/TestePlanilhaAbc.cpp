// As duas curvas ABC e o reajuste gravados pela exportação e lidos de volta pelo openpyxl (python3 do
// sistema): nomes das abas, códigos como texto, dinheiro e percentuais como números com formato, classes,
// acumulado e as linhas sem preço à parte.
#include "exportacao/uExportar.h"
#include "orcamento/uCurvaAbcPlanilha.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Writes workbooks through the export code and reads them back with a separate reader, so that
// what is checked is the file on disk and not the sheets in memory. Each test builds items,
// computes a curve or a readjustment, turns the result into sheets, exports them to the fixture's
// folder and passes the path to LerComOpenpyxl, which returns the sheets and their cells as JSON.
// LinhaCom then finds a row by its label in column A, and Celula picks cells from that row. A
// reader that fails yields a null JSON, on which the tests stop before looking at cells.
json LerComOpenpyxl(const fs::path& Arquivo) {
    // LEITOR_XLSX has to be a string literal macro, since it is joined to its neighbours at
    // compile time. The single quotes keep a path with spaces as one argument, and 2>&1 brings
    // Python's error text into the same pipe, where the failure message can show it.
    const std::string Comando = "/usr/bin/python3 '" LEITOR_XLSX "' '" + Arquivo.string() + "' 2>&1";
    FILE* Processo = popen(Comando.c_str(), "r");
    if (Processo == nullptr)
        return nullptr;
    std::string Saida;
    char Pedaco[4096];
    // fread may return less than a full buffer, so the loop goes on until it returns 0, and append
    // takes the exact count because Pedaco has no terminating zero.
    for (std::size_t Lido; (Lido = std::fread(Pedaco, 1, sizeof Pedaco, Processo)) > 0;)
        Saida.append(Pedaco, Lido);
    // The exit status is known once the pipe is closed, after the output was read. ADD_FAILURE
    // marks the test as failed without leaving it, so the null returned here is what makes the
    // caller's is_object() check stop the test.
    if (pclose(Processo) != 0) {
        ADD_FAILURE() << "openpyxl não leu o arquivo:\n" << Saida;
        return nullptr;
    }
    return json::parse(Saida);
}

// Linha (1, 2, …) da planilha cuja coluna A tem o texto dado; 0 quando não tem.
int LinhaCom(const json& Celulas, const std::string& Texto) {
    // The keys come in text order, so A10 is visited before A2: a label has to be unique in column
    // A for the row to be certain. What follows the first letter goes to stoi, which supposes
    // one-letter columns, as in A12.
    for (const auto& [Coordenada, Celula] : Celulas.items())
        if (Coordenada[0] == 'A' && Celula["valor"] == Texto)
            return std::stoi(Coordenada.substr(1));
    return 0;
}

// Valor, tipo ("s" texto, "n" número) e formato de uma célula; nulo quando vazia.
json Celula(const json& Celulas, char Coluna, int Linha) {
    // For column H and row 12 the key is H12. contains is asked first because operator[] on a
    // const json requires the key to exist. The null for an empty cell serves the is_null()
    // checks; taking "valor" from it gives null again, so a comparison fails, while get<double>()
    // throws.
    const std::string Chave = std::string(1, Coluna) + std::to_string(Linha);
    return Celulas.contains(Chave) ? Celulas[Chave] : json();
}

// Quantidade is in ten-thousandths and Preco in centavos: 15000 and 33333 stand for 1.5 × R$
// 333.33. nullopt is an item without a price, which is not the same as a price of 0.
TItemAbc Item(const std::string& Codigo, TTipoItemAbc Tipo, int64_t Quantidade,
              std::optional<int64_t> Preco) {
    return {Codigo, Tipo, "Descrição " + Codigo, "M2", Quantidade, Preco};
}

// Gives each test an empty folder named after the process id, so that test processes running side
// by side don't delete each other's files. SetUp also removes what an interrupted run with the
// same id may have left behind.
class TestePlanilhaAbc : public ::testing::Test {
protected:
    void SetUp() override {
        FPasta = fs::temp_directory_path() / ("tarvelindaro-abc-" + std::to_string(::getpid()));
        fs::remove_all(FPasta);
        fs::create_directories(FPasta);
    }
    void TearDown() override { fs::remove_all(FPasta); }
    fs::path FPasta;
};

TBlocoTitulo Bloco(const std::string& Titulo) {
    TBlocoTitulo B;
    B.Titulo = Titulo;
    B.Estado = "SP - São Paulo";
    B.Regime = "Desonerado";
    B.Referencia = "2024-03-01";
    B.Exportacao = {2024, 4, 5, 14, 32};
    return B;
}

TEST_F(TestePlanilhaAbc, DuasCurvasComTiposClassesEAcumulado) {
    // Serviços: 00123 = 1,5 × R$ 333,33 = 500,00 (A); 4567 = R$ 300,00 (B); 0099 = R$ 200,00 (C); 555 sem
    // preço.
    const std::vector<TItemAbc> Itens = {
        Item("4567", TTipoItemAbc::Composicao, 10000, 30000),
        Item("00123", TTipoItemAbc::Composicao, 15000, 33333),
        Item("0099", TTipoItemAbc::Composicao, 20000, 10000),
        Item("555", TTipoItemAbc::Composicao, 10000, std::nullopt),
    };
    // The empty braces take the default bands, 50 % and 80 %. The total is 1000.00, and an item
    // takes the class where its share begins: 00123 starts at 0 % (A), 4567 at 50 % (B) and 0099
    // at 80 % (C).
    const TCurvaAbc Servicos = CurvaAbcServicos(Itens, {});
    const TListasExplodidas Listas = {
        {"4567", {{"0001", "MATERIAL", "Cimento", "KG", 3 * EscalaCoeficiente, 100}}},
        {"00123",
         {{"0001", "MATERIAL", "Cimento", "KG", 2 * EscalaCoeficiente, 100},
          {"0002", "MAO DE OBRA", "Pedreiro", "H", EscalaCoeficiente / 4, std::nullopt}}},
    };
    // Just the two compositions that have a list in Listas go in. 0001 is in both lists and has to
    // come out as one line, each coefficient multiplied by the quantity of its composition.
    const TCurvaAbc Insumos = CurvaAbcInsumos({Itens[0], Itens[1]}, Listas, {});

    TPastaTrabalho Pasta;
    Pasta.Abas.push_back(AbaCurvaAbcServicos(Servicos, Bloco("Curva ABC de serviços: Obra X")));
    Pasta.Abas.push_back(AbaCurvaAbcInsumos(Insumos, Bloco("Curva ABC de insumos: Obra X")));
    const fs::path Arquivo = FPasta / "curva.xlsx";
    std::string Mensagem;
    ASSERT_TRUE(ExportarXlsx(Pasta, Arquivo.string(), Mensagem)) << Mensagem;

    const json Lido = LerComOpenpyxl(Arquivo);
    ASSERT_TRUE(Lido.is_object());
    ASSERT_EQ(Lido["abas"].size(), 2u);
    EXPECT_EQ(Lido["abas"][0]["nome"], "Curva ABC de serviços");
    EXPECT_EQ(Lido["abas"][1]["nome"], "Curva ABC de insumos");

    const json& C = Lido["abas"][0]["celulas"];
    // The table rows are counted from the heading found here, so the checks don't depend on how
    // many lines the title block takes.
    const int Titulos = LinhaCom(C, "Posição");
    ASSERT_GT(Titulos, 0);
    const char* TitulosEsperados[] = {"Posição", "Classe",     "Código",           "Descrição",
                                      "Unid.",   "Quant.",     "Preço unit. (R$)", "Total (R$)",
                                      "%",       "% acumulado"};
    for (int Col = 0; Col < 10; ++Col)
        EXPECT_EQ(Celula(C, static_cast<char>('A' + Col), Titulos)["valor"], TitulosEsperados[Col]);

    const struct {
        int Posicao;
        const char* Classe;
        const char* Codigo;
        double Quantidade, Preco, Total, Percentual, Acumulado;
    } Esperadas[] = {
        {1, "A", "00123", 1.5, 333.33, 500, 0.5, 0.5},
        {2, "B", "4567", 1, 300, 300, 0.3, 0.8},
        {3, "C", "0099", 2, 100, 200, 0.2, 1},
    };
    for (int I = 0; I < 3; ++I) {
        const int L = Titulos + 1 + I;
        const auto& E = Esperadas[I];
        EXPECT_EQ(Celula(C, 'A', L)["valor"], E.Posicao);
        EXPECT_EQ(Celula(C, 'B', L)["valor"], E.Classe);
        // A code stored as a number would lose its leading zeros: 00123 would come back as 123.
        EXPECT_EQ(Celula(C, 'C', L)["tipo"], "s") << "código é texto";
        EXPECT_EQ(Celula(C, 'C', L)["valor"], E.Codigo);
        EXPECT_DOUBLE_EQ(Celula(C, 'F', L)["valor"].get<double>(), E.Quantidade);
        EXPECT_DOUBLE_EQ(Celula(C, 'G', L)["valor"].get<double>(), E.Preco);
        EXPECT_EQ(Celula(C, 'H', L)["tipo"], "n");
        EXPECT_DOUBLE_EQ(Celula(C, 'H', L)["valor"].get<double>(), E.Total);
        EXPECT_EQ(Celula(C, 'H', L)["formato"], "\"R$ \"#,##0.00");
        EXPECT_EQ(Celula(C, 'I', L)["tipo"], "n");
        // The cell holds a fraction and the format does the rest: 0.5 with 0.00% is shown as
        // 50.00%, whereas a stored 50 would be shown as 5000.00%.
        EXPECT_DOUBLE_EQ(Celula(C, 'I', L)["valor"].get<double>(), E.Percentual);
        EXPECT_EQ(Celula(C, 'I', L)["formato"], "0.00%");
        EXPECT_DOUBLE_EQ(Celula(C, 'J', L)["valor"].get<double>(), E.Acumulado);
        EXPECT_EQ(Celula(C, 'J', L)["formato"], "0.00%");
    }
    // O sem preço vem depois, marcado, sem posição, preço, total nem percentuais.
    const int SemPreco = Titulos + 4;
    EXPECT_TRUE(Celula(C, 'A', SemPreco).is_null());
    EXPECT_EQ(Celula(C, 'B', SemPreco)["valor"], "Sem preço");
    EXPECT_EQ(Celula(C, 'C', SemPreco)["valor"], "555");
    for (char Col : {'G', 'H', 'I', 'J'})
        EXPECT_TRUE(Celula(C, Col, SemPreco).is_null()) << Col;
    EXPECT_TRUE(Celula(C, 'A', SemPreco + 1).is_null());

    // Bloco: faixas, total e classes como números.
    const int Total = LinhaCom(C, "Total (R$)");
    // The same text is also a heading in column H, but LinhaCom looks at column A, so it finds the
    // total of the block.
    ASSERT_GT(Total, 0);
    // 500 + 300 + 200; item 555 adds nothing because it has no price.
    EXPECT_DOUBLE_EQ(Celula(C, 'B', Total)["valor"].get<double>(), 1000);
    EXPECT_EQ(Celula(C, 'B', LinhaCom(C, "Faixas"))["valor"], "A até 50 %, B até 80 %, C o resto");
    EXPECT_DOUBLE_EQ(Celula(C, 'B', LinhaCom(C, "Classe A (R$)"))["valor"].get<double>(), 500);
    EXPECT_EQ(Celula(C, 'B', LinhaCom(C, "Classe C (itens)"))["valor"], 1);
    EXPECT_EQ(Celula(C, 'B', LinhaCom(C, "Sem preço (itens)"))["valor"], 1);

    // Insumos: cimento 3 × 1 + 2 × 1,5 = 6 kg × R$ 1,00; pedreiro 0,375 h sem preço.
    const json& I = Lido["abas"][1]["celulas"];
    const int TitulosInsumos = LinhaCom(I, "Posição");
    ASSERT_GT(TitulosInsumos, 0);
    EXPECT_EQ(Celula(I, 'C', TitulosInsumos + 1)["valor"], "0001");
    EXPECT_DOUBLE_EQ(Celula(I, 'F', TitulosInsumos + 1)["valor"].get<double>(), 6);
    EXPECT_EQ(Celula(I, 'F', TitulosInsumos + 1)["formato"], "0.0000000");
    EXPECT_DOUBLE_EQ(Celula(I, 'H', TitulosInsumos + 1)["valor"].get<double>(), 6);
    // The input without a price takes no share, which leaves cement alone with 100 % of the curve.
    EXPECT_DOUBLE_EQ(Celula(I, 'J', TitulosInsumos + 1)["valor"].get<double>(), 1);
    EXPECT_EQ(Celula(I, 'B', TitulosInsumos + 2)["valor"], "Sem preço");
    EXPECT_EQ(Celula(I, 'C', TitulosInsumos + 2)["valor"], "0002");
    // 0.25 × 1.5: the quantity is still computed for an input that has no price.
    EXPECT_DOUBLE_EQ(Celula(I, 'F', TitulosInsumos + 2)["valor"].get<double>(), 0.375);
}

TEST_F(TestePlanilhaAbc, ReajusteComMarcasETotais) {
    std::vector<TItemReajuste> Itens(3);
    // Quantity 2, current price 10.00, found in the new base at 11.00. This is the one comparable
    // item of the three: 20.00 becomes 22.00.
    Itens[0] = {
        "1 - Fundações", "1.1", "00123", TTipoItemAbc::Composicao, "Estaca", "M", 20000, 1000, true, 1100};
    Itens[1] = {"1 - Fundações", "1.2", "4567", TTipoItemAbc::Composicao, "Bloco", "M3", 10000, 5000, true,
                std::nullopt};
    // The item carries a new price of 8.00 although it is marked as not found, so the checks can
    // tell whether that price leaks into the row or the totals.
    Itens[2] = {"2 - Estrutura", "2.1", "0099", TTipoItemAbc::Insumo, "Aço", "KG", 10000, 700, false, 800};
    const TReajuste R = CalcularReajuste(Itens);
    TPastaTrabalho Pasta;
    Pasta.Abas.push_back(AbaReajuste(R, "SP, Desonerado, Março/2024", "SP, Desonerado, Junho/2024",
                                     Bloco("Reajuste: Obra X")));
    Pasta.Abas.push_back(AbaReajusteEtapas(R, Bloco("Reajuste por etapa: Obra X")));
    const fs::path Arquivo = FPasta / "reajuste.xlsx";
    std::string Mensagem;
    ASSERT_TRUE(ExportarXlsx(Pasta, Arquivo.string(), Mensagem)) << Mensagem;
    const json Lido = LerComOpenpyxl(Arquivo);
    ASSERT_TRUE(Lido.is_object());
    ASSERT_EQ(Lido["abas"].size(), 2u);
    const json& C = Lido["abas"][0]["celulas"];
    const int T = LinhaCom(C, "Item");
    ASSERT_GT(T, 0);
    EXPECT_EQ(Celula(C, 'B', T + 1)["valor"], "00123");
    EXPECT_DOUBLE_EQ(Celula(C, 'H', T + 1)["valor"].get<double>(), 1);   // R$ 1,00 a mais por metro
    EXPECT_DOUBLE_EQ(Celula(C, 'I', T + 1)["valor"].get<double>(), 0.1); // 10 %
    EXPECT_DOUBLE_EQ(Celula(C, 'K', T + 1)["valor"].get<double>(), 22);
    EXPECT_EQ(Celula(C, 'L', T + 2)["valor"], "sem preço na base nova");
    EXPECT_TRUE(Celula(C, 'G', T + 2).is_null());
    EXPECT_EQ(Celula(C, 'L', T + 3)["valor"], "não encontrado");
    EXPECT_TRUE(Celula(C, 'G', T + 3).is_null()) << "o preço de quem não foi encontrado não aparece";
    // Items 1.2 (50.00) and 2.1 (7.00) have a current price and still stay out; adding them would
    // give 77.00 here against 22.00 in the new base.
    EXPECT_DOUBLE_EQ(Celula(C, 'B', LinhaCom(C, "Total na base atual (R$)"))["valor"].get<double>(), 20);
    EXPECT_DOUBLE_EQ(Celula(C, 'B', LinhaCom(C, "Total na base nova (R$)"))["valor"].get<double>(), 22);
    // 2.00 / 20.00, again stored as a fraction.
    EXPECT_DOUBLE_EQ(Celula(C, 'B', LinhaCom(C, "Variação (%)"))["valor"].get<double>(), 0.1);
    EXPECT_EQ(Celula(C, 'B', LinhaCom(C, "Itens fora dos totais"))["valor"], 2);

    const json& E = Lido["abas"][1]["celulas"];
    const int TE = LinhaCom(E, "Etapa");
    ASSERT_GT(TE, 0);
    EXPECT_EQ(Celula(E, 'A', TE + 1)["valor"], "1 - Fundações");
    EXPECT_DOUBLE_EQ(Celula(E, 'E', TE + 1)["valor"].get<double>(), 0.1);
    EXPECT_EQ(Celula(E, 'A', TE + 2)["valor"], "2 - Estrutura");
    // The single item of this stage was not found, so its current total is zero and there is
    // nothing to divide by.
    EXPECT_TRUE(Celula(E, 'E', TE + 2).is_null()) << "etapa sem itens comparáveis não tem variação";
    EXPECT_EQ(Celula(E, 'F', TE + 2)["valor"], 1);
}

} // namespace
