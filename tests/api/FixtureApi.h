#pragma once
// Fixture dos testes da API: um servidor HTTPS de teste por caso, o cliente apontado para ele,
// a autoridade de teste aceita e uma sessão aberta.

#include "ServidorTeste.h"
#include "api/uApiCliente.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline const std::string TokenTeste(64, 'k');

class TApiTeste : public ::testing::Test {
protected:
    TServidorTeste Servidor;

    void SetUp() override {
        DefinirEnderecoServicoParaTestes(Servidor.Endereco());
        DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
        DefinirTempoParaTestes(0);
        DefinirLimiteCorpoParaTestes(0);
        Sessao.Token = TokenTeste;
        Sessao.Email = "teste@exemplo.com.br";
    }
    void TearDown() override {
        DefinirEnderecoServicoParaTestes("");
        DefinirCertificadosCAParaTestes("");
        DefinirTempoParaTestes(0);
        DefinirLimiteCorpoParaTestes(0);
        Sessao = TSessao{};
    }

    // Nomes dos cabeçalhos na ordem do fio.
    static std::vector<std::string> NomesCabecalhos(const TRequisicaoGravada& Req) {
        std::vector<std::string> Nomes;
        for (const auto& C : Req.Cabecalhos)
            Nomes.push_back(C.first);
        return Nomes;
    }
};
