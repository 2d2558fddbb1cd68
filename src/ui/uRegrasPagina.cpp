/*
 * Fetches one catalogue page, trying the local cache first and then the service through
 * ConsultaRemota. A page from the service is written back under the same key, so a later call can
 * find it.
 */
#include "ui/uRegrasPagina.h"

#include "cache/uCacheLocal.h"

#include <utility>

bool ObterPagina(TTipoCatalogo Tipo, const ConsultaPagina& Consulta, const std::string& DataReferencia,
                 int32_t Limite, bool ForcarOnline, const TConsultaRemota& ConsultaRemota,
                 TResultadoPagina& Resultado) {
    Resultado = TResultadoPagina{};
    const std::string Tipocache = TipoCache(Tipo);
    const std::string Chave = ChaveCache(Consulta, DataReferencia, Limite);

    // ForcarOnline skips only the read; the fresh page is still stored below.
    if (!ForcarOnline) {
        std::string Guardada;
        if (LerCache(Tipocache, Chave, Guardada)) {
            // With exceptions off, broken text parses to a discarded value, which is not an
            // object, so control falls through to the service.
            TJson Lida = TJson::parse(Guardada, nullptr, false);
            if (Lida.is_object()) {
                Resultado.Origem = TOrigemPagina::Cache;
                Resultado.Resposta = std::move(Lida);
                return true;
            }
        }
    }

    Resultado.Origem = TOrigemPagina::Servico;
    if (!ConsultaRemota(Consulta.Texto, Consulta.UF, Consulta.Regime, DataReferencia, Consulta.Pagina, Limite,
                        Resultado.Resposta, Resultado.Mensagem)) {
        // Drops anything the failed call left in the response; Mensagem keeps its text.
        Resultado.Resposta = nullptr;
        return false;
    }
    // Sem cache a página ainda serve: só a próxima consulta vai de novo ao serviço.
    std::string MensagemGravacao;
    // Invalid UTF-8 would make dump throw; replace writes U+FFFD instead.
    Resultado.Guardada = GravarCache(Tipocache, Chave,
                                     Resultado.Resposta.dump(-1, ' ', false, TJson::error_handler_t::replace),
                                     MensagemGravacao);
    return true;
}
