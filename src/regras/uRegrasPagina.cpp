/*
 * Fetches one result page, trying the local cache before the remote query and storing what the
 * query brings. The same cache key serves the first read, the fallback after a connection failure
 * and the write, so the three reach the same entry. A page read from the cache must pass the same
 * shape and page-total test on both routes before it is delivered.
 */
#include "regras/uRegrasPagina.h"

#include "cache/uCacheLocal.h"
#include "regras/uRegrasNavegacao.h"

#include <utility>

bool ObterPagina(TTipoCatalogo Tipo, const ConsultaPagina& Consulta, const std::string& DataReferencia,
                 int32_t Limite, bool ForcarOnline, const TConsultaRemota& ConsultaRemota,
                 TResultadoPagina& Resultado, const TFalhouSemConexao& SemConexao) {
    // Clears what a reused Resultado held, so an old message or GuardadaEm cannot survive into
    // this call.
    Resultado = TResultadoPagina{};
    const std::string Tipocache = TipoCache(Tipo);
    const std::string Chave = ChaveCache(Consulta, DataReferencia, Limite);

    if (!ForcarOnline) {
        std::string Guardada;
        if (LerCache(Tipocache, Chave, Guardada)) {
            // With exceptions turned off, broken text gives a discarded value, which is_object
            // rejects.
            TJson Lida = TJson::parse(Guardada, nullptr, false);
            // Página que não analisa mais, não é objeto ou traz um total absurdo conta como ausente.
            if (Lida.is_object() && TotalPaginasAceitavel(Lida)) {
                Resultado.Origem = TOrigemPagina::Cache;
                Resultado.Resposta = std::move(Lida);
                return true;
            }
        }
    }

    Resultado.Origem = TOrigemPagina::Servico;
    if (!ConsultaRemota(Consulta.Texto, Consulta.UF, Consulta.Regime, DataReferencia, Consulta.Pagina, Limite,
                        Resultado.Resposta, Resultado.Mensagem)) {
        // Drops whatever the query may have written, as a failed call must return null.
        Resultado.Resposta = nullptr;
        if (SemConexao && SemConexao()) {
            std::string Guardada, GuardadaEm;
            // This read happens even with ForcarOnline, and it also brings the time the page was
            // stored.
            if (LerCache(Tipocache, Chave, Guardada, GuardadaEm)) {
                TJson Lida = TJson::parse(Guardada, nullptr, false);
                if (Lida.is_object() && TotalPaginasAceitavel(Lida)) {
                    Resultado.Origem = TOrigemPagina::CacheSemConexao;
                    Resultado.Resposta = std::move(Lida);
                    Resultado.Mensagem.clear();
                    Resultado.GuardadaEm = std::move(GuardadaEm);
                    return true;
                }
            }
        }
        return false;
    }
    // Um total de páginas absurdo travaria a lista de páginas: resposta inválida, nada guardado.
    if (!TotalPaginasAceitavel(Resultado.Resposta)) {
        Resultado.Resposta = nullptr;
        Resultado.Mensagem = Tipo == TTipoCatalogo::Insumos
                                 ? "A resposta da API não contém uma lista válida de insumos."
                                 : "A resposta da API não contém uma lista válida de composições.";
        return false;
    }
    // Sem cache a página ainda serve: só a próxima consulta vai de novo ao serviço.
    std::string MensagemGravacao;
    // The replace handler keeps dump from throwing on invalid UTF-8. A failed write only leaves
    // Guardada false.
    Resultado.Guardada = GravarCache(Tipocache, Chave,
                                     Resultado.Resposta.dump(-1, ' ', false, TJson::error_handler_t::replace),
                                     MensagemGravacao);
    return true;
}
