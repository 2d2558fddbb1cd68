#pragma once
// Ajudas de uso interno dos arquivos da janela de detalhe da composição.

#include "ui/uRegrasComposicao.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>
#include <string>

namespace DetalheComposicao {

inline QString Qs(const std::string& Texto) {
    return QString::fromStdString(Texto);
}

// Separadores regionais do sistema: os da localidade padrão (a do sistema, salvo troca por teste).
inline RegrasComposicao::TSeparadores SeparadoresSistema() {
    const QLocale Local;
    return {Local.groupSeparator().toStdString(), Local.decimalPoint().toStdString()};
}

inline QFont FonteSegoe(int Pontos, bool Negrito = false) {
    QFont F(QStringLiteral("Segoe UI"));
    F.setPointSize(Pontos);
    F.setBold(Negrito);
    return F;
}

inline void DefinirCorTexto(QWidget* W, const QColor& Cor) {
    QPalette P = W->palette();
    P.setColor(QPalette::Active, QPalette::WindowText, Cor);
    P.setColor(QPalette::Inactive, QPalette::WindowText, Cor);
    W->setPalette(P);
}

// Cinza de texto do sistema: o texto desabilitado da paleta.
inline QColor CinzaSistema(const QWidget* W) {
    return W->palette().color(QPalette::Disabled, QPalette::WindowText);
}

// Desenho das células das grades de itens: a célula selecionada fica só com as cores de seleção do Qt
// e a fonte da grade, sem o negrito e as cores próprias da linha.
class TDelegadoItens : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A opção que a grade usa para desenhar a célula (aberta para os testes).
    void PrepararOpcao(QStyleOptionViewItem* Opcao, const QModelIndex& Indice) const {
        initStyleOption(Opcao, Indice);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* Opcao, const QModelIndex& Indice) const override {
        QStyledItemDelegate::initStyleOption(Opcao, Indice);
        if (!(Opcao->state & QStyle::State_Selected))
            return;
        if (const auto* Grade = qobject_cast<const QWidget*>(parent()))
            Opcao->font = Grade->font();
    }
};

} // namespace DetalheComposicao
