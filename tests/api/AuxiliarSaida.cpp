// Processo auxiliar: deixa uma consulta em curso e sai de main no meio dela, como um programa (ou um teste)
// que termina com uma chamada ainda rodando. Argumentos: endereço, autoridade e onde a consulta roda
// ("solta": numa thread solta que segue viva; "trabalhadores": numa thread de trabalho do processo).
#include "api/uApiCliente.h"
#include "api/uTrabalhadores.h"

#include <chrono>
#include <string>
#include <thread>

int main(int Argc, char** Argv) {
    if (Argc != 4)
        return 2;
    DefinirEnderecoServicoParaTestes(Argv[1]);
    DefinirCertificadosCAParaTestes(Argv[2]);
    const std::string Onde = Argv[3];
    Sessao.Token = std::string(64, 'k');
    const auto Consultar = [] {
        TJson Json;
        std::string Mensagem;
        ConsultarInsumos("cimento", "SP", "TODOS", "2024-03-01", 1, 20, Json, Mensagem, false);
    };
    if (Onde == "solta") {
        std::thread([Consultar] {
            Consultar();
            // A thread segue viva até o fim do processo: só a troca importa aqui, não o fim da thread.
            std::this_thread::sleep_for(std::chrono::seconds(30));
        }).detach();
    } else if (Onde == "trabalhadores") {
        TTrabalhadores::DoProcesso().Rodar(Consultar);
    } else {
        return 2;
    }
    // A resposta goteja por mais de um segundo: a saída começa com a troca no meio.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return 0;
}
