// Um executável para a área; o primeiro argumento escolhe a classe de teste (Janela ou Principal), de modo
// que cada uma seja uma entrada própria no CTest.
#include "ClassesTeste.h"

#include <QApplication>

int ExecutarTesteOrcamento(int argc, char** argv);
int ExecutarTesteOrcamentoPrincipal(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
    return ExecutarClassesTeste(
        argc, argv, {{"Janela", ExecutarTesteOrcamento}, {"Principal", ExecutarTesteOrcamentoPrincipal}});
}
