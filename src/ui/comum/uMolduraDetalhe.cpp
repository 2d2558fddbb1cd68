/*
 * Builds the shared frame of the detail windows and routes buttons, shortcuts and grid menus to
 * the same few handlers, which first check what is loaded or running. Export and print both start
 * from PastaExportacao, where the derived window's own tabs come before the history;
 * DocumentoImpressao then turns that folder into sections and adds the images. Busy state is read
 * from btnFechar and FCarregandoHistorico, so a guard from OcuparRodape blocks closing, comparing
 * and adding to the budget. CriarCabecalho has to run before CriarRodape for the header to get its
 * context menu.
 */
#include "ui/comum/uMolduraDetalhe.h"

#include "exportacao/uTabela.h"
#include "orcamento/uItensDaTabela.h"
#include "regras/uRegrasDisposicao.h"
#include "regras/uRegrasExportacao.h"
#include "ui/comparacao/uComparacaoEstados.h"
#include "ui/comum/uAtalhosTeclado.h"
#include "ui/comum/uAvisoSituacao.h"
#include "ui/comum/uCopiaGrade.h"
#include "ui/comum/uExportacaoJanela.h"
#include "ui/comum/uGraficoHistorico.h"
#include "ui/comum/uImpressao.h"
#include "ui/comum/uPintorGrafico.h"
#include "ui/orcamento/uAdicionarOrcamento.h"

#include <QAction>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

QRect Geometria(const TRetangulo& R) {
    return {R.X, R.Y, R.Largura, R.Altura};
}

} // namespace

TfrmDetalhe::TfrmDetalhe(QWidget* Owner, TItemComparado Item) : QDialog(Owner), FItem(Item) {}

TfrmDetalhe::~TfrmDetalhe() = default;

QFrame* TfrmDetalhe::CriarCabecalho() {
    pnlCabecalho = NovoPainel(this, "pnlCabecalho");
    PintarFundo(pnlCabecalho, Cor(Paleta::FundoCabecalho));
    return pnlCabecalho;
}

QFrame* TfrmDetalhe::CriarRodape(int LarguraStatus) {
    // Stored because DisporRodape needs the drawn status width on every later call, not just this
    // one.
    FLarguraStatus = LarguraStatus;
    pnlRodape = NovoPainel(this, "pnlRodape");
    lblStatus = NovoRotuloTextoSimples(pnlRodape, "lblStatus", QString(), 9, false, CinzaSistema());
    btnComparar = NovoBotao(pnlRodape, "btnComparar", QStringLiteral("Comparar estados..."), {});
    btnComparar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    btnExportar = NovoBotao(pnlRodape, "btnExportar", QStringLiteral("Exportar..."), {});
    btnImprimir = NovoBotao(pnlRodape, "btnImprimir", QStringLiteral("Imprimir..."), {});
    btnFechar = NovoBotao(pnlRodape, "btnFechar", QStringLiteral("Fechar"), {});
    // Enter não fecha nem aciona nada do rodapé: nenhum botão dele é o padrão.
    for (QPushButton* B : {btnComparar, btnExportar, btnImprimir, btnFechar}) {
        B->setAutoDefault(false);
        B->setDefault(false);
    }
    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnComparar, &QPushButton::clicked, this, [this] { btnCompararClick(); });
    connect(btnExportar, &QPushButton::clicked, this, [this] { btnExportarClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    LigarAtalhosExportacao(
        this, [this] { btnExportarClick(); }, [this] { btnImprimirClick(); });
    LigarAjudaTeclado(this);
    // Cópias e exportações avisam no lugar do status (que a disposição já mantém antes dos botões).
    RegistrarAreaSituacao(lblStatus);
    auto* Adicionar = new QAction(QStringLiteral("Adicionar ao orçamento"), this);
    Adicionar->setObjectName(QStringLiteral("acaoAdicionarOrcamento"));
    Adicionar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    Adicionar->setShortcutContext(Qt::WindowShortcut);
    addAction(Adicionar);
    // Without a header the action still answers to its shortcut, since it was already added to the
    // window itself.
    if (pnlCabecalho != nullptr) {
        pnlCabecalho->addAction(Adicionar);
        pnlCabecalho->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    connect(Adicionar, &QAction::triggered, this, [this] { AdicionarItemAoOrcamento(); });
    // Has to come after the label and the four buttons exist, because the layout dereferences them
    // all.
    DisporRodape();
    return pnlRodape;
}

void TfrmDetalhe::DisporRodape() {
    // Lets a call made before CriarRodape pass harmlessly; checking the panel is enough because
    // the other footer controls are created together with it.
    if (pnlRodape == nullptr)
        return;
    // Positions are worked out from the window's width, not the panel's, so the panel is expected
    // to span the whole window.
    const TRodapeDetalhe R = DisporRodapeDetalhe(width(), FLarguraStatus);
    lblStatus->setGeometry(Geometria(R.Status));
    btnComparar->setGeometry(Geometria(R.Comparar));
    btnExportar->setGeometry(Geometria(R.Exportar));
    btnImprimir->setGeometry(Geometria(R.Imprimir));
    btnFechar->setGeometry(Geometria(R.Fechar));
}

// Disabling btnFechar does more than grey it out: Consultando() reads that state, so reject() is
// refused for as long as the returned guard lives. A caller that drops the guard early frees the
// window in the middle of its load.
TGuardaOcupado TfrmDetalhe::OcuparRodape(std::initializer_list<bool*> Marcas) {
    return TGuardaOcupado(Marcas, {btnFechar, btnComparar});
}

// Two loads count as busy: one that holds the window, seen through the disabled btnFechar, and the
// history load, which has its own flag and may leave the button enabled. Before CriarRodape only
// the flag counts.
bool TfrmDetalhe::Consultando() const {
    return (btnFechar != nullptr && !btnFechar->isEnabled()) || FCarregandoHistorico;
}

void TfrmDetalhe::reject() {
    if (Consultando())
        return;
    QDialog::reject();
}

void TfrmDetalhe::btnCompararClick() {
    // Sem código (carga que falhou antes de tudo) não há o que comparar; nada de outra janela modal no
    // meio de uma consulta desta.
    if (FCodigo.empty() || btnComparar == nullptr || !btnComparar->isEnabled() || Consultando())
        return;
    AbrirComparacaoEstados(this, FItem, FCodigo, FEstado, FRegime, FDataReferencia);
}

void TfrmDetalhe::LigarCopia(QTableWidget* Grade, int ColunaCodigo, std::function<TAba()> Montar,
                             bool ParaOrcamento, std::function<void()> AbrirDetalhes) {
    TCopiaGrade Copia;
    // Montar is moved into the closure and runs on every request, so the tab is rebuilt from what
    // the window holds at that moment and then cut down to the chosen rows.
    Copia.MontarAba = [Montar = std::move(Montar)](const std::vector<int>& Linhas) {
        return FiltrarLinhas(Montar(), Linhas);
    };
    Copia.ColunaCodigo = ColunaCodigo;
    Copia.AbrirDetalhes = std::move(AbrirDetalhes);
    Copia.Exportar = [this] { btnExportarClick(); };
    Copia.Imprimir = [this] { btnImprimirClick(); };
    // When not asked for, the callback stays empty. When set, it tests Consultando() at the time
    // of use, since a query may have started long after the grid was wired.
    if (ParaOrcamento)
        Copia.AdicionarAoOrcamento = [this](const TAba& Linhas) {
            if (!Consultando())
                ::AdicionarAoOrcamento(this, ItensDaTabela(Linhas, std::nullopt));
        };
    LigarCopiaGrade(Grade, std::move(Copia));
}

void TfrmDetalhe::AdicionarItemAoOrcamento() {
    if (FCodigo.empty() || Consultando())
        return;
    // Sem orçamento aberto, o novo começa na base desta janela.
    if (UltimoOrcamentoAtivo() == nullptr)
        ContextoOrcamento().Base = {FEstado, FRegime, FDataReferencia};
    // Only the type and the code are filled in; the other two fields of the item stay empty.
    const TTipoItemOrcamento Tipo =
        FItem == TItemComparado::Insumo ? TTipoItemOrcamento::Insumo : TTipoItemOrcamento::Composicao;
    ::AdicionarAoOrcamento(this, {{Tipo, FCodigo, {}, {}}});
}

TAba TfrmDetalhe::AbaDoHistorico(const TDataHora& Momento) const {
    const std::string Titulo = FItem == TItemComparado::Insumo ? "Histórico de preços do insumo "
                                                               : "Histórico de preços da composição ";
    return AbaHistorico(FHistorico, Titulo + FCodigo, FEstado, Momento);
}

TPastaTrabalho TfrmDetalhe::PastaExportacao() const {
    const TDataHora Agora = DataHoraAgora();
    TPastaTrabalho Pasta;
    AbasProprias(Pasta, Agora);
    // The history goes in last, and DocumentoImpressao counts on that when it hangs the chart on
    // the final section.
    if (FHistoricoCarregado)
        Pasta.Abas.push_back(AbaDoHistorico(Agora));
    return Pasta;
}

TDocumentoImpressao TfrmDetalhe::DocumentoImpressao() const {
    const QString Titulo =
        FItem == TItemComparado::Insumo ? QStringLiteral("Insumo ") : QStringLiteral("Composição ");
    TDocumentoImpressao D = DocumentoDaPasta(Titulo + Qs(FCodigo), PastaExportacao());
    // Runs before the chart is placed, so an override that appends a section after the history
    // would receive the chart in its place.
    CompletarDocumento(D);
    if (FHistoricoCarregado && pbGrafico != nullptr && !D.Secoes.empty())
        D.Secoes.back().Figura = ImagemDoGrafico(pbGrafico);
    return D;
}

void TfrmDetalhe::btnExportarClick() {
    // Data counts as loaded only when the main reply is a JSON object; a history on its own is not
    // enough to export.
    if (!FResposta.is_object()) {
        MostrarMensagemSemDados(this);
        return;
    }
    // For an insumo with code 00370 the name is "insumo-00370" before NomeArquivoSeguro handles
    // it.
    const std::string Prefixo = FItem == TItemComparado::Insumo ? "insumo-" : "composicao-";
    // The document is passed as a function, so the chart image is rendered only if ExportarPara
    // asks for it.
    ExportarPara(this, Qs(NomeArquivoSeguro(Prefixo + FCodigo)), PastaExportacao(),
                 [this] { return DocumentoImpressao(); });
}

void TfrmDetalhe::btnImprimirClick() {
    if (!FResposta.is_object()) {
        MostrarMensagemSemDados(this);
        return;
    }
    PreVisualizarDocumento(this, DocumentoImpressao());
}
