// Um "total_paginas" fora de 0..100 000 é resposta inválida: vinda do serviço, falha com o texto da
// consulta de página e nada é guardado; guardada no cache, conta como ausente e o serviço responde.
#include "cache/uCacheLocal.h"
#include "regras/uRegrasPagina.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// One combination of what the service answers and what the cache already holds, with the outcome
// expected from ObterPagina.
struct TCasoTotal {
    const char* Nome;
    TTipoCatalogo Tipo;
    // Kept as text and pasted into the JSON, so a case can hold a total too large for the integer
    // types used for pages.
    const char* TotalServico;  // "total_paginas" da resposta do serviço (texto JSON)
    const char* TotalGuardado; // o da página já guardada; nulo: nada guardado
    // Esperado
    bool Ok;
    // Also checked on failure: an invalid answer still has Servico as its origin.
    TOrigemPagina Origem;
    const char* Mensagem;
};

const char* const InvalidaInsumos = "A resposta da API não contém uma lista válida de insumos.";
const char* const InvalidaComposicoes = "A resposta da API não contém uma lista válida de composições.";

// Both limits are valid: 0 and 100000 pass, -1 and 100001 do not. In the stored cases the service
// would answer 3, so the origin tells whether the stored page was used or passed over.
const TCasoTotal CasosTotal[] = {
    {"ServicoNoMaximo", TTipoCatalogo::Insumos, "100000", nullptr, true, TOrigemPagina::Servico, ""},
    {"ServicoZero", TTipoCatalogo::Insumos, "0", nullptr, true, TOrigemPagina::Servico, ""},
    {"ServicoAcimaDoMaximo", TTipoCatalogo::Insumos, "100001", nullptr, false, TOrigemPagina::Servico,
     InvalidaInsumos},
    {"ServicoEnorme", TTipoCatalogo::Insumos, "18446744073709551615", nullptr, false, TOrigemPagina::Servico,
     InvalidaInsumos},
    {"ServicoNegativo", TTipoCatalogo::Insumos, "-1", nullptr, false, TOrigemPagina::Servico,
     InvalidaInsumos},
    {"ServicoNegativoComposicoes", TTipoCatalogo::Composicoes, "-5", nullptr, false, TOrigemPagina::Servico,
     InvalidaComposicoes},
    {"GuardadaNoMaximo", TTipoCatalogo::Insumos, "3", "100000", true, TOrigemPagina::Cache, ""},
    {"GuardadaAcimaDoMaximo", TTipoCatalogo::Insumos, "3", "100001", true, TOrigemPagina::Servico, ""},
    {"GuardadaNegativa", TTipoCatalogo::Composicoes, "3", "-1", true, TOrigemPagina::Servico, ""},
};

std::string PaginaCom(const char* Total) {
    return std::string(R"({"pagina":1,"total_paginas":)") + Total + R"(,"dados":[{"codigo":"00001"}]})";
}

class TotalPaginasCaso : public ::testing::TestWithParam<TCasoTotal> {
protected:
    void SetUp() override {
        // Close, open, then clear: LimparCache works on the open cache, and a page left by an
        // earlier case would answer in place of the service.
        FinalizarCache();
        const char* Xdg = std::getenv("XDG_CONFIG_HOME");
        ASSERT_NE(Xdg, nullptr) << "o CTest define XDG_CONFIG_HOME";
        fs::create_directories(Xdg);
        std::string Mensagem;
        ASSERT_TRUE(InicializarCache(Mensagem)) << Mensagem;
        ASSERT_TRUE(LimparCache(Mensagem)) << Mensagem;
    }
    void TearDown() override { FinalizarCache(); }
};

TEST_P(TotalPaginasCaso, ForaDoIntervaloEInvalida) {
    const TCasoTotal& C = GetParam();
    ConsultaPagina Q;
    Q.Texto = "cimento";
    Q.UF = "SP";
    Q.Pagina = 1;
    // Table name and key must be the ones ObterPagina uses, otherwise the page stored here would
    // not be found and the final read would look in the wrong place.
    const std::string TipoTabela = C.Tipo == TTipoCatalogo::Insumos ? "INSUMO" : "COMPOSICAO";
    const std::string Chave = ChaveCache(Q, "2024-03-01", 20);
    std::string Mensagem;
    if (C.TotalGuardado != nullptr) {
        ASSERT_TRUE(GravarCache(TipoTabela, Chave, PaginaCom(C.TotalGuardado), Mensagem)) << Mensagem;
    }
    int Chamadas = 0;
    const TConsultaRemota Servico = [&](const std::string&, const std::string&, const std::string&,
                                        const std::string&, int32_t, int32_t, TJson& Json, std::string&) {
        ++Chamadas;
        Json = TJson::parse(PaginaCom(C.TotalServico));
        return true;
    };
    TResultadoPagina R;
    EXPECT_EQ(ObterPagina(C.Tipo, Q, "2024-03-01", 20, false, Servico, R), C.Ok);
    EXPECT_EQ(R.Origem, C.Origem);
    // A usable stored page must avoid the request altogether; otherwise there is exactly one, with
    // no retry after an invalid answer.
    EXPECT_EQ(Chamadas, C.Origem == TOrigemPagina::Servico ? 1 : 0);
    EXPECT_EQ(R.Mensagem, C.Mensagem);
    std::string Depois;
    // Reads the cache directly, so the check does not depend on what the result says about itself.
    const bool Guardada = LerCache(TipoTabela, Chave, Depois);
    if (C.Ok) {
        EXPECT_FALSE(R.Resposta.is_null());
        ASSERT_TRUE(Guardada);
        // Compares parsed JSON, so spacing does not matter. Where an invalid page was stored, this
        // also shows that the service's answer replaced it.
        EXPECT_EQ(TJson::parse(Depois), R.Resposta);
    } else {
        // A resposta absurda não chega à janela nem ao cache.
        EXPECT_TRUE(R.Resposta.is_null());
        EXPECT_FALSE(R.Guardada);
        EXPECT_FALSE(Guardada) << Depois;
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, TotalPaginasCaso, ::testing::ValuesIn(CasosTotal),
                         [](const ::testing::TestParamInfo<TCasoTotal>& Info) {
                             return std::string(Info.param.Nome);
                         });

} // namespace
