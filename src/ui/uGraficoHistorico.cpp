/*
 * Draws the price history by asking CalcularGrafico for a list of primitives and replaying them in
 * order, so later ones cover earlier ones. The list is rebuilt on each paint from the current
 * width and height, so a resize leaves no stale layout. Measuring and drawing text share
 * FonteGrafico and this widget's metrics, which keeps computed widths equal to painted ones. The
 * points are borrowed through a pointer and must outlive their use here.
 */
#include "ui/uGraficoHistorico.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

namespace {

QFont FonteGrafico(int TamanhoPt) {
    QFont F(QStringLiteral("Segoe UI"));
    // QFont rejects point sizes of zero or less, so those become 8.
    F.setPointSize(TamanhoPt > 0 ? TamanhoPt : 8);
    return F;
}

} // namespace

TGraficoHistorico::TGraficoHistorico(TVarianteGrafico Variante, const std::vector<THistoricoPreco>* Pontos,
                                     QWidget* Pai)
    : QWidget(Pai), FPontos(Pontos), FVariante(Variante) {
    setObjectName(QStringLiteral("pbGrafico"));
}

std::vector<TPrimitiva> TGraficoHistorico::Primitivas() const {
    // A null FPontos is drawn as an empty history; being static, this vector can be bound without
    // copying.
    static const std::vector<THistoricoPreco> Vazia;
    const QLocale Local;
    const TLarguraTexto Largura = [this](const std::string& Texto, int TamanhoPt) {
        return QFontMetrics(FonteGrafico(TamanhoPt), this).horizontalAdvance(QString::fromStdString(Texto));
    };
    return CalcularGrafico(FPontos ? *FPontos : Vazia, width(), height(), FVariante, Largura,
                           Local.groupSeparator().toStdString(), Local.decimalPoint().toStdString());
}

void TGraficoHistorico::paintEvent(QPaintEvent*) {
    const QColor Cinza = palette().color(QPalette::Disabled, QPalette::WindowText);
    auto Cor = [&Cinza](const TCorGrafico& C) { return C.CinzaSistema ? Cinza : QColor(C.R, C.G, C.B); };

    QPainter P(this);
    P.setRenderHint(QPainter::Antialiasing, true);
    for (const TPrimitiva& Prim : Primitivas()) {
        switch (Prim.Tipo) {
        case TTipoPrimitiva::PreencherRetangulo:
            // X2 and Y2 are exclusive, but a QRect built from two points includes both: X1=10,
            // X2=20 fills pixels 10 to 19.
            P.fillRect(QRect(QPoint(Prim.X1, Prim.Y1), QPoint(Prim.X2 - 1, Prim.Y2 - 1)), Cor(Prim.Cor));
            break;
        case TTipoPrimitiva::Linha:
            // Each segment is drawn separately, so round caps fill the notch where thick ones
            // meet.
            P.setPen(QPen(Cor(Prim.Cor), Prim.LarguraCaneta, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            P.drawLine(Prim.X1, Prim.Y1, Prim.X2, Prim.Y2);
            break;
        case TTipoPrimitiva::Elipse:
            P.setPen(QPen(Cor(Prim.Cor), Prim.LarguraCaneta));
            P.setBrush(Cor(Prim.CorFundo));
            P.drawEllipse(QRect(Prim.X1, Prim.Y1, Prim.X2 - Prim.X1, Prim.Y2 - Prim.Y1));
            break;
        case TTipoPrimitiva::Texto: {
            const QFont F = FonteGrafico(Prim.TamanhoFonte);
            const QString Texto = QString::fromStdString(Prim.Texto);
            const QFontMetrics M(F, this);
            // Only X1 and Y1 place the text; the box size comes from the font metrics.
            const QRect Caixa(Prim.X1, Prim.Y1, M.horizontalAdvance(Texto), M.height());
            // Fundo opaco: o pincel em uso pinta atrás do texto, como na tela de desenho.
            if (!Prim.FundoTransparente)
                P.fillRect(Caixa, Cor(Prim.CorFundo));
            P.setFont(F);
            P.setPen(Cor(Prim.Cor));
            P.drawText(Caixa, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, Texto);
            break;
        }
        }
    }
}
