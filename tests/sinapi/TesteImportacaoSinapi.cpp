// Importação da planilha mensal do SINAPI pelo executável real do serviço de demonstração e consultas
// ao catálogo importado pelas operações reais do cliente da API.

#include "PacoteZip.h"
#include "PlanilhaSinapi.h"
#include "ServicoDemo.h"
#include "api/uApiCliente.h"

#include <gtest/gtest.h>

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

struct TExecucao {
    int Codigo = -1;
    std::string Saida; // saída padrão e de erro juntas
};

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
    Argv.push_back(nullptr);
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        ::dup2(Fd, 1);
        ::dup2(Fd, 2);
        ::execv(Argv[0], Argv.data());
        ::_exit(127);
    }
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
    ::close(Fd);
    R.Codigo = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    std::ifstream F(Modelo);
    std::stringstream S;
    S << F.rdbuf();
    R.Saida = S.str();
    std::filesystem::remove(Modelo);
    return R;
}

std::string PastaNova(const std::string& Nome) {
    auto P = std::filesystem::temp_directory_path() / ("sinapi-" + Nome + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(P);
    std::filesystem::create_directories(P);
    return P.string();
}

TPlanilhaSinapi PlanilhaPadrao(double Acrescimo = 0) {
    TPlanilhaSinapi P;
    P.Acrescimo = Acrescimo;
    // Código, como texto, descrição, unidade, classificação, origem, base, preço como texto, sem preço no AC.
    P.Insumos = {
        {"370", false, "AREIA MEDIA - POSTO JAZIDA/FORNECEDOR (RETIRADO NA JAZIDA, SEM TRANSPORTE)", "M3",
         "MATERIAL", "C", 100.25, false, false},
        {"1379", false, "CIMENTO PORTLAND COMPOSTO CP II-32", "KG", "MATERIAL", "C", 0.75, false, true},
        {"4750", true, "PEDREIRO (HORISTA)", "H", "MAO DE OBRA", "CR", 1220.5, true, false},
    };
    P.Composicoes = {
        {87292,
         "ARGAMASSA TRAÇO 1:2:8 PARA EMBOÇO, PREPARO MECÂNICO COM BETONEIRA 400 L",
         "M3",
         "ARGAMASSAS",
         500,
         {{false, "370", "AREIA MEDIA", "M3", 1.1, false},
          {false, "1379", "CIMENTO PORTLAND", "KG", 250, true},
          {false, "4750", "PEDREIRO", "H", 10.5, false}}},
        {87878,
         "CHAPISCO APLICADO EM ALVENARIAS E ESTRUTURAS DE CONCRETO",
         "M2",
         "REVESTIMENTOS",
         10,
         {{true, "87292", "ARGAMASSA TRAÇO 1:2:8", "M3", 0.0042, false},
          {false, "4750", "PEDREIRO", "H", 0.1, false}}},
        {90000,
         "COMPOSICAO EM CICLO A",
         "UN",
         "TESTE",
         20,
         {{true, "90001", "COMPOSICAO EM CICLO B", "UN", 2, false},
          {false, "370", "AREIA MEDIA", "M3", 1, false}}},
        {90001,
         "COMPOSICAO EM CICLO B",
         "UN",
         "TESTE",
         30,
         {{true, "90000", "COMPOSICAO EM CICLO A", "UN", 3, false}}},
    };
    return P;
}

std::size_t Uf(const std::string& U) {
    return static_cast<std::size_t>(std::find(UFsPlanilha.begin(), UFsPlanilha.end(), U) -
                                    UFsPlanilha.begin());
}

double Centavos(double V) {
    return std::round(V * 100.0) / 100.0;
}

void ApontarCliente(const TServicoDemo& S) {
    DefinirEnderecoServicoParaTestes(S.Endereco());
    DefinirCertificadosCAParaTestes(S.ArquivoCA());
}

void Entrar() {
    std::string Token, Mensagem, Url;
    ASSERT_TRUE(AutenticarUsuario("demo@tarvelindaro.com.br", "demo1234", Token, Mensagem, Url)) << Mensagem;
    Sessao.Token = Token;
    Sessao.Email = "demo@tarvelindaro.com.br";
}

} // namespace

// Dois meses importados (o segundo de dentro de um .zip) e o serviço servindo o banco.
class TSinapi : public ::testing::Test {
protected:
    static inline std::string Pasta;
    static inline TExecucao Janeiro, Fevereiro;
    static inline std::unique_ptr<TServicoDemo> Servico;

    static void SetUpTestSuite() {
        std::signal(SIGPIPE, SIG_IGN);
        Pasta = PastaNova("servico");
        const std::string Estado = Pasta + "/estado";
        const std::string Jan = Pasta + "/SINAPI_Referência_2025_01.xlsx";
        const std::string Fev = Pasta + "/SINAPI_Referência_2025_02.xlsx";
        ASSERT_TRUE(EscreverPlanilhaSinapi(Jan, PlanilhaPadrao()));
        ASSERT_TRUE(EscreverPlanilhaSinapi(Fev, PlanilhaPadrao(10)));
        // Uma cópia fica nos artefatos, para experimentar a importação à mão.
        if (const char* Artefatos = std::getenv("TARVELINDARO_ARTEFATOS")) {
            std::error_code E;
            std::filesystem::copy_file(Jan, std::string(Artefatos) + "/SINAPI_Referência_2025_01.xlsx",
                                       std::filesystem::copy_options::overwrite_existing, E);
        }
        std::ifstream F(Fev, std::ios::binary);
        std::stringstream Bytes;
        Bytes << F.rdbuf();
        std::ofstream(Pasta + "/SINAPI-2025-02.zip", std::ios::binary) << PacoteNaMemoria(
            {{"LEIAME.txt", "planilha de teste"}, {"SINAPI_Referência_2025_02.xlsx", Bytes.str()}});
        std::filesystem::remove(Fev);
        Janeiro = ExecutarServico({"--estado", Estado, "--importar", Jan});
        Fevereiro = ExecutarServico({"--estado", Estado, "--importar", Pasta + "/SINAPI-2025-02.zip"});
        Servico = std::make_unique<TServicoDemo>(std::vector<std::string>{}, Pasta);
    }
    static void TearDownTestSuite() {
        Servico.reset();
        std::filesystem::remove_all(Pasta);
    }
    void SetUp() override {
        ASSERT_EQ(Janeiro.Codigo, 0) << Janeiro.Saida;
        ASSERT_EQ(Fevereiro.Codigo, 0) << Fevereiro.Saida;
        ASSERT_TRUE(Servico && Servico->Pronto()) << (Servico ? Servico->Saida() : "");
        ApontarCliente(*Servico);
        Entrar();
    }
    void TearDown() override {
        DefinirEnderecoServicoParaTestes("");
        DefinirCertificadosCAParaTestes("");
        Sessao = TSessao{};
    }
};

TEST_F(TSinapi, ImportacaoMostraPorAbaOCabecalhoAsLinhasEAsColunas) {
    for (const char* Trecho :
         {"Importando o mês 2025-01", "ISD: cabeçalho na linha 11; 4 linhas lidas, 3 mantidas",
          "ICD: cabeçalho na linha 11;", "ISE: cabeçalho na linha 11;",
          "classificação=A, código=B, descrição=C, unidade=D, origem do preço=E, 27 UFs com preço (F a AF)",
          "CSD: cabeçalho na linha 10 (e 11); 4 linhas lidas, 4 mantidas; colunas: grupo=A, código=B, "
          "descrição=C, "
          "unidade=D, 27 UFs com preço (E a BE), 27 UFs com %AS",
          "Analítico: cabeçalho na linha 5; 12 linhas lidas, 12 mantidas", "Mês 2025-01 importado em",
          "3 insumos, 4 composições, 8 itens analíticos."})
        EXPECT_NE(Janeiro.Saida.find(Trecho), std::string::npos) << Trecho << "\n" << Janeiro.Saida;
    EXPECT_NE(Fevereiro.Saida.find("Planilha dentro do zip: SINAPI_Referência_2025_02.xlsx"),
              std::string::npos)
        << Fevereiro.Saida;
    EXPECT_NE(Fevereiro.Saida.find("Mês 2025-02 importado"), std::string::npos) << Fevereiro.Saida;
    EXPECT_NE(Servico->Saida().find("Catálogo: "), std::string::npos);
}

TEST_F(TSinapi, ReferenciasSaoOsMesesImportados) {
    TJson J;
    std::string M;
    ASSERT_TRUE(ObterReferencias(J, M)) << M;
    EXPECT_EQ(J["referencias"], TJson::parse(R"(["2025-02-01", "2025-01-01"])"));
}

// Preços de um insumo numa UF e num mês, pela consulta de detalhe do cliente.
struct TCasoInsumo {
    std::string Codigo, Estado, Mes;
    std::string Nome, Unidade, Tipo, Origem;
    double Base, Acrescimo;
    bool SemPreco;
};

TEST_F(TSinapi, InsumoDaPlanilhaComOsPrecosDosTresRegimes) {
    const std::vector<TCasoInsumo> Casos = {
        {"370", "SP", "2025-01-01",
         "AREIA MEDIA - POSTO JAZIDA/FORNECEDOR (RETIRADO NA JAZIDA, SEM TRANSPORTE)", "M3", "MATERIAL", "C",
         100.25, 0, false},
        {"370", "AC", "", "AREIA MEDIA - POSTO JAZIDA/FORNECEDOR (RETIRADO NA JAZIDA, SEM TRANSPORTE)", "M3",
         "MATERIAL", "C", 100.25, 10, false},
        {"1379", "TO", "2025-01-01", "CIMENTO PORTLAND COMPOSTO CP II-32", "KG", "MATERIAL", "C", 0.75, 0,
         false},
        {"1379", "AC", "2025-01-01", "CIMENTO PORTLAND COMPOSTO CP II-32", "KG", "MATERIAL", "C", 0.75, 0,
         true},
        {"4750", "RJ", "2025-01-01", "PEDREIRO (HORISTA)", "H", "MAO DE OBRA", "CR", 1220.5, 0, false},
        {"4750", "RJ", "2025-02-01", "PEDREIRO (HORISTA)", "H", "MAO DE OBRA", "CR", 1220.5, 10, false},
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
        const char* Membros[] = {"preco_naodesonerado", "preco_desonerado", "preco_semencargos"};
        for (int R = 0; R < 3; ++R) {
            if (C.SemPreco)
                EXPECT_TRUE(L[Membros[R]].is_null()) << Membros[R];
            else
                EXPECT_DOUBLE_EQ(L[Membros[R]].get<double>(),
                                 PrecoPlanilha(C.Base, Uf(C.Estado), R, C.Acrescimo))
                    << Membros[R];
        }
        if (C.Mes == "2025-01-01") {
            EXPECT_TRUE(L["data_referencia_anterior"].is_null());
        } else {
            EXPECT_EQ(L["data_referencia_anterior"], "2025-01-01");
            const double Agora = PrecoPlanilha(C.Base, Uf(C.Estado), 1, C.Acrescimo);
            const double Antes = PrecoPlanilha(C.Base, Uf(C.Estado), 1, 0);
            EXPECT_DOUBLE_EQ(L["variacao_preco_percentual_desonerado"].get<double>(),
                             Centavos((Agora / Antes - 1) * 100));
        }
    }
    // Busca por nome e por código; o código é texto: "0370" não é "370". A planilha não traz fotos.
    const std::vector<std::pair<std::string, std::size_t>> Buscas = {
        {"", 3}, {"areia", 1}, {"PORTLAND", 1}, {"horista", 1}, {"0370", 0}, {"4750", 1}, {"%", 0}};
    for (const auto& [Termo, Total] : Buscas) {
        TJson J;
        std::string M;
        ASSERT_TRUE(ConsultarInsumos(Termo, "SP", "TODOS", "", 1, 20, J, M, false)) << M;
        EXPECT_EQ(J["total_resultados"], Total) << Termo;
        EXPECT_EQ(J["dados"].size(), Total) << Termo;
    }
    TJson Pagina;
    std::string M;
    ASSERT_TRUE(ConsultarInsumos("", "SP", "TODOS", "", 2, 2, Pagina, M, false)) << M;
    EXPECT_EQ(Pagina["total_paginas"], 2);
    ASSERT_EQ(Pagina["dados"].size(), 1u);
    EXPECT_EQ(Pagina["dados"][0]["codigo"], "4750");
    std::string Bytes;
    EXPECT_FALSE(BaixarImagemInsumo("370", Bytes));
}

TEST_F(TSinapi, ComposicaoComPrecosParcelaDeMaoDeObraEItensAnaliticos) {
    TJson J;
    std::string M;
    ASSERT_TRUE(ConsultarComposicoes("argamassa", "SP", "TODOS", "", 1, 20, J, M)) << M;
    ASSERT_EQ(J["total_resultados"], 1);
    EXPECT_EQ(J["dados"][0]["codigo"], 87292);
    ASSERT_TRUE(ConsultarComposicoes("", "SP", "TODOS", "", 1, 20, J, M)) << M;
    EXPECT_EQ(J["total_resultados"], 4);

    ASSERT_TRUE(ConsultarComposicao("87292", "SP", "TODOS", "2025-01-01", J, M)) << M;
    EXPECT_EQ(J["codigo"], 87292);
    EXPECT_EQ(J["nome"], "ARGAMASSA TRAÇO 1:2:8 PARA EMBOÇO, PREPARO MECÂNICO COM BETONEIRA 400 L");
    EXPECT_EQ(J["unidade"], "M3");
    EXPECT_EQ(J["grupo"], "ARGAMASSAS");
    EXPECT_EQ(J["estado"], "SP");
    EXPECT_DOUBLE_EQ(J["preco_naodesonerado"].get<double>(), PrecoPlanilha(500, Uf("SP"), 0, 0));
    EXPECT_DOUBLE_EQ(J["preco_desonerado"].get<double>(), PrecoPlanilha(500, Uf("SP"), 1, 0));
    EXPECT_DOUBLE_EQ(J["preco_semencargos"].get<double>(), PrecoPlanilha(500, Uf("SP"), 2, 0));
    // SP tem o %AS como texto ("52,50"); AC, como número.
    EXPECT_DOUBLE_EQ(J["percentual_mao_obra_naodesonerado"].get<double>(), ParcelaPlanilha(Uf("SP")));
    EXPECT_DOUBLE_EQ(J["percentual_mao_obra_desonerado"].get<double>(), ParcelaPlanilha(Uf("SP")));
    const TJson Itens = J["itens"];
    ASSERT_EQ(Itens.size(), 3u) << J.dump();
    const std::vector<std::tuple<std::string, double, double>> Esperados = {
        {"370", 1.1, 100.25}, {"1379", 250, 0.75}, {"4750", 10.5, 1220.5}};
    for (std::size_t I = 0; I < 3; ++I) {
        const auto& [Codigo, Quantidade, Base] = Esperados[I];
        EXPECT_EQ(Itens[I]["tipo"], "INSUMO");
        EXPECT_EQ(Itens[I]["codigo"], Codigo);
        EXPECT_DOUBLE_EQ(Itens[I]["quantidade"].get<double>(), Quantidade);
        EXPECT_DOUBLE_EQ(Itens[I]["preco_desonerado"].get<double>(), PrecoPlanilha(Base, Uf("SP"), 1, 0));
    }
    EXPECT_EQ(Itens[0]["nome"], "AREIA MEDIA");
    EXPECT_EQ(Itens[0]["unidade"], "M3");

    ASSERT_TRUE(ConsultarComposicao("87878", "AC", "TODOS", "", J, M)) << M;
    ASSERT_EQ(J["itens"].size(), 2u);
    EXPECT_EQ(J["itens"][0]["tipo"], "COMPOSICAO");
    EXPECT_EQ(J["itens"][0]["codigo"], 87292);
    EXPECT_DOUBLE_EQ(J["itens"][0]["quantidade"].get<double>(), 0.0042);
    EXPECT_DOUBLE_EQ(J["itens"][0]["preco_naodesonerado"].get<double>(), PrecoPlanilha(500, 0, 0, 10));
    EXPECT_DOUBLE_EQ(J["percentual_mao_obra_naodesonerado"].get<double>(), ParcelaPlanilha(0));

    EXPECT_FALSE(ConsultarComposicao("99999", "SP", "TODOS", "", J, M));
}

TEST_F(TSinapi, ExplodidaMultiplicaOsCoeficientesAoLongoDaArvore) {
    TJson J;
    std::string M;
    ASSERT_TRUE(ConsultarComposicaoExplodida("87878", "SP", "NAO_DESONERADO", "2025-01-01", J, M)) << M;
    EXPECT_DOUBLE_EQ(J["valor_total"].get<double>(), PrecoPlanilha(10, Uf("SP"), 0, 0));
    const std::vector<std::tuple<std::string, double, double, std::string>> Esperados = {
        {"1379", 250 * 0.0042, 0.75, "MATERIAL"},
        {"370", 1.1 * 0.0042, 100.25, "MATERIAL"},
        {"4750", 10.5 * 0.0042 + 0.1, 1220.5, "MAO DE OBRA"}};
    ASSERT_EQ(J["insumos"].size(), Esperados.size()) << J.dump();
    for (std::size_t I = 0; I < Esperados.size(); ++I) {
        const auto& [Codigo, Quantidade, Base, Tipo] = Esperados[I];
        const TJson& L = J["insumos"][I];
        EXPECT_EQ(L["codigo"], Codigo);
        EXPECT_NEAR(L["quantidade"].get<double>(), Quantidade, 1e-12) << Codigo;
        const double Unitario = PrecoPlanilha(Base, Uf("SP"), 0, 0);
        EXPECT_DOUBLE_EQ(L["preco_unitario"].get<double>(), Unitario) << Codigo;
        EXPECT_DOUBLE_EQ(L["valor_total"].get<double>(), Centavos(L["quantidade"].get<double>() * Unitario));
        EXPECT_EQ(L["tipo_insumo"], Tipo);
        EXPECT_EQ(L["tipo"], "INSUMO");
    }
}

TEST_F(TSinapi, CicloNaArvoreAnaliticaNaoTrava) {
    const auto Inicio = std::chrono::steady_clock::now();
    TJson J;
    std::string M;
    // 90000 -> 90001 -> 90000: o ramo que volta ao caminho não é descido de novo.
    ASSERT_TRUE(ConsultarComposicaoExplodida("90000", "SP", "DESONERADO", "", J, M)) << M;
    ASSERT_EQ(J["insumos"].size(), 1u) << J.dump();
    EXPECT_EQ(J["insumos"][0]["codigo"], "370");
    EXPECT_DOUBLE_EQ(J["insumos"][0]["quantidade"].get<double>(), 1.0);
    ASSERT_TRUE(ConsultarComposicaoExplodida("90001", "SP", "DESONERADO", "", J, M)) << M;
    ASSERT_EQ(J["insumos"].size(), 1u) << J.dump();
    EXPECT_DOUBLE_EQ(J["insumos"][0]["quantidade"].get<double>(), 3.0);
    EXPECT_LT(std::chrono::steady_clock::now() - Inicio, std::chrono::seconds(10));
}

TEST_F(TSinapi, HistoricoTemUmPontoPorMesImportado) {
    struct TCaso {
        std::string Codigo, Tipo;
        double Base;
    };
    for (const TCaso& C : {TCaso{"370", "insumo", 100.25}, TCaso{"87292", "composicao", 500}}) {
        TJson J;
        std::string M;
        ASSERT_TRUE(ConsultarHistorico(C.Codigo, "SP", C.Tipo, "1y", J, M)) << M;
        const TJson& H = J["historico"];
        ASSERT_EQ(H.size(), 2u) << J.dump();
        char Esperado[32];
        for (int Mes = 0; Mes < 2; ++Mes) {
            EXPECT_EQ(H[Mes]["data"], Mes == 0 ? "2025-01-01" : "2025-02-01");
            std::snprintf(Esperado, sizeof Esperado, "%.2f", PrecoPlanilha(C.Base, Uf("SP"), 1, Mes * 10));
            EXPECT_EQ(H[Mes]["preco_desonerado"], Esperado);
            std::snprintf(Esperado, sizeof Esperado, "%.2f", PrecoPlanilha(C.Base, Uf("SP"), 0, Mes * 10));
            EXPECT_EQ(H[Mes]["preco_naodesonerado"], Esperado);
        }
        ASSERT_TRUE(ConsultarHistorico(C.Codigo, "SP", C.Tipo, "1m", J, M)) << M;
        EXPECT_EQ(J["historico"].size(), 1u);
    }
}

// Uma importação só, numa pasta própria, sem serviço.
TEST(TImportacaoSinapi, ReimportarOMesmoMesSubstituiOsPrecos) {
    const std::string Pasta = PastaNova("reimportar");
    const std::string Arquivo = Pasta + "/SINAPI_Referência_2025_03.xlsx";
    ASSERT_TRUE(EscreverPlanilhaSinapi(Arquivo, PlanilhaPadrao()));
    ASSERT_EQ(ExecutarServico({"--estado", Pasta + "/estado", "--importar", Arquivo}).Codigo, 0);
    ASSERT_TRUE(EscreverPlanilhaSinapi(Arquivo, PlanilhaPadrao(5)));
    const TExecucao Segunda = ExecutarServico({"--estado", Pasta + "/estado", "--importar", Arquivo});
    ASSERT_EQ(Segunda.Codigo, 0) << Segunda.Saida;
    {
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
        EXPECT_EQ(J["total_resultados"], 3);
        DefinirEnderecoServicoParaTestes("");
        DefinirCertificadosCAParaTestes("");
        Sessao = TSessao{};
    }
    std::filesystem::remove_all(Pasta);
}

// O que não se mapeia para a importação com uma mensagem que nomeia a aba, os textos vistos e o procurado.
struct TCasoErro {
    const char* Nome;
    std::function<void(TPlanilhaSinapi&)> Alterar;
    std::string Arquivo;
    std::vector<std::string> Trechos;
};

TEST(TImportacaoSinapi, AbaOuColunaQueNaoSeMapeiaParaComMensagem) {
    const std::vector<TCasoErro> Casos = {
        {"cabeçalho renomeado",
         [](TPlanilhaSinapi& P) { P.TextoDescricaoInsumo = "Nome do Insumo"; },
         "SINAPI_Referência_2025_01.xlsx",
         {"Aba \"ISD\": não achei a linha de cabeçalho nas primeiras 60 linhas",
          "\"Classificação\", \"Código do Insumo\", \"Nome do Insumo\", \"Unidade\", \"Origem de Preço\"",
          "descrição (\"Descrição do Insumo\")"}},
        {"aba ausente",
         [](TPlanilhaSinapi& P) { P.SemAbaCSE = true; },
         "SINAPI_Referência_2025_01.xlsx",
         {"A planilha não tem a aba \"CSE\" (composições sem encargos)",
          "Abas vistas: \"Menu\", \"ISD\", \"ICD\", \"ISE\", \"CSD\", \"CCD\", \"Analítico\", \"Analítico "
          "com Custo\""}},
        {"mês fora do nome", [](TPlanilhaSinapi&) {}, "planilha.xlsx", {"--mes AAAA-MM"}},
        {"descrição maior que qualquer descrição real",
         [](TPlanilhaSinapi& P) { P.Insumos[1].Nome = std::string(5000, 'A'); },
         "SINAPI_Referência_2025_01.xlsx",
         {"Aba \"ISD\", linha ", ": descrição com 5000 bytes (o limite é 4096)."}},
    };
    for (const auto& C : Casos) {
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
        // Nada do mês fica gravado: o serviço recusa um banco sem meses.
        const TExecucao Servir = ExecutarServico({"--estado", Pasta + "/estado", "--catalogo",
                                                  Pasta + "/estado/catalogo-sinapi.db", "--porta", "0"});
        EXPECT_EQ(Servir.Codigo, 1) << Servir.Saida;
        std::filesystem::remove_all(Pasta);
    }
}
