// winsock2.h antes de windows.h: senão entra o winsock.h antigo e as definições colidem.
#include <winsock2.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "sistema/Sistema.h"

#include <mutex>

namespace {

std::mutex TravaParada;
// Global because a console handler receives only the event code. The system calls it on another
// thread, hence the mutex.
std::function<void()> AoPararConsole;

BOOL WINAPI TratarEventoConsole(DWORD Evento) {
    switch (Evento) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
        std::function<void()> Ao;
        {
            std::lock_guard<std::mutex> G(TravaParada);
            // Copied under the lock and called outside it, so a slow callback does not hold up
            // whoever needs the mutex.
            Ao = AoPararConsole;
        }
        if (Ao)
            Ao();
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

struct TVigiaParada::TImpl {};

TVigiaParada::TVigiaParada(std::function<void()> AoPedirParada) : FImpl(std::make_unique<TImpl>()) {
    {
        std::lock_guard<std::mutex> G(TravaParada);
        // Stored before the handler is registered, so the first event already finds it.
        AoPararConsole = std::move(AoPedirParada);
    }
    SetConsoleCtrlHandler(TratarEventoConsole, TRUE);
}

TVigiaParada::~TVigiaParada() {
    SetConsoleCtrlHandler(TratarEventoConsole, FALSE);
    std::lock_guard<std::mutex> G(TravaParada);
    AoPararConsole = nullptr;
}

void PrepararSocketEscuta(std::intptr_t Socket) {
    BOOL Um = TRUE;
    setsockopt(static_cast<SOCKET>(Socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
               reinterpret_cast<const char*>(&Um), sizeof Um);
}

bool PortaJaEmUso() {
    // Reads the calling thread's last Winsock error, so ask before another Winsock call replaces
    // it.
    return WSAGetLastError() == WSAEADDRINUSE;
}
