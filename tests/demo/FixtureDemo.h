/*
 * Runs one service process per test suite, points the API client at it and logs in before each
 * test. The client's address, its CA file and the global Sessao are shared state: SetUp fills them
 * and TearDown clears them, so one test's session does not leak into the next. Tests then either
 * go through the client, by way of shortcuts that turn a failed query into a recorded test
 * failure, or send raw HTTPS requests that bypass it.
 */
#pragma once
// Fixture dos testes do serviço de demonstração: um serviço real por conjunto de testes, o cliente
// da API apontado para ele e uma sessão aberta pelo login de verdade.

#include "ServicoDemo.h"
#include "api/uApiCliente.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <memory>
#include <string>

inline const std::string EmailPadrao = "demo@tarvelindaro.com.br";
inline const std::string SenhaPadrao = "demo1234";

// Needs a service that is already Pronto(): until then both the address and the CA path are empty,
// which is the same state SoltarCliente sets.
inline void ApontarCliente(const TServicoDemo& S) {
    DefinirEnderecoServicoParaTestes(S.Endereco());
    DefinirCertificadosCAParaTestes(S.ArquivoCA());
}

inline void SoltarCliente() {
    DefinirEnderecoServicoParaTestes("");
    DefinirCertificadosCAParaTestes("");
    Sessao = TSessao{};
}

// Resposta crua, para mandar o que o cliente nunca mandaria.
struct TRespostaCrua {
    int Status = 0;
    TJson Corpo; // nulo quando o corpo não é JSON
    std::string Texto;
};

// Any method other than GET, PUT or DELETE is sent as POST, and GET drops Corpo. An empty Token
// leaves out the Authorization header altogether, which is how the tests ask without a session.
inline TRespostaCrua PedidoCru(const TServicoDemo& S, const std::string& Metodo, const std::string& Caminho,
                               const std::string& Corpo, const std::string& Token) {
    httplib::Client Cliente(S.Endereco());
    Cliente.set_ca_cert_path(S.ArquivoCA().c_str());
    Cliente.enable_server_certificate_verification(true);
    httplib::Headers Cabecalhos;
    if (!Token.empty())
        Cabecalhos.emplace("Authorization", "Bearer " + Token);
    httplib::Result R = Metodo == "GET"      ? Cliente.Get(Caminho, Cabecalhos)
                        : Metodo == "PUT"    ? Cliente.Put(Caminho, Cabecalhos, Corpo, "application/json")
                        : Metodo == "DELETE" ? Cliente.Delete(Caminho, Cabecalhos, Corpo, "application/json")
                                             : Cliente.Post(Caminho, Cabecalhos, Corpo, "application/json");
    TRespostaCrua Resposta;
    // No HTTP answer at all (connection or TLS failure) comes back as Status 0 with a null Corpo.
    if (!R)
        return Resposta;
    Resposta.Status = R->status;
    Resposta.Texto = R->body;
    // Parsed with exceptions off, so a body that is not JSON becomes a discarded value, turned
    // into null below, while Texto keeps the raw bytes for failure messages.
    Resposta.Corpo = TJson::parse(R->body, nullptr, false);
    if (Resposta.Corpo.is_discarded())
        Resposta.Corpo = nullptr;
    return Resposta;
}

class TDemo : public ::testing::Test {
protected:
    // The derived parameterized fixtures share this one pointer; since suites run one after
    // another, each starts its own service and drops it at the end.
    static inline std::unique_ptr<TServicoDemo> Servico;

    static void SetUpTestSuite() {
        // O cliente httplib dos pedidos crus escreve em soquete TLS sem MSG_NOSIGNAL.
        std::signal(SIGPIPE, SIG_IGN);
        Servico = std::make_unique<TServicoDemo>();
    }
    static void TearDownTestSuite() { Servico.reset(); }

    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown. The
        // message carries the service's standard output, the best hint on why it did not start.
        ASSERT_TRUE(Servico && Servico->Pronto())
            << "o serviço não ficou pronto: " << (Servico ? Servico->Saida() : "");
        ApontarCliente(*Servico);
        std::string Token, Mensagem, Url;
        ASSERT_TRUE(AutenticarUsuario(EmailPadrao, SenhaPadrao, Token, Mensagem, Url)) << Mensagem;
        Sessao.Token = Token;
        Sessao.Email = EmailPadrao;
    }
    void TearDown() override { SoltarCliente(); }

    // Atalhos que registram a falha e devolvem nulo, para o teste seguir com ASSERT no resultado.
    static TJson Insumos(const std::string& Termo, const std::string& Estado = "SP", int32_t Pagina = 1,
                         int32_t Limite = 20, const std::string& Regime = "TODOS",
                         const std::string& DataRef = "", bool Detalhe = false) {
        TJson J;
        std::string M;
        // The client takes Regime and DataRef before the page numbers, unlike this shortcut's own
        // parameter order.
        if (!ConsultarInsumos(Termo, Estado, Regime, DataRef, Pagina, Limite, J, M, Detalhe))
            ADD_FAILURE() << "ConsultarInsumos(" << Termo << "): " << M;
        return J;
    }
    static TJson Composicoes(const std::string& Termo, int32_t Pagina = 1, int32_t Limite = 20,
                             const std::string& Estado = "SP", const std::string& DataRef = "") {
        TJson J;
        std::string M;
        if (!ConsultarComposicoes(Termo, Estado, "TODOS", DataRef, Pagina, Limite, J, M))
            ADD_FAILURE() << "ConsultarComposicoes(" << Termo << "): " << M;
        return J;
    }
    static TJson Composicao(const std::string& Codigo, const std::string& Estado = "SP") {
        TJson J;
        std::string M;
        if (!ConsultarComposicao(Codigo, Estado, "TODOS", "", J, M))
            ADD_FAILURE() << "ConsultarComposicao(" << Codigo << "): " << M;
        return J;
    }
    static TJson Referencias() {
        TJson J;
        std::string M;
        if (!ObterReferencias(J, M))
            ADD_FAILURE() << "ObterReferencias: " << M;
        return J.is_object() ? J["referencias"] : TJson();
    }
    // Código (como texto) da primeira composição cuja descrição contém o texto.
    static std::string CodigoComposicao(const std::string& Nome) {
        // Looks only at the first page, and answers with an empty string after recording the
        // failure, so callers assert on the result before using it.
        TJson J = Composicoes(Nome);
        if (!J.is_object() || J["dados"].empty()) {
            ADD_FAILURE() << "nenhuma composição com " << Nome;
            return {};
        }
        return LerTextoJSON(J["dados"][0], "codigo");
    }
};
