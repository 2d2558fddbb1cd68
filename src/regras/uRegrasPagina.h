#pragma once
// Política de uma página de resultado da janela principal, sem widget: primeiro o cache, senão o
// serviço, e a página nova guardada. A chamada ao serviço é um parâmetro: a janela passa a da API,
// um teste passa a sua.

#include "app/uDominio.h"
#include "regras/uRegrasPrincipal.h"

#include <cstdint>
#include <functional>
#include <string>

// A mesma forma de ConsultarComposicoes (ConsultarInsumos vai com Detalhe falso).
using TConsultaRemota = std::function<bool(
    const std::string& Termo, const std::string& Estado, const std::string& Regime,
    const std::string& DataRef, int32_t Pagina, int32_t Limite, TJson& Json, std::string& Mensagem)>;

enum class TOrigemPagina { Cache, Servico };

struct TResultadoPagina {
    TOrigemPagina Origem = TOrigemPagina::Servico;
    TJson Resposta;        // a página; nulo quando o serviço falhou
    std::string Mensagem;  // a mensagem do serviço quando ele falhou
    bool Guardada = false; // a página vinda do serviço foi gravada no cache
};

// Falso só quando o serviço falhou (Mensagem diz por quê). Uma página guardada que não analisa mais
// (ou não é objeto) conta como ausente; ForcarOnline pula o cache; uma falha ao gravar não impede
// a página de chegar.
bool ObterPagina(TTipoCatalogo Tipo, const ConsultaPagina& Consulta, const std::string& DataReferencia,
                 int32_t Limite, bool ForcarOnline, const TConsultaRemota& ConsultaRemota,
                 TResultadoPagina& Resultado);
