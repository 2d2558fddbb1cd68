#include "ui/comum/uGraficoComparacao.h"

#include "ui/comum/uPintorGrafico.h"

#include <QPaintEvent>
#include <QPainter>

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
    return CalcularGraficoComparacao(FBarras, FMediana, width(), height(), MedidorTextoGrafico(this));
}

void TGraficoComparacao::paintEvent(QPaintEvent*) {
    QPainter P(this);
    // Tudo aqui é horizontal ou vertical em coordenadas inteiras: sem suavização as bordas caem no pixel.
    PintarPrimitivas(P, this, Primitivas(), TTracoGrafico::Nitido);
}
