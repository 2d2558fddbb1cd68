// Threads de trabalho reaproveitadas: uma thread parada serve a tarefa seguinte, uma leva entregue de uma
// vez roda inteira ao mesmo tempo, tarefas que esperam tarefas não se travam, uma exceção não derruba a
// thread, e a destruição espera o que está em curso e termina cada thread de vez (o que ela guardava por
// thread, destruído).

#include "api/uTrabalhadores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {

void Dormir(int Ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

TEST(Trabalhadores, ThreadParadaServeATarefaSeguinte) {
    TTrabalhadores T;
    std::set<std::thread::id> Vistas;
    for (int I = 0; I < 20; ++I) {
        TFimDaTarefa Fim;
        std::thread::id Id;
        T.Rodar([&] {
            Id = std::this_thread::get_id();
            if (I == 3)
                throw 1; // não derruba a thread
            Fim.Terminar();
        });
        if (I == 3) {
            // A que lançou não avisa: espera a thread voltar a ficar parada.
            Dormir(20);
        } else {
            Fim.Esperar();
        }
        // Dá tempo de a thread voltar a esperar antes da próxima.
        Dormir(5);
        Vistas.insert(Id);
    }
    EXPECT_NE(*Vistas.begin(), std::this_thread::get_id());
    // Uma por tarefa seriam 20; sob carga, a seguinte pode chegar antes de a anterior voltar a esperar.
    EXPECT_LT(Vistas.size(), 5u);
    EXPECT_LT(T.Threads(), 5u);
}

// Uma leva entregue de uma vez: as paradas servem o que couber, as que faltam nascem, e todas rodam ao
// mesmo tempo (cada uma espera as outras chegarem). Uma que lança não impede as outras.
TEST(Trabalhadores, LevaDeUmaVezRodaTodasAoMesmoTempo) {
    TTrabalhadores T;
    {
        std::atomic<int> Feitas{0};
        std::vector<std::function<void()>> Aquecer(2, [&] { ++Feitas; });
        T.Rodar(std::move(Aquecer));
        while (Feitas.load() < 2)
            Dormir(1);
        Dormir(20); // as duas voltam a esperar
    }
    constexpr int Quantidade = 5;
    std::atomic<int> Chegaram{0}, ViramTodas{0}, Acabaram{0};
    std::vector<std::function<void()>> Leva;
    for (int I = 0; I < Quantidade; ++I)
        Leva.push_back([&, I] {
            ++Chegaram;
            const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (Chegaram.load() < Quantidade && std::chrono::steady_clock::now() < Limite)
                Dormir(1);
            if (Chegaram.load() == Quantidade)
                ++ViramTodas;
            ++Acabaram;
            if (I == 0)
                throw 1;
        });
    T.Rodar(std::move(Leva));
    while (Acabaram.load() < Quantidade)
        Dormir(1);
    EXPECT_EQ(ViramTodas.load(), Quantidade);
    // As duas paradas foram aproveitadas (sob carga, uma pode não ter voltado a tempo).
    EXPECT_LE(T.Threads(), static_cast<std::size_t>(Quantidade + 1));
}

TEST(Trabalhadores, TarefasQueEsperamTarefasNaoSeTravam) {
    TTrabalhadores T;
    constexpr int Externas = 4;
    std::atomic<int> Internas{0};
    std::vector<std::unique_ptr<TFimDaTarefa>> Fins;
    for (int I = 0; I < Externas; ++I) {
        TFimDaTarefa& Fim = *Fins.emplace_back(std::make_unique<TFimDaTarefa>());
        T.Rodar([&T, &Fim, &Internas] {
            TFimDaTarefa Dentro;
            T.Rodar([&] {
                ++Internas;
                Dentro.Terminar();
            });
            Dentro.Esperar();
            Fim.Terminar();
        });
    }
    for (auto& F : Fins)
        F->Esperar();
    EXPECT_EQ(Internas.load(), Externas);
}

TEST(Trabalhadores, DestruicaoEsperaOEmCursoETerminaAsThreads) {
    struct TMarcaDoFim {
        std::atomic<int>* Fins = nullptr;
        ~TMarcaDoFim() {
            if (Fins != nullptr)
                ++*Fins;
        }
    };
    std::atomic<int> Fins{0}, Feitas{0};
    {
        TTrabalhadores T;
        for (int I = 0; I < 3; ++I)
            T.Rodar([&] {
                thread_local TMarcaDoFim Marca;
                Marca.Fins = &Fins;
                Dormir(30);
                ++Feitas;
            });
    }
    EXPECT_EQ(Feitas.load(), 3);
    EXPECT_EQ(Fins.load(), 3);
}

} // namespace
