// Piso dos benchmarks de início e memória: um programa Qt Widgets mínimo, ligado às mesmas bibliotecas do
// programa, que mostra uma janela vazia. Com --sair sai assim que ela aparece; imprime "mostrado" quando
// isso acontece. Com --janela-principal a janela tem o tamanho da principal e as bibliotecas que a
// principal sempre inicia (libcurl com o OpenSSL, SQLite) são iniciadas, sem nenhum pedido nem banco: o
// piso da memória da principal paga o que qualquer janela daquele tamanho sobre aquelas bibliotecas paga.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <curl/curl.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    bool Sair = false;
    bool Principal = false;
    for (int I = 1; I < argc; ++I) {
        Sair = Sair || std::strcmp(argv[I], "--sair") == 0;
        Principal = Principal || std::strcmp(argv[I], "--janela-principal") == 0;
    }
    if (Principal) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        sqlite3_initialize();
    }
    QApplication Aplicacao(argc, argv);
    QDialog Dialogo;
    auto* Layout = new QVBoxLayout(&Dialogo);
    Layout->addWidget(new QLabel(QStringLiteral("Olá"), &Dialogo));
    // Do tamanho do acesso (o início mede até ele aparecer) ou do da principal.
    if (Principal)
        Dialogo.resize(1160, 720);
    else
        Dialogo.resize(449, 522);
    QTimer::singleShot(0, &Dialogo, [&] {
        // A principal pinta antes de o filho sair; o piso dela também, para ter a área de pintura.
        if (Principal) {
            QCoreApplication::processEvents();
            Dialogo.repaint();
        }
        std::printf("mostrado\n");
        std::fflush(stdout);
        if (Sair)
            Dialogo.done(0);
    });
    Dialogo.exec();
    if (Principal)
        curl_global_cleanup();
    return 0;
}
