// Um executável para a área; o primeiro argumento escolhe a classe de teste (Regras, Ui ou Comandos),
// de modo que cada uma seja uma entrada própria no CTest. Sem argumento rodam as três, nessa ordem.
#include "ClassesTeste.h"

#include <QApplication>

int ExecutarTesteRegrasPrincipal(int argc, char** argv);
int ExecutarTesteUiPrincipal(int argc, char** argv);
int ExecutarTesteComandosPrincipal(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
    return ExecutarClassesTeste(argc, argv,
                                {{"Regras", ExecutarTesteRegrasPrincipal},
                                 {"Ui", ExecutarTesteUiPrincipal},
                                 {"Comandos", ExecutarTesteComandosPrincipal}});
}
