/*
 * Rebuilds a grid from an export table, one new item per cell, with the table's columns deciding
 * the width.
 */
#include "ui/comum/uGradeAba.h"

#include "exportacao/uTabela.h"
#include "regras/uRegrasCurvaAbc.h"
#include "ui/comum/uAparencia.h"

#include <QStringList>
#include <QTableWidget>

void PreencherGradeAba(QTableWidget* Grade, const TAba& Aba) {
    QStringList Titulos;
    for (const TColuna& C : Aba.Colunas)
        Titulos << Qs(C.Titulo);
    // The counts come first because Qt ignores labels and items outside the current size.
    Grade->setColumnCount(static_cast<int>(Aba.Colunas.size()));
    Grade->setHorizontalHeaderLabels(Titulos);
    Grade->setRowCount(static_cast<int>(Aba.Linhas.size()));
    for (int L = 0; L < static_cast<int>(Aba.Linhas.size()); ++L) {
        const auto& Celulas = Aba.Linhas[static_cast<std::size_t>(L)];
        for (int C = 0; C < static_cast<int>(Aba.Colunas.size()); ++C) {
            const TColuna& Coluna = Aba.Colunas[static_cast<std::size_t>(C)];
            // A row may have fewer cells than there are columns: with 5 columns and 3 cells, the
            // last two get an empty TCelula.
            const TCelula Celula = static_cast<std::size_t>(C) < Celulas.size()
                                       ? Celulas[static_cast<std::size_t>(C)]
                                       : TCelula{};
            auto* Item = new QTableWidgetItem(Qs(TextoNaGrade(Coluna, Celula)));
            Item->setTextAlignment((Coluna.Tipo != TTipoColuna::Texto ? Qt::AlignRight : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one it replaces.
            Grade->setItem(L, C, Item);
        }
    }
}
