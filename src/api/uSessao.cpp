#include "api/uApiCliente.h"

#include "ConstrucaoConfig.h"

#include <utility>

// Estado da sessão: preenchido pelo login, só em memória.
TSessao Sessao;

namespace {

// A cópia da chamada em curso nesta thread (nula: a thread lê Sessao).
thread_local const TSessao* CopiaDaThread = nullptr;

} // namespace

TSessaoDaChamada::TSessaoDaChamada(TSessao Copia) : FCopia(std::move(Copia)), FAnterior(CopiaDaThread) {
    CopiaDaThread = &FCopia;
}

TSessaoDaChamada::~TSessaoDaChamada() {
    CopiaDaThread = FAnterior;
}

const TSessao& SessaoDaThread() {
    return CopiaDaThread != nullptr ? *CopiaDaThread : Sessao;
}

const char* const VersaoPrograma = TARVELINDARO_VERSAO;
