/*
 * Gives a table widget multi-row selection, copying by keyboard and a context menu.
 * LigarCopiaGrade sets the selection rules and creates a binding object owned by the grid, which
 * holds the caller's callbacks and watches the grid's keys. Each row-based command takes the
 * selected rows, turns display rows into positions in the original answer through the mark kept in
 * column 0, and asks the caller's callback for the table. That translation depends on the marks
 * being set while the grid is still in its original order, before the user sorts it. TGradeCalada
 * is a separate helper that silences the model while a grid is being filled.
 */
#include "ui/comum/uCopiaGrade.h"

#include "regras/uRegrasExportacao.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uAvisoSituacao.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTableWidget>
#include <algorithm>
#include <set>

namespace {

// Dono das ações e do filtro de teclas, filho da grade: morre com ela.
class TLigacaoCopia final : public QObject {
public:
    // Actions whose callback is empty are never created, so their pointers stay null and the menu
    // and key filter test for that. The grid is both parent of this object and of the actions, so
    // nothing here needs deleting.
    TLigacaoCopia(QTableWidget* Grade, TCopiaGrade Copia)
        : QObject(Grade), FGrade(Grade), FCopia(std::move(Copia)) {
        FCopiar = NovaAcao("acaoCopiar", QStringLiteral("Copiar"), [this] { Copiar(); });
        // O atalho aparece no menu; quem o atende é o filtro de teclas abaixo, antes da cópia de uma célula
        // que a própria grade faria.
        FCopiar->setShortcut(QKeySequence::Copy);
        // Grade sem código (o histórico) não oferece copiar um.
        if (FCopia.ColunaCodigo >= 0)
            FCopiarCodigo =
                NovaAcao("acaoCopiarCodigo", QStringLiteral("Copiar código"), [this] { CopiarCodigo(); });
        if (FCopia.AbrirDetalhes)
            FAbrir = NovaAcao("acaoAbrirDetalhes", QStringLiteral("Abrir detalhes"), FCopia.AbrirDetalhes);
        if (FCopia.CompararEstados) {
            FComparar = NovaAcao("acaoCompararEstados", QStringLiteral("Comparar estados..."),
                                 FCopia.CompararEstados);
            FComparar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        }
        if (FCopia.AdicionarAoOrcamento) {
            FAdicionar = NovaAcao("acaoAdicionarOrcamento", QStringLiteral("Adicionar ao orçamento"),
                                  [this] { AdicionarAoOrcamento(); });
            FAdicionar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
        }
        if (FCopia.Exportar) {
            FExportar = NovaAcao("acaoExportar", QStringLiteral("Exportar..."), FCopia.Exportar);
            FExportar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
        }
        if (FCopia.Imprimir) {
            FImprimir = NovaAcao("acaoImprimir", QStringLiteral("Imprimir..."), FCopia.Imprimir);
            FImprimir->setShortcut(QKeySequence::Print);
        }
        Grade->installEventFilter(this);
        // Without this policy the grid would not emit customContextMenuRequested and the menu
        // would never open.
        Grade->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Grade, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& Ponto) { Menu(Ponto); });
    }

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override {
        // The key is consumed even when there is no row to copy, so the grid's own single-cell
        // copy never runs.
        if (Objeto == FGrade && Evento->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(Evento)->matches(QKeySequence::Copy)) {
            Copiar();
            return true;
        }
        // Ctrl+B na grade leva as linhas dela, antes de um atalho da janela (o item da janela de detalhe).
        if (Objeto == FGrade && FAdicionar != nullptr &&
            (Evento->type() == QEvent::KeyPress || Evento->type() == QEvent::ShortcutOverride)) {
            auto* Tecla = static_cast<QKeyEvent*>(Evento);
            if (Tecla->key() == Qt::Key_B && Tecla->modifiers() == Qt::ControlModifier) {
                // Accepting the ShortcutOverride tells Qt to deliver the key as a normal KeyPress
                // instead of firing a window shortcut. The rows are added only on that second
                // event, so one press adds them once.
                Evento->accept();
                if (Evento->type() == QEvent::KeyPress)
                    AdicionarAoOrcamento();
                return true;
            }
        }
        return QObject::eventFilter(Objeto, Evento);
    }

private:
    QAction* NovaAcao(const char* Nome, const QString& Texto, std::function<void()> Acao) {
        auto* A = new QAction(Texto, FGrade);
        A->setObjectName(QString::fromLatin1(Nome));
        // Só o menu mostra o atalho; as teclas chegam à grade e à janela.
        A->setShortcutContext(Qt::WidgetShortcut);
        connect(A, &QAction::triggered, this, [Acao = std::move(Acao)] { Acao(); });
        return A;
    }

    // Returns the table and, through Linhas, the rows translated to answer positions: if the first
    // displayed row carries mark 7, Linhas receives 7, not 0. Callers test Linhas, not the table,
    // to learn that there was nothing to act on.
    TAba AbaSelecionada(std::vector<int>& Linhas) const {
        Linhas = LinhasSelecionadas(FGrade);
        for (int& L : Linhas)
            L = LinhaDeOrigem(FGrade, L);
        if (Linhas.empty() || !FCopia.MontarAba)
            return {};
        return FCopia.MontarAba(Linhas);
    }

    void Copiar() const {
        std::vector<int> Linhas;
        const TAba Aba = AbaSelecionada(Linhas);
        if (Linhas.empty())
            return;
        CopiarAba(Aba);
        AvisarCopia(FGrade, static_cast<int>(Linhas.size()), false);
    }

    void AdicionarAoOrcamento() const {
        std::vector<int> Linhas;
        const TAba Aba = AbaSelecionada(Linhas);
        if (!Linhas.empty())
            FCopia.AdicionarAoOrcamento(Aba);
    }

    void CopiarCodigo() const {
        std::vector<int> Linhas;
        const TAba Aba = AbaSelecionada(Linhas);
        if (Linhas.empty())
            return;
        // Indexes here count inside Aba, which MontarAba built from the chosen rows alone. For
        // answer rows 7 and 2 the list is 0 and 1, not 7 and 2.
        std::vector<int> Todas(Aba.Linhas.size());
        for (std::size_t I = 0; I < Todas.size(); ++I)
            Todas[I] = static_cast<int>(I);
        QApplication::clipboard()->setText(
            Qs(TextoCodigos(Aba, static_cast<std::size_t>(FCopia.ColunaCodigo), Todas)));
        AvisarCopia(FGrade, static_cast<int>(Linhas.size()), true);
    }

    // The enabled state is worked out at each opening, because the selection may have changed
    // since. Exporting and printing do not depend on a row and are left enabled.
    void Menu(const QPoint& Ponto) {
        const bool TemLinha = !LinhasSelecionadas(FGrade).empty();
        QMenu Menu(FGrade);
        for (QAction* A : {FCopiar, FCopiarCodigo, FAbrir, FComparar, FAdicionar}) {
            if (A == nullptr)
                continue;
            A->setEnabled(TemLinha);
            Menu.addAction(A);
        }
        if (FExportar != nullptr || FImprimir != nullptr)
            Menu.addSeparator();
        for (QAction* A : {FExportar, FImprimir})
            if (A != nullptr)
                Menu.addAction(A);
        // A scroll area reports the point in viewport coordinates, so the viewport does the
        // mapping. The menu only borrows the actions, which outlive it.
        Menu.exec(FGrade->viewport()->mapToGlobal(Ponto));
    }

    QTableWidget* FGrade;
    TCopiaGrade FCopia;
    QAction* FCopiar = nullptr;
    QAction* FCopiarCodigo = nullptr;
    QAction* FAdicionar = nullptr;
    QAction* FAbrir = nullptr;
    QAction* FComparar = nullptr;
    QAction* FExportar = nullptr;
    QAction* FImprimir = nullptr;
};

} // namespace

// Call it once per grid, since each call adds another set of actions and another key filter.
void LigarCopiaGrade(QTableWidget* Grade, TCopiaGrade Copia) {
    // Linhas inteiras, várias de uma vez; a linha corrente continua sendo a do duplo clique e do Enter.
    Grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grade->setSelectionMode(QAbstractItemView::ExtendedSelection);
    new TLigacaoCopia(Grade, std::move(Copia));
}

// The selection lists one index per cell, so two full rows of three columns give six indexes; the
// set reduces them to two rows, in ascending display order.
std::vector<int> LinhasSelecionadas(const QTableWidget* Grade) {
    std::set<int> Linhas;
    if (const QItemSelectionModel* Selecao = Grade->selectionModel())
        for (const QModelIndex& Indice : Selecao->selectedIndexes())
            Linhas.insert(Indice.row());
    if (Linhas.empty() && Grade->currentRow() >= 0 && Grade->currentRow() < Grade->rowCount())
        Linhas.insert(Grade->currentRow());
    return {Linhas.begin(), Linhas.end()};
}

namespace {
// Shared by the two marking functions and LinhaDeOrigem; other code must not store a different
// value under this role in column 0.
constexpr int PapelOrigem = Qt::UserRole + 41;
}

// blockSignals returns the earlier state, which lets guards nest: an inner one finds the model
// already silent and leaves the final notice to the outer one. Row insertions and removals are
// silenced too, and the closing dataChanged does not stand in for them.
TGradeCalada::TGradeCalada(QTableWidget* Grade)
    : FGrade(Grade), FEstavaCalada(Grade->model()->blockSignals(true)) {}

// The signal state is restored first, otherwise the notice itself would be blocked. An empty grid
// has no valid corner cells, so it sends none.
TGradeCalada::~TGradeCalada() {
    QAbstractItemModel* Modelo = FGrade->model();
    Modelo->blockSignals(FEstavaCalada);
    if (!FEstavaCalada && FGrade->rowCount() > 0 && FGrade->columnCount() > 0)
        emit Modelo->dataChanged(Modelo->index(0, 0),
                                 Modelo->index(FGrade->rowCount() - 1, FGrade->columnCount() - 1));
}

void MarcarOrdemOrigem(QTableWidget* Grade) {
    for (int R = 0; R < Grade->rowCount(); ++R)
        if (QTableWidgetItem* Item = Grade->item(R, 0))
            Item->setData(PapelOrigem, R);
}

void MarcarOrigem(QTableWidgetItem* Item, int Linha) {
    Item->setData(PapelOrigem, Linha);
}

// Ok separates a genuine mark of 0 from a missing one, which would also convert to 0.
int LinhaDeOrigem(const QTableWidget* Grade, int Linha) {
    const QTableWidgetItem* Item = Grade->item(Linha, 0);
    bool Ok = false;
    const int Origem = Item ? Item->data(PapelOrigem).toInt(&Ok) : 0;
    return Ok ? Origem : Linha;
}

// The clipboard takes ownership of Dados, so it must not be deleted here.
void CopiarAba(const TAba& Aba) {
    auto* Dados = new QMimeData;
    Dados->setText(Qs(TextoTsv(Aba)));
    Dados->setHtml(Qs(TextoHtml(Aba)));
    QApplication::clipboard()->setMimeData(Dados);
}
