// Um executável para a área; o primeiro argumento escolhe a classe de teste (Navegacao, Consertos ou
// Atalhos), de modo que cada uma seja uma entrada própria no CTest. Sem argumento rodam as três.
#include "ui/uFontes.h"

#include <QApplication>

#include <cstring>
#include <vector>

int ExecutarTesteNavegacao(int argc, char** argv);
int ExecutarTesteConsertos(int argc, char** argv);
int ExecutarTesteAtalhos(int argc, char** argv);

namespace {

struct TClasse {
    const char* Nome;
    int (*Executar)(int, char**);
};

const TClasse Classes[] = {
    {"Navegacao", ExecutarTesteNavegacao},
    {"Consertos", ExecutarTesteConsertos},
    {"Atalhos", ExecutarTesteAtalhos},
};

} // namespace

int main(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
    RegistrarFonteSubstituta();
    const TClasse* Escolhida = nullptr;
    if (argc > 1) {
        for (const auto& C : Classes)
            if (std::strcmp(argv[1], C.Nome) == 0)
                Escolhida = &C;
    }
    // O nome da classe não vai para o QTest, que leria nele o nome de uma função de teste.
    std::vector<char*> Argumentos(argv, argv + argc);
    if (Escolhida != nullptr)
        Argumentos.erase(Argumentos.begin() + 1);
    const int N = static_cast<int>(Argumentos.size());
    int Falhas = 0;
    for (const auto& C : Classes)
        if (Escolhida == nullptr || Escolhida == &C)
            Falhas += C.Executar(N, Argumentos.data());
    return Falhas == 0 ? 0 : 1;
}
