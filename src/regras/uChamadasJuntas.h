#pragma once
// Chamadas independentes ao serviço enviadas juntas: cada uma numa thread simples, no máximo
// MaximoConsultasEmVoo abertas ao mesmo tempo (as conexões do processo são divididas pelo libcurl).
// Quem chama espera todas; os resultados ficam onde cada chamada os deixou, e quem chama os aplica
// na ordem que quiser.

#include "regras/uRegrasBuscaEstados.h"

#include <functional>
#include <vector>

// Volta quando todas terminaram. Uma exceção de uma chamada não derruba as outras: é engolida.
void ExecutarJuntas(const std::vector<std::function<void()>>& Chamadas, int EmVoo = MaximoConsultasEmVoo);
