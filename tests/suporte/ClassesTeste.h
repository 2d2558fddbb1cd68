#pragma once
// Um executável de teste por área com várias classes QTest: o primeiro argumento escolhe a classe,
// de modo que cada uma seja uma entrada própria no CTest. Sem argumento rodam todas, na ordem dada.

#include <cstring>
#include <initializer_list>
#include <vector>

struct TClasseTeste {
    const char* Nome;
    int (*Executar)(int, char**);
};

inline int ExecutarClassesTeste(int argc, char** argv, std::initializer_list<TClasseTeste> Classes) {
    const TClasseTeste* Escolhida = nullptr;
    if (argc > 1)
        for (const auto& C : Classes)
            if (std::strcmp(argv[1], C.Nome) == 0)
                Escolhida = &C;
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
