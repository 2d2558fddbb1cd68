/*
 * Binds the main window's keyboard shortcuts to the actions its buttons and menus of tabs already
 * offer. Each key goes through Atalho, which ignores it while a query is running, and most actions
 * then pick the control or catalogue of the current tab. InstalarAtalhos should run once per
 * window: Qt treats a key registered twice as ambiguous and stops emitting activated for it.
 */
#include "ui/principal/uAtalhos.h"

#include "ui/comum/uAtalhosTeclado.h"
#include "ui/principal/uPrincipal.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>

namespace {

bool AbaInsumos(const TfrmPrincipal* J) {
    // Whatever is not the compositions tab counts as inputs.
    return J->pgPrincipal->currentWidget() != J->tabComposicoes;
}

// Durante uma consulta o botão de pesquisar da aba fica desabilitado ("Pesquisando...") e o de
// atualizar também, enquanto atualiza: nenhum atalho começa outra coisa por cima.
bool Consultando(const TfrmPrincipal* J) {
    // Both tabs are checked, so a query in one also holds back the shortcuts of the other.
    return !J->btnPesquisar->isEnabled() || !J->btnPesquisarComposicao->isEnabled() ||
           J->ConsultaInsumos().Atualizando || J->ConsultaComposicoes().Atualizando;
}

template <typename F> void Atalho(TfrmPrincipal* J, const QKeySequence& Tecla, F Acao) {
    // The window owns the shortcut and destroys it with itself, so the captured J stays valid. The
    // busy check runs at each key press; a key pressed during a query is dropped, not queued.
    auto* S = new QShortcut(Tecla, J);
    S->setContext(Qt::WindowShortcut);
    QObject::connect(S, &QShortcut::activated, J, [J, Acao] {
        if (!Consultando(J))
            Acao(J);
    });
}

} // namespace

void InstalarAtalhos(TfrmPrincipal* Janela) {
    Atalho(Janela, QKeySequence(Qt::CTRL | Qt::Key_F), [](TfrmPrincipal* J) {
        QLineEdit* Caixa = AbaInsumos(J) ? J->edPesquisa : J->edPesquisaComposicao;
        Caixa->setFocus(Qt::ShortcutFocusReason);
        // Typing right after the shortcut replaces the previous search.
        Caixa->selectAll();
    });
    Atalho(Janela, QKeySequence(Qt::Key_F5), [](TfrmPrincipal* J) {
        if (AbaInsumos(J))
            J->btnAtualizarClick();
        else
            J->btnAtualizarComposicoesClick();
    });
    // As teclas de página valem o que os botões valem: com "Próxima >" ou "< Anterior" desabilitado (numa
    // falha, por exemplo), não consultam nada.
    Atalho(Janela, QKeySequence(Qt::CTRL | Qt::Key_PageDown), [](TfrmPrincipal* J) {
        // click() emits the same signal as the mouse, so paging follows a single path.
        QPushButton* Botao = AbaInsumos(J) ? J->btnProxima : J->btnProximaComposicoes;
        if (Botao->isEnabled())
            Botao->click();
    });
    Atalho(Janela, QKeySequence(Qt::CTRL | Qt::Key_PageUp), [](TfrmPrincipal* J) {
        QPushButton* Botao = AbaInsumos(J) ? J->btnAnterior : J->btnAnteriorComposicoes;
        if (Botao->isEnabled())
            Botao->click();
    });
    // Numa caixa de texto o Ctrl+K do sistema (apagar até o fim da linha) vem antes; nas grades, compara.
    Atalho(Janela, QKeySequence(Qt::CTRL | Qt::Key_K), [](TfrmPrincipal* J) {
        J->AbrirComparacao(AbaInsumos(J) ? TTipoCatalogo::Insumos : TTipoCatalogo::Composicoes);
    });
    Atalho(Janela, QKeySequence(Qt::CTRL | Qt::Key_B), [](TfrmPrincipal* J) {
        J->AdicionarAoOrcamento(AbaInsumos(J) ? TTipoCatalogo::Insumos : TTipoCatalogo::Composicoes);
    });
    Atalho(Janela, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
           [](TfrmPrincipal* J) { J->NovoOrcamentoClick(); });
    Atalho(Janela, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
           [](TfrmPrincipal* J) { J->AbrirOrcamentoClick(); });
    const auto TrocarAba = [](TfrmPrincipal* J) {
        // The remainder wraps around: with two tabs, 0 goes to 1 and 1 back to 0. Forward and
        // backward are then the same move, so both keys share this action; a third tab would need
        // a separate one for going back.
        J->pgPrincipal->setCurrentIndex((J->pgPrincipal->currentIndex() + 1) % J->pgPrincipal->count());
    };
    Atalho(Janela, QKeySequence(Qt::CTRL | Qt::Key_Tab), TrocarAba);
    // Qt reports Shift+Tab as Key_Backtab, so Key_Tab would not match here.
    Atalho(Janela, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), TrocarAba);
    // Bound outside Atalho, so the busy check above does not apply to it.
    LigarAjudaTeclado(Janela);
}

QString TextoAtalhos() {
    // Written by hand, not derived from the registered keys: a shortcut changed above must be
    // changed here too. Enter and double click are handled by the window's event filter and grid
    // signals.
    return QStringLiteral("Sobre o Tarvelindaro Consulta\n\n"
                          "F1: atalhos do teclado de todas as janelas\n\n"
                          "Atalhos do teclado desta janela:\n"
                          "Ctrl+F: pesquisar na aba atual\n"
                          "F5: atualizar a consulta da aba atual\n"
                          "Ctrl+PgDown: próxima página\n"
                          "Ctrl+PgUp: página anterior\n"
                          "Ctrl+Tab: trocar de aba\n"
                          "Ctrl+K: comparar o item selecionado entre os estados\n"
                          "Ctrl+B: adicionar os itens selecionados ao orçamento\n"
                          "Ctrl+Shift+N: novo orçamento\n"
                          "Ctrl+Shift+O: abrir orçamento\n"
                          "Enter ou duplo clique: ver os detalhes");
}
