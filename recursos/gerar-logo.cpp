// Desenha o logotipo do produto (logo-tarvelindaro.png, 256 × 256) com QPainter.
// Não faz parte da construção: o PNG gerado fica no repositório. Para redesenhar:
//   g++ -std=c++20 -fPIC recursos/gerar-logo.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/gerar-logo
//   QT_QPA_PLATFORM=offscreen /tmp/gerar-logo recursos/logo-tarvelindaro.png

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication Aplicacao(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: gerar-logo <saida.png>\n");
        return 2;
    }
    const int Lado = 256;
    QImage Imagem(Lado, Lado, QImage::Format_ARGB32_Premultiplied);
    Imagem.fill(Qt::transparent);
    QPainter P(&Imagem);
    P.setRenderHint(QPainter::Antialiasing);

    // Fundo: quadrado arredondado no verde dos links do programa, mais escuro embaixo.
    QLinearGradient Fundo(0, 0, 0, Lado);
    Fundo.setColorAt(0.0, QColor(28, 176, 64));
    Fundo.setColorAt(1.0, QColor(0, 112, 40));
    QPainterPath Quadro;
    Quadro.addRoundedRect(QRectF(8, 8, Lado - 16, Lado - 16), 44, 44);
    P.fillPath(Quadro, Fundo);

    // Brilho suave na metade de cima.
    P.save();
    P.setClipPath(Quadro);
    QLinearGradient Brilho(0, 8, 0, 128);
    Brilho.setColorAt(0.0, QColor(255, 255, 255, 60));
    Brilho.setColorAt(1.0, QColor(255, 255, 255, 0));
    P.fillRect(QRectF(8, 8, Lado - 16, 120), Brilho);
    P.restore();

    // Um "T" de viga e pilar, sobre três fiadas de tijolos: construção e consulta.
    const QColor Branco(255, 255, 255);
    const QColor BrancoSuave(255, 255, 255, 215);
    P.setPen(Qt::NoPen);
    P.setBrush(Branco);
    P.drawRoundedRect(QRectF(52, 52, 152, 34), 8, 8); // viga
    P.drawRoundedRect(QRectF(110, 80, 36, 84), 6, 6); // pilar

    // Fiadas alternadas, como numa parede.
    P.setBrush(BrancoSuave);
    const qreal Altura = 16, Folga = 6, Topo = 170;
    const qreal Largura = 46;
    for (int Fiada = 0; Fiada < 3; ++Fiada) {
        const qreal Y = Topo + Fiada * (Altura + Folga);
        const qreal Desvio = (Fiada % 2 == 0) ? 0 : -(Largura + Folga) / 2;
        for (qreal X = 52 + Desvio; X < 204; X += Largura + Folga) {
            const qreal Inicio = qMax<qreal>(X, 52), Fim = qMin<qreal>(X + Largura, 204);
            if (Fim - Inicio > 8)
                P.drawRoundedRect(QRectF(Inicio, Y, Fim - Inicio, Altura), 3, 3);
        }
    }
    P.end();
    return Imagem.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
