// Um executável para a área; o primeiro argumento escolhe a classe de teste (Navegacao, Consertos ou
// Atalhos), de modo que cada uma seja uma entrada própria no CTest. Sem argumento rodam as três.
#include "ClassesTeste.h"
#include "ui/comum/uFontes.h"

#include <QApplication>

int ExecutarTesteNavegacao(int argc, char** argv);
int ExecutarTesteConsertos(int argc, char** argv);
int ExecutarTesteAtalhos(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
    RegistrarFonteSubstituta();
    return ExecutarClassesTeste(argc, argv,
                                {{"Navegacao", ExecutarTesteNavegacao},
                                 {"Consertos", ExecutarTesteConsertos},
                                 {"Atalhos", ExecutarTesteAtalhos}});
}
