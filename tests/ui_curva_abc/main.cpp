// Um executável para a área; o primeiro argumento escolhe a classe de teste (CurvaAbc ou Reajuste), de
// modo que cada uma seja uma entrada própria no CTest. Sem argumento rodam as duas, nessa ordem.
#include "ClassesTeste.h"

#include <QApplication>

int ExecutarTesteCurvaAbcJanela(int argc, char** argv);
int ExecutarTesteReajusteJanela(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
    return ExecutarClassesTeste(
        argc, argv, {{"CurvaAbc", ExecutarTesteCurvaAbcJanela}, {"Reajuste", ExecutarTesteReajusteJanela}});
}
