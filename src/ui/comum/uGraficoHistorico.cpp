/*
 * Paints the price history by recomputing its primitives from the window's own list at the current
 * size on each paint, so nothing is cached here.
 */
#include "ui/comum/uGraficoHistorico.h"

#include "ui/comum/uPintorGrafico.h"

#include <QLocale>
#include <QPaintEvent>
#include <QPainter>

TGraficoHistorico::TGraficoHistorico(TVarianteGrafico Variante, const std::vector<THistoricoPreco>* Pontos,
                                     QWidget* Pai)
    : QWidget(Pai), FPontos(Pontos), FVariante(Variante) {
    setObjectName(QStringLiteral("pbGrafico"));
}

std::vector<TPrimitiva> TGraficoHistorico::Primitivas() const {
    static const std::vector<THistoricoPreco> Vazia;
    const QLocale Local;
    // A null list is drawn as an empty one; the number separators follow the application's default
    // locale.
    return CalcularGrafico(FPontos ? *FPontos : Vazia, width(), height(), FVariante,
                           MedidorTextoGrafico(this), Local.groupSeparator().toStdString(),
                           Local.decimalPoint().toStdString());
}

void TGraficoHistorico::paintEvent(QPaintEvent*) {
    QPainter P(this);
    PintarPrimitivas(P, this, Primitivas(), TTracoGrafico::Suave);
}
