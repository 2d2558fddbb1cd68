// Uma pintura de cada gráfico do histórico com 24 pontos em 800 × 275. Piso: a mesma imagem
// preenchida de branco e com as mesmas linhas, sem texto (o custo mínimo de tocar nos pixels).

#include "app/uHistorico.h"
#include "ui/comum/uGraficoHistorico.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Builds 24 consecutive monthly points with both prices set. The I + 1 shift carries the year
// along with the month: I = 0 gives 2025-02-01, I = 10 gives 2025-12-01 and I = 11 rolls over to
// 2026-01-01. The sine and cosine keep the prices varied but identical on every run.
std::vector<THistoricoPreco> Pontos() {
    std::vector<THistoricoPreco> P;
    for (int I = 0; I < 24; ++I) {
        THistoricoPreco H;
        const int Ano = 2025 + (I + 1) / 12;
        const int Mes = (I + 1) % 12 + 1;
        char Data[16];
        std::snprintf(Data, sizeof Data, "%04d-%02d-01", Ano, Mes);
        H.Data = Data;
        H.Rotulo = FormatarReferencia(H.Data);
        H.TemDesonerado = H.TemNaoDesonerado = true;
        H.PrecoDesonerado = 100 + 10 * std::sin(I / 3.0);
        H.PrecoNaoDesonerado = 106 + 9 * std::cos(I / 4.0);
        P.push_back(H);
    }
    return P;
}

void Pintar(benchmark::State& Estado, TVarianteGrafico Variante) {
    const auto P = Pontos();
    // The widget receives the address of P, so P is declared first and is destroyed after it.
    TGraficoHistorico Grafico(Variante, &P);
    // Matches the image size, so that render fills it exactly; the widget is never shown.
    Grafico.resize(800, 275);
    QImage Imagem(800, 275, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : Estado) {
        Grafico.render(&Imagem);
        benchmark::DoNotOptimize(Imagem.bits());
    }
}

void BM_GraficoInsumo(benchmark::State& Estado) {
    Pintar(Estado, TVarianteGrafico::Insumo);
}
void BM_GraficoComposicao(benchmark::State& Estado) {
    Pintar(Estado, TVarianteGrafico::Composicao);
}

void BM_PisoPintura(benchmark::State& Estado) {
    QImage Imagem(800, 275, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : Estado) {
        QPainter Pintor(&Imagem);
        Pintor.fillRect(Imagem.rect(), Qt::white);
        Pintor.setPen(QPen(QColor(82, 107, 65), 2));
        // Draws 23 joined segments for 24 points: I = 1 goes from (75, 110) to (105, 120), where I
        // = 2 starts. The last one ends at x = 765, inside the 800 pixels.
        for (int I = 1; I < 24; ++I)
            Pintor.drawLine(75 + (I - 1) * 30, 100 + (I % 5) * 10, 75 + I * 30, 100 + ((I + 1) % 5) * 10);
        // Ends the painting before the pixels are accessed.
        Pintor.end();
        benchmark::DoNotOptimize(Imagem.bits());
    }
}

} // namespace

BENCHMARK(BM_PisoPintura)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraficoInsumo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraficoComposicao)->Unit(benchmark::kMicrosecond);
