#include "ui/comum/uGraficoHistorico.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <map>
#include <utility>

QFont FonteGrafico(int TamanhoPt) {
    QFont F(QStringLiteral("Segoe UI"));
    F.setPointSize(TamanhoPt > 0 ? TamanhoPt : 8);
    return F;
}

TGraficoHistorico::TGraficoHistorico(TVarianteGrafico Variante, const std::vector<THistoricoPreco>* Pontos,
                                     QWidget* Pai)
    : QWidget(Pai), FPontos(Pontos), FVariante(Variante) {
    setObjectName(QStringLiteral("pbGrafico"));
}

std::vector<TPrimitiva> TGraficoHistorico::Primitivas() const {
    static const std::vector<THistoricoPreco> Vazia;
    const QLocale Local;
    // Uma medida por tamanho de fonte: montar QFontMetrics a cada texto dominava o tempo da pintura.
    std::map<int, QFontMetrics> Medidas;
    const TLarguraTexto Largura = [this, &Medidas](const std::string& Texto, int TamanhoPt) {
        auto It = Medidas.find(TamanhoPt);
        if (It == Medidas.end())
            It = Medidas.emplace(TamanhoPt, QFontMetrics(FonteGrafico(TamanhoPt), this)).first;
        return It->second.horizontalAdvance(QString::fromStdString(Texto));
    };
    return CalcularGrafico(FPontos ? *FPontos : Vazia, width(), height(), FVariante, Largura,
                           Local.groupSeparator().toStdString(), Local.decimalPoint().toStdString());
}

void TGraficoHistorico::paintEvent(QPaintEvent*) {
    const QColor Cinza = palette().color(QPalette::Disabled, QPalette::WindowText);
    auto Cor = [&Cinza](const TCorGrafico& C) { return C.CinzaSistema ? Cinza : QColor(C.R, C.G, C.B); };

    QPainter P(this);
    // Linhas de 1 pixel (grade e eixos) sem suavização, para ficarem nítidas; as séries e os pontos, suaves.
    P.setRenderHint(QPainter::Antialiasing, true);
    std::map<int, std::pair<QFont, QFontMetrics>> Fontes;
    for (const TPrimitiva& Prim : Primitivas()) {
        switch (Prim.Tipo) {
        case TTipoPrimitiva::PreencherRetangulo:
            P.fillRect(QRect(QPoint(Prim.X1, Prim.Y1), QPoint(Prim.X2 - 1, Prim.Y2 - 1)), Cor(Prim.Cor));
            break;
        case TTipoPrimitiva::Linha:
            P.setRenderHint(QPainter::Antialiasing, Prim.LarguraCaneta > 1);
            P.setPen(QPen(Cor(Prim.Cor), Prim.LarguraCaneta, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            P.drawLine(Prim.X1, Prim.Y1, Prim.X2, Prim.Y2);
            P.setRenderHint(QPainter::Antialiasing, true);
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
                It = Fontes.emplace(Prim.TamanhoFonte, std::make_pair(Nova, QFontMetrics(Nova, this))).first;
            }
            const QFont& F = It->second.first;
            const QFontMetrics& M = It->second.second;
            const QString Texto = QString::fromStdString(Prim.Texto);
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
