// Os gráficos pintados de verdade (fonte real, fora da tela): nenhum texto passa da caixa. As primitivas de
// cada caixa são pintadas numa tela com margem em volta; tinta na margem seria um texto cortado na janela.
#include "ui/comum/uGraficoComparacao.h"
#include "ui/comum/uGraficoHistorico.h"
#include "ui/comum/uPintorGrafico.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>
#include <memory>

namespace {

constexpr int Margem = 300;

// Pixels não brancos fora da caixa W × H pintada com a margem em volta.
int TintaForaDaCaixa(const QImage& Tela, int W, int H) {
    int N = 0;
    for (int Y = 0; Y < Tela.height(); ++Y)
        for (int X = 0; X < Tela.width(); ++X) {
            const bool Dentro = X >= Margem && X < Margem + W && Y >= Margem && Y < Margem + H;
            if (!Dentro && Tela.pixelColor(X, Y) != QColor(Qt::white))
                ++N;
        }
    return N;
}

QImage PintarComMargem(const QWidget* Controle, const std::vector<TPrimitiva>& Primitivas,
                       TTracoGrafico Traco) {
    QImage Tela(Controle->width() + 2 * Margem, Controle->height() + 2 * Margem, QImage::Format_ARGB32);
    Tela.fill(Qt::white);
    QPainter P(&Tela);
    P.translate(Margem, Margem);
    PintarPrimitivas(P, Controle, Primitivas, Traco);
    return Tela;
}

// Coluna mais à direita com tinta nas linhas [Y1, Y2) da caixa (−1: nenhuma).
int UltimaColunaComTinta(const QImage& Imagem, int Y1, int Y2) {
    for (int X = Imagem.width() - 1; X >= 0; --X)
        for (int Y = std::max(0, Y1); Y < std::min(Imagem.height(), Y2); ++Y)
            if (Imagem.pixelColor(X, Y) != QColor(Qt::white))
                return X;
    return -1;
}

void GravarArtefato(const QImage& Imagem, const QString& Nome) {
    const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
    if (!Pasta.isEmpty())
        QVERIFY(Imagem.save(QDir(Pasta).filePath(Nome)));
}

std::vector<THistoricoPreco> DozeMeses(double Base) {
    std::vector<THistoricoPreco> Pontos;
    for (int M = 1; M <= 12; ++M) {
        THistoricoPreco P;
        P.Data = QStringLiteral("2023-%1-01").arg(M, 2, 10, QLatin1Char('0')).toStdString();
        P.Rotulo = FormatarReferencia(P.Data);
        P.TemDesonerado = P.TemNaoDesonerado = true;
        P.PrecoDesonerado = Base + M;
        P.PrecoNaoDesonerado = Base * 1.1 + M;
        Pontos.push_back(std::move(P));
    }
    return Pontos;
}

} // namespace

class TesteGraficos : public QObject {
    Q_OBJECT

private slots:
    // A composição na janela de 1100 pixels: o último mês ("Dezembro/2023", e um rótulo ainda mais largo)
    // aparece inteiro, encostado na borda direita; o insumo com preços de milhões: os valores à esquerda
    // também ficam na caixa.
    void historicoSemTextoCortado() {
        for (const auto Variante : {TVarianteGrafico::Composicao, TVarianteGrafico::Insumo}) {
            for (const bool RotuloLargo : {false, true}) {
                std::vector<THistoricoPreco> Pontos =
                    DozeMeses(Variante == TVarianteGrafico::Insumo ? 1234567.0 : 100.0);
                if (RotuloLargo)
                    Pontos.back().Rotulo = "Dezembro/2023 (revisado)";
                TGraficoHistorico Grafico(Variante, &Pontos);
                Grafico.resize(1058, 275);
                const auto Primitivas = Grafico.Primitivas();
                const QImage Tela = PintarComMargem(&Grafico, Primitivas, TTracoGrafico::Suave);
                QCOMPARE(TintaForaDaCaixa(Tela, 1058, 275), 0);

                if (Variante == TVarianteGrafico::Composicao) {
                    // O último rótulo de mês foi pintado: há tinta na faixa dos meses perto da borda direita.
                    const QImage Janela = Grafico.grab().toImage();
                    const int Ultima = UltimaColunaComTinta(Janela, 275 - 45 + 8, 275 - 20);
                    QVERIFY2(Ultima >= 1058 - 8 && Ultima < 1058, qPrintable(QString::number(Ultima)));
                    const QString Nome = RotuloLargo ? QStringLiteral("grafico-historico-rotulo-largo.png")
                                                     : QStringLiteral("grafico-historico-composicao.png");
                    GravarArtefato(Janela, Nome);
                }
            }
        }
    }

    // Barras com valores e rótulos largos e a mediana perto da ponta, em caixas de várias larguras.
    void comparacaoSemTextoCortado() {
        for (const int W : {260, 410, 700}) {
            TGraficoComparacao Grafico;
            Grafico.resize(W, 300);
            Grafico.Definir({{"AC", 1234567.89, false}, {"SP", 20.5, true}, {"GO", 987654.32, false}},
                            1234567.89);
            const QImage Tela = PintarComMargem(&Grafico, Grafico.Primitivas(), TTracoGrafico::Nitido);
            QCOMPARE(TintaForaDaCaixa(Tela, W, 300), 0);
            if (W == 410)
                GravarArtefato(Grafico.grab().toImage(),
                               QStringLiteral("grafico-comparacao-valores-largos.png"));
        }
    }
};

int ExecutarTesteGraficos(int argc, char** argv) {
    TesteGraficos T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteGraficos.moc"
