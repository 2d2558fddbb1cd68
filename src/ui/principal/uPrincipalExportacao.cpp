// Janela principal: cópia das linhas, exportação e impressão da consulta mostrada.
#include "ui/principal/uPrincipal.h"

#include "api/uApiCliente.h"
#include "regras/uRegrasExportacao.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uCopiaGrade.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uExportacaoJanela.h"
#include "ui/comum/uSessaoExpirada.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// A mesma chamada ao serviço da paginação (a de insumos vai sem o detalhe), na espera da janela: só a
// chamada remota vai para a thread de trabalho; o cache fica nesta.
// SessaoRecusada fica verdadeiro quando a última página pedida recebeu 401.
TConsultaRemota RemotaDe(QWidget* Janela, TTipoCatalogo Tipo, bool& SessaoRecusada) {
    // The result keeps SessaoRecusada by reference, so the caller's flag must outlive it.
    return [Janela, Tipo, &SessaoRecusada](const std::string& Termo, const std::string& Estado,
                                           const std::string& Regime, const std::string& DataRef,
                                           int32_t Pagina, int32_t Limite, TJson& Json,
                                           std::string& Mensagem) {
        // The filters and page numbers are copied into the work, but Json and Mensagem are written
        // through references, so both must stay alive until the call has finished.
        return EsperarServico(Janela, SessaoRecusada, [=, &Json, &Mensagem] {
            return Tipo == TTipoCatalogo::Insumos
                       ? ConsultarInsumos(Termo, Estado, Regime, DataRef, Pagina, Limite, Json, Mensagem,
                                          false)
                       : ConsultarComposicoes(Termo, Estado, Regime, DataRef, Pagina, Limite, Json, Mensagem);
        });
    };
}

} // namespace

// Tipo is captured by value because the loop variable is gone by the time a callback runs. The
// callbacks also hold this, so they are only valid while the window exists.
void TfrmPrincipal::LigarExportacao() {
    for (const auto Tipo : {TTipoCatalogo::Insumos, TTipoCatalogo::Composicoes}) {
        TCopiaGrade Copia;
        Copia.MontarAba = [this, Tipo](const std::vector<int>& Linhas) { return AbaDasLinhas(Tipo, Linhas); };
        Copia.ColunaCodigo = 0;
        Copia.AbrirDetalhes = [this, Tipo] { AbrirDetalhe(Tipo); };
        Copia.CompararEstados = [this, Tipo] { AbrirComparacao(Tipo); };
        Copia.Exportar = [this, Tipo] { ExportarConsulta(Tipo); };
        Copia.Imprimir = [this, Tipo] { ImprimirConsulta(Tipo); };
        // The table passed in is ignored: AdicionarAoOrcamento reads the grid's selection again
        // and builds its own from the source rows.
        Copia.AdicionarAoOrcamento = [this, Tipo](const TAba&) { AdicionarAoOrcamento(Tipo); };
        LigarCopiaGrade(Controles(Tipo).Grade, std::move(Copia));
    }
    // The shortcuts go through the button handlers, so they act on the tab in front when the key
    // is pressed, not on a fixed catalogue.
    LigarAtalhosExportacao(
        this, [this] { btnExportarClick(); }, [this] { btnImprimirClick(); });
}

// Anything other than the compositions tab counts as Insumos, including no current tab at all.
TTipoCatalogo TfrmPrincipal::TipoMostrado() const {
    return pgPrincipal->currentWidget() == tabComposicoes ? TTipoCatalogo::Composicoes
                                                          : TTipoCatalogo::Insumos;
}

// Returns the stored record itself, not a copy. ConsultarPaginaUmaVez replaces it only after the
// grid is filled, so a failed query leaves the previous one here.
TfrmPrincipal::TConsultaMostrada& TfrmPrincipal::ConsultaMostrada(TTipoCatalogo Tipo) {
    return Tipo == TTipoCatalogo::Insumos ? FMostradaInsumos : FMostradaComposicoes;
}

void TfrmPrincipal::btnExportarClick() {
    ExportarConsulta(TipoMostrado());
}

void TfrmPrincipal::btnImprimirClick() {
    ImprimirConsulta(TipoMostrado());
}

// Prices and heading use the regime stored with the page, not the one the list shows now. Todas
// only changes the title; the rows come from whatever Paginas holds.
TAba TfrmPrincipal::AbaDasPaginas(TTipoCatalogo Tipo, const std::vector<TJson>& Paginas, bool Todas) {
    // O que está na tela: a consulta com que a página mostrada veio, não a que falhou depois dela.
    const TConsultaMostrada& M = ConsultaMostrada(Tipo);
    const ConsultaPagina& Q = M.Consulta;
    // Com a referência automática vale a que o serviço mandou na página.
    std::string Referencia = M.DataReferencia;
    // The first row of the first page speaks for the whole table; with no rows, the reference
    // stays empty.
    if (Referencia.empty() && !Paginas.empty())
        if (const TJson* Dados = MembroArrayJSON(Paginas.front(), "dados"); Dados && !Dados->empty())
            Referencia = LerTextoJSON(Dados->front(), "data_referencia");
    return AbaCatalogo(
        Tipo, Paginas, M.Regime,
        BlocoExportacao(TituloConsulta(Tipo, Q, !Todas), Q.UF, M.Regime, Referencia, DataHoraAgora()));
}

// Linhas must be positions in the service's order, not on screen. After the user sorts the grid
// the two differ, which is why AdicionarAoOrcamento converts each row with LinhaDeOrigem first.
TAba TfrmPrincipal::AbaDasLinhas(TTipoCatalogo Tipo, const std::vector<int>& Linhas) {
    // As linhas da grade são os elementos de "dados" da página mostrada, na mesma ordem.
    return FiltrarLinhas(AbaDasPaginas(Tipo, {PaginaMostrada(Tipo)}, false), Linhas);
}

// Paginas is filled only when the result is true. False covers nothing to show, a declined long
// search, a cancel and a failure, and Todas may already be true by then, so callers must test the
// result first.
bool TfrmPrincipal::PaginasParaExportar(TTipoCatalogo Tipo, std::vector<TJson>& Paginas, bool& Todas,
                                        bool Imprimir) {
    const TConsultaMostrada& M = ConsultaMostrada(Tipo);
    const ConsultaPagina& Q = M.Consulta;
    Todas = false;
    // The row count matters on its own: cbEstadoChange empties the grid but leaves the stored
    // query and page in place, and without this test an abandoned query could still be exported.
    if (!Q.Definida || Controles(Tipo).Grade->rowCount() == 0 || !PaginaMostrada(Tipo).is_object()) {
        MostrarMensagem(this, Imprimir ? QStringLiteral("Não há resultados para imprimir.")
                                       : QStringLiteral("Não há resultados para exportar."));
        return false;
    }
    // A single page is never asked about. Answering no here does not cancel: it exports just the
    // page on screen, from memory.
    if (Q.TotalPaginas > 1)
        Todas = Perguntar(this, (Imprimir ? QStringLiteral("Imprimir todas as %1 páginas desta consulta?")
                                          : QStringLiteral("Exportar todas as %1 páginas desta consulta?"))
                                    .arg(Q.TotalPaginas));
    if (!Todas) {
        Paginas = {PaginaMostrada(Tipo)};
        return true;
    }
    // Exactly LimiteLinhasSemPerguntar rows still pass without a question. Unlike the previous
    // question, a no here gives up the whole export.
    if (Q.TotalResultados > LimiteLinhasSemPerguntar &&
        !Perguntar(
            this,
            QStringLiteral("A consulta tem %1 linhas. Buscar todas pode demorar vários minutos. Deseja "
                           "continuar?")
                .arg(Q.TotalResultados),
            true))
        return false;

    QProgressDialog Progresso(QStringLiteral("Buscando as páginas da consulta..."),
                              QStringLiteral("Cancelar"), 0, Q.TotalPaginas, this);
    Progresso.setObjectName(QStringLiteral("dlgProgressoExportacao"));
    Progresso.setWindowTitle(Imprimir ? QStringLiteral("Imprimir") : QStringLiteral("Exportar"));
    Progresso.setWindowModality(Qt::WindowModal);
    Progresso.setMinimumDuration(0);
    // Left on, these two would reset and hide the dialog when the last page is counted; it is
    // closed by hand on each way out, and a retry reuses it.
    Progresso.setAutoClose(false);
    Progresso.setAutoReset(false);
    // Um 401 no meio oferece entrar de novo; com o acesso novo a busca recomeça e as páginas já
    // buscadas vêm do cache.
    for (;;) {
        // Fresh for each attempt, so a 401 from an earlier round cannot offer a new sign-in after
        // an unrelated failure.
        bool SessaoRecusada = false;
        // Reference and limit come from the shown page, not from the current filters, so that page
        // boundaries match Q.TotalPaginas.
        TTodasPaginas R =
            ObterTodasPaginas(Tipo, Q, M.DataReferencia, M.Limite, RemotaDe(this, Tipo, SessaoRecusada),
                              [&](int32_t Feitas, int32_t Total) {
                                  Progresso.setValue(Feitas);
                                  // Feitas counts finished pages, so the label shows the next one:
                                  // 0 of 5 reads "1 de 5". At 5 of 5 the min keeps it from reading
                                  // 6.
                                  Progresso.setLabelText(QStringLiteral("Buscando página %1 de %2...")
                                                             .arg(std::min(Feitas + 1, Total))
                                                             .arg(Total));
                                  // Lets a click on Cancelar arrive before wasCanceled is read
                                  // below.
                                  QCoreApplication::processEvents();
                                  if (AoBuscarPaginaExportacao)
                                      AoBuscarPaginaExportacao();
                                  return !Progresso.wasCanceled();
                              });
        if (R.Fim == TFimBusca::Cancelada) {
            Progresso.close();
            return false;
        }
        if (R.Fim == TFimBusca::Falhou) {
            MostrarErro(this, QStringLiteral("Exportar"), Qs(R.Mensagem));
            if (SessaoRecusada && RecuperarSessao(this))
                continue;
            Progresso.close();
            return false;
        }
        Progresso.close();
        Paginas = std::move(R.Paginas);
        return true;
    }
}

void TfrmPrincipal::ExportarConsulta(TTipoCatalogo Tipo) {
    std::vector<TJson> Paginas;
    bool Todas = false;
    if (!PaginasParaExportar(Tipo, Paginas, Todas))
        return;
    TPastaTrabalho Pasta{{AbaDasPaginas(Tipo, Paginas, Todas)}};
    // The table is already built, so the raw pages are released before the export starts.
    Paginas.clear();
    const ConsultaPagina& Q = ConsultaMostrada(Tipo).Consulta;
    const std::string Base = std::string(Tipo == TTipoCatalogo::Insumos ? "insumos " : "composicoes ") +
                             (Q.Texto.empty() ? "todos" : Q.Texto);
    // The document is built only if the callback is called. It refers to the local Pasta, so it
    // must not be kept after this method returns; front() is valid because Pasta has exactly one
    // tab.
    ExportarPara(this, Qs(NomeArquivoSeguro(Base)), Pasta,
                 [&Pasta] { return DocumentoDaPasta(Qs(Pasta.Abas.front().Bloco.Titulo), Pasta); });
}

void TfrmPrincipal::ImprimirConsulta(TTipoCatalogo Tipo) {
    std::vector<TJson> Paginas;
    bool Todas = false;
    if (!PaginasParaExportar(Tipo, Paginas, Todas, true))
        return;
    const TPastaTrabalho Pasta{{AbaDasPaginas(Tipo, Paginas, Todas)}};
    PreVisualizarDocumento(this, DocumentoDaPasta(Qs(Pasta.Abas.front().Bloco.Titulo), Pasta));
}
