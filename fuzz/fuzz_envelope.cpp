// Status e corpo quaisquer viram resultado e mensagem, no envelope das operações e no do login:
// nunca sucesso sem objeto, nunca falha sem texto, token só com 64 caracteres.

#include "api/uEnvelope.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Dados, size_t Tamanho) {
    const std::string Entrada(reinterpret_cast<const char*>(Dados), Tamanho);
    const auto Quebra = Entrada.find('\n');
    if (Quebra == std::string::npos || Quebra > 4)
        return 0;
    long Status = 0;
    for (size_t I = 0; I < Quebra; ++I) {
        if (Entrada[I] < '0' || Entrada[I] > '9')
            return 0;
        Status = Status * 10 + (Entrada[I] - '0');
    }
    const std::string Corpo = Entrada.substr(Quebra + 1);

    TJson Objeto;
    std::string Mensagem;
    if (LerEnvelope(Status, Corpo, "recusa", "conexao", Objeto, Mensagem)) {
        if (!Objeto.is_object() || !Mensagem.empty() || Status != 200)
            std::abort();
    } else if (Mensagem.empty()) {
        std::abort();
    }

    std::string Token, MensagemLogin, Download;
    if (LerRespostaLogin(Status, Corpo, Token, MensagemLogin, Download)) {
        if (Token.size() != 64 || !MensagemLogin.empty() || !Download.empty())
            std::abort();
    } else if (!Token.empty() || (Status == 200 && !Download.empty())) {
        std::abort();
    }
    return 0;
}
