#include "ui/uInicio.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
    return ExecutarInicio(Aplicacao);
}
