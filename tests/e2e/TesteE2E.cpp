// De ponta a ponta: o serviço de demonstração de verdade num processo filho e o início inteiro do
// programa — janela de acesso com a conta de demonstração, depois a principal carregando do serviço.

#include "api/uApiCliente.h"
#include "ui/comum/uDialogos.h"
#include "ui/inicio/uInicio.h"
#include "ui/inicio/uLogin.h"
#include "ui/inicio/uSobre.h"
#include "ui/principal/uPrincipal.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Starts the demo service as a child process, reads the CA file and address from its output, and
// points the client at them. The test then calls ExecutarInicio, which blocks, so two timers set
// up beforehand act as the user: one fills in the modal login, the other waits for the main
// window, copies what it shows and closes it. The checks run after ExecutarInicio returns. The
// process and its state folder live as long as the test object, while Sessao and frmSobre are
// globals filled in by the program.
const QString EmailDemo = QStringLiteral("demo@tarvelindaro.com.br");
const QString SenhaDemo = QStringLiteral("demo1234");

// Gravador simples: nenhuma caixa pode aparecer num acesso normal; se aparecer, o texto fica registrado.
class TDialogosGravados final : public IDialogos {
public:
    QStringList Textos;
    void Mensagem(QWidget*, TTipoMensagem, const QString&, const QString& Texto) override { Textos << Texto; }
    // Answers no, so an unexpected question never lets an action go ahead, and its text makes the
    // test fail later.
    bool Confirmar(QWidget*, const QString& Texto, bool) override {
        Textos << Texto;
        return false;
    }
    bool AbrirEndereco(const QString& Endereco) override {
        Textos << Endereco;
        return false;
    }
};

QString PastaArtefatos() {
    // An unset variable and an empty one both lead to the temporary folder.
    const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
    return Pasta.isEmpty() ? QDir::tempPath() : Pasta;
}

} // namespace

class TesteE2E : public QObject {
    Q_OBJECT

    QProcess Servico;
    QTemporaryDir Estado;

private slots:
    void initTestCase() {
        QVERIFY(Estado.isValid());
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).removeRecursively();
        Servico.setProgram(QStringLiteral(TARVELINDARO_SERVICO_DEMO_EXE));
        Servico.setArguments(
            {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--estado"), Estado.path()});
        // Merged channels let one readAll see both standard output and errors, which also end up
        // in the failure message.
        Servico.setProcessChannelMode(QProcess::MergedChannels);
        Servico.start();
        QVERIFY2(Servico.waitForStarted(10000), qPrintable(Servico.errorString()));

        // O serviço anuncia a autoridade e o endereço quando está pronto.
        QString Saida, Ca, Endereco;
        QDeadlineTimer Prazo(60000);
        while ((Ca.isEmpty() || Endereco.isEmpty()) && !Prazo.hasExpired()) {
            // A wait of 500 ms without output is normal while the service starts; only a process
            // that is no longer running ends the loop early.
            if (!Servico.waitForReadyRead(500) && Servico.state() != QProcess::Running)
                break;
            // Output arrives in pieces, so it is accumulated and split again from the start, which
            // joins a line cut between two reads.
            Saida += QString::fromUtf8(Servico.readAll());
            for (const QString& Linha : Saida.split(QLatin1Char('\n'))) {
                const QString L = Linha.trimmed();
                // The offsets are the prefix lengths: 4 for "CA: " and 11 for "Ouvindo em ". So
                // "CA: /tmp/ca.pem" gives "/tmp/ca.pem".
                if (L.startsWith(QLatin1String("CA: ")))
                    Ca = L.mid(4);
                else if (L.startsWith(QLatin1String("Ouvindo em ")))
                    Endereco = L.mid(11);
            }
        }
        QVERIFY2(!Ca.isEmpty() && !Endereco.isEmpty(), qPrintable(Saida));
        DefinirEnderecoServicoParaTestes(Endereco.toStdString());
        DefinirCertificadosCAParaTestes(Ca.toStdString());
    }

    void cleanupTestCase() {
        InstalarDialogos(nullptr);
        // Skips a process that never started or already ended. Otherwise it gets 5 seconds to stop
        // politely before being killed.
        if (Servico.state() != QProcess::NotRunning) {
            Servico.terminate();
            if (!Servico.waitForFinished(5000)) {
                Servico.kill();
                Servico.waitForFinished(5000);
            }
        }
    }

    void EntrarEAbrirPrincipal() {
        auto Gravados = std::make_unique<TDialogosGravados>();
        // Ownership moves away on the next line; this plain pointer is kept to read the recorded
        // texts while the recorder stays installed.
        auto* Dialogos = Gravados.get();
        InstalarDialogos(std::move(Gravados));

        bool LoginVisto = false;
        bool PrincipalVista = false;
        QString EmailNoCabecalho;
        // Stays at -1 if the table was never read, which differs from a table read with 0 rows.
        int LinhasInsumos = -1;
        bool SobreExiste = false;

        // A janela de acesso é modal: preenche com a conta de demonstração, fotografa e entra.
        QTimer::singleShot(0, this, [&] {
            // Runs once the modal login's event loop starts. Without that window it just returns,
            // and LoginVisto stays false.
            auto* Login = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
            if (!Login)
                return;
            LoginVisto = true;
            // The leading spaces must be dropped by the program: the session and the header are
            // later compared with the plain address.
            Login->edEmail->setText(QStringLiteral("  ") + EmailDemo);
            Login->edSenha->setText(SenhaDemo);
            Login->grab().save(PastaArtefatos() + QStringLiteral("/login.png"));
            QTest::mouseClick(Login->btnEntrar, Qt::LeftButton);
        });

        // A principal aparece depois do laço modal do acesso: espera-a ficar visível e carregada.
        QTimer Vigia;
        QDeadlineTimer Prazo(120000);
        connect(&Vigia, &QTimer::timeout, this, [&] {
            TfrmPrincipal* Principal = nullptr;
            for (QWidget* W : QApplication::topLevelWidgets())
                if (auto* P = qobject_cast<TfrmPrincipal*>(W); P && P->isVisible())
                    Principal = P;
            if (!Principal) {
                // After two minutes, closing the open modal window gives ExecutarInicio a chance
                // to return, so the test can fail instead of hanging.
                if (Prazo.hasExpired()) {
                    Vigia.stop();
                    if (auto* Modal = QApplication::activeModalWidget())
                        Modal->close();
                }
                return;
            }
            if (!QTest::qWaitForWindowExposed(Principal))
                return;
            // Stopped before qWait, which processes events: another tick there would enter this
            // handler again.
            Vigia.stop();
            PrincipalVista = true;
            QTest::qWait(200);
            SobreExiste = frmSobre != nullptr && !frmSobre->isVisible();
            // Values are copied now, since the window is closed below and the checks come only
            // after the program has finished.
            EmailNoCabecalho = Principal->lblEmailUsuario->text();
            LinhasInsumos = Principal->grdInsumos->rowCount();
            Principal->grab().save(PastaArtefatos() + QStringLiteral("/principal-e2e.png"));
            Principal->close();
        });
        Vigia.start(100);

        // Both timers must be armed before this call, as nothing after it runs until the main
        // window closes.
        const int Saida = ExecutarInicio(*qApp);

        QCOMPARE(Saida, 0);
        QVERIFY(LoginVisto);
        QVERIFY2(PrincipalVista, qPrintable(Dialogos->Textos.join(QLatin1Char('|'))));
        QVERIFY2(Dialogos->Textos.isEmpty(), qPrintable(Dialogos->Textos.join(QLatin1Char('|'))));
        QCOMPARE(QString::fromStdString(Sessao.Email), EmailDemo);
        QCOMPARE(Sessao.Token.size(), std::size_t(64));
        QCOMPARE(EmailNoCabecalho, EmailDemo);
        QVERIFY(SobreExiste);
        // Preferências padrão: a primeira página de insumos carrega sozinha do serviço.
        QVERIFY(LinhasInsumos > 0);
        // A principal foi liberada com a Sobre no fim da sequência.
        QVERIFY(frmSobre == nullptr);
    }
};

// Creates the QApplication that qApp refers to and runs the private slots, with initTestCase first
// and cleanupTestCase last.
QTEST_MAIN(TesteE2E)
#include "TesteE2E.moc"
