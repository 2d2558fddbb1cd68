#pragma once
// Ajudas de uso interno dos arquivos da janela de detalhe da composição.

#include "regras/uRegrasComposicao.h"

#include <QLocale>
#include <QStyledItemDelegate>
#include <string>

namespace DetalheComposicao {

// Separadores regionais do sistema: os da localidade padrão (a do sistema, salvo troca por teste).
inline RegrasComposicao::TSeparadores SeparadoresSistema() {
    const QLocale Local;
    return {Local.groupSeparator().toStdString(), Local.decimalPoint().toStdString()};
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
