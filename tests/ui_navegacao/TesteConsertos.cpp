// Consertos do que o usuário sente, com as janelas reais: listas de páginas, largura arrastada, totais
// absurdos, preferências que não se leem, endereços do navegador, gráfico nítido, caixas em texto simples,
// erro inesperado ao abrir um detalhe e Esc durante uma consulta.
#include "Apoio.h"

#include "config/uConfiguracoes.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/comum/uGraficoHistorico.h"
#include "ui/comum/uLeituraConfiguracoes.h"
#include "ui/configuracoes/uConfiguracoes.h"
#include "ui/inicio/uLogin.h"
#include "ui/insumo/uDetalheInsumo.h"
#include "ui/principal/uPrincipal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

namespace {

const std::string CaminhoHistorico = "/api/desktop/historico.php";

TJson LinhasInsumo(int N) {
    TJson L = TJson::array();
    for (int I = 0; I < N; ++I)
        L.push_back(LinhaInsumo(std::to_string(10000 + I), "Insumo " + std::to_string(I), 10 + I));
    return L;
}

// Caixas roteirizadas cuja primeira mensagem lança: uma falha inesperada no meio da carga de uma janela.
class TDialogosQueFalham final : public IDialogos {
public:
    std::vector<TDialogoGravado> Gravados;
    bool Lancou = false;
    void Mensagem(QWidget*, TTipoMensagem Tipo, const QString& Titulo, const QString& Texto) override {
        if (!Lancou) {
            Lancou = true;
            throw std::runtime_error("Falha inesperada ao montar a janela.");
        }
        Gravados.push_back({TDialogoGravado::TTipo::Mensagem, Tipo, Titulo, Texto, false});
    }
    bool Confirmar(QWidget*, const QString&, bool) override { return false; }
    bool AbrirEndereco(const QString&) override { return false; }
};

int JanelasDeDetalhe() {
    int N = 0;
    for (QWidget* W : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmDetalheInsumo*>(W) || qobject_cast<TfrmDetalheComposicao*>(W))
            ++N;
    return N;
}

} // namespace

class TesteConsertos : public QObject {
    Q_OBJECT
    TDialogosRoteirizados* D = nullptr;

private slots:
    void init() { D = PrepararCaso(); }
    void cleanup() { EncerrarCaso(); }

    // ---- Listas de páginas ----

    void listaDePaginasEsvaziadaAoAbandonarAConsulta_data() {
        QTest::addColumn<bool>("PeloEstado");
        QTest::newRow("troca de estado") << true;
        QTest::newRow("preferências salvas com BR") << false;
    }
    void listaDePaginasEsvaziadaAoAbandonarAConsulta() {
        QFETCH(bool, PeloEstado);
        GravarPreferencias(PreferenciasSemCarga("SP"));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 3, 60, LinhasInsumo(2))));
        Responder(CaminhoComposicoes,
                  TRespostaRoteirizada::Json(
                      200, Pagina(1, 3, 60, TJson::array({LinhaComposicao("87471", "Alvenaria", 80)}))));
        TfrmPrincipal W;
        W.edPesquisa->setText(QStringLiteral("cimento"));
        W.btnPesquisarClick();
        W.edPesquisaComposicao->setText(QStringLiteral("alvenaria"));
        W.btnPesquisarComposicaoClick();
        QCOMPARE(W.cbPaginaComposicoes->count(), 3);
        QVERIFY(W.cbPaginaComposicoes->isEnabled());

        if (PeloEstado) {
            W.cbEstado->setCurrentIndex(19); // RJ
            // As duas consultas foram abandonadas.
            QCOMPARE(W.cbPaginaInsumos->count(), 0);
            QVERIFY(!W.cbPaginaInsumos->isEnabled());
        } else {
            TFechadorModal Fechador([](QWidget* J) {
                auto* P = qobject_cast<TfrmConfiguracoes*>(J);
                QVERIFY(P);
                P->cbEstado->setCurrentIndex(0); // média nacional
                QTest::mouseClick(P->btnSalvar, Qt::LeftButton);
            });
            QTest::mouseClick(W.btnConfiguracoes, Qt::LeftButton);
            QCOMPARE(Fechador.Abertas, QStringList({"TfrmConfiguracoes"}));
            QVERIFY(!W.ConsultaComposicoes().Definida);
        }
        // Nenhuma página a oferecer de uma consulta que não existe mais.
        QCOMPARE(W.cbPaginaComposicoes->count(), 0);
        QVERIFY(!W.cbPaginaComposicoes->isEnabled());
    }

    void escolherDeNovoAPaginaMostradaDepoisDeUmaFalha() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 3, 60, LinhasInsumo(2))));
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowActive(&W));
        W.edPesquisa->setText(QStringLiteral("cimento"));
        W.btnPesquisarClick();
        QComboBox* Lista = W.cbPaginaInsumos;

        // O usuário escolhe a página 2 pelo teclado e o serviço falha: a lista fica mostrando "2".
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(503, R"({"message":"Serviço em manutenção"})"));
        Lista->setFocus();
        QTest::keyClick(Lista, Qt::Key_Down);
        QCOMPARE(D->Textos(), QStringList({"Serviço em manutenção"}));
        QCOMPARE(Lista->currentText(), QStringLiteral("2"));
        QCOMPARE(W.lblPaginacao->text(), QStringLiteral("Página 1 de 3 | 60 resultados"));

        // Escolher de novo o "2" mostrado, na lista aberta, consulta de novo.
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(2, 3, 60, LinhasInsumo(2))));
        Servidor().LimparRequisicoes();
        Lista->showPopup();
        QTRY_VERIFY(Lista->view()->isVisible());
        Lista->view()->setCurrentIndex(Lista->model()->index(1, 0));
        QTest::keyClick(Lista->view(), Qt::Key_Return);
        const auto Pedidos = Corpos(CaminhoInsumos);
        QCOMPARE(Pedidos.size(), std::size_t(1));
        QCOMPARE(Pedidos[0].value("pagina", 0), 2);
        QCOMPARE(W.lblPaginacao->text(), QStringLiteral("Página 2 de 3 | 60 resultados"));
    }

    // ---- Largura da descrição ----

    void larguraArrastadaSobreviveAUmaPaginaNova() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 2, 42, LinhasInsumo(2))));
        TfrmPrincipal W;
        W.resize(1300, 720);
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        W.edPesquisa->setText(QStringLiteral("cimento"));
        W.btnPesquisarClick();
        QTest::qWait(20);
        QTableWidget* Grade = W.grdInsumos;
        const int LarguraUtil = Grade->viewport()->width();
        const int Esticada = Grade->columnWidth(1);
        QVERIFY(Esticada != 200);

        // O arrasto do usuário passa pelo mesmo redimensionamento da seção.
        Grade->horizontalHeader()->resizeSection(1, 200);
        // Página nova com 40 linhas: a barra de rolagem aparece e a área útil encolhe.
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(2, 2, 42, LinhasInsumo(40))));
        W.btnProximaClick();
        // A barra aparece no layout adiado da grade: sob carga, pode levar mais que uns milissegundos.
        QTRY_VERIFY(Grade->viewport()->width() < LarguraUtil);
        QTest::qWait(50);
        QCOMPARE(Grade->columnWidth(1), 200);

        // Só o redimensionamento da janela estica de novo.
        W.resize(1400, 720);
        QTRY_VERIFY(Grade->columnWidth(1) > 200);
    }

    // ---- Totais absurdos ----

    void totalDePaginasAbsurdoEFalhaDaConsulta_data() {
        QTest::addColumn<long long>("Total");
        QTest::newRow("acima de 100 000") << 100001LL;
        QTest::newRow("abaixo de 0") << -1LL;
    }
    void totalDePaginasAbsurdoEFalhaDaConsulta() {
        QFETCH(long long, Total);
        GravarPreferencias(PreferenciasSemCarga("SP"));
        TJson R = TJson::parse(Pagina(1, 1, 2, LinhasInsumo(2)));
        R["total_paginas"] = Total;
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, R.dump()));
        TfrmPrincipal W;
        W.edPesquisa->setText(QStringLiteral("cimento"));
        W.btnPesquisarClick();
        QCOMPARE(D->Textos(), QStringList({"A resposta da API não contém uma lista válida de insumos."}));
        QCOMPARE(W.lblCacheInsumos->text(), QStringLiteral("Falha na consulta à API"));
        QCOMPARE(W.grdInsumos->rowCount(), 0);
        QVERIFY(W.cbPaginaInsumos->count() <= 1);
        QVERIFY(W.btnPesquisar->isEnabled());
    }

    // ---- Preferências que não se leem ----

    void releituraQueFalhaDepoisDeSalvarMantemAsAnteriores() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        TfrmPrincipal W;
        const QString Arquivo = QString::fromStdString(ArquivoConfiguracoes());
        TFechadorModal Fechador([&Arquivo](QWidget* J) {
            auto* P = qobject_cast<TfrmConfiguracoes*>(J);
            QVERIFY(P);
            P->cbEstado->setCurrentIndex(19); // RJ
            QTest::mouseClick(P->btnSalvar, Qt::LeftButton);
            // Salvas; em seguida o arquivo some e uma pasta toma o lugar dele: a releitura falha.
            QVERIFY(QFile::remove(Arquivo));
            QVERIFY(QDir().mkpath(Arquivo));
        });
        QTest::mouseClick(W.btnConfiguracoes, Qt::LeftButton);
        QCOMPARE(Fechador.Abertas, QStringList({"TfrmConfiguracoes"}));
        QCOMPARE(D->Gravados.size(), std::size_t(1));
        QVERIFY(D->Gravados[0].TipoMensagem == TTipoMensagem::Erro);
        // Valem as de antes: o estado na janela e nas preferências em uso segue SP.
        QCOMPARE(W.Config().Estado, std::string("SP"));
        QCOMPARE(W.EstadoSelecionado(), std::string("SP"));
        QVERIFY(Servidor().RequisicoesPara(CaminhoInsumos).empty());
    }

    void preferenciasIlegiveisAoAbrirOAcessoMostramOErro() {
        // Uma pasta no lugar do arquivo de preferências: ele existe e não se lê.
        QVERIFY(QDir().mkpath(QString::fromStdString(ArquivoConfiguracoes())));
        TfrmLogin Login;
        // Antes de qualquer tecla: a caixa já apareceu.
        QCOMPARE(D->Gravados.size(), std::size_t(1));
        QVERIFY(Login.edEmail->text().isEmpty());
        // A mesma caixa que as outras janelas mostram para a mesma falha.
        CarregarConfiguracoesNaJanela(nullptr);
        QCOMPARE(D->Gravados.size(), std::size_t(2));
        QVERIFY(D->Gravados[0].TipoMensagem == TTipoMensagem::Erro);
        QVERIFY(D->Gravados[1].TipoMensagem == TTipoMensagem::Erro);
        QCOMPARE(D->Gravados[0].Titulo, D->Gravados[1].Titulo);
        QCOMPARE(D->Gravados[0].Texto, D->Gravados[1].Texto);
        QVERIFY(!D->Gravados[0].Texto.isEmpty());
    }

    // ---- Endereços para o navegador ----

    void enderecoDoNavegador_data() {
        QTest::addColumn<QString>("Endereco");
        QTest::addColumn<QString>("Aberto"); // vazio: recusado, o navegador nem é chamado
        QTest::newRow("branco no download") << "https://exemplo.com.br/downloads/tabela sinapi 2024.xlsx"
                                            << "https://exemplo.com.br/downloads/tabela%20sinapi%202024.xlsx";
        QTest::newRow("brancos em volta") << "  http://exemplo.com.br/a  "
                                          << "http://exemplo.com.br/a";
        QTest::newRow("já codificado") << "https://exemplo.com.br/a%20b"
                                       << "https://exemplo.com.br/a%20b";
        QTest::newRow("esquema em maiúsculas") << "HTTPS://exemplo.com.br/x"
                                               << "https://exemplo.com.br/x";
        QTest::newRow("arquivo local") << "file:///etc/passwd" << QString();
        QTest::newRow("javascript") << "javascript:alert(1)" << QString();
        QTest::newRow("ftp") << "ftp://exemplo.com.br/a" << QString();
        QTest::newRow("sem host") << "https:///caminho" << QString();
        QTest::newRow("sem esquema") << "exemplo.com.br/a b" << QString();
        QTest::newRow("vazio") << QString() << QString();
    }
    void enderecoDoNavegador() {
        QFETCH(QString, Endereco);
        QFETCH(QString, Aberto);
        const bool Abriu = AbrirNavegadorSeguro(Endereco);
        QCOMPARE(Abriu, !Aberto.isEmpty());
        if (Aberto.isEmpty()) {
            QVERIFY(D->Gravados.empty());
        } else {
            QCOMPARE(D->Gravados.size(), std::size_t(1));
            QCOMPARE(D->Gravados[0].Texto, Aberto);
        }
    }

    // ---- Gráfico ----

    void linhaDaGradeDoGraficoNitida() {
        std::vector<THistoricoPreco> Pontos;
        for (int M = 1; M <= 6; ++M) {
            THistoricoPreco P;
            P.Data = "2024-0" + std::to_string(M) + "-01";
            P.Rotulo = "0" + std::to_string(M) + "/2024";
            P.TemDesonerado = P.TemNaoDesonerado = true;
            P.PrecoDesonerado = 100 + 7 * M;
            P.PrecoNaoDesonerado = 120 + 5 * M;
            Pontos.push_back(P);
        }
        TGraficoHistorico G(TVarianteGrafico::Insumo, &Pontos);
        G.resize(800, 275);
        const QImage Imagem = G.grab().toImage();
        QCOMPARE(Imagem.devicePixelRatio(), 1.0);
        // A primeira linha horizontal de 1 pixel com cor própria e comprida: uma linha da grade.
        const std::vector<TPrimitiva> Primitivas = G.Primitivas();
        const TPrimitiva* Grade = nullptr;
        for (const TPrimitiva& P : Primitivas)
            if (P.Tipo == TTipoPrimitiva::Linha && P.LarguraCaneta == 1 && P.Y1 == P.Y2 &&
                P.X2 - P.X1 > 100 && !P.Cor.CinzaSistema) {
                Grade = &P;
                break;
            }
        QVERIFY(Grade != nullptr);
        const QColor Esperada(Grade->Cor.R, Grade->Cor.G, Grade->Cor.B);
        // Perto da ponta esquerda, longe das séries: o pixel da linha tem a cor exata, sem meio-tom.
        const QColor Vista = Imagem.pixelColor(Grade->X1 + 3, Grade->Y1);
        QCOMPARE(Vista.name(), Esperada.name());
        QVERIFY(Imagem.pixelColor(Grade->X1 + 3, Grade->Y1 - 1).name() != Esperada.name());
    }

    // ---- Caixas de mensagem ----

    // O texto do serviço aparece como chegou, e cada caixa com o seu ícone: a comum, nenhum.
    void caixasMostramTextoDoServicoComoTextoSimples_data() {
        QTest::addColumn<int>("Caixa");
        QTest::addColumn<int>("Icone");
        QTest::newRow("mensagem") << 0 << int(QMessageBox::NoIcon);
        QTest::newRow("erro") << 1 << int(QMessageBox::Critical);
        QTest::newRow("pergunta") << 2 << int(QMessageBox::Question);
    }
    void caixasMostramTextoDoServicoComoTextoSimples() {
        QFETCH(int, Caixa);
        QFETCH(int, Icone);
        InstalarDialogos(nullptr); // as caixas de verdade
        const QString Texto = QStringLiteral("<b>Fora do ar</b>");
        Qt::TextFormat Formato = Qt::RichText;
        int IconeVisto = -1;
        QString Mostrado;
        TFechadorModal Fechador([&](QWidget* J) {
            auto* Aberta = qobject_cast<QMessageBox*>(J);
            QVERIFY(Aberta);
            Formato = Aberta->textFormat();
            IconeVisto = int(Aberta->icon());
            if (const auto* Rotulo = Aberta->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                Mostrado = Rotulo->text();
            Aberta->done(QMessageBox::No);
        });
        if (Caixa == 0)
            MostrarMensagem(nullptr, Texto);
        else if (Caixa == 1)
            MostrarErro(nullptr, QStringLiteral("Consulta"), Texto);
        else
            QVERIFY(!Perguntar(nullptr, Texto));
        QCOMPARE(Fechador.Abertas, QStringList({"QMessageBox"}));
        QCOMPARE(Formato, Qt::PlainText);
        QCOMPARE(Mostrado, Texto);
        QCOMPARE(IconeVisto, Icone);
    }

    // ---- Detalhes ----

    void erroInesperadoAoAbrirUmDetalheVaiNumaCaixa_data() {
        QTest::addColumn<bool>("Composicao");
        QTest::newRow("insumo") << false;
        QTest::newRow("composição") << true;
    }
    void erroInesperadoAoAbrirUmDetalheVaiNumaCaixa() {
        QFETCH(bool, Composicao);
        // A consulta falha e a caixa dessa falha lança: o erro inesperado no meio da carga.
        Responder(Composicao ? CaminhoComposicao : CaminhoInsumos,
                  TRespostaRoteirizada::Json(404, R"({"message":"Não encontrado."})"));
        auto Falhas = std::make_unique<TDialogosQueFalham>();
        TDialogosQueFalham* F = Falhas.get();
        InstalarDialogos(std::move(Falhas));
        TFechadorModal Fechador;
        try {
            if (Composicao)
                AbrirDetalheComposicao(nullptr, "87292", "SP", "NAO_DESONERADO", "2024-03-01");
            else
                AbrirDetalheInsumo(nullptr, "00370", "SP", "NAO_DESONERADO", "2024-03-01");
        } catch (const std::exception& Erro) {
            QFAIL(Erro.what());
        }
        QVERIFY(F->Lancou);
        QCOMPARE(F->Gravados.size(), std::size_t(1));
        QVERIFY(F->Gravados[0].TipoMensagem == TTipoMensagem::Erro);
        QCOMPARE(F->Gravados[0].Titulo, QStringLiteral("Consulta"));
        QCOMPARE(F->Gravados[0].Texto, QStringLiteral("Falha inesperada ao montar a janela."));
        // A janela não chegou a abrir e já foi liberada.
        QVERIFY(Fechador.Abertas.isEmpty());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(JanelasDeDetalhe(), 0);
    }

    void escNuncaFechaODetalheDuranteUmaConsulta_data() {
        QTest::addColumn<bool>("Composicao");
        QTest::newRow("insumo") << false;
        QTest::newRow("composição") << true;
    }
    void escNuncaFechaODetalheDuranteUmaConsulta() {
        QFETCH(bool, Composicao);
        Responder(CaminhoHistorico, TRespostaRoteirizada::Json(200, R"({"success":true,"historico":[]})"));
        std::unique_ptr<QDialog> Janela;
        std::function<void()> ConsultarHistorico;
        if (Composicao) {
            Responder(CaminhoComposicao,
                      TRespostaRoteirizada::Json(
                          200, R"({"success":true,"codigo":87292,"nome":"ALVENARIA","itens":[]})"));
            auto* J = new TfrmDetalheComposicao(nullptr);
            Janela.reset(J);
            J->CriarComponentes();
            J->CarregarComposicao("87292", "SP", "NAO_DESONERADO", "2024-03-01");
            ConsultarHistorico = [J] { J->CarregarHistorico(); };
        } else {
            Responder(CaminhoInsumos,
                      TRespostaRoteirizada::Json(
                          200, Pagina(1, 1, 1, TJson::array({LinhaInsumo("00370", "CIMENTO", 1)}))));
            auto* J = new TfrmDetalheInsumo(nullptr);
            Janela.reset(J);
            J->CriarComponentes();
            J->CarregarInsumo("00370", "SP", "NAO_DESONERADO", "2024-03-01");
            ConsultarHistorico = [J] { J->CarregarHistorico(); };
        }
        Janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(Janela.get()));
        // A primeira carga usa o histórico pedido junto na abertura, sem espera; a segunda vai ao serviço.
        ConsultarHistorico();
        Servidor().LimparRequisicoes();
        // A segunda resposta goteja: a espera chega ao laço local, que entrega o Esc com a consulta em
        // curso (pronta em microssegundos, ela voltaria antes).
        const std::string HistoricoVazio = R"({"success":true,"historico":[]})";
        Responder(CaminhoHistorico, TRespostaRoteirizada::JsonGotejado(200, HistoricoVazio, 2));
        // O Esc chega enquanto a consulta do histórico processa os eventos pendentes.
        bool Chegou = false;
        QTimer::singleShot(0, Janela.get(), [&] {
            Chegou = true;
            QTest::keyClick(Janela.get(), Qt::Key_Escape);
        });
        ConsultarHistorico();
        QVERIFY(Chegou);
        QVERIFY(Janela->isVisible());
        QCOMPARE(Servidor().RequisicoesPara(CaminhoHistorico).size(), std::size_t(1));
        // Terminada a consulta, o Esc fecha.
        QTest::keyClick(Janela.get(), Qt::Key_Escape);
        QVERIFY(!Janela->isVisible());
        Responder(CaminhoHistorico, TRespostaRoteirizada::Json(200, HistoricoVazio));
    }
};

int ExecutarTesteConsertos(int argc, char** argv) {
    TesteConsertos T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteConsertos.moc"
