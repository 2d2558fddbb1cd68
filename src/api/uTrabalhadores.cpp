#include "api/uTrabalhadores.h"

#include "api/uApiCliente.h"
#include "api/uHttp.h"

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
    std::unique_lock<std::mutex> G(FTrava);
    // Na saída não nasce thread nova: a tarefa roda aqui mesmo.
    if (FEncerrando) {
        G.unlock();
        try {
            Tarefa();
        } catch (...) {
        }
        return;
    }
    FFila.push_back(std::move(Tarefa));
    // Cada tarefa na fila tem uma thread que ainda vai olhar a fila: uma parada ou uma nova.
    if (FParadas >= FFila.size())
        FTemTarefa.notify_one();
    else
        FThreads.emplace_back([this] { Trabalhar(); });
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
