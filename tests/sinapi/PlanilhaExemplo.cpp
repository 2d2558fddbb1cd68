// Escreve a planilha de exemplo no formato da planilha mensal do SINAPI, para experimentar a importação do
// serviço de demonstração sem baixar a da Caixa: planilha-exemplo ARQUIVO.xlsx
#include "PlanilhaSinapi.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Uso: planilha-exemplo ARQUIVO.xlsx\n");
        return 2;
    }
    if (!EscreverPlanilhaSinapi(argv[1], PlanilhaPadrao())) {
        std::fprintf(stderr, "Não foi possível gravar %s.\n", argv[1]);
        return 1;
    }
    std::printf("Planilha de exemplo: %s\n", argv[1]);
    return 0;
}
