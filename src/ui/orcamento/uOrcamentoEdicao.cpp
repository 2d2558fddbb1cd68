// Janela do orçamento: a pilha de desfazer, a edição da quantidade na grade, etapas, mover, menus.
#include "ui/orcamento/uOrcamento.h"

#include "orcamento/uArquivoOrcamento.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uAtalhosTeclado.h"
#include "ui/comum/uDialogos.h"
#include "ui/orcamento/uCalculoBdi.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

// These are the only two editable columns, column 3 in a stage row and column 5 in an item row, so
// both numbers must follow the column order of the grid.
constexpr int ColunaDescricao = 3;
constexpr int ColunaQuantidade = 5;

// Um passo da pilha: o orçamento antes e depois, e onde estava a seleção em cada um.
class TComandoOrcamento final : public QUndoCommand {
public:
    // Each step holds two full copies of the budget, not a difference, so undo never has to work
    // out how to reverse an edit.
    TComandoOrcamento(TfrmOrcamento* Janela, TOrcamento Antes, TOrcamento Depois,
                      TfrmOrcamento::TPosicao PosAntes, TfrmOrcamento::TPosicao PosDepois,
                      const QString& Texto)
        : QUndoCommand(Texto), FJanela(Janela), FAntes(std::move(Antes)), FDepois(std::move(Depois)),
          FPosAntes(PosAntes), FPosDepois(PosDepois) {}
    // QUndoStack::push calls redo at once. That first call is what puts a new edit into the
    // window, so callers push the command and don't change FOrcamento themselves.
    void redo() override { FJanela->Restaurar(FDepois, FPosDepois); }
    void undo() override { FJanela->Restaurar(FAntes, FPosAntes); }

private:
    TfrmOrcamento* FJanela;
    TOrcamento FAntes, FDepois;
    TfrmOrcamento::TPosicao FPosAntes, FPosDepois;
};

// Editor da quantidade: um número ruim é recusado ali mesmo, com a dica dizendo por quê; nunca vira 0.
class TEditorQuantidade final : public QStyledItemDelegate {
public:
    explicit TEditorQuantidade(TfrmOrcamento* Janela) : QStyledItemDelegate(Janela), FJanela(Janela) {}

    QWidget* createEditor(QWidget* Pai, const QStyleOptionViewItem& Opcao,
                          const QModelIndex& Indice) const override {
        // The tree has two levels: a row without a valid parent is a stage, and a row with one is
        // an item.
        const bool EhEtapa = !Indice.parent().isValid();
        // Returning null leaves the cell read-only. Column 5 of a stage row or column 3 of an item
        // row opens no editor.
        if (EhEtapa ? Indice.column() != ColunaDescricao : Indice.column() != ColunaQuantidade)
            return nullptr;
        auto* Editor = new QLineEdit(Pai);
        // The object name is how eventFilter and ConfirmarEdicao recognise these editors later, so
        // a renamed editor must be renamed there too.
        Editor->setObjectName(EhEtapa ? QStringLiteral("edNomeEtapa") : QStringLiteral("edQuantidade"));
        Editor->setFrame(false);
        if (!EhEtapa)
            Editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (void)Opcao;
        return Editor;
    }
    // A quantity is never written to the model here: EditarQuantidade changes the budget and the
    // grid is refilled from it. A stage name does go into the item through the base class, which
    // is why RenomearEtapa has to put the old text back when it refuses one.
    void setModelData(QWidget* Editor, QAbstractItemModel* Modelo, const QModelIndex& Indice) const override {
        auto* Linha = qobject_cast<QLineEdit*>(Editor);
        if (Linha == nullptr)
            return;
        if (!Indice.parent().isValid()) {
            QStyledItemDelegate::setModelData(Editor, Modelo, Indice);
            return;
        }
        QString Motivo;
        const int Etapa = Indice.parent().row();
        // Model rows serve directly as indexes into Etapas and Itens, so the grid must list them
        // in budget order. Commits that bypass the key check in eventFilter, such as losing focus,
        // are refused here; the editor closes and the old quantity stays.
        if (!FJanela->EditarQuantidade(static_cast<std::size_t>(Etapa),
                                       static_cast<std::size_t>(Indice.row()), Linha->text(), Motivo))
            QToolTip::showText(Editor->mapToGlobal(QPoint(0, Editor->height())), Motivo, Editor);
    }

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override {
        auto* Editor = qobject_cast<QLineEdit*>(Objeto);
        if (Editor != nullptr && Editor->objectName() == QLatin1String("edQuantidade") &&
            Evento->type() == QEvent::KeyPress) {
            const int Tecla = static_cast<QKeyEvent*>(Evento)->key();
            if (Tecla == Qt::Key_Return || Tecla == Qt::Key_Enter || Tecla == Qt::Key_Tab) {
                int64_t Valor = 0;
                std::string Motivo;
                // Valor is thrown away because only validity matters at this point;
                // EditarQuantidade reads the text again on commit. Stage name editors skip this
                // check, since their object name differs.
                if (!LerQuantidadeBrasileira(Editor->text().toStdString(), Valor, Motivo)) {
                    // Fica no lugar, marcado, com a dica: o usuário corrige ou sai com Esc.
                    Editor->setToolTip(Qs(Motivo));
                    Editor->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(255, 228, 225); }"));
                    QToolTip::showText(Editor->mapToGlobal(QPoint(0, Editor->height())), Qs(Motivo), Editor);
                    // Swallowing the key keeps the base class from committing and closing the
                    // editor. With a valid quantity the key falls through to it and the edit ends
                    // as usual.
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(Objeto, Evento);
    }

private:
    TfrmOrcamento* FJanela;
};

} // namespace

void TfrmOrcamento::InstalarEditorQuantidade() {
    // The view doesn't take ownership of its delegate; the window passed as parent deletes it.
    grdOrcamento->setItemDelegate(new TEditorQuantidade(this));
}

// Common path for edits that keep the selection where it was. A budget equal to the current one
// adds no undo step; otherwise FOrcamento already holds the new content on return, because push
// runs redo.
void TfrmOrcamento::Aplicar(const TOrcamento& Novo, const QString& Texto) {
    if (Novo == FOrcamento)
        return;
    const TPosicao Antes = Selecionado();
    // The same position is stored for both directions. An edit that should end on another row
    // either selects it afterwards, as NovaEtapa does, or pushes its own command, as
    // MoverSelecionado does.
    FPilha->push(new TComandoOrcamento(this, FOrcamento, Novo, Antes, Antes, Texto));
}

// Both undo and redo end here. The budget is replaced even while the grid doesn't exist yet, and
// the selection comes last because refilling the grid rebuilds the rows it points to.
void TfrmOrcamento::Restaurar(const TOrcamento& Orcamento, TPosicao Posicao) {
    FOrcamento = Orcamento;
    if (grdOrcamento == nullptr)
        return;
    MostrarBase();
    PreencherGrade();
    Selecionar(Posicao);
}

// On failure Motivo gets the reason and the budget is untouched. Typing the quantity the item
// already has returns true but adds no undo step.
bool TfrmOrcamento::EditarQuantidade(std::size_t Etapa, std::size_t Item, const QString& Texto,
                                     QString& Motivo) {
    // A row of -1 cast to size_t becomes a huge number, so this one comparison also rejects
    // invalid model indexes.
    if (Etapa >= FOrcamento.Etapas.size() || Item >= FOrcamento.Etapas[Etapa].Itens.size()) {
        Motivo = QStringLiteral("Item inexistente.");
        return false;
    }
    int64_t Quantidade = 0;
    std::string MotivoLido;
    if (!LerQuantidadeBrasileira(Texto.toStdString(), Quantidade, MotivoLido)) {
        Motivo = Qs(MotivoLido);
        return false;
    }
    TOrcamento Novo = FOrcamento;
    Novo.Etapas[Etapa].Itens[Item].Quantidade = Quantidade;
    Aplicar(Novo, QStringLiteral("Alterar quantidade"));
    return true;
}

void TfrmOrcamento::NovaEtapa(const QString& Nome) {
    TOrcamento Novo = FOrcamento;
    // A blank name is numbered from the stage count: with two stages the new one becomes "Etapa
    // 3".
    const QString Texto =
        Nome.trimmed().isEmpty() ? QStringLiteral("Etapa %1").arg(Novo.Etapas.size() + 1) : Nome.trimmed();
    Novo.Etapas.push_back({Texto.toStdString(), {}});
    Aplicar(Novo, QStringLiteral("Nova etapa"));
    // Aplicar restored the previous selection, so the new stage is selected here. With three
    // stages now, that is {2, -1}, where -1 means the stage row itself and not one of its items.
    Selecionar({static_cast<int>(Novo.Etapas.size()) - 1, -1});
}

void TfrmOrcamento::RenomearEtapa(std::size_t Etapa, const QString& Nome) {
    if (Etapa >= FOrcamento.Etapas.size())
        return;
    const std::string Texto = Nome.trimmed().toStdString();
    if (Texto.empty()) {
        // Nome vazio não é aceito: o editor já pôs o texto no item, e ele volta ao anterior.
        FPreenchendo = true;
        grdOrcamento->topLevelItem(static_cast<int>(Etapa))
            ->setText(ColunaDescricao, Qs(FOrcamento.Etapas[Etapa].Nome));
        // The flag marks changes made by code and must drop right after setText: while it is set,
        // CabecalhoEditado and BaseEscolhida return without applying what the user entered.
        FPreenchendo = false;
        return;
    }
    TOrcamento Novo = FOrcamento;
    Novo.Etapas[Etapa].Nome = Texto;
    Aplicar(Novo, QStringLiteral("Renomear etapa"));
}

void TfrmOrcamento::RemoverSelecionado() {
    const TPosicao P = Selecionado();
    if (P.Etapa < 0 || static_cast<std::size_t>(P.Etapa) >= FOrcamento.Etapas.size())
        return;
    TOrcamento Novo = FOrcamento;
    auto& Etapa = Novo.Etapas[static_cast<std::size_t>(P.Etapa)];
    // A single item is removed without asking, since undo brings it back; the question below is
    // only for a stage that still has items.
    if (P.Item >= 0) {
        Etapa.Itens.erase(Etapa.Itens.begin() + P.Item);
        Aplicar(Novo, QStringLiteral("Remover item"));
        return;
    }
    if (!Etapa.Itens.empty() &&
        !Perguntar(this,
                   QStringLiteral("A etapa \"%1\" tem %2 item(ns). Remover a etapa e os seus itens?")
                       .arg(Qs(Etapa.Nome))
                       .arg(Etapa.Itens.size()),
                   true))
        return;
    // Etapa refers to an element of this vector, so it must not be used after the erase.
    Novo.Etapas.erase(Novo.Etapas.begin() + P.Etapa);
    Aplicar(Novo, QStringLiteral("Remover etapa"));
}

void TfrmOrcamento::MoverSelecionado(int Delta) {
    const TPosicao P = Selecionado();
    if (P.Etapa < 0)
        return;
    TOrcamento Novo = FOrcamento;
    std::size_t Etapa = static_cast<std::size_t>(P.Etapa);
    if (P.Item >= 0) {
        std::size_t Item = static_cast<std::size_t>(P.Item);
        // The edit is made on the copy, so a refused move leaves the budget and the undo stack as
        // they were. Etapa and Item are read again after the call to tell where the item ended up.
        if (!MoverItem(Novo, Etapa, Item, Delta))
            return;
        // Pushed directly because Aplicar records one position for both directions. Here undo
        // selects the old place P and redo the new one, so repeated moves keep following the same
        // item.
        FPilha->push(new TComandoOrcamento(this, FOrcamento, Novo, P,
                                           {static_cast<int>(Etapa), static_cast<int>(Item)},
                                           QStringLiteral("Mover item")));
        return;
    }
    if (!MoverEtapa(Novo, Etapa, Delta))
        return;
    FPilha->push(new TComandoOrcamento(this, FOrcamento, Novo, P, {static_cast<int>(Etapa), -1},
                                       QStringLiteral("Mover etapa")));
}

void TfrmOrcamento::DefinirBdi(int64_t Bdi) {
    TOrcamento Novo = FOrcamento;
    Novo.Bdi = Bdi;
    Aplicar(Novo, QStringLiteral("Alterar BDI"));
    // Aplicar redraws nothing when the BDI is unchanged, so the header is refreshed here too; this
    // replaces a refused text still sitting in the BDI box.
    MostrarBase();
}

void TfrmOrcamento::CabecalhoEditado() {
    if (FPreenchendo)
        return;
    TOrcamento Novo = FOrcamento;
    Novo.Obra = edObra->text().trimmed().toStdString();
    // Copied before Aplicar, whose redraw overwrites the box with the stored BDI; a refused text
    // is put back from this copy.
    const QString TextoBdi = edBdi->text();
    const bool BdiLido = LerBdiBrasileiro(TextoBdi.toStdString(), Novo.Bdi);
    // The stored value goes back in, so a refused text can't change the BDI while the work name is
    // still applied.
    if (!BdiLido)
        Novo.Bdi = FOrcamento.Bdi;
    // Name and BDI changed together make one undo step, labelled as a BDI change. If neither
    // changed, Aplicar drops the step.
    Aplicar(Novo,
            Novo.Bdi != FOrcamento.Bdi ? QStringLiteral("Alterar BDI") : QStringLiteral("Alterar obra"));
    if (BdiLido) {
        edBdi->setToolTip(QString());
        return;
    }
    // Recusado no lugar: o texto fica para ser corrigido e o BDI do orçamento não muda; a obra entra assim
    // mesmo (e a aplicação redesenhou o cabeçalho com o BDI antigo).
    const QString Motivo = QStringLiteral("BDI inválido: use um percentual como 22,12.");
    edBdi->setText(TextoBdi);
    edBdi->setToolTip(Motivo);
    QToolTip::showText(edBdi->mapToGlobal(QPoint(0, edBdi->height())), Motivo, edBdi);
}

// Saving, exporting and printing call this first, so that text still being typed is part of what
// they write.
void TfrmOrcamento::ConfirmarEdicao() {
    if (grdOrcamento == nullptr)
        return;
    // O cabeçalho antes: uma edição aplicada redesenha a obra e o BDI a partir do orçamento.
    CabecalhoEditado();
    // O editor aberto na grade (quantidade ou nome da etapa) grava e fecha, como ao perder o foco; os já
    // fechados ficam escondidos até saírem.
    QAbstractItemDelegate* Delegado = grdOrcamento->itemDelegate();
    for (QLineEdit* Editor : grdOrcamento->findChildren<QLineEdit*>())
        if (Editor->isVisible() && (Editor->objectName() == QLatin1String("edQuantidade") ||
                                    Editor->objectName() == QLatin1String("edNomeEtapa"))) {
            // The order matters: commitData makes the view call setModelData while the editor is
            // still open, and only then is it closed. NoHint keeps the view from opening an editor
            // in another cell.
            emit Delegado->commitData(Editor);
            emit Delegado->closeEditor(Editor, QAbstractItemDelegate::NoHint);
        }
}

// The undo stack and the grid must exist before this runs, because actions are created from the
// one and attached to the other.
void TfrmOrcamento::CriarMenus() {
    // Creates, names and connects one menu action. An empty key sequence means no shortcut, as for
    // the BDI calculation, and the returned action lets some of them be attached to the grid as
    // well.
    auto Acao = [this](QMenu* Menu, const char* Nome, const QString& Texto, const QKeySequence& Tecla,
                       auto Fazer) {
        auto* A = Menu->addAction(Texto);
        A->setObjectName(QString::fromLatin1(Nome));
        if (!Tecla.isEmpty())
            A->setShortcut(Tecla);
        connect(A, &QAction::triggered, this, Fazer);
        return A;
    };
    LigarAjudaTeclado(this);
    QMenu* Arquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    Acao(Arquivo, "actNovo", QStringLiteral("Novo orçamento"), QKeySequence(Qt::CTRL | Qt::Key_N),
         [] { NovoOrcamento(); });
    Acao(Arquivo, "actAbrir", QStringLiteral("Abrir..."), QKeySequence(Qt::CTRL | Qt::Key_O),
         [this] { AbrirOrcamentoEscolhido(this); });
    QMenu* Recentes = Arquivo->addMenu(QStringLiteral("Abrir recente"));
    Recentes->setObjectName(QStringLiteral("mnuRecentes"));
    // The list is read again on each opening, so it includes files that other windows have saved
    // since.
    connect(Recentes, &QMenu::aboutToShow, this, [this, Recentes] {
        Recentes->clear();
        for (const std::string& Caminho : LerOrcamentosRecentes()) {
            auto* A = Recentes->addAction(Qs(Caminho));
            // The path is captured by value because the list it comes from is gone by the time the
            // user clicks.
            connect(A, &QAction::triggered, this, [Caminho] { AbrirOrcamentoNoArquivo(Caminho); });
        }
        if (Recentes->isEmpty())
            Recentes->addAction(QStringLiteral("(nenhum)"))->setEnabled(false);
    });
    Acao(Arquivo, "actSalvar", QStringLiteral("Salvar"), QKeySequence(Qt::CTRL | Qt::Key_S),
         [this] { Salvar(); });
    Acao(Arquivo, "actSalvarComo", QStringLiteral("Salvar como..."),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { SalvarComo(); });
    Arquivo->addSeparator();
    Acao(Arquivo, "actExportar", QStringLiteral("Exportar planilha..."), QKeySequence(Qt::CTRL | Qt::Key_E),
         [this] { ExportarEscolhido(); });
    Acao(Arquivo, "actImprimir", QStringLiteral("Imprimir..."), QKeySequence(Qt::CTRL | Qt::Key_P),
         [this] { Imprimir(); });
    Arquivo->addSeparator();
    Acao(Arquivo, "actFechar", QStringLiteral("Fechar"), QKeySequence(Qt::CTRL | Qt::Key_W),
         [this] { close(); });

    QMenu* Editar = menuBar()->addMenu(QStringLiteral("&Editar"));
    // The stack keeps these two actions enabled or disabled and adds the step's text to the
    // prefix, for example "Desfazer Nova etapa".
    QAction* Desfazer = FPilha->createUndoAction(this, QStringLiteral("Desfazer"));
    Desfazer->setObjectName(QStringLiteral("actDesfazer"));
    Desfazer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* Refazer = FPilha->createRedoAction(this, QStringLiteral("Refazer"));
    Refazer->setObjectName(QStringLiteral("actRefazer"));
    Refazer->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    Editar->addAction(Desfazer);
    Editar->addAction(Refazer);
    Editar->addSeparator();
    Acao(Editar, "actNovaEtapa", QStringLiteral("Nova etapa"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
         [this] { NovaEtapa(); });
    auto* Subir = Acao(Editar, "actSubir", QStringLiteral("Mover para cima"),
                       QKeySequence(Qt::ALT | Qt::Key_Up), [this] { MoverSelecionado(-1); });
    auto* Descer = Acao(Editar, "actDescer", QStringLiteral("Mover para baixo"),
                        QKeySequence(Qt::ALT | Qt::Key_Down), [this] { MoverSelecionado(+1); });
    auto* Remover = Acao(Editar, "actRemover", QStringLiteral("Remover"), QKeySequence(Qt::Key_Delete),
                         [this] { RemoverSelecionado(); });
    // A tecla Delete só vale na grade: numa caixa de texto ela apaga o caractere.
    Remover->setShortcutContext(Qt::WidgetShortcut);
    // With the widget context, the shortcut fires only while a widget holding the action has
    // focus, so without this line Delete would do nothing in the grid.
    grdOrcamento->addAction(Remover);
    grdOrcamento->addAction(Subir);
    grdOrcamento->addAction(Descer);
    Editar->addSeparator();
    Acao(Editar, "actCalcularBdi", QStringLiteral("Calcular BDI..."), QKeySequence(),
         [this] { AbrirCalculoBdi(); });
    CriarMenuAnalise();
}

void TfrmOrcamento::AbrirCalculoBdi() {
    TfrmCalculoBdi Caixa(this);
    // Cancelling the dialog changes nothing; an accepted value goes through DefinirBdi and can be
    // undone like a typed one.
    if (Caixa.exec() == QDialog::Accepted)
        DefinirBdi(Caixa.Bdi());
}
