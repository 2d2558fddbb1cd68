#include "ui/comum/uGraficoComparacao.h"

#include "ui/comum/uGraficoHistorico.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <map>
#include <utility>

TGraficoComparacao::TGraficoComparacao(QWidget* Pai) : QWidget(Pai) {
    setObjectName(QStringLiteral("pbGrafico"));
    setMinimumSize(200, 200);
}

void TGraficoComparacao::Definir(std::vector<TBarraComparacao> Barras, std::optional<double> Mediana) {
    FBarras = std::move(Barras);
    FMediana = Mediana;
    update();
}

std::vector<TPrimitiva> TGraficoComparacao::Primitivas() const {
    const QFontMetrics Medida(FonteGrafico(8), this);
    const TLarguraTexto Largura = [&Medida](const std::string& Texto, int) {
        return Medida.horizontalAdvance(QString::fromStdString(Texto));
    };
    return CalcularGraficoComparacao(FBarras, FMediana, width(), height(), Largura);
}

void TGraficoComparacao::paintEvent(QPaintEvent*) {
    const QColor Cinza = palette().color(QPalette::Disabled, QPalette::WindowText);
    auto Cor = [&Cinza](const TCorGrafico& C) { return C.CinzaSistema ? Cinza : QColor(C.R, C.G, C.B); };

    QPainter P(this);
    // Tudo aqui é horizontal ou vertical em coordenadas inteiras: sem suavização as bordas caem no pixel.
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setRenderHint(QPainter::TextAntialiasing, true);
    const QFont F = FonteGrafico(8);
    const QFontMetrics M(F, this);
    P.setFont(F);
    for (const TPrimitiva& Prim : Primitivas()) {
        switch (Prim.Tipo) {
        case TTipoPrimitiva::PreencherRetangulo:
            P.fillRect(QRect(QPoint(Prim.X1, Prim.Y1), QPoint(Prim.X2 - 1, Prim.Y2 - 1)), Cor(Prim.Cor));
            break;
        case TTipoPrimitiva::Linha:
            if (Prim.LarguraCaneta <= 1) {
                P.setPen(QPen(Cor(Prim.Cor), 1, Qt::SolidLine, Qt::FlatCap));
                P.drawLine(Prim.X1, Prim.Y1, Prim.X2, Prim.Y2);
            } else {
                // Linha grossa vertical ou horizontal como retângulo: a largura exata, sem meio pixel.
                const int W = Prim.LarguraCaneta;
                const QRect Faixa = Prim.X1 == Prim.X2 ? QRect(Prim.X1 - W / 2, std::min(Prim.Y1, Prim.Y2), W,
                                                               std::abs(Prim.Y2 - Prim.Y1) + 1)
                                                       : QRect(std::min(Prim.X1, Prim.X2), Prim.Y1 - W / 2,
                                                               std::abs(Prim.X2 - Prim.X1) + 1, W);
                P.fillRect(Faixa, Cor(Prim.Cor));
            }
            break;
        case TTipoPrimitiva::Elipse:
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
