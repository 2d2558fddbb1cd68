// Piso dos benchmarks de início e memória: um programa Qt Widgets mínimo que mostra um diálogo.
// Com --sair sai assim que o diálogo aparece; imprime "mostrado" quando isso acontece.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
    QDialog Dialogo;
    auto* Layout = new QVBoxLayout(&Dialogo);
    Layout->addWidget(new QLabel(QStringLiteral("Olá"), &Dialogo));
    Dialogo.resize(449, 522);
    const bool Sair = argc > 1 && std::strcmp(argv[1], "--sair") == 0;
    QTimer::singleShot(0, &Dialogo, [&] {
        std::printf("mostrado\n");
        std::fflush(stdout);
        if (Sair)
            Dialogo.done(0);
    });
    Dialogo.exec();
    return 0;
}
