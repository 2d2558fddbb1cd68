/*
 * Queries several states in parallel and queues the answers for the owner to collect. Iniciar
 * starts the workers; each one repeatedly takes the next index, runs the query, queues the answer
 * and calls AoMudar, after which the owner empties the queue with Retirar. FTrava guards the
 * shared counters, flags and queue, but is never held during a query or a callback.
 */
#include "regras/uRegrasBuscaEstados.h"

#include "api/uApiCliente.h"

#include <algorithm>
#include <utility>

bool SessaoRecusadaNaResposta(const TRespostaEstado& Resposta) {
    return !Resposta.Sucesso && (SessaoRecusadaNaUltimaOperacao() ||
                                 Resposta.Mensagem == "Sessão não encontrada. Faça login novamente.");
}

TBuscaEstados::TBuscaEstados(std::vector<std::string> UFs, TConsultaEstado Consulta,
                             std::function<void()> AoMudar,
                             std::function<bool(const TRespostaEstado&)> Encerra, int EmVoo)
    : FUFs(std::move(UFs)), FConsulta(std::move(Consulta)), FAoMudar(std::move(AoMudar)),
      FEncerra(std::move(Encerra)), FEmVoo(std::clamp(EmVoo, 1, MaximoConsultasEmVoo)) {}

// Cancelling first keeps workers from taking more states; the wait still lasts until queries
// already running return, because the threads use this object.
TBuscaEstados::~TBuscaEstados() {
    Cancelar();
    Esperar();
}

void TBuscaEstados::Iniciar() {
    std::lock_guard<std::mutex> G(FTrava);
    if (FIniciada)
        return;
    FIniciada = true;
    const int N = static_cast<int>(std::min<std::size_t>(FUFs.size(), static_cast<std::size_t>(FEmVoo)));
    // Set in full before any thread starts, so an early finisher cannot bring the count to zero
    // while others are still to come.
    FAtivas = N;
    for (int I = 0; I < N; ++I)
        FThreads.emplace_back([this] { Trabalhar(); });
}

void TBuscaEstados::Trabalhar() {
    for (;;) {
        std::size_t Indice = 0;
        {
            std::lock_guard<std::mutex> G(FTrava);
            if (FCancelada || FEncerrada || FProxima >= FUFs.size())
                break;
            Indice = FProxima++;
        }
        TRespostaEstado R;
        R.Indice = Indice;
        R.UF = FUFs[Indice];
        try {
            R.Sucesso = FConsulta(R.UF, R.Json, R.Mensagem);
        } catch (...) {
            // As operações da API não lançam; uma consulta de teste que lance não derruba as outras.
            R.Sucesso = false;
            R.Json = nullptr;
            R.Mensagem = "Erro inesperado na consulta.";
        }
        bool Encerra = false;
        try {
            // Runs on the same thread, right after the query and outside the lock.
            Encerra = FEncerra && FEncerra(R);
        } catch (...) {
            Encerra = false;
        }
        {
            std::lock_guard<std::mutex> G(FTrava);
            // An answer that arrives after cancellation is dropped. After FEncerrada, by contrast,
            // queries already in flight still deliver theirs.
            if (FCancelada)
                break;
            if (Encerra)
                FEncerrada = true;
            R.Encerrou = Encerra;
            FSaida.push_back(std::move(R));
        }
        if (FAoMudar)
            FAoMudar();
    }
    {
        std::lock_guard<std::mutex> G(FTrava);
        // Lowered before the last AoMudar, so the callback of the final worker already sees
        // Terminada as true.
        --FAtivas;
    }
    FFim.notify_all();
    if (FAoMudar)
        FAoMudar();
}

void TBuscaEstados::Cancelar() {
    // O que já está na saída fica para a próxima retirada: já chegou.
    std::lock_guard<std::mutex> G(FTrava);
    FCancelada = true;
}

std::vector<TRespostaEstado> TBuscaEstados::Retirar() {
    std::lock_guard<std::mutex> G(FTrava);
    return std::exchange(FSaida, {});
}

bool TBuscaEstados::Terminada() const {
    std::lock_guard<std::mutex> G(FTrava);
    return FIniciada && FAtivas == 0;
}

bool TBuscaEstados::Cancelada() const {
    std::lock_guard<std::mutex> G(FTrava);
    return FCancelada;
}

// Counts states taken by workers, including those whose answer is pending or was dropped.
std::size_t TBuscaEstados::Enviadas() const {
    std::lock_guard<std::mutex> G(FTrava);
    return FProxima;
}

// Must not be called from AoMudar, where a worker would be waiting for itself. The join covers the
// final callback, which runs after FAtivas has dropped.
void TBuscaEstados::Esperar() {
    {
        std::unique_lock<std::mutex> G(FTrava);
        FFim.wait(G, [this] { return FAtivas == 0; });
    }
    for (std::thread& T : FThreads)
        if (T.joinable())
            T.join();
    FThreads.clear();
}
