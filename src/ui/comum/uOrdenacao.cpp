/*
 * Sorts a table grid when a column title is clicked, by moving its existing items between rows. A
 * helper object, child of the grid, remembers the column and direction; a click updates them,
 * reorders the rows and then shows the arrow. Keys come from the cell text, read as number, month
 * or plain text according to the type given for the column. The public functions find the helper
 * by its object name, so a grid holds at most one.
 */
#include "ui/comum/uOrdenacao.h"

#include <QCollator>
#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>
#include <algorithm>
#include <optional>

namespace {

class TOrdenacaoGrade final : public QObject {
public:
    TOrdenacaoGrade(QTableWidget* Grade, std::vector<TTipoOrdenacao> Tipos, std::function<void()> AposOrdenar)
        : QObject(Grade), FGrade(Grade), FTipos(std::move(Tipos)), FAposOrdenar(std::move(AposOrdenar)) {
        setObjectName(QStringLiteral("ordenacaoGrade"));
        // Case is ignored, so texts that differ only in case tie and keep their current relative
        // order.
        FColacao.setCaseSensitivity(Qt::CaseInsensitive);
        QHeaderView* Titulos = Grade->horizontalHeader();
        Titulos->setSectionsClickable(true);
        Titulos->setSortIndicatorShown(false);
        connect(Titulos, &QHeaderView::sectionClicked, this, [this](int Coluna) { Clicar(Coluna); });
    }

    void Esquecer() {
        // With no remembered column, the next click on any title starts ascending again, even on
        // the one sorted last.
        FColuna = -1;
        FGrade->horizontalHeader()->setSortIndicatorShown(false);
    }

private:
    struct TLinha {
        QList<QTableWidgetItem*> Itens;
        QString Texto;
        std::optional<double> Valor;
    };

    // Columns beyond the given list sort as text, so the caller may pass types for just the first
    // ones.
    TTipoOrdenacao Tipo(int Coluna) const {
        return Coluna >= 0 && static_cast<std::size_t>(Coluna) < FTipos.size()
                   ? FTipos[static_cast<std::size_t>(Coluna)]
                   : TTipoOrdenacao::Texto;
    }

    void Clicar(int Coluna) {
        // A new column starts ascending; repeated clicks on the same one alternate descending and
        // ascending.
        FOrdem =
            (Coluna == FColuna && FOrdem == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
        FColuna = Coluna;
        Ordenar();
        QHeaderView* Titulos = FGrade->horizontalHeader();
        Titulos->setSortIndicatorShown(true);
        Titulos->setSortIndicator(FColuna, FOrdem);
    }

    void Ordenar() {
        const int Linhas = FGrade->rowCount();
        const int Colunas = FGrade->columnCount();
        if (Linhas < 2 || FColuna < 0 || FColuna >= Colunas)
            return;
        const QTableWidgetItem* Atual = FGrade->currentItem();
        const int ColunaAtual = FGrade->currentColumn();
        const TTipoOrdenacao T = Tipo(FColuna);
        std::vector<TLinha> Todas(static_cast<std::size_t>(Linhas));
        // Keys are read while the items are still in the grid, because item() returns null once
        // they are taken. Text that does not parse leaves Valor empty.
        for (int R = 0; R < Linhas; ++R) {
            TLinha& L = Todas[static_cast<std::size_t>(R)];
            const QTableWidgetItem* Chave = FGrade->item(R, FColuna);
            L.Texto = Chave ? Chave->text() : QString();
            const std::string Bruto = L.Texto.trimmed().toStdString();
            if (T == TTipoOrdenacao::Numero)
                L.Valor = ValorNumerico(Bruto);
            else if (T == TTipoOrdenacao::Mes)
                if (const auto M = ValorMes(Bruto))
                    L.Valor = *M;
        }
        // takeItem hands over the item without deleting it. All cells are emptied before any is
        // refilled, since setItem deletes whatever item it replaces.
        for (int R = 0; R < Linhas; ++R)
            for (int C = 0; C < Colunas; ++C)
                Todas[static_cast<std::size_t>(R)].Itens << FGrade->takeItem(R, C);

        // Sem valor (vazio, "-") fica depois dos que têm, na ordem crescente.
        const auto Menor = [this, T](const TLinha& A, const TLinha& B) {
            // In a number column, "10", "-", "2" becomes 2, 10, "-" ascending and "-", 10, 2
            // descending. Two rows without a value are compared by text.
            if (T != TTipoOrdenacao::Texto && (A.Valor || B.Valor)) {
                if (A.Valor && B.Valor)
                    return *A.Valor < *B.Valor;
                return A.Valor.has_value();
            }
            return FColacao.compare(A.Texto, B.Texto) < 0;
        };
        // Descending swaps the arguments instead of reversing the result, so ties keep their order
        // in both directions; sorting by one column and then another leaves ties in the first
        // column's order.
        if (FOrdem == Qt::AscendingOrder)
            std::stable_sort(Todas.begin(), Todas.end(), Menor);
        else
            std::stable_sort(Todas.begin(), Todas.end(),
                             [&Menor](const TLinha& A, const TLinha& B) { return Menor(B, A); });

        int LinhaAtual = -1;
        for (int R = 0; R < Linhas; ++R)
            for (int C = 0; C < Colunas; ++C) {
                QTableWidgetItem* Item = Todas[static_cast<std::size_t>(R)].Itens[C];
                // The null test matters: with no current item, an empty cell would otherwise match
                // it and move the cursor.
                if (Item == Atual && Atual != nullptr)
                    LinhaAtual = R;
                // Qt's own sorting must be off on this grid, or setItem could move a row while it
                // is being filled.
                FGrade->setItem(R, C, Item);
            }
        if (LinhaAtual >= 0)
            FGrade->setCurrentCell(LinhaAtual, std::max(0, ColunaAtual));
        // Called once the items are back in place; a sort skipped for having fewer than two rows
        // does not call it.
        if (FAposOrdenar)
            FAposOrdenar();
    }

    QTableWidget* FGrade;
    std::vector<TTipoOrdenacao> FTipos;
    std::function<void()> FAposOrdenar;
    QCollator FColacao{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    int FColuna = -1;
    Qt::SortOrder FOrdem = Qt::AscendingOrder;
};

TOrdenacaoGrade* Ordenacao(QTableWidget* Grade) {
    // Sem Q_OBJECT própria: acha pelo nome e converte (só este arquivo cria filhos com ele).
    QObject* Filho =
        Grade ? Grade->findChild<QObject*>(QStringLiteral("ordenacaoGrade"), Qt::FindDirectChildrenOnly)
              : nullptr;
    return static_cast<TOrdenacaoGrade*>(Filho);
}

} // namespace

void InstalarOrdenacao(QTableWidget* Grade, std::vector<TTipoOrdenacao> Tipos,
                       std::function<void()> AposOrdenar) {
    // A second call for the same grid is ignored, along with its new types and callback. The grid
    // owns the helper and destroys it.
    if (Grade != nullptr && Ordenacao(Grade) == nullptr)
        new TOrdenacaoGrade(Grade, std::move(Tipos), std::move(AposOrdenar));
}

// Drops the remembered column and the arrow but moves no rows, so the caller has to refill the
// grid in the original order.
void RestaurarOrdemServico(QTableWidget* Grade) {
    if (auto* O = Ordenacao(Grade))
        O->Esquecer();
}
