// Um arquivo de orçamento qualquer: lido, com os totais e as linhas calculados (o que a janela faz ao
// abrir), e, quando aceito, regravado e relido: o texto regravado dá o mesmo orçamento e os mesmos bytes.

#include "orcamento/uArquivoOrcamento.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Dados, size_t Tamanho) {
    const std::string Texto(reinterpret_cast<const char*>(Dados), Tamanho);
    TOrcamento Orcamento;
    std::string Mensagem;
    if (!LerTextoOrcamento(Texto, "fuzz.orcamento", Orcamento, Mensagem)) {
        if (Mensagem.empty())
            std::abort();
        return 0;
    }
    (void)CalcularTotais(Orcamento);
    (void)LinhasSinteticas(Orcamento);
    const std::string Regravado = TextoOrcamento(Orcamento);
    TOrcamento Relido;
    if (!LerTextoOrcamento(Regravado, "fuzz.orcamento", Relido, Mensagem) || !(Relido == Orcamento) ||
        TextoOrcamento(Relido) != Regravado)
        std::abort();
    return 0;
}
