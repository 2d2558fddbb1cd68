/*
 * Builds the fixed-size "Sobre" dialog, fills in the product texts and opens the product site when
 * the address is clicked. The constructor creates the controls before filling them, because the
 * second step writes to labels that must already exist. The click on the address reaches the
 * window through an event filter, since a QLabel has no click signal of its own. A global pointer
 * gives other code access to the window, and the destructor takes care that it does not dangle.
 */
#include "ui/inicio/uSobre.h"

#include "ConstrucaoConfig.h"
#include "api/uApiCliente.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uAtalhosTeclado.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uDicas.h"
#include "ui/inicio/uLogo.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

// The constructor does not set this pointer: whoever creates the window assigns it.
TfrmSobre* frmSobre = nullptr;

const char* const CreditoDesenvolvedor = "Desenvolvido por Tarvelindaro Tecnologia";
// The © sign takes two bytes in UTF-8, which is why FormCreate reads this text with fromUtf8;
// fromLatin1 would show an extra character before it.
const char* const LinhaDireitos = "© Tarvelindaro. Todos os direitos reservados.";

namespace {

// As fontes do cartão: em pixels e suavizadas.
QFont FonteSobre(const QString& Familia, int Pixels, bool Negrito) {
    return Fonte(Pixels, TMedidaFonte::Pixels, {.Negrito = Negrito, .Suavizada = true}, Familia);
}

void Colorir(QWidget* Controle, const QColor& Cor) {
    PintarTexto(Controle, Cor, {QPalette::WindowText});
}

// O rótulo mostra o endereço sem o esquema, como se escreve num cartão.
QString TextoSite(const QString& Endereco) {
    // Port, query and fragment are left out. A host "h" with the path "/p/" gives "h/p".
    const QUrl Url(Endereco);
    // Without a scheme QUrl puts everything in the path and the host stays empty; the text is then
    // returned as it came instead of being cut.
    if (Url.host().isEmpty())
        return Endereco;
    QString Texto = Url.host() + Url.path();
    while (Texto.endsWith(QLatin1Char('/')))
        Texto.chop(1);
    return Texto;
}

} // namespace

TfrmSobre::TfrmSobre(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("frmSobre"));
    CriarControles();
    FormCreate();
    InstalarDicasTextoCortado(this);
    LigarAjudaTeclado(this);
}

// The comparison matters when a second window exists: destroying that one must not clear the
// pointer to the registered one.
TfrmSobre::~TfrmSobre() {
    if (frmSobre == this)
        frmSobre = nullptr;
}

void TfrmSobre::CriarControles() {
    setWindowTitle(QStringLiteral("Sobre o Tarvelindaro Consulta"));
    // Borda de diálogo, só a caixa de fechar; com a principal como dona, o QDialog se centra sobre ela.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // There is no layout, so the positions below depend on this size: a 400-pixel label at x = 20
    // leaves 20 pixels on each side of the 440.
    setFixedSize(440, 410);
    setSizeGripEnabled(false);

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(170, 22, 100, 100);
    imgLogo->setAlignment(Qt::AlignCenter);

    const QColor Cinza(128, 128, 128);
    // Textos centrados, um por linha do cartão.
    lblNome =
        NovoRotulo(this, "lblNome", QString(), FonteSobre(QStringLiteral("Segoe UI Semibold"), 21, true),
                   QColor(), QRect(20, 135, 400, 30), Qt::AlignCenter);
    lblVersao = NovoRotulo(this, "lblVersao", QString(), FonteSobre(FamiliaSegoe(), 12, false), QColor(),
                           QRect(20, 170, 400, 20), Qt::AlignCenter);
    Colorir(lblVersao, Cinza);
    lblDescricao = NovoRotulo(this, "lblDescricao", QString(), FonteSobre(FamiliaSegoe(), 12, false),
                              QColor(), QRect(35, 210, 370, 42), Qt::AlignCenter);
    lblDescricao->setWordWrap(true);
    lblDesenvolvedor = NovoRotulo(this, "lblDesenvolvedor", QString(),
                                  FonteSobre(QStringLiteral("Segoe UI Semibold"), 12, true), QColor(),
                                  QRect(20, 270, 400, 20), Qt::AlignCenter);
    lblSite = NovoRotulo(this, "lblSite", QString(), FonteSobre(FamiliaSegoe(), 12, false), QColor(),
                         QRect(20, 294, 400, 20), Qt::AlignCenter);
    Colorir(lblSite, QColor(0, 0, 255));
    lblDireitos = NovoRotulo(this, "lblDireitos", QString(), FonteSobre(FamiliaSegoe(), 10, false), QColor(),
                             QRect(20, 335, 400, 16), Qt::AlignCenter);
    Colorir(lblDireitos, Cinza);

    btnFechar = NovoBotao(this, "btnFechar", QStringLiteral("Fechar"), QRect(170, 355, 100, 30));
    btnFechar->setDefault(true);
    btnFechar->setFocus();
    // accept() hides the dialog and does not by itself delete it, so the same instance can be
    // shown again.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);

    lblSite->installEventFilter(this);
}

bool TfrmSobre::eventFilter(QObject* Objeto, QEvent* Evento) {
    if (Objeto == lblSite && Evento->type() == QEvent::MouseButtonRelease) {
        auto* Mouse = static_cast<QMouseEvent*>(Evento);
        // The label that took the press also receives the release, even with the pointer already
        // outside it; the rectangle test lets the user give up by dragging away.
        if (Mouse->button() == Qt::LeftButton && lblSite->rect().contains(Mouse->position().toPoint())) {
            lblSiteClick();
            return true;
        }
    }
    return QDialog::eventFilter(Objeto, Evento);
}

void TfrmSobre::FormCreate() {
    lblNome->setText(QStringLiteral("Tarvelindaro Consulta"));
    lblVersao->setText(QStringLiteral("Versão ") + QString::fromLatin1(VersaoPrograma));
    lblDescricao->setText(
        QStringLiteral("Software para consulta de insumos e composições de custos da construção civil."));
    lblDesenvolvedor->setText(QString::fromUtf8(CreditoDesenvolvedor));
    // Only the displayed text is shortened: the click opens the full constant, scheme included.
    lblSite->setText(TextoSite(QStringLiteral(TARVELINDARO_SITE_PRODUTO)));
    lblDireitos->setText(QString::fromUtf8(LinhaDireitos));
    // Lido uma vez: um logotipo posto depois só aparece no próximo início.
    CarregarLogo(imgLogo, CaminhoLogo(), true);
    lblSite->setCursor(Qt::PointingHandCursor);
}

void TfrmSobre::lblSiteClick() {
    // O resultado é ignorado: a janela continua aberta, com ou sem navegador.
    AbrirNavegadorSeguro(QStringLiteral(TARVELINDARO_SITE_PRODUTO));
}
