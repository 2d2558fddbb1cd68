/*
 * Keeps the current text in one of two places, FPendente while FTemPendente is set and the editor
 * otherwise; showEvent moves it across before the base class handles the event.
 */
#include "ui/comum/uMemo.h"

void TMemo::DefinirTexto(const QString& Texto) {
    if (isVisible()) {
        FTemPendente = false;
        FPendente.clear();
        setPlainText(Texto);
        return;
    }
    FPendente = Texto;
    FTemPendente = true;
}

QString TMemo::Texto() const {
    return FTemPendente ? FPendente : toPlainText();
}

void TMemo::showEvent(QShowEvent* Evento) {
    if (FTemPendente) {
        FTemPendente = false;
        setPlainText(FPendente);
        FPendente.clear();
    }
    QPlainTextEdit::showEvent(Evento);
}
