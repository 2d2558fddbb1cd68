#include "ui/comum/uGraficoPareto.h"

#include "ui/comum/uGraficoHistorico.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <utility>

TGraficoPareto::TGraficoPareto(QWidget* Pai) : QWidget(Pai) {
    setMinimumSize(200, 150);
}

void TGraficoPareto::Definir(TCurvaAbc Curva) {
    FCurva = std::move(Curva);
    update();
}

std::vector<TPrimitiva> TGraficoPareto::Primitivas() const {
    const QFontMetrics Medida(FonteGrafico(8), this);
    const TLarguraTexto Largura = [&Medida](const std::string& Texto, int) {
        return Medida.horizontalAdvance(QString::fromStdString(Texto));
    };
    return CalcularGraficoPareto(FCurva, width(), height(), Largura);
}

void TGraficoPareto::paintEvent(QPaintEvent*) {
    const QColor Cinza = palette().color(QPalette::Disabled, QPalette::WindowText);
    auto Cor = [&Cinza](const TCorGrafico& C) { return C.CinzaSistema ? Cinza : QColor(C.R, C.G, C.B); };

    QPainter P(this);
    // Barras, grade e fronteiras são horizontais ou verticais: sem suavização caem no pixel. Só a linha do
    // acumulado (inclinada) e os seus pontos são suaves, como as séries do histórico.
    P.setRenderHint(QPainter::TextAntialiasing, true);
    const QFont F = FonteGrafico(8);
    const QFontMetrics M(F, this);
    P.setFont(F);
    for (const TPrimitiva& Prim : Primitivas()) {
        switch (Prim.Tipo) {
        case TTipoPrimitiva::PreencherRetangulo:
            P.fillRect(QRect(QPoint(Prim.X1, Prim.Y1), QPoint(Prim.X2 - 1, Prim.Y2 - 1)), Cor(Prim.Cor));
            break;
        case TTipoPrimitiva::Linha: {
            const bool Reta = Prim.X1 == Prim.X2 || Prim.Y1 == Prim.Y2;
            P.setRenderHint(QPainter::Antialiasing, !Reta);
            P.setPen(QPen(Cor(Prim.Cor), Prim.LarguraCaneta, Qt::SolidLine, Reta ? Qt::FlatCap : Qt::RoundCap,
                          Qt::RoundJoin));
            P.drawLine(Prim.X1, Prim.Y1, Prim.X2, Prim.Y2);
            break;
        }
        case TTipoPrimitiva::Elipse:
            P.setRenderHint(QPainter::Antialiasing, true);
            P.setPen(QPen(Cor(Prim.Cor), Prim.LarguraCaneta));
            P.setBrush(Cor(Prim.CorFundo));
            P.drawEllipse(QRect(Prim.X1, Prim.Y1, Prim.X2 - Prim.X1, Prim.Y2 - Prim.Y1));
            break;
        case TTipoPrimitiva::Texto: {
            const QString Texto = QString::fromStdString(Prim.Texto);
            const QRect Caixa(Prim.X1, Prim.Y1, M.horizontalAdvance(Texto), M.height());
            if (!Prim.FundoTransparente)
                P.fillRect(Caixa, Cor(Prim.CorFundo));
            P.setPen(Cor(Prim.Cor));
            P.drawText(Caixa, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, Texto);
            break;
        }
        }
    }
}
