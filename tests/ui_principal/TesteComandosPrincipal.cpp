// Comandos da janela principal com as janelas reais: detalhes, preferências e "Sobre".
#include "Apoio.h"

#include "cache/uCacheLocal.h"
#include "ui/configuracoes/uConfiguracoes.h"
#include "ui/inicio/uSobre.h"
#include "ui/insumo/uDetalheInsumo.h"
#include "ui/principal/uPrincipal.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// O que uma janela de detalhe pediu ao serviço, lido da requisição que ela mandou.
struct TPedidoDetalhe {
    // Holds the code as text, so the leading zeros of "00370" can be checked. This field and the
    // next three stay empty when the request lacks the member.
    std::string Codigo;
    std::string Estado;
    std::string Regime;
    std::string DataRef;
};

// Rereads the requests the test server has recorded since the last LimparRequisicoes, in the order
// they arrived. The result is cumulative within a case, so a second call also returns what the
// first one saw.
std::vector<TPedidoDetalhe> PedidosDetalhe(bool Insumo) {
    std::vector<TPedidoDetalhe> R;
    for (const auto& C : Corpos(Insumo ? CaminhoInsumos : CaminhoComposicao)) {
        // A pesquisa de insumos usa o mesmo caminho: o detalhe é o pedido com "detail" verdadeiro.
        if (!C.is_object() || (Insumo && C.value("detail", false) != true))
            continue;
        // A null default lets TextoDoValorJSON handle a code that came as a number, as text or not
        // at all, where a typed default would throw on the wrong type.
        R.push_back({TextoDoValorJSON(C.value("codigo", TJson())), C.value("estado", ""),
                     C.value("regime", ""), C.value("data_ref", "")});
    }
    return R;
}

// Makes the row current, then sends the mouse events to the viewport, because visualRect gives
// coordinates of the viewport and not of the whole table.
void DuploClique(QTableWidget* Grade, int Linha) {
    Grade->setCurrentCell(Linha, 0);
    const QRect Celula = Grade->visualRect(Grade->model()->index(Linha, 0));
    // Como o mouse de verdade: o clique marca a célula, o segundo clique vira duplo.
    QTest::mouseClick(Grade->viewport(), Qt::LeftButton, {}, Celula.center());
    QTest::mouseDClick(Grade->viewport(), Qt::LeftButton, {}, Celula.center());
}

TJson LinhasInsumo() {
    return TJson::array(
        {LinhaInsumo(" \t", "Linha sem código", 10), LinhaInsumo("00370", "Cimento Portland", 1234.5)});
}

// Same layout as LinhasInsumo, but here the code of row 0 is an empty string, so the two
// catalogues cover both kinds of blank code.
TJson LinhasComposicao() {
    return TJson::array(
        {LinhaComposicao("", "Linha sem código", 10), LinhaComposicao("87471", "Alvenaria", 80)});
}

// Janela com as duas consultas definidas e com resultados, em SP; insumos na página 2.
void PrepararDuasConsultas(TfrmPrincipal& W) {
    // Responder keeps just the last answer given for a path, so the page 1 answer must be in place
    // before the search and is replaced by page 2 before the click on next.
    Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 3, 60, LinhasInsumo())));
    Responder(CaminhoComposicoes, TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, LinhasComposicao())));
    W.edPesquisa->setText("cimento");
    W.btnPesquisarClick();
    Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(2, 3, 60, LinhasInsumo())));
    W.btnProximaClick();
    W.edPesquisaComposicao->setText("alvenaria");
    W.btnPesquisarComposicaoClick();
    // Inside a helper a failed QCOMPARE returns from the helper alone: the case is marked as
    // failed, but the caller still goes on.
    QCOMPARE(W.ConsultaInsumos().Pagina, 2);
    QCOMPARE(W.grdComposicoes->rowCount(), 2);
    // Drops the requests made by the setup, so that what a case counts later comes from the action
    // it tests.
    Servidor().LimparRequisicoes();
}

// A file that cannot be opened reads as empty, the same as a file with no content.
QByteArray LerArquivo(const std::string& Caminho) {
    QFile F(QString::fromStdString(Caminho));
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

} // namespace

// Cases with modal windows share one pattern: create the window, run the queries, create the
// TFechadorModal, and only then trigger the command. The closer has to be alive before the modal
// window appears, since it is what ends it; the checks after the click then see the final state.
class TesteComandosPrincipal : public QObject {
    Q_OBJECT

    TDialogosRoteirizados* D = nullptr;

private slots:
    // PrepararCaso wipes the user folder, so the preferences are written after it. Each case then
    // builds its own main window, which starts in SP and without a query.
    void init() {
        D = PrepararCaso();
        GravarPreferencias(PreferenciasSemCarga("SP"));
    }
    void cleanup() { EncerrarCaso(); }

    // ---- Detalhes ----

    void tituloECodigoEmBrancoNaoAbrem_data() {
        QTest::addColumn<bool>("Insumo");
        QTest::newRow("insumos") << true;
        QTest::newRow("composições") << false;
    }
    void tituloECodigoEmBrancoNaoAbrem() {
        QFETCH(bool, Insumo);
        TfrmPrincipal W;
        W.show();
        // The window must be on screen before mouse events are sent to positions inside the grid.
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        PrepararDuasConsultas(W);
        QTableWidget* Grade = Insumo ? W.grdInsumos : W.grdComposicoes;
        W.pgPrincipal->setCurrentWidget(Insumo ? W.tabInsumos : W.tabComposicoes);
        TFechadorModal Fechador;

        // Linha de títulos: é o cabeçalho; nenhuma linha atual também não abre nada.
        QTest::mouseDClick(Grade->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(30, 10));
        // With no current row there is no cell to click, so the handler is called directly to
        // reach this situation.
        Grade->setCurrentCell(-1, -1);
        if (Insumo)
            W.grdInsumosDblClick();
        else
            W.grdComposicoesDblClick();
        // Código em branco.
        DuploClique(Grade, 0);
        // Checks both effects: no window was shown and no detail request left for the service,
        // which rules out a window that gives up only after asking.
        QCOMPARE(Fechador.Abertas, QStringList());
        QVERIFY(PedidosDetalhe(Insumo).empty());

        // A linha com código abre.
        DuploClique(Grade, 1);
        const auto Pedidos = PedidosDetalhe(Insumo);
        // Exactly one request also confirms that the header, the missing row and the blank code
        // added none before it.
        QCOMPARE(Pedidos.size(), std::size_t(1));
        // The code must reach the service as "00370"; a conversion to a number on the way would
        // turn it into 370.
        QCOMPARE(Pedidos[0].Codigo, std::string(Insumo ? "00370" : "87471"));
        QCOMPARE(Pedidos[0].Estado, std::string("SP"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void enterIgualAoDuploClique_data() {
        QTest::addColumn<bool>("Insumo");
        QTest::newRow("insumos") << true;
        QTest::newRow("composições") << false;
    }
    void enterIgualAoDuploClique() {
        QFETCH(bool, Insumo);
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        PrepararDuasConsultas(W);
        QTableWidget* Grade = Insumo ? W.grdInsumos : W.grdComposicoes;
        W.pgPrincipal->setCurrentWidget(Insumo ? W.tabInsumos : W.tabComposicoes);
        TFechadorModal Fechador;

        Grade->setFocus();
        // Column 2 is chosen on purpose: Enter must take the code from the row, not from the
        // current cell. The double click below uses column 0 and must give the same request.
        Grade->setCurrentCell(1, 2);
        QTest::keyClick(Grade, Qt::Key_Return);
        DuploClique(Grade, 1);
        const auto Pedidos = PedidosDetalhe(Insumo);
        // Position 0 is the request from Enter and position 1 the one from the double click.
        // Opening the same item twice asks the service twice.
        QCOMPARE(Pedidos.size(), std::size_t(2));
        QCOMPARE(Pedidos[0].Codigo, Pedidos[1].Codigo);
        QCOMPARE(Pedidos[0].Estado, Pedidos[1].Estado);
        QCOMPARE(Pedidos[0].Regime, Pedidos[1].Regime);
        QCOMPARE(Pedidos[0].DataRef, Pedidos[1].DataRef);
        QCOMPARE(Pedidos[0].Codigo, std::string(Insumo ? "00370" : "87471"));

        // Outras teclas seguem para a grade (a seta muda a linha) e não abrem nada.
        QTest::keyClick(Grade, Qt::Key_Up);
        // The double click left row 1 current, so the up arrow goes to row 0. The request count
        // stays at 2 because the list is cumulative.
        QCOMPARE(Grade->currentRow(), 0);
        QCOMPARE(PedidosDetalhe(Insumo).size(), std::size_t(2));
    }

    void ufDaPaginaMostradaComRegimeEReferenciaAtuais() {
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        PrepararDuasConsultas(W);
        W.cbRegime->setCurrentIndex(1);     // redesenha do cache
        // In this list index 1 is 2024-02-01. In the preferences window the same month is index 2,
        // because index 0 there is "Automática".
        W.cbReferencia->setCurrentIndex(1); // pede o outro mês
        // Changing the month ran a query of its own, which must not be counted with the detail
        // requests.
        Servidor().LimparRequisicoes();
        // O regime não vai no pedido do detalhe do insumo: lê-se o que a janela aberta recebeu. Na
        // composição, a aba da composição explodida o manda ao serviço.
        QStringList Regimes;
        // The lambda holds a reference to Regimes, so the list is declared before the closer and
        // outlives it.
        TFechadorModal Fechador([&Regimes](QWidget* J) {
            // The cast gives null for the composition window, so Regimes receives one entry even
            // though two windows open.
            if (auto* I = qobject_cast<TfrmDetalheInsumo*>(J))
                Regimes << QString::fromStdString(I->Regime());
            auto* Abas = J->findChild<QTabWidget*>("pgDetalhes");
            auto* Explodida = J->findChild<QWidget*>("tabExplodida");
            // Showing this tab is what makes the composition window send the exploded request
            // checked below. A window without these children skips the step.
            if (Abas && Explodida)
                Abas->setCurrentWidget(Explodida);
            // When an action is given, the closer leaves closing to it, so the action has to end
            // the window itself.
            J->close();
        });

        W.pgPrincipal->setCurrentWidget(W.tabComposicoes);
        DuploClique(W.grdComposicoes, 1);
        auto Pedidos = PedidosDetalhe(false);
        QCOMPARE(Pedidos.size(), std::size_t(1));
        QCOMPARE(Pedidos[0].Estado, std::string("SP"));
        QCOMPARE(Pedidos[0].DataRef, std::string("2024-02-01"));
        const auto Explodida = Corpos("/api/desktop/composicao_explode.php");
        // One request to this path shows that the tab loaded once, with the regime and state in
        // use when the window opened.
        QCOMPARE(Explodida.size(), std::size_t(1));
        QCOMPARE(Explodida[0].value("regime", "?"), std::string("NAO_DESONERADO"));
        QCOMPARE(Explodida[0].value("estado", "?"), std::string("SP"));

        W.pgPrincipal->setCurrentWidget(W.tabInsumos);
        DuploClique(W.grdInsumos, 1);
        Pedidos = PedidosDetalhe(true);
        QCOMPARE(Pedidos.size(), std::size_t(1));
        QCOMPARE(Pedidos[0].Estado, std::string("SP"));
        QCOMPARE(Pedidos[0].DataRef, std::string("2024-02-01"));
        // The order follows the two double clicks: composition first, then input.
        QCOMPARE(Fechador.Abertas, QStringList({"TfrmDetalheComposicao", "TfrmDetalheInsumo"}));
        QCOMPARE(Regimes, QStringList({"NAO_DESONERADO"}));
    }

    // ---- Preferências ----

    void apenasAAbaMudadaNaoConsulta() {
        TfrmPrincipal W;
        PrepararDuasConsultas(W);
        TFechadorModal Fechador([](QWidget* J) {
            auto* P = qobject_cast<TfrmConfiguracoes*>(J);
            QVERIFY(P);
            // Index 1 is the compositions tab, saved as "COMPOSICOES" and shown at once in the
            // main window.
            P->cbAbaInicial->setCurrentIndex(1);
            QTest::mouseClick(P->btnSalvar, Qt::LeftButton);
        });
        // The preferences window opens, is changed by the lambda and closes within this click, so
        // the next lines already see the saved result.
        QTest::mouseClick(W.btnConfiguracoes, Qt::LeftButton);
        QCOMPARE(Fechador.Abertas, QStringList({"TfrmConfiguracoes"}));
        QCOMPARE(W.Config().AbaInicial, std::string("COMPOSICOES"));
        QCOMPARE(W.pgPrincipal->currentWidget(), W.tabComposicoes);
        QVERIFY(Servidor().RequisicoesPara(CaminhoInsumos).empty());
        QVERIFY(Servidor().RequisicoesPara(CaminhoComposicoes).empty());
        // A repeated query would go back to page 1, so page 2 shows that the results on screen
        // were left alone, even from the cache.
        QCOMPARE(W.ConsultaInsumos().Pagina, 2);
        QCOMPARE(W.grdInsumos->rowCount(), 2);
        QCOMPARE(W.grdComposicoes->rowCount(), 2);
        // The flag is raised while preferences are being applied; if it stayed raised after the
        // click, the window would still count as applying them.
        QVERIFY(!W.AplicandoConfiguracoes());
        // A janela de preferências foi destruída.
        QVERIFY(W.findChildren<TfrmConfiguracoes*>().isEmpty());
    }

    void brSalvoComAsDuasComResultados() {
        TfrmPrincipal W;
        PrepararDuasConsultas(W);
        TFechadorModal Fechador([](QWidget* J) {
            auto* P = qobject_cast<TfrmConfiguracoes*>(J);
            QVERIFY(P);
            // Index 0 is sent to the service as "BR".
            P->cbEstado->setCurrentIndex(0); // média nacional
            QTest::mouseClick(P->btnSalvar, Qt::LeftButton);
        });
        QTest::mouseClick(W.btnConfiguracoes, Qt::LeftButton);
        QCOMPARE(W.cbEstado->currentIndex(), 0);
        const auto Pedidos = Corpos(CaminhoInsumos);
        QCOMPARE(Pedidos.size(), std::size_t(1));
        QCOMPARE(Pedidos[0].value("estado", "?"), std::string("BR"));
        // The input query was on page 2; a change of state restarts it from page 1 and keeps the
        // search text.
        QCOMPARE(Pedidos[0].value("pagina", 0), 1);
        QCOMPARE(Pedidos[0].value("nome", "?"), std::string("cimento"));
        // Compositions have no national query: instead of asking the service, the window empties
        // the grid, shows the hint and forgets the query. Inputs are still consulted under "BR".
        QVERIFY(Servidor().RequisicoesPara(CaminhoComposicoes).empty());
        QCOMPARE(W.grdComposicoes->rowCount(), 0);
        QCOMPARE(W.lblPaginacaoComposicoes->text(),
                 QStringLiteral("Selecione um estado para consultar composições."));
        QVERIFY(!W.ConsultaComposicoes().Definida);
        QVERIFY(!W.btnProximaComposicoes->isEnabled());
        QVERIFY(W.ConsultaInsumos().Definida);
        QCOMPARE(W.grdInsumos->rowCount(), 2);
        QVERIFY(!W.AplicandoConfiguracoes());
    }

    void outroEstadoETamanhoRefazemAsDuas() {
        TfrmPrincipal W;
        PrepararDuasConsultas(W);
        // Composições falham: o rótulo do novo estado fica e a grade vazia também.
        Responder(CaminhoComposicoes, TRespostaRoteirizada::Json(500, R"({"message":"Falhou"})"));
        TFechadorModal Fechador([](QWidget* J) {
            auto* P = qobject_cast<TfrmConfiguracoes*>(J);
            QVERIFY(P);
            // The two changes are saved together, and the requests below must carry both in a
            // single query: state "RJ" and a limit of 50.
            P->cbEstado->setCurrentIndex(19);    // RJ
            P->cbResultados->setCurrentIndex(1); // 50
            QTest::mouseClick(P->btnSalvar, Qt::LeftButton);
        });
        QTest::mouseClick(W.btnConfiguracoes, Qt::LeftButton);
        QCOMPARE(W.EstadoSelecionado(), std::string("RJ"));
        const auto Insumos = Corpos(CaminhoInsumos);
        QCOMPARE(Insumos.size(), std::size_t(1));
        QCOMPARE(Insumos[0].value("estado", "?"), std::string("RJ"));
        QCOMPARE(Insumos[0].value("limite", 0), 50);
        QCOMPARE(Insumos[0].value("pagina", 0), 1);
        const auto Composicoes = Corpos(CaminhoComposicoes);
        QCOMPARE(Composicoes.size(), std::size_t(1));
        QCOMPARE(Composicoes[0].value("estado", "?"), std::string("RJ"));
        QCOMPARE(Composicoes[0].value("nome", "?"), std::string("alvenaria"));
        // The SP rows must not remain under the RJ label when the repeat fails, so the grid is
        // emptied before the answer is known.
        QCOMPARE(W.grdComposicoes->rowCount(), 0);
        QCOMPARE(W.lblPaginacaoComposicoes->text(),
                 QStringLiteral("Atualizando consulta para o novo estado..."));
        // The text shown to the user comes from the "message" member of the error body, and it
        // appears once.
        QCOMPARE(D->Textos(), QStringList({"Falhou"}));
        // The query already belongs to RJ although its request failed.
        QCOMPARE(W.ConsultaComposicoes().UF, std::string("RJ"));
    }

    void regimeEReferenciaSalvosRodamCadaConsultaUmaVez_data() {
        QTest::addColumn<int>("Regime");     // posição na janela de preferências
        QTest::addColumn<int>("Referencia"); // 0 "Automática", 1 e 2 os meses
        QTest::addColumn<QString>("DataRef");
        QTest::addColumn<QStringList>("PrecosInsumos");
        QTest::addColumn<QStringList>("MaoObra");
        // Prices follow Base + 1000 × regime: with regime 2, 10 becomes 2010 and 1234.5 becomes
        // 3234.5. This regime has no labour percentage, hence the dashes. "Automática" resolves to
        // 2024-03-01.
        QTest::newRow("só o regime") << 2 << 0 << "2024-03-01" << QStringList({"R$ 2.010,00", "R$ 3.234,50"})
                                     << QStringList({"-", "-"});
        QTest::newRow("só a referência") << 0 << 2 << "2024-02-01" << QStringList({"R$ 10,00", "R$ 1.234,50"})
                                         << QStringList({"41,50", "41,50"});
        // Regime 1 adds 1000 to each base, giving 1010 and 2234.5, and selects the other
        // percentage, 43.25 instead of 41.50.
        QTest::newRow("os dois") << 1 << 2 << "2024-02-01" << QStringList({"R$ 1.010,00", "R$ 2.234,50"})
                                 << QStringList({"43,25", "43,25"});
    }
    void regimeEReferenciaSalvosRodamCadaConsultaUmaVez() {
        QFETCH(int, Regime);
        QFETCH(int, Referencia);
        QFETCH(QString, DataRef);
        TfrmPrincipal W;
        PrepararDuasConsultas(W);
        // Cache vazio: cada vez que uma consulta roda vira um pedido ao serviço.
        std::string Mensagem;
        // Without this a query could be answered from the cache and a repeated run would go
        // unnoticed in the request count.
        QVERIFY(LimparCache(Mensagem));
        TFechadorModal Fechador([Regime, Referencia](QWidget* J) {
            auto* P = qobject_cast<TfrmConfiguracoes*>(J);
            QVERIFY(P);
            P->cbRegime->setCurrentIndex(Regime);
            P->cbReferencia->setCurrentIndex(Referencia);
            QTest::mouseClick(P->btnSalvar, Qt::LeftButton);
        });
        QTest::mouseClick(W.btnConfiguracoes, Qt::LeftButton);
        QCOMPARE(W.cbRegime->currentIndex(), Regime);
        QCOMPARE(W.DataReferenciaSelecionada(), DataRef.toStdString());
        // As listas mudam sem acionar os manipuladores: cada consulta roda uma vez, da página 1
        // (o manipulador do regime pediria antes o mês antigo; o da referência, a página sem data).
        for (const auto& Caminho : {CaminhoInsumos, CaminhoComposicoes}) {
            const auto Enviados = Corpos(Caminho);
            QCOMPARE(Enviados.size(), std::size_t(1));
            for (const auto& Corpo : Enviados) {
                QCOMPARE(Corpo.value("pagina", 0), 1);
                QCOMPARE(Corpo.value("estado", "?"), std::string("SP"));
                // The request does not carry the chosen regime: the service returns the prices of
                // the three, and the window picks one when drawing the row.
                QCOMPARE(Corpo.value("regime", "?"), std::string("TODOS"));
                QCOMPARE(QString::fromStdString(Corpo.value("data_ref", "?")), DataRef);
            }
        }
        QCOMPARE(W.ConsultaInsumos().Texto, std::string("cimento"));
        // Column 4 is the price in both grids, while column 5 is the labour percentage only for
        // compositions. QTEST compares with the data column of that name.
        QTEST(TextosColuna(W.grdInsumos, 4), "PrecosInsumos");
        QTEST(TextosColuna(W.grdComposicoes, 5), "MaoObra");
        QVERIFY(!W.AplicandoConfiguracoes());
    }

    void cancelarNaoMudaNada_data() {
        QTest::addColumn<bool>("PeloBotao");
        QTest::newRow("Cancelar") << true;
        QTest::newRow("caixa de fechar") << false;
    }
    void cancelarNaoMudaNada() {
        QFETCH(bool, PeloBotao);
        TfrmPrincipal W;
        PrepararDuasConsultas(W);
        // Taken before the window opens, so that any write to the preferences file, even of equal
        // settings in another layout, shows up as a difference.
        const QByteArray Antes = LerArquivo(ArquivoConfiguracoes());
        TFechadorModal Fechador([PeloBotao](QWidget* J) {
            auto* P = qobject_cast<TfrmConfiguracoes*>(J);
            QVERIFY(P);
            // Both edits would have visible effects if saved: state 0 would empty the compositions
            // grid and tab 1 would change the current tab. The checks below look for each of them.
            P->cbEstado->setCurrentIndex(0);
            P->cbAbaInicial->setCurrentIndex(1);
            if (PeloBotao)
                QTest::mouseClick(P->btnCancelar, Qt::LeftButton);
            else
                P->close();
        });
        QTest::mouseClick(W.btnConfiguracoes, Qt::LeftButton);
        QCOMPARE(Fechador.Abertas, QStringList({"TfrmConfiguracoes"}));
        QCOMPARE(LerArquivo(ArquivoConfiguracoes()), Antes);
        QCOMPARE(W.EstadoSelecionado(), std::string("SP"));
        QCOMPARE(W.pgPrincipal->currentWidget(), W.tabInsumos);
        QVERIFY(Servidor().RequisicoesPara(CaminhoInsumos).empty());
        QVERIFY(Servidor().RequisicoesPara(CaminhoComposicoes).empty());
        QCOMPARE(W.grdComposicoes->rowCount(), 2);
    }

    // ---- Sobre ----

    void ajudaMostraOSobre() {
        TfrmPrincipal W;
        TFechadorModal Fechador;
        // frmSobre is a global pointer shared by the process, so the case depends on nothing
        // having created it earlier.
        QVERIFY(!frmSobre);
        QTest::mouseClick(W.BitBtn1, Qt::LeftButton);
        // With no instance the help button does nothing; it does not create the window by itself.
        QCOMPARE(Fechador.Abertas, QStringList());

        // Created without a parent, so this case owns it and must delete it.
        frmSobre = new TfrmSobre(nullptr);
        QTest::mouseClick(W.BitBtn1, Qt::LeftButton);
        QCOMPARE(Fechador.Abertas, QStringList({"TfrmSobre"}));
        // A instância única não é destruída ao fechar.
        QVERIFY(frmSobre);
        // Closing only hides the window, so the same instance can be shown again.
        QVERIFY(!frmSobre->isVisible());
        delete frmSobre;
        // Cleared after the delete so that the button handler and later cases find null and not a
        // dangling pointer.
        frmSobre = nullptr;
    }
};

// Needs an existing QApplication, because the cases create real widgets. Returns the qExec result,
// which is 0 when every case passes.
int ExecutarTesteComandosPrincipal(int argc, char** argv) {
    TesteComandosPrincipal T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteComandosPrincipal.moc"
