#pragma once
// F1 sobre uma janela de teste: a lista "Atalhos do teclado" abre modal por cima e é fechada com Enter.

#include <QApplication>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Aperta F1 em Alvo (a janela ou um controle dela, já à vista) e devolve o título da lista que abriu;
// vazio se nada abriu em 5 s.
inline QString TituloDaListaDeAtalhos(QWidget* Alvo) {
    QString Titulo;
    QTimer Espera;
    Espera.setInterval(20);
    QObject::connect(&Espera, &QTimer::timeout, [&Titulo] {
        QWidget* Lista = QApplication::activeModalWidget();
        if (Lista == nullptr || Lista->objectName() != QStringLiteral("frmAtalhosTeclado"))
            return;
        Titulo = Lista->windowTitle();
        QTest::keyClick(Lista, Qt::Key_Return);
    });
    Espera.start();
    QTest::keyClick(Alvo, Qt::Key_F1);
    // Sem a lista, o título fica vazio e quem chamou vê isso na comparação.
    (void)QTest::qWaitFor([&Titulo] { return !Titulo.isEmpty(); }, 5000);
    Espera.stop();
    QCoreApplication::processEvents();
    return Titulo;
}
