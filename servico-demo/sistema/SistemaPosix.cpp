#include "sistema/Sistema.h"

#include <pthread.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

struct TVigiaParada::TImpl {
    sigset_t Sinais{};
    sigset_t Anteriores{};
    std::atomic<bool> Encerrando{false};
    std::thread Linha;
};

TVigiaParada::TVigiaParada(std::function<void()> AoPedirParada) : FImpl(std::make_unique<TImpl>()) {
    // Bloqueados aqui, os sinais de parada ficam bloqueados em todas as linhas criadas depois; só a
    // vigia os recebe, por sigwait, e o tratamento roda fora de um tratador de sinal.
    sigemptyset(&FImpl->Sinais);
    sigaddset(&FImpl->Sinais, SIGINT);
    sigaddset(&FImpl->Sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &FImpl->Sinais, &FImpl->Anteriores);
    std::signal(SIGPIPE, SIG_IGN);
    FImpl->Linha = std::thread([Impl = FImpl.get(), Ao = std::move(AoPedirParada)] {
        for (;;) {
            int Sinal = 0;
            if (sigwait(&Impl->Sinais, &Sinal) != 0 || Impl->Encerrando.load())
                return;
            if (Ao)
                Ao();
        }
    });
}

TVigiaParada::~TVigiaParada() {
    // O SIGTERM dirigido à vigia só a acorda; com Encerrando ligado ela sai sem chamar ninguém.
    FImpl->Encerrando.store(true);
    pthread_kill(FImpl->Linha.native_handle(), SIGTERM);
    FImpl->Linha.join();
    pthread_sigmask(SIG_SETMASK, &FImpl->Anteriores, nullptr);
}

void PrepararSocketEscuta(std::intptr_t Socket) {
    int Um = 1;
    setsockopt(static_cast<int>(Socket), SOL_SOCKET, SO_REUSEADDR, &Um, sizeof Um);
}

bool PortaJaEmUso() {
    return errno == EADDRINUSE;
}
