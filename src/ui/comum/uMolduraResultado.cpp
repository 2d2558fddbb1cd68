/*
 * Supplies the building blocks of a result window: header, tool strip, grid and footer. Each panel
 * function creates its panel, appends it to the window's vertical layout and returns the inner
 * layout for the caller to fill, so the order of the calls is the order on screen. The grid is
 * only created, and the caller places it between the other parts. Panels and labels come back
 * through reference parameters, while Qt parenting owns the widgets.
 */
#include "ui/comum/uMolduraResultado.h"

#include "ui/comum/uAparencia.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QColor CorCabecalho(250, 247, 245);
constexpr int AlturaLinha = 25;

} // namespace

QVBoxLayout* NovoCabecalhoResultado(QWidget* Janela, QVBoxLayout* Layout, int Altura, const QString& Titulo,
                                    QFrame*& Painel, QLabel*& lblTitulo) {
    Painel = NovoPainel(Janela, "pnlCabecalho");
    PintarFundo(Painel, CorCabecalho);
    // The height is fixed, so rows the window adds must fit in what the margins leave: with Altura
    // 90, 90 - 12 - 10 = 68 pixels, including the title and 4 between rows.
    Painel->setFixedHeight(Altura);
    auto* V = new QVBoxLayout(Painel);
    V->setContentsMargins(20, 12, 20, 10);
    V->setSpacing(4);
    lblTitulo = NovoRotuloTextoSimples(Painel, "lblTitulo", Titulo, 13, true, QColor());
    V->addWidget(lblTitulo);
    Layout->addWidget(Painel);
    return V;
}

QHBoxLayout* NovaFaixaFerramentas(QWidget* Janela, QVBoxLayout* Layout, QWidget*& Painel) {
    Painel = new QWidget(Janela);
    Painel->setObjectName(QStringLiteral("pnlFerramentas"));
    auto* H = new QHBoxLayout(Painel);
    H->setContentsMargins(15, 8, 15, 4);
    Layout->addWidget(Painel);
    return H;
}

void AcrescentarProgresso(QWidget* Painel, QHBoxLayout* Faixa, int Largura, int Maximo, const QString& Texto,
                          QProgressBar*& pbProgresso, QPushButton*& btnCancelar) {
    pbProgresso = new QProgressBar(Painel);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso->setRange(0, Maximo);
    pbProgresso->setValue(0);
    pbProgresso->setTextVisible(true);
    pbProgresso->setFormat(Texto);
    pbProgresso->setFixedWidth(Largura);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), Painel);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setFixedSize(100, 28);
    btnCancelar->setEnabled(false);
    // Inside a dialog a push button is auto-default unless told otherwise, and Enter could then
    // trigger the cancel.
    btnCancelar->setAutoDefault(false);
    // The stretch pushes the bar and the button to the right edge; a control added to the strip
    // after this call would land to the right of "Cancelar".
    Faixa->addStretch(1);
    Faixa->addWidget(pbProgresso);
    Faixa->addWidget(btnCancelar);
}

QTableWidget* NovaGradeResultado(QWidget* Pai, const char* Nome, int Colunas) {
    auto* G = new QTableWidget(0, Colunas, Pai);
    G->setObjectName(QString::fromLatin1(Nome));
    G->setFont(Fonte(9, TMedidaFonte::Pontos));
    G->verticalHeader()->setVisible(false);
    // Fixed mode keeps the user from dragging row heights, so every row stays at AlturaLinha.
    G->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    G->verticalHeader()->setDefaultSectionSize(AlturaLinha);
    QHeaderView* Titulos = G->horizontalHeader();
    Titulos->setFont(Fonte(9, TMedidaFonte::Pontos, {.Negrito = true}));
    Titulos->setFixedHeight(AlturaLinha + 2);
    Titulos->setHighlightSections(false);
    // Titles ignore clicks by default; InstalarOrdenacao turns them on again for a grid that wants
    // sorting.
    Titulos->setSectionsClickable(false);
    G->setSortingEnabled(false);
    G->setWordWrap(false);
    G->setSelectionBehavior(QAbstractItemView::SelectRows);
    G->setSelectionMode(QAbstractItemView::ExtendedSelection);
    G->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return G;
}

QHBoxLayout* NovoRodapeResultado(QWidget* Janela, QVBoxLayout* Layout, QFrame*& Painel, QLabel*& lblStatus) {
    Painel = NovoPainel(Janela, "pnlRodape");
    // 48 less the margins of 8 and 10 leaves 30, exactly the height NovoBotaoRodape gives its
    // buttons; change these together.
    Painel->setFixedHeight(48);
    auto* H = new QHBoxLayout(Painel);
    H->setContentsMargins(15, 8, 25, 10);
    lblStatus = NovoRotuloTextoSimples(Painel, "lblStatus", QString(), 9, false, CinzaSistema());
    // Stretch 1 gives the status the spare width, which keeps the buttons added later packed at
    // the right.
    H->addWidget(lblStatus, 1);
    Layout->addWidget(Painel);
    return H;
}

QPushButton* NovoBotaoRodape(QFrame* Painel, const char* Nome, const QString& Texto, int Largura) {
    auto* B = new QPushButton(Texto, Painel);
    B->setObjectName(QString::fromLatin1(Nome));
    B->setFixedSize(Largura, 30);
    B->setAutoDefault(false);
    return B;
}
