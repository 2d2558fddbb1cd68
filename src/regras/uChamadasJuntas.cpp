#include "regras/uChamadasJuntas.h"

#include <algorithm>
#include <atomic>
#include <thread>

void ExecutarJuntas(const std::vector<std::function<void()>>& Chamadas, int EmVoo) {
    std::atomic<std::size_t> Proxima{0};
    auto Trabalhar = [&] {
        for (;;) {
            const std::size_t Indice = Proxima.fetch_add(1);
            if (Indice >= Chamadas.size())
                return;
            try {
                if (Chamadas[Indice])
                    Chamadas[Indice]();
            } catch (...) {
            }
        }
    };
    const std::size_t Threads =
        std::min<std::size_t>(Chamadas.size(), static_cast<std::size_t>(std::max(1, EmVoo)));
    std::vector<std::thread> Outras;
    // A thread de quem chama também trabalha: uma chamada só não abre thread nenhuma.
    for (std::size_t I = 1; I < Threads; ++I)
        Outras.emplace_back(Trabalhar);
    Trabalhar();
    for (std::thread& T : Outras)
        T.join();
}
