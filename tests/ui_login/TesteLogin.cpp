// Janela de acesso, janela Sobre e início do programa: widgets reais fora da tela, serviço HTTPS
// roteirizado em 127.0.0.1 e o arquivo INI real das preferências.

#include "DialogosRoteirizados.h"
#include "ServidorTeste.h"
#include "api/uApiCliente.h"
#include "config/uConfiguracoes.h"
#include "ui/inicio/uInicio.h"
#include "ui/inicio/uLogin.h"
#include "ui/inicio/uLogo.h"
#include "ui/inicio/uSobre.h"

#include "ConstrucaoConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

const std::string CaminhoLogin = "/api/desktop/login.php";
// The parentheses matter: they give 64 copies of 'b'. With braces the same arguments would be read
// as a list of two characters. EntrarComSucesso and InicioComAcessoAceito compare the session
// token with this exact value.
const std::string TokenValido(64, 'b');

// A file that cannot be opened gives an empty array, just like a file with no bytes.
// EmailLembradoAoAbrir relies on this: its row without a file compares the result with an empty
// array, so opening the window must not create a file with content.
QByteArray LerArquivo(const QString& Caminho) {
    QFile F(Caminho);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    return F.readAll();
}

// Creates the parent folders first, because init leaves the configuration folder bare, and
// truncates so that no tail of a longer old file survives. It must return void for QVERIFY to
// compile, and a failed check leaves only this helper: the calling test carries on. The file is
// closed on return, so the next reader sees all the bytes.
void GravarArquivo(const QString& Caminho, const QByteArray& Conteudo) {
    QDir().mkpath(QFileInfo(Caminho).absolutePath());
    QFile F(Caminho);
    QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Conteudo);
}

// Asks the program for the path on each call instead of repeating it here, so the tests read and
// write the very file that the windows use.
QString ArquivoIni() {
    return QString::fromStdString(ArquivoConfiguracoes());
}

// The two raw strings close around the token, giving {"success":true,"token":"bbb…"} with 64
// letters. The token goes in without JSON escaping, which holds as long as it has no quotes or
// backslashes.
TRespostaRoteirizada Sucesso() {
    return TRespostaRoteirizada::Json(200, R"({"success":true,"token":")" + TokenValido + R"("})");
}

// Removes the old picture first because QFile::copy refuses to overwrite an existing file. Call it
// before building the window under test, as the tests here look at imgLogo straight after
// construction.
void CarregarAlvoLogo(bool Presente, const QString& Origem = QStringLiteral(TARVELINDARO_LOGO_TESTE)) {
    QFile::remove(CaminhoLogo());
    if (Presente)
        QVERIFY(QFile::copy(Origem, CaminhoLogo()));
}

} // namespace

// Each test builds the real windows and drives them with simulated keys and clicks. Servidor plays
// the service and keeps the requests, while Dialogos stands in for message boxes and the browser,
// recording what would be shown and giving prepared answers. A test therefore scripts the reply
// and the answers first, acts second, and then checks four places: the window, the recorded
// dialogs, the requests and the INI file. The global Sessao and the files on disk outlive a test,
// so init resets them before every row.
class TesteLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<TServidorTeste> Servidor;
    // Set again by init before each row and not deleted by this class. Many tests index Gravados
    // directly or require it to be empty, so they count on a recorder with nothing left from the
    // row before.
    TDialogosRoteirizados* Dialogos = nullptr;

    // Preenche e aciona o botão "Entrar" como o usuário faria.
    static void Entrar(TfrmLogin& W, const QString& Email, const QString& Senha) {
        // setText replaces whatever a remembered e-mail had put in the box. The click is delivered
        // before mouseClick returns, which is why callers can check the result on the next line
        // without waiting.
        W.edEmail->setText(Email);
        W.edSenha->setText(Senha);
        QTest::mouseClick(W.btnEntrar, Qt::LeftButton);
    }

private slots:
    // Runs once, before the first test. The server must exist before its address is handed to the
    // program, and the CA file has to be set as well so that the HTTPS connection to the local
    // server is accepted.
    void initTestCase() {
        Servidor = std::make_unique<TServidorTeste>();
        DefinirEnderecoServicoParaTestes(Servidor->Endereco());
        DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
    }

    // Qt Test calls this before every test function and again before every data row.
    // XDG_CONFIG_HOME must be set and name a throwaway folder, because everything in it is erased
    // here each time.
    void init() {
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).removeRecursively();
        QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
        Servidor->LimparRoteiros();
        Servidor->LimparRequisicoes();
        Dialogos = TDialogosRoteirizados::Instalar();
        // A successful access leaves the token and e-mail in this global. Without the reset,
        // LoginFalho and the other tests that expect an empty session would depend on which test
        // ran earlier.
        Sessao = TSessao{};
        // Rows start without a logo. The "ausente" row of SemLogoNemMensagem needs exactly this
        // state, and tests that want a picture copy one in themselves.
        QFile::remove(CaminhoLogo());
    }

    void cleanupTestCase() {
        QFile::remove(CaminhoLogo());
        InstalarDialogos(nullptr);
    }

    void LayoutDoDesenho() {
        CarregarAlvoLogo(true);
        TfrmLogin W;
        QCOMPARE(W.windowTitle(), QStringLiteral("Tarvelindaro | Acesso"));
        QCOMPARE(W.size(), QSize(449, 522));
        // Equal minimum and maximum sizes mean that the user cannot resize the window, so the
        // fixed positions checked below stay valid.
        QCOMPARE(W.minimumSize(), W.maximumSize());
        QCOMPARE(W.palette().color(QPalette::Window), QColor(240, 240, 240));
        QCOMPARE(W.pnlCartao->geometry(), QRect(10, 10, 429, 502));
        QCOMPARE(W.pnlCartao->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(!(W.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(W.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(W.windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(W.lblTitulo->text(), QStringLiteral("Bem-vindo ao Tarvelindaro!"));
        QCOMPARE(W.lblTitulo->geometry(), QRect(59, 105, 330, 29));
        QCOMPARE(W.lblTitulo->palette().color(QPalette::WindowText), QColor(45, 42, 42));
        QCOMPARE(W.lblSubtitulo->text(), QStringLiteral("Acesse sua conta para continuar"));
        QCOMPARE(W.lblRodape->text(), QStringLiteral("Consulta SINAPI  |  Tarvelindaro"));
        QCOMPARE(W.lblCadastro->text(), QStringLiteral("Não tem uma conta? Cadastre-se"));
        QCOMPARE(W.lblEsqueciSenha->text(), QStringLiteral("Esqueci minha senha"));
        // QRect::right() is left + width - 1, so a label starting at 256 with width 121 ends at
        // pixel 376. The two text boxes end at the same pixel: 71 + 306 - 1 = 376.
        QCOMPARE(W.lblEsqueciSenha->geometry().right(), 256 + 121 - 1);
        QCOMPARE(W.lblEsqueciSenha->palette().color(QPalette::WindowText), QColor(0, 153, 0));
        QCOMPARE(W.chkLembrarEmail->text(), QStringLiteral("Lembrar meu e-mail"));
        QCOMPARE(W.edEmail->geometry(), QRect(71, 205, 306, 25));
        QCOMPARE(W.edSenha->geometry(), QRect(71, 271, 306, 25));
        QCOMPARE(W.edSenha->echoMode(), QLineEdit::Password);
        QCOMPARE(W.btnEntrar->geometry(), QRect(71, 357, 306, 38));
        QCOMPARE(W.btnEntrar->text(), QStringLiteral("Entrar"));
        QVERIFY(W.btnEntrar->isDefault());
        QCOMPARE(W.imgLogo->geometry(), QRect(106, 32, 236, 48));
        QVERIFY(!W.imgLogo->isHidden());
        // O logotipo quadrado cabe na altura, sem distorcer.
        QCOMPARE(W.imgLogo->pixmap().deviceIndependentSize().toSize(), QSize(48, 48));

        // Senha nunca aparece: cada caractere vira "*".
        W.edSenha->setText(QStringLiteral("segredo"));
        // Focus and Tab only behave as for a user once the window is active, so the test shows it
        // and waits. The seven letters of "segredo" must come out as seven asterisks.
        W.show();
        QVERIFY(QTest::qWaitForWindowActive(&W));
        QCOMPARE(W.edSenha->displayText(), QStringLiteral("*******"));

        // Ordem de tabulação do desenho, seguida com a tecla Tab.
        QCOMPARE(W.focusWidget(), static_cast<QWidget*>(W.edEmail));
        // The focused widget is asked for again on each turn, so every Tab starts from where the
        // previous one landed: edEmail to edSenha, then chkLembrarEmail, then btnEntrar. The link
        // lblEsqueciSenha must not take a stop in between.
        for (QWidget* Proximo : {static_cast<QWidget*>(W.edSenha), static_cast<QWidget*>(W.chkLembrarEmail),
                                 static_cast<QWidget*>(W.btnEntrar)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), Proximo);
        }
        // With this variable set, a picture of the window is saved there for a person to look at;
        // without it the test checks the same things and writes nothing.
        const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
        if (!Pasta.isEmpty())
            W.grab().save(Pasta + QStringLiteral("/login-teste.png"));
        QVERIFY(Dialogos->Gravados.empty());
    }

    // Fonte em pixels, estilo e cor de cada controle do desenho; na Sobre também a posição.
    void FontesECores_data() {
        // Two kinds of empty value switch checks off: an invalid QColor() skips the colour and a
        // null QRect() skips the position. A null position on a label of the access window also
        // demands the exact font size, since the allowance for shrinking applies only to rows with
        // a position. "controle" is the objectName, used to find the widget.
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QString>("controle");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("negrito");
        QTest::addColumn<bool>("sublinhado");
        QTest::addColumn<QColor>("cor");
        QTest::addColumn<QRect>("posicao");
        // Labels without a colour of their own follow the desktop palette, so the expected value
        // is read from the application at run time rather than written as a number.
        const QColor TextoJanela = QApplication::palette().color(QPalette::WindowText);
        const QColor Cinza(128, 128, 128);
        // O título é dado pela altura da célula (29) e conferido à parte.
        QTest::newRow("lblSubtitulo")
            << "login"
            << "lblSubtitulo" << 11 << false << false << QColor(112, 112, 112) << QRect(59, 137, 330, 22);
        QTest::newRow("lblEmail") << "login"
                                  << "lblEmail" << 13 << true << false << QColor(51, 51, 51) << QRect();
        QTest::newRow("edEmail") << "login"
                                 << "edEmail" << 13 << false << false << QColor() << QRect();
        QTest::newRow("lblSenha") << "login"
                                  << "lblSenha" << 13 << true << false << QColor(51, 51, 51) << QRect();
        QTest::newRow("edSenha") << "login"
                                 << "edSenha" << 13 << false << false << QColor() << QRect();
        QTest::newRow("chkLembrarEmail")
            << "login"
            << "chkLembrarEmail" << 13 << false << false << QColor(80, 80, 80) << QRect();
        QTest::newRow("lblEsqueciSenha")
            << "login"
            << "lblEsqueciSenha" << 13 << false << true << QColor(0, 153, 0) << QRect();
        QTest::newRow("btnEntrar") << "login"
                                   << "btnEntrar" << 12 << true << false << QColor(Qt::white) << QRect();
        QTest::newRow("lblCadastro") << "login"
                                     << "lblCadastro" << 13 << false << true << QColor(0, 153, 0)
                                     << QRect(59, 411, 330, 24);
        QTest::newRow("lblRodape") << "login"
                                   << "lblRodape" << 9 << false << false << QColor(153, 153, 153)
                                   << QRect(59, 451, 330, 18);
        QTest::newRow("sobre lblNome")
            << "sobre"
            << "lblNome" << 21 << true << false << TextoJanela << QRect(20, 135, 400, 30);
        QTest::newRow("sobre lblVersao")
            << "sobre"
            << "lblVersao" << 12 << false << false << Cinza << QRect(20, 170, 400, 20);
        QTest::newRow("sobre lblDescricao")
            << "sobre"
            << "lblDescricao" << 12 << false << false << TextoJanela << QRect(35, 210, 370, 42);
        QTest::newRow("sobre lblDesenvolvedor")
            << "sobre"
            << "lblDesenvolvedor" << 12 << true << false << TextoJanela << QRect(20, 270, 400, 20);
        QTest::newRow("sobre lblSite")
            << "sobre"
            << "lblSite" << 12 << false << false << QColor(0, 0, 255) << QRect(20, 294, 400, 20);
        QTest::newRow("sobre lblDireitos")
            << "sobre"
            << "lblDireitos" << 10 << false << false << Cinza << QRect(20, 335, 400, 16);
    }
    void FontesECores() {
        QFETCH(QString, janela);
        QFETCH(QString, controle);
        QFETCH(int, pixels);
        QFETCH(bool, negrito);
        QFETCH(bool, sublinhado);
        QFETCH(QColor, cor);
        QFETCH(QRect, posicao);
        std::unique_ptr<QWidget> W;
        // The window is held through QWidget so that one body serves both types; the controls are
        // then reached by object name instead of by member.
        if (janela == "login")
            W = std::make_unique<TfrmLogin>();
        else
            W = std::make_unique<TfrmSobre>();
        auto* C = W->findChild<QWidget*>(controle);
        QVERIFY(C);
        const QFont Fonte = C->font();
        // Rótulos centrados de largura fixa podem reduzir a fonte quando a face substituta é mais
        // larga; sem corte, a fonte é a do desenho.
        const bool Reduzivel = janela == "login" && qobject_cast<QLabel*>(C) && !posicao.isNull();
        if (Reduzivel && Fonte.pixelSize() < pixels)
            QVERIFY(QFontMetrics(C->font()).horizontalAdvance(qobject_cast<QLabel*>(C)->text()) <=
                    C->width());
        else
            QCOMPARE(Fonte.pixelSize(), pixels);
        QCOMPARE(Fonte.bold(), negrito);
        QCOMPARE(Fonte.underline(), sublinhado);
        if (cor.isValid()) {
            // A button takes its text colour from ButtonText, the other controls here from
            // WindowText. Reading the wrong role would compare a colour that the control does not
            // use for its text.
            const auto Papel = qobject_cast<QPushButton*>(C) ? QPalette::ButtonText : QPalette::WindowText;
            QCOMPARE(C->palette().color(Papel), cor);
        }
        if (!posicao.isNull())
            QCOMPARE(C->geometry(), posicao);
        if (auto* Rotulo = qobject_cast<QLabel*>(C); Rotulo && janela == "sobre")
            QCOMPARE(Rotulo->alignment(), Qt::AlignCenter);
    }

    // The title has no fixed pixel size to compare, because it follows from the cell height and
    // the font face installed. So the test checks limits instead: the whole line within 29 pixels
    // and the text within the label's width.
    void TituloPelaAlturaDaCelula() {
        TfrmLogin W;
        const QFont Fonte = W.lblTitulo->font();
        QVERIFY(Fonte.bold());
        // A altura dada é a da linha inteira: ela cabe nos 29 pixels, e o texto cabe na largura.
        QVERIFY(QFontMetrics(Fonte).height() <= 29);
        QVERIFY(Fonte.pixelSize() > 6);
        QVERIFY(QFontMetrics(Fonte).horizontalAdvance(W.lblTitulo->text()) <= W.lblTitulo->width());
    }

    // O e-mail guardado aparece qualquer que seja "LembrarEmail"; a caixa segue só o booleano.
    void EmailLembradoAoAbrir_data() {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("marcado");
        QTest::newRow("sem arquivo") << QByteArray() << "" << false;
        QTest::newRow("lembrar 1") << QByteArray("[Login]\nEmail=ana@exemplo.com\nLembrarEmail=1\n")
                                   << "ana@exemplo.com" << true;
        QTest::newRow("lembrar 0 ainda mostra o e-mail")
            << QByteArray("[Login]\nEmail=ana@exemplo.com\nLembrarEmail=0\n") << "ana@exemplo.com" << false;
        QTest::newRow("lembrar ausente")
            << QByteArray("[Login]\nEmail=ana@exemplo.com\n") << "ana@exemplo.com" << false;
        // Only 1 ticks the box. The word "true" must read as not ticked, although the stored
        // e-mail still appears.
        QTest::newRow("lembrar true é falso")
            << QByteArray("[Login]\nEmail=ana@exemplo.com\nLembrarEmail=true\n") << "ana@exemplo.com"
            << false;
        QTest::newRow("marcado sem e-mail") << QByteArray("[Login]\nLembrarEmail=1\n") << "" << true;
    }
    void EmailLembradoAoAbrir() {
        QFETCH(QByteArray, arquivo);
        QFETCH(QString, email);
        QFETCH(bool, marcado);
        // The empty row writes no file at all, so it tests a first run. The last comparison then
        // expects LerArquivo to return empty again.
        if (!arquivo.isEmpty())
            GravarArquivo(ArquivoIni(), arquivo);
        TfrmLogin W;
        QCOMPARE(W.edEmail->text(), email);
        QCOMPARE(W.chkLembrarEmail->isChecked(), marcado);
        // Com e-mail lembrado o cursor já espera a senha; sem ele, o e-mail.
        W.show();
        QVERIFY(QTest::qWaitForWindowActive(&W));
        // The cast gives both branches the type QWidget*, the type that focusWidget returns, as
        // QCOMPARE needs matching types. The row with the box ticked but no e-mail puts the cursor
        // in edEmail: the text decides, not the tick.
        QCOMPARE(W.focusWidget(), email.isEmpty() ? static_cast<QWidget*>(W.edEmail) : W.edSenha);
        // Abrir não grava nada.
        QCOMPARE(LerArquivo(ArquivoIni()), arquivo);
        QVERIFY(Dialogos->Gravados.empty());
    }

    void SemLogoNemMensagem_data() {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::newRow("ausente") << QByteArray();
        QTest::newRow("ilegivel") << QByteArray("isto não é um PNG");
    }
    void SemLogoNemMensagem() {
        QFETCH(QByteArray, conteudo);
        // No content means no file, which relies on init having removed the logo. The other row
        // writes a file that exists but cannot be decoded, and both must end the same way: label
        // hidden, nothing reported, and the remaining controls at the positions they have with a
        // logo.
        if (!conteudo.isEmpty())
            GravarArquivo(CaminhoLogo(), conteudo);
        TfrmLogin W;
        QVERIFY(W.imgLogo->isHidden());
        QCOMPARE(W.lblTitulo->geometry(), QRect(59, 105, 330, 29));
        TfrmSobre S;
        QVERIFY(S.imgLogo->isHidden());
        QCOMPARE(S.lblNome->geometry(), QRect(20, 135, 400, 30));
        QVERIFY(Dialogos->Gravados.empty());
    }

    void CamposVazios_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        QTest::newRow("e-mail vazio") << ""
                                      << "x"
                                      << "Informe seu e-mail."
                                      << "edEmail";
        // The \x01 is the point of this row: it is not white space, so QString::trimmed would
        // leave it and the e-mail would not count as empty. Control characters have to be stripped
        // too.
        QTest::newRow("e-mail de brancos e controles") << " \t\x01 "
                                                       << "x"
                                                       << "Informe seu e-mail."
                                                       << "edEmail";
        QTest::newRow("senha vazia") << "ana@exemplo.com"
                                     << ""
                                     << "Informe sua senha."
                                     << "edSenha";
    }
    void CamposVazios() {
        QFETCH(QString, email);
        QFETCH(QString, senha);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        // A successful reply is prepared on purpose. If the window sent the request despite the
        // empty field, the access would go through and the checks for no requests and a visible
        // window would fail.
        Servidor->Roteirizar(CaminhoLogin, Sucesso());
        TfrmLogin W;
        W.show();
        QVERIFY(QTest::qWaitForWindowActive(&W));
        // Focus starts outside both text boxes, so finding it in the expected one shows that the
        // window moved it there after the message.
        W.chkLembrarEmail->setFocus();
        Entrar(W, email, senha);
        QCOMPARE(Dialogos->Textos(), QStringList{mensagem});
        QCOMPARE(W.focusWidget()->objectName(), foco);
        QVERIFY(W.btnEntrar->isEnabled());
        QCOMPARE(W.btnEntrar->text(), QStringLiteral("Entrar"));
        QVERIFY(Servidor->Requisicoes().empty());
        QVERIFY(W.isVisible());
        QVERIFY(!QFileInfo::exists(ArquivoIni()));
    }

    // E-mail aparado na requisição, no arquivo e na sessão; senha como digitada; a caixa de lembrar
    // grava ou apaga a chave, e a próxima abertura mostra o que ficou.
    void EntrarComSucesso_data() {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("lembrar");
        QTest::addColumn<QString>("emailNaProximaAbertura");
        QTest::newRow("lembrar marcado") << "demo1234" << true << "ana@exemplo.com";
        QTest::newRow("lembrar desmarcado apaga") << "demo1234" << false << "";
        // Three blanks are a valid password: only a truly empty one is refused, as CamposVazios
        // shows, and it must reach the service untrimmed. This row is also excused from the search
        // for the password in the file, where blanks would prove nothing.
        QTest::newRow("senha só de brancos") << "   " << true << "ana@exemplo.com";
    }
    void EntrarComSucesso() {
        QFETCH(QString, senha);
        QFETCH(bool, lembrar);
        QFETCH(QString, emailNaProximaAbertura);
        // Um e-mail lembrado antes, e outra seção que não pode sumir.
        GravarArquivo(ArquivoIni(),
                      "[Login]\nEmail=antigo@exemplo.com\nLembrarEmail=1\n\n[Consulta]\nEstado=SP\n");
        Servidor->Roteirizar(CaminhoLogin, Sucesso());

        TfrmLogin W;
        QCOMPARE(W.edEmail->text(), QStringLiteral("antigo@exemplo.com"));
        QVERIFY(W.chkLembrarEmail->isChecked());
        // The file starts with the box ticked, so the row with false goes through the change from
        // remembered to forgotten, which must remove the stored address as well as store 0.
        W.chkLembrarEmail->setChecked(lembrar);
        W.show();
        Entrar(W, QStringLiteral("  ana@exemplo.com \t"), senha);

        // On failure this prints the texts of the recorded dialogs, joined by bars, so the log
        // shows what the window complained about.
        QVERIFY2(Dialogos->Gravados.empty(), qPrintable(Dialogos->Textos().join('|')));
        QCOMPARE(W.result(), int(QDialog::Accepted));
        // After success the button stays disabled, unlike after a failure, where LoginFalho
        // expects it enabled with its caption back. Together with the single request checked
        // below, this rules out a second submission.
        QVERIFY(!W.btnEntrar->isEnabled());
        const auto Pedidos = Servidor->RequisicoesPara(CaminhoLogin);
        QCOMPARE(Pedidos.size(), std::size_t(1));
        const auto Corpo = nlohmann::ordered_json::parse(Pedidos[0].Corpo);
        QCOMPARE(QString::fromStdString(Corpo.at("email").get<std::string>()),
                 QStringLiteral("ana@exemplo.com"));
        QCOMPARE(QString::fromStdString(Corpo.at("senha").get<std::string>()), senha);
        QVERIFY(Sessao.Token == TokenValido);
        QCOMPARE(QString::fromStdString(Sessao.Email), QStringLiteral("ana@exemplo.com"));

        const QByteArray Arquivo = LerArquivo(ArquivoIni());
        QVERIFY(Arquivo.contains("[Consulta]\nEstado=SP"));
        // The line break before Email is needed because "LembrarEmail=" also contains "Email=".
        // Without it the search would succeed even after the key was removed.
        QCOMPARE(Arquivo.contains("\nEmail="), lembrar);
        if (lembrar)
            QVERIFY(Arquivo.contains("Email=ana@exemplo.com\n"));
        QVERIFY(Arquivo.contains(lembrar ? "LembrarEmail=1" : "LembrarEmail=0"));
        // A senha nunca chega ao arquivo.
        QVERIFY(!Arquivo.contains(senha.toUtf8()) || senha.trimmed().isEmpty());

        // A second window reads the file again from the start, so this checks the full round trip:
        // unticking must give an empty box next time, not the old address or the one just used.
        TfrmLogin Proxima;
        QCOMPARE(Proxima.edEmail->text(), emailNaProximaAbertura);
        QCOMPARE(Proxima.chkLembrarEmail->isChecked(), lembrar);
    }

    // Toda falha deixa o arquivo intacto, byte a byte, a sessão vazia e a janela pronta para outra tentativa.
    void LoginFalho_data() {
        // The three rows cover three sources of text: a message sent by the service is shown as it
        // came, a refusal without one gets a general text, and a 503 with an empty body is
        // reported as a communication error.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("corpo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("recusado 401") << 401 << R"({"message":"E-mail ou senha inválidos."})"
                                      << "E-mail ou senha inválidos.";
        QTest::newRow("200 sem sucesso") << 200 << R"({"success":false})"
                                         << "Não foi possível autenticar.";
        QTest::newRow("serviço fora") << 503 << ""
                                      << "Erro de comunicação com o Tarvelindaro.";
    }
    void LoginFalho() {
        QFETCH(int, status);
        QFETCH(QString, corpo);
        QFETCH(QString, mensagem);
        // The comment line and the old address make any write visible. The comparison is by bytes,
        // so it would notice even a rewrite that kept the same values but changed the layout.
        const QByteArray Antes = "; comentário\n[Login]\nEmail=antigo@exemplo.com\nLembrarEmail=1\n";
        GravarArquivo(ArquivoIni(), Antes);
        Servidor->Roteirizar(CaminhoLogin, TRespostaRoteirizada::Json(status, corpo.toStdString()));

        TfrmLogin W;
        W.show();
        // The box is unticked and another e-mail is typed, so saving too early would change both
        // keys. The file must stay as it was because preferences belong to an accepted access
        // only.
        W.chkLembrarEmail->setChecked(false);
        Entrar(W, QStringLiteral("outro@exemplo.com"), QStringLiteral("errada"));

        // Comparing the whole list also proves that exactly one dialog appeared, which makes the
        // index 0 on the next line valid.
        QCOMPARE(Dialogos->Textos(), QStringList{mensagem});
        QVERIFY(Dialogos->Gravados[0].Tipo == TDialogoGravado::TTipo::Mensagem);
        QCOMPARE(LerArquivo(ArquivoIni()), Antes);
        QVERIFY(Sessao.Token.empty());
        QVERIFY(Sessao.Email.empty());
        QVERIFY(W.isVisible());
        QVERIFY(W.btnEntrar->isEnabled());
        QCOMPARE(W.btnEntrar->text(), QStringLiteral("Entrar"));
        QCOMPARE(W.edSenha->text(), QStringLiteral("errada"));
    }

    // Versão recusada com endereço de download: pergunta de aviso; só http/https abre o navegador.
    void VersaoDesatualizada_data() {
        QTest::addColumn<QString>("download");
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<bool>("navegadorAbre");
        // Lists what must be recorded after the question, in order. An address the program tried
        // to open counts as an entry too, so a failing browser gives two: the address, then the
        // error message.
        QTest::addColumn<QStringList>("depois");
        const QString Https = QStringLiteral("https://www.tarvelindaro.com.br/download");
        // Answering no leaves the list empty although the browser would have opened: there must be
        // no attempt and no message.
        QTest::newRow("Não") << Https << false << true << QStringList{};
        QTest::newRow("Sim abre") << Https << true << true << QStringList{Https};
        QTest::newRow("Sim, navegador falha")
            << Https << true << false
            << QStringList{Https, QStringLiteral("Não foi possível abrir o navegador.")};
        // For this and the next two rows the browser is set to succeed, yet the address must not
        // be recorded, only the error message. That shows the scheme is turned down before the
        // browser is called, not by it.
        QTest::newRow("file: recusado") << "file:///etc/passwd" << true << true
                                        << QStringList{QStringLiteral("Não foi possível abrir o navegador.")};
        QTest::newRow("javascript: recusado")
            << "javascript:alert(1)" << true << true
            << QStringList{QStringLiteral("Não foi possível abrir o navegador.")};
        QTest::newRow("esquema próprio recusado")
            << "tarvelindaro://instalar" << true << true
            << QStringList{QStringLiteral("Não foi possível abrir o navegador.")};
    }
    void VersaoDesatualizada() {
        QFETCH(QString, download);
        QFETCH(bool, resposta);
        QFETCH(bool, navegadorAbre);
        QFETCH(QStringList, depois);
        const auto Corpo = nlohmann::ordered_json{{"message", "Versão desatualizada."},
                                                  {"download_url", download.toStdString()}};
        Servidor->Roteirizar(CaminhoLogin, TRespostaRoteirizada::Json(403, Corpo.dump()));
        // The question is answered while the click in Entrar is still running, so the answer and
        // the browser's outcome have to be in place beforehand.
        Dialogos->Respostas.push_back(resposta);
        Dialogos->NavegadorAbre = navegadorAbre;

        TfrmLogin W;
        W.show();
        Entrar(W, QStringLiteral("ana@exemplo.com"), QStringLiteral("demo1234"));

        QVERIFY(!Dialogos->Gravados.empty());
        const auto& Pergunta = Dialogos->Gravados[0];
        QVERIFY(Pergunta.Tipo == TDialogoGravado::TTipo::Confirmacao);
        QVERIFY(Pergunta.Aviso);
        // The text is the service's message, a blank line made of two CR LF pairs, and the fixed
        // question.
        QCOMPARE(Pergunta.Texto,
                 QStringLiteral("Versão desatualizada.\r\n\r\nDeseja acessar a página de download?"));
        // mid(1) drops the question itself. In the row where the browser fails, Textos() holds
        // three entries, and the last two are compared with "depois".
        QCOMPARE(Dialogos->Textos().mid(1), depois);
        QVERIFY(W.isVisible());
        QVERIFY(W.result() != QDialog::Accepted);
        QVERIFY(W.btnEntrar->isEnabled());
        QCOMPARE(W.btnEntrar->text(), QStringLiteral("Entrar"));
        QCOMPARE(W.edSenha->text(), QStringLiteral("demo1234"));
        QVERIFY(Sessao.Token.empty());
    }

    void Links_data() {
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<bool>("navegadorAbre");
        QTest::newRow("esqueci a senha") << "lblEsqueciSenha"
                                         << "/esqueci_senha.php" << true;
        QTest::newRow("cadastro") << "lblCadastro"
                                  << "/novaconta.php" << true;
        QTest::newRow("navegador não abre") << "lblCadastro"
                                            << "/novaconta.php" << false;
    }
    void Links() {
        QFETCH(QString, rotulo);
        QFETCH(QString, pagina);
        QFETCH(bool, navegadorAbre);
        Dialogos->NavegadorAbre = navegadorAbre;
        TfrmLogin W;
        W.show();
        auto* Rotulo = W.findChild<QLabel*>(rotulo);
        QVERIFY(Rotulo);
        QCOMPARE(Rotulo->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(Rotulo, Qt::LeftButton);
        // The links are built on the service address, which initTestCase pointed at the local
        // server, so the expected page is that address plus the path. When the browser fails, the
        // attempt is still recorded and the message follows it.
        QStringList Esperado{QString::fromStdString(Servidor->Endereco()) + pagina};
        if (!navegadorAbre)
            Esperado << QStringLiteral("Não foi possível abrir o navegador.");
        QCOMPARE(Dialogos->Textos(), Esperado);
        QVERIFY(W.isVisible());
    }

    void EnterNaCaixaEntra_data() {
        QTest::addColumn<QString>("caixa");
        QTest::newRow("e-mail") << "edEmail";
        QTest::newRow("senha") << "edSenha";
    }
    void EnterNaCaixaEntra() {
        QFETCH(QString, caixa);
        Servidor->Roteirizar(CaminhoLogin, Sucesso());
        TfrmLogin W;
        W.edEmail->setText(QStringLiteral("ana@exemplo.com"));
        W.edSenha->setText(QStringLiteral("demo1234"));
        W.show();
        QVERIFY(QTest::qWaitForWindowActive(&W));
        auto* Caixa = W.findChild<QLineEdit*>(caixa);
        Caixa->setFocus();
        // Return typed in a text box of a dialog presses the default button, which LayoutDoDesenho
        // checks is btnEntrar. The count of one request below makes sure that the key does not
        // trigger the access twice.
        QTest::keyClick(Caixa, Qt::Key_Return);
        QCOMPARE(W.result(), int(QDialog::Accepted));
        QCOMPARE(Servidor->RequisicoesPara(CaminhoLogin).size(), std::size_t(1));
    }

    // Falha ao gravar as preferências depois de um acesso aceito: o acesso não se conclui.
    void ErroAoGravarPreferencias() {
        // Um arquivo no lugar da pasta da aplicação impede a gravação.
        const QString Pasta = QFileInfo(ArquivoIni()).absolutePath();
        // The folder must go first, since a file cannot take the name of an existing folder.
        // GravarArquivo then puts a plain file under that name, so the INI file can no longer be
        // created inside it.
        QDir(Pasta).removeRecursively();
        GravarArquivo(Pasta, "não é pasta");
        Servidor->Roteirizar(CaminhoLogin, Sucesso());

        TfrmLogin W;
        W.show();
        W.chkLembrarEmail->setChecked(true);
        Entrar(W, QStringLiteral("ana@exemplo.com"), QStringLiteral("demo1234"));

        QCOMPARE(Dialogos->Gravados.size(), std::size_t(1));
        QVERIFY(Dialogos->Gravados[0].TipoMensagem == TTipoMensagem::Erro);
        QVERIFY(!Dialogos->Gravados[0].Texto.isEmpty());
        // The service did accept this access, so an empty session here means that a failure to
        // save undoes the whole access: no token, no e-mail, and a window ready for another try.
        QVERIFY(Sessao.Token.empty());
        QVERIFY(Sessao.Email.empty());
        QVERIFY(W.isVisible());
        QVERIFY(W.result() != QDialog::Accepted);
        QVERIFY(W.btnEntrar->isEnabled());
        QCOMPARE(W.btnEntrar->text(), QStringLiteral("Entrar"));
        QFile::remove(Pasta);
    }

    void Sobre() {
        CarregarAlvoLogo(true);
        TfrmSobre S;
        QCOMPARE(S.windowTitle(), QStringLiteral("Sobre o Tarvelindaro Consulta"));
        QCOMPARE(S.size(), QSize(440, 410));
        QCOMPARE(S.lblNome->text(), QStringLiteral("Tarvelindaro Consulta"));
        QCOMPARE(S.lblVersao->text(), QStringLiteral("Versão 1.1.1"));
        QCOMPARE(
            S.lblDescricao->text(),
            QStringLiteral("Software para consulta de insumos e composições de custos da construção civil."));
        QVERIFY(!S.lblDesenvolvedor->text().isEmpty());
        QVERIFY(!S.lblDireitos->text().isEmpty());
        QCOMPARE(S.btnFechar->geometry(), QRect(170, 355, 100, 30));
        QVERIFY(S.btnFechar->isDefault());
        QVERIFY(!S.imgLogo->isHidden());
        QCOMPARE(S.imgLogo->pixmap().deviceIndependentSize().toSize(), QSize(100, 100));

        // O link abre o site e a janela continua aberta.
        S.show();
        QVERIFY(QTest::qWaitForWindowExposed(&S));
        if (const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS"); !Pasta.isEmpty())
            S.grab().save(Pasta + QStringLiteral("/sobre-teste.png"));
        QTest::mouseClick(S.lblSite, Qt::LeftButton);
        QCOMPARE(Dialogos->Textos(), QStringList{QStringLiteral(TARVELINDARO_SITE_PRODUTO)});
        QVERIFY(S.isVisible());
        // The window was shown without being modal, and a change of modality takes effect only
        // when a window is hidden and shown again. It therefore has to be hidden before exec()
        // shows it as modal.
        S.hide();

        // Enter fecha a janela modal; e ela pode ser mostrada de novo.
        for (int Vez = 0; Vez < 2; ++Vez) {
            // exec() blocks until the window closes, so the key press is queued beforehand and
            // runs inside its event loop. Return presses the default button btnFechar, which must
            // end the dialog as Accepted both times.
            QTimer::singleShot(0, [] {
                if (auto* Modal = QApplication::activeModalWidget())
                    QTest::keyClick(Modal, Qt::Key_Return);
            });
            QCOMPARE(S.exec(), int(QDialog::Accepted));
        }
    }

    void SobreComLogoLargo() {
        // Um logotipo não quadrado cabe nos 100 × 100 mantendo a proporção.
        const QString Largo = QDir::temp().filePath(QStringLiteral("logo-largo-teste.png"));
        QImage Imagem(400, 100, QImage::Format_ARGB32);
        Imagem.fill(Qt::darkGreen);
        QVERIFY(Imagem.save(Largo));
        CarregarAlvoLogo(true, Largo);
        TfrmSobre S;
        // The factor is the smaller of 100/400 and 100/100, that is 0.25, so 400 × 100 becomes 100
        // × 25.
        QCOMPARE(S.imgLogo->pixmap().deviceIndependentSize().toSize(), QSize(100, 25));
        QCOMPARE(S.imgLogo->alignment(), Qt::AlignCenter);
        QFile::remove(Largo);
    }

    // Proporcional nas duas janelas; só a Sobre estica uma figura menor que a área.
    void LogoProporcional_data() {
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QSize>("figura");
        QTest::addColumn<QSize>("mostrado");
        // The access window's area is 236 × 48 and its pictures are only ever reduced. For 944 ×
        // 96 the factors are 0.25 and 0.5, and the smaller gives 236 × 24; for 100 × 200 the
        // height decides, with 0.24, giving 24 × 48.
        QTest::newRow("acesso, pequeno fica no tamanho natural") << "login" << QSize(40, 20) << QSize(40, 20);
        QTest::newRow("acesso, largo diminui") << "login" << QSize(944, 96) << QSize(236, 24);
        QTest::newRow("acesso, alto diminui") << "login" << QSize(100, 200) << QSize(24, 48);
        // In the 100 × 100 area the factors for 40 × 20 are 2.5 and 5, so it grows to 100 × 50.
        // For 60 × 400 the height limits it to 0.25, giving 15 × 100.
        QTest::newRow("Sobre, pequeno cresce") << "sobre" << QSize(40, 20) << QSize(100, 50);
        QTest::newRow("Sobre, alto diminui") << "sobre" << QSize(60, 400) << QSize(15, 100);
    }
    void LogoProporcional() {
        QFETCH(QString, janela);
        QFETCH(QSize, figura);
        QFETCH(QSize, mostrado);
        const QString Arquivo = QDir::temp().filePath(QStringLiteral("logo-proporcional-teste.png"));
        QImage Imagem(figura, QImage::Format_ARGB32);
        // A new QImage has uninitialised pixels, so it is filled before being saved.
        Imagem.fill(Qt::darkGreen);
        QVERIFY(Imagem.save(Arquivo));
        CarregarAlvoLogo(true, Arquivo);
        // The source can go at once because CarregarAlvoLogo made a copy, and the window reads
        // that copy.
        QFile::remove(Arquivo);
        std::unique_ptr<QWidget> W;
        QLabel* Logo = nullptr;
        if (janela == "login") {
            // The typed pointer is kept just long enough to reach imgLogo; W owns the window and
            // deletes it at the end of the row.
            auto* Acesso = new TfrmLogin;
            W.reset(Acesso);
            Logo = Acesso->imgLogo;
        } else {
            auto* Sobre = new TfrmSobre;
            W.reset(Sobre);
            Logo = Sobre->imgLogo;
        }
        QVERIFY(!Logo->isHidden());
        QCOMPARE(Logo->pixmap().deviceIndependentSize().toSize(), mostrado);
        QCOMPARE(Logo->alignment(), Qt::AlignCenter);
    }

    // Fechar a janela de acesso encerra o início: nenhuma outra janela, nada enviado ao serviço.
    void InicioComAcessoFechado() {
        // A successful reply is ready and both fields are filled below, so an access sent by
        // mistake while closing would show up as a request and a session token.
        Servidor->Roteirizar(CaminhoLogin, Sucesso());
        bool AcessoVisto = false;
        // ExecutarInicio blocks, so the action is queued first and runs in the event loop of the
        // access window. The lambda refers to locals by reference, which holds because they
        // outlive that call. AcessoVisto proves that the window really appeared.
        QTimer::singleShot(0, this, [&] {
            auto* Acesso = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
            if (!Acesso)
                return;
            AcessoVisto = true;
            Acesso->edEmail->setText(QStringLiteral("ana@exemplo.com"));
            Acesso->edSenha->setText(QStringLiteral("demo1234"));
            Acesso->close();
        });
        QCOMPARE(ExecutarInicio(*qApp), 0);
        QVERIFY(AcessoVisto);
        // Classes are compared by their meta-object names, so the main window's type need not be
        // known here. On failure the message gives the class of the window left behind.
        for (QWidget* W : QApplication::topLevelWidgets())
            QVERIFY2(!W->inherits("TfrmPrincipal") && !W->inherits("TfrmLogin"),
                     W->metaObject()->className());
        QVERIFY(frmSobre == nullptr);
        QVERIFY(Servidor->Requisicoes().empty());
        QVERIFY(Sessao.Token.empty());
        QVERIFY(Dialogos->Gravados.empty());
    }

    // Acesso aceito: a principal aparece, a Sobre já existe oculta com ela, e fechar a principal encerra.
    void InicioComAcessoAceito() {
        Servidor->Roteirizar(CaminhoLogin, Sucesso());
        bool PrincipalVista = false, SobreOculta = false;
        int SobreMostrada = 0;
        QTimer::singleShot(0, this, [&] {
            if (auto* Acesso = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget()))
                Entrar(*Acesso, QStringLiteral("ana@exemplo.com"), QStringLiteral("demo1234"));
        });
        // The main window appears at some moment after the access window closes, so it is looked
        // for every 20 ms rather than at a fixed time.
        QTimer Vigia;
        connect(&Vigia, &QTimer::timeout, this, [&] {
            for (QWidget* W : QApplication::topLevelWidgets()) {
                // Requiring that no modal window is active makes sure that the access window is
                // gone before the help button is tried.
                if (W->inherits("TfrmPrincipal") && W->isVisible() && !QApplication::activeModalWidget()) {
                    // The timer stops before anything is clicked, because the modal windows opened
                    // below run their own event loops, in which it would keep ticking and re-enter
                    // this code.
                    Vigia.stop();
                    PrincipalVista = true;
                    SobreOculta = frmSobre && !frmSobre->isVisible() && frmSobre->parentWidget() == W;
                    // O botão de ajuda mostra a mesma instância da Sobre a cada vez; Enter a fecha.
                    if (auto* Ajuda = W->findChild<QPushButton*>(QStringLiteral("BitBtn1"))) {
                        // Each click blocks until the Sobre window closes, so the Return key is
                        // queued before it. Only a modal window that is frmSobre itself is
                        // counted; a new instance, or a missing help button, would leave
                        // SobreMostrada short of the 2 expected at the end.
                        for (int Vez = 0; Vez < 2; ++Vez) {
                            QTimer::singleShot(0, this, [&] {
                                auto* Modal = QApplication::activeModalWidget();
                                if (Modal && Modal == frmSobre)
                                    ++SobreMostrada;
                                if (Modal)
                                    QTest::keyClick(Modal, Qt::Key_Return);
                            });
                            Ajuda->click();
                        }
                    }
                    W->close();
                    // Leaves at once, because closing the main window may destroy widgets that the
                    // list being walked still points to.
                    return;
                }
            }
        });
        Vigia.start(20);
        // If the expected windows never come, the loop ends after 30 seconds with code 1 instead
        // of hanging. Vigia is the context object, so the pending call is dropped when Vigia goes
        // out of scope and cannot stop the event loop of a later test.
        QTimer::singleShot(30000, &Vigia, [] { QCoreApplication::exit(1); });
        QCOMPARE(ExecutarInicio(*qApp), 0);
        QVERIFY(PrincipalVista);
        QVERIFY(SobreOculta);
        QCOMPARE(SobreMostrada, 2);
        // The pointer was set while the main window lived, so finding it null shows that it does
        // not dangle after that window has gone.
        QVERIFY(frmSobre == nullptr);
        QCOMPARE(Servidor->RequisicoesPara(CaminhoLogin).size(), std::size_t(1));
        QVERIFY(Sessao.Token == TokenValido);
    }

    // Com o catálogo pt_BR os botões das caixas do Qt saem em português, mesmo com outro idioma pedido.
    void CatalogoPortugues() {
        // This changes the default locale for the rest of the process. Qt Test runs the functions
        // in declaration order, so a test added below this one would run with the English locale
        // and the translation installed.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(InstalarTraducaoQt(*QCoreApplication::instance()));
        // The box is created after the catalogue is installed because its standard buttons take
        // their captions when created. It never needs to be shown.
        QMessageBox Caixa(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"),
                          QMessageBox::Yes | QMessageBox::No);
        // Captions may carry an "&" that marks the shortcut key, as in "&Sim", so it is removed
        // before comparing.
        QCOMPARE(Caixa.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sim"));
        QCOMPARE(Caixa.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Não"));
    }
};

// Creates the QApplication that the widgets need and runs the private slots. As the class with
// Q_OBJECT is declared in a .cpp file, the generated .moc must be included after it.
QTEST_MAIN(TesteLogin)
#include "TesteLogin.moc"
