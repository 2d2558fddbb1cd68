// A janela do orçamento real (offscreen) com 2 000 itens: uma quantidade editada, do texto à grade e aos
// totais redesenhados. Piso: o mesmo recálculo só no núcleo (totais e textos das linhas).

#include "orcamento/uOrcamento.h"
#include "ui/orcamento/uOrcamento.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// Times one edit in two ways over the same kind of synthetic budget, 20 stages of 100 items. One
// benchmark sends the new quantity through the window and its event loop, the other writes it into
// the model and calls the core calculation. Both change stage index 7, item index 42.
TOrcamento OrcamentoGrande() {
    TOrcamento R;
    R.Base = {"SP", "DESONERADO", "2024-03-01"};
    R.Bdi = 2223;
    for (int E = 0; E < 20; ++E) {
        TEtapaOrcamento Etapa{"Etapa " + std::to_string(E + 1), {}};
        for (int I = 0; I < 100; ++I) {
            // N runs from 0 to 1999; the edited item has N = 742 and code "01742".
            const int N = E * 100 + I;
            TItemOrcamento Item;
            Item.Codigo = "0" + std::to_string(1000 + N);
            Item.Descricao = "SERVIÇO DE REFERÊNCIA NÚMERO " + std::to_string(N);
            Item.Unidade = "M2";
            Item.Quantidade = 12345 + N * 7;
            Item.Custo = 1000 + N * 13;
            Item.Base = R.Base;
            Etapa.Itens.push_back(std::move(Item));
        }
        R.Etapas.push_back(std::move(Etapa));
    }
    return R;
}

void BM_JanelaEditarQuantidade(benchmark::State& Estado) {
    TfrmOrcamento J;
    J.CriarComponentes();
    J.CarregarOrcamento(OrcamentoGrande(), {});
    J.show();
    QApplication::processEvents();
    int Q = 1;
    QString Motivo;
    for (auto _ : Estado) {
        // The text differs on each pass ("2", "3", ...), so every edit changes the value.
        // processEvents keeps the pending repaint inside the timed region.
        J.EditarQuantidade(7, 42, QString::number(++Q), Motivo);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_JanelaEditarQuantidade)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PisoNucleoRecalculo(benchmark::State& Estado) {
    TOrcamento O = OrcamentoGrande();
    int64_t Q = 10000;
    for (auto _ : Estado) {
        O.Etapas[7].Itens[42].Quantidade = ++Q;
        benchmark::DoNotOptimize(CalcularTotais(O));
        benchmark::DoNotOptimize(LinhasSinteticas(O));
    }
}
BENCHMARK(BM_PisoNucleoRecalculo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
