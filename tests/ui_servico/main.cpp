// Um executável para a área; o primeiro argumento escolhe a classe de teste (Espera ou Sessao), de modo
// que cada uma seja uma entrada própria no CTest. Sem argumento rodam as duas.
#include "ClassesTeste.h"

#include <QApplication>

int ExecutarTesteEsperaJanelas(int argc, char** argv);
int ExecutarTesteSessaoExpirada(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
    return ExecutarClassesTeste(
        argc, argv, {{"Espera", ExecutarTesteEsperaJanelas}, {"Sessao", ExecutarTesteSessaoExpirada}});
}
