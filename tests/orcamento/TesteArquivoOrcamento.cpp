// O arquivo do orçamento: ida e volta byte a byte, cada tipo de arquivo ruim recusado com a mensagem que
// nomeia o arquivo (e nada sobrescrito), e as cópias de recuperação deixadas por uma janela que não fechou.
#include "OrcamentoExemplo.h"
#include "config/uPlataforma.h"
#include "orcamento/uArquivoOrcamento.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Saves, opens and damages budget files in a temporary folder that belongs to each test. Good
// files go through SalvarOrcamento and AbrirOrcamento; bad ones are written as raw text with
// Escrever, so that their content reaches the opening code unchanged. The helpers work on exact
// bytes, which lets a test prove that a refused file or a failed save changed nothing. SetUp must
// run before Caminho is used, since it chooses the folder that all the paths start from.
class ArquivoOrcamento : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name keeps the folders of this suite apart; the seed is shared by the tests of
        // one run.
        FPasta = fs::temp_directory_path() /
                 ("orcamento-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The name can repeat between runs, so whatever an interrupted run left behind has to go
        // before the folder is created.
        fs::remove_all(FPasta);
        fs::create_directories(FPasta);
    }
    // GoogleTest runs this even when an ASSERT stops the test body halfway, so the folder does not
    // stay behind.
    void TearDown() override { fs::remove_all(FPasta); }
    std::string Caminho(const std::string& Nome) const { return (FPasta / Nome).string(); }
    // Binary mode keeps line endings as they are on disk. A file that cannot be opened reads as an
    // empty text.
    static std::string Ler(const std::string& Arquivo) {
        std::ifstream E(Arquivo, std::ios::binary);
        return {std::istreambuf_iterator<char>(E), std::istreambuf_iterator<char>()};
    }
    // Replaces the whole content of the file but does not create folders, so the parent folder
    // must already exist.
    static void Escrever(const std::string& Arquivo, const std::string& Texto) {
        std::ofstream S(Arquivo, std::ios::binary);
        S << Texto;
    }
    fs::path FPasta;
};

TEST_F(ArquivoOrcamento, SalvarReabrirSalvarDaOsMesmosBytes) {
    const std::string A = Caminho("obra.orcamento"), B = Caminho("copia.orcamento");
    std::string Mensagem;
    ASSERT_TRUE(SalvarOrcamento(OrcamentoExemplo(), A, Mensagem)) << Mensagem;
    TOrcamento Lido;
    ASSERT_TRUE(AbrirOrcamento(A, Lido, Mensagem)) << Mensagem;
    EXPECT_EQ(Lido, OrcamentoExemplo()); // abre offline exatamente como foi salvo
    // Saves what was read, not the original object, so a field lost on reading or written in
    // another order shows up as different bytes.
    ASSERT_TRUE(SalvarOrcamento(Lido, B, Mensagem)) << Mensagem;
    EXPECT_EQ(Ler(A), Ler(B));

    // O começo do arquivo: formato e versão na frente, dinheiro e quantidade como texto decimal.
    const std::string Texto = Ler(A);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. It fixes the order of the first keys and the indentation as well.
    EXPECT_EQ(Texto.rfind("{\n  \"formato\": \"tarvelindaro-orcamento\",\n  \"versao\": 1,\n", 0), 0u)
        << Texto;
    EXPECT_NE(Texto.find("\"quantidade\": \"1234.5678\""), std::string::npos);
    EXPECT_NE(Texto.find("\"custo_unitario\": \"100.05\""), std::string::npos);
    EXPECT_NE(Texto.find("\"custo_unitario\": null"), std::string::npos); // sem preço não é zero
    EXPECT_NE(Texto.find("\"codigo\": \"00001\""), std::string::npos);
    EXPECT_NE(Texto.find("\"bdi\": \"25.00\""), std::string::npos);
    EXPECT_EQ(Texto.back(), '\n');
}

TEST_F(ArquivoOrcamento, ArquivosRuinsRecusadosSemSobrescrever) {
    // The bad variants each change one piece of a valid text, so the refusal can only come from
    // that piece.
    std::string Valido = TextoOrcamento(OrcamentoExemplo());
    std::string MaisNovo = Valido;
    // 11 is the length of the text being replaced, quotes included. If the format changes and the
    // text is no longer found, replace throws and the test fails instead of checking an intact
    // file.
    MaisNovo.replace(MaisNovo.find("\"versao\": 1"), 11, "\"versao\": 2");
    std::string QuantidadeRuim = Valido;
    QuantidadeRuim.replace(QuantidadeRuim.find("\"1.5\""), 5, "\"1,5\"");
    std::string CustoNumero = Valido;
    // Drops only the quotes: the same amount as a JSON number must be refused, because money is
    // accepted only as text.
    CustoNumero.replace(CustoNumero.find("\"100.05\""), 8, "100.05");
    struct TCaso {
        const char* Nome;
        std::string Conteudo;
        const char* Trecho;
    } Casos[] = {
        {"novo.orcamento", MaisNovo, "foi gravado por uma versão mais nova do programa (formato 2)"},
        {"outro.orcamento", "{\"formato\": \"planilha\", \"versao\": 1}",
         "não é um orçamento do Tarvelindaro"},
        {"lista.orcamento", "[1, 2, 3]", "não é um orçamento do Tarvelindaro"},
        {"truncado.orcamento", Valido.substr(0, Valido.size() / 2), "está incompleto ou corrompido"},
        {"vazio.orcamento", "", "está incompleto ou corrompido"},
        {"quantidade.orcamento", QuantidadeRuim, "está incompleto ou corrompido"},
        {"custo.orcamento", CustoNumero, "está incompleto ou corrompido"},
        {"utf8.orcamento", "{\"formato\": \"tarvelindaro-orcamento\", \"versao\": 1, \"obra\": \"\xff\"}",
         "está incompleto ou corrompido"},
    };
    for (const TCaso& C : Casos) {
        const std::string Arquivo = Caminho(C.Nome);
        Escrever(Arquivo, C.Conteudo);
        // Starts filled in, so that a reader that clears or half fills the budget before refusing
        // the file is caught below.
        TOrcamento Lido = OrcamentoExemplo();
        std::string Mensagem;
        EXPECT_FALSE(AbrirOrcamento(Arquivo, Lido, Mensagem)) << C.Nome;
        EXPECT_NE(Mensagem.find("\"" + Arquivo + "\""), std::string::npos) << Mensagem; // nomeia o arquivo
        EXPECT_NE(Mensagem.find(C.Trecho), std::string::npos) << Mensagem;
        EXPECT_EQ(Lido, OrcamentoExemplo()) << C.Nome; // o orçamento aberto não muda
        EXPECT_EQ(Ler(Arquivo), C.Conteudo) << C.Nome; // e o arquivo fica como estava
    }
    std::string Mensagem;
    TOrcamento Lido;
    EXPECT_FALSE(AbrirOrcamento(Caminho("nao-existe.orcamento"), Lido, Mensagem));
    EXPECT_NE(Mensagem.find("nao-existe.orcamento"), std::string::npos);
}

// Um valor que a janela não aceitaria (e que faria as contas estourar) torna o arquivo corrompido; os
// próprios limites entram.
TEST_F(ArquivoOrcamento, ValoresForaDaFaixaDaJanelaRecusados) {
    // Builds a budget with one stage holding the same item Itens times, so that each case can move
    // a single value past its limit.
    const auto Com = [](int64_t Bdi, int64_t Quantidade, int64_t Custo, std::size_t Itens = 1) {
        TOrcamento O;
        O.Obra = "Obra";
        O.Base = {"SP", "DESONERADO", "2024-03-01"};
        O.Bdi = Bdi;
        const TItemOrcamento Item{"00002", TTipoItemOrcamento::Insumo, "Cimento", "KG", Quantidade, Custo,
                                  O.Base};
        O.Etapas = {{"Etapa 1", std::vector<TItemOrcamento>(Itens, Item)}};
        return O;
    };
    // Each limit is tried one step outside, and the limits together in a single item are accepted.
    // Two such items are refused, although each one alone is valid, because the sum also has to
    // fit.
    const struct TCaso {
        const char* Nome;
        TOrcamento Orcamento;
        bool Aceito;
    } Casos[] = {
        {"bdi-negativo", Com(-1, EscalaQuantidade, 100), false},
        {"bdi-enorme", Com(MaximoBdi + 1, EscalaQuantidade, 100), false},
        {"quantidade-enorme", Com(2500, MaximaQuantidade + 1, 100), false},
        {"custo-negativo", Com(2500, EscalaQuantidade, -1), false},
        {"custo-enorme", Com(2500, EscalaQuantidade, MaximoCustoUnitario + 1), false},
        {"soma-estoura", Com(MaximoBdi, MaximaQuantidade, MaximoCustoUnitario, 2), false},
        {"limites", Com(MaximoBdi, MaximaQuantidade, MaximoCustoUnitario), true},
        {"zeros", Com(0, 0, 0), true},
    };
    for (const TCaso& C : Casos) {
        const std::string Arquivo = Caminho(std::string(C.Nome) + ".orcamento");
        const std::string Conteudo = TextoOrcamento(C.Orcamento);
        // Written directly, without SalvarOrcamento, so the case tests what opening does with
        // these values.
        Escrever(Arquivo, Conteudo);
        TOrcamento Lido = OrcamentoExemplo();
        std::string Mensagem;
        EXPECT_EQ(AbrirOrcamento(Arquivo, Lido, Mensagem), C.Aceito) << C.Nome;
        EXPECT_EQ(Ler(Arquivo), Conteudo) << C.Nome;
        if (C.Aceito) {
            EXPECT_EQ(Lido, C.Orcamento) << C.Nome;
            // An accepted file has no error message to compare, and its budget has replaced the
            // sample one.
            continue;
        }
        EXPECT_EQ(Mensagem,
                  "O arquivo \"" + Arquivo + "\" está incompleto ou corrompido e não pode ser aberto.");
        EXPECT_EQ(Lido, OrcamentoExemplo()) << C.Nome;
    }
}

TEST_F(ArquivoOrcamento, FalhaDeGravacaoDeixaOAntigo) {
    const std::string A = Caminho("obra.orcamento");
    std::string Mensagem;
    ASSERT_TRUE(SalvarOrcamento(OrcamentoExemplo(), A, Mensagem));
    const std::string Antes = Ler(A);
    // Differs from the saved budget, otherwise a write that went through would leave the same
    // bytes and the comparison would prove nothing.
    TOrcamento Outro = OrcamentoExemplo();
    Outro.Obra = "Outra";
    // Set only after the first save, which has to succeed for there to be an old file to preserve.
    DefinirFalhaGravacaoParaTestes(10);
    EXPECT_FALSE(SalvarOrcamento(Outro, A, Mensagem));
    EXPECT_FALSE(Mensagem.empty());
    EXPECT_EQ(Ler(A), Antes);
}

TEST_F(ArquivoOrcamento, CopiasDeRecuperacaoDeixadas) {
    const std::string Pasta = Caminho("recuperacao");
    // The test does not create this folder: the first recovery copy has to do it. The two Escrever
    // calls below depend on that, so they must come after it.
    std::string Mensagem;
    TOrcamento Novo = OrcamentoExemplo();
    Novo.Obra = "Nunca salvo";
    // An empty origin marks a budget that was never saved to a file.
    ASSERT_TRUE(GravarCopiaRecuperacao(Pasta + "/a.orcamento", Novo, "", Mensagem)) << Mensagem;
    ASSERT_TRUE(
        GravarCopiaRecuperacao(Pasta + "/b.orcamento", OrcamentoExemplo(), "/x/obra.orcamento", Mensagem));
    Escrever(Pasta + "/c.orcamento", "{\"formato\": \"tarvelindaro-orcamento-recuperacao\", \"ver");
    Escrever(Pasta + "/d.orcamento", TextoOrcamento(Novo)); // um orçamento comum não é cópia
    const auto Copias = CopiasDeixadas(Pasta);
    // Four files are in the folder, but the cut one and the ordinary budget are passed over
    // without stopping the listing. The copies come in the order a, b.
    ASSERT_EQ(Copias.size(), 2u);
    EXPECT_EQ(Copias[0].Orcamento, Novo);
    EXPECT_EQ(Copias[0].ArquivoOrigem, "");
    EXPECT_EQ(Copias[1].ArquivoOrigem, "/x/obra.orcamento");
    ApagarCopiaRecuperacao(Copias[0].Caminho);
    EXPECT_EQ(CopiasDeixadas(Pasta).size(), 1u);
    // A missing folder means no copies, not an error.
    EXPECT_TRUE(CopiasDeixadas(Caminho("nao-existe")).empty());
}

} // namespace
