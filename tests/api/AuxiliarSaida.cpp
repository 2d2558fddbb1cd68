// Processo auxiliar: deixa uma consulta em curso numa thread solta e sai de main no meio dela, como um
// programa (ou um teste) que termina com uma chamada ainda rodando. Argumentos: endereço e autoridade.
#include "api/uApiCliente.h"

#include <chrono>
#include <string>
#include <thread>

int main(int Argc, char** Argv) {
    if (Argc != 3)
        return 2;
    DefinirEnderecoServicoParaTestes(Argv[1]);
    DefinirCertificadosCAParaTestes(Argv[2]);
    Sessao.Token = std::string(64, 'k');
    std::thread([] {
        TJson Json;
        std::string Mensagem;
        ConsultarInsumos("cimento", "SP", "TODOS", "2024-03-01", 1, 20, Json, Mensagem, false);
        // A thread segue viva até o fim do processo: só a troca importa aqui, não o fim da thread.
        std::this_thread::sleep_for(std::chrono::seconds(30));
    }).detach();
    // A resposta goteja por mais de um segundo: a saída começa com a troca no meio.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return 0;
}
