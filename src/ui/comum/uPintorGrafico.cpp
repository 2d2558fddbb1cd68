/*
 * Paints a chart from a list of primitives and supplies the text measurer used while its geometry
 * is computed. Measurer and painter both build fonts through FonteGrafico and take metrics for the
 * widget they receive, so text fills the width reserved for it when both get the same widget.
 * Primitives are drawn in list order, so later ones cover earlier ones.
 */
#include "ui/comum/uPintorGrafico.h"

#include "ui/comum/uAparencia.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <map>
#include <memory>
#include <utility>

QFont FonteGrafico(int TamanhoPt) {
    return Fonte(TamanhoPt > 0 ? TamanhoPt : 8, TMedidaFonte::Pontos);
}

TLarguraTexto MedidorTextoGrafico(const QWidget* Controle) {
    // The map sits behind a shared_ptr so that copies of the returned function share one cache.
    // Controle is kept as a raw pointer and used whenever a new size appears, so the widget must
    // outlive the measurer.
    auto Medidas = std::make_shared<std::map<int, QFontMetrics>>();
    return [Controle, Medidas](const std::string& Texto, int TamanhoPt) {
        auto It = Medidas->find(TamanhoPt);
        if (It == Medidas->end())
            It = Medidas->emplace(TamanhoPt, QFontMetrics(FonteGrafico(TamanhoPt), Controle)).first;
        return It->second.horizontalAdvance(QString::fromStdString(Texto));
    };
}

void PintarPrimitivas(QPainter& P, const QWidget* Controle, const std::vector<TPrimitiva>& Primitivas,
                      TTracoGrafico Traco) {
    const QColor Cinza = Controle->palette().color(QPalette::Disabled, QPalette::WindowText);
    auto Cor = [&Cinza](const TCorGrafico& C) { return C.CinzaSistema ? Cinza : QColor(C.R, C.G, C.B); };
    const bool Suave = Traco == TTracoGrafico::Suave;
    P.setRenderHint(QPainter::Antialiasing, Suave);
    P.setRenderHint(QPainter::TextAntialiasing, true);
    std::map<int, std::pair<QFont, QFontMetrics>> Fontes;
    for (const TPrimitiva& Prim : Primitivas) {
        switch (Prim.Tipo) {
        case TTipoPrimitiva::PreencherRetangulo:
            // X2 and Y2 are exclusive, while this QRect constructor includes both corners, hence
            // the -1: X1=10 and X2=20 fill columns 10 to 19.
            P.fillRect(QRect(QPoint(Prim.X1, Prim.Y1), QPoint(Prim.X2 - 1, Prim.Y2 - 1)), Cor(Prim.Cor));
            break;
        case TTipoPrimitiva::Linha:
            if (Suave) {
                // Linhas de 1 pixel (grade e eixos) sem suavização, para ficarem nítidas.
                P.setRenderHint(QPainter::Antialiasing, Prim.LarguraCaneta > 1);
                P.setPen(QPen(Cor(Prim.Cor), Prim.LarguraCaneta, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                P.drawLine(Prim.X1, Prim.Y1, Prim.X2, Prim.Y2);
                // Restored so that an ellipse following a thin line is still smoothed.
                P.setRenderHint(QPainter::Antialiasing, true);
            } else if (Prim.LarguraCaneta <= 1) {
                P.setPen(QPen(Cor(Prim.Cor), 1, Qt::SolidLine, Qt::FlatCap));
                P.drawLine(Prim.X1, Prim.Y1, Prim.X2, Prim.Y2);
            } else {
                // Linha grossa vertical ou horizontal como retângulo: a largura exata, sem meio pixel.
                const int W = Prim.LarguraCaneta;
                // Both end points are included along the line, hence the +1: X=50, Y from 10 to 30
                // and W=3 give columns 49 to 51 and 21 rows. With X1 different from X2 only Y1
                // sets the height, so thick lines must be vertical or horizontal here.
                const QRect Faixa = Prim.X1 == Prim.X2 ? QRect(Prim.X1 - W / 2, std::min(Prim.Y1, Prim.Y2), W,
                                                               std::abs(Prim.Y2 - Prim.Y1) + 1)
                                                       : QRect(std::min(Prim.X1, Prim.X2), Prim.Y1 - W / 2,
                                                               std::abs(Prim.X2 - Prim.X1) + 1, W);
                P.fillRect(Faixa, Cor(Prim.Cor));
            }
            break;
        case TTipoPrimitiva::Elipse:
            P.setPen(QPen(Cor(Prim.Cor), Prim.LarguraCaneta));
            P.setBrush(Cor(Prim.CorFundo));
            P.drawEllipse(QRect(Prim.X1, Prim.Y1, Prim.X2 - Prim.X1, Prim.Y2 - Prim.Y1));
            break;
        case TTipoPrimitiva::Texto: {
            auto It = Fontes.find(Prim.TamanhoFonte);
            if (It == Fontes.end()) {
                QFont Nova = FonteGrafico(Prim.TamanhoFonte);
                It = Fontes.emplace(Prim.TamanhoFonte, std::make_pair(Nova, QFontMetrics(Nova, Controle)))
                         .first;
            }
            const QFont& F = It->second.first;
            const QFontMetrics& M = It->second.second;
            const QString Texto = QString::fromStdString(Prim.Texto);
            // For text only X1 and Y1 count; the box size comes from the font metrics.
            const QRect Caixa(Prim.X1, Prim.Y1, M.horizontalAdvance(Texto), M.height());
            // Fundo opaco: o pincel em uso pinta atrás do texto, como na tela de desenho.
            if (!Prim.FundoTransparente)
                P.fillRect(Caixa, Cor(Prim.CorFundo));
            P.setFont(F);
            P.setPen(Cor(Prim.Cor));
            P.drawText(Caixa, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, Texto);
            break;
        }
        }
    }
}

QImage ImagemDoGrafico(QWidget* Grafico) {
    QImage Imagem(Grafico->size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the fill must come before render.
    Imagem.fill(Qt::white);
    Grafico->render(&Imagem);
    return Imagem;
}
