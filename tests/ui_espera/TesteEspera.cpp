// Ajudante de espera com widgets reais fora da tela: a chamada roda fora da thread da interface, os
// temporizadores e a pintura continuam durante ela, cliques no meio não começam outra, e um pedido de
// fechar só vale depois que ela termina; e ela usa a sessão de quando começou.

#include "ServidorTeste.h"
#include "api/uApiCliente.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uEspera.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

void Dormir(int Ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

// Conta as pinturas de um controle.
class TContaPinturas : public QObject {
public:
    int Pinturas = 0;

protected:
    bool eventFilter(QObject*, QEvent* Evento) override {
        if (Evento->type() == QEvent::Paint)
            ++Pinturas;
        return false;
    }
};

// Caixas que ficam abertas como uma caixa modal de verdade: um laço de eventos próprio por um tempo,
// anotando se a janela dada ainda está viva e à vista enquanto a caixa está aberta.
class TCaixasModais final : public IDialogos {
public:
    QPointer<QWidget> Janela;
    QStringList Textos;
    std::vector<bool> JanelaVivaNaCaixa;

    void Mensagem(QWidget*, TTipoMensagem, const QString&, const QString& Texto) override {
        Textos << Texto;
        Aberta();
    }
    bool Confirmar(QWidget*, const QString& Texto, bool) override {
        Textos << Texto;
        Aberta();
        return false;
    }
    bool AbrirEndereco(const QString&) override { return false; }

private:
    void Aberta() {
        QEventLoop Laco;
        QTimer::singleShot(150, &Laco, &QEventLoop::quit);
        Laco.exec();
        JanelaVivaNaCaixa.push_back(!Janela.isNull() && Janela->isVisible());
    }
};

struct TResultadoTeste {
    bool Ok = false;
    std::string Mensagem;
};

} // namespace

class TTesteEspera : public QObject {
    Q_OBJECT

private slots:
    // A chamada roda noutra thread e o resultado volta inteiro, de qualquer tipo (void inclusive).
    void ResultadoVoltaDaThreadDeTrabalho() {
        QWidget Janela;
        Janela.show();
        QThread* const ThreadInterface = QThread::currentThread();
        QThread* ThreadChamada = nullptr;
        std::string Saida;
        const TResultadoTeste R = EsperarChamada(&Janela, [&] {
            ThreadChamada = QThread::currentThread();
            Saida = "preenchida por referência";
            return TResultadoTeste{true, "Erro ao consultar os insumos. Verifique sua conexão."};
        });
        QVERIFY(R.Ok);
        QCOMPARE(R.Mensagem, std::string("Erro ao consultar os insumos. Verifique sua conexão."));
        QCOMPARE(Saida, std::string("preenchida por referência"));
        QVERIFY(ThreadChamada != nullptr);
        QVERIFY(ThreadChamada != ThreadInterface);

        std::atomic<bool> Rodou{false};
        EsperarChamada(&Janela, [&] { Rodou = true; });
        QVERIFY(Rodou.load());
        QVERIFY(!JanelaOcupada(&Janela));
    }

    // Durante uma chamada lenta, um temporizador de 20 ms continua disparando e a janela repinta o
    // texto de progresso posto antes da chamada.
    void TemporizadorEPinturaDuranteAEspera() {
        QWidget Janela;
        auto* Layout = new QVBoxLayout(&Janela);
        auto* Status = new QLabel(QStringLiteral("Pronto"), &Janela);
        Layout->addWidget(Status);
        Janela.resize(300, 80);
        Janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Janela));
        TContaPinturas Conta;
        Status->installEventFilter(&Conta);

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
        Temporizador.start();

        Status->setText(QStringLiteral("Pesquisando..."));
        int PinturasNaChamada = 0;
        bool OcupadaNaChamada = false;
        const bool Ok = EsperarChamada(&Janela, [&] {
            Dormir(800);
            return true;
        });
        PinturasNaChamada = Conta.Pinturas;
        OcupadaNaChamada = JanelaOcupada(Status);
        Temporizador.stop();
        QVERIFY(Ok);
        QVERIFY(!OcupadaNaChamada);
        // Uma janela congelada teria um só intervalo de 800 ms e nenhuma pintura.
        QVERIFY2(Disparos >= 10, qPrintable(QString::number(Disparos)));
        QVERIFY2(MaiorIntervalo < 400, qPrintable(QString::number(MaiorIntervalo)));
        QVERIFY(PinturasNaChamada >= 1);
    }

    // Cliques e teclas entregues ao botão durante a espera não começam uma segunda chamada; depois
    // dela, o botão volta a funcionar.
    void CliquesDuranteAEsperaNaoComecamOutra() {
        QWidget Janela;
        auto* Layout = new QVBoxLayout(&Janela);
        auto* Botao = new QPushButton(QStringLiteral("Pesquisar"), &Janela);
        Layout->addWidget(Botao);
        Janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Janela));

        std::atomic<int> Chamadas{0};
        int Cliques = 0;
        QObject::connect(Botao, &QPushButton::clicked, [&] {
            ++Cliques;
            EsperarChamada(Botao, [&] {
                ++Chamadas;
                Dormir(300);
            });
        });
        // Os cliques do meio chegam pelos temporizadores, já dentro da espera.
        for (int Ms : {50, 100, 150})
            QTimer::singleShot(Ms, Botao, [Botao] {
                QTest::mouseClick(Botao, Qt::LeftButton);
                QTest::keyClick(Botao, Qt::Key_Space);
            });
        QTest::mouseClick(Botao, Qt::LeftButton);
        QCOMPARE(Chamadas.load(), 1);
        QCOMPARE(Cliques, 1);

        QTest::mouseClick(Botao, Qt::LeftButton);
        QCOMPARE(Chamadas.load(), 2);
    }

    // Fechar no meio da chamada é adiado: a janela segue viva até a chamada terminar e o manipulador
    // voltar, e só então fecha (e, com WA_DeleteOnClose, é destruída).
    void FecharDuranteAEsperaEAdiado() {
        QPointer<QWidget> Janela = new QWidget;
        Janela->setAttribute(Qt::WA_DeleteOnClose);
        Janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(Janela.data()));

        bool FechouNoMeio = true;
        bool ViraNoMeio = false;
        QTimer::singleShot(50, Janela.data(), [&] {
            FechouNoMeio = Janela->close();
            ViraNoMeio = !Janela.isNull() && Janela->isVisible();
        });
        std::atomic<bool> Terminou{false};
        EsperarChamada(Janela.data(), [&] {
            Dormir(300);
            Terminou = true;
        });
        QVERIFY(Terminou.load());
        QVERIFY(!FechouNoMeio);
        QVERIFY(ViraNoMeio);
        // O manipulador ainda usa a janela depois da espera.
        QVERIFY(!Janela.isNull());
        QVERIFY(Janela->isVisible());
        QTRY_VERIFY(Janela.isNull());
    }

    // Fechar no meio de uma chamada que termina mostrando caixas (uma mensagem e depois uma pergunta): o
    // pedido só volta depois de fechada a última, com o manipulador já fora delas.
    void FecharDuranteAEsperaVoltaDepoisDasCaixas() {
        auto Caixas = std::make_unique<TCaixasModais>();
        TCaixasModais* C = Caixas.get();
        InstalarDialogos(std::move(Caixas));
        QPointer<QWidget> Janela = new QWidget;
        C->Janela = Janela;
        Janela->setAttribute(Qt::WA_DeleteOnClose);
        Janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(Janela.data()));

        QTimer::singleShot(50, Janela.data(), [&] { Janela->close(); });
        const bool Ok = EsperarChamada(Janela.data(), [] {
            Dormir(200);
            return false;
        });
        QVERIFY(!Ok);
        MostrarErro(Janela.data(), QStringLiteral("Consulta"), QStringLiteral("Erro ao consultar o insumo."));
        const bool VivaEntreAsCaixas = !Janela.isNull();
        Perguntar(Janela.data(), QStringLiteral("Sua sessão expirou. Deseja entrar novamente?"));
        const bool VivaDepoisDasCaixas = !Janela.isNull() && Janela->isVisible();
        const qsizetype Mostradas = C->Textos.size();
        const std::vector<bool> VivaNasCaixas = C->JanelaVivaNaCaixa;
        InstalarDialogos(nullptr);

        QCOMPARE(Mostradas, qsizetype(2));
        QCOMPARE(VivaNasCaixas, std::vector<bool>({true, true}));
        QVERIFY(VivaEntreAsCaixas);
        QVERIFY(VivaDepoisDasCaixas);
        // E volta de fato, sem outro pedido.
        QTRY_VERIFY(Janela.isNull());
    }

    // Chamadas juntas: rodam ao mesmo tempo, cada uma numa thread de trabalho (nenhuma na da interface), com
    // a sessão de quando a espera começou mesmo que um novo acesso a reescreva no meio; o laço da janela
    // continua rodando, e a espera só volta quando todas acabaram. Uma que lança não impede as outras.
    void JuntasAoMesmoTempoComASessaoDoComeco() {
        QWidget Janela;
        Janela.show();
        const std::string Antigo(64, 'a');
        Sessao.Token = Antigo;
        constexpr int Quantidade = 3;
        std::atomic<int> Chegaram{0}, Acabaram{0};
        std::atomic<bool> Reescrita{false};
        std::vector<std::string> Tokens(Quantidade);
        std::vector<bool> NaInterface(Quantidade, true);
        const QThread* Interface = QThread::currentThread();
        QTimer::singleShot(0, &Janela, [&] {
            Sessao.Token = std::string(64, 'b');
            Reescrita = true;
        });
        std::vector<std::function<void()>> Chamadas;
        for (int I = 0; I < Quantidade; ++I)
            Chamadas.push_back([&, I] {
                ++Chegaram;
                // Espera as outras e o novo acesso (com teto, para nunca travar o teste).
                QElapsedTimer Relogio;
                Relogio.start();
                while ((Chegaram.load() < Quantidade || !Reescrita.load()) && Relogio.elapsed() < 5000)
                    Dormir(1);
                Tokens[static_cast<std::size_t>(I)] = SessaoDaThread().Token;
                NaInterface[static_cast<std::size_t>(I)] = QThread::currentThread() == Interface;
                ++Acabaram;
                if (I == 1)
                    throw 1;
            });
        EsperarJuntas(&Janela, std::move(Chamadas));
        Sessao.Token.clear();

        QCOMPARE(Acabaram.load(), Quantidade);
        QVERIFY(Reescrita.load());
        QCOMPARE(Tokens, std::vector<std::string>(Quantidade, Antigo));
        QCOMPARE(NaInterface, std::vector<bool>(Quantidade, false));
    }

    // Um novo acesso no meio de uma chamada (a sessão reescrita na thread da interface) não muda a sessão
    // que ela usa: o pedido sai com o token de quando ela começou; a chamada seguinte já leva o novo.
    void NovoAcessoNoMeioNaoMudaASessaoDaChamada() {
        TServidorTeste Servidor;
        Servidor.Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, R"({"dados":[]})"));
        DefinirEnderecoServicoParaTestes(Servidor.Endereco());
        DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
        const std::string Antigo(64, 'a');
        const std::string Novo(64, 'b');
        Sessao.Token = Antigo;
        QWidget Janela;
        Janela.show();
        auto Consultar = [] {
            TJson Json;
            std::string Mensagem;
            return ConsultarInsumos("cimento", "SP", "TODOS", "2024-03-01", 1, 20, Json, Mensagem, false);
        };

        std::atomic<bool> Reescrita{false};
        QTimer::singleShot(0, &Janela, [&] {
            Sessao.Token = Novo;
            Reescrita = true;
        });
        // A chamada só pede depois que a sessão foi reescrita.
        const bool Primeira = EsperarChamada(&Janela, [&] {
            while (!Reescrita.load())
                Dormir(1);
            return Consultar();
        });
        const bool Segunda = EsperarChamada(&Janela, Consultar);
        // Sem sessão na thread da interface, uma chamada começada agora não tem token.
        Sessao.Token.clear();
        const bool SemSessao = EsperarChamada(&Janela, Consultar);
        DefinirEnderecoServicoParaTestes({});
        DefinirCertificadosCAParaTestes({});

        QVERIFY(Primeira);
        QVERIFY(Segunda);
        QVERIFY(!SemSessao);
        const auto Pedidos = Servidor.Requisicoes();
        QCOMPARE(Pedidos.size(), std::size_t{2});
        QCOMPARE(Pedidos[0].Cabecalho("Authorization"), "Bearer " + Antigo);
        QCOMPARE(Pedidos[1].Cabecalho("Authorization"), "Bearer " + Novo);
    }
};

QTEST_MAIN(TTesteEspera)
#include "TesteEspera.moc"
