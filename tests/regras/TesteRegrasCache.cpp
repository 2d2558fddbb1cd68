#include "regras/uRegrasCache.h"

#include <gtest/gtest.h>

namespace {

TEST(RegrasCache, TamanhoEmBytes) {
    const struct {
        uint64_t Bytes;
        const char* Texto;
    } Casos[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {1023, "1023 bytes"},
        {1024, "1,0 KB"},
        {1536, "1,5 KB"},
        {1048575, "1,0 MB"}, // 1023,99... KB arredonda para 1024,0: sobe de unidade
        {12u * 1048576u + 314573u, "12,3 MB"},
        {268435456, "256,0 MB"},
        {1288490189, "1,2 GB"},
    };
    for (const auto& Caso : Casos)
        EXPECT_EQ(TextoTamanhoBytes(Caso.Bytes), Caso.Texto) << Caso.Bytes;
    EXPECT_EQ(TextoCacheLimpo(1536), "Cache local limpo com sucesso.\r\n\r\nEspaço liberado: 1,5 KB.");
}

TEST(RegrasCache, TextoSemConexao) {
    const struct {
        const char* GuardadoEm;
        const char* Texto;
    } Casos[] = {
        {"2024-03-05 14:07:09", "Sem conexão: mostrando dados salvos em 05/03/2024 14:07"},
        {"1999-12-31 23:59:59", "Sem conexão: mostrando dados salvos em 31/12/1999 23:59"},
        {"", "Sem conexão: mostrando dados salvos"},
        {"2024-03-05T14:07:09", "Sem conexão: mostrando dados salvos"},
        {"2024-03-05 14:07", "Sem conexão: mostrando dados salvos"},
        {"2024-0a-05 14:07:09", "Sem conexão: mostrando dados salvos"},
    };
    for (const auto& Caso : Casos)
        EXPECT_EQ(TextoSemConexao(Caso.GuardadoEm), Caso.Texto) << Caso.GuardadoEm;
}

} // namespace

#include "regras/uChamadasJuntas.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Chamadas que se esperam umas às outras só terminam se estiverem mesmo ao mesmo tempo.
TEST(ChamadasJuntas, TodasAoMesmoTempoAteOLimite) {
    for (const int Quantidade : {1, 3, 6, 9}) {
        std::atomic<int> Abertas{0}, Maximo{0}, Feitas{0};
        std::vector<std::function<void()>> Chamadas;
        for (int I = 0; I < Quantidade; ++I)
            Chamadas.push_back([&] {
                const int Agora = ++Abertas;
                int Visto = Maximo.load();
                while (Agora > Visto && !Maximo.compare_exchange_weak(Visto, Agora)) {
                }
                // Espera as outras da mesma leva chegarem (com um teto, para nunca travar o teste).
                const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (Maximo.load() < std::min(Quantidade, MaximoConsultasEmVoo) &&
                       std::chrono::steady_clock::now() < Limite)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                --Abertas;
                ++Feitas;
                if (Feitas == 2)
                    throw 1; // uma que lança não impede as demais
            });
        ExecutarJuntas(Chamadas);
        EXPECT_EQ(Feitas.load(), Quantidade);
        EXPECT_EQ(Maximo.load(), std::min(Quantidade, MaximoConsultasEmVoo)) << Quantidade;
    }
    EXPECT_EQ(MaximoConsultasEmVoo, 6);
    ExecutarJuntas({});
}

} // namespace
