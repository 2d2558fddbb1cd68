// Política de uma página da janela principal contra o cache SQLite real: acerto, entrada ilegível,
// online forçado, falha do serviço e falha ao gravar. O serviço é um lambda que registra o pedido.
#include "cache/uCacheLocal.h"
#include "regras/uRegrasPagina.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Describes the starting state, how the service behaves and what must remain afterwards.
// SemConexao comes last with a default value so that the cases where it does not matter can leave
// it out.
struct TCaso {
    const char* Nome;
    const char* JaGuardada; // o que o cache já tem para a chave; nulo: nada
    bool ForcarOnline;
    bool ServicoResponde;
    bool GravacaoTravada; // outra conexão segura a escrita no arquivo
    // Esperado
    bool Ok;
    TOrigemPagina Origem;
    bool ChamouServico;
    bool Guardada;
    const char* NoCacheDepois; // nulo: nada para a chave
    bool SemConexao = false;   // a falha do serviço foi por não alcançá-lo
};

// The two pages differ in total_paginas and in the code, so comparing the response is enough to
// tell which source it came from.
const char* const PaginaGuardada = R"({"pagina":2,"total_paginas":3,"dados":[{"codigo":"00001"}]})";
const char* const PaginaServico = R"({"pagina":2,"total_paginas":5,"dados":[{"codigo":"88888"}]})";

// An unreadable entry, or one that is not an object, counts as a miss and is overwritten by the
// service's page. A failed write does not spoil the answer: Ok stays true and only Guardada is
// false. An unreadable entry is also no use offline, and it stays in the cache as it was.
const TCaso Casos[] = {
    {"Acerto", PaginaGuardada, false, true, false, true, TOrigemPagina::Cache, false, false, PaginaGuardada},
    {"EntradaIlegivel", R"({"pagina":2,"dados":[)", false, true, false, true, TOrigemPagina::Servico, true,
     true, PaginaServico},
    {"EntradaQueNaoEObjeto", "[1,2]", false, true, false, true, TOrigemPagina::Servico, true, true,
     PaginaServico},
    {"OnlineForcado", PaginaGuardada, true, true, false, true, TOrigemPagina::Servico, true, true,
     PaginaServico},
    {"FalhaDoServico", nullptr, false, false, false, false, TOrigemPagina::Servico, true, false, nullptr},
    {"FalhaAoGravar", nullptr, false, true, true, true, TOrigemPagina::Servico, true, false, nullptr},
    // Sem conexão, a página guardada serve, mesmo no online forçado; sem ela, a falha de sempre.
    {"SemConexaoComGuardada", PaginaGuardada, true, false, false, true, TOrigemPagina::CacheSemConexao, true,
     false, PaginaGuardada, true},
    {"SemConexaoSemGuardada", nullptr, false, false, false, false, TOrigemPagina::Servico, true, false,
     nullptr, true},
    {"SemConexaoGuardadaIlegivel", "[1,2]", false, false, false, false, TOrigemPagina::Servico, true, false,
     "[1,2]", true},
    // O serviço respondeu com uma recusa: a página guardada não entra no lugar.
    {"RecusaComGuardada", PaginaGuardada, true, false, false, false, TOrigemPagina::Servico, true, false,
     PaginaGuardada, false},
};

class ObterPaginaCaso : public ::testing::TestWithParam<TCaso> {
protected:
    void SetUp() override {
        // The cache of the previous case must be closed before its file is deleted below.
        FinalizarCache();
        const char* Xdg = std::getenv("XDG_CONFIG_HOME");
        ASSERT_NE(Xdg, nullptr) << "o CTest define XDG_CONFIG_HOME";
        // Everything inside this directory is erased for each case, so the variable must point to
        // a folder used only by the tests.
        fs::create_directories(Xdg);
        for (const auto& Item : fs::directory_iterator(Xdg))
            fs::remove_all(Item.path());
        // Arquivo travado: falha logo em vez de esperar os 2 s do programa.
        DefinirEsperaOcupadoParaTestes(100);
        std::string Mensagem;
        ASSERT_TRUE(InicializarCache(Mensagem)) << Mensagem;
    }
    void TearDown() override {
        // Closing the second connection also rolls back a transaction left open, so a case that
        // stops halfway does not keep the file locked for the next one.
        if (FOutra != nullptr)
            sqlite3_close_v2(FOutra);
        FinalizarCache();
        DefinirEsperaOcupadoParaTestes(0);
    }
    // BEGIN IMMEDIATE takes the write lock at once, without writing anything. The program's
    // connection can still read but cannot store, which separates a failed write from a failed
    // lookup.
    void TravarGravacao() {
        ASSERT_EQ(sqlite3_open_v2(ArquivoCache().c_str(), &FOutra, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(FOutra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void LiberarGravacao() { sqlite3_exec(FOutra, "ROLLBACK", nullptr, nullptr, nullptr); }

    sqlite3* FOutra = nullptr;
};

TEST_P(ObterPaginaCaso, OrigemRespostaEGravacao) {
    const TCaso& C = GetParam();
    ConsultaPagina Q;
    Q.Texto = "cimento";
    Q.UF = "SP";
    Q.Pagina = 2;
    // Must be built from the same query, date and limit passed to ObterPagina below. Otherwise the
    // seeded entry would never be found and the final check would look in the wrong place.
    const std::string Chave = ChaveCache(Q, "2024-03-01", 20);
    std::string Mensagem;
    if (C.JaGuardada != nullptr) {
        // Gives the entry a known time, the one GuardadaEm must bring back when the page is shown
        // for lack of connection.
        DefinirDataHoraCacheParaTestes("2024-03-05 14:07:09");
        ASSERT_TRUE(GravarCache("INSUMO", Chave, C.JaGuardada, Mensagem)) << Mensagem;
        DefinirDataHoraCacheParaTestes("");
    }
    if (C.GravacaoTravada) {
        // An ASSERT inside a helper only leaves the helper. This wrapper also stops the test, so
        // it cannot go on without the lock.
        ASSERT_NO_FATAL_FAILURE(TravarGravacao());
    }

    int Chamadas = 0;
    std::string Pedido;
    // Stands in for the network: it counts the calls and records the arguments in one string. On
    // failure it leaves Json untouched and fills only the message.
    const TConsultaRemota Servico = [&](const std::string& Termo, const std::string& Estado,
                                        const std::string& Regime, const std::string& DataRef, int32_t Pagina,
                                        int32_t Limite, TJson& Json, std::string& MensagemServico) {
        ++Chamadas;
        Pedido = Termo + "|" + Estado + "|" + Regime + "|" + DataRef + "|" + std::to_string(Pagina) + "|" +
                 std::to_string(Limite);
        if (!C.ServicoResponde) {
            MensagemServico = "Falha de conexão com o servidor.";
            return false;
        }
        Json = TJson::parse(PaginaServico);
        return true;
    };

    TResultadoPagina R;
    // Starts with a leftover so the test can see it replaced on success and cleared to null on
    // failure.
    R.Resposta = "sobra de antes";
    // The last argument is asked whether the failure came from not reaching the service. Only a
    // yes allows the stored page to be used after a failed call.
    EXPECT_EQ(ObterPagina(TTipoCatalogo::Insumos, Q, "2024-03-01", 20, C.ForcarOnline, Servico, R,
                          [&C] { return C.SemConexao; }),
              C.Ok);
    if (C.GravacaoTravada)
        LiberarGravacao();

    EXPECT_EQ(R.Origem, C.Origem);
    EXPECT_EQ(Chamadas, C.ChamouServico ? 1 : 0);
    if (C.ChamouServico) {
        EXPECT_EQ(Pedido, "cimento|SP|TODOS|2024-03-01|2|20");
    }
    EXPECT_EQ(R.Guardada, C.Guardada);
    if (!C.Ok) {
        EXPECT_TRUE(R.Resposta.is_null());
        EXPECT_EQ(R.Mensagem, "Falha de conexão com o servidor.");
    } else {
        // Compared as parsed JSON, so spacing and key order do not matter.
        EXPECT_EQ(R.Resposta,
                  TJson::parse(C.Origem == TOrigemPagina::Servico ? PaginaServico : PaginaGuardada));
        EXPECT_EQ(R.Mensagem, "");
    }
    // An ordinary cache hit leaves the time empty; it is given only when old data replaces a
    // service that could not be reached.
    EXPECT_EQ(R.GuardadaEm, C.Origem == TOrigemPagina::CacheSemConexao ? "2024-03-05 14:07:09" : "");

    std::string Depois;
    // Reads the cache directly instead of relying on Guardada, so the flag and the real content
    // are checked separately.
    const bool Tem = LerCache("INSUMO", Chave, Depois);
    if (C.NoCacheDepois == nullptr) {
        EXPECT_FALSE(Tem) << Depois;
    } else {
        ASSERT_TRUE(Tem);
        EXPECT_EQ(TJson::parse(Depois), TJson::parse(C.NoCacheDepois));
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, ObterPaginaCaso, ::testing::ValuesIn(Casos),
                         [](const ::testing::TestParamInfo<TCaso>& Info) {
                             return std::string(Info.param.Nome);
                         });

// O tipo escolhe a tabela do cache: a página de insumos não serve às composições.
TEST(ObterPagina, TipoSeparaAsPaginasGuardadas) {
    FinalizarCache();
    std::string Mensagem;
    ASSERT_TRUE(InicializarCache(Mensagem)) << Mensagem;
    // This test does not use the fixture, so it empties the cache itself. A composition page left
    // by another test would make the service call unnecessary and break the count.
    ASSERT_TRUE(LimparCache(Mensagem)) << Mensagem;
    ConsultaPagina Q;
    Q.UF = "SP";
    ASSERT_TRUE(GravarCache("INSUMO", ChaveCache(Q, "", 20), PaginaGuardada, Mensagem)) << Mensagem;
    int Chamadas = 0;
    const TConsultaRemota Servico = [&](const std::string&, const std::string&, const std::string&,
                                        const std::string&, int32_t, int32_t, TJson& Json, std::string&) {
        ++Chamadas;
        Json = TJson::parse(PaginaServico);
        return true;
    };
    TResultadoPagina R;
    // The key is the same one stored under INSUMO, so only the catalogue type can make this a
    // miss. The connection argument is omitted because the service answers.
    ASSERT_TRUE(ObterPagina(TTipoCatalogo::Composicoes, Q, "", 20, false, Servico, R));
    EXPECT_EQ(R.Origem, TOrigemPagina::Servico);
    EXPECT_EQ(Chamadas, 1);
    std::string Guardada;
    // The service's page must be stored under COMPOSICAO, where the next request of this type will
    // look.
    ASSERT_TRUE(LerCache("COMPOSICAO", ChaveCache(Q, "", 20), Guardada));
    EXPECT_EQ(TJson::parse(Guardada), TJson::parse(PaginaServico));
    FinalizarCache();
}

} // namespace
