/*
 * Shows a short-lived message over a window's status label without changing the label's own text.
 * Registration creates a hidden strip beside the label; later notices find it by object name from
 * a widget of the same window, fill it and start the timer that hides it. A notice with a file
 * path also offers links to open the file or its folder, and a failed opening is reported in the
 * same strip. A notice sent before registration is dropped.
 */
#include "ui/comum/uAvisoSituacao.h"

#include "regras/uRegrasExportacao.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uDialogos.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

// Without focus or auto-default, the link takes neither the keyboard focus nor the Enter key from
// the window's controls.
QPushButton* BotaoLink(QWidget* Pai, const char* Nome, const QString& Texto) {
    auto* B = new QPushButton(Texto, Pai);
    B->setObjectName(QString::fromLatin1(Nome));
    B->setFlat(true);
    B->setAutoDefault(false);
    B->setCursor(Qt::PointingHandCursor);
    B->setFocusPolicy(Qt::NoFocus);
    B->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 2px; color: rgb(0, 102, 204); "
                                    "text-decoration: underline; background: transparent; }"));
    return B;
}

class TAvisoSituacao final : public QWidget {
public:
    // Being a sibling of the label, the strip shares its coordinate system, so the label's
    // geometry can be used directly.
    TAvisoSituacao(QLabel* Rotulo, std::function<int()> LarguraMaxima)
        : QWidget(Rotulo->parentWidget()), FRotulo(Rotulo), FLarguraMaxima(std::move(LarguraMaxima)) {
        // AvisoDaJanela searches by this name; change both together.
        setObjectName(QStringLiteral("avisoSituacao"));
        // Fundo do painel: o recado cobre o texto do rótulo em vez de se misturar a ele.
        setAutoFillBackground(true);
        auto* Layout = new QHBoxLayout(this);
        Layout->setContentsMargins(0, 0, 0, 0);
        Layout->setSpacing(8);
        FTexto = new QLabel(this);
        FTexto->setObjectName(QStringLiteral("lblAviso"));
        FTexto->setTextFormat(Qt::PlainText);
        // Font and palette are copied once here; later changes to the label's are not followed.
        FTexto->setFont(Rotulo->font());
        FTexto->setPalette(Rotulo->palette());
        FAbrir = BotaoLink(this, "btnAbrirArquivo", QStringLiteral("Abrir"));
        FAbrirPasta = BotaoLink(this, "btnAbrirPasta", QStringLiteral("Abrir pasta"));
        for (QPushButton* B : {FAbrir, FAbrirPasta})
            B->setFont(Rotulo->font());
        Layout->addWidget(FTexto);
        Layout->addWidget(FAbrir);
        Layout->addWidget(FAbrirPasta);
        Layout->addStretch(1);
        connect(FAbrir, &QPushButton::clicked, this, [this] { Abrir(FArquivo); });
        connect(FAbrirPasta, &QPushButton::clicked, this,
                [this] { Abrir(QFileInfo(FArquivo).absolutePath()); });
        FTempo.setSingleShot(true);
        connect(&FTempo, &QTimer::timeout, this, &QWidget::hide);
        Rotulo->installEventFilter(this);
        hide();
    }

    // A new notice replaces the current one, and start() restarts the countdown, so the earlier
    // notice's time cannot hide the new one early.
    void Mostrar(const QString& Texto, const QString& Arquivo, int Duracao) {
        FArquivo = Arquivo;
        FTextoCompleto = Texto;
        FTexto->setToolTip(Arquivo.isEmpty() ? QString() : Arquivo);
        Posicionar();
        show();
        raise();
        FTempo.start(Duracao);
    }

protected:
    // A hidden strip needs no update, since Mostrar positions it before showing it.
    bool eventFilter(QObject* Objeto, QEvent* Evento) override {
        if (Objeto == FRotulo && (Evento->type() == QEvent::Move || Evento->type() == QEvent::Resize) &&
            isVisible())
            Posicionar();
        return QWidget::eventFilter(Objeto, Evento);
    }

private:
    // On failure FArquivo is passed again, so the links stay available for another attempt.
    void Abrir(const QString& Caminho) {
        if (!Dialogos().AbrirLocal(Caminho))
            Mostrar(QStringLiteral("Não foi possível abrir %1.").arg(QFileInfo(Caminho).fileName()), FArquivo,
                    DuracaoAvisoExportacaoMs);
    }

    // The order matters: first decide which buttons fit, then shorten the text to the remaining
    // width, and only then size the strip from its contents.
    void Posicionar() {
        const QRect Area = FRotulo->geometry();
        const int Maxima = std::max(0, FLarguraMaxima ? FLarguraMaxima() : Area.width());
        // Os botões ficam inteiros; o nome do arquivo encolhe pelo meio quando não cabe. Área estreita
        // demais para o começo do recado: sai primeiro o "Abrir pasta", depois o "Abrir".
        const int MinimoTexto = FTexto->fontMetrics().horizontalAdvance(
            FTextoCompleto.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" …"));
        int ParaTexto = Maxima;
        const bool ComArquivo = !FArquivo.isEmpty();
        // Both links are restored on each pass, so one dropped in a narrow area returns when the
        // area widens.
        FAbrir->setVisible(ComArquivo);
        FAbrirPasta->setVisible(ComArquivo);
        // isHidden() is used because isVisible() is still false for the buttons while the strip
        // itself is hidden.
        for (QPushButton* B : {FAbrir, FAbrirPasta})
            if (!B->isHidden())
                ParaTexto -= B->sizeHint().width() + layout()->spacing();
        // With Maxima 180, buttons of 40 and 70 and spacing 8, 54 is left for the text. If the
        // minimum is 80, the folder link goes and the text gets 132, so the other link stays.
        for (QPushButton* B : {FAbrirPasta, FAbrir})
            if (ParaTexto < MinimoTexto && !B->isHidden()) {
                B->hide();
                ParaTexto += B->sizeHint().width() + layout()->spacing();
            }
        // O começo ("Exportado: ") fica inteiro; o nome encolhe pelo meio, para a extensão aparecer.
        const QFontMetrics Medidas = FTexto->fontMetrics();
        // For "Exportado: a.csv" the cut is at 9 and the prefix takes 11 characters, including the
        // space. Without ": " the prefix is empty and the whole text is shortened in the middle.
        const qsizetype Corte = FTextoCompleto.indexOf(QStringLiteral(": "));
        const QString Prefixo = Corte < 0 ? QString() : FTextoCompleto.left(Corte + 2);
        const QString Resto = FTextoCompleto.mid(Prefixo.size());
        FTexto->setText(Prefixo +
                        Medidas.elidedText(Resto, Qt::ElideMiddle,
                                           std::max(0, ParaTexto - Medidas.horizontalAdvance(Prefixo))));
        // Ao menos a largura do rótulo: o texto da janela não aparece pela ponta do recado.
        const int Largura = std::min(Maxima, std::max(Area.width(), sizeHint().width()));
        const int Altura = std::max(Area.height(), sizeHint().height());
        const bool Direita = (FRotulo->alignment() & Qt::AlignRight) != 0;
        // QRect::right() is the last pixel inside, hence the + 1: a label at x 100 with width 200
        // ends at 300, and a strip 250 wide starts at 50.
        const int X = Direita ? Area.right() + 1 - Largura : Area.x();
        // A strip taller than the label is centred on it vertically, but never starts above the
        // parent's top edge.
        const int Y = std::max(0, Area.center().y() - Altura / 2);
        setGeometry(std::max(0, X), Y, Largura, Altura);
        // Texto novo com o mesmo tamanho do recado: sem isto o layout só se refaz no próximo laço.
        layout()->activate();
    }

    QLabel* FRotulo;
    // When empty, the label's own width is the limit.
    std::function<int()> FLarguraMaxima;
    QLabel* FTexto = nullptr;
    QPushButton* FAbrir = nullptr;
    QPushButton* FAbrirPasta = nullptr;
    // Empty for a copy notice, which hides both links.
    QString FArquivo;
    // Kept unshortened so that each repositioning elides from the full text, not from an already
    // cut one.
    QString FTextoCompleto;
    QTimer FTempo;
};

// O recado da própria janela: uma janela de detalhe é filha da principal, e o recado dela não é o da dona.
TAvisoSituacao* AvisoDaJanela(const QWidget* Origem) {
    if (Origem == nullptr)
        return nullptr;
    const QWidget* Janela = Origem->window();
    // findChildren also descends into child windows, so the window() test discards their strips.
    for (QWidget* W : Janela->findChildren<QWidget*>(QStringLiteral("avisoSituacao")))
        if (W->window() == Janela)
            return dynamic_cast<TAvisoSituacao*>(W);
    return nullptr;
}

} // namespace

void RegistrarAreaSituacao(QLabel* Rotulo, std::function<int()> LarguraMaxima) {
    if (Rotulo == nullptr || Rotulo->parentWidget() == nullptr)
        return;
    // The label's parent owns the strip, so no pointer is kept here.
    new TAvisoSituacao(Rotulo, std::move(LarguraMaxima));
}

// A negative count becomes 0 before the cast, which would otherwise turn -1 into a huge unsigned
// number.
void AvisarCopia(const QWidget* Origem, int Quantidade, bool Codigos) {
    if (TAvisoSituacao* Aviso = AvisoDaJanela(Origem))
        Aviso->Mostrar(Qs(TextoCopiados(static_cast<std::size_t>(std::max(0, Quantidade)), Codigos)), {},
                       DuracaoAvisoCopiaMs);
}

// The message shows just the file name, while the full path is kept for the links and the tooltip.
void AvisarExportacao(const QWidget* Origem, const QString& Arquivo) {
    if (TAvisoSituacao* Aviso = AvisoDaJanela(Origem))
        Aviso->Mostrar(Qs(TextoExportado(QFileInfo(Arquivo).fileName().toStdString())), Arquivo,
                       DuracaoAvisoExportacaoMs);
}
