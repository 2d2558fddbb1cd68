#pragma once
// O serviço de demonstração real do processo atrás de um relé com atraso, o cliente apontado para ele (com
// a autoridade do serviço e o reuso de conexões ligado) e uma sessão aberta com a conta de demonstração.

#include "ReleAtraso.h"
#include "ServicoDemo.h"
#include "api/uApiCliente.h"

#include <map>
#include <memory>
#include <string>

// Vazio quando ficou pronto; senão, o motivo. AtrasoMs vale para cada sentido (25 dá 50 ms de ida e volta).
inline std::string ApontarParaServicoAtrasDoRele(int AtrasoMs) {
    static TServicoDemo* Servico = new TServicoDemo();
    static std::map<int, std::unique_ptr<TReleAtraso>> Reles;
    if (!Servico->Pronto())
        return "o servico-demo não iniciou";
    auto& Rele = Reles[AtrasoMs];
    if (!Rele) {
        const std::string& E = Servico->Endereco();
        Rele = std::make_unique<TReleAtraso>(std::stoi(E.substr(E.rfind(':') + 1)), AtrasoMs);
    }
    DefinirEnderecoServicoParaTestes("https://127.0.0.1:" + std::to_string(Rele->Porta()));
    DefinirCertificadosCAParaTestes(Servico->ArquivoCA());
    DefinirReusoConexoesParaTestes(true);
    std::string Mensagem, Download;
    if (!AutenticarUsuario("demo@tarvelindaro.com.br", "demo1234", Sessao.Token, Mensagem, Download))
        return "login falhou";
    return {};
}
