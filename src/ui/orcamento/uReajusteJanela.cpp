/*
 * Runs the two steps of repricing a budget: a dialog picks another price base, then a window
 * compares the budget on both bases. The comparison is calculated once, in the TfrmReajuste
 * constructor, and everything shown or written later reads that stored result. CriarComponentes
 * has to run after the constructor and before the button handlers, because it creates the widgets
 * they touch. Grid, row copy, export and print all start from AbaItens, so they carry the same
 * figures. Saving takes a separate path: it applies the new prices to a copy of the budget.
 */
#include "ui/orcamento/uReajusteJanela.h"

#include "config/uPlataforma.h"
#include "exportacao/uTabela.h"
#include "orcamento/uAnaliseOrcamento.h"
#include "orcamento/uArquivoOrcamento.h"
#include "orcamento/uCurvaAbcPlanilha.h"
#include "regras/uRegrasExportacao.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uAtalhosTeclado.h"
#include "ui/comum/uCopiaGrade.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uExportacaoJanela.h"
#include "ui/comum/uGradeAba.h"
#include "ui/comum/uImpressao.h"
#include "ui/comum/uMolduraResultado.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

const QColor CinzaRotulo(96, 96, 96);
const QColor CorAviso(204, 0, 0);
const QColor CorAlta(204, 0, 0);
const QColor CorQueda(82, 107, 65);
// Positions in the tab built by AbaReajuste, counted from 0. If its columns change order, these
// three must follow, or the colours land on the wrong cells.
constexpr int ColunaDiferenca = 7;
constexpr int ColunaVariacao = 8;
constexpr int ColunaObservacao = 11;

// Alta em vermelho, queda em verde (é o custo da obra); as marcas em vermelho, a linha toda em cinza.
void PintarLinhas(QTableWidget* Grade, const TReajuste& R) {
    // Row L of the grid is taken to be R.Linhas[L], so painting has to happen while the grid is
    // still in the order it was filled.
    for (int L = 0; L < Grade->rowCount() && static_cast<std::size_t>(L) < R.Linhas.size(); ++L) {
        const TLinhaReajuste& Linha = R.Linhas[static_cast<std::size_t>(L)];
        if (!Linha.NosTotais()) {
            // Each cell needs its item already created, since item() returns null for an empty
            // cell. That is why the grid is filled before it is painted.
            for (int C = 0; C < Grade->columnCount(); ++C)
                Grade->item(L, C)->setForeground(CinzaSistema(Grade));
            // Comes after the loop, which has just greyed this cell along with the rest of the
            // row.
            Grade->item(L, ColunaObservacao)->setForeground(CorAviso);
            continue;
        }
        // A line with no unit difference counts as 0 and, like an unchanged price, keeps the
        // default colours.
        const int64_t Diferenca = Linha.DiferencaUnitaria.value_or(0);
        if (Diferenca == 0)
            continue;
        // The sign of the difference colours both cells: +150 paints them red, -150 green.
        for (int C : {ColunaDiferenca, ColunaVariacao})
            Grade->item(L, C)->setForeground(Diferenca > 0 ? CorAlta : CorQueda);
    }
}

std::string TextoVariacao(const std::optional<int64_t>& Centesimos) {
    // The value is a percentage in hundredths, so 1234 stands for 12.34%. With no value the result
    // is a bare "-", without the percent sign.
    return Centesimos ? FormatarVariacao(NumeroDeDecimal(*Centesimos, 2)) + "%" : std::string("-");
}

} // namespace

// ---- Escolha da base ----

TfrmEscolherBase::TfrmEscolherBase(QWidget* Pai, const TBasePreco& Atual,
                                   const std::vector<std::string>& Meses)
    : QDialog(Pai), FAtual(Atual) {
    setObjectName(QStringLiteral("frmEscolherBase"));
    setWindowTitle(QStringLiteral("Comparar com outra base"));
    setFont(Fonte(9, TMedidaFonte::Pontos));
    auto* V = new QVBoxLayout(this);
    V->setContentsMargins(20, 16, 20, 14);
    V->setSpacing(10);
    V->addWidget(NovoRotuloTextoSimples(
        this, "lblBaseAtual", Qs("Base do orçamento: " + TextoBasePreco(Atual)), 9, false, CinzaRotulo));
    auto* Grade = new QGridLayout();
    Grade->setHorizontalSpacing(10);
    Grade->setVerticalSpacing(8);
    cbEstado = NovaLista(this, "cbEstado", {}, RotulosEstados());
    cbRegime = NovaLista(this, "cbRegime", {}, RotulosRegimes());
    cbReferencia = NovaLista(this, "cbReferencia", {});
    std::vector<std::string> Lista = Meses;
    // The budget's own month must be on offer even when Meses lacks it; otherwise the dialog would
    // open on another month, and the same month could not be compared across states or regimes.
    // With Meses holding A and B and a budget on C, the list becomes C, A, B.
    if (!Atual.Referencia.empty() && std::find(Lista.begin(), Lista.end(), Atual.Referencia) == Lista.end())
        Lista.insert(Lista.begin(), Atual.Referencia);
    // The formatted month is only for display. The raw one travels as item data, and Base() reads
    // it back from there.
    for (const std::string& Mes : Lista)
        cbReferencia->addItem(Qs(FormatarReferencia(Mes)), Qs(Mes));
    const int PosUF = PosicaoDaUF(RotulosEstados(), Atual.Estado);
    // A state that is not in the list gives a negative position and falls back to the first entry.
    cbEstado->setCurrentIndex(PosUF < 0 ? 0 : PosUF);
    cbRegime->setCurrentIndex(PosicaoDoRegime(Atual.Regime));
    // findData gives -1 when nothing matches, and max turns that into the first month.
    cbReferencia->setCurrentIndex(std::max(0, cbReferencia->findData(Qs(Atual.Referencia))));
    for (QComboBox* Lista_ : {cbEstado, cbRegime, cbReferencia})
        Lista_->setMinimumWidth(260);
    Grade->addWidget(NovoRotulo(this, "lblEstado", QStringLiteral("Estado:")), 0, 0);
    Grade->addWidget(cbEstado, 0, 1);
    Grade->addWidget(NovoRotulo(this, "lblRegime", QStringLiteral("Regime:")), 1, 0);
    Grade->addWidget(cbRegime, 1, 1);
    Grade->addWidget(NovoRotulo(this, "lblReferencia", QStringLiteral("Referência:")), 2, 0);
    Grade->addWidget(cbReferencia, 2, 1);
    V->addLayout(Grade);
    lblAviso = NovoRotuloTextoSimples(
        this, "lblAviso", QStringLiteral("Escolha um mês, estado ou regime diferente."), 9, false, CorAviso);
    V->addWidget(lblAviso);
    auto* Botoes = new QHBoxLayout();
    Botoes->addStretch(1);
    btnComparar = new QPushButton(QStringLiteral("Comparar"), this);
    btnComparar->setObjectName(QStringLiteral("btnComparar"));
    btnComparar->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton* B : {btnComparar, btnCancelar}) {
        B->setFixedSize(100, 30);
        Botoes->addWidget(B);
    }
    V->addLayout(Botoes);
    connect(btnComparar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only after the lists have their initial choice, so filling them does not call
    // BaseMudou while the label and the button are still null.
    for (QComboBox* Lista_ : {cbEstado, cbRegime, cbReferencia})
        connect(Lista_, &QComboBox::currentIndexChanged, this, [this](int) { BaseMudou(); });
    LigarAjudaTeclado(this);
    // No signal has fired yet, so the first state of the button and the warning is set by hand. It
    // comes before the size is fixed: when the dialog opens on the budget's own base, the warning
    // is visible and its height is counted.
    BaseMudou();
    setFixedSize(sizeHint());
}

// Each list is read in its own way: the state from its label, the regime from its position, the
// month from the item data. Reordering the regimes in the list alone would therefore change what
// is returned.
TBasePreco TfrmEscolherBase::Base() const {
    return {UFDoRotulo(cbEstado->currentText().toStdString()), RegimeDaPosicao(cbRegime->currentIndex()),
            cbReferencia->currentData().toString().toStdString()};
}

void TfrmEscolherBase::BaseMudou() {
    // A mesma base não tem o que comparar.
    const bool Igual = Base() == FAtual;
    // With the button disabled, Comparar cannot accept the dialog on an unchanged base.
    btnComparar->setEnabled(!Igual);
    lblAviso->setVisible(Igual);
}

// ---- Janela do reajuste ----

TfrmReajuste::TfrmReajuste(QWidget* Pai, const TOrcamento& Orcamento, const std::string& ArquivoOrigem,
                           const TBasePreco& Nova, std::map<std::string, TPrecoLido> Precos,
                           std::map<std::string, std::string> Falhas)
    : QDialog(Pai), FOrcamento(Orcamento), FArquivoOrigem(ArquivoOrigem), FNova(Nova),
      FPrecos(std::move(Precos)), FFalhas(std::move(Falhas)),
      FReajuste(CalcularReajuste(ItensReajuste(FOrcamento, FPrecos, FFalhas))) {
    // FReajuste is already calculated here. Members are initialised in the order the class
    // declares them, so it must stay declared after the budget, the prices and the failures it
    // reads. It also reads the members rather than the parameters, whose maps have been moved
    // from.
    setObjectName(QStringLiteral("frmReajuste"));
}

TfrmReajuste::~TfrmReajuste() = default;

bool TfrmReajuste::MostraEtapas() const {
    // Only the month counts: the same month in another state gives false. The stage grid on screen
    // and the stage tab in PastaReajuste both ask here, so window, export and print agree.
    return FNova.Referencia != FOrcamento.Base.Referencia;
}

void TfrmReajuste::CriarComponentes() {
    setWindowTitle(QStringLiteral("Reajuste"));
    // Changing the flags hides a window that is already visible, so this belongs before the window
    // is shown.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFont(Fonte(9, TMedidaFonte::Pontos));
    // Doze colunas: abaixo de 1200 pixels a descrição some.
    setMinimumSize(1200, 600);
    resize(1300, 720);
    QVBoxLayout* Layout = LayoutSemBorda(this);

    {
        QVBoxLayout* V = NovoCabecalhoResultado(this, Layout, 76, Qs("REAJUSTE: " + FOrcamento.Obra),
                                                pnlCabecalho, lblTitulo);
        lblBases =
            NovoRotuloTextoSimples(pnlCabecalho, "lblBases",
                                   Qs("BASE ATUAL: " + TextoBasePreco(FOrcamento.Base) +
                                      "     |     BASE NOVA: " + TextoBasePreco(FNova) +
                                      "     |     PREÇOS COM BDI DE " + FormatarBdi(FOrcamento.Bdi) + "%"),
                                   9, false, CinzaRotulo);
        V->addWidget(lblBases);
        V->addStretch(1);
    }

    auto* Corpo = new QWidget(this);
    {
        auto* V = new QVBoxLayout(Corpo);
        V->setContentsMargins(10, 8, 10, 4);
        V->setSpacing(6);
        // The 12 must match the columns of AbaItens and the entries in Larguras.
        grdReajuste = NovaGradeResultado(Corpo, "grdReajuste", 12);
        PreencherGradeAba(grdReajuste, AbaItens());
        PintarLinhas(grdReajuste, FReajuste);
        static constexpr int Larguras[] = {45, 70, 250, 45, 75, 110, 110, 100, 95, 110, 110, 165};
        for (int C = 0; C < 12; ++C)
            grdReajuste->setColumnWidth(C, Larguras[C]);
        // The description takes whatever the others leave. The other eleven widths add up to 1035,
        // so at the minimum window width of 1200, less the 20 pixels of side margins, it gets at
        // most 145.
        grdReajuste->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        V->addWidget(grdReajuste, 3);

        // The totals are integers in hundredths: 123456 is 1234.56.
        const TTotaisReajuste& G = FReajuste.Geral;
        std::string Totais = "Total na base atual: " + FormatarMoeda(NumeroDeDecimal(G.TotalAtual, 2)) +
                             "   |   Total na base nova: " + FormatarMoeda(NumeroDeDecimal(G.TotalNovo, 2)) +
                             "   |   Diferença: " + FormatarMoeda(NumeroDeDecimal(G.Diferenca, 2)) +
                             "   |   Variação: " + TextoVariacao(G.Variacao);
        // Marked lines are left out of both totals, so their number is shown whenever there are
        // some: 1 gives "1 item marcado", 3 gives "3 itens marcados".
        if (G.ForaDosTotais > 0)
            Totais += "   |   Fora dos dois totais: " + std::to_string(G.ForaDosTotais) +
                      (G.ForaDosTotais == 1 ? " item marcado" : " itens marcados");
        lblTotais = NovoRotuloTextoSimples(Corpo, "lblTotais", Qs(Totais), 9, true, QColor());
        lblTotais->setWordWrap(true);
        lblTotais->setTextInteractionFlags(Qt::TextSelectableByMouse);
        V->addWidget(lblTotais);

        lblEtapas = NovoRotuloTextoSimples(Corpo, "lblEtapas", QStringLiteral("Variação por etapa"), 9, true,
                                           CinzaRotulo);
        grdEtapas = NovaGradeResultado(Corpo, "grdEtapas", 6);
        // The export block is left empty on screen, where the header already names both bases;
        // PastaReajuste passes a full one.
        PreencherGradeAba(grdEtapas, AbaReajusteEtapas(FReajuste, {}));
        static constexpr int LargurasEtapas[] = {330, 130, 130, 130, 110, 150};
        for (int C = 0; C < 6; ++C)
            grdEtapas->setColumnWidth(C, LargurasEtapas[C]);
        grdEtapas->horizontalHeader()->setStretchLastSection(true);
        V->addWidget(lblEtapas);
        // Stretch 1 against 3 for the item grid. When the stages are hidden, the item grid takes
        // over their space.
        V->addWidget(grdEtapas, 1);
        lblEtapas->setVisible(MostraEtapas());
        grdEtapas->setVisible(MostraEtapas());
    }
    Layout->addWidget(Corpo, 1);

    {
        QHBoxLayout* H = NovoRodapeResultado(this, Layout, pnlRodape, lblStatus);
        btnSalvarNovo =
            NovoBotaoRodape(pnlRodape, "btnSalvarNovo", QStringLiteral("Salvar como novo orçamento…"), 200);
        btnExportar = NovoBotaoRodape(pnlRodape, "btnExportar", QStringLiteral("Exportar..."));
        btnImprimir = NovoBotaoRodape(pnlRodape, "btnImprimir", QStringLiteral("Imprimir..."));
        btnFechar = NovoBotaoRodape(pnlRodape, "btnFechar", QStringLiteral("Fechar"));
        for (QPushButton* B : {btnSalvarNovo, btnExportar, btnImprimir, btnFechar}) {
            H->addSpacing(8);
            H->addWidget(B);
        }
    }

    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnSalvarNovo, &QPushButton::clicked, this, [this] { btnSalvarNovoClick(); });
    connect(btnExportar, &QPushButton::clicked, this, [this] { btnExportarClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    LigarAtalhosExportacao(
        this, [this] { btnExportarClick(); }, [this] { btnImprimirClick(); });
    LigarAjudaTeclado(this);
    TCopiaGrade Copia;
    // The row numbers come from the grid and are applied to a freshly built AbaItens, which works
    // because both keep the same row order.
    Copia.MontarAba = [this](const std::vector<int>& Linhas) { return FiltrarLinhas(AbaItens(), Linhas); };
    Copia.ColunaCodigo = 1;
    Copia.Exportar = [this] { btnExportarClick(); };
    Copia.Imprimir = [this] { btnImprimirClick(); };
    LigarCopiaGrade(grdReajuste, std::move(Copia));
}

TAba TfrmReajuste::AbaItens() const {
    // Rebuilt on every call: the figures come from the fixed FReajuste, but the date and time are
    // those of the call.
    return AbaReajuste(FReajuste, TextoBasePreco(FOrcamento.Base), TextoBasePreco(FNova),
                       BlocoExportacao("Reajuste: " + FOrcamento.Obra, FNova.Estado, FNova.Regime,
                                       FNova.Referencia, DataHoraAgora()));
}

TPastaTrabalho TfrmReajuste::PastaReajuste() const {
    // Items always come first. A new month gives two tabs, a change of state or regime alone gives
    // one.
    TPastaTrabalho Pasta{{AbaItens()}};
    if (MostraEtapas())
        Pasta.Abas.push_back(AbaReajusteEtapas(
            FReajuste, BlocoExportacao("Reajuste por etapa: " + FOrcamento.Obra, FNova.Estado, FNova.Regime,
                                       FNova.Referencia, DataHoraAgora())));
    return Pasta;
}

TDocumentoImpressao TfrmReajuste::DocumentoReajuste() const {
    TDocumentoImpressao D = DocumentoDaPasta(QStringLiteral("Reajuste"), PastaReajuste());
    D.Paisagem = true; // doze colunas
    return D;
}

bool TfrmReajuste::SalvarNovo(const std::string& Arquivo, std::string& Mensagem) const {
    // Receives the error so that equivalent() does not throw. A target that does not exist yet
    // yields false, which is the normal case for a new file, and saving goes ahead. A budget with
    // no source file skips the comparison.
    std::error_code Erro;
    // Os caminhos vêm em UTF-8: no Windows, sem a conversão, um acento faz o original parecer outro.
    if (!FArquivoOrigem.empty() &&
        std::filesystem::equivalent(CaminhoDeUtf8(Arquivo), CaminhoDeUtf8(FArquivoOrigem), Erro)) {
        Mensagem = "Escolha outro arquivo: o orçamento original não é modificado.";
        return false;
    }
    // The new prices go into the budget returned by OrcamentoNaBase; FOrcamento is const and stays
    // as it was.
    return SalvarOrcamento(OrcamentoNaBase(FOrcamento, FNova, FPrecos), Arquivo, Mensagem);
}

void TfrmReajuste::btnSalvarNovoClick() {
    const QString Pasta =
        FArquivoOrigem.empty() ? QDir::homePath() : QFileInfo(Qs(FArquivoOrigem)).absolutePath();
    // The slash in the month would be read as a folder separator, so it becomes a dash. Work
    // "Casa", month 03/2024 and state SP suggest "Casa - 03-2024 SP.orcamento".
    const QString Nome =
        (FOrcamento.Obra.empty() ? QStringLiteral("orçamento") : Qs(FOrcamento.Obra)) +
        QStringLiteral(" - ") +
        Qs(FormatarReferencia(FNova.Referencia)).replace(QLatin1Char('/'), QLatin1Char('-')) +
        QStringLiteral(" ") + Qs(FNova.Estado) + QStringLiteral(".orcamento");
    const QString Filtro = QStringLiteral("Orçamentos (*.orcamento)");
    const QString Caminho =
        EscolherArquivoComExtensao(this, QStringLiteral("Salvar como novo orçamento"),
                                   QDir(Pasta).filePath(Nome), Filtro, QStringLiteral(".orcamento"));
    // An empty path means the user cancelled: nothing is written and the status line keeps its
    // text.
    if (Caminho.isEmpty())
        return;
    std::string Mensagem;
    if (!SalvarNovo(Caminho.toStdString(), Mensagem)) {
        MostrarErro(this, QStringLiteral("Reajuste"), Qs(Mensagem));
        return;
    }
    lblStatus->setText(QStringLiteral("Cópia na base nova salva em ") + Caminho + QStringLiteral("."));
}

void TfrmReajuste::btnExportarClick() {
    const TPastaTrabalho Pasta = PastaReajuste();
    // The printable document is passed as a function, so it is built only if ExportarPara calls
    // it. The status changes only when the export reports success.
    if (ExportarPara(this, QStringLiteral("reajuste"), Pasta, [this] { return DocumentoReajuste(); }))
        lblStatus->setText(QStringLiteral("Reajuste exportado."));
}

void TfrmReajuste::btnImprimirClick() {
    PreVisualizarDocumento(this, DocumentoReajuste());
}
