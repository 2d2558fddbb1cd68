/*
 * Shows one composition in a window with a header, three tabs and a footer, and loads it from the
 * API with the local cache as a fallback. CriarComponentes has to run first, because loading
 * writes straight to the labels and grids it creates. A load sends the composition, the exploded
 * composition and the first price history together; the first fills the header and the items grid,
 * while the other two wait in members for their tabs. Both item grids share one builder, one
 * styling rule and one width calculation. Column widths are recalculated from the viewport
 * whenever the window or a viewport changes size.
 */
#include "ui/composicao/uDetalheComposicao.h"

#include "api/uApiCliente.h"
#include "regras/uRegrasCache.h"
#include "ui/comparacao/uComparacaoEstados.h"
#include "ui/composicao/uDetalheComposicaoInterno.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uCopiaGrade.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uDicas.h"
#include "ui/comum/uEspera.h"
#include "ui/comum/uGraficoHistorico.h"
#include "ui/comum/uSessaoExpirada.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>

using namespace DetalheComposicao;
using namespace RegrasComposicao;

void AbrirDetalheComposicao(QWidget* Owner, const std::string& Codigo, const std::string& Estado,
                            const std::string& Regime, const std::string& DataReferencia) {
    // The lambda holds references to the caller's strings, so it has to run before this function
    // returns; it must not be stored for later.
    AbrirDetalhe<TfrmDetalheComposicao>(Owner, [&](TfrmDetalheComposicao& J) {
        J.CarregarComposicao(Codigo, Estado, Regime, DataReferencia);
    });
}

// Only the kind of item goes to the base class here; the controls come from CriarComponentes, so a
// window that has only been constructed can't be loaded yet.
TfrmDetalheComposicao::TfrmDetalheComposicao(QWidget* Owner)
    : TfrmDetalhe(Owner, TItemComparado::Composicao) {}

TfrmDetalheComposicao::~TfrmDetalheComposicao() = default;

namespace {

// Rótulos do cabeçalho e do topo do histórico: no alto da caixa, à esquerda.
QLabel* CriarRotulo(QWidget* Pai, const char* Nome, QRect Geometria, const QFont& FonteRotulo,
                    const QString& Texto, const QColor& CorTexto = {}) {
    return NovoRotulo(Pai, Nome, Texto, FonteRotulo, CorTexto, Geometria, Qt::AlignLeft | Qt::AlignTop);
}

// Largura desenhada de cada rótulo do cabeçalho: numa janela mais estreita ele encolhe até a margem.
struct TLarguraDesenhada {
    // A pointer to member instead of a QLabel*, so the table can be a compile-time constant that
    // serves every window; AjustarCabecalho resolves it against its own instance.
    QLabel* TfrmDetalheComposicao::*Rotulo;
    int Largura;
};
// These widths repeat the ones given to CriarRotulo in CriarComponentes. Change both together, or
// the label jumps to the width listed here at the first AjustarCabecalho.
constexpr TLarguraDesenhada LargurasCabecalho[] = {{&TfrmDetalheComposicao::lblTitulo, 800},
                                                   {&TfrmDetalheComposicao::lblDescricao, 1040},
                                                   {&TfrmDetalheComposicao::lblClassificacao, 1000},
                                                   {&TfrmDetalheComposicao::lblPreco, 600},
                                                   {&TfrmDetalheComposicao::lblDetalhes, 1020}};

QColor Cor(const TCorCelula& C) {
    return QColor(C.R, C.G, C.B);
}

} // namespace

// Builds the grid for the items tab and for the exploded tab, so a change here reaches both. The
// single blank row is there to show something before the data arrives; PreencherGrade replaces it.
QTableWidget* TfrmDetalheComposicao::CriarGradeItens(QWidget* Pai, const char* Nome) {
    // Uma linha de títulos (o cabeçalho) e uma linha de dados vazia.
    auto* G = new QTableWidget(1, ColunasItens, Pai);
    G->setObjectName(QString::fromLatin1(Nome));
    G->setFont(Fonte(9, TMedidaFonte::Pontos));
    G->setHorizontalHeaderLabels(
        {QStringLiteral("Tipo"), QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Un."),
         QStringLiteral("Coeficiente"), QStringLiteral("Preço unitário"), QStringLiteral("Custo parcial")});
    G->verticalHeader()->setVisible(false);
    G->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    G->verticalHeader()->setDefaultSectionSize(AlturaLinhaGrade);
    G->horizontalHeader()->setFixedHeight(AlturaLinhaGrade);
    G->horizontalHeader()->setFont(Fonte(9, TMedidaFonte::Pontos, {.Negrito = true}));
    // Qt must not stretch the last column by itself: AjustarColunasGrade gives it the exact
    // remainder.
    G->horizontalHeader()->setStretchLastSection(false);
    G->horizontalHeader()->setHighlightSections(false);
    G->horizontalHeader()->setSectionsClickable(false);
    G->setShowGrid(true);
    G->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Together with SelectRows this limits the selection to one unbroken block of whole rows.
    G->setSelectionMode(QAbstractItemView::ContiguousSelection);
    G->setEditTriggers(QAbstractItemView::NoEditTriggers);
    G->setWordWrap(false);
    G->setItemDelegate(new TDelegadoItens(G));
    // The filter sits on the viewport and not on the grid, because the viewport also narrows when
    // a vertical scroll bar appears while the grid keeps its size. eventFilter then recalculates
    // the columns.
    G->viewport()->installEventFilter(this);
    return G;
}

// Builds everything in dependency order: header, tabs, the contents of each tab, footer, and a
// final FormResize once all the controls exist. The layout receives header, tabs and footer in
// that order, and only the tabs have a stretch factor, so they take the spare height.
void TfrmDetalheComposicao::CriarComponentes() {
    // A janela.
    setObjectName(QStringLiteral("frmDetalheComposicao"));
    setWindowTitle(QStringLiteral("Detalhamento da composição SINAPI"));
    // With CustomizeWindowHint only the listed decorations are requested, so the title bar has a
    // close button but no minimize or maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(Fonte(9, TMedidaFonte::Pontos));
    setMinimumSize(850, 500);
    resize(1100, 680);

    QVBoxLayout* Layout = LayoutSemBorda(this);

    // Cabeçalho.
    CriarCabecalho();
    // Must hold the lowest label: lblDetalhes starts at 158 and is 25 high, so it ends at 183,
    // which leaves 12 pixels below it.
    pnlCabecalho->setFixedHeight(195);
    Layout->addWidget(pnlCabecalho);

    lblTitulo =
        CriarRotulo(pnlCabecalho, "lblTitulo", {20, 12, 800, 24},
                    Fonte(13, TMedidaFonte::Pontos, {.Negrito = true}), QStringLiteral("COMPOSIÇÃO SINAPI"));
    lblDescricao = CriarRotulo(pnlCabecalho, "lblDescricao", {20, 42, 1040, 38},
                               Fonte(10, TMedidaFonte::Pontos), QString(), Cor(Paleta::Descricao));
    lblDescricao->setWordWrap(true);
    lblClassificacao = CriarRotulo(pnlCabecalho, "lblClassificacao", {20, 87, 1000, 20},
                                   Fonte(9, TMedidaFonte::Pontos), QString(), Cor(Paleta::TextoSecundario));
    lblPreco = CriarRotulo(pnlCabecalho, "lblPreco", {20, 115, 600, 32},
                           Fonte(16, TMedidaFonte::Pontos, {.Negrito = true}),
                           QStringLiteral("Preço da composição"), Cor(Paleta::Verde));
    lblDetalhes = CriarRotulo(pnlCabecalho, "lblDetalhes", {20, 158, 1020, 25},
                              Fonte(9, TMedidaFonte::Pontos), QString(), Cor(Paleta::TextoSecundario));

    // Abas; os manipuladores de troca de aba e de redimensionamento entram aqui.
    pgDetalhes = new QTabWidget(this);
    pgDetalhes->setObjectName(QStringLiteral("pgDetalhes"));
    Layout->addWidget(pgDetalhes, 1);
    // Connected before any tab exists. QTabWidget already emits currentChanged when the first page
    // is added, so pgDetalhesChange runs once while the grids are still to be created and has to
    // cope with that.
    connect(pgDetalhes, &QTabWidget::currentChanged, this, [this] { pgDetalhesChange(); });

    tabComposicao = new QWidget;
    tabComposicao->setObjectName(QStringLiteral("tabComposicao"));
    pgDetalhes->addTab(tabComposicao, QStringLiteral("Composição"));
    QVBoxLayout* LayoutItens = LayoutSemBorda(tabComposicao);
    grdItens = CriarGradeItens(tabComposicao, "grdItens");
    LayoutItens->addWidget(grdItens);
    // Starting widths only, 995 pixels in total; AjustarColunasItens overwrites them near the end
    // of this method.
    static constexpr int LargurasIniciais[ColunasItens] = {105, 75, 390, 55, 100, 135, 135};
    for (int C = 0; C < ColunasItens; ++C)
        grdItens->setColumnWidth(C, LargurasIniciais[C]);
    EstilizarGrade(grdItens);

    tabExplodida = new QWidget;
    tabExplodida->setObjectName(QStringLiteral("tabExplodida"));
    pgDetalhes->addTab(tabExplodida, QStringLiteral("Composição explodida"));
    QVBoxLayout* LayoutExplodida = LayoutSemBorda(tabExplodida);
    grdExplodida = CriarGradeItens(tabExplodida, "grdExplodida");
    LayoutExplodida->addWidget(grdExplodida);
    // The waiting text goes in before EstilizarGrade, since the style of a row is chosen from the
    // text in its column 0.
    DefinirCelula(grdExplodida, 0, 1, "Aguardando consulta...");
    EstilizarGrade(grdExplodida);

    tabHistorico = new QWidget;
    tabHistorico->setObjectName(QStringLiteral("tabHistorico"));
    pgDetalhes->addTab(tabHistorico, QStringLiteral("Histórico de preços"));
    auto* LayoutHistorico = new QVBoxLayout(tabHistorico);
    LayoutHistorico->setContentsMargins(5, 5, 5, 5);
    sbHistorico = new QScrollArea(tabHistorico);
    sbHistorico->setObjectName(QStringLiteral("sbHistorico"));
    // A bar that is permanently shown keeps the viewport width the same whatever the height of the
    // content, so the width available to the history layout doesn't depend on how many rows there
    // are.
    sbHistorico->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sbHistorico->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content widget keeps the size set by code instead of following the scroll area; the
    // positions inside it are absolute.
    sbHistorico->setWidgetResizable(false);
    LayoutHistorico->addWidget(sbHistorico);
    FConteudoHistorico = new QWidget;
    FConteudoHistorico->setObjectName(QStringLiteral("sbHistoricoConteudo"));
    // The height is the sum of what is stacked inside: the top panel ends at 55, the chart runs
    // from 60 to 335 and the table from 345 to 595. Moving one of them means revising this value
    // and those below it.
    FConteudoHistorico->resize(800, 595);
    sbHistorico->setWidget(FConteudoHistorico);
    sbHistorico->viewport()->installEventFilter(this);

    pnlHistoricoTopo = NovoPainel(FConteudoHistorico, "pnlHistoricoTopo");
    PintarFundo(pnlHistoricoTopo, Cor(Paleta::Branco));
    pnlHistoricoTopo->setGeometry(0, 0, 800, 55);
    lblHistorico =
        CriarRotulo(pnlHistoricoTopo, "lblHistorico", {10, 17, 450, 22}, Fonte(9, TMedidaFonte::Pontos),
                    QStringLiteral("Evolução dos preços da composição"), Cor(Paleta::TextoSecundario));
    cbPeriodo = new QComboBox(pnlHistoricoTopo);
    cbPeriodo->setObjectName(QStringLiteral("cbPeriodo"));
    cbPeriodo->setEditable(false);
    cbPeriodo->setGeometry(620, 10, 160, 28);
    for (const std::string& Rotulo : RotulosPeriodos())
        cbPeriodo->addItem(Qs(Rotulo));
    // Selects the third label, so RotulosPeriodos must supply at least three; with fewer, the
    // combo box would be left with no current entry.
    cbPeriodo->setCurrentIndex(2);
    // Ligado depois da escolha inicial: só as trocas de verdade contam.
    connect(cbPeriodo, &QComboBox::currentIndexChanged, this, [this] { cbPeriodoChange(); });

    // The chart receives the address of FHistorico, not a copy, so the history has to stay in that
    // same member for as long as the chart may draw.
    pbGrafico = new TGraficoHistorico(TVarianteGrafico::Composicao, &FHistorico, FConteudoHistorico);
    pbGrafico->setObjectName(QStringLiteral("pbGrafico"));
    pbGrafico->setGeometry(0, 60, 800, 275);

    grdHistorico = new QTableWidget(1, 3, FConteudoHistorico);
    grdHistorico->setObjectName(QStringLiteral("grdHistorico"));
    grdHistorico->setGeometry(0, 345, 800, 250);
    grdHistorico->setFont(Fonte(9, TMedidaFonte::Pontos));
    grdHistorico->setHorizontalHeaderLabels(
        {QStringLiteral("Referência"), QStringLiteral("Desonerado"), QStringLiteral("Não desonerado")});
    grdHistorico->verticalHeader()->setVisible(false);
    grdHistorico->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdHistorico->verticalHeader()->setDefaultSectionSize(AlturaLinhaGrade);
    grdHistorico->horizontalHeader()->setFixedHeight(AlturaLinhaGrade);
    grdHistorico->horizontalHeader()->setFont(Fonte(9, TMedidaFonte::Pontos, {.Negrito = true}));
    grdHistorico->horizontalHeader()->setStretchLastSection(false);
    grdHistorico->horizontalHeader()->setHighlightSections(false);
    grdHistorico->setSelectionMode(QAbstractItemView::NoSelection);
    grdHistorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table has no scroll bars of its own because sbHistorico scrolls the whole content; rows
    // beyond the table's height would be cut off, so its height has to follow the number of rows.
    grdHistorico->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdHistorico->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdHistorico->setColumnWidth(0, 180);
    grdHistorico->setColumnWidth(1, 250);
    grdHistorico->setColumnWidth(2, 250);

    LigarNavegacaoItens();

    // Colunas iniciais.
    AjustarColunasItens();
    AjustarLayoutHistorico();

    // Rodapé.
    CriarRodape(750);
    pnlRodape->setFixedHeight(48);
    Layout->addWidget(pnlRodape);
    InstalarDicasTextoCortado(this);
    LigarCopiaGrades();
    FormResize();
}

// Each round repeats the whole load, all three calls included. The loop ends when a load returns
// false, or when RecuperarSessao does; the latter is only called after a refused session, thanks
// to the short-circuit.
void TfrmDetalheComposicao::CarregarComposicao(const std::string& Codigo, const std::string& Estado,
                                               const std::string& Regime, const std::string& DataReferencia) {
    // Recusada por sessão expirada, a carga é refeita depois de um acesso novo.
    while (CarregarComposicaoUmaVez(Codigo, Estado, Regime, DataReferencia) && RecuperarSessao(this)) {
    }
}

// Returns true only when the composition query failed and the session was refused, which is the
// signal to try again. Success and any other failure both return false; the failure has already
// been shown to the user by then.
bool TfrmDetalheComposicao::CarregarComposicaoUmaVez(const std::string& Codigo, const std::string& Estado,
                                                     const std::string& Regime,
                                                     const std::string& DataReferencia) {
    FCodigo = Aparar(Codigo);
    FEstado = Estado;
    FRegimeExplodida = RegimeDaExplodida(Regime);
    FRegime = Regime;
    FDataReferencia = DataReferencia;
    // Clearing these four flags makes both lazy tabs forget the previous composition, so what they
    // loaded for it no longer counts as current.
    FExplodidaCarregada = false;
    FCarregandoExplodida = false;
    FHistoricoCarregado = false;
    FCarregandoHistorico = false;

    // Affects only which values are displayed: the composition is requested with RegimeTodos, so
    // its request and its cache key don't depend on the regime. The exploded composition does,
    // through FRegimeExplodida.
    const TRegimeComposicao Escolha = EscolherRegime(Regime);

    lblStatus->setText(QStringLiteral("Consultando composição..."));
    // The guard is a local object and lasts until the method returns, so it also covers the error
    // message shown on failure.
    const TGuardaOcupado Ocupado = OcuparRodape();

    // A composição (com os itens), a explodida e o primeiro histórico só dependem do que veio do dono: vão
    // juntos, numa viagem só; as respostas das abas ficam para a primeira ativação de cada uma.
    TRespostaDetalhe Consulta;
    // Both flags go down before the calls start writing to FExplodidaAdiantada and
    // FHistoricoAdiantado and come up only after EsperarJuntas returns. A tab activated in the
    // meantime therefore finds no early response instead of a half-written one.
    FTemExplodidaAdiantada = false;
    FTemHistoricoAdiantado = false;
    // The period is recorded with the request, since the combo box may show another one by the
    // time the early history is used.
    FPeriodoAdiantado = PeriodoSelecionado();
    // Cópias: a carga pode ter sido chamada com textos da própria janela, que a espera não congela.
    const std::string CodigoPedido = Codigo, EstadoPedido = Estado, DataPedido = DataReferencia;
    // Same reason as the copies above: the calls read these locals, so reassigning the members
    // during the wait can't alter a request already on its way.
    const std::string Cod = FCodigo;
    const std::string RegimeExplodida = FRegimeExplodida;
    const std::string Periodo = FPeriodoAdiantado;
    const TChaveResposta ChaveDaExplodida =
        ChaveExplodida(FCodigo, FEstado, FRegimeExplodida, FDataReferencia);
    const TChaveResposta ChaveDoHistorico = ChaveHistorico("composicao", FCodigo, FEstado, FPeriodoAdiantado);
    const TChaveResposta ChaveDaComposicao = ChaveComposicao(Codigo, Estado, DataReferencia);
    // O guardado sai do cache enquanto as chamadas vão: sem serviço, ele já está na mão quando elas voltam.
    TGuardada ExplodidaGuardada, HistoricoGuardado, ComposicaoGuardada;
    // The lambdas capture locals by reference, so this call must not return until all of them have
    // finished. Each one writes to a response of its own, and the cache reader to three separate
    // variables, so they need no lock between them.
    EsperarJuntas(this,
                  {
                      [&] {
                          ExecutarConsulta(Consulta, [&](TJson& Json, std::string& Mensagem) {
                              return ConsultarComposicao(CodigoPedido, EstadoPedido, RegimeTodos, DataPedido,
                                                         Json, Mensagem);
                          });
                      },
                      [&] {
                          ExecutarConsulta(FExplodidaAdiantada, [&](TJson& Json, std::string& Mensagem) {
                              return ConsultarComposicaoExplodida(Cod, EstadoPedido, RegimeExplodida,
                                                                  DataPedido, Json, Mensagem);
                          });
                      },
                      [&] {
                          ExecutarConsulta(FHistoricoAdiantado, [&](TJson& Json, std::string& Mensagem) {
                              return ConsultarHistorico(Cod, EstadoPedido, "composicao", Periodo, Json,
                                                        Mensagem);
                          });
                      },
                  },
                  [&] {
                      ExplodidaGuardada = LerGuardada(ChaveDaExplodida);
                      HistoricoGuardado = LerGuardada(ChaveDoHistorico);
                      ComposicaoGuardada = LerGuardada(ChaveDaComposicao);
                  });
    FTemExplodidaAdiantada = true;
    FTemHistoricoAdiantado = true;
    // Has to come before Consulta.Sucesso is tested, because a stored response can stand in for a
    // failed call; DoCache and GuardadaEm then tell the status line where the data came from. The
    // tab responses are given a check of their format, while the composition is given an empty
    // one.
    GuardarOuRecuperar(ChaveDaExplodida, FExplodidaAdiantada, ExplodidaBemFormada, &ExplodidaGuardada);
    GuardarOuRecuperar(ChaveDoHistorico, FHistoricoAdiantado, HistoricoBemFormado, &HistoricoGuardado);
    GuardarOuRecuperar(ChaveDaComposicao, Consulta, {}, &ComposicaoGuardada);
    // On failure the header, the grid and FResposta keep their earlier contents. The two early tab
    // responses stay flagged as present, since they were obtained independently of this one.
    if (!Consulta.Sucesso) {
        lblStatus->setText(Qs(Consulta.Mensagem));
        MostrarErro(this, QStringLiteral("Consulta"), Qs(Consulta.Mensagem));
        return Consulta.SessaoRecusada;
    }
    const TJson& Resposta = Consulta.Json;

    // Copied into the member because Consulta is local and disappears on return.
    FResposta = Resposta;
    const TSeparadores Sep = SeparadoresSistema();
    const TCabecalhoComposicao Cabecalho = MontarCabecalho(Resposta, Escolha, Sep);
    lblTitulo->setText(Qs(Cabecalho.Titulo));
    lblDescricao->setText(Qs(Cabecalho.Descricao));
    lblClassificacao->setText(Qs(Cabecalho.Classificacao));
    lblPreco->setText(Qs(Cabecalho.Preco));
    lblDetalhes->setText(Qs(Cabecalho.Detalhes));

    const TItensComposicao Itens = MontarItens(Resposta, Escolha, Sep);
    // With no items the grid is left untouched and only the status text reports it.
    if (Itens.TemItens) {
        PreencherGrade(grdItens, Itens.Linhas);
    }
    // The notice about cached data takes precedence over the item status, so the user sees the age
    // of the data first.
    lblStatus->setText(Consulta.DoCache ? Qs(TextoSemConexao(Consulta.GuardadaEm)) : Qs(Itens.Status));
    return false;
}

// Writes only the text: an existing item is reused and keeps its colours and font, and a new one
// has none until EstilizarGrade runs. Linha starts at 1 and the row must already exist, as no rows
// are added here.
void TfrmDetalheComposicao::DefinirCelula(QTableWidget* Grid, int Coluna, int Linha,
                                          const std::string& Texto) {
    // Linha descrita 1 é a primeira linha de dados da tabela (o cabeçalho faz as vezes da linha 0).
    QTableWidgetItem* Item = Grid->item(Linha - 1, Coluna);
    if (Item == nullptr) {
        Item = new QTableWidgetItem;
        Grid->setItem(Linha - 1, Coluna, Item);
    }
    Item->setText(Qs(Texto));
}

// Restyles the whole grid, header first, from the text already in it. Column 0 must be filled
// beforehand, because GridPrepareCanvas reads the row type from there.
void TfrmDetalheComposicao::EstilizarGrade(QTableWidget* Grid) {
    for (int C = 0; C < Grid->columnCount(); ++C)
        GridPrepareCanvas(Grid, C, 0);
    for (int R = 0; R < Grid->rowCount(); ++R)
        for (int C = 0; C < Grid->columnCount(); ++C) {
            // Toda célula precisa de item para levar fundo e fonte, também as vazias.
            if (Grid->item(R, C) == nullptr)
                Grid->setItem(R, C, new QTableWidgetItem);
            GridPrepareCanvas(Grid, C, R + 1);
        }
}

// Replaces all the data rows; an empty vector leaves just the header. The style comes directly
// from the line's first field, without going through GridPrepareCanvas for each cell.
void TfrmDetalheComposicao::PreencherGrade(QTableWidget* Grid, const std::vector<TLinhaItens>& Linhas) {
    for (int C = 0; C < Grid->columnCount(); ++C)
        GridPrepareCanvas(Grid, C, 0);
    // Deletes the old items but keeps the header ones, which were styled just above.
    Grid->clearContents();
    Grid->setRowCount(static_cast<int>(Linhas.size()));
    // Cada célula sai pronta antes de entrar (texto, estilo e marca de uma vez), a grade calada até o fim;
    // as duas fontes são montadas uma vez só.
    const QFont Normal = Fonte(9, TMedidaFonte::Pontos);
    const QFont Negrito = Fonte(9, TMedidaFonte::Pontos, {.Negrito = true});
    // Bounded on both sides: by the columns the grid has and by the ColunasItens fields read from
    // each line.
    const int Colunas = std::min<int>(Grid->columnCount(), ColunasItens);
    const TGradeCalada Calada(Grid);
    for (std::size_t R = 0; R < Linhas.size(); ++R) {
        const int Linha = static_cast<int>(R);
        for (int C = 0; C < Colunas; ++C) {
            // Linha + 1 follows the numbering of GridPrepareCanvas, where 0 is the header and the
            // first data row is 1. Passing Linha alone would shift any style that depends on the
            // row number.
            const TEstiloCelula E = EstiloCelula(Linhas[R][0], C, Linha + 1);
            auto* Item = new QTableWidgetItem(Qs(Linhas[R][static_cast<std::size_t>(C)]));
            Item->setBackground(QBrush(Cor(E.Fundo)));
            Item->setForeground(QBrush(Cor(E.Fonte)));
            Item->setFont(E.Negrito ? Negrito : Normal);
            // Column 0 carries the index of its line in Linhas, so a row can be traced back to its
            // source.
            if (C == 0)
                MarcarOrigem(Item, Linha);
            // The table takes ownership of the item, so nothing here deletes it.
            Grid->setItem(Linha, C, Item);
        }
    }
}

// Styles one cell, or a header cell when Linha is 0. Linha may equal rowCount() because of the
// header offset: in a grid with one row, 0 and 1 are valid and 2 is ignored. A position without an
// item is skipped, which is why EstilizarGrade creates the missing ones first.
void TfrmDetalheComposicao::GridPrepareCanvas(QTableWidget* Grid, int Coluna, int Linha) {
    if (Grid == nullptr || Coluna < 0 || Coluna >= Grid->columnCount() || Linha < 0 ||
        Linha > Grid->rowCount())
        return;
    QTableWidgetItem* Item = Linha == 0 ? Grid->horizontalHeaderItem(Coluna) : Grid->item(Linha - 1, Coluna);
    if (Item == nullptr)
        return;
    const QTableWidgetItem* Primeira = Linha == 0 ? nullptr : Grid->item(Linha - 1, 0);
    const std::string TextoTipo = Primeira != nullptr ? Primeira->text().toStdString() : std::string();
    const TEstiloCelula E = EstiloCelula(TextoTipo, Coluna, Linha);
    // A seleção fica com as cores do próprio Qt: o destaque pinta por cima do fundo do item.
    const QBrush Fundo(Cor(E.Fundo)), Frente(Cor(E.Fonte));
    const QFont FonteCelula = Fonte(9, TMedidaFonte::Pontos, {.Negrito = E.Negrito});
    // Header items aren't reached through a model index like the cells, so their properties are
    // set directly on the item.
    if (Linha == 0) {
        Item->setBackground(Fundo);
        Item->setForeground(Frente);
        Item->setFont(FonteCelula);
        return;
    }
    // As três de uma vez pelo modelo: um aviso de mudança por célula (e nenhum quando nada mudou), em vez de
    // um por propriedade.
    Grid->model()->setItemData(
        Grid->model()->index(Linha - 1, Coluna),
        {{Qt::BackgroundRole, Fundo}, {Qt::ForegroundRole, Frente}, {Qt::FontRole, FonteCelula}});
}

// Spreads the viewport width over the item columns. The grid must have ColunasItens columns, as
// the last one is addressed by that constant.
void TfrmDetalheComposicao::AjustarColunasGrade(QTableWidget* Grid) {
    const int LarguraCliente = Grid->viewport()->width();
    const auto Larguras = CalcularLargurasItens(LarguraCliente);
    int Soma = 0;
    for (int C = 0; C < ColunasItens - 1; ++C) {
        Grid->setColumnWidth(C, std::max(0, Larguras[static_cast<std::size_t>(C)]));
        // Adds up the width actually applied, not the one requested, since the header may enforce
        // a minimum. If 10 is requested and 30 applied, the last column gets 20 less and the total
        // still fits.
        Soma += Grid->columnWidth(C);
    }
    // A última fica com o resto, medido pelo que a grade de fato aceitou.
    Grid->setColumnWidth(ColunasItens - 1, std::max(0, LarguraUtilItens(LarguraCliente) - Soma));
}

void TfrmDetalheComposicao::AjustarColunasItens() {
    if (grdItens != nullptr)
        AjustarColunasGrade(grdItens);
}

void TfrmDetalheComposicao::AjustarColunasExplodida() {
    if (grdExplodida != nullptr)
        AjustarColunasGrade(grdExplodida);
}

// Testing lblTitulo is enough because the five labels are created together.
void TfrmDetalheComposicao::AjustarCabecalho() {
    if (lblTitulo == nullptr)
        return;
    for (const auto& [Rotulo, Largura] : LargurasCabecalho) {
        QLabel* L = this->*Rotulo;
        // Keeps a 20 pixel margin on the right. With a window 850 wide and a label at x = 20, 810
        // remain: lblDescricao shrinks from 1040 to 810, while lblPreco keeps its 600. The outer
        // max avoids a negative width in a very narrow window.
        L->resize(std::max(0, std::min(Largura, width() - L->x() - 20)), L->height());
    }
}

// Called at the end of CriarComponentes and on each resize. The null tests let it run while some
// of the controls don't exist yet.
void TfrmDetalheComposicao::FormResize() {
    AjustarCabecalho();
    DisporRodape();
    if (grdItens != nullptr)
        AjustarColunasItens();
    if (grdExplodida != nullptr)
        AjustarColunasExplodida();
    if (sbHistorico != nullptr)
        AjustarLayoutHistorico();
}

void TfrmDetalheComposicao::resizeEvent(QResizeEvent* Evento) {
    QDialog::resizeEvent(Evento);
    // As grades seguem o layout; ele precisa valer antes de medir a largura cliente.
    if (layout() != nullptr)
        layout()->activate();
    FormResize();
}

// Catches viewport size changes that happen without the window being resized, such as a scroll bar
// appearing or a tab page being laid out for the first time. It only observes: the event goes on
// to the base class and is not consumed here.
bool TfrmDetalheComposicao::eventFilter(QObject* Objeto, QEvent* Evento) {
    if (Evento->type() == QEvent::Resize) {
        if (grdItens != nullptr && Objeto == grdItens->viewport())
            AjustarColunasItens();
        else if (grdExplodida != nullptr && Objeto == grdExplodida->viewport())
            AjustarColunasExplodida();
        else if (sbHistorico != nullptr && Objeto == sbHistorico->viewport())
            AjustarLayoutHistorico();
    }
    return QDialog::eventFilter(Objeto, Evento);
}
