// Navegação com as janelas reais: ordenar pelo título, abrir os itens da composição, teclas.
#include "Apoio.h"

#include "ui/uDetalheComposicao.h"
#include "ui/uDetalheInsumo.h"
#include "ui/uFontes.h"
#include "ui/uLogin.h"
#include "ui/uPrincipal.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

class TesteNavegacao : public QObject {
    Q_OBJECT
    TDialogosRoteirizados* D = nullptr;

private slots:
    void init() { D = PrepararCaso(); }
    void cleanup() { EncerrarCaso(); }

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
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 2, 6, Linhas)));
        TfrmPrincipal W;
        W.show();
        W.edPesquisa->setText(QStringLiteral("x"));
        W.btnPesquisarClick();
        Servidor().LimparRequisicoes();
        QHeaderView* Titulos = W.grdInsumos->horizontalHeader();
        const auto Clicar = [&] {
            QTest::mouseClick(Titulos->viewport(), Qt::LeftButton, {},
                              QPoint(Titulos->sectionViewportPosition(Coluna) + 10, Titulos->height() / 2));
        };
        Clicar();
        QCOMPARE(TextosColuna(W.grdInsumos, 0), Crescente);
        QVERIFY(Titulos->isSortIndicatorShown());
        QCOMPARE(Titulos->sortIndicatorSection(), Coluna);
        Clicar();
        QStringList Decrescente(Crescente.rbegin(), Crescente.rend());
        QCOMPARE(TextosColuna(W.grdInsumos, 0), Decrescente);
        QVERIFY(Servidor().Requisicoes().empty());

        // Página nova: na ordem do serviço, sem indicador.
        W.btnProximaClick();
        QCOMPARE(TextosColuna(W.grdInsumos, 0), QStringList({"00001", "00002", "00003"}));
        QVERIFY(!Titulos->isSortIndicatorShown());
    }

    void itemDaComposicaoAbreInsumoOuSubComposicao_data() {
        QTest::addColumn<int>("Linha");
        QTest::addColumn<QString>("Janela");
        QTest::addColumn<std::string>("Caminho");
        QTest::newRow("insumo") << 0 << "TfrmDetalheInsumo" << CaminhoInsumos;
        QTest::newRow("sub-composição") << 1 << "TfrmDetalheComposicao" << CaminhoComposicao;
    }
    void itemDaComposicaoAbreInsumoOuSubComposicao() {
        QFETCH(int, Linha);
        QFETCH(QString, Janela);
        QFETCH(std::string, Caminho);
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
        auto Janela1 = std::make_unique<TfrmDetalheComposicao>(nullptr);
        Janela1->CriarComponentes();
        Janela1->CarregarComposicao("87471", "PE", "NAO_DESONERADO", "2024-03-01");
        Janela1->show();
        Servidor().LimparRequisicoes();
        Janela1->grdItens->setCurrentCell(Linha, 0);
        Janela1->grdItens->setFocus();
        TFechadorModal Fechador([](QWidget* W) {
            QTest::qWait(50);
            QApplication::sendPostedEvents();
            static_cast<QDialog*>(W)->done(0);
        });
        QTest::keyClick(Janela1->grdItens, Qt::Key_Return);
        QCOMPARE(Fechador.Abertas, QStringList({Janela}));
        const auto Pedidos = Corpos(Caminho);
        QVERIFY(!Pedidos.empty());
        QCOMPARE(Pedidos.front().value("estado", ""), std::string("PE"));
        QCOMPARE(Pedidos.front().value("data_ref", ""), std::string("2024-03-01"));
        QVERIFY(Janela1->isVisible());
    }

    void escNaoFechaOAcessoEEnterNaoFechaOInsumo() {
        TfrmLogin Login;
        Login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Login));
        QTest::keyClick(&Login, Qt::Key_Escape);
        QVERIFY(Login.isVisible());
        QCOMPARE(Login.result(), int(QDialog::Rejected));

        TfrmDetalheInsumo Insumo(nullptr);
        Insumo.CriarComponentes();
        Insumo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Insumo));
        Insumo.btnFechar->setFocus();
        QTest::keyClick(&Insumo, Qt::Key_Return);
        QVERIFY(Insumo.isVisible());
        QTest::keyClick(&Insumo, Qt::Key_Escape);
        QVERIFY(!Insumo.isVisible());
    }
};

int main(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
    RegistrarFonteSubstituta();
    TesteNavegacao T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteNavegacao.moc"
