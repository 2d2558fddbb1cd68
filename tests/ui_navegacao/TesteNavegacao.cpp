// Navegação com as janelas reais: ordenar pelo título, abrir os itens da composição, teclas.
#include "Apoio.h"

#include "regras/uRegrasDisposicao.h"
#include "regras/uRegrasNavegacao.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/inicio/uLogin.h"
#include "ui/insumo/uDetalheInsumo.h"
#include "ui/principal/uPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

// Drives the main, login and detail windows through clicks, keys and menu actions, and checks row
// order, window titles, positions and outgoing requests. A test registers its answers with
// Responder before the window that will ask for them loads, then clears the request log, so what
// the log holds afterwards comes from the action under test. Detail windows are built in a fixed
// order: construct, CriarComponentes, load, show. Opening a detail modally blocks the test, so
// whatever must happen inside it, closing included, is set up beforehand in a TFechadorModal or a
// timer.
class TesteNavegacao : public QObject {
    Q_OBJECT
    TDialogosRoteirizados* D = nullptr;

private slots:
    // Qt Test finds init and cleanup by name and runs them around each test function and each data
    // row, so every row starts from a newly prepared case.
    void init() { D = PrepararCaso(); }
    void cleanup() { EncerrarCaso(); }

    // The rows are chosen so that a plain text sort would fail. By value, 99 < 1234.5 < 10000
    // gives 00002, 00003, 00001. By collation, areia < Cimento < Éter gives 00003, 00001, 00002,
    // whereas comparing character codes would put the capital C of Cimento before the small a of
    // areia.
    void tituloOrdenaPeloValorEInverteSemConsultar_data() {
        QTest::addColumn<int>("Coluna");
        QTest::addColumn<QStringList>("Crescente");
        QTest::newRow("preço pelo valor") << 4 << QStringList{"00002", "00003", "00001"};
        QTest::newRow("descrição pela colação") << 1 << QStringList{"00003", "00001", "00002"};
    }
    void tituloOrdenaPeloValorEInverteSemConsultar() {
        QFETCH(int, Coluna);
        QFETCH(QStringList, Crescente);
        GravarPreferencias(PreferenciasSemCarga("SP"));
        const TJson Linhas =
            TJson::array({LinhaInsumo("00001", "Cimento", 10000), LinhaInsumo("00002", "Éter", 99),
                          LinhaInsumo("00003", "areia", 1234.5)});
        // Two pages are announced so that there is a next page to ask for. No other answer is
        // registered later, so these same three rows also arrive for the second page.
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 2, 6, Linhas)));
        TfrmPrincipal W;
        W.show();
        W.edPesquisa->setText(QStringLiteral("x"));
        W.btnPesquisarClick();
        // The search itself has already made a request. Without clearing it here, the check that
        // sorting makes no request would fail.
        Servidor().LimparRequisicoes();
        QHeaderView* Titulos = W.grdInsumos->horizontalHeader();
        // The position is worked out again at each click, from the column's current place in the
        // header. Ten pixels in from the left edge stays off the border between sections, where a
        // press would start a resize instead of a sort.
        const auto Clicar = [&] {
            QTest::mouseClick(Titulos->viewport(), Qt::LeftButton, {},
                              QPoint(Titulos->sectionViewportPosition(Coluna) + 10, Titulos->height() / 2));
        };
        Clicar();
        QCOMPARE(TextosColuna(W.grdInsumos, 0), Crescente);
        QVERIFY(Titulos->isSortIndicatorShown());
        QCOMPARE(Titulos->sortIndicatorSection(), Coluna);
        Clicar();
        // The exact reverse can be expected because neither column has equal values; with ties,
        // the order of the tied rows would depend on the sort.
        QStringList Decrescente(Crescente.rbegin(), Crescente.rend());
        QCOMPARE(TextosColuna(W.grdInsumos, 0), Decrescente);
        QVERIFY(Servidor().Requisicoes().empty());

        // Página nova: na ordem do serviço, sem indicador.
        W.btnProximaClick();
        // This is the order in which the rows were sent, which differs from both ascending orders
        // in the table, so a sort carried over to the new page would be noticed.
        QCOMPARE(TextosColuna(W.grdInsumos, 0), QStringList({"00001", "00002", "00003"}));
        QVERIFY(!Titulos->isSortIndicatorShown());
    }

    // Enter ou "Abrir detalhes" do menu de contexto, nos itens e na lista explodida.
    void itemDaComposicaoAbreInsumoOuSubComposicao_data() {
        // Linha is the row in the grid under test: in the items, 0 is the INSUMO and 1 the
        // COMPOSICAO, in the order of the answer below. The exploded list has a single row, 0.
        QTest::addColumn<int>("Linha");
        QTest::addColumn<QString>("Janela");
        // The endpoint that the opened window must query; its first request is the one inspected.
        QTest::addColumn<std::string>("Caminho");
        QTest::addColumn<bool>("PeloMenu");
        QTest::addColumn<bool>("Explodida");
        QTest::newRow("insumo") << 0 << "TfrmDetalheInsumo" << CaminhoInsumos << false << false;
        QTest::newRow("sub-composição")
            << 1 << "TfrmDetalheComposicao" << CaminhoComposicao << false << false;
        QTest::newRow("insumo pelo menu") << 0 << "TfrmDetalheInsumo" << CaminhoInsumos << true << false;
        QTest::newRow("sub-composição pelo menu")
            << 1 << "TfrmDetalheComposicao" << CaminhoComposicao << true << false;
        QTest::newRow("explodida pelo menu") << 0 << "TfrmDetalheInsumo" << CaminhoInsumos << true << true;
    }
    void itemDaComposicaoAbreInsumoOuSubComposicao() {
        QFETCH(int, Linha);
        QFETCH(QString, Janela);
        QFETCH(std::string, Caminho);
        QFETCH(bool, PeloMenu);
        QFETCH(bool, Explodida);
        TJson R = TJson::object({{"success", true}, {"codigo", 87471}, {"nome", "ALVENARIA"}});
        R["itens"] = TJson::array({TJson::object({{"tipo", "INSUMO"},
                                                  {"codigo", "00370"},
                                                  {"nome", "CIMENTO"},
                                                  {"unidade", "KG"},
                                                  {"quantidade", 2},
                                                  {"preco_naodesonerado", 1}}),
                                   TJson::object({{"tipo", "COMPOSICAO"},
                                                  {"codigo", "88309"},
                                                  {"nome", "PEDREIRO"},
                                                  {"unidade", "H"},
                                                  {"quantidade", 1},
                                                  {"preco_naodesonerado", 3}})});
        Responder(CaminhoComposicao, TRespostaRoteirizada::Json(200, R.dump()));
        Responder(CaminhoInsumos,
                  TRespostaRoteirizada::Json(
                      200, Pagina(1, 1, 1, TJson::array({LinhaInsumo("00370", "CIMENTO", 1)}))));
        // This answer is needed just by the row that switches to the exploded tab.
        Responder("/api/desktop/composicao_explode.php",
                  TRespostaRoteirizada::Json(200, R"({"valor_total": 2, "insumos": [{"tipo":"INSUMO",
                      "codigo":"00370","nome":"CIMENTO","unidade":"KG","quantidade":2,"preco_unitario":1,
                      "valor_total":2}]})"));
        auto Janela1 = std::make_unique<TfrmDetalheComposicao>(nullptr);
        Janela1->CriarComponentes();
        Janela1->CarregarComposicao("87471", "PE", "NAO_DESONERADO", "2024-03-01");
        Janela1->show();
        QTableWidget* Grade = Janela1->grdItens;
        if (Explodida) {
            // Choosing the tab is what triggers the load, and the check comes right after it with
            // no wait, so the load has to be complete when setCurrentWidget returns.
            Janela1->pgDetalhes->setCurrentWidget(Janela1->tabExplodida);
            QVERIFY(Janela1->ExplodidaCarregada());
            Grade = Janela1->grdExplodida;
        }
        // The parent window has already queried CaminhoComposicao with the same state and date. In
        // the sub-composition rows its request would otherwise be the first one found below, and
        // would satisfy the checks even if the child had sent the wrong values.
        Servidor().LimparRequisicoes();
        Grade->setCurrentCell(Linha, 0);
        Grade->setFocus();
        // Must exist before the detail is opened, because the opening call returns only once the
        // modal window is closed. The short wait lets the window finish its pending work before
        // done(0) ends it. The cast relies on the detail windows being QDialogs.
        TFechadorModal Fechador([](QWidget* W) {
            QTest::qWait(50);
            QApplication::sendPostedEvents();
            static_cast<QDialog*>(W)->done(0);
        });
        if (PeloMenu) {
            // O mesmo texto da janela principal.
            auto* Abrir = Grade->findChild<QAction*>(QStringLiteral("acaoAbrirDetalhes"));
            QVERIFY(Abrir != nullptr);
            QCOMPARE(Abrir->text(), QStringLiteral("Abrir detalhes"));
            // Triggering the action directly runs the same command without showing the context
            // menu, whose popup would need its own handling.
            Abrir->trigger();
        } else {
            QTest::keyClick(Grade, Qt::Key_Return);
        }
        QCOMPARE(Fechador.Abertas, QStringList({Janela}));
        const auto Pedidos = Corpos(Caminho);
        QVERIFY(!Pedidos.empty());
        // The child must inherit the state and reference date of the parent. The empty default
        // turns a field absent from the request into a failed comparison.
        QCOMPARE(Pedidos.front().value("estado", ""), std::string("PE"));
        QCOMPARE(Pedidos.front().value("data_ref", ""), std::string("2024-03-01"));
        // Closing the child must leave the parent open.
        QVERIFY(Janela1->isVisible());
    }

    // Cada janela de detalhe aberta de outra fica um passo fixo adiante da dona, dentro da tela, com o
    // código na barra de título; a primeira, aberta de fora, fica centrada na tela.
    void detalheEmCascataComOCodigoNoTitulo() {
        // This one answer serves both compositions and carries code 87471 each time. The title
        // expected for the second window ends in 88309, so it has to come from the code requested,
        // not from the answer.
        TJson R = TJson::object({{"success", true}, {"codigo", 87471}, {"nome", "ALVENARIA"}});
        R["itens"] = TJson::array({TJson::object({{"tipo", "INSUMO"},
                                                  {"codigo", "00370"},
                                                  {"nome", "CIMENTO"},
                                                  {"unidade", "KG"},
                                                  {"quantidade", 2},
                                                  {"preco_naodesonerado", 1}}),
                                   TJson::object({{"tipo", "COMPOSICAO"},
                                                  {"codigo", "88309"},
                                                  {"nome", "PEDREIRO"},
                                                  {"unidade", "H"},
                                                  {"quantidade", 1},
                                                  {"preco_naodesonerado", 3}})});
        Responder(CaminhoComposicao, TRespostaRoteirizada::Json(200, R.dump()));
        Responder(CaminhoInsumos,
                  TRespostaRoteirizada::Json(
                      200, Pagina(1, 1, 1, TJson::array({LinhaInsumo("00370", "CIMENTO", 1)}))));
        // Title and frame are copied while the window is open, because the checks run after all
        // three have been closed.
        struct TVista {
            QString Titulo;
            QRect Moldura;
        };
        QList<TVista> Vistas;
        QStringList Abertas;
        // A QPointer becomes null when its widget is destroyed, so a later window that happens to
        // get the same address is not taken for one already seen.
        QList<QPointer<QWidget>> Vistos;
        // A composição abre a sub-composição, e esta, o insumo: três janelas, uma dentro da outra. A
        // próxima abre fora deste tique (o temporizador não dispara de novo dentro de si mesmo); depois
        // da terceira, fecha-se a janela modal do topo a cada tique.
        QTimer Vigia;
        Vigia.setInterval(20);
        // The timer keeps firing inside the nested modal loops, which is what lets one handler
        // follow all three windows. It captures local variables by reference, so it must not fire
        // after they are gone.
        connect(&Vigia, &QTimer::timeout, [&] {
            QWidget* W = QApplication::activeModalWidget();
            if (W == nullptr)
                return;
            // A window stays on top for several ticks but must be recorded once. With three
            // recorded, successive ticks close the insumo, then 88309, then 87471.
            if (Vistos.contains(QPointer<QWidget>(W))) {
                if (Vistas.size() == 3)
                    W->close();
                return;
            }
            Vistos << QPointer<QWidget>(W);
            Abertas << QString::fromLatin1(W->metaObject()->className());
            Vistas.append({W->windowTitle(), W->frameGeometry()});
            if (auto* C = dynamic_cast<TfrmDetalheComposicao*>(W); C != nullptr && Vistas.size() < 3) {
                // The size already counts the window just recorded. First window: size 1, so row
                // 1, the sub-composition 88309. Second window: size 2, so row 0, the insumo 00370.
                // The third is not a composition and opens nothing.
                const int Linha = Vistas.size() == 1 ? 1 : 0;
                // Passing C as context cancels the call if the window is destroyed before it runs.
                QTimer::singleShot(0, C, [C, Linha] {
                    C->grdItens->setCurrentCell(Linha, 0);
                    C->AbrirItem(C->grdItens);
                });
            }
        });
        Vigia.start();
        QWidget Dona;
        Dona.show();
        // Returns only after the whole chain of windows has closed, so the lists are complete from
        // here on.
        AbrirDetalheComposicao(&Dona, "87471", "PE", "NAO_DESONERADO", "2024-03-01");
        Vigia.stop();
        QCOMPARE(Abertas,
                 QStringList({"TfrmDetalheComposicao", "TfrmDetalheComposicao", "TfrmDetalheInsumo"}));
        // The indexes are valid because Abertas and Vistas grow together, and the comparison above
        // leaves the test unless there are exactly three names.
        QCOMPARE(Vistas[0].Titulo, QStringLiteral("Detalhamento da composição SINAPI - 87471"));
        QCOMPARE(Vistas[1].Titulo, QStringLiteral("Detalhamento da composição SINAPI - 88309"));
        QCOMPARE(Vistas[2].Titulo, QStringLiteral("Detalhamento do insumo SINAPI - 00370"));
        const QRect Tela = QGuiApplication::primaryScreen()->availableGeometry();
        // Centrar arredonda os dois centros: um ou dois pixels de diferença.
        QVERIFY((Vistas[0].Moldura.center() - Tela.center()).manhattanLength() <= 4);
        for (int I = 1; I < 3; ++I) {
            // Inside this loop D is the frame of the window that opened the current one, and it
            // hides the member D.
            const QRect& D = Vistas[I - 1].Moldura;
            const TPonto Esperado = PosicaoEmCascata({D.x(), D.y(), D.width(), D.height()},
                                                     Vistas[I].Moldura.width(), Vistas[I].Moldura.height(),
                                                     {Tela.x(), Tela.y(), Tela.width(), Tela.height()});
            QCOMPARE(Vistas[I].Moldura.topLeft(), QPoint(Esperado.X, Esperado.Y));
            // The expected position comes from the same rule the windows are meant to follow, so
            // equality alone would also hold if that rule returned the owner's own corner. This
            // check and the next one rule out a zero step and a corner off the screen.
            QVERIFY(Vistas[I].Moldura.topLeft() != D.topLeft());
            QVERIFY(Tela.contains(Vistas[I].Moldura.topLeft()));
        }
    }

    // By date: 2023-12, 2024-01, 2024-02. By value: 99 (December), 1234.5 (February), 10000
    // (January). Sorted as text, the months would come out December, February, January and the
    // prices February, January, December, so neither expected order can be reached by comparing
    // the displayed text.
    void historicoOrdenaPeloTitulo_data() {
        QTest::addColumn<bool>("Composicao");
        QTest::addColumn<int>("Coluna");
        QTest::addColumn<QStringList>("Crescente"); // meses na ordem esperada
        const QStringList PelaData{"Dezembro/2023", "Janeiro/2024", "Fevereiro/2024"};
        const QStringList PeloPreco{"Dezembro/2023", "Fevereiro/2024", "Janeiro/2024"};
        QTest::newRow("insumo, mês pela data") << false << 0 << PelaData;
        QTest::newRow("insumo, preço pelo valor") << false << 1 << PeloPreco;
        QTest::newRow("composição, mês pela data") << true << 0 << PelaData;
        QTest::newRow("composição, preço pelo valor") << true << 1 << PeloPreco;
    }
    // The service sends February, December, January, which matches none of the expected orders,
    // ascending or descending. Rows left as they arrived therefore cannot pass.
    void historicoOrdenaPeloTitulo() {
        QFETCH(bool, Composicao);
        QFETCH(int, Coluna);
        QFETCH(QStringList, Crescente);
        // Em texto, "R$ 1.234,50" < "R$ 10.000,00" < "R$ 99,00" e "Dezembro" < "Fevereiro" < "Janeiro".
        Responder("/api/desktop/historico.php",
                  TRespostaRoteirizada::Json(200, R"({"success":true,"historico":[
                      {"data":"2024-02-01","preco_desonerado":1234.5,"preco_naodesonerado":1},
                      {"data":"2023-12-01","preco_desonerado":99,"preco_naodesonerado":2},
                      {"data":"2024-01-01","preco_desonerado":10000,"preco_naodesonerado":3}]})"));
        // The common base lets both kinds of window share the checks below. Ownership is taken
        // right after construction, so a failed check that leaves the test early still frees the
        // window; the other three pointers refer to widgets of that window.
        std::unique_ptr<QDialog> Janela;
        QTableWidget* Grade = nullptr;
        QTabWidget* Abas = nullptr;
        QWidget* AbaHistorico = nullptr;
        if (Composicao) {
            Responder(CaminhoComposicao,
                      TRespostaRoteirizada::Json(
                          200, R"({"success":true,"codigo":87292,"nome":"ALVENARIA","itens":[]})"));
            auto* J = new TfrmDetalheComposicao(nullptr);
            Janela.reset(J);
            J->CriarComponentes();
            J->CarregarComposicao("87292", "SP", "NAO_DESONERADO", "2024-03-01");
            Grade = J->grdHistorico;
            Abas = J->pgDetalhes;
            AbaHistorico = J->tabHistorico;
        } else {
            Responder(CaminhoInsumos,
                      TRespostaRoteirizada::Json(
                          200, Pagina(1, 1, 1, TJson::array({LinhaInsumo("00370", "CIMENTO", 1)}))));
            auto* J = new TfrmDetalheInsumo(nullptr);
            Janela.reset(J);
            J->CriarComponentes();
            J->CarregarInsumo("00370", "SP", "NAO_DESONERADO", "2024-03-01");
            Grade = J->grdHistorico;
            Abas = J->pgDetalhes;
            AbaHistorico = J->tabHistorico;
        }
        Janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(Janela.get()));
        Abas->setCurrentWidget(AbaHistorico);
        QCoreApplication::processEvents();
        // Confirms that the history has arrived before the clicks, since sorting an empty grid
        // would prove nothing about the order.
        QCOMPARE(Grade->rowCount(), 3);
        Servidor().LimparRequisicoes();

        QHeaderView* Titulos = Grade->horizontalHeader();
        const auto Clicar = [&] {
            QTest::mouseClick(Titulos->viewport(), Qt::LeftButton, {},
                              QPoint(Titulos->sectionViewportPosition(Coluna) + 10, Titulos->height() / 2));
        };
        Clicar();
        QCOMPARE(TextosColuna(Grade, 0), Crescente);
        QVERIFY(Titulos->isSortIndicatorShown());
        QCOMPARE(Titulos->sortIndicatorSection(), Coluna);
        Clicar();
        QCOMPARE(TextosColuna(Grade, 0), QStringList(Crescente.rbegin(), Crescente.rend()));
        QVERIFY(Servidor().Requisicoes().empty());
    }

    // Captura para uma pessoa olhar: a janela do insumo aberta sobre a da composição.
    void capturaDaComposicaoParaOInsumo() {
        TJson R = TJson::object({{"success", true},
                                 {"codigo", 87471},
                                 {"nome", "ALVENARIA DE VEDAÇÃO DE BLOCOS CERÂMICOS FURADOS NA HORIZONTAL"},
                                 {"unidade", "M2"}});
        R["itens"] = TJson::array({TJson::object({{"tipo", "INSUMO"},
                                                  {"codigo", "00370"},
                                                  {"nome", "CIMENTO PORTLAND COMPOSTO CP II-32"},
                                                  {"unidade", "KG"},
                                                  {"quantidade", 2.5},
                                                  {"preco_naodesonerado", 0.89}}),
                                   TJson::object({{"tipo", "COMPOSICAO"},
                                                  {"codigo", "88309"},
                                                  {"nome", "PEDREIRO COM ENCARGOS COMPLEMENTARES"},
                                                  {"unidade", "H"},
                                                  {"quantidade", 0.8},
                                                  {"preco_naodesonerado", 31.2}})});
        Responder(CaminhoComposicao, TRespostaRoteirizada::Json(200, R.dump()));
        Responder(CaminhoInsumos,
                  TRespostaRoteirizada::Json(
                      200, Pagina(1, 1, 1,
                                  TJson::array(
                                      {LinhaInsumo("00370", "CIMENTO PORTLAND COMPOSTO CP II-32", 0.89)}))));
        TfrmDetalheComposicao Composicao(nullptr);
        Composicao.CriarComponentes();
        Composicao.CarregarComposicao("87471", "SP", "NAO_DESONERADO", "2024-03-01");
        // Placed at the corner so that the second window, moved to (120, 90), covers part of this
        // one and leaves its top and left edges in view.
        Composicao.move(0, 0);
        Composicao.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Composicao));
        Composicao.grdItens->setCurrentCell(0, 1);
        QImage Quadro;
        TFechadorModal Fechador([&](QWidget* Insumo) {
            QTest::qWait(50);
            QApplication::sendPostedEvents();
            // As duas janelas como aparecem na tela: a do insumo por cima, deslocada da outra.
            Insumo->move(120, 90);
            // Lets the move take effect before the geometries are read.
            QCoreApplication::processEvents();
            // The smallest rectangle, in screen coordinates, that holds both frames. Subtracting
            // its top left corner converts a screen position into a position in the image.
            const QRect Area = Composicao.frameGeometry().united(Insumo->frameGeometry());
            Quadro = QImage(Area.size(), QImage::Format_RGB32);
            // A new QImage has undefined pixels, so the background must be painted first. The grey
            // also shows where the window frames would be: grab() captures the contents without
            // the frame, hence geometry() for the drawing positions.
            Quadro.fill(Qt::darkGray);
            QPainter P(&Quadro);
            P.drawPixmap(Composicao.geometry().topLeft() - Area.topLeft(), Composicao.grab());
            P.drawPixmap(Insumo->geometry().topLeft() - Area.topLeft(), Insumo->grab());
            // Finishes painting before the dialog is ended, so the image is no longer held by a
            // painter when the test goes on to use it.
            P.end();
            static_cast<QDialog*>(Insumo)->done(0);
        });
        // Como o mouse de verdade: o clique marca a célula, o segundo clique vira duplo.
        const QPoint Celula = Composicao.grdItens->visualItemRect(Composicao.grdItens->item(0, 1)).center();
        // visualItemRect gives viewport coordinates, so the clicks are sent to the viewport and
        // not to the table itself.
        QTest::mouseClick(Composicao.grdItens->viewport(), Qt::LeftButton, {}, Celula);
        QTest::mouseDClick(Composicao.grdItens->viewport(), Qt::LeftButton, {}, Celula);
        QCOMPARE(Fechador.Abertas, QStringList({"TfrmDetalheInsumo"}));
        // The double click returns after the modal window closes, so the image must have been
        // filled by the handler by now.
        QVERIFY(!Quadro.isNull());
        // The variable must name an existing folder: an empty one would make the path relative to
        // the current directory, and save() does not create folders but returns false.
        const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
        QVERIFY(!Pasta.isEmpty());
        QVERIFY(Quadro.save(QDir(Pasta).filePath(QStringLiteral("composicao-para-insumo.png"))));
    }

    void escNaoFechaOAcessoEEnterNaoFechaOInsumo() {
        TfrmLogin Login;
        Login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Login));
        // By default a QDialog rejects itself on Escape, so staying visible shows that the login
        // window overrides this. Rejected is also the initial result, so the second check just
        // confirms that the key did not accept the dialog.
        QTest::keyClick(&Login, Qt::Key_Escape);
        QVERIFY(Login.isVisible());
        QCOMPARE(Login.result(), int(QDialog::Rejected));

        TfrmDetalheInsumo Insumo(nullptr);
        Insumo.CriarComponentes();
        Insumo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Insumo));
        // With the close button focused, Enter sent to a QDialog would normally click it as the
        // default button. The key goes to the window itself to exercise that path.
        Insumo.btnFechar->setFocus();
        QTest::keyClick(&Insumo, Qt::Key_Return);
        QVERIFY(Insumo.isVisible());
        // The counterpart: with no query running, Escape must still close the detail window.
        QTest::keyClick(&Insumo, Qt::Key_Escape);
        QVERIFY(!Insumo.isVisible());
    }
};

// Returns the result of qExec, which is zero when no test failed. The arguments are passed on, so
// the command line can select individual tests or rows.
int ExecutarTesteNavegacao(int argc, char** argv) {
    TesteNavegacao T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteNavegacao.moc"
