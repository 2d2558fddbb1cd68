#include "api/uApiCliente.h"

#include "ConstrucaoConfig.h"

// Estado da sessão: preenchido uma única vez pelo login, só em memória.
TSessao Sessao;

const char* const VersaoPrograma = TARVELINDARO_VERSAO;
