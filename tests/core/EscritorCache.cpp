// Segundo programa para o teste de dois processos gravando o mesmo cache ao mesmo tempo:
// EscritorCache <pasta do cache> <prefixo> <quantidade>. Sai com 1 na primeira gravação que falhar.
#include "cache/uCacheLocal.h"

#include <cstdio>
#include <string>

int main(int Argc, char** Argv) {
    if (Argc != 4)
        return 2;
    DefinirPastaCacheParaTestes(Argv[1]);
    const std::string Prefixo = Argv[2];
    const int Quantidade = std::stoi(Argv[3]);
    std::string Mensagem;
    for (int I = 0; I < Quantidade; ++I) {
        const std::string Codigo = Prefixo + std::to_string(I);
        if (!GravarCache("INSUMO", Codigo, "{\"pagina\":" + std::to_string(I) + "}", Mensagem) ||
            !GravarResposta({OperacaoHistoricoInsumo, Codigo, "SP", "", "", "6m"}, "{\"dados\":[]}",
                            Mensagem)) {
            std::fprintf(stderr, "%s: %s\n", Codigo.c_str(), Mensagem.c_str());
            return 1;
        }
    }
    FinalizarCache();
    return 0;
}
