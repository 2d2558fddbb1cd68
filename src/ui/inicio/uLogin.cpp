#include "ui/inicio/uLogin.h"

#include "api/uApiCliente.h"
#include "app/uDominio.h"
#include "config/uConfiguracoes.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uAtalhosTeclado.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uDicas.h"
#include "ui/comum/uEspera.h"
#include "ui/inicio/uLogo.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <exception>

namespace {

// As fontes do cartão: em pixels e suavizadas.
QFont FonteSegoe(int Pixels, bool Negrito = false, bool Sublinhado = false) {
    return Fonte(Pixels, TMedidaFonte::Pixels,
                 {.Negrito = Negrito, .Sublinhado = Sublinhado, .Suavizada = true});
}

// O título é dado pela altura da célula (linha inteira), não do caractere: procura o maior
// tamanho cuja linha cabe nela, qualquer que seja a face que o sistema puser no lugar da Segoe UI.
QFont FontePorAlturaCelula(int Celula, bool Negrito) {
    QFont Resultado = FonteSegoe(Celula, Negrito);
    for (int Pixels = Celula; Pixels > 6; --Pixels) {
        Resultado.setPixelSize(Pixels);
        if (QFontMetrics(Resultado).height() <= Celula)
            break;
    }
    return Resultado;
}

// Rótulos de tamanho fixo: quando a face posta no lugar da Segoe UI é mais larga, a fonte diminui
// até o texto caber, em vez de ser cortado nas pontas.
void CaberNaLargura(QLabel* Rotulo) {
    QFont Ajustada = Rotulo->font();
    const int Disponivel = Rotulo->width() - 2;
    int Largura = QFontMetrics(Ajustada).horizontalAdvance(Rotulo->text());
    // A largura do texto acompanha o tamanho da fonte: um passo proporcional evita carregar uma face
    // para cada tamanho tentado, o que pesava no tempo de abertura da janela.
    while (Ajustada.pixelSize() > 6 && Largura > Disponivel) {
        const int Atual = Ajustada.pixelSize();
        Ajustada.setPixelSize(qBound(6, Atual * Disponivel / qMax(1, Largura), Atual - 1));
        Largura = QFontMetrics(Ajustada).horizontalAdvance(Rotulo->text());
    }
    Rotulo->setFont(Ajustada);
}

// Rótulos, caixa de marcar e botão do cartão: a mesma cor em todo papel de texto que eles usam.
void Colorir(QWidget* Controle, const QColor& Cor) {
    PintarTexto(Controle, Cor, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText});
}

// Rótulos e caixas que se ajustam ao texto: nunca menores que o desenho, e crescem quando a face
// usada no lugar da Segoe UI é mais larga, sem cortar o texto. Alinhados à direita crescem para a esquerda.
void PosicionarAjustado(QWidget* Controle, int X, int Y, int Largura, int Altura,
                        bool CresceParaEsquerda = false) {
    const int Necessaria = Controle->sizeHint().width();
    const int Final = qMax(Largura, Necessaria);
    Controle->setGeometry(CresceParaEsquerda ? X + Largura - Final : X, Y, Final, Altura);
}

} // namespace

TfrmLogin::TfrmLogin(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("frmLogin"));
    CriarControles();
    FormCreate();
    InstalarDicasTextoCortado(this);
    // Um atalho da janela, não uma tecla do diálogo: não passa pelo Enter nem pelo Esc do acesso.
    LigarAjudaTeclado(this);
}

void TfrmLogin::CriarControles() {
    setWindowTitle(QStringLiteral("Tarvelindaro | Acesso"));
    // Só o botão de fechar na barra de título; tamanho fixo. Sem dono, o QDialog se centra na tela.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(449, 522);
    setSizeGripEnabled(false);
    PintarFundo(this, QColor(240, 240, 240));

    pnlCartao = NovoPainel(this, "pnlCartao");
    pnlCartao->setGeometry(10, 10, 429, 502);
    PintarFundo(pnlCartao, Qt::white);

    imgLogo = new QLabel(pnlCartao);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(106, 32, 236, 48);
    imgLogo->setAlignment(Qt::AlignCenter);

    lblTitulo = NovoRotulo(pnlCartao, "lblTitulo", QStringLiteral("Bem-vindo ao Tarvelindaro!"),
                           FontePorAlturaCelula(29, true), QColor(45, 42, 42));
    lblTitulo->setAlignment(Qt::AlignCenter);
    lblTitulo->setGeometry(59, 105, 330, 29);
    CaberNaLargura(lblTitulo);

    lblSubtitulo = NovoRotulo(pnlCartao, "lblSubtitulo", QStringLiteral("Acesse sua conta para continuar"),
                              FonteSegoe(11), QColor(112, 112, 112));
    lblSubtitulo->setAlignment(Qt::AlignCenter);
    lblSubtitulo->setGeometry(59, 137, 330, 22);
    CaberNaLargura(lblSubtitulo);

    lblEmail =
        NovoRotulo(pnlCartao, "lblEmail", QStringLiteral("E-mail"), FonteSegoe(13, true), QColor(51, 51, 51));
    PosicionarAjustado(lblEmail, 71, 184, 39, 17);

    edEmail = new QLineEdit(pnlCartao);
    edEmail->setObjectName(QStringLiteral("edEmail"));
    edEmail->setFont(FonteSegoe(13));
    edEmail->setGeometry(71, 205, 306, 25);

    lblSenha =
        NovoRotulo(pnlCartao, "lblSenha", QStringLiteral("Senha"), FonteSegoe(13, true), QColor(51, 51, 51));
    PosicionarAjustado(lblSenha, 71, 250, 37, 17);

    edSenha = new QLineEdit(pnlCartao);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setFont(FonteSegoe(13));
    edSenha->setEchoMode(QLineEdit::Password);
    // Cada caractere aparece como "*", e não como o ponto do estilo.
    edSenha->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    edSenha->setGeometry(71, 271, 306, 25);

    chkLembrarEmail = new QCheckBox(QStringLiteral("Lembrar meu e-mail"), pnlCartao);
    chkLembrarEmail->setObjectName(QStringLiteral("chkLembrarEmail"));
    chkLembrarEmail->setFont(FonteSegoe(13));
    Colorir(chkLembrarEmail, QColor(80, 80, 80));
    PosicionarAjustado(chkLembrarEmail, 71, 317, 136, 21);

    lblEsqueciSenha = NovoRotulo(pnlCartao, "lblEsqueciSenha", QStringLiteral("Esqueci minha senha"),
                                 FonteSegoe(13, false, true), QColor(0, 153, 0));
    lblEsqueciSenha->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblEsqueciSenha->setCursor(Qt::PointingHandCursor);
    PosicionarAjustado(lblEsqueciSenha, 256, 320, 121, 17, true);

    btnEntrar = NovoBotao(pnlCartao, "btnEntrar", QStringLiteral("Entrar"), QRect(71, 357, 306, 38));
    btnEntrar->setFont(FonteSegoe(12, true));
    btnEntrar->setDefault(true);
    btnEntrar->setCursor(Qt::PointingHandCursor);
    Colorir(btnEntrar, Qt::white);
    // Texto branco pede um fundo escuro em qualquer estilo: o verde dos links, mais claro quando
    // desabilitado.
    btnEntrar->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: rgb(0, 153, 0); color: white; border: none; border-radius: 4px; }"
        "QPushButton:hover { background-color: rgb(0, 136, 0); }"
        "QPushButton:pressed { background-color: rgb(0, 112, 0); }"
        "QPushButton:focus { border: 2px solid rgb(0, 96, 0); }"
        "QPushButton:disabled { background-color: rgb(122, 189, 122); color: white; }"));

    lblCadastro = NovoRotulo(pnlCartao, "lblCadastro", QStringLiteral("Não tem uma conta? Cadastre-se"),
                             FonteSegoe(13, false, true), QColor(0, 153, 0));
    lblCadastro->setAlignment(Qt::AlignCenter);
    lblCadastro->setCursor(Qt::PointingHandCursor);
    lblCadastro->setGeometry(59, 411, 330, 24);
    CaberNaLargura(lblCadastro);

    lblRodape = NovoRotulo(pnlCartao, "lblRodape", QStringLiteral("Consulta SINAPI  |  Tarvelindaro"),
                           FonteSegoe(9), QColor(153, 153, 153));
    lblRodape->setAlignment(Qt::AlignCenter);
    lblRodape->setGeometry(59, 451, 330, 18);
    CaberNaLargura(lblRodape);

    setTabOrder(edEmail, edSenha);
    setTabOrder(edSenha, chkLembrarEmail);
    setTabOrder(chkLembrarEmail, btnEntrar);
    edEmail->setFocus();

    lblEsqueciSenha->installEventFilter(this);
    lblCadastro->installEventFilter(this);
    connect(btnEntrar, &QPushButton::clicked, this, &TfrmLogin::btnEntrarClick);
}

bool TfrmLogin::eventFilter(QObject* Objeto, QEvent* Evento) {
    // Rótulos usados como links: o clique conta ao soltar o botão esquerdo sobre o próprio rótulo.
    if (Evento->type() == QEvent::MouseButtonRelease &&
        (Objeto == lblEsqueciSenha || Objeto == lblCadastro)) {
        auto* Mouse = static_cast<QMouseEvent*>(Evento);
        auto* Rotulo = static_cast<QLabel*>(Objeto);
        if (Mouse->button() == Qt::LeftButton && Rotulo->rect().contains(Mouse->position().toPoint())) {
            if (Objeto == lblEsqueciSenha)
                lblEsqueciSenhaClick();
            else
                lblCadastroClick();
            return true;
        }
    }
    return QDialog::eventFilter(Objeto, Evento);
}

void TfrmLogin::keyPressEvent(QKeyEvent* Evento) {
    // Esc não fecha o acesso: só a caixa de fechar encerra o programa.
    if (Evento->key() == Qt::Key_Escape && Evento->modifiers() == Qt::NoModifier) {
        Evento->accept();
        return;
    }
    QDialog::keyPressEvent(Evento);
}

void TfrmLogin::FormCreate() {
    // Proporcional sem esticar: um logotipo pequeno fica no tamanho natural.
    CarregarLogo(imgLogo, CaminhoLogo(), false);
    CarregarEmailLembrado();
    // Com o e-mail já lembrado, o que falta digitar é a senha.
    if (!edEmail->text().isEmpty())
        edSenha->setFocus();
}

void TfrmLogin::CarregarEmailLembrado() {
    // Um arquivo de preferências ilegível não pode impedir o acesso: a janela abre com os campos vazios.
    try {
        const TLoginLembrado Lembrado = CarregarLoginLembrado();
        edEmail->setText(QString::fromStdString(Lembrado.Email));
        chkLembrarEmail->setChecked(Lembrado.LembrarEmail);
    } catch (const std::exception& Erro) {
        edEmail->clear();
        chkLembrarEmail->setChecked(false);
        // A mesma caixa de erro das outras janelas, antes de o usuário digitar.
        MostrarErro(this, QString(), QString::fromUtf8(Erro.what()));
    }
}

void TfrmLogin::SalvarEmailLembrado() {
    SalvarLoginLembrado(chkLembrarEmail->isChecked(), Aparar(edEmail->text().toStdString()));
}

void TfrmLogin::AbrirNavegador(const QString& Endereco) {
    // Só http e https: um endereço vindo do serviço não abre arquivos locais nem outros programas.
    if (!AbrirNavegadorSeguro(Endereco))
        MostrarMensagem(this, QStringLiteral("Não foi possível abrir o navegador."));
}

void TfrmLogin::RestaurarBotaoEntrar() {
    btnEntrar->setEnabled(true);
    btnEntrar->setText(QStringLiteral("Entrar"));
}

void TfrmLogin::btnEntrarClick() {
    if (!btnEntrar->isEnabled())
        return;
    const std::string Email = Aparar(edEmail->text().toStdString());
    if (Email.empty()) {
        MostrarMensagem(this, QStringLiteral("Informe seu e-mail."));
        edEmail->setFocus();
        return;
    }
    // A senha não é aparada: brancos são enviados como digitados.
    if (edSenha->text().isEmpty()) {
        MostrarMensagem(this, QStringLiteral("Informe sua senha."));
        edSenha->setFocus();
        return;
    }

    btnEntrar->setEnabled(false);
    btnEntrar->setText(QStringLiteral("Autenticando..."));

    std::string Token, Mensagem, DownloadUrl;
    bool Autenticado = false;
    {
        // A janela pinta o "Autenticando..." e segue viva enquanto o serviço responde.
        std::string Senha = edSenha->text().toStdString();
        Autenticado = EsperarChamada(
            this, [&] { return AutenticarUsuario(Email, Senha, Token, Mensagem, DownloadUrl); });
        std::fill(Senha.begin(), Senha.end(), '\0');
    }

    if (Autenticado) {
        try {
            SalvarEmailLembrado();
        } catch (const std::exception& Erro) {
            // Acesso não concluído: a sessão continua vazia e o usuário pode tentar de novo.
            MostrarErro(this, QString(), QString::fromUtf8(Erro.what()));
            RestaurarBotaoEntrar();
            return;
        }
        Sessao.Token = Token;
        Sessao.Email = Aparar(edEmail->text().toStdString());
        accept();
        return;
    }

    if (!DownloadUrl.empty()) {
        const QString Pergunta = QString::fromStdString(Mensagem) + QStringLiteral("\r\n\r\n") +
                                 QStringLiteral("Deseja acessar a página de download?");
        if (Perguntar(this, Pergunta, true))
            AbrirNavegador(QString::fromStdString(DownloadUrl));
    } else {
        MostrarMensagem(this, QString::fromStdString(Mensagem));
    }
    RestaurarBotaoEntrar();
}

void TfrmLogin::lblEsqueciSenhaClick() {
    AbrirNavegador(QString::fromStdString(EnderecoServico()) + QStringLiteral("/esqueci_senha.php"));
}

void TfrmLogin::lblCadastroClick() {
    AbrirNavegador(QString::fromStdString(EnderecoServico()) + QStringLiteral("/novaconta.php"));
}
