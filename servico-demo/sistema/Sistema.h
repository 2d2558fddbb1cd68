#pragma once
// O que o serviço de demonstração pede ao sistema e o cliente não usa: a parada pedida pelo sistema e as
// opções do socket de escuta. Cada sistema tem o seu fonte (SistemaPosix.cpp, SistemaWindows.cpp).

#include <cstdint>
#include <functional>
#include <memory>

// Chama AoPedirParada, numa linha de execução própria, cada vez que o sistema pede o fim do processo:
// SIGINT ou SIGTERM; no Windows, Ctrl+C, Ctrl+Break ou o console fechado. Crie antes de qualquer outra
// linha de execução (no POSIX elas herdam os sinais bloqueados) e destrua na linha que criou; um só por
// vez. No POSIX, escrever numa conexão que o outro lado fechou deixa de derrubar o processo (SIGPIPE).
class TVigiaParada {
public:
    explicit TVigiaParada(std::function<void()> AoPedirParada);
    ~TVigiaParada();
    TVigiaParada(const TVigiaParada&) = delete;
    TVigiaParada& operator=(const TVigiaParada&) = delete;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Opções do socket de escuta do serviço de demonstração: reaproveita o endereço logo após um fim, mas
// nunca deixa um segundo processo ouvir na mesma porta (no Windows, SO_EXCLUSIVEADDRUSE).
void PrepararSocketEscuta(std::intptr_t Socket);
// A última tentativa de ouvir falhou porque outro programa já tem a porta.
bool PortaJaEmUso();
