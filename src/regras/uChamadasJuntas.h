#pragma once
// Chamadas independentes ao serviço enviadas juntas, nas threads de trabalho do processo, no máximo
// MaximoConsultasEmVoo abertas ao mesmo tempo (as conexões do processo são divididas pelo libcurl).
// Quem chama espera todas; os resultados ficam onde cada chamada os deixou, e quem chama os aplica
// na ordem que quiser.

#include "regras/uRegrasBuscaEstados.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

// Uma leva em curso: começa ao ser criada e volta sem esperar; AoTerminar roda numa thread de trabalho
// depois que a última chamada acabou (quem espera num laço de eventos recebe ali o aviso). A destruição
// espera cada thread até o último passo, então as chamadas podem capturar a pilha de quem chama. Uma
// exceção de uma chamada não derruba as outras: é engolida.
class TLevaDeChamadas {
public:
    TLevaDeChamadas(std::vector<std::function<void()>> Chamadas, int EmVoo = MaximoConsultasEmVoo,
                    std::function<void()> AoTerminar = {});
    ~TLevaDeChamadas();
    TLevaDeChamadas(const TLevaDeChamadas&) = delete;
    TLevaDeChamadas& operator=(const TLevaDeChamadas&) = delete;

    // Volta quando todas terminaram (e o aviso já foi dado).
    void Esperar();

private:
    void Trabalhar();

    std::vector<std::function<void()>> FChamadas;
    std::function<void()> FAoTerminar;
    std::mutex FTrava;
    std::condition_variable FFim;
    std::size_t FProxima = 0;
    std::size_t FThreads = 0;
    std::size_t FSemTrabalho = 0; // threads que não acham mais chamada
    std::size_t FAcabadas = 0;    // threads no último passo
};
