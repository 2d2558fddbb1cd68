#pragma once
// Leitura das preferências por uma janela: um arquivo que existe mas não se lê não pode derrubar o
// programa (uma exceção dentro de um evento do Qt encerra o processo).

#include "config/uConfiguracoes.h"

class QWidget;

// CarregarConfiguracoes; numa falha de leitura mostra o erro numa caixa e devolve os padrões.
TConfiguracoes CarregarConfiguracoesNaJanela(QWidget* Pai);
// O mesmo, dizendo se a leitura deu certo: numa falha mostra o erro e deixa Config como estava.
bool LerConfiguracoesNaJanela(QWidget* Pai, TConfiguracoes& Config);
