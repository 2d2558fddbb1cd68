/*
 * Shows message boxes, file pickers and the print preview through one replaceable IDialogos
 * object, and holds back deferred actions while a box is open. The free functions mark a box as
 * open with TCaixaAberta and then call whatever Dialogos() returns, creating the Qt version on
 * first need. The marks feed a shared counter; an action whose turn comes while the counter is
 * above zero waits in a queue, and closing the last box schedules the queue again. The counter and
 * the queue have no locking, so everything here belongs on the GUI thread.
 */
#include "ui/comum/uDialogos.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <utility>
#include <vector>

namespace {

// O nome do produto como título padrão (o nome do executável não tem o espaço).
const QString TituloPadrao = QStringLiteral("Tarvelindaro Consulta");

// The file, preview and multi-button overrides sit in the private section but remain callable,
// because callers reach them through IDialogos, where they are public. Nothing in this class
// touches the open-box counter; whoever calls it must hold a TCaixaAberta.
class TDialogosPadrao final : public IDialogos {
public:
    void Mensagem(QWidget* Pai, TTipoMensagem Tipo, const QString& Titulo, const QString& Texto) override {
        const QString Cabecalho = Titulo.isEmpty() ? TituloPadrao : Titulo;
        const QMessageBox::Icon Icone = Tipo == TTipoMensagem::Erro    ? QMessageBox::Critical
                                        : Tipo == TTipoMensagem::Aviso ? QMessageBox::Warning
                                                                       : QMessageBox::NoIcon;
        Caixa(Pai, Icone, Cabecalho, Texto, QMessageBox::Ok, QMessageBox::Ok);
    }
    bool Confirmar(QWidget* Pai, const QString& Texto, bool Aviso) override {
        // No is the default button, so pressing Enter at once declines, and any result other than
        // Yes counts as a refusal.
        const auto Botoes = QMessageBox::Yes | QMessageBox::No;
        return Caixa(Pai, Aviso ? QMessageBox::Warning : QMessageBox::Question, TituloPadrao, Texto, Botoes,
                     QMessageBox::No) == QMessageBox::Yes;
    }
    bool AbrirEndereco(const QString& Endereco) override {
        return QDesktopServices::openUrl(QUrl(Endereco, QUrl::TolerantMode));
    }
    bool AbrirLocal(const QString& Caminho) override {
        // fromLocalFile: o caminho é sempre arquivo local, nunca lido como endereço ou esquema.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(Caminho));
    }

private:
    // Textos do serviço vão como chegaram: um "<b>" aparece, não vira HTML.
    static int Caixa(QWidget* Pai, QMessageBox::Icon Icone, const QString& Titulo, const QString& Texto,
                     QMessageBox::StandardButtons Botoes, QMessageBox::StandardButton Padrao) {
        QMessageBox M(Icone, Titulo, Texto, Botoes, Pai);
        M.setTextFormat(Qt::PlainText);
        M.setDefaultButton(Padrao);
        return M.exec();
    }
    QString EscolherArquivoSalvar(QWidget* Pai, const QString& Titulo, const QString& Sugestao,
                                  const QStringList& Filtros, QString& FiltroEscolhido) override {
        QFileDialog Caixa(Pai, Titulo, Sugestao);
        Caixa.setAcceptMode(QFileDialog::AcceptSave);
        Caixa.setFileMode(QFileDialog::AnyFile);
        Caixa.setNameFilters(Filtros);
        // FiltroEscolhido works in both directions: on entry it preselects a filter, and on
        // acceptance it receives the one in use. On cancel it keeps the caller's value.
        if (!FiltroEscolhido.isEmpty())
            Caixa.selectNameFilter(FiltroEscolhido);
        // A extensão fica por nossa conta: a digitada vence o filtro, e sem ela entra a do filtro.
        Caixa.setDefaultSuffix(QString());
        if (Caixa.exec() != QDialog::Accepted || Caixa.selectedFiles().isEmpty())
            return {};
        FiltroEscolhido = Caixa.selectedNameFilter();
        return Caixa.selectedFiles().constFirst();
    }
    void PreVisualizarImpressao(QWidget* Pai, const std::function<void(QPrinter&)>& Desenhar) override {
        QPrinter Impressora(QPrinter::HighResolution);
        QPrintPreviewDialog Caixa(&Impressora, Pai);
        Caixa.setWindowTitle(QStringLiteral("Visualizar impressão"));
        // The preview asks for painting whenever it has to regenerate its pages, so Desenhar can
        // run several times and must draw the whole document each time. Capturing it by reference
        // works because exec does not return until the preview closes.
        QObject::connect(&Caixa, &QPrintPreviewDialog::paintRequested, &Caixa,
                         [&Desenhar](QPrinter* P) { Desenhar(*P); });
        Caixa.resize(900, 800);
        Caixa.exec();
    }
    QString EscolherArquivoAbrir(QWidget* Pai, const QString& Titulo, const QString& Pasta,
                                 const QStringList& Filtros) override {
        QFileDialog Caixa(Pai, Titulo, Pasta);
        Caixa.setAcceptMode(QFileDialog::AcceptOpen);
        Caixa.setFileMode(QFileDialog::ExistingFile);
        Caixa.setNameFilters(Filtros);
        if (Caixa.exec() != QDialog::Accepted || Caixa.selectedFiles().isEmpty())
            return {};
        return Caixa.selectedFiles().constFirst();
    }
    int Escolher(QWidget* Pai, const QString& Texto, const QStringList& Botoes) override {
        QMessageBox M(QMessageBox::Question, TituloPadrao, Texto, QMessageBox::NoButton, Pai);
        M.setTextFormat(Qt::PlainText);
        std::vector<QAbstractButton*> Criados;
        for (int I = 0; I < Botoes.size(); ++I) {
            // Three buttons get accept, destructive and reject roles in that order. A single
            // button meets the first test and is an accept button.
            const auto Papel = I == 0                   ? QMessageBox::AcceptRole
                               : I + 1 == Botoes.size() ? QMessageBox::RejectRole
                                                        : QMessageBox::DestructiveRole;
            Criados.push_back(M.addButton(Botoes[I], Papel));
        }
        // With one button, front and back are the same, so Enter and Esc both choose it. An empty
        // list skips this step, since front and back need at least one element, and the method
        // ends up returning -1.
        if (!Criados.empty()) {
            M.setDefaultButton(qobject_cast<QPushButton*>(Criados.front()));
            M.setEscapeButton(Criados.back());
        }
        M.exec();
        // The button clicked is matched by pointer, because the platform may arrange buttons by
        // role and not in list order. With three buttons, Esc yields 2.
        for (std::size_t I = 0; I < Criados.size(); ++I)
            if (M.clickedButton() == Criados[I])
                return static_cast<int>(I);
        return -1;
    }
};

// A static inside a function is built on first use, so it does not depend on the initialisation
// order of other globals. Returning a reference lets both Dialogos and InstalarDialogos replace
// the content.
std::unique_ptr<IDialogos>& Instalada() {
    static std::unique_ptr<IDialogos> Atual;
    return Atual;
}

} // namespace

// These base versions let an implementation override only the pure methods; the remaining ones
// then act like a user who cancelled. FiltroEscolhido is left untouched.
QString IDialogos::EscolherArquivoSalvar(QWidget*, const QString&, const QString&, const QStringList&,
                                         QString&) {
    return {};
}

bool IDialogos::AbrirLocal(const QString&) {
    return false;
}

void IDialogos::PreVisualizarImpressao(QWidget*, const std::function<void(QPrinter&)>&) {}

QString IDialogos::EscolherArquivoAbrir(QWidget*, const QString&, const QString&, const QStringList&) {
    return {};
}

int IDialogos::Escolher(QWidget*, const QString&, const QStringList&) {
    return -1;
}

// Do not keep the returned reference: InstalarDialogos destroys the object behind it. After a null
// installation the slot is empty and the next call here builds the standard version again.
IDialogos& Dialogos() {
    auto& Atual = Instalada();
    if (!Atual)
        Atual = std::make_unique<TDialogosPadrao>();
    return *Atual;
}

void InstalarDialogos(std::unique_ptr<IDialogos> Implementacao) {
    Instalada() = std::move(Implementacao);
}

namespace {

// Counts instead of flagging, because a box can open from within the event loop of another.
int CaixasAbertas = 0;

// The QPointer turns null if the context dies while the action sits in the queue, where no timer
// is watching over it.
struct TPendente {
    QPointer<QObject> Contexto;
    std::function<void()> Acao;
};
// O que espera a última caixa fechar, na ordem dos pedidos.
std::vector<TPendente>& Pendentes() {
    static std::vector<TPendente> Lista;
    return Lista;
}

void Agendar(TPendente Pendente) {
    // Read before the lambda is built, since its capture moves Pendente away. A null context drops
    // the action silently.
    QObject* Contexto = Pendente.Contexto.data();
    if (Contexto == nullptr)
        return;
    // Conferido na hora de rodar: outra caixa pode ter aberto entre o pedido e a volta do laço (uma
    // mensagem seguida de uma pergunta, por exemplo).
    QTimer::singleShot(0, Contexto, [P = std::move(Pendente)]() mutable {
        // An action that finds a box open goes back to the queue and is tried again when the last
        // box closes, as many times as needed.
        if (CaixasAbertas > 0)
            Pendentes().push_back(std::move(P));
        else if (P.Contexto)
            P.Acao();
    });
}

} // namespace

TCaixaAberta::TCaixaAberta() {
    ++CaixasAbertas;
}

TCaixaAberta::~TCaixaAberta() {
    // With two nested boxes, closing the inner one leaves 1 and releases nothing; closing the
    // outer one reaches 0 and reschedules the queue. Swapping first empties the shared list, so
    // actions postponed again start a fresh one.
    if (--CaixasAbertas > 0)
        return;
    std::vector<TPendente> Prontos;
    Prontos.swap(Pendentes());
    for (TPendente& P : Prontos)
        Agendar(std::move(P));
}

// Acao never runs inside this call, even with no box open; it goes through the event loop first.
void DepoisDasCaixas(QObject* Contexto, std::function<void()> Acao) {
    Agendar({Contexto, std::move(Acao)});
}

// The mark must be declared before the call and last until the return, so the counter is raised
// for the whole life of the box. The other shortcuts follow the same pattern.
void MostrarMensagem(QWidget* Pai, const QString& Texto) {
    const TCaixaAberta Caixa;
    Dialogos().Mensagem(Pai, TTipoMensagem::Simples, QString(), Texto);
}

void MostrarErro(QWidget* Pai, const QString& Titulo, const QString& Texto) {
    const TCaixaAberta Caixa;
    Dialogos().Mensagem(Pai, TTipoMensagem::Erro, Titulo, Texto);
}

void MostrarAviso(QWidget* Pai, const QString& Titulo, const QString& Texto) {
    const TCaixaAberta Caixa;
    Dialogos().Mensagem(Pai, TTipoMensagem::Aviso, Titulo, Texto);
}

bool Perguntar(QWidget* Pai, const QString& Texto, bool Aviso) {
    const TCaixaAberta Caixa;
    return Dialogos().Confirmar(Pai, Texto, Aviso);
}

int PerguntarComBotoes(QWidget* Pai, const QString& Texto, const QStringList& Botoes) {
    const TCaixaAberta Caixa;
    return Dialogos().Escolher(Pai, Texto, Botoes);
}

// An unchanged name needs no question, as the save box has already asked about it. If "obra" was
// typed and became "obra.orcamento", only the first name was checked, so an existing file under
// the second one must be confirmed here.
bool PodeGravarComExtensao(QWidget* Pai, const QString& Escolhido, const QString& Final) {
    if (Final == Escolhido || !QFileInfo::exists(Final))
        return true;
    return Perguntar(
        Pai,
        QStringLiteral("O arquivo \"%1\" já existe. Deseja substituí-lo?").arg(QFileInfo(Final).fileName()),
        true);
}

QString EscolherArquivoComExtensao(QWidget* Pai, const QString& Titulo, const QString& Sugestao,
                                   const QString& Filtro, const QString& Extensao) {
    QString Escolhido = Filtro;
    // The inner block ends the save box's mark before the overwrite question raises its own, so
    // the two count as successive boxes, not nested ones.
    QString Caminho;
    {
        const TCaixaAberta Caixa;
        Caminho = Dialogos().EscolherArquivoSalvar(Pai, Titulo, Sugestao, {Filtro}, Escolhido);
    }
    // With ".orcamento" as Extensao, "obra.ORCAMENTO" is kept as typed, while "obra.txt" becomes
    // "obra.txt.orcamento".
    if (Caminho.isEmpty() || Caminho.endsWith(Extensao, Qt::CaseInsensitive))
        return Caminho;
    const QString Final = Caminho + Extensao;
    return PodeGravarComExtensao(Pai, Caminho, Final) ? Final : QString();
}

bool AbrirNavegadorSeguro(const QString& Endereco) {
    // Um endereço vindo do serviço nunca pode abrir arquivos locais nem esquemas de outros programas.
    // Leitura tolerante: um branco num endereço de download vira %20 em vez de recusar o endereço.
    const QUrl Url(Endereco.trimmed(), QUrl::TolerantMode);
    // The host is required as well as the scheme: "http:arquivo" has an accepted scheme but names
    // no server, so it is refused.
    const QString Esquema = Url.scheme().toLower();
    if (!Url.isValid() || (Esquema != QLatin1String("http") && Esquema != QLatin1String("https")) ||
        Url.host().isEmpty())
        return false;
    // What gets opened is the address as parsed and checked above, written out again in encoded
    // form, not the raw text received.
    return Dialogos().AbrirEndereco(Url.toString(QUrl::FullyEncoded));
}
