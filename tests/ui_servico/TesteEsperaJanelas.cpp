// A janela principal diante de uma resposta parada: a chamada espera fora da thread da interface, a
// janela segue viva (temporizador, pintura do texto de ocupado), a entrada do usuário não começa outra
// consulta e um pedido de fechar só vale depois que a chamada termina.

#include "Apoio.h"
#include "api/uApiCliente.h"
#include "ui/comum/uEspera.h"
#include "ui/principal/uPrincipal.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {

// Conta as pinturas de um botão enquanto ele mostra um texto.
class TPinturasComTexto : public QObject {
public:
    TPinturasComTexto(QPushButton* Botao, QString Texto) : FBotao(Botao), FTexto(std::move(Texto)) {
        Botao->installEventFilter(this);
    }
    int Pinturas = 0;

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override {
        if (Objeto == FBotao && Evento->type() == QEvent::Paint && FBotao->text() == FTexto)
            ++Pinturas;
        return false;
    }

private:
    QPushButton* FBotao;
    QString FTexto;
};

} // namespace

class TesteEsperaJanelas : public QObject {
    Q_OBJECT

private slots:
    void init() {
        Dialogos_ = PrepararCaso();
        // A resposta parada termina pelo tempo de leitura, encurtado pela costura.
        DefinirTempoParaTestes(1200);
    }
    void cleanup() {
        DefinirTempoParaTestes(0);
        EncerrarCaso();
    }

    void pesquisaParadaNaoCongelaAJanela() {
        TConfiguracoes C = PreferenciasSemCarga();
        C.ConfirmarAoSair = false;
        GravarPreferencias(C);
        QPointer<TfrmPrincipal> W = new TfrmPrincipal;
        W->setAttribute(Qt::WA_DeleteOnClose);
        W->show();
        QVERIFY(QTest::qWaitForWindowExposed(W.data()));
        TRespostaRoteirizada Parada;
        Parada.Modo = TRespostaRoteirizada::TModo::Parar;
        Responder(CaminhoInsumos, Parada);
        Servidor().LimparRequisicoes();
        Dialogos_->Limpar();
        W->edPesquisa->setText(QStringLiteral("cimento"));

        // Temporizador de 20 ms: numa janela congelada haveria um só intervalo do tamanho da espera.
        int Disparos = 0;
        qint64 MaiorIntervalo = 0;
        QElapsedTimer Relogio;
        QTimer Temporizador;
        Temporizador.setInterval(20);
        QObject::connect(&Temporizador, &QTimer::timeout, [&] {
            if (Disparos > 0)
                MaiorIntervalo = std::max(MaiorIntervalo, Relogio.restart());
            else
                Relogio.start();
            ++Disparos;
        });

        TPinturasComTexto Pinturas(W->btnPesquisar, QStringLiteral("Pesquisando..."));
        QImage BotaoNaEspera;
        bool OcupadaNaEspera = false;
        QTimer::singleShot(200, W.data(), [&] {
            OcupadaNaEspera = JanelaOcupada(W.data());
            BotaoNaEspera = W->btnPesquisar->grab().toImage();
        });
        // Cliques e teclas de quem tenta de novo no meio da espera.
        QTimer::singleShot(300, W.data(), [&] {
            QTest::mouseClick(W->btnCarregarTodosInsumos, Qt::LeftButton);
            QTest::mouseClick(W->btnPesquisar, Qt::LeftButton);
            QTest::keyClick(W->edPesquisa, Qt::Key_Return);
            QTest::keyClick(W->btnAtualizar, Qt::Key_Space);
        });
        bool FechouNoMeio = true;
        bool VivaNoMeio = false;
        QTimer::singleShot(400, W.data(), [&] {
            FechouNoMeio = W->close();
            VivaNoMeio = !W.isNull() && W->isVisible();
        });

        Temporizador.start();
        W->btnPesquisarClick();
        Temporizador.stop();

        // O manipulador voltou com o resultado na mão: a falha de conexão, e a janela ainda inteira.
        QVERIFY(!W.isNull());
        QCOMPARE(Dialogos_->Textos(),
                 QStringList{QStringLiteral("Erro ao consultar os insumos. Verifique sua conexão.")});
        QCOMPARE(W->btnPesquisar->text(), QStringLiteral("Pesquisar"));
        QCOMPARE(Servidor().RequisicoesPara(CaminhoInsumos).size(), std::size_t{1});
        QCOMPARE(W->ConsultaInsumos().Texto, std::string("cimento"));

        qInfo("Maior intervalo do temporizador de 20 ms durante a espera: %lld ms (%d disparos)",
              static_cast<long long>(MaiorIntervalo), Disparos);
        QVERIFY(OcupadaNaEspera);
        QVERIFY2(Disparos >= 20, qPrintable(QString::number(Disparos)));
        QVERIFY2(MaiorIntervalo <= 100, qPrintable(QString::number(MaiorIntervalo)));
        // A janela se pintou sozinha com o texto de ocupado, e é ele que a captura mostra.
        QVERIFY(Pinturas.Pinturas >= 1);
        W->btnPesquisar->setText(QStringLiteral("Pesquisando..."));
        W->btnPesquisar->setEnabled(false);
        const QImage Referencia = W->btnPesquisar->grab().toImage();
        QVERIFY(!BotaoNaEspera.isNull());
        QCOMPARE(BotaoNaEspera, Referencia);
        W->btnPesquisar->setText(QStringLiteral("Pesquisar"));
        QVERIFY(BotaoNaEspera != W->btnPesquisar->grab().toImage());

        // O fechar pedido no meio foi adiado: vale agora, depois da chamada.
        QVERIFY(!FechouNoMeio);
        QVERIFY(VivaNoMeio);
        QTRY_VERIFY(W.isNull());
    }

private:
    TDialogosRoteirizados* Dialogos_ = nullptr;
};

int ExecutarTesteEsperaJanelas(int argc, char** argv) {
    TesteEsperaJanelas T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteEsperaJanelas.moc"
