// Atalhos da janela principal com a janela real ativa: Ctrl+F, F5, Ctrl+PgDown/PgUp, Ctrl+Tab, e nenhum
// deles no meio de uma consulta.
#include "Apoio.h"
#include "ListaDeAtalhos.h"

#include "regras/uRegrasAtalhos.h"
#include "ui/comparacao/uComparacaoEstados.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/configuracoes/uConfiguracoes.h"
#include "ui/inicio/uLogin.h"
#include "ui/inicio/uSobre.h"
#include "ui/insumo/uDetalheInsumo.h"
#include "ui/orcamento/uCurvaAbcJanela.h"
#include "ui/orcamento/uOrcamento.h"
#include "ui/orcamento/uReajusteJanela.h"
#include "ui/principal/uPrincipal.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Caixas roteirizadas que rodam uma ação quando uma mensagem aparece: a mensagem de falha de uma página
// é mostrada enquanto a consulta ainda está em andamento.
class TDialogosComAcao final : public IDialogos {
public:
    // Runs inside Mensagem, before the code that asked for the message gets control back. Left
    // empty, the message is just recorded.
    std::function<void()> AoMostrar;
    QStringList Textos;
    // The text is stored before the action runs, so a message caused by the action lands after it
    // in Textos. No real box opens and nothing waits for a user.
    void Mensagem(QWidget*, TTipoMensagem, const QString&, const QString& Texto) override {
        Textos << Texto;
        if (AoMostrar)
            AoMostrar();
    }
    // Questions get "no" and addresses stay unopened, so a test using this class cannot block on a
    // prompt.
    bool Confirmar(QWidget*, const QString&, bool) override { return false; }
    bool AbrirEndereco(const QString&) override { return false; }
};

// The keys in these tests are window shortcuts, which Qt delivers to an active window, hence the
// wait. A failing QVERIFY leaves this helper but not the test that called it.
void Abrir(TfrmPrincipal& W) {
    W.show();
    QVERIFY(QTest::qWaitForWindowActive(&W));
}

// A página N de três, de uma das abas.
void ResponderPagina(bool Composicoes, int N) {
    // The single row matters later: codes 87471 and 00370 are the ones expected in the comparison
    // title opened with Ctrl+K.
    if (Composicoes)
        Responder(CaminhoComposicoes,
                  TRespostaRoteirizada::Json(
                      200, Pagina(N, 3, 60, TJson::array({LinhaComposicao("87471", "Alvenaria", 80)}))));
    else
        Responder(CaminhoInsumos,
                  TRespostaRoteirizada::Json(
                      200, Pagina(N, 3, 60, TJson::array({LinhaInsumo("00370", "Cimento", 10)}))));
}

// Pesquisa nas duas abas, três páginas cada, na página 1, e fica na aba dada.
void PesquisarNasDuas(TfrmPrincipal& W, bool Composicoes = false) {
    // Both replies are prepared before the clicks, since each search asks the service for its page
    // 1.
    ResponderPagina(false, 1);
    ResponderPagina(true, 1);
    W.edPesquisa->setText(QStringLiteral("cimento"));
    W.btnPesquisarClick();
    W.edPesquisaComposicao->setText(QStringLiteral("alvenaria"));
    W.btnPesquisarComposicaoClick();
    // Forgets the two searches just made, so the tests count from zero: the next page request is
    // number 1.
    Servidor().LimparRequisicoes();
    // With false the tab is left as the window opened it, which is the insumos one.
    if (Composicoes)
        W.pgPrincipal->setCurrentWidget(W.tabComposicoes);
}

// Hands back a reference to one of two shared strings, not a copy. Both operands must stay
// std::string objects that outlive the caller; a literal here would leave a reference to a
// destroyed temporary.
const std::string& CaminhoDaAba(bool Composicoes) {
    return Composicoes ? CaminhoComposicoes : CaminhoInsumos;
}

// Reads the page from the query state held by the window rather than from a label, so a failed
// page can be compared with what the window really kept.
int PaginaDaAba(const TfrmPrincipal& W, bool Composicoes) {
    return Composicoes ? W.ConsultaComposicoes().Pagina : W.ConsultaInsumos().Pagina;
}

} // namespace

// QtTest calls init and cleanup around each test function and around each data row, so a row
// starts from a newly prepared case and builds its own window. D belongs to the case prepared by
// init and is read to see which messages were shown.
class TesteAtalhos : public QObject {
    Q_OBJECT
    TDialogosRoteirizados* D = nullptr;

private slots:
    void init() {
        D = PrepararCaso();
        // Written before the test body constructs a window, so the window finds these preferences
        // already in place.
        GravarPreferencias(PreferenciasSemCarga("SP"));
    }
    void cleanup() { EncerrarCaso(); }

    // The flag picks the tab under test. The same rows also feed teclasDePaginaSeguemOsBotoes.
    void atalhosAgemNaAbaAtual_data() {
        QTest::addColumn<bool>("Composicoes");
        QTest::newRow("insumos") << false;
        QTest::newRow("composições") << true;
    }
    // The steps build on each other: the request count is 1 after page 2, still 1 after going back
    // and 2 after F5. A step inserted in the middle shifts the later numbers.
    void atalhosAgemNaAbaAtual() {
        QFETCH(bool, Composicoes);
        TfrmPrincipal W;
        Abrir(W);
        PesquisarNasDuas(W, Composicoes);
        const std::string& Caminho = CaminhoDaAba(Composicoes);
        QLineEdit* Caixa = Composicoes ? W.edPesquisaComposicao : W.edPesquisa;
        // A lambda, because the page changes between key presses; a value read once would stay at
        // 1.
        const auto PaginaAtual = [&] { return PaginaDaAba(W, Composicoes); };

        // Ctrl+F: o cursor na caixa da aba, com o texto selecionado.
        W.cbEstado->setFocus();
        // The focus was just moved to cbEstado, so finding it in the search box afterwards proves
        // that the key moved it there.
        QTest::keyClick(&W, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), Caixa);
        QCOMPARE(Caixa->selectedText(),
                 Composicoes ? QStringLiteral("alvenaria") : QStringLiteral("cimento"));

        // Ctrl+PgDown e Ctrl+PgUp: próxima e anterior (a página 1 já está guardada).
        ResponderPagina(Composicoes, 2);
        QTest::keyClick(&W, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(PaginaAtual(), 2);
        QCOMPARE(Corpos(Caminho).size(), std::size_t(1));
        // The default 0 is not a page used here, so a body lacking the field fails the comparison
        // instead of passing unnoticed.
        QCOMPARE(Corpos(Caminho).back().value("pagina", 0), 2);
        // Going from page 2 to 1 leaves the count at 1, which shows that the page came from the
        // cache and not from the service.
        QTest::keyClick(&W, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(PaginaAtual(), 1);
        QCOMPARE(Corpos(Caminho).size(), std::size_t(1));

        // F5 é "Atualizar": a página mostrada de novo ao serviço, mesmo guardada.
        ResponderPagina(Composicoes, 1);
        QTest::keyClick(&W, Qt::Key_F5);
        QCOMPARE(Corpos(Caminho).size(), std::size_t(2));
        QCOMPARE(Corpos(Caminho).back().value("pagina", 0), 1);
        QCOMPARE((Composicoes ? W.lblCacheComposicoes : W.lblCacheInsumos)->text(),
                 QStringLiteral("Origem: API (consulta online)"));
        // A outra aba não foi tocada.
        QVERIFY(Servidor().RequisicoesPara(Composicoes ? CaminhoInsumos : CaminhoComposicoes).empty());

        // Ctrl+Tab troca de aba, nos dois sentidos de ida e volta.
        QWidget* Outra = Composicoes ? W.tabInsumos : W.tabComposicoes;
        // With the two tabs, pressing the same key twice returns to the start: insumos,
        // composições, insumos.
        QTest::keyClick(&W, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(W.pgPrincipal->currentWidget(), Outra);
        QTest::keyClick(&W, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(W.pgPrincipal->currentWidget(), Composicoes ? W.tabComposicoes : W.tabInsumos);

        // Ctrl+K na grade: a comparação do item da linha atual, modal sobre a janela principal.
        QTableWidget* Grade = Composicoes ? W.grdComposicoes : W.grdInsumos;
        // Ctrl+K needs a current row and the focus in the grid. Row 0 is the single row given by
        // ResponderPagina.
        Grade->setCurrentCell(0, 0);
        Grade->setFocus();
        QString Titulo;
        QTimer Espera;
        Espera.setInterval(10);
        // The comparison is modal and may hold keyClick until it closes, so a timer started
        // beforehand looks for it every 10 ms, reads its title and closes it from within.
        connect(&Espera, &QTimer::timeout, [&] {
            auto* C = qobject_cast<TfrmComparacaoEstados*>(QApplication::activeModalWidget());
            // Null covers both no modal window yet and a modal window of another type; the timer
            // keeps trying in either case.
            if (C == nullptr)
                return;
            // Stopped before closing, so a later tick cannot read or reject the window a second
            // time.
            Espera.stop();
            Titulo = C->lblTitulo->text();
            C->reject();
        });
        Espera.start();
        QTest::keyClick(&W, Qt::Key_K, Qt::ControlModifier);
        // A filled title is the sign that the timer found the window. The macro keeps processing
        // events while it waits, so the check also holds if keyClick returns first.
        QTRY_VERIFY(!Titulo.isEmpty());
        QCOMPARE(Titulo, Composicoes ? QStringLiteral("COMPOSIÇÃO SINAPI 87471 NOS ESTADOS")
                                     : QStringLiteral("INSUMO SINAPI 00370 NOS ESTADOS"));
        QVERIFY(D->Textos().isEmpty());
    }

    void teclasDePaginaSeguemOsBotoes_data() { atalhosAgemNaAbaAtual_data(); }
    void teclasDePaginaSeguemOsBotoes() {
        // Depois de uma página que falhou, "Próxima >" e "< Anterior" ficam desabilitados: as teclas também.
        QFETCH(bool, Composicoes);
        TfrmPrincipal W;
        Abrir(W);
        PesquisarNasDuas(W, Composicoes);
        const std::string& Caminho = CaminhoDaAba(Composicoes);
        Responder(Caminho, TRespostaRoteirizada::Json(503, R"({"message":"Serviço em manutenção"})"));
        QTest::keyClick(&W, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(D->Textos(), QStringList({"Serviço em manutenção"}));
        QVERIFY(!(Composicoes ? W.btnProximaComposicoes : W.btnProxima)->isEnabled());
        QVERIFY(!(Composicoes ? W.btnAnteriorComposicoes : W.btnAnterior)->isEnabled());
        // Taken after the failure, because the failed request itself counts. What follows is
        // compared with this state, not with fixed numbers.
        const std::size_t Pedidos = Corpos(Caminho).size();
        const int Pagina = PaginaDaAba(W, Composicoes);

        // Nem a página seguinte ao serviço nem a anterior do cache: nada muda.
        ResponderPagina(Composicoes, 3);
        // A good reply is ready, so a key that got through would succeed and show up as an extra
        // request. Page 1 is cached and would need no request, which is why the page number is
        // compared as well.
        QTest::keyClick(&W, Qt::Key_PageDown, Qt::ControlModifier);
        QTest::keyClick(&W, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(Corpos(Caminho).size(), Pedidos);
        QCOMPARE(PaginaDaAba(W, Composicoes), Pagina);
        QCOMPARE(D->Textos(), QStringList({"Serviço em manutenção"}));
    }

    void atalhosListadosNaDicaDaAjuda() {
        TfrmPrincipal W;
        const QString Dica = W.BitBtn1->toolTip();
        // The key is also passed as the failure message, so the output tells which one is absent
        // from the hint.
        for (const char* Tecla : {"F1", "Ctrl+F", "F5", "Ctrl+PgDown", "Ctrl+PgUp", "Ctrl+Tab", "Ctrl+K"})
            QVERIFY2(Dica.contains(QLatin1String(Tecla)), Tecla);
        QVERIFY(Dica.contains(QStringLiteral("F1: atalhos do teclado de todas as janelas")));
    }

    // Todo atalho que uma janela de verdade instala (atalhos, botões e as ações do menu das grades)
    // aparece na lista, no grupo da janela ou no das grades; F1 abre a lista em cada janela.
    void f1ListaTodoAtalhoDeTodaJanela() {
        // Entries with alternatives are split, so a text of the form "X ou Y" yields X and Y as
        // separate keys. The group name must match exactly; an unknown one gives an empty list.
        const auto Listados = [](const QString& Grupo) {
            QStringList Teclas;
            for (const TAtalhoTeclado& A : AtalhosDoTeclado())
                if (QString::fromStdString(A.Janela) == Grupo)
                    for (const QString& T : QString::fromStdString(A.Teclas).split(QStringLiteral(" ou ")))
                        Teclas << T;
            return Teclas;
        };
        // Compares in one direction: what is installed must be listed. A listed key that the
        // window does not install goes unnoticed here, except for F1. A failing check leaves the
        // lambda, not the whole test.
        const auto Conferir = [&](QWidget* J, const QString& Grupo) {
            QStringList Instalados;
            for (const QShortcut* S : J->findChildren<QShortcut*>())
                Instalados << S->key().toString(QKeySequence::PortableText);
            // Qt also turns an & in a button's text into a shortcut, so such a mnemonic must be
            // listed too.
            for (const QAbstractButton* B : J->findChildren<QAbstractButton*>())
                if (!B->shortcut().isEmpty())
                    Instalados << B->shortcut().toString(QKeySequence::PortableText);
            QStringList DasGrades;
            // The action's parent decides the group: a table widget sends its keys to DasGrades,
            // any other parent to Instalados, where the "Todas as grades" group is not accepted.
            for (const QAction* A : J->findChildren<QAction*>())
                for (const QKeySequence& Tecla : A->shortcuts())
                    (qobject_cast<QTableWidget*>(A->parent()) ? DasGrades : Instalados)
                        << Tecla.toString(QKeySequence::PortableText);
            const QStringList DaJanela = Listados(Grupo) + Listados(QStringLiteral("Todas as janelas"));
            // T is a copy, so the replacement below leaves Instalados as it was. Qt can name the
            // key Backtab when Shift is involved: "Ctrl+Shift+Backtab" becomes "Ctrl+Shift+Tab"
            // before the lookup.
            for (QString T : Instalados) {
                T.replace(QStringLiteral("Backtab"), QStringLiteral("Tab"));
                QVERIFY2(DaJanela.contains(T), qPrintable(Grupo + ": " + T));
            }
            for (const QString& T : DasGrades)
                QVERIFY2(DaJanela.contains(T) || Listados(QStringLiteral("Todas as grades")).contains(T),
                         qPrintable(Grupo + ", grade: " + T));
            // F1 has to be really installed in the window, not just present in the list. An F1
            // belonging to a grid action would not count.
            QVERIFY2(Instalados.contains(QStringLiteral("F1")), qPrintable(Grupo));
        };

        TfrmPrincipal W;
        Conferir(&W, QStringLiteral("Janela principal"));
        TfrmDetalheInsumo Insumo(nullptr);
        // findChildren sees only objects that already exist, so the components are created before
        // checking. The main, login, about and preferences windows are checked straight after
        // construction.
        Insumo.CriarComponentes();
        Conferir(&Insumo, QStringLiteral("Detalhe do insumo"));
        TfrmDetalheComposicao Composicao(nullptr);
        Composicao.CriarComponentes();
        Conferir(&Composicao, QStringLiteral("Detalhe da composição"));
        TfrmComparacaoEstados Comparacao(nullptr, TItemComparado::Insumo, "00370", "SP", "DESONERADO",
                                         "2024-03-01");
        Comparacao.CriarComponentes();
        Conferir(&Comparacao, QStringLiteral("Comparação entre estados"));
        TfrmOrcamento Orcamento;
        Orcamento.CriarComponentes();
        Conferir(&Orcamento, QStringLiteral("Orçamento"));
        TEntradaCurvaAbc Entrada{"Escola", "SP", "DESONERADO", "2024-03-01", {}, {}};
        // One service is enough to build the window, since its shortcuts are examined and not its
        // figures.
        Entrada.Servicos = {{"87316", TTipoItemAbc::Composicao, "CONCRETO", "M3", 20000, 12000}};
        Entrada.Itens = Entrada.Servicos;
        TfrmCurvaAbc Curva(nullptr, Entrada);
        Curva.CriarComponentes();
        Conferir(&Curva, QStringLiteral("Curva ABC"));
        TOrcamento O;
        // Set before Etapas, because the item below copies O.Base when it is built.
        O.Base = {"SP", "DESONERADO", "2024-03-01"};
        O.Etapas = {{"Fundações",
                     {{"87316", TTipoItemOrcamento::Composicao, "CONCRETO", "M3", 20000, 10000, O.Base}}}};
        // The new base differs from the budget's only in the month, 2024-06 against 2024-03. The
        // price is keyed by "C:" followed by 87316, the code of the single item in O.
        TfrmReajuste Reajuste(nullptr, O, std::string(), TBasePreco{"SP", "DESONERADO", "2024-06-01"},
                              std::map<std::string, TPrecoLido>{{"C:87316", {true, 11000, "CONCRETO", "M3"}}},
                              std::map<std::string, std::string>{});
        Reajuste.CriarComponentes();
        Conferir(&Reajuste, QStringLiteral("Reajuste"));
        TfrmLogin Login;
        Conferir(&Login, QStringLiteral("Acesso"));
        TfrmSobre Sobre;
        Conferir(&Sobre, QStringLiteral("Sobre"));
        TfrmConfiguracoes Configuracoes(nullptr);
        Conferir(&Configuracoes, QStringLiteral("Preferências"));

        // F1 na janela principal: a lista, agrupada por janela, com a linha de título de cada grupo.
        Abrir(W);
        QString Titulo;
        int Linhas = 0;
        QTimer Espera;
        Espera.setInterval(20);
        // Same approach as with the comparison window: the list is modal, so it is read and closed
        // from a timer while open.
        connect(&Espera, &QTimer::timeout, [&] {
            auto* Lista = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (Lista == nullptr)
                return;
            Titulo = Lista->windowTitle();
            const auto* Grade = Lista->findChild<QTableWidget*>(QStringLiteral("grdAtalhos"));
            // A list without that grid gives 0 rows, which fails the count at the end instead of
            // dereferencing null.
            Linhas = Grade != nullptr ? Grade->rowCount() : 0;
            const QString Artefatos = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
            Lista->grab().save(QDir(Artefatos).filePath(QStringLiteral("atalhos-teclado.png")));
            Lista->resize(Lista->minimumSize());
            // Lets the pending resize and layout events run, so the second picture shows the list
            // at its minimum size.
            QCoreApplication::processEvents();
            Lista->grab().save(QDir(Artefatos).filePath(QStringLiteral("atalhos-teclado-minimo.png")));
            Lista->accept();
        });
        Espera.start();
        QTest::keyClick(&W, Qt::Key_F1);
        QTRY_VERIFY(!Titulo.isEmpty());
        QCOMPARE(Titulo, QStringLiteral("Atalhos do teclado"));
        QSet<QString> Grupos;
        for (const TAtalhoTeclado& A : AtalhosDoTeclado())
            Grupos.insert(QString::fromStdString(A.Janela));
        // One row per shortcut plus one title row per distinct group: 5 shortcuts spread over 2
        // windows would make 7 rows.
        QCOMPARE(Linhas, static_cast<int>(AtalhosDoTeclado().size()) + static_cast<int>(Grupos.size()));
    }

    // F1 também nas janelas de acesso, do Sobre e das preferências: a lista abre sobre elas e, fechada com
    // Enter, a janela continua aberta como estava (o acesso não entra nem fecha).
    void f1NasJanelasDeInicioEPreferencias_data() {
        QTest::addColumn<QString>("Janela");
        QTest::newRow("acesso") << QStringLiteral("acesso");
        QTest::newRow("sobre") << QStringLiteral("sobre");
        QTest::newRow("preferências") << QStringLiteral("preferencias");
    }
    void f1NasJanelasDeInicioEPreferencias() {
        QFETCH(QString, Janela);
        std::unique_ptr<QDialog> J;
        if (Janela == QStringLiteral("acesso")) {
            // Kept under its own type until the fields are filled, as the QDialog pointer gives no
            // access to them. With both fields filled, an Enter reaching this window would have
            // something to submit.
            auto Login = std::make_unique<TfrmLogin>();
            Login->edEmail->setText(QStringLiteral("ana@exemplo.com.br"));
            Login->edSenha->setText(QStringLiteral("segredo"));
            Login->edSenha->setFocus();
            J = std::move(Login);
        } else if (Janela == QStringLiteral("sobre")) {
            J = std::make_unique<TfrmSobre>();
        } else {
            J = std::make_unique<TfrmConfiguracoes>(nullptr);
        }
        Servidor().LimparRequisicoes();
        // open() shows the dialog as modal and returns at once; exec() would hold the test here
        // until the dialog closed.
        J->open();
        QVERIFY(QTest::qWaitForWindowActive(J.get()));
        QCOMPARE(TituloDaListaDeAtalhos(J.get()), QStringLiteral("Atalhos do teclado"));
        QVERIFY(J->isVisible());
        // A fresh QDialog and a rejected one both report 0, so this rules out acceptance, while
        // the visibility check above rules out closing.
        QCOMPARE(J->result(), 0);
        QVERIFY(Servidor().RequisicoesPara("/api/desktop/login.php").empty());
    }

    void nenhumAtalhoDuranteUmaConsulta() {
        auto Instalados = std::make_unique<TDialogosComAcao>();
        // The pointer is taken before the move, which leaves the unique_ptr empty. The installed
        // object must stay in place while Caixas is used, and this test reads messages through it
        // rather than through D.
        TDialogosComAcao* Caixas = Instalados.get();
        InstalarDialogos(std::move(Instalados));
        TfrmPrincipal W;
        Abrir(W);
        PesquisarNasDuas(W);
        // Gives the focus a known place, so the check after the query would notice a Ctrl+F that
        // moved it.
        W.grdInsumos->setFocus();

        // A próxima página falha; a caixa da falha aparece com a consulta ainda em andamento.
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(503, R"({"message":"Serviço em manutenção"})"));
        bool Durante = false;
        bool Uma = false;
        Caixas->AoMostrar = [&] {
            // Só na primeira caixa: uma consulta disparada por um atalho mostraria outra.
            if (Uma)
                return;
            // Set before the keys are sent, so a second message arriving during them stops at the
            // guard instead of sending them again.
            Uma = true;
            // The disabled search button is taken as the sign that the query is still running.
            Durante = !W.btnPesquisar->isEnabled();
            QTest::keyClick(&W, Qt::Key_F, Qt::ControlModifier);
            QTest::keyClick(&W, Qt::Key_F5);
            QTest::keyClick(&W, Qt::Key_PageDown, Qt::ControlModifier);
            QTest::keyClick(&W, Qt::Key_PageUp, Qt::ControlModifier);
            QTest::keyClick(&W, Qt::Key_Tab, Qt::ControlModifier);
        };
        W.btnProximaClick();
        // Starts as false and is set in the callback, so this also proves that the message
        // appeared and the keys were sent.
        QVERIFY(Durante);
        QCOMPARE(Caixas->Textos, QStringList({"Serviço em manutenção"}));
        // Só o pedido da própria página 2: nenhum atalho consultou, trocou de aba ou mexeu no foco.
        QCOMPARE(Servidor().Requisicoes().size(), std::size_t(1));
        QCOMPARE(W.pgPrincipal->currentWidget(), W.tabInsumos);
        QCOMPARE(QApplication::focusWidget(), W.grdInsumos);

        // Terminada a consulta, os atalhos voltam.
        QTest::keyClick(&W, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(W.pgPrincipal->currentWidget(), W.tabComposicoes);
    }
};

// The result is 0 when the tests pass and nonzero otherwise, as qExec returns it, so the caller
// can combine it with other results.
int ExecutarTesteAtalhos(int argc, char** argv) {
    TesteAtalhos T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteAtalhos.moc"
