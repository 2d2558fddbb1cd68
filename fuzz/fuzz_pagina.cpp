// Uma resposta de página qualquer vira totais, estado da paginação e textos das linhas sem travar.

#include "regras/uRegrasPrincipal.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Dados, size_t Tamanho) {
    // With exceptions turned off, malformed JSON becomes a discarded value, which the is_object
    // test filters out.
    const TJson Resposta = TJson::parse(reinterpret_cast<const char*>(Dados),
                                        reinterpret_cast<const char*>(Dados) + Tamanho, nullptr, false);
    if (!Resposta.is_object())
        return 0;
    for (const auto Tipo : {TTipoCatalogo::Insumos, TTipoCatalogo::Composicoes}) {
        // A fresh query per catalogue type keeps totals read in the first pass out of the second.
        ConsultaPagina Consulta;
        LerTotaisResposta(Resposta, Consulta);
        (void)CalcularPaginacao(Consulta);
        (void)ChaveCache(Consulta, "2026-11-01", 20);
        // Totals, pagination and cache key have already been exercised, even when "dados" is
        // absent or not an array.
        const auto It = Resposta.find("dados");
        if (It == Resposta.end() || !It->is_array())
            continue;
        // Lines aren't filtered by type, so TextosLinha must also cope with numbers, nulls or
        // nested arrays.
        for (const auto& Linha : *It)
            for (const char* Regime : {"DESONERADO", "NAO_DESONERADO", "SEM_ENCARGOS"})
                (void)TextosLinha(Tipo, Linha, Regime);
    }
    return 0;
}
