/*
 * Supplies the text conversion, font and colours used by the detail window, as inline helpers. The
 * setters copy the widget's palette, change it and set it back, so its other colours stay.
 */
#pragma once
// Peças de aparência compartilhadas pelos arquivos da janela de detalhe do insumo.

#include "app/uHistorico.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <string>

namespace DetalheInsumo {

inline QString Q(const std::string& Texto) {
    return QString::fromStdString(Texto);
}

inline QFont Fonte(int Pontos, bool Negrito = false) {
    QFont F(QStringLiteral("Segoe UI"));
    F.setPointSize(Pontos);
    F.setBold(Negrito);
    return F;
}

inline void DefinirFundo(QWidget* W, const QColor& Cor) {
    QPalette P = W->palette();
    P.setColor(QPalette::Window, Cor);
    W->setPalette(P);
    // Without this, Qt leaves a plain child widget's background unpainted and the Window colour
    // would not show.
    W->setAutoFillBackground(true);
}

inline void DefinirCorTexto(QWidget* W, const QColor& Cor) {
    QPalette P = W->palette();
    // Labels draw with WindowText, while edits and item views use Text, so both are set.
    P.setColor(QPalette::WindowText, Cor);
    P.setColor(QPalette::Text, Cor);
    W->setPalette(P);
}

inline QColor CinzaTexto() {
    return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
}

inline const QColor CinzaRotulo(96, 96, 96);

// Neutra leaves the switch and shares the final return with values outside the enum.
inline QColor CorDaVariacao(TCorVariacao Cor) {
    switch (Cor) {
    case TCorVariacao::Alta:
        return QColor(204, 0, 0);
    case TCorVariacao::Baixa:
        return QColor(82, 107, 65);
    case TCorVariacao::Neutra:
        break;
    }
    return CinzaRotulo;
}

} // namespace DetalheInsumo
