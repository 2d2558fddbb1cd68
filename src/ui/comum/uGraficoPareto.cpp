#include "ui/comum/uGraficoPareto.h"

#include "ui/comum/uPintorGrafico.h"

#include <QPaintEvent>
#include <QPainter>

#include <utility>

TGraficoPareto::TGraficoPareto(QWidget* Pai) : QWidget(Pai) {
    setMinimumSize(200, 150);
}

void TGraficoPareto::Definir(TCurvaAbc Curva) {
    FCurva = std::move(Curva);
    update();
}

std::vector<TPrimitiva> TGraficoPareto::Primitivas() const {
    return CalcularGraficoPareto(FCurva, width(), height(), MedidorTextoGrafico(this));
}

void TGraficoPareto::paintEvent(QPaintEvent*) {
    QPainter P(this);
    // Barras, grade e fronteiras nítidas no pixel; o acumulado (traço de 2 pixels) suave.
    PintarPrimitivas(P, this, Primitivas(), TTracoGrafico::Suave);
}
