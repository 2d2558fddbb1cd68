#pragma once
// Caixa de pintura do gráfico do histórico de preços, usada pelas duas janelas de detalhe.
//
// Uso: a janela cria `new TGraficoHistorico(TVarianteGrafico::Insumo, &FHistorico, Pai)` (ou ::Composicao),
// posiciona com setGeometry e chama update() sempre que FHistorico mudar. O widget não copia os pontos:
// lê a lista da janela a cada pintura (a lista tem de viver tanto quanto o widget). O objectName é
// "pbGrafico". A geometria vem de CalcularGrafico (app/uGrafico.h); aqui só se pinta.

#include "app/uGrafico.h"

#include <QWidget>
#include <vector>

class TGraficoHistorico : public QWidget {
    Q_OBJECT
public:
    TGraficoHistorico(TVarianteGrafico Variante, const std::vector<THistoricoPreco>* Pontos,
                      QWidget* Pai = nullptr);

    // Primitivas que a próxima pintura desenharia no tamanho atual (os testes as conferem).
    std::vector<TPrimitiva> Primitivas() const;
    TVarianteGrafico Variante() const { return FVariante; }

protected:
    void paintEvent(QPaintEvent* Evento) override;

private:
    const std::vector<THistoricoPreco>* FPontos;
    TVarianteGrafico FVariante;
};
