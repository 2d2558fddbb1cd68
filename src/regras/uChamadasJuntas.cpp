#include "regras/uChamadasJuntas.h"

#include "api/uTrabalhadores.h"

#include <algorithm>

TLevaDeChamadas::TLevaDeChamadas(std::vector<std::function<void()>> Chamadas, int EmVoo,
                                 std::function<void()> AoTerminar)
    : FChamadas(std::move(Chamadas)), FAoTerminar(std::move(AoTerminar)) {
    FThreads = std::min<std::size_t>(FChamadas.size(), static_cast<std::size_t>(std::max(1, EmVoo)));
    if (FThreads == 0) {
        if (FAoTerminar)
            FAoTerminar();
        return;
    }
    // Entregues de uma vez: as threads acordam juntas, sem disputar a trava de quem entrega.
    TTrabalhadores::DoProcesso().Rodar(std::vector<std::function<void()>>(FThreads, [this] { Trabalhar(); }));
}

TLevaDeChamadas::~TLevaDeChamadas() {
    Esperar();
}

void TLevaDeChamadas::Esperar() {
    std::unique_lock<std::mutex> G(FTrava);
    FFim.wait(G, [this] { return FAcabadas == FThreads; });
}

void TLevaDeChamadas::Trabalhar() {
    for (;;) {
        std::size_t Indice = 0;
        {
            std::lock_guard<std::mutex> G(FTrava);
            Indice = FProxima++;
        }
        if (Indice >= FChamadas.size())
            break;
        try {
            if (FChamadas[Indice])
                FChamadas[Indice]();
        } catch (...) {
        }
    }
    bool Ultima = false;
    {
        std::lock_guard<std::mutex> G(FTrava);
        Ultima = ++FSemTrabalho == FThreads;
    }
    // Só a última avisa, e antes de se dar por acabada: quem espera ainda não pode ter ido embora.
    if (Ultima && FAoTerminar) {
        try {
            FAoTerminar();
        } catch (...) {
        }
    }
    std::lock_guard<std::mutex> G(FTrava);
    if (++FAcabadas == FThreads)
        FFim.notify_all();
}
