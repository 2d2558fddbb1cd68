#pragma once
// Caixa de pintura do gráfico de barras da comparação entre estados. A geometria vem de
// CalcularGraficoComparacao (ui/uRegrasComparacao.h); aqui só se pinta, com o estilo do gráfico do
// histórico: as mesmas fontes e cores, e linhas e barras sem suavização, nítidas no pixel.

#include "regras/uRegrasComparacao.h"

#include <QWidget>
#include <optional>
#include <vector>

class TGraficoComparacao : public QWidget {
    Q_OBJECT
public:
    explicit TGraficoComparacao(QWidget* Pai = nullptr);

    // Troca as barras e a mediana e pede uma pintura.
    void Definir(std::vector<TBarraComparacao> Barras, std::optional<double> Mediana);
    const std::vector<TBarraComparacao>& Barras() const { return FBarras; }
    // Primitivas que a próxima pintura desenharia no tamanho atual (os testes as conferem).
    std::vector<TPrimitiva> Primitivas() const;

protected:
    void paintEvent(QPaintEvent* Evento) override;

private:
    std::vector<TBarraComparacao> FBarras;
    std::optional<double> FMediana;
};
