#include "api/uTrabalhadores.h"

#include "api/uApiCliente.h"
#include "api/uHttp.h"

#include <algorithm>
#include <chrono>

namespace {

// Mais que a troca mais longa: uma tarefa presa além disso fica com a sua thread, solta.
constexpr std::chrono::milliseconds EsperaMaximaNaSaida{TempoConsultaMs + 5000};

} // namespace

TTrabalhadores::~TTrabalhadores() {
    std::unique_lock<std::mutex> G(FTrava);
    FEncerrando = true;
    FTemTarefa.notify_all();
    const bool Livres =
        FSemTarefas.wait_for(G, EsperaMaximaNaSaida, [this] { return FEmCurso == 0 && FFila.empty(); });
    std::vector<std::thread> Threads = std::move(FThreads);
    G.unlock();
    for (std::thread& T : Threads) {
        if (Livres)
            T.join();
        else
            T.detach();
    }
}

void TTrabalhadores::Rodar(std::function<void()> Tarefa) {
    std::vector<std::function<void()>> Uma;
    Uma.push_back(std::move(Tarefa));
    Rodar(std::move(Uma));
}

void TTrabalhadores::Rodar(std::vector<std::function<void()>> Tarefas) {
    std::unique_lock<std::mutex> G(FTrava);
    // Na saída não nasce thread nova: as tarefas rodam aqui mesmo.
    if (FEncerrando) {
        G.unlock();
        for (auto& Tarefa : Tarefas) {
            try {
                Tarefa();
            } catch (...) {
            }
        }
        return;
    }
    // Cada tarefa na fila tem uma thread que ainda vai olhar a fila: uma parada ou uma nova. As paradas
    // servem primeiro as tarefas que já estavam na fila.
    const std::size_t Antes = FFila.size();
    const std::size_t Novas = Tarefas.size();
    for (auto& Tarefa : Tarefas)
        FFila.push_back(std::move(Tarefa));
    const std::size_t Acordar = FParadas > Antes ? std::min(Novas, FParadas - Antes) : 0;
    for (std::size_t I = Acordar; I < Novas; ++I)
        FThreads.emplace_back([this] { Trabalhar(); });
    G.unlock();
    // Fora da trava: a acordada não tropeça nela (ainda presa por quem entrega) ao sair da espera.
    for (std::size_t I = 0; I < Acordar; ++I)
        FTemTarefa.notify_one();
}

std::size_t TTrabalhadores::Threads() const {
    std::lock_guard<std::mutex> G(FTrava);
    return FThreads.size();
}

void TTrabalhadores::Trabalhar() {
    std::unique_lock<std::mutex> G(FTrava);
    for (;;) {
        if (FFila.empty()) {
            if (FEncerrando)
                return;
            ++FParadas;
            FTemTarefa.wait(G, [this] { return !FFila.empty() || FEncerrando; });
            --FParadas;
            continue;
        }
        std::function<void()> Tarefa = std::move(FFila.front());
        FFila.pop_front();
        ++FEmCurso;
        G.unlock();
        try {
            Tarefa();
        } catch (...) {
        }
        // O que a tarefa capturou some aqui, fora da trava.
        Tarefa = nullptr;
        G.lock();
        --FEmCurso;
        if (FEmCurso == 0 && FFila.empty())
            FSemTarefas.notify_all();
    }
}

TTrabalhadores& TTrabalhadores::DoProcesso() {
    // As conexões existem antes: as threads param (e soltam o estado de TLS) antes de elas serem liberadas.
    static TTrabalhadores& T = []() -> TTrabalhadores& {
        PrepararConexoes();
        static TTrabalhadores Unico;
        return Unico;
    }();
    return T;
}

void TFimDaTarefa::Terminar() {
    std::lock_guard<std::mutex> G(FTrava);
    FTerminou = true;
    FCondicao.notify_all();
}

void TFimDaTarefa::Esperar() {
    std::unique_lock<std::mutex> G(FTrava);
    FCondicao.wait(G, [this] { return FTerminou; });
}
