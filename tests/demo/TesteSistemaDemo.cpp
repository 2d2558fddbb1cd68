// O que o serviço de demonstração pede ao sistema (servico-demo/sistema/), sem o serviço inteiro.

#include "sistema/Sistema.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <unistd.h>

// Cada SIGTERM ou SIGINT ao processo chama a vigia, fora do tratador de sinal; o fim da vigia não.
TEST(VigiaParada, CadaSinalDeParadaChamaUmaVezEOFimNaoChama) {
    std::atomic<int> Chamadas{0};
    {
        TVigiaParada Vigia([&Chamadas] { ++Chamadas; });
        int Esperadas = 0;
        for (int Sinal : {SIGTERM, SIGINT, SIGTERM}) {
            ASSERT_EQ(::kill(::getpid(), Sinal), 0);
            ++Esperadas;
            const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (Chamadas.load() < Esperadas && std::chrono::steady_clock::now() < Limite)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(Chamadas.load(), Esperadas) << Sinal;
        }
    }
    EXPECT_EQ(Chamadas.load(), 3);
}
