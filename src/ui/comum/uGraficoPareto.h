#pragma once
// Caixa de pintura do gráfico de Pareto da curva ABC. A geometria vem de CalcularGraficoPareto
// (regras/uRegrasCurvaAbc.h); aqui só se pinta, pelo pintor dos outros gráficos (uPintorGrafico): as
// mesmas fontes e cores, barras e grade nítidas no pixel, a linha do acumulado suave.

#include "regras/uRegrasCurvaAbc.h"

#include <QWidget>
#include <vector>

class TGraficoPareto : public QWidget {
    Q_OBJECT
public:
    explicit TGraficoPareto(QWidget* Pai = nullptr);

    // Troca a curva e pede uma pintura.
    void Definir(TCurvaAbc Curva);
    const TCurvaAbc& Curva() const { return FCurva; }
    // Primitivas que a próxima pintura desenharia no tamanho atual (os testes as conferem).
    std::vector<TPrimitiva> Primitivas() const;

protected:
    void paintEvent(QPaintEvent* Evento) override;

private:
    TCurvaAbc FCurva;
};
