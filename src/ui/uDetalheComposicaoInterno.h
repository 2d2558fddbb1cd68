#pragma once
// Ajudas de uso interno dos arquivos da janela de detalhe da composição.

#include "ui/uRegrasComposicao.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <string>

namespace DetalheComposicao {

inline QString Qs(const std::string& Texto) {
    return QString::fromStdString(Texto);
}

// Separadores regionais do sistema: os da localidade padrão (a do sistema, salvo troca por teste).
inline RegrasComposicao::TSeparadores SeparadoresSistema() {
    const QLocale Local;
    return {Local.groupSeparator().toStdString(), Local.decimalPoint().toStdString()};
}

inline QFont FonteSegoe(int Pontos, bool Negrito = false) {
    QFont F(QStringLiteral("Segoe UI"));
    F.setPointSize(Pontos);
    F.setBold(Negrito);
    return F;
}

inline void DefinirCorTexto(QWidget* W, const QColor& Cor) {
    QPalette P = W->palette();
    P.setColor(QPalette::Active, QPalette::WindowText, Cor);
    P.setColor(QPalette::Inactive, QPalette::WindowText, Cor);
    W->setPalette(P);
}

// Cinza de texto do sistema: o texto desabilitado da paleta.
inline QColor CinzaSistema(const QWidget* W) {
    return W->palette().color(QPalette::Disabled, QPalette::WindowText);
}

} // namespace DetalheComposicao
