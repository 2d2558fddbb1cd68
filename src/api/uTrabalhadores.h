#pragma once
// Threads de trabalho do processo, reaproveitadas: criar uma thread por chamada custa mais que a própria
// tentativa de conexão quando o serviço está fora. Cada tarefa vai para uma thread parada ou, sem nenhuma
// livre, para uma nova: uma tarefa nunca espera outra, e tarefas que esperam tarefas (chamadas juntas
// dentro de uma espera) não se travam.
//
// Quem entrega uma tarefa espera por ela (as esperas e as chamadas juntas fazem isso): nenhuma fica
// rodando sem dono. As do processo param antes das conexões serem liberadas na saída, com o que as
// bibliotecas guardam por thread (o estado de TLS) liberado junto.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TTrabalhadores {
public:
    TTrabalhadores() = default;
    // Espera as tarefas em curso e junta todas as threads.
    ~TTrabalhadores();
    TTrabalhadores(const TTrabalhadores&) = delete;
    TTrabalhadores& operator=(const TTrabalhadores&) = delete;

    // Roda Tarefa numa thread de trabalho e volta sem esperar. Uma exceção da tarefa é engolida.
    void Rodar(std::function<void()> Tarefa);
    // Várias de uma vez: uma entrega só, com as threads acordadas depois (cada aviso custa caro numa
    // máquina virtual, e a acordada não deve encontrar a trava ainda presa).
    void Rodar(std::vector<std::function<void()>> Tarefas);

    // Threads criadas até agora (paradas ou trabalhando).
    std::size_t Threads() const;

    // As do processo: criadas depois das conexões, param antes delas.
    static TTrabalhadores& DoProcesso();

private:
    void Trabalhar();

    mutable std::mutex FTrava;
    std::condition_variable FTemTarefa;
    std::condition_variable FSemTarefas;
    std::deque<std::function<void()>> FFila;
    std::vector<std::thread> FThreads;
    std::size_t FParadas = 0; // esperando uma tarefa
    std::size_t FEmCurso = 0; // tarefas rodando agora
    bool FEncerrando = false;
};

// Espera uma tarefa entregue a outra thread, até o último passo dela (depois disso ela não toca mais
// nada de quem espera).
class TFimDaTarefa {
public:
    void Terminar();
    void Esperar();

private:
    std::mutex FTrava;
    std::condition_variable FCondicao;
    bool FTerminou = false;
};
