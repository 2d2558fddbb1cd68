// "Adicionar ao orçamento" a partir da grade da janela principal (menu de contexto e Ctrl+B) e de uma janela
// de detalhe: as linhas selecionadas entram no último orçamento ativo, com o preço na base dele.
#include "Apoio.h"

#include "ui/orcamento/uOrcamento.h"
#include "ui/principal/uAtalhos.h"
#include "ui/principal/uPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

TJson TresInsumos() {
    return TJson::array({LinhaInsumo("00370", "Cimento Portland", 12.5),
                         LinhaInsumo("00123", "Areia média", 80), LinhaInsumo("04321", "Brita 1", 99)});
}

void SelecionarLinhas(QTableWidget* Grade, std::initializer_list<int> Linhas) {
    Grade->clearSelection();
    for (const int L : Linhas)
        Grade->selectionModel()->select(Grade->model()->index(L, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Grade->setCurrentCell(*Linhas.begin(), 0, QItemSelectionModel::NoUpdate);
}

std::vector<std::string> Codigos(const TfrmOrcamento* J) {
    std::vector<std::string> C;
    for (const auto& E : J->Orcamento().Etapas)
        for (const auto& I : E.Itens)
            C.push_back(I.Codigo);
    return C;
}

} // namespace

class TesteOrcamentoPrincipal : public QObject {
    Q_OBJECT

    TDialogosRoteirizados* D = nullptr;

private slots:
    void init() {
        D = PrepararCaso();
        GravarPreferencias(PreferenciasSemCarga("SP"));
    }
    void cleanup() {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* J = qobject_cast<TfrmOrcamento*>(W)) {
                D->Escolhas = {1};
                J->close();
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EncerrarCaso();
    }

    void linhasDaGradePeloMenuEPeloCtrlB() {
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowActive(&W));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 3, TresInsumos())));
        W.edPesquisa->setText("cimento");
        W.btnPesquisarClick();
        QCOMPARE(W.grdInsumos->rowCount(), 3);
        QVERIFY(UltimoOrcamentoAtivo() == nullptr);

        // O menu de contexto tem a ação, com o atalho à vista; duas linhas selecionadas vão juntas.
        auto* Acao = W.grdInsumos->findChild<QAction*>(QStringLiteral("acaoAdicionarOrcamento"));
        QVERIFY(Acao != nullptr);
        QCOMPARE(Acao->text(), QStringLiteral("Adicionar ao orçamento"));
        QCOMPARE(Acao->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
        SelecionarLinhas(W.grdInsumos, {0, 2});
        Servidor().LimparRequisicoes();
        Acao->trigger();
        TfrmOrcamento* J = UltimoOrcamentoAtivo();
        QVERIFY(J != nullptr); // nenhum aberto: um novo
        QCOMPARE(Codigos(J), (std::vector<std::string>{"00370", "04321"}));
        QCOMPARE(J->Orcamento().Base.Estado, std::string("SP"));
        QCOMPARE(J->Orcamento().Etapas[0].Itens[0].Custo, std::optional<int64_t>(1250));
        QCOMPARE(J->Orcamento().Etapas[0].Itens[0].Descricao, std::string("Cimento Portland"));
        QCOMPARE(J->Orcamento().Etapas[0].Itens[0].Tipo, TTipoItemOrcamento::Insumo);
        // Uma consulta de preço por código, na base do orçamento.
        std::vector<std::string> Pedidos;
        for (const TJson& C : Corpos(CaminhoInsumos))
            Pedidos.push_back(C.value("estado", "") + ":" + TextoDoValorJSON(C.value("codigo", TJson())));
        std::sort(Pedidos.begin(), Pedidos.end());
        QCOMPARE(Pedidos, (std::vector<std::string>{"SP:00370", "SP:04321"}));

        // Ctrl+B na grade: a linha selecionada entra no mesmo orçamento (o último ativo).
        W.activateWindow();
        W.grdInsumos->setFocus();
        SelecionarLinhas(W.grdInsumos, {1});
        QTest::keyClick(W.grdInsumos, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(UltimoOrcamentoAtivo(), J);
        QCOMPARE(Codigos(J), (std::vector<std::string>{"00370", "04321", "00123"}));
        QCOMPARE(J->Orcamento().Etapas[0].Itens[2].Custo, std::optional<int64_t>(8000));
        // A ajuda lista os atalhos novos.
        QVERIFY(
            TextoAtalhos().contains(QStringLiteral("Ctrl+B: adicionar os itens selecionados ao orçamento")));
        QVERIFY(TextoAtalhos().contains(QStringLiteral("Ctrl+Shift+N: novo orçamento")));
        QVERIFY(TextoAtalhos().contains(QStringLiteral("Ctrl+Shift+O: abrir orçamento")));
    }

    void novoOrcamentoComABaseDosFiltros() {
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowActive(&W));
        QTest::keyClick(&W, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        TfrmOrcamento* J = UltimoOrcamentoAtivo();
        QVERIFY(J != nullptr);
        QCOMPARE(J->Orcamento().Base.Estado, W.EstadoSelecionado());
        QCOMPARE(J->cbReferencia->count(), 2); // os meses da lista da principal
        // Ctrl+Shift+O pergunta o arquivo; cancelado, nada abre.
        W.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&W));
        QTest::keyClick(&W, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(D->Gravados.back().Titulo, QStringLiteral("Abrir orçamento"));
    }

    // Fechar a principal encerra o programa: os orçamentos abertos fecham com ela, e o que tem alteração
    // pergunta antes; Cancelar mantém tudo aberto.
    void fecharAPrincipalFechaOsOrcamentos() {
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowActive(&W));
        const QPointer<TfrmOrcamento> Intacto = NovoOrcamento();
        const QPointer<TfrmOrcamento> Alterado = NovoOrcamento();
        Alterado->NovaEtapa(QStringLiteral("Fundação"));
        QVERIFY(Alterado->Alterado());

        D->Limpar();
        D->Escolhas = {2}; // Cancelar
        QVERIFY(!W.close());
        QVERIFY(W.isVisible());
        QVERIFY(Alterado && Alterado->isVisible());
        QCOMPARE(D->Textos(), QStringList{QStringLiteral("Salvar as alterações de \"Sem título\"?")});

        D->Limpar();
        D->Escolhas = {1}; // Descartar
        QVERIFY(W.close());
        QCOMPARE(D->Textos().count(QStringLiteral("Salvar as alterações de \"Sem título\"?")), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(Intacto.isNull());
        QVERIFY(Alterado.isNull());
        // Nenhuma janela à vista: o laço do programa termina com a última.
        for (QWidget* J : QApplication::topLevelWidgets())
            QVERIFY2(!J->isVisible(), qPrintable(J->objectName()));
    }
};

int ExecutarTesteOrcamentoPrincipal(int argc, char** argv) {
    TesteOrcamentoPrincipal T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteOrcamentoPrincipal.moc"
