// Importação da planilha mensal do SINAPI pelo executável real do serviço de demonstração e consultas
// ao catálogo importado pelas operações reais do cliente da API.

#include "PlanilhaSinapi.h"
#include "ServicoDemo.h"
#include "api/uApiCliente.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Codigo keeps -1 when no exit status was obtained: the temporary file could not be created, or
// the child was ended by a signal. Since the tests compare it with 0 or 1, both situations show up
// as failures and cannot pass for a refused import.
struct TExecucao {
    int Codigo = -1;
    std::string Saida; // saída padrão e de erro juntas
};

// Runs the service executable to its end and returns its exit code and text. Output goes to a
// temporary file instead of a pipe, so the child can write any amount without the parent having to
// read at the same time.
TExecucao ExecutarServico(const std::vector<std::string>& Argumentos) {
    char Modelo[] = "/tmp/sinapi-saida-XXXXXX";
    const int Fd = ::mkstemp(Modelo);
    TExecucao R;
    if (Fd < 0)
        return R;
    std::vector<std::string> Todos = {TARVELINDARO_SERVICO_DEMO_EXE};
    Todos.insert(Todos.end(), Argumentos.begin(), Argumentos.end());
    std::vector<char*> Argv;
    for (auto& A : Todos)
        Argv.push_back(A.data());
    // execv finds the end of the argument list by this null pointer.
    Argv.push_back(nullptr);
    const pid_t Pid = ::fork();
    // In the child, descriptors 1 and 2 share one open file and therefore one offset, so normal
    // and error output land in the order they were written. If execv returns, _exit ends the child
    // without running the exit handlers or flushing the buffers copied from the test process, and
    // 127 arrives in Codigo.
    if (Pid == 0) {
        ::dup2(Fd, 1);
        ::dup2(Fd, 2);
        ::execv(Argv[0], Argv.data());
        ::_exit(127);
    }
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
    ::close(Fd);
    // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal is
    // reported as -1.
    R.Codigo = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    // Reopening by name starts at the beginning of the file. The child has already been waited
    // for, so its text is complete here.
    std::ifstream F(Modelo);
    std::stringstream S;
    S << F.rdbuf();
    R.Saida = S.str();
    std::filesystem::remove(Modelo);
    return R;
}

// The process id keeps test processes running side by side out of each other's folders. Within one
// process the same name gives the same path, emptied again on each call; the loops that use "mes"
// and "erro" rely on this to start every case without an earlier catalogue.
std::string PastaNova(const std::string& Nome) {
    auto P = std::filesystem::temp_directory_path() / ("sinapi-" + Nome + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(P);
    std::filesystem::create_directories(P);
    return P.string();
}

// Os bytes de um arquivo.
std::string LerBytes(const std::string& Arquivo) {
    // Binary mode keeps the bytes exact, as the database comparison and the zip contents need. A
    // file that cannot be opened gives an empty string, not an error.
    std::ifstream F(Arquivo, std::ios::binary);
    std::stringstream S;
    S << F.rdbuf();
    return S.str();
}

// O .zip mensal com a planilha de Referência e as outras três pastas de trabalho; NomeReferencia com os
// bytes que ficam no zip (CP850 ou UTF-8, sem a marca de UTF-8).
bool EscreverPacoteMensal(const std::string& Zip, const std::string& Planilha,
                          const std::string& NomeReferencia, bool OutrosEmCp850) {
    const std::string Pasta = std::filesystem::path(Zip).parent_path().string();
    std::vector<TEntradaMensal> E;
    const std::string Outros[] = {"SINAPI_Família_e_Coeficiente_2025_02.xlsx",
                                  "SINAPI_Mão_de_Obra_2025_02.xlsx", "SINAPI_Manutenções_2025_02.xlsx"};
    // The three other workbooks all go through the same scratch path next to the zip, and that
    // file is deleted after the loop so that it does not stay in the test folder.
    for (const auto& Nome : Outros)
        E.push_back({OutrosEmCp850 ? EmCp850(Nome) : Nome,
                     PlanilhaAcessoria(Pasta + "/acessoria.xlsx", "planilha acessória")});
    // The Referência workbook becomes the second of four entries. An import that simply took the
    // first or the last entry would pick the wrong workbook and fail the tests.
    E.insert(E.begin() + 1, {NomeReferencia, LerBytes(Planilha)});
    std::filesystem::remove(Pasta + "/acessoria.xlsx");
    return EscreverZipMensal(Zip, E);
}

// Turns a state abbreviation into its position in UFsPlanilha, the index that PrecoPlanilha and
// ParcelaASPlanilha take. An unknown abbreviation gives the size of the list, one past the last
// valid index, so callers must pass one that is in it.
std::size_t Uf(const std::string& U) {
    return static_cast<std::size_t>(std::find(UFsPlanilha.begin(), UFsPlanilha.end(), U) -
                                    UFsPlanilha.begin());
}

// Rounds to two decimals, with halves going away from zero: 12.346 becomes 1234.6, then 1235, then
// 12.35. It serves for money and for percentages, and has to agree with the rounding in the
// service because results are compared as doubles.
double Centavos(double V) {
    return std::round(V * 100.0) / 100.0;
}

// The address and the CA file are settings of the client that outlast this call. They must be set
// before Entrar, which already talks to the service, and are cleared with empty strings when a
// test is done with its server.
void ApontarCliente(const TServicoDemo& S) {
    DefinirEnderecoServicoParaTestes(S.Endereco());
    DefinirCertificadosCAParaTestes(S.ArquivoCA());
}

// Logs in through the real client call and puts the token into the global Sessao. It returns void
// because ASSERT_TRUE needs that; a failed login marks the test as failed but leaves only this
// function, not the caller.
void Entrar() {
    std::string Token, Mensagem, Url;
    ASSERT_TRUE(AutenticarUsuario("demo@tarvelindaro.com.br", "demo1234", Token, Mensagem, Url)) << Mensagem;
    Sessao.Token = Token;
    Sessao.Email = "demo@tarvelindaro.com.br";
}

} // namespace

// Dois meses importados (o segundo de dentro do .zip mensal, nome em CP850) e o serviço servindo o banco.
class TSinapi : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so whatever the whole suite shares has
    // to be static. The tests only read this catalogue; one that changed it would affect the tests
    // after it.
    static inline std::string Pasta;
    static inline TExecucao Janeiro, Fevereiro;
    static inline std::unique_ptr<TServicoDemo> Servico;

    static void SetUpTestSuite() {
        // With SIGPIPE ignored, writing to a connection the other side has closed returns an error
        // instead of ending the test process. The setting stays for the rest of the process and is
        // inherited by the programs it starts.
        std::signal(SIGPIPE, SIG_IGN);
        Pasta = PastaNova("servico");
        const std::string Estado = Pasta + "/estado";
        const std::string Jan = Pasta + "/SINAPI_Referência_2025_01.xlsx";
        const std::string Fev = Pasta + "/SINAPI_Referência_2025_02.xlsx";
        // January is the standard workbook with no increase, so tests pass 0 as Acrescimo for that
        // month.
        ASSERT_TRUE(EscreverPlanilhaSinapi(Jan, PlanilhaPadrao()));
        // The 10 is the increase put into the February prices. Tests must pass the same 10 to
        // PrecoPlanilha for February values, which also lets them tell one month's prices from the
        // other's.
        ASSERT_TRUE(EscreverPlanilhaSinapi(Fev, PlanilhaPadrao(10, "02/2025")));
        // Uma cópia fica nos artefatos, para experimentar a importação à mão.
        if (const char* Artefatos = std::getenv("TARVELINDARO_ARTEFATOS")) {
            // The error code form of copy_file keeps a missing or unwritable artefact folder from
            // throwing, so the optional copy cannot stop the suite.
            std::error_code E;
            std::filesystem::copy_file(Jan, std::string(Artefatos) + "/SINAPI_Referência_2025_01.xlsx",
                                       std::filesystem::copy_options::overwrite_existing, E);
        }
        // Only the Referência name is in CP850 here; false leaves the other three in UTF-8.
        // PacoteMensalComNomeEmUtf8SemMarca covers the opposite mix.
        ASSERT_TRUE(EscreverPacoteMensal(Pasta + "/SINAPI-2025-02-formato-xlsx.zip", Fev,
                                         EmCp850("SINAPI_Referência_2025_02.xlsx"), false));
        // Without the loose February workbook, the second import can get its data only from inside
        // the zip.
        std::filesystem::remove(Fev);
        // Both imports use the same state folder, so the second adds a month to the catalogue made
        // by the first. Their results are kept and not checked here; SetUp checks them, so that a
        // failed import shows its output in each test.
        Janeiro = ExecutarServico({"--estado", Estado, "--importar", Jan});
        Fevereiro =
            ExecutarServico({"--estado", Estado, "--importar", Pasta + "/SINAPI-2025-02-formato-xlsx.zip"});
        // The service starts after both imports, on the folder whose "estado" subfolder they
        // filled, so it finds the two months when it opens the catalogue.
        Servico = std::make_unique<TServicoDemo>(std::vector<std::string>{}, Pasta);
    }
    static void TearDownTestSuite() {
        // The service object is destroyed before the folder is removed, so its files do not
        // disappear while it is still in use.
        Servico.reset();
        std::filesystem::remove_all(Pasta);
    }
    void SetUp() override {
        // These checks come before the client is pointed at the service. A failed assertion in
        // SetUp makes GoogleTest skip the test body, so no test queries a half-built catalogue.
        ASSERT_EQ(Janeiro.Codigo, 0) << Janeiro.Saida;
        ASSERT_EQ(Fevereiro.Codigo, 0) << Fevereiro.Saida;
        ASSERT_TRUE(Servico && Servico->Pronto()) << (Servico ? Servico->Saida() : "");
        ApontarCliente(*Servico);
        Entrar();
    }
    void TearDown() override {
        // Clears the client's global address, certificates and session, so that the next test
        // cannot reach this server or reuse its token by accident.
        DefinirEnderecoServicoParaTestes("");
        DefinirCertificadosCAParaTestes("");
        Sessao = TSessao{};
    }
};

TEST_F(TSinapi, ImportacaoMostraPorAbaOCabecalhoAsLinhasEAsColunas) {
    // Each fragment is searched for on its own, so their order in the output is not checked. The
    // counts fit together: CSD reads 6 rows and drops rows 15 and 16, leaving 4; Analítico reads
    // 14 and drops 23 and 24, leaving 12, which are the 4 compositions plus the 8 items of the
    // last fragment.
    for (const char* Trecho :
         {"Importando o mês 2025-01", "ISD: cabeçalho na linha 10; 4 linhas lidas, 4 mantidas",
          "ICD: cabeçalho na linha 10;", "ISE: cabeçalho na linha 10;",
          "classificação=A, código=B, descrição=C, unidade=D, origem do preço=E, 27 UFs com preço (F a AF)",
          // As siglas das UFs estão na linha 9, mescladas sobre os pares Custo / %AS.
          "CSD: cabeçalho na linha 10; 6 linhas lidas, 4 mantidas; colunas: grupo=A, código=B, "
          "descrição=C, unidade=D, 27 UFs com preço (E a BE), 27 UFs com %AS",
          // O código da fórmula dá 0 na linha 15 e repete 87292 na 16: erros da linha, fora do catálogo.
          "2 linhas com código inválido (0, vazio ou repetido), fora do catálogo: 15, 16",
          "Analítico: cabeçalho na linha 10; 14 linhas lidas, 12 mantidas",
          // A composição aberta de novo no fim do Analítico e o seu item ficam fora.
          "2 linhas com código inválido (0, vazio ou repetido), fora do catálogo: 23, 24",
          "Analítico: ciclo entre composições (90000 → 90001 → 90000)", "Mês 2025-01 importado em",
          "4 insumos, 4 composições, 8 itens analíticos."})
        EXPECT_NE(Janeiro.Saida.find(Trecho), std::string::npos) << Trecho << "\n" << Janeiro.Saida;
    // Das quatro pastas de trabalho do zip, a de Referência; o nome em CP850 sai em UTF-8.
    EXPECT_NE(Fevereiro.Saida.find("Planilha dentro do zip: SINAPI_Referência_2025_02.xlsx"),
              std::string::npos)
        << Fevereiro.Saida;
    EXPECT_NE(Fevereiro.Saida.find("Mês 2025-02 importado"), std::string::npos) << Fevereiro.Saida;
    // This text appears in the service output when it starts on an imported catalogue.
    // RecusaNumaPastaNovaNaoDeixaBanco relies on its absence to recognise the invented one.
    EXPECT_NE(Servico->Saida().find("Catálogo: "), std::string::npos);
}

TEST_F(TSinapi, ReferenciasSaoOsMesesImportados) {
    TJson J;
    std::string M;
    ASSERT_TRUE(ObterReferencias(J, M)) << M;
    // The comparison covers order as well as content: the newest month comes first.
    EXPECT_EQ(J["referencias"], TJson::parse(R"(["2025-02-01", "2025-01-01"])"));
}

// Preços de um insumo numa UF e num mês, pela consulta de detalhe do cliente.
struct TCasoInsumo {
    // An empty Mes sends the query without a month, and the answer is then expected to come from
    // the newest one, 2025-02-01.
    std::string Codigo, Estado, Mes;
    std::string Nome, Unidade, Tipo, Origem;
    // Base and Acrescimo are the inputs for PrecoPlanilha, not final prices. Acrescimo has to
    // match the month that answers: 0 for January, 10 for February, including the case with an
    // empty Mes.
    double Base, Acrescimo;
    // When true, all three prices must be null, and Base and Acrescimo do not enter the price
    // check.
    bool SemPreco;
};

TEST_F(TSinapi, InsumoDaPlanilhaComOsPrecosDosTresRegimes) {
    const std::string Areia = "AREIA MEDIA - POSTO JAZIDA/FORNECEDOR (RETIRADO NA JAZIDA, SEM TRANSPORTE)";
    // A "Origem de Preço" chega em palavras, não na sigla da planilha.
    const std::vector<TCasoInsumo> Casos = {
        {"370", "SP", "2025-01-01", Areia, "M3", "MATERIAL", "Coletado", 100.25, 0, false},
        {"370", "AC", "", Areia, "M3", "MATERIAL", "Coletado", 100.25, 10, false},
        {"1379", "TO", "2025-01-01", "CIMENTO PORTLAND COMPOSTO CP II-32", "KG", "MATERIAL",
         "Atribuído de São Paulo", 0.75, 0, false},
        {"1379", "AC", "2025-01-01", "CIMENTO PORTLAND COMPOSTO CP II-32", "KG", "MATERIAL",
         "Atribuído de São Paulo", 0.75, 0, true},
        {"4750", "RJ", "2025-01-01", "PEDREIRO (HORISTA)", "H", "MÃO DE OBRA",
         "Coeficiente de representatividade", 1220.5, 0, false},
        {"4750", "RJ", "2025-02-01", "PEDREIRO (HORISTA)", "H", "MÃO DE OBRA",
         "Coeficiente de representatividade", 1220.5, 10, false},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Codigo + " " + C.Estado + " " + C.Mes);
        TJson J;
        std::string M;
        ASSERT_TRUE(ConsultarInsumo(C.Codigo, C.Estado, C.Mes, J, M)) << M;
        ASSERT_EQ(J["dados"].size(), 1u) << J.dump();
        const TJson& L = J["dados"][0];
        EXPECT_EQ(L["codigo"], C.Codigo);
        EXPECT_EQ(L["nome"], C.Nome);
        EXPECT_EQ(L["unidade"], C.Unidade);
        EXPECT_EQ(L["tipo"], C.Tipo);
        EXPECT_EQ(L["origem_preco"], C.Origem);
        EXPECT_EQ(L["data_referencia"], C.Mes.empty() ? "2025-02-01" : C.Mes);
        // The position in this array is also the regime number given to PrecoPlanilha: 0 não
        // desonerado, 1 desonerado, 2 sem encargos. Reordering the names would compare each price
        // with another regime's.
        const char* Membros[] = {"preco_naodesonerado", "preco_desonerado", "preco_semencargos"};
        for (int R = 0; R < 3; ++R) {
            if (C.SemPreco)
                EXPECT_TRUE(L[Membros[R]].is_null()) << Membros[R];
            else
                EXPECT_DOUBLE_EQ(L[Membros[R]].get<double>(),
                                 PrecoPlanilha(C.Base, Uf(C.Estado), R, C.Acrescimo))
                    << Membros[R];
        }
        // January is the first month imported, so it has no earlier month to compare with.
        // February, asked for by date or by an empty month, must point back to January.
        if (C.Mes == "2025-01-01") {
            EXPECT_TRUE(L["data_referencia_anterior"].is_null());
        } else {
            EXPECT_EQ(L["data_referencia_anterior"], "2025-01-01");
            // The variation is worked out from the two prices of the desonerado regime and then
            // rounded to two decimals, as the service must do. It is not taken to be exactly 10,
            // since it depends on the prices actually stored.
            const double Agora = PrecoPlanilha(C.Base, Uf(C.Estado), 1, C.Acrescimo);
            const double Antes = PrecoPlanilha(C.Base, Uf(C.Estado), 1, 0);
            EXPECT_DOUBLE_EQ(L["variacao_preco_percentual_desonerado"].get<double>(),
                             Centavos((Agora / Antes - 1) * 100));
        }
    }
    // An imported item has no picture, so the client call has to report failure.
    std::string Bytes;
    EXPECT_FALSE(BaixarImagemInsumo("370", Bytes));
}

// A busca é a do catálogo inventado: todas as palavras, em qualquer ordem, sem caixa nem acento, e um
// texto só de dígitos acha o código sem os zeros à esquerda.
TEST_F(TSinapi, BuscaPorNomeComoNoCatalogoInventado) {
    // An empty term lists all 4 items. "areia cimento" finds none because both words must be in
    // the same item. "%" and "_" are wildcards in an SQL LIKE; they must be taken literally, or
    // each would match all four items.
    const std::vector<std::pair<std::string, std::size_t>> Insumos = {{"", 4},
                                                                      {"areia", 1},
                                                                      {"PORTLAND", 1},
                                                                      {"horista", 1},
                                                                      {"bloco vazado", 1},
                                                                      {"VAZADO cerâmico", 1},
                                                                      {"vedacao bloco 19", 1},
                                                                      {"areia cimento", 0},
                                                                      {"0370", 1},
                                                                      {"4750", 1},
                                                                      {"%", 0},
                                                                      {"_", 0}};
    for (const auto& [Termo, Total] : Insumos) {
        TJson J;
        std::string M;
        // Page 1 with 20 rows per page holds the whole catalogue of 4, so the number of rows
        // returned must equal the total.
        ASSERT_TRUE(ConsultarInsumos(Termo, "SP", "TODOS", "", 1, 20, J, M, false)) << M;
        EXPECT_EQ(J["total_resultados"], Total) << Termo;
        EXPECT_EQ(J["dados"].size(), Total) << Termo;
    }
    const std::vector<std::pair<std::string, std::size_t>> Composicoes = {
        {"argamassa", 1}, {"emboço ARGAMASSA betoneira", 1}, {"ciclo composicao", 2}, {"", 4}, {"87292", 1}};
    for (const auto& [Termo, Total] : Composicoes) {
        TJson J;
        std::string M;
        ASSERT_TRUE(ConsultarComposicoes(Termo, "SP", "TODOS", "", 1, 20, J, M)) << M;
        EXPECT_EQ(J["total_resultados"], Total) << Termo;
    }
    TJson Pagina;
    std::string M;
    // Four items at 2 per page make 2 pages. Page 2 therefore starts with the third item in the
    // service's order, which is 4750, and holds 2 rows.
    ASSERT_TRUE(ConsultarInsumos("", "SP", "TODOS", "", 2, 2, Pagina, M, false)) << M;
    EXPECT_EQ(Pagina["total_paginas"], 2);
    ASSERT_EQ(Pagina["dados"].size(), 2u);
    EXPECT_EQ(Pagina["dados"][0]["codigo"], "4750");
}

// Participação da mão de obra pelo Analítico, com os preços da UF no regime: a parte do custo explodido
// que cai nos insumos "MÃO DE OBRA". Regime 0 é o não desonerado, 1 o desonerado.
double MaoObra87292(std::size_t U, int Regime, double Acrescimo) {
    // The factors are the coefficients of 87292: 10.5 of 4750, 1.1 of 370 and 250 of 1379. With
    // the plain base prices, labour would be 10.5 × 1220.5 = 12815.25 and the total 110.275 +
    // 187.5 + 12815.25 = 13113.025, giving 97.73 %. The real figures differ because PrecoPlanilha
    // also depends on state, regime and increase.
    const double Mao = 10.5 * PrecoPlanilha(1220.5, U, Regime, Acrescimo);
    const double Total = 1.1 * PrecoPlanilha(100.25, U, Regime, Acrescimo) +
                         250 * PrecoPlanilha(0.75, U, Regime, Acrescimo) + Mao;
    return Centavos(Mao / Total * 100);
}

TEST_F(TSinapi, ComposicaoComPrecosMaoDeObraCalculadaEItensAnaliticos) {
    TJson J;
    std::string M;
    ASSERT_TRUE(ConsultarComposicao("87292", "SP", "TODOS", "2025-01-01", J, M)) << M;
    // A composition's code is a JSON number, while an input's code is a string such as "370". The
    // comparisons are type-sensitive, so the two forms cannot be swapped.
    EXPECT_EQ(J["codigo"], 87292);
    EXPECT_EQ(J["nome"], "ARGAMASSA TRAÇO 1:2:8 PARA EMBOÇO, PREPARO MECÂNICO COM BETONEIRA 400 L");
    EXPECT_EQ(J["unidade"], "M3");
    EXPECT_EQ(J["grupo"], "ARGAMASSAS");
    EXPECT_EQ(J["estado"], "SP");
    // 500 is the base price of this composition in the test workbook. Its own price comes from
    // there and is not the sum of the items below.
    EXPECT_DOUBLE_EQ(J["preco_naodesonerado"].get<double>(), PrecoPlanilha(500, Uf("SP"), 0, 0));
    EXPECT_DOUBLE_EQ(J["preco_desonerado"].get<double>(), PrecoPlanilha(500, Uf("SP"), 1, 0));
    EXPECT_DOUBLE_EQ(J["preco_semencargos"].get<double>(), PrecoPlanilha(500, Uf("SP"), 2, 0));
    EXPECT_DOUBLE_EQ(J["percentual_mao_obra_naodesonerado"].get<double>(), MaoObra87292(Uf("SP"), 0, 0));
    EXPECT_DOUBLE_EQ(J["percentual_mao_obra_desonerado"].get<double>(), MaoObra87292(Uf("SP"), 1, 0));
    // Guards against the %AS of the workbook being served as the labour share: the share must
    // differ from it.
    EXPECT_NE(J["percentual_mao_obra_naodesonerado"].get<double>(), ParcelaASPlanilha(Uf("SP")));
    const TJson Itens = J["itens"];
    ASSERT_EQ(Itens.size(), 3u) << J.dump();
    // Code, coefficient and base price of each item, in the order the items must be returned. This
    // differs from the order in the exploded list, so the two expectations are not
    // interchangeable.
    const std::vector<std::tuple<std::string, double, double>> Esperados = {
        {"370", 1.1, 100.25}, {"1379", 250, 0.75}, {"4750", 10.5, 1220.5}};
    for (std::size_t I = 0; I < 3; ++I) {
        const auto& [Codigo, Quantidade, Base] = Esperados[I];
        EXPECT_EQ(Itens[I]["tipo"], "INSUMO");
        EXPECT_EQ(Itens[I]["codigo"], Codigo);
        EXPECT_DOUBLE_EQ(Itens[I]["quantidade"].get<double>(), Quantidade);
        EXPECT_DOUBLE_EQ(Itens[I]["preco_desonerado"].get<double>(), PrecoPlanilha(Base, Uf("SP"), 1, 0));
    }
    // The item carries a shorter name than the catalogue entry for 370, which
    // InsumoDaPlanilhaComOsPrecosDosTresRegimes expects in full.
    EXPECT_EQ(Itens[0]["nome"], "AREIA MEDIA");
    EXPECT_EQ(Itens[0]["unidade"], "M3");

    // No AC o cimento não tem preço coletado: a participação fica ausente.
    ASSERT_TRUE(ConsultarComposicao("87292", "AC", "TODOS", "", J, M)) << M;
    // One missing price makes the total cost unknown. A share computed from the other inputs would
    // look valid but be too high, so null is required for both regimes.
    EXPECT_TRUE(J["percentual_mao_obra_naodesonerado"].is_null()) << J.dump();
    EXPECT_TRUE(J["percentual_mao_obra_desonerado"].is_null()) << J.dump();

    // O código 0 da fórmula nunca vira composição.
    EXPECT_FALSE(ConsultarComposicao("0", "SP", "TODOS", "", J, M));
    // A well-formed code that is not in the workbook must be refused just like 0.
    EXPECT_FALSE(ConsultarComposicao("99999", "SP", "TODOS", "", J, M));
}

// O %AS fica no banco, à parte: é um fato da planilha, não a mão de obra.
TEST_F(TSinapi, ParcelaASGuardadaAParte) {
    // The connection is read-only, so this test cannot alter the database that the running service
    // and the other tests share.
    sqlite3* Db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2((Pasta + "/estado/catalogo-sinapi.db").c_str(), &Db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* S = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(Db,
                           "SELECT uf, as_nao_desonerado, as_desonerado, as_sem_encargos, mo_nao_desonerado "
                           "FROM precos_composicao WHERE mes = '2025-01-01' AND codigo = 87292 "
                           "AND uf IN ('AC', 'SP') ORDER BY uf",
                           -1, &S, nullptr),
        SQLITE_OK);
    int Linhas = 0;
    while (sqlite3_step(S) == SQLITE_ROW) {
        // SQLite owns the returned text and may discard it on the next step, so it is copied into
        // a string at once.
        const std::string U = reinterpret_cast<const char*>(sqlite3_column_text(S, 0));
        SCOPED_TRACE(U);
        // Columns 1 to 3 are the %AS of the three regimes. The expected value depends on the state
        // alone, so all three must be equal.
        for (int C = 1; C <= 3; ++C)
            EXPECT_DOUBLE_EQ(sqlite3_column_double(S, C), ParcelaASPlanilha(Uf(U)));
        // Only SP can be checked here. AC has no cement price and so no labour share, and
        // sqlite3_column_double reads a NULL as 0.
        if (U == "SP") {
            EXPECT_DOUBLE_EQ(sqlite3_column_double(S, 4), MaoObra87292(Uf("SP"), 0, 0));
        }
        ++Linhas;
    }
    // Without this count, a query that returned no rows would skip the loop and pass unchecked.
    EXPECT_EQ(Linhas, 2);
    // The statement must be finalized first; sqlite3_close refuses to close a connection that
    // still has open statements.
    sqlite3_finalize(S);
    sqlite3_close(Db);
}

// Custo 0 ou "SEM CUSTO" é preço ausente, como um insumo em branco: nulo, nunca R$ 0,00.
TEST_F(TSinapi, CustoZeroOuSemCustoEhPrecoAusente) {
    for (const char* Estado : {"AC", "AL"}) {
        SCOPED_TRACE(Estado);
        TJson J;
        std::string M;
        ASSERT_TRUE(ConsultarComposicao("87878", Estado, "TODOS", "2025-01-01", J, M)) << M;
        for (const char* Membro : {"preco_naodesonerado", "preco_desonerado", "preco_semencargos"})
            EXPECT_TRUE(J[Membro].is_null()) << Membro << " " << J.dump();
        // The missing price does not hide the composition: its two analytic items are still
        // listed.
        ASSERT_EQ(J["itens"].size(), 2u);
    }
    TJson J;
    std::string M;
    ASSERT_TRUE(ConsultarComposicao("87878", "AC", "TODOS", "", J, M)) << M;
    EXPECT_EQ(J["itens"][0]["tipo"], "COMPOSICAO");
    EXPECT_EQ(J["itens"][0]["codigo"], 87292);
    EXPECT_DOUBLE_EQ(J["itens"][0]["quantidade"].get<double>(), 0.0042);
    // The second argument, 0, is the index of AC. With no month given, the February increase of 10
    // applies. An item that is itself a composition carries that composition's own price, base
    // 500.
    EXPECT_DOUBLE_EQ(J["itens"][0]["preco_naodesonerado"].get<double>(), PrecoPlanilha(500, 0, 0, 10));
    ASSERT_TRUE(ConsultarComposicao("87878", "SP", "TODOS", "", J, M)) << M;
    // The same composition does have a price in SP, so a missing price belongs to one state and
    // not to the composition as a whole.
    EXPECT_DOUBLE_EQ(J["preco_naodesonerado"].get<double>(), PrecoPlanilha(10, Uf("SP"), 0, 10));
}

TEST_F(TSinapi, ExplodidaMultiplicaOsCoeficientesEOTotalSomaAsLinhas) {
    TJson J;
    std::string M;
    ASSERT_TRUE(ConsultarComposicaoExplodida("87878", "SP", "NAO_DESONERADO", "2025-01-01", J, M)) << M;
    // 87878 uses 0.0042 of 87292 plus 0.1 of 4750 directly. This gives 250 × 0.0042 = 1.05 of
    // 1379, 1.1 × 0.0042 = 0.00462 of 370, and 10.5 × 0.0042 + 0.1 = 0.1441 of 4750. The input
    // reached by two paths must appear as a single line with its quantities added.
    const std::vector<std::tuple<std::string, double, double, std::string>> Esperados = {
        {"1379", 250 * 0.0042, 0.75, "MATERIAL"},
        {"370", 1.1 * 0.0042, 100.25, "MATERIAL"},
        {"4750", 10.5 * 0.0042 + 0.1, 1220.5, "MÃO DE OBRA"}};
    ASSERT_EQ(J["insumos"].size(), Esperados.size()) << J.dump();
    double Soma = 0;
    for (std::size_t I = 0; I < Esperados.size(); ++I) {
        const auto& [Codigo, Quantidade, Base, Tipo] = Esperados[I];
        const TJson& L = J["insumos"][I];
        EXPECT_EQ(L["codigo"], Codigo);
        // Products and sums of doubles may differ in the last bits depending on the order of the
        // operations, so the quantity gets a tiny tolerance instead of an exact comparison.
        EXPECT_NEAR(L["quantidade"].get<double>(), Quantidade, 1e-12) << Codigo;
        const double Unitario = PrecoPlanilha(Base, Uf("SP"), 0, 0);
        EXPECT_DOUBLE_EQ(L["preco_unitario"].get<double>(), Unitario) << Codigo;
        // The quantity enters unrounded and only the product is rounded. At the base price, 0.1441
        // × 1220.5 = 175.87505 becomes 175.88.
        EXPECT_DOUBLE_EQ(L["valor_total"].get<double>(), Centavos(L["quantidade"].get<double>() * Unitario));
        EXPECT_EQ(L["tipo_insumo"], Tipo);
        EXPECT_EQ(L["tipo"], "INSUMO");
        // Adds the values already rounded per line. Rounding just once at the end could differ by
        // a cent from what a reader gets by adding the displayed lines.
        Soma += L["valor_total"].get<double>();
    }
    // O rodapé "Custo total dos insumos" é a soma das linhas mostradas.
    EXPECT_DOUBLE_EQ(J["valor_total"].get<double>(), Centavos(Soma));
}

TEST_F(TSinapi, CicloNaArvoreAnaliticaNaoTrava) {
    const auto Inicio = std::chrono::steady_clock::now();
    TJson J;
    std::string M;
    // 90000 -> 90001 -> 90000: o ramo que volta ao caminho não é descido de novo (e a importação o relata).
    ASSERT_TRUE(ConsultarComposicaoExplodida("90000", "SP", "DESONERADO", "", J, M)) << M;
    // The answer must still hold input 370 with quantity 1. Going round the cycle again would add
    // more of it to the total.
    ASSERT_EQ(J["insumos"].size(), 1u) << J.dump();
    EXPECT_EQ(J["insumos"][0]["codigo"], "370");
    EXPECT_DOUBLE_EQ(J["insumos"][0]["quantidade"].get<double>(), 1.0);
    ASSERT_TRUE(ConsultarComposicaoExplodida("90001", "SP", "DESONERADO", "", J, M)) << M;
    ASSERT_EQ(J["insumos"].size(), 1u) << J.dump();
    // Starting from the other composition of the cycle, 370 totals 3, again counted for a single
    // pass.
    EXPECT_DOUBLE_EQ(J["insumos"][0]["quantidade"].get<double>(), 3.0);
    ASSERT_TRUE(ConsultarComposicao("90000", "SP", "TODOS", "", J, M)) << M;
    // A composition in a cycle has no labour share, although the explosion above still lists its
    // input.
    EXPECT_TRUE(J["percentual_mao_obra_desonerado"].is_null());
    EXPECT_LT(std::chrono::steady_clock::now() - Inicio, std::chrono::seconds(10));
}

TEST_F(TSinapi, HistoricoTemUmPontoPorMesImportado) {
    struct TCaso {
        std::string Codigo, Tipo;
        double Base;
    };
    // Tipo selects the kind of history asked for, and Base is the workbook price behind it, the
    // same as in the detail tests.
    for (const TCaso& C : {TCaso{"370", "insumo", 100.25}, TCaso{"87292", "composicao", 500}}) {
        TJson J;
        std::string M;
        ASSERT_TRUE(ConsultarHistorico(C.Codigo, "SP", C.Tipo, "1y", J, M)) << M;
        const TJson& H = J["historico"];
        ASSERT_EQ(H.size(), 2u) << J.dump();
        char Esperado[32];
        // Mes serves both as position and as source of the increase: 0 × 10 = 0 for January and 1
        // × 10 = 10 for February. The history runs from oldest to newest, the reverse of the list
        // of references.
        for (int Mes = 0; Mes < 2; ++Mes) {
            EXPECT_EQ(H[Mes]["data"], Mes == 0 ? "2025-01-01" : "2025-02-01");
            // History prices arrive as text with two decimals, unlike the numbers in the detail
            // queries, so the expected value is formatted the same way before comparing.
            std::snprintf(Esperado, sizeof Esperado, "%.2f", PrecoPlanilha(C.Base, Uf("SP"), 1, Mes * 10));
            EXPECT_EQ(H[Mes]["preco_desonerado"], Esperado);
            std::snprintf(Esperado, sizeof Esperado, "%.2f", PrecoPlanilha(C.Base, Uf("SP"), 0, Mes * 10));
            EXPECT_EQ(H[Mes]["preco_naodesonerado"], Esperado);
        }
        // The shorter period must cut the list to one point, which shows that the period is
        // applied and not ignored.
        ASSERT_TRUE(ConsultarHistorico(C.Codigo, "SP", C.Tipo, "1m", J, M)) << M;
        EXPECT_EQ(J["historico"].size(), 1u);
    }
}

// Os meses que o serviço serve a partir da pasta de estado: vazio quando ele não inicia.
std::vector<std::string> MesesServidos(const std::string& Pasta, std::string& Saida) {
    // The service lives only as long as this call; its destructor runs on return, after which the
    // caller may delete the folder.
    TServicoDemo Servico({}, Pasta);
    // The output is copied before the readiness check, so the caller can show it even when the
    // result is empty.
    Saida = Servico.Saida();
    std::vector<std::string> R;
    if (!Servico.Pronto())
        return R;
    ApontarCliente(Servico);
    Entrar();
    TJson J;
    std::string M;
    if (ObterReferencias(J, M))
        for (const auto& Mes : J["referencias"])
            R.push_back(Mes.get<std::string>());
    // Only this path needs the reset. The early return above happens before the client settings
    // are touched.
    DefinirEnderecoServicoParaTestes("");
    DefinirCertificadosCAParaTestes("");
    Sessao = TSessao{};
    return R;
}

// Uma importação só, numa pasta própria, sem serviço.
TEST(TImportacaoSinapi, ReimportarOMesmoMesSubstituiOsPrecos) {
    const std::string Pasta = PastaNova("reimportar");
    const std::string Arquivo = Pasta + "/SINAPI_Referência_2025_03.xlsx";
    ASSERT_TRUE(EscreverPlanilhaSinapi(Arquivo, PlanilhaPadrao(0, "03/2025")));
    ASSERT_EQ(ExecutarServico({"--estado", Pasta + "/estado", "--importar", Arquivo}).Codigo, 0);
    // The second workbook has the same path and month but an increase of 5 instead of 0, so a
    // price left over from the first import can be told from a new one.
    ASSERT_TRUE(EscreverPlanilhaSinapi(Arquivo, PlanilhaPadrao(5, "03/2025")));
    const TExecucao Segunda = ExecutarServico({"--estado", Pasta + "/estado", "--importar", Arquivo});
    ASSERT_EQ(Segunda.Codigo, 0) << Segunda.Saida;
    {
        // The inner block ends the service before the folder is removed at the end of the test.
        TServicoDemo Servico({}, Pasta);
        ASSERT_TRUE(Servico.Pronto()) << Servico.Saida();
        ApontarCliente(Servico);
        Entrar();
        TJson J;
        std::string M;
        ASSERT_TRUE(ObterReferencias(J, M)) << M;
        EXPECT_EQ(J["referencias"], TJson::parse(R"(["2025-03-01"])"));
        ASSERT_TRUE(ConsultarInsumo("370", "SP", "", J, M)) << M;
        EXPECT_DOUBLE_EQ(J["dados"][0]["preco_desonerado"].get<double>(),
                         PrecoPlanilha(100.25, Uf("SP"), 1, 5));
        ASSERT_TRUE(ConsultarInsumos("", "SP", "TODOS", "", 1, 20, J, M, false)) << M;
        // Still 4 and not 8: importing the month again must not add a second copy of its items.
        EXPECT_EQ(J["total_resultados"], 4);
        DefinirEnderecoServicoParaTestes("");
        DefinirCertificadosCAParaTestes("");
        Sessao = TSessao{};
    }
    std::filesystem::remove_all(Pasta);
}

// O mês vem do bloco de título ("Mês de Referência"); o nome do arquivo é a reserva; os dois discordando
// param a importação; --mes passa por cima dos dois.
TEST(TImportacaoSinapi, MesDoBlocoDeTituloContraONomeDoArquivo) {
    // Titulo goes into the workbook as MM/AAAA, Opcao is the value for --mes and is left out when
    // empty, and Mes is the date the service must list afterwards.
    struct TCaso {
        const char* Nome;
        std::string Titulo, Arquivo, Opcao;
        std::string Mes; // vazio: recusada
        std::string Trecho;
    };
    const std::vector<TCaso> Casos = {
        {"título e nome iguais", "03/2025", "SINAPI_Referência_2025_03.xlsx", "", "2025-03-01",
         "Mês 2025-03 importado"},
        {"só o título", "03/2025", "planilha.xlsx", "", "2025-03-01", "Mês 2025-03 importado"},
        {"só o nome", "", "SINAPI_Referência_2025_04.xlsx", "", "2025-04-01", "Mês 2025-04 importado"},
        {"título e nome discordam", "02/2025", "SINAPI_Referência_2025_03.xlsx", "", "",
         "O bloco de título diz o mês de referência 2025-02, mas o nome do arquivo diz 2025-03"},
        {"--mes passa por cima", "02/2025", "SINAPI_Referência_2025_03.xlsx", "2025-05", "2025-05-01",
         "Mês 2025-05 importado"},
        {"nem título nem nome", "", "planilha.xlsx", "", "", "informe-o com --mes AAAA-MM"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Nome);
        const std::string Pasta = PastaNova("mes");
        ASSERT_TRUE(EscreverPlanilhaSinapi(Pasta + "/" + C.Arquivo, PlanilhaPadrao(0, C.Titulo)));
        std::vector<std::string> Args = {"--estado", Pasta + "/estado", "--importar",
                                         Pasta + "/" + C.Arquivo};
        if (!C.Opcao.empty())
            Args.insert(Args.end(), {"--mes", C.Opcao});
        const TExecucao R = ExecutarServico(Args);
        // A refused import must end with code 1 exactly. The -1 of a crash or the 127 of a failed
        // start does not count as a refusal.
        EXPECT_EQ(R.Codigo, C.Mes.empty() ? 1 : 0) << R.Saida;
        EXPECT_NE(R.Saida.find(C.Trecho), std::string::npos) << C.Trecho << "\n" << R.Saida;
        // The message alone does not prove what was stored, so the service is started on the
        // result and must list this one month and no other.
        if (!C.Mes.empty()) {
            std::string Saida;
            EXPECT_EQ(MesesServidos(Pasta, Saida), std::vector<std::string>{C.Mes}) << Saida;
        }
        std::filesystem::remove_all(Pasta);
    }
}

// O .zip mensal com o nome da planilha de Referência em UTF-8 sem a marca do zip (e os outros em CP850).
TEST(TImportacaoSinapi, PacoteMensalComNomeEmUtf8SemMarca) {
    const std::string Pasta = PastaNova("zip-utf8");
    // The file on disk has a neutral name, so the Referência name expected in the output can come
    // only from the zip entry.
    const std::string Planilha = Pasta + "/ref.xlsx";
    ASSERT_TRUE(EscreverPlanilhaSinapi(Planilha, PlanilhaPadrao(0, "02/2025")));
    const std::string Zip = Pasta + "/SINAPI-2025-02-formato-xlsx.zip";
    // With true, the other three names are in CP850 while this one is in UTF-8. The encoding
    // therefore has to be worked out for each name and not once for the whole zip.
    ASSERT_TRUE(EscreverPacoteMensal(Zip, Planilha, "SINAPI_Referência_2025_02.xlsx", true));
    const TExecucao R = ExecutarServico({"--estado", Pasta + "/estado", "--importar", Zip});
    EXPECT_EQ(R.Codigo, 0) << R.Saida;
    EXPECT_NE(R.Saida.find("Planilha dentro do zip: SINAPI_Referência_2025_02.xlsx"), std::string::npos)
        << R.Saida;
    EXPECT_NE(R.Saida.find("Mês 2025-02 importado"), std::string::npos) << R.Saida;
    std::filesystem::remove_all(Pasta);
}

// O que não se mapeia para a importação com uma mensagem que nomeia a aba, os textos vistos e o procurado.
struct TCasoErro {
    // Alterar receives a fresh standard workbook and spoils one thing in it before it is written
    // to Arquivo. Every text in Trechos must then appear in the output.
    const char* Nome;
    std::function<void(TPlanilhaSinapi&)> Alterar;
    std::string Arquivo;
    std::vector<std::string> Trechos;
};

// The list is built on the first call and then shared by both refusal tests, one with an empty
// state folder and one with a filled one. A case added here runs in both, so it must be refused in
// either situation.
const std::vector<TCasoErro>& CasosDeRecusa() {
    static const std::vector<TCasoErro> Casos = {
        {"cabeçalho renomeado",
         [](TPlanilhaSinapi& P) { P.TextoDescricaoInsumo = "Nome do Insumo"; },
         "SINAPI_Referência_2025_01.xlsx",
         {"Aba \"ISD\": não achei a linha de cabeçalho nas primeiras 60 linhas",
          "\"Classificação\", \"Código do\nInsumo\", \"Nome do Insumo\", \"Unidade\", \"Origem de\nPreço\"",
          "descrição (\"Descrição do Insumo\")"}},
        {"aba ausente",
         [](TPlanilhaSinapi& P) { P.SemAbaCSE = true; },
         "SINAPI_Referência_2025_01.xlsx",
         {"A planilha não tem a aba \"CSE\" (composições sem encargos)",
          "Abas vistas: \"Menu\", \"Busca\", \"ISD\", \"ICD\", \"ISE\", \"CSD\", \"CCD\", \"Analítico\", "
          "\"Analítico com Custo\""}},
        {"mês do título contra o do nome",
         [](TPlanilhaSinapi& P) { P.MesTitulo = "12/2024"; },
         "SINAPI_Referência_2025_01.xlsx",
         {"diz o mês de referência 2024-12"}},
        {"descrição maior que qualquer descrição real",
         [](TPlanilhaSinapi& P) { P.Insumos[1].Nome = std::string(5000, 'A'); },
         "SINAPI_Referência_2025_01.xlsx",
         {"Aba \"ISD\", linha ", ": descrição com 5000 bytes (o limite é 4096)."}},
    };
    return Casos;
}

// Numa pasta sem catálogo: a recusa não deixa arquivo nenhum (nem um banco vazio) e o serviço inicia
// no catálogo inventado.
TEST(TImportacaoSinapi, RecusaNumaPastaNovaNaoDeixaBanco) {
    for (const auto& C : CasosDeRecusa()) {
        SCOPED_TRACE(C.Nome);
        const std::string Pasta = PastaNova("erro");
        TPlanilhaSinapi P = PlanilhaPadrao();
        C.Alterar(P);
        ASSERT_TRUE(EscreverPlanilhaSinapi(Pasta + "/" + C.Arquivo, P));
        const TExecucao R =
            ExecutarServico({"--estado", Pasta + "/estado", "--importar", Pasta + "/" + C.Arquivo});
        EXPECT_EQ(R.Codigo, 1) << R.Saida;
        for (const auto& T : C.Trechos)
            EXPECT_NE(R.Saida.find(T), std::string::npos) << T << "\n" << R.Saida;
        // If the import never created the state folder, the error code form gives an empty
        // iteration instead of an exception, and that counts as a pass. Any entry found is
        // reported by name.
        std::error_code E;
        for (const auto& Arquivo : std::filesystem::directory_iterator(Pasta + "/estado", E))
            ADD_FAILURE() << "sobrou " << Arquivo.path();
        std::string Saida;
        // The invented catalogue also has reference months, so a non-empty list shows that the
        // service started and answered; the next check shows that it is not using an imported
        // catalogue.
        EXPECT_FALSE(MesesServidos(Pasta, Saida).empty()) << Saida;
        EXPECT_EQ(Saida.find("Catálogo: "), std::string::npos) << Saida;
        std::filesystem::remove_all(Pasta);
    }
}

// Por cima de um catálogo que já existe, recusando o mesmo mês: o banco continua com todos os meses e
// os preços de antes, e o serviço inicia nele.
TEST(TImportacaoSinapi, RecusaPorCimaDeUmCatalogoMantemTodosOsMeses) {
    const std::string Pasta = PastaNova("erro-existente");
    const std::string Jan = Pasta + "/SINAPI_Referência_2025_01.xlsx";
    const std::string Fev = Pasta + "/SINAPI_Referência_2025_02.xlsx";
    ASSERT_TRUE(EscreverPlanilhaSinapi(Jan, PlanilhaPadrao()));
    ASSERT_TRUE(EscreverPlanilhaSinapi(Fev, PlanilhaPadrao(10, "02/2025")));
    ASSERT_EQ(ExecutarServico({"--estado", Pasta + "/estado", "--importar", Jan}).Codigo, 0);
    ASSERT_EQ(ExecutarServico({"--estado", Pasta + "/estado", "--importar", Fev}).Codigo, 0);
    // Taken after both good imports, as the reference for every refused import below.
    const std::string Antes = LerBytes(Pasta + "/estado/catalogo-sinapi.db");
    for (const auto& C : CasosDeRecusa()) {
        SCOPED_TRACE(C.Nome);
        // The increase of 50 matches neither stored month, so any price written before the refusal
        // would change the database.
        TPlanilhaSinapi P = PlanilhaPadrao(50);
        C.Alterar(P);
        ASSERT_TRUE(EscreverPlanilhaSinapi(Pasta + "/" + C.Arquivo, P));
        const TExecucao R =
            ExecutarServico({"--estado", Pasta + "/estado", "--importar", Pasta + "/" + C.Arquivo});
        EXPECT_EQ(R.Codigo, 1) << R.Saida;
        // Comparing the whole file is stricter than querying it, since a change in any table is
        // noticed. It runs after each case, so the case that caused a difference is named by
        // SCOPED_TRACE.
        EXPECT_EQ(LerBytes(Pasta + "/estado/catalogo-sinapi.db"), Antes);
    }
    std::string Saida;
    EXPECT_EQ(MesesServidos(Pasta, Saida), (std::vector<std::string>{"2025-02-01", "2025-01-01"})) << Saida;
    std::filesystem::remove_all(Pasta);
}

// Um banco de uma versão anterior guardava o %AS nas colunas da mão de obra. A próxima importação o passa
// para as suas colunas e calcula a mão de obra dos meses que já estavam lá.
TEST(TImportacaoSinapi, BancoAntigoComOASNaMaoDeObraEhCorrigido) {
    const std::string Pasta = PastaNova("banco-antigo");
    const std::string Jan = Pasta + "/SINAPI_Referência_2025_01.xlsx";
    const std::string Fev = Pasta + "/SINAPI_Referência_2025_02.xlsx";
    ASSERT_TRUE(EscreverPlanilhaSinapi(Jan, PlanilhaPadrao()));
    ASSERT_TRUE(EscreverPlanilhaSinapi(Fev, PlanilhaPadrao(10, "02/2025")));
    ASSERT_EQ(ExecutarServico({"--estado", Pasta + "/estado", "--importar", Jan}).Codigo, 0);
    const std::string Banco = Pasta + "/estado/catalogo-sinapi.db";
    sqlite3* Db = nullptr;
    // The current program creates the database, and the statements below turn it back into the
    // older layout. The UPDATE has to run first, because it copies from the columns that the later
    // statements drop.
    ASSERT_EQ(sqlite3_open(Banco.c_str(), &Db), SQLITE_OK);
    // A forma antiga: sem as colunas do %AS, e ele nas da mão de obra.
    for (const char* Sql : {"UPDATE precos_composicao SET mo_desonerado = as_desonerado, "
                            "mo_nao_desonerado = as_nao_desonerado",
                            "ALTER TABLE precos_composicao DROP COLUMN as_desonerado",
                            "ALTER TABLE precos_composicao DROP COLUMN as_nao_desonerado",
                            "ALTER TABLE precos_composicao DROP COLUMN as_sem_encargos"})
        ASSERT_EQ(sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr), SQLITE_OK) << Sql << sqlite3_errmsg(Db);
    // Closed before the import starts, since that is another process opening the same file and
    // this connection must not hold it.
    sqlite3_close(Db);
    // February is what gets imported, but the checks that follow look at January: the correction
    // has to reach months that are not part of the new workbook.
    const TExecucao R = ExecutarServico({"--estado", Pasta + "/estado", "--importar", Fev});
    ASSERT_EQ(R.Codigo, 0) << R.Saida;
    EXPECT_NE(R.Saida.find("o %AS de 2025-01 passa para a sua coluna"), std::string::npos) << R.Saida;
    {
        TServicoDemo Servico({}, Pasta);
        ASSERT_TRUE(Servico.Pronto()) << Servico.Saida();
        ApontarCliente(Servico);
        Entrar();
        TJson J;
        std::string M;
        ASSERT_TRUE(ConsultarComposicao("87292", "SP", "TODOS", "2025-01-01", J, M)) << M;
        // Before the import these fields held the %AS. Getting the calculated share shows that
        // January was worked out again from its stored items and prices.
        EXPECT_DOUBLE_EQ(J["percentual_mao_obra_desonerado"].get<double>(), MaoObra87292(Uf("SP"), 1, 0));
        EXPECT_DOUBLE_EQ(J["percentual_mao_obra_naodesonerado"].get<double>(), MaoObra87292(Uf("SP"), 0, 0));
        DefinirEnderecoServicoParaTestes("");
        DefinirCertificadosCAParaTestes("");
        Sessao = TSessao{};
    }
    ASSERT_EQ(sqlite3_open_v2(Banco.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* S = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(Db,
                                 "SELECT as_desonerado FROM precos_composicao WHERE mes = '2025-01-01' AND "
                                 "codigo = 87292 AND uf = 'SP'",
                                 -1, &S, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(S), SQLITE_ROW);
    // The %AS columns had been dropped, so this value can only have been carried over from the
    // labour columns. It shows that the correction moved the number before overwriting it.
    EXPECT_DOUBLE_EQ(sqlite3_column_double(S, 0), ParcelaASPlanilha(Uf("SP")));
    sqlite3_finalize(S);
    sqlite3_close(Db);
    std::filesystem::remove_all(Pasta);
}
