/*
 * Builds a modal two-column table of keyboard shortcuts and binds F1 to open it. The entries come
 * from AtalhosDoTeclado() in their given order, and a bold title row is inserted wherever the
 * window name changes. The table is filled before it is measured, because the column width and the
 * dialog size both derive from the texts. The dialog lives on the stack, so the call blocks until
 * it closes and its child controls go with it.
 */
#include "ui/comum/uAtalhosTeclado.h"

#include "regras/uRegrasAtalhos.h"
#include "ui/comum/uAparencia.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Leaving only the enabled flag makes the cell neither selectable nor editable. The caller hands
// the new item to the table, which then owns it.
QTableWidgetItem* Celula(const QString& Texto, bool Negrito = false) {
    auto* Item = new QTableWidgetItem(Texto);
    Item->setFlags(Qt::ItemIsEnabled);
    if (Negrito) {
        QFont F = Item->font();
        F.setBold(true);
        Item->setFont(F);
    }
    return Item;
}

} // namespace

void MostrarAtalhosTeclado(QWidget* Dono) {
    QDialog Janela(Dono);
    Janela.setObjectName(QStringLiteral("frmAtalhosTeclado"));
    Janela.setWindowTitle(QStringLiteral("Atalhos do teclado"));
    Janela.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* Layout = new QVBoxLayout(&Janela);
    Layout->setContentsMargins(12, 12, 12, 12);
    auto* Grade = new QTableWidget(0, 2, &Janela);
    Grade->setObjectName(QStringLiteral("grdAtalhos"));
    Grade->setHorizontalHeaderLabels({QStringLiteral("Teclas"), QStringLiteral("O que faz")});
    Grade->verticalHeader()->hide();
    Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grade->setSelectionMode(QAbstractItemView::NoSelection);
    Grade->setFocusPolicy(Qt::NoFocus);
    Grade->setShowGrid(false);
    Grade->setWordWrap(false);
    Grade->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    Grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Uma linha de título por janela, em negrito, ocupando as duas colunas; depois os atalhos dela.
    QString JanelaAtual;
    // Each entry is compared only with the previous one, so entries of one window must be
    // contiguous: the order A, B, A would give A two titles.
    for (const TAtalhoTeclado& A : AtalhosDoTeclado()) {
        if (Qs(A.Janela) != JanelaAtual) {
            JanelaAtual = Qs(A.Janela);
            const int Linha = Grade->rowCount();
            Grade->insertRow(Linha);
            Grade->setItem(Linha, 0, Celula(JanelaAtual, true));
            // The title row gets no item in column 1, which is why the measuring loops below test
            // the span or a null item.
            Grade->setSpan(Linha, 0, 1, 2);
        }
        const int Linha = Grade->rowCount();
        Grade->insertRow(Linha);
        Grade->setItem(Linha, 0, Celula(Qs(A.Teclas)));
        Grade->setItem(Linha, 1, Celula(Qs(A.Descricao)));
    }
    Grade->resizeRowsToContents();
    // As teclas com folga antes da descrição (o título do grupo ocupa as duas colunas e não conta).
    int Teclas = Grade->horizontalHeader()->sectionSizeHint(0);
    // Every row has an item in column 0, so it is dereferenced without a test.
    for (int L = 0; L < Grade->rowCount(); ++L)
        if (Grade->columnSpan(L, 0) == 1)
            Teclas = std::max(Teclas, Grade->fontMetrics().horizontalAdvance(Grade->item(L, 0)->text()));
    Grade->setColumnWidth(0, Teclas + 24);
    int Descricao = 0;
    for (int L = 0; L < Grade->rowCount(); ++L)
        if (const QTableWidgetItem* Item = Grade->item(L, 1))
            Descricao = std::max(Descricao, Grade->fontMetrics().horizontalAdvance(Item->text()));
    Layout->addWidget(Grade, 1);
    auto* Rodape = new QHBoxLayout;
    Rodape->addStretch(1);
    auto* Fechar = new QPushButton(QStringLiteral("Fechar"), &Janela);
    Fechar->setObjectName(QStringLiteral("btnFechar"));
    Fechar->setDefault(true);
    QObject::connect(Fechar, &QPushButton::clicked, &Janela, &QDialog::accept);
    Rodape->addWidget(Fechar);
    Layout->addLayout(Rodape);
    // Nunca mais estreita que as teclas e a maior descrição (nada cortado); alta para tudo sem rolar, e no
    // mínimo rola na vertical.
    const int Largura =
        Teclas + 24 + Descricao + 24 + Grade->verticalScrollBar()->sizeHint().width() + 24 + 4;
    int Altura = Grade->horizontalHeader()->height() + 8;
    for (int L = 0; L < Grade->rowCount(); ++L)
        Altura += Grade->rowHeight(L);
    Janela.setMinimumSize(Largura, 360);
    // With a header of 25, rows adding up to 300 and a button of 25, Altura is 333 and the dialog
    // opens 394 high. Longer lists stop at 760 and scroll.
    Janela.resize(Largura, std::min(Altura + 24 + Fechar->sizeHint().height() + 12, 760));
    // Centring comes after the resize because it depends on the final size.
    Centrar(&Janela, Dono != nullptr ? Dono->window() : nullptr);
    Janela.exec();
}

// Call once per window: two shortcuts on the same key are ambiguous to Qt, and activated would not
// fire.
void LigarAjudaTeclado(QWidget* Janela) {
    auto* F1 = new QShortcut(QKeySequence(Qt::Key_F1), Janela);
    F1->setObjectName(QStringLiteral("atalhoAjudaTeclado"));
    F1->setContext(Qt::WindowShortcut);
    QObject::connect(F1, &QShortcut::activated, Janela, [Janela] { MostrarAtalhosTeclado(Janela); });
}
