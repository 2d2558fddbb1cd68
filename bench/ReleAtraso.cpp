/*
 * Accepts TCP connections on loopback, opens a matching one to the target port and copies bytes
 * both ways, holding them for a set delay. The constructor binds the listening socket and starts
 * the Laco thread, which gives each client it could connect to the target two Bombear threads, one
 * per direction. Parar is the shared stop flag: the destructor raises it, Laco leaves its loop and
 * joins the pumps, and then the listening socket is closed.
 */
#include "ReleAtraso.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <list>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using TRelogio = std::chrono::steady_clock;
// Upper bound for one wait in Bombear, so a waiting pump notices a raised Parar within about 5 ms.
constexpr int PassoMs = 5;

int Conectar(int Porta) {
    const int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0)
        return -1;
    sockaddr_in End{};
    End.sin_family = AF_INET;
    End.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    End.sin_port = htons(static_cast<uint16_t>(Porta));
    if (::connect(Fd, reinterpret_cast<sockaddr*>(&End), sizeof End) != 0) {
        ::close(Fd);
        return -1;
    }
    return Fd;
}

// Without this, Nagle's algorithm could hold small chunks back and add to the configured delay.
void SemNagle(int Fd) {
    int Um = 1;
    ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &Um, sizeof Um);
}

// send may take part of the data, so it resumes from Feito; MSG_NOSIGNAL turns a closed peer into
// a false return instead of a SIGPIPE.
bool EscreverTudo(int Fd, const std::string& Dados) {
    std::size_t Feito = 0;
    while (Feito < Dados.size()) {
        const ssize_t N = ::send(Fd, Dados.data() + Feito, Dados.size() - Feito, MSG_NOSIGNAL);
        if (N <= 0)
            return false;
        Feito += static_cast<std::size_t>(N);
    }
    return true;
}

// Um sentido: o que chega de Origem sai em Destino AtrasoMs depois; o fim também chega atrasado.
void Bombear(int Origem, int Destino, int AtrasoMs, const std::atomic<bool>& Parar) {
    // The delay is constant and the clock steady, so the front is due first and checking it alone
    // is enough.
    std::deque<std::pair<TRelogio::time_point, std::string>> Fila;
    bool Fim = false;
    char Buf[65536];
    while (!Parar.load()) {
        const auto Agora = TRelogio::now();
        while (!Fila.empty() && Fila.front().first <= Agora) {
            if (!EscreverTudo(Destino, Fila.front().second))
                return;
            Fila.pop_front();
        }
        // The half-close waits for the queue to drain, so the last bytes go out before the end and
        // the other direction can still flow.
        if (Fim && Fila.empty()) {
            ::shutdown(Destino, SHUT_WR);
            return;
        }
        int Espera = PassoMs;
        if (!Fila.empty()) {
            const auto Falta =
                std::chrono::duration_cast<std::chrono::milliseconds>(Fila.front().first - Agora).count();
            // A chunk due in 24 ms waits 5, one due in 3.7 ms waits 3; below 1 ms the wait is 0
            // and the loop spins until it is due.
            Espera = static_cast<int>(std::max<long long>(0, std::min<long long>(Falta, PassoMs)));
        }
        // After the end, poll would return at once on Origem, so a sleep does the waiting.
        if (Fim) {
            std::this_thread::sleep_for(std::chrono::milliseconds(Espera));
            continue;
        }
        pollfd P{Origem, POLLIN, 0};
        if (::poll(&P, 1, Espera) <= 0)
            continue;
        const ssize_t N = ::recv(Origem, Buf, sizeof Buf, 0);
        const auto Chegada = TRelogio::now() + std::chrono::milliseconds(AtrasoMs);
        if (N > 0)
            Fila.emplace_back(Chegada, std::string(Buf, static_cast<std::size_t>(N)));
        else
            Fim = true;
    }
}

} // namespace

struct TReleAtraso::TImpl {
    int Alvo = 0;
    int AtrasoMs = 0;
    int Escuta = -1;
    int PortaEscuta = 0;
    std::atomic<bool> Parar{false};
    std::atomic<int> Aceitas{0};
    std::thread Linha;
    std::list<std::thread> Bombas;

    void Laco() {
        while (!Parar.load()) {
            pollfd P{Escuta, POLLIN, 0};
            if (::poll(&P, 1, 20) <= 0)
                continue;
            const int Cliente = ::accept4(Escuta, nullptr, nullptr, SOCK_CLOEXEC);
            if (Cliente < 0)
                continue;
            // Counted before the target is dialled, so clients dropped by a failed Conectar are
            // included.
            ++Aceitas;
            const int Servidor = Conectar(Alvo);
            if (Servidor < 0) {
                ::close(Cliente);
                continue;
            }
            SemNagle(Cliente);
            SemNagle(Servidor);
            // Cada conexão: dois sentidos, cada um numa thread; quem termina por último fecha os dois.
            auto Restam = std::make_shared<std::atomic<int>>(2);
            // Restam goes 2, 1, 0: closing at 1 would pull both descriptors from under the other
            // pump.
            auto Fechar = [Cliente, Servidor, Restam] {
                if (--*Restam == 0) {
                    ::close(Cliente);
                    ::close(Servidor);
                }
            };
            Bombas.emplace_back([=, this] {
                Bombear(Cliente, Servidor, AtrasoMs, Parar);
                Fechar();
            });
            Bombas.emplace_back([=, this] {
                Bombear(Servidor, Cliente, AtrasoMs, Parar);
                Fechar();
            });
        }
        for (auto& B : Bombas)
            B.join();
    }
};

TReleAtraso::TReleAtraso(int PortaAlvo, int AtrasoMs) : Impl(std::make_unique<TImpl>()) {
    Impl->Alvo = PortaAlvo;
    Impl->AtrasoMs = AtrasoMs;
    Impl->Escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Impl->Escuta < 0)
        throw std::runtime_error("relé: socket");
    int Um = 1;
    ::setsockopt(Impl->Escuta, SOL_SOCKET, SO_REUSEADDR, &Um, sizeof Um);
    // The port stays zero, so the kernel picks a free one and getsockname reads it back into End.
    sockaddr_in End{};
    End.sin_family = AF_INET;
    End.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Tam = sizeof End;
    if (::bind(Impl->Escuta, reinterpret_cast<sockaddr*>(&End), sizeof End) != 0 ||
        ::listen(Impl->Escuta, 64) != 0 ||
        ::getsockname(Impl->Escuta, reinterpret_cast<sockaddr*>(&End), &Tam) != 0)
        throw std::runtime_error("relé: bind/listen");
    Impl->PortaEscuta = ntohs(End.sin_port);
    // Started last because Laco reads the fields set above without a lock.
    Impl->Linha = std::thread([this] { Impl->Laco(); });
}

TReleAtraso::~TReleAtraso() {
    // Laco polls Escuta until it is joined, so the socket is closed after the join.
    Impl->Parar.store(true);
    Impl->Linha.join();
    ::close(Impl->Escuta);
}

int TReleAtraso::Porta() const {
    return Impl->PortaEscuta;
}

int TReleAtraso::Conexoes() const {
    return Impl->Aceitas.load();
}
