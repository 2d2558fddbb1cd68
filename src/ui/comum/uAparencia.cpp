/*
 * Builds and styles the widgets that the windows share, places those windows on the screen and
 * marks code as busy for the length of a scope. The creation functions give each control a parent,
 * which owns it under Qt's rules, and an object name by which it can be found. Colours are applied
 * by copying the control's palette, changing some roles and setting it back, so the other roles
 * survive. Detail windows are tagged with a dynamic property, and that tag decides whether the
 * next window is cascaded or centred.
 */
#include "ui/comum/uAparencia.h"

#include "regras/uRegrasDisposicao.h"
#include "regras/uRegrasNavegacao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

void AplicarTamanho(QFont& F, int Tamanho, TMedidaFonte Medida, TEstiloFonte Estilo) {
    // Qt keeps either a pixel or a point size; setting one discards the other, including a size
    // inherited from a base font.
    if (Medida == TMedidaFonte::Pixels)
        F.setPixelSize(Tamanho);
    else
        F.setPointSize(Tamanho);
    // Bold is written both ways, while underline and antialiasing are only ever added: through
    // FonteDe, an underlined base stays underlined.
    F.setBold(Estilo.Negrito);
    if (Estilo.Sublinhado)
        F.setUnderline(true);
    if (Estilo.Suavizada)
        F.setStyleStrategy(QFont::PreferAntialias);
}

} // namespace

QFont Fonte(int Tamanho, TMedidaFonte Medida, TEstiloFonte Estilo, const QString& Familia) {
    QFont F(Familia);
    AplicarTamanho(F, Tamanho, Medida, Estilo);
    return F;
}

// Starts from a copy of the Base font, so traits not set here, such as italic, carry over. Base
// must not be null; an empty Familia keeps its family.
QFont FonteDe(const QWidget* Base, int Tamanho, TMedidaFonte Medida, TEstiloFonte Estilo,
              const QString& Familia) {
    QFont F = Base->font();
    if (!Familia.isEmpty())
        F.setFamily(Familia);
    AplicarTamanho(F, Tamanho, Medida, Estilo);
    return F;
}

void PintarFundo(QWidget* Controle, const QColor& Cor) {
    QPalette P = Controle->palette();
    P.setColor(QPalette::Window, Cor);
    Controle->setPalette(P);
    // Without this a child widget does not fill its own background, and the Window colour would
    // not show.
    Controle->setAutoFillBackground(true);
}

void PintarTexto(QWidget* Controle, const QColor& Cor, std::initializer_list<QPalette::ColorRole> Papeis,
                 std::initializer_list<QPalette::ColorGroup> Grupos) {
    QPalette P = Controle->palette();
    // Colours each pair of group and role; groups left out, such as a disabled state, keep their
    // earlier colour.
    for (const auto Grupo : Grupos)
        for (const auto Papel : Papeis)
            P.setColor(Grupo, Papel, Cor);
    Controle->setPalette(P);
}

QColor CinzaSistema(const QWidget* Controle) {
    // One branch returns a temporary palette; binding it to a const reference keeps it alive until
    // the return.
    const QPalette& P = Controle != nullptr ? Controle->palette() : QApplication::palette();
    return P.color(QPalette::Disabled, QPalette::WindowText);
}

QColor Cor(const TCorGrafico& C) {
    // The system grey flag wins over R, G and B, and the grey is read on each call, so it follows
    // palette changes.
    return C.CinzaSistema ? CinzaSistema() : QColor(C.R, C.G, C.B);
}

QFrame* NovoPainel(QWidget* Pai, const char* Nome) {
    auto* P = new QFrame(Pai);
    P->setObjectName(QLatin1String(Nome));
    P->setFrameShape(QFrame::NoFrame);
    return P;
}

QLabel* NovoRotulo(QWidget* Pai, const char* Nome, const QString& Texto) {
    auto* L = new QLabel(Texto, Pai);
    L->setObjectName(QLatin1String(Nome));
    return L;
}

QLabel* NovoRotulo(QWidget* Pai, const char* Nome, const QString& Texto, const QRect& Geometria) {
    auto* L = NovoRotulo(Pai, Nome, Texto);
    L->setGeometry(Geometria);
    return L;
}

QLabel* NovoRotulo(QWidget* Pai, const char* Nome, const QString& Texto, QPoint Posicao) {
    auto* L = NovoRotulo(Pai, Nome, Texto);
    L->move(Posicao);
    // Sized for the text and font of this moment; a later change to either needs another
    // adjustSize.
    L->adjustSize();
    return L;
}

QLabel* NovoRotulo(QWidget* Pai, const char* Nome, const QString& Texto, const QFont& FonteRotulo,
                   const QColor& Cor, const QRect& Geometria, Qt::Alignment Alinhamento) {
    QLabel* L = NovoRotulo(Pai, Nome, Texto);
    // Um "<b>" vindo do serviço tem de aparecer como chegou, não virar HTML.
    L->setTextFormat(Qt::PlainText);
    L->setFont(FonteRotulo);
    if (Cor.isValid())
        PintarTexto(L, Cor, {QPalette::WindowText, QPalette::Text});
    // A QRect with zero width or height is not valid, so a default one leaves the label's position
    // and size alone.
    if (Geometria.isValid())
        L->setGeometry(Geometria);
    if (Alinhamento != Qt::Alignment())
        L->setAlignment(Alinhamento);
    return L;
}

QLabel* NovoRotuloTextoSimples(QWidget* Pai, const char* Nome, const QString& Texto, int Pontos, bool Negrito,
                               const QColor& Cor) {
    return NovoRotulo(Pai, Nome, Texto, Fonte(Pontos, TMedidaFonte::Pontos, {.Negrito = Negrito}), Cor);
}

QPushButton* NovoBotao(QWidget* Pai, const char* Nome, const QString& Texto, const QRect& Geometria) {
    auto* B = new QPushButton(Texto, Pai);
    B->setObjectName(QLatin1String(Nome));
    B->setGeometry(Geometria);
    return B;
}

QCheckBox* NovaCaixa(QWidget* Pai, const char* Nome, const QString& Texto, const QRect& Geometria) {
    auto* C = new QCheckBox(Texto, Pai);
    C->setObjectName(QLatin1String(Nome));
    C->setGeometry(Geometria);
    return C;
}

QComboBox* NovaLista(QWidget* Pai, const char* Nome, const QRect& Geometria,
                     const std::vector<std::string>& Itens) {
    auto* C = new QComboBox(Pai);
    C->setObjectName(QLatin1String(Nome));
    C->setEditable(false);
    C->setGeometry(Geometria);
    // Items go in the order received, so the list index matches the position in Itens.
    for (const auto& Item : Itens)
        C->addItem(Qs(Item));
    return C;
}

QVBoxLayout* LayoutSemBorda(QWidget* Controle) {
    // Passing Controle installs the layout on it, so it must not already have one.
    auto* Layout = new QVBoxLayout(Controle);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    return Layout;
}

void Centrar(QWidget* Janela, const QWidget* Dono) {
    QRect Area;
    if (Dono != nullptr)
        Area = Dono->frameGeometry();
    else if (const QScreen* Tela = Janela->screen())
        Area = Tela->availableGeometry();
    else
        return;
    // For a 1920x1080 area at the origin and an 800x600 window, (959, 539) - (399, 299) puts the
    // corner at (560, 240).
    Janela->move(Area.center() - Janela->rect().center());
}

void PosicionarDetalhe(QWidget* Janela, const QWidget* Dona) {
    // Tagged before the owner is examined, so even a centred window makes the ones opened from it
    // cascade.
    Janela->setProperty("janelaDetalhe", true);
    // The owner may be an inner control; the tag and the frame belong to its top-level window.
    const QWidget* DaDona = Dona != nullptr ? Dona->window() : nullptr;
    const QScreen* Tela = DaDona != nullptr ? DaDona->screen() : nullptr;
    if (DaDona == nullptr || !DaDona->property("janelaDetalhe").toBool() || Tela == nullptr) {
        Centrar(Janela);
        return;
    }
    const QRect Area = Tela->availableGeometry();
    const QRect Moldura = DaDona->frameGeometry();
    // Uses the window's current size, so it must be sized before this call.
    const TPonto Canto = PosicaoEmCascata({Moldura.x(), Moldura.y(), Moldura.width(), Moldura.height()},
                                          Janela->frameGeometry().width(), Janela->frameGeometry().height(),
                                          {Area.x(), Area.y(), Area.width(), Area.height()});
    Janela->move(Canto.X, Canto.Y);
}

TGuardaOcupado::TGuardaOcupado(std::initializer_list<bool*> Marcas, std::initializer_list<QWidget*> Controles,
                               std::function<void()> AoSair)
    : FMarcas(Marcas), FControles(Controles), FAoSair(std::move(AoSair)) {
    // The flags and controls are reached through raw pointers: none may be null, and all must
    // outlive the guard.
    for (bool* Marca : FMarcas)
        *Marca = true;
    for (QWidget* Controle : FControles)
        Controle->setEnabled(false);
}

TGuardaOcupado::~TGuardaOcupado() {
    // Writes false rather than the earlier value, so guards on the same flag must not be nested:
    // the inner one would release it early. The same goes for controls, which come back enabled.
    for (bool* Marca : FMarcas)
        *Marca = false;
    for (QWidget* Controle : FControles)
        Controle->setEnabled(true);
    // Runs last, so the callback finds the flags cleared and the controls enabled. It must not
    // throw, since it runs inside a destructor.
    if (FAoSair)
        FAoSair();
}
