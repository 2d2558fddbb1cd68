/*
 * Detects texts too wide or too tall for their widget, ends cut labels with an ellipsis and shows
 * the full text as a tooltip. InstalarDicasTextoCortado places one event filter on the labels and
 * item-view viewports of a window; the filter handles their paint and tooltip events and decides
 * with the measuring functions at the top. The same measurements feed two functions that list the
 * texts that do not fit. Labels must have been marked by the installation before they can receive
 * an ellipsis.
 */
#include "ui/comum/uDicas.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextDocument>
#include <QToolTip>

namespace {

// Marca dos rótulos das janelas que têm as dicas instaladas: esses ganham reticências.
constexpr const char* PropriedadeReticencias = "tarvelindaroReticencias";

// Measuring, eliding and painting share this rectangle, so they agree on the room available. A
// contents area 100 wide with a margin of 4 leaves 92.
QRect AreaDoTexto(const QLabel* Rotulo) {
    return Rotulo->contentsRect().adjusted(Rotulo->margin(), Rotulo->margin(), -Rotulo->margin(),
                                           -Rotulo->margin());
}

// Uma linha de texto simples, sem imagem, moldura nem recuo: o "…" não muda mais nada no desenho.
bool AceitaReticencias(const QLabel* Rotulo) {
    const QString Texto = Rotulo->text();
    // AutoText leaves the choice to the content, so the text goes through the same Qt test that
    // decides whether it looks like markup.
    const bool Html = Rotulo->textFormat() == Qt::RichText ||
                      (Rotulo->textFormat() == Qt::AutoText && Qt::mightBeRichText(Texto));
    // A label that was never marked has no such property, which reads as false. An indent of -1,
    // the QLabel default, passes the test.
    return Rotulo->property(PropriedadeReticencias).toBool() && !Rotulo->wordWrap() && !Html &&
           Rotulo->pixmap().isNull() && Rotulo->frameShape() == QFrame::NoFrame && Rotulo->indent() <= 0 &&
           !Texto.contains(QLatin1Char('\n'));
}

// Rich text and images are reported as not cut, since plain font metrics cannot measure them.
bool RotuloCortado(const QLabel* Rotulo) {
    const QString Texto = Rotulo->text();
    if (Texto.isEmpty() || Rotulo->textFormat() == Qt::RichText || !Rotulo->pixmap().isNull())
        return false;
    const QRect Area = AreaDoTexto(Rotulo);
    const QFontMetrics M(Rotulo->font());
    if (Rotulo->wordWrap()) {
        // The huge height leaves wrapping limited by the width alone. The width is still compared
        // afterwards, because a single word longer than the line cannot be wrapped and sticks out.
        const QRect Preciso = M.boundingRect(QRect(0, 0, Area.width(), 100000), Qt::TextWordWrap, Texto);
        return Preciso.height() > Area.height() || Preciso.width() > Area.width();
    }
    const QStringList Linhas = Texto.split(QLatin1Char('\n'));
    int Largura = 0;
    for (const QString& L : Linhas)
        Largura = std::max(Largura, M.horizontalAdvance(L));
    // Two pixels of missing height are tolerated. Two lines of 16 need 32: an area 30 high still
    // counts as fitting, one of 29 does not.
    return Largura > Area.width() || M.height() * static_cast<int>(Linhas.size()) > Area.height() + 2;
}

// Largura que o título de uma coluna pede: texto em negrito (como as grades o pintam) e as margens.
int LarguraTitulo(const QHeaderView* Titulos, int Secao) {
    // A bold text 80 wide with a header margin of 4 asks for 88.
    QFont Fonte = Titulos->font();
    Fonte.setBold(true);
    const QString Texto = Titulos->model()->headerData(Secao, Titulos->orientation()).toString();
    const int Margem = Titulos->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Titulos);
    return QFontMetrics(Fonte).horizontalAdvance(Texto) + 2 * Margem;
}

// A negative section means the pointer is over no column, and the test stops before asking the
// model for its title. A title that needs exactly the section's width is not cut.
bool TituloCortado(const QHeaderView* Titulos, int Secao) {
    return Secao >= 0 && LarguraTitulo(Titulos, Secao) > Titulos->sectionSize(Secao);
}

// The delegate is asked for its preferred size, so its own margins and decorations are counted as
// well as the text. The option is filled by hand because this runs outside painting. Only the
// width decides; a row that is too low is not reported.
bool CelulaCortada(const QAbstractItemView* Grade, const QModelIndex& Indice) {
    if (!Indice.isValid() || Grade->itemDelegateForIndex(Indice) == nullptr)
        return false;
    QStyleOptionViewItem Opcao;
    Opcao.initFrom(Grade);
    Opcao.font = Grade->font();
    Opcao.rect = Grade->visualRect(Indice);
    Opcao.features = QStyleOptionViewItem::HasDisplay;
    const QSize Pedido = Grade->itemDelegateForIndex(Indice)->sizeHint(Opcao, Indice);
    return Pedido.width() > Opcao.rect.width();
}

// Estimates the width from the style's measures. A push button with 60 of text and a 16-wide icon
// starts at 60 + 16 + 4 = 80; a button margin of 6 and a frame of 2 on both sides bring it to 96.
// A check box adds its indicator and label spacing instead.
int LarguraBotao(const QAbstractButton* Botao) {
    const QStyle* S = Botao->style();
    int Largura = QFontMetrics(Botao->font()).horizontalAdvance(Botao->text());
    if (!Botao->icon().isNull())
        Largura += Botao->iconSize().width() + 4;
    if (qobject_cast<const QCheckBox*>(Botao))
        return Largura + S->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, Botao) +
               S->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, Botao);
    return Largura + 2 * S->pixelMetric(QStyle::PM_ButtonMargin, nullptr, Botao) +
           2 * S->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Botao);
}

// One stateless instance serves all the watched widgets of a window. Returning true from the
// filter ends the event there; returning false lets the widget handle it as usual.
class TDicasTextoCortado final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override {
        if (Evento->type() == QEvent::Paint) {
            // Rótulo que não cabe: a mesma pintura do QLabel, com o texto terminado em "…".
            auto* Rotulo = qobject_cast<QLabel*>(Objeto);
            // The filter also sits on viewports, whose paint events must pass through untouched.
            if (Rotulo == nullptr)
                return QObject::eventFilter(Objeto, Evento);
            const QString Mostrado = TextoMostrado(Rotulo);
            // Unchanged text means that the label can paint itself.
            if (Mostrado == Rotulo->text())
                return false;
            // Painting on the label from outside its class works here because its paint event is
            // being delivered. The return of true below keeps QLabel from drawing the full text
            // over the shortened one.
            QPainter P(Rotulo);
            Rotulo->style()->drawItemText(
                &P, AreaDoTexto(Rotulo),
                static_cast<int>(QStyle::visualAlignment(Rotulo->layoutDirection(), Rotulo->alignment())),
                Rotulo->palette(), Rotulo->isEnabled(), Mostrado, Rotulo->foregroundRole());
            return true;
        }
        if (Evento->type() != QEvent::ToolTip)
            return QObject::eventFilter(Objeto, Evento);
        auto* Ajuda = static_cast<QHelpEvent*>(Evento);
        if (auto* Rotulo = qobject_cast<QLabel*>(Objeto)) {
            // Uma dica própria do rótulo fica como está.
            if (!Rotulo->toolTip().isEmpty())
                return false;
            // O rótulo que já se desenha como HTML passa a marcação adiante; os outros, texto simples.
            const bool Html = Rotulo->textFormat() == Qt::RichText ||
                              (Rotulo->textFormat() == Qt::AutoText && Qt::mightBeRichText(Rotulo->text()));
            return Mostrar(Ajuda, RotuloCortado(Rotulo) ? Rotulo->text() : QString(), Rotulo, Rotulo->rect(),
                           Html);
        }
        // Tooltip events reach the viewport, not the view, so the view is found as its parent.
        auto* Area = qobject_cast<QWidget*>(Objeto);
        auto* Vista = Area ? qobject_cast<QAbstractItemView*>(Area->parentWidget()) : nullptr;
        if (Vista == nullptr)
            return QObject::eventFilter(Objeto, Evento);
        // A QHeaderView is itself a QAbstractItemView, so it has to be recognised before the cell
        // branch; its titles come from headerData and have no cell index.
        if (auto* Titulos = qobject_cast<QHeaderView*>(Vista)) {
            const int Secao = Titulos->logicalIndexAt(Ajuda->pos());
            const QString Texto = Secao >= 0
                                      ? Titulos->model()->headerData(Secao, Titulos->orientation()).toString()
                                      : QString();
            return Mostrar(Ajuda, TituloCortado(Titulos, Secao) ? Texto : QString(), Area, QRect());
        }
        // Over empty space the index is invalid, CelulaCortada answers false and the tip is
        // hidden. For a cut cell, the cell's rectangle is passed on so that the tip disappears
        // when the pointer leaves it.
        const QModelIndex Indice = Vista->indexAt(Ajuda->pos());
        return Mostrar(Ajuda,
                       CelulaCortada(Vista, Indice) ? Indice.data(Qt::DisplayRole).toString() : QString(),
                       Area, Vista->visualRect(Indice));
    }

private:
    // Both paths return true, so the view's own tooltip handling is not reached: a cell or title
    // that fits shows no tip at all.
    static bool Mostrar(QHelpEvent* Ajuda, const QString& Texto, QWidget* Onde, const QRect& Area,
                        bool Html = false) {
        if (Texto.isEmpty()) {
            // Texto inteiro à vista: nenhuma dica.
            QToolTip::hideText();
            Ajuda->ignore();
            return true;
        }
        // A dica interpreta como HTML o texto que parece marcado ("<b>..." vindo do serviço): esse vai
        // escapado, para aparecer como veio; o resto segue como texto simples, sem mudar o desenho.
        const QString Dica = !Html && Qt::mightBeRichText(Texto) ? Qt::convertFromPlainText(Texto) : Texto;
        QToolTip::showText(Ajuda->globalPos(), Dica, Onde, Area);
        return true;
    }
};

} // namespace

// Call it after the window is built, because only widgets that exist at this moment are marked and
// watched. The filter is a child of Janela and is destroyed with it.
void InstalarDicasTextoCortado(QWidget* Janela) {
    auto* Dicas = new TDicasTextoCortado(Janela);
    for (QLabel* Rotulo : Janela->findChildren<QLabel*>()) {
        Rotulo->setProperty(PropriedadeReticencias, true);
        Rotulo->installEventFilter(Dicas);
    }
    for (QAbstractItemView* Vista : Janela->findChildren<QAbstractItemView*>())
        Vista->viewport()->installEventFilter(Dicas);
}

// Gives back the original text unless the label is both cut and able to take an ellipsis; the
// paint filter relies on that equality to decide whether to step in.
QString TextoMostrado(const QLabel* Rotulo) {
    if (!AceitaReticencias(Rotulo) || !RotuloCortado(Rotulo))
        return Rotulo->text();
    return QFontMetrics(Rotulo->font())
        .elidedText(Rotulo->text(), Qt::ElideRight, AreaDoTexto(Rotulo).width());
}

// Lists the visible labels that are cut with no ellipsis to show it, each as "objectName: text".
// Before the installation no label is marked, so all the visible cut ones appear.
QStringList RotulosCortadosASeco(const QWidget* Janela) {
    QStringList Lista;
    for (const QLabel* Rotulo : Janela->findChildren<QLabel*>())
        if (Rotulo->isVisible() && RotuloCortado(Rotulo) && !AceitaReticencias(Rotulo))
            Lista << Rotulo->objectName() + QStringLiteral(": ") + Rotulo->text();
    return Lista;
}

// Unlike RotulosCortadosASeco, this also reports labels that already end in an ellipsis, and adds
// buttons and column titles.
QStringList TextosQueNaoCabem(const QWidget* Janela) {
    QStringList Lista;
    const auto Nome = [](const QObject* O, const QString& Texto) {
        return O->objectName() + QStringLiteral(": ") + Texto;
    };
    // Só o que está à vista: uma aba escondida ainda não tem o tamanho com que aparece.
    for (const QLabel* Rotulo : Janela->findChildren<QLabel*>())
        if (Rotulo->isVisible() && RotuloCortado(Rotulo))
            Lista << Nome(Rotulo, Rotulo->text());
    for (const QAbstractButton* Botao : Janela->findChildren<QAbstractButton*>()) {
        if (!Botao->isVisible() || Botao->text().isEmpty() ||
            qobject_cast<const QHeaderView*>(Botao->parentWidget()))
            continue;
        // LarguraBotao knows only the shapes of push buttons and check boxes, so other button
        // types are left out.
        if (qobject_cast<const QPushButton*>(Botao) == nullptr &&
            qobject_cast<const QCheckBox*>(Botao) == nullptr)
            continue;
        if (LarguraBotao(Botao) > Botao->width())
            Lista << Nome(Botao, Botao->text());
    }
    for (const QHeaderView* Titulos : Janela->findChildren<QHeaderView*>()) {
        // Row headers are skipped, and so is a header without a model, because the title
        // measurement reads the model directly. Entries carry the name of the header's parent, so
        // they point to the table.
        if (Titulos->orientation() != Qt::Horizontal || !Titulos->isVisible() || Titulos->model() == nullptr)
            continue;
        for (int S = 0; S < Titulos->count(); ++S)
            if (TituloCortado(Titulos, S))
                Lista << Nome(Titulos->parentWidget(),
                              Titulos->model()->headerData(S, Qt::Horizontal).toString());
    }
    return Lista;
}
