// Um executável para a área; o primeiro argumento escolhe a classe de teste (Espera ou Sessao), de modo
// que cada uma seja uma entrada própria no CTest. Sem argumento rodam as duas.
#include <QApplication>

#include <cstring>
#include <vector>

int ExecutarTesteEsperaJanelas(int argc, char** argv);
int ExecutarTesteSessaoExpirada(int argc, char** argv);

namespace {

struct TClasse {
    const char* Nome;
    int (*Executar)(int, char**);
};

const TClasse Classes[] = {
    {"Espera", ExecutarTesteEsperaJanelas},
    {"Sessao", ExecutarTesteSessaoExpirada},
};

} // namespace

int main(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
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
