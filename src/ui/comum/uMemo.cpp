#include "ui/comum/uMemo.h"

void TMemo::DefinirTexto(const QString& Texto) {
    if (isVisible()) {
        setPlainText(Texto);
        FVoltarAoComeco = false;
        return;
    }
    // Direto no documento: o cursor fica no fim do texto novo até a caixa aparecer.
    document()->setPlainText(Texto);
    FVoltarAoComeco = true;
}

void TMemo::showEvent(QShowEvent* Evento) {
    if (FVoltarAoComeco) {
        FVoltarAoComeco = false;
        moveCursor(QTextCursor::Start);
    }
    QPlainTextEdit::showEvent(Evento);
}
