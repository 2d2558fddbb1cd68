#include "config/uPlataforma.h"
#include "ui/inicio/uInicio.h"

#include <QApplication>

int main(int argc, char** argv) {
    // As chamadas ao serviço rodam em threads de trabalho: uma conexão fechada pelo outro lado não
    // pode derrubar o programa com SIGPIPE, em nenhuma delas.
    IgnorarSinalPipe();
    QApplication Aplicacao(argc, argv);
    return ExecutarInicio(Aplicacao);
}
