/*
 * Carries an export from the save dialog to the written file. ExportarPara asks for the
 * destination first, then builds the print document only if the format needs it, then writes, so a
 * cancelled dialog costs no document. The rest serves the windows around that path: a print
 * document made from the same tabs, the two shortcuts and a control that follows its parent's
 * right edge.
 */
#include "ui/comum/uExportacaoJanela.h"

#include "exportacao/uExportar.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uAvisoSituacao.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uEspera.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QShortcut>
#include <QStringList>
#include <QWidget>
#include <exception>

// Destino is already filled when the last check runs, so its contents mean nothing if the result
// is false.
bool EscolherDestinoExportacao(QWidget* Pai, const QString& NomeSugerido, TDestinoExportacao& Destino) {
    QStringList Filtros;
    for (const auto& F : FiltrosExportacao())
        Filtros << Qs(F);
    // The remembered folder may no longer exist, so anything that is not a directory gives way to
    // the home folder.
    QString Pasta = Qs(PastaExportacaoLembrada());
    if (Pasta.isEmpty() || !QFileInfo(Pasta).isDir())
        Pasta = QDir::homePath();
    QString Filtro = Filtros.constFirst();
    const TCaixaAberta Caixa;
    const QString Escolhido = Dialogos().EscolherArquivoSalvar(
        Pai, QStringLiteral("Exportar"), QDir(Pasta).filePath(NomeSugerido), Filtros, Filtro);
    if (Escolhido.isEmpty())
        return false;
    const QString Absoluto = QDir::toNativeSeparators(QFileInfo(Escolhido).absoluteFilePath());
    std::string Caminho = Absoluto.toStdString();
    // indexOf gives the filter's position in the FiltrosExportacao order, or -1 if its text is not
    // in the list. Caminho is read back after the call, and PodeGravarComExtensao receives both
    // the path as picked and this final one.
    Destino.Formato = FormatoDoArquivo(Caminho, static_cast<int>(Filtros.indexOf(Filtro)));
    Destino.Caminho = Qs(Caminho);
    if (!PodeGravarComExtensao(Pai, Absoluto, Destino.Caminho))
        return false;
    try {
        LembrarPastaExportacao(QFileInfo(Destino.Caminho).absolutePath().toStdString());
    } catch (const std::exception&) {
        // Sem gravar a pasta a exportação ainda vale: só a próxima caixa não começa nela.
    }
    return true;
}

namespace {

bool GravarNoFormato(const TDestinoExportacao& Destino, const TPastaTrabalho& Pasta,
                     const TDocumentoImpressao& Documento, std::string& Mensagem) {
    // Ends with this function, so the wait cursor is gone before GravarExportacao opens an error
    // box.
    const TCursorDeEspera Espera;
    const std::string Arquivo = Destino.Caminho.toStdString();
    switch (Destino.Formato) {
    case TFormatoExportacao::Xlsx:
        return ExportarXlsx(Pasta, Arquivo, Mensagem);
    case TFormatoExportacao::Csv:
        // O CSV é uma tabela só: a primeira aba (a que a janela mostra primeiro).
        return ExportarCsv(Pasta.Abas.empty() ? TAba{} : Pasta.Abas.front(), Arquivo, Mensagem);
    case TFormatoExportacao::Pdf:
        return GravarPdf(Documento, Arquivo, Mensagem);
    }
    return false;
}

} // namespace

bool GravarExportacao(QWidget* Pai, const TDestinoExportacao& Destino, const TPastaTrabalho& Pasta,
                      const TDocumentoImpressao& Documento) {
    std::string Mensagem;
    const bool Ok = GravarNoFormato(Destino, Pasta, Documento, Mensagem);
    if (Ok)
        AvisarExportacao(Pai, Destino.Caminho);
    else
        MostrarErro(Pai, QStringLiteral("Exportar"), Qs(Mensagem));
    return Ok;
}

bool ExportarPara(QWidget* Pai, const QString& NomeSugerido, const TPastaTrabalho& Pasta,
                  const std::function<TDocumentoImpressao()>& MontarDocumento) {
    TDestinoExportacao Destino;
    if (!EscolherDestinoExportacao(Pai, NomeSugerido, Destino))
        return false;
    const TDocumentoImpressao Documento =
        Destino.Formato == TFormatoExportacao::Pdf ? MontarDocumento() : TDocumentoImpressao{};
    return GravarExportacao(Pai, Destino, Pasta, Documento);
}

TDocumentoImpressao DocumentoDaPasta(const QString& Titulo, const TPastaTrabalho& Pasta) {
    TDocumentoImpressao D;
    D.Titulo = Titulo;
    for (const TAba& Aba : Pasta.Abas)
        D.Secoes.push_back({Aba, {}, false});
    // DesenharDocumento prints this time in the page footer and uses the current time instead when
    // Ano is 0.
    if (!Pasta.Abas.empty())
        D.Geracao = Pasta.Abas.front().Bloco.Exportacao;
    return D;
}

void LigarAtalhosExportacao(QWidget* Janela, std::function<void()> Exportar, std::function<void()> Imprimir) {
    auto* E = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), Janela);
    E->setObjectName(QStringLiteral("atalhoExportar"));
    // Janela is parent and context, so shortcut and connection end with it; what the function
    // captures must live as long.
    QObject::connect(E, &QShortcut::activated, Janela, [F = std::move(Exportar)] { F(); });
    auto* P = new QShortcut(QKeySequence::Print, Janela);
    P->setObjectName(QStringLiteral("atalhoImprimir"));
    QObject::connect(P, &QShortcut::activated, Janela, [F = std::move(Imprimir)] { F(); });
}

namespace {

// Owned by the control it moves, so nobody has to delete it. It watches the parent found at
// construction; a control given another parent later would no longer follow resizes.
class TAncoraDireita final : public QObject {
public:
    TAncoraDireita(QWidget* Controle, int Distancia)
        : QObject(Controle), FControle(Controle), FDistancia(Distancia) {
        Controle->parentWidget()->installEventFilter(this);
        Posicionar();
    }

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override {
        if (Objeto == FControle->parentWidget() && Evento->type() == QEvent::Resize)
            Posicionar();
        return QObject::eventFilter(Objeto, Evento);
    }

private:
    // The distance reaches the control's left edge, so it includes the control's own width: with
    // 120, a parent 800 wide puts it at x = 680, and one 1000 wide at 880.
    void Posicionar() { FControle->move(FControle->parentWidget()->width() - FDistancia, FControle->y()); }
    QWidget* FControle;
    int FDistancia;
};

} // namespace

void AncorarADireita(QWidget* Controle, int DistanciaDireita) {
    if (Controle != nullptr && Controle->parentWidget() != nullptr)
        new TAncoraDireita(Controle, DistanciaDireita);
}

void MostrarMensagemSemDados(QWidget* Pai) {
    MostrarMensagem(Pai, QStringLiteral("Não há dados carregados para exportar."));
}
