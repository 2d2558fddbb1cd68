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

// CacheSemConexao: o serviço não pôde ser alcançado e a página veio do que estava guardado.
enum class TOrigemPagina { Cache, Servico, CacheSemConexao };

struct TResultadoPagina {
    TOrigemPagina Origem = TOrigemPagina::Servico;
    TJson Resposta;         // a página; nulo quando o serviço falhou
    std::string Mensagem;   // a mensagem do serviço quando ele falhou
    bool Guardada = false;  // a página vinda do serviço foi gravada no cache
    std::string GuardadaEm; // com CacheSemConexao: hora local em que a página foi guardada
};

// Diz, depois de uma falha da consulta remota, se ela foi por não alcançar o serviço.
using TFalhouSemConexao = std::function<bool()>;

// Falso só quando o serviço falhou (Mensagem diz por quê). Uma página guardada que não analisa mais
// (ou não é objeto) conta como ausente; ForcarOnline pula o cache; uma falha ao gravar não impede
// a página de chegar. Com SemConexao dando verdadeiro depois da falha, uma página guardada (mesmo com
// ForcarOnline) é entregue com a origem CacheSemConexao; sem página guardada, a falha segue como sempre.
bool ObterPagina(TTipoCatalogo Tipo, const ConsultaPagina& Consulta, const std::string& DataReferencia,
                 int32_t Limite, bool ForcarOnline, const TConsultaRemota& ConsultaRemota,
                 TResultadoPagina& Resultado, const TFalhouSemConexao& SemConexao = {});
