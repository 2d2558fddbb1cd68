#include "ui/comum/uEspera.h"

#include "ui/comum/uDialogos.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHash>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

bool EhEntradaDoUsuario(QEvent::Type Tipo) {
    switch (Tipo) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// Um filtro na aplicação enquanto houver alguma janela ocupada.
class TFiltroOcupadas : public QObject {
public:
    struct TEstado {
        int Esperas = 0;
        bool FecharDepois = false;
    };

    // Vive como filho da aplicação: some com ela e renasce se outra for criada.
    static TFiltroOcupadas& Instancia() {
        static QPointer<TFiltroOcupadas> F;
        if (!F)
            F = new TFiltroOcupadas(qApp);
        return *F;
    }

    void Ocupar(QWidget* Janela) {
        if (FJanelas.isEmpty())
            qApp->installEventFilter(this);
        if (FJanelas[Janela].Esperas++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }

    // Janela serve só de chave; Viva diz se ela ainda existe.
    void Liberar(QWidget* Janela, const QPointer<QWidget>& Viva) {
        auto It = FJanelas.find(Janela);
        if (It == FJanelas.end())
            return;
        if (--It->Esperas > 0)
            return;
        const bool Fechar = It->FecharDepois;
        FJanelas.erase(It);
        QApplication::restoreOverrideCursor();
        if (FJanelas.isEmpty())
            qApp->removeEventFilter(this);
        // O fechamento adiado volta depois que o manipulador que esperava terminar, e não dentro de uma
        // caixa de mensagem que ele mostre com o resultado: o laço da caixa entregaria o pedido com o
        // manipulador ainda no meio.
        if (Fechar && Viva) {
            DepoisDasCaixas(Viva.data(), [Alvo = Viva] {
                if (Alvo)
                    Alvo->close();
            });
        }
    }

    bool Ocupada(const QWidget* Janela) const { return FJanelas.contains(const_cast<QWidget*>(Janela)); }

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override {
        const QEvent::Type Tipo = Evento->type();
        if (Tipo != QEvent::Close && !EhEntradaDoUsuario(Tipo))
            return false;
        auto* Controle = qobject_cast<QWidget*>(Objeto);
        if (!Controle)
            return false;
        auto It = FJanelas.find(Controle->window());
        if (It == FJanelas.end())
            return false;
        if (Tipo == QEvent::Close) {
            // Só o fechamento da própria janela ocupada é adiado.
            if (Controle != Controle->window())
                return false;
            It->FecharDepois = true;
            Evento->ignore();
            return true;
        }
        return true;
    }

private:
    using QObject::QObject;
    QHash<QWidget*, TEstado> FJanelas;
};

QWidget* JanelaDe(const QWidget* Controle) {
    return Controle ? const_cast<QWidget*>(Controle)->window() : nullptr;
}

} // namespace

TJanelaOcupada::TJanelaOcupada(QWidget* Controle) : FJanela(JanelaDe(Controle)), FViva(FJanela) {
    if (FJanela)
        TFiltroOcupadas::Instancia().Ocupar(FJanela);
}

TJanelaOcupada::~TJanelaOcupada() {
    if (FJanela)
        TFiltroOcupadas::Instancia().Liberar(FJanela, FViva);
}

bool JanelaOcupada(const QWidget* Controle) {
    const QWidget* Janela = JanelaDe(Controle);
    return Janela && TFiltroOcupadas::Instancia().Ocupada(Janela);
}

TCursorDeEspera::TCursorDeEspera() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TCursorDeEspera::~TCursorDeEspera() {
    QApplication::restoreOverrideCursor();
}

void TAvisoDeFim::Avisar() {
    // Só quem já dorme no laço precisa do evento postado; ele é entregue dentro do laço mesmo que o aviso
    // venha antes de o laço começar a rodar.
    if (FEstado.exchange(Avisada) == Dormindo)
        QMetaObject::invokeMethod(
            &FLaco, [this] { FLaco.quit(); }, Qt::QueuedConnection);
}

void TAvisoDeFim::Esperar() {
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
    while (FEstado.load() != Avisada && std::chrono::steady_clock::now() < Limite)
        std::this_thread::yield();
    int Esperado = Acordada;
    if (FEstado.compare_exchange_strong(Esperado, Dormindo))
        FLaco.exec(QEventLoop::ExcludeUserInputEvents);
}

void EsperarJuntas(QWidget* Controle, std::vector<std::function<void()>> Chamadas,
                   const std::function<void()>& EnquantoEspera, int EmVoo) {
    TJanelaOcupada Ocupada(Controle);
    TAvisoDeFim Aviso;
    TLevaDeChamadas Leva(ComSessaoDaChamada(std::move(Chamadas)), EmVoo, [&Aviso] { Aviso.Avisar(); });
    if (EnquantoEspera)
        EnquantoEspera();
    Aviso.Esperar();
    Leva.Esperar();
}
