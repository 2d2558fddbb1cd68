/*
 * Shows the prices of one item across the states as a sortable table, a chart and a summary line,
 * filled in while the replies arrive. The constructor only stores the request; CriarComponentes
 * builds the widgets and must run before IniciarConsulta, because ReceberResposta writes to them.
 * Rows are kept in FLinhas in state-list order, and FOrdem holds the indexes that give the
 * displayed order. A new reply, another regime or a click on a title ends in PreencherTabela,
 * which rebuilds the view. Copying and exporting go through AbaMostrada, so they follow the same
 * rows and order.
 */
#include "ui/comparacao/uComparacaoEstados.h"

#include "api/uApiCliente.h"
#include "exportacao/uExportar.h"
#include "exportacao/uTabela.h"
#include "regras/uRegrasExportacao.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uAtalhosTeclado.h"
#include "ui/comum/uAvisoSituacao.h"
#include "ui/comum/uCopiaGrade.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uExportacaoJanela.h"
#include "ui/comum/uGraficoComparacao.h"
#include "ui/comum/uMolduraResultado.h"
#include "ui/orcamento/uAdicionarOrcamento.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {

const QColor CinzaRotulo(96, 96, 96);
const QColor FundoEstadoAtual(255, 244, 214);
const QColor FundoMediaNacional(246, 246, 246);
const QColor CorMinimo(82, 107, 65);
const QColor CorMaximo(204, 0, 0);

// Regime da janela de origem, sem caixa ASCII: a posição na lista de regimes.
int PosicaoSemCaixa(const std::string& Regime) {
    for (int R = 0; R < QuantidadeRegimes; ++R)
        if (IgualSemCaixa(Regime, RegimeDaPosicao(R)))
            return R;
    // An unknown regime takes the first position, so the result is a valid index for the list and
    // for ColunaDoRegime.
    return 0;
}

int PosicaoNaLista(const std::string& UF) {
    return PosicaoDaUF(RotulosEstados(), UF);
}

QTableWidgetItem* NovaCelula(const std::string& Texto, Qt::Alignment Alinhamento) {
    auto* Item = new QTableWidgetItem(Qs(Texto));
    Item->setTextAlignment(Alinhamento | Qt::AlignVCenter);
    return Item;
}

} // namespace

// Binds the item and reference into a query that needs only the UF. The captures are copies
// because the function outlives this call. A composition is asked for with all regimes, which is
// why changing the regime in the window needs no new query.
TConsultaEstado ConsultaDaApi(TItemComparado Item, const std::string& Codigo, const std::string& DataRef) {
    if (Item == TItemComparado::Insumo)
        return [Codigo, DataRef](const std::string& UF, TJson& Json, std::string& Mensagem) {
            return ConsultarInsumo(Codigo, UF, DataRef, Json, Mensagem);
        };
    return [Codigo, DataRef](const std::string& UF, TJson& Json, std::string& Mensagem) {
        return ConsultarComposicao(Codigo, UF, RegimeTodos, DataRef, Json, Mensagem);
    };
}

TfrmComparacaoEstados::TfrmComparacaoEstados(QWidget* Owner, TItemComparado Item, const std::string& Codigo,
                                             const std::string& Estado, const std::string& Regime,
                                             const std::string& DataReferencia)
    : QDialog(Owner), FItem(Item), FCodigo(Aparar(Codigo)), FEstado(Estado), FDataReferencia(DataReferencia),
      FRegimeInicial(PosicaoSemCaixa(Regime)), FUFs(UFsComparadas(Item)) {
    setObjectName(QStringLiteral("frmComparacaoEstados"));
    FColunaOrdem = ColunaDoRegime(FRegimeInicial);
}

// As consultas em voo terminam antes de a janela sumir: nenhuma thread fica com ela na mão.
TfrmComparacaoEstados::~TfrmComparacaoEstados() = default;

// Call once, after construction. The signals are connected near the end, when the widgets their
// handlers use already exist.
void TfrmComparacaoEstados::CriarComponentes() {
    setWindowTitle(QStringLiteral("Comparação entre estados"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(Fonte(9, TMedidaFonte::Pontos));
    setMinimumSize(800, 550);
    resize(1100, 720);
    QVBoxLayout* Layout = LayoutSemBorda(this);

    // ---- Cabeçalho ----
    {
        const std::string Titulo =
            (FItem == TItemComparado::Insumo ? "INSUMO SINAPI " : "COMPOSIÇÃO SINAPI ") + FCodigo;
        QVBoxLayout* V =
            NovoCabecalhoResultado(this, Layout, 100, Qs(Titulo + " NOS ESTADOS"), pnlCabecalho, lblTitulo);
        lblDescricao =
            NovoRotuloTextoSimples(pnlCabecalho, "lblDescricao", QString(), 10, false, QColor(82, 70, 58));
        lblDetalhes = NovoRotuloTextoSimples(pnlCabecalho, "lblDetalhes", QString(), 9, false, CinzaRotulo);
        V->addWidget(lblDescricao);
        V->addWidget(lblDetalhes);
        V->addStretch(1);
    }

    // ---- Regime, progresso e cancelamento ----
    {
        QWidget* Ferramentas = nullptr;
        QHBoxLayout* H = NovaFaixaFerramentas(this, Layout, Ferramentas);
        lblRegime = NovoRotuloTextoSimples(Ferramentas, "lblRegime", QStringLiteral("Encargos sociais:"), 9,
                                           false, QColor());
        cbRegime = NovaLista(Ferramentas, "cbRegime", QRect(0, 0, 180, 28), RotulosRegimes());
        cbRegime->setMinimumWidth(180);
        // Set before currentIndexChanged is connected, so this does not call cbRegimeChange while
        // the table is still missing.
        cbRegime->setCurrentIndex(FRegimeInicial);
        H->addWidget(lblRegime);
        H->addWidget(cbRegime);
        // Progress is counted in states to query; ReceberResposta advances it by the number of
        // rows received.
        AcrescentarProgresso(Ferramentas, H, 220, static_cast<int>(FUFs.size()),
                             Qs(TextoProgresso(0, FUFs.size())), pbProgresso, btnCancelar);
    }

    // ---- Tabela e gráfico ----
    splConteudo = new QSplitter(Qt::Horizontal, this);
    splConteudo->setObjectName(QStringLiteral("splConteudo"));
    splConteudo->setChildrenCollapsible(false);
    grdComparacao = NovaGradeResultado(splConteudo, "grdComparacao", QuantidadeColunasComparacao);
    {
        QStringList Titulos;
        for (const std::string& T : TitulosComparacao())
            Titulos << Qs(T);
        grdComparacao->setHorizontalHeaderLabels(Titulos);
    }
    QHeaderView* Titulos = grdComparacao->horizontalHeader();
    // A ordem é nossa (falhas sempre no fim): o clique no título só escolhe coluna e sentido.
    Titulos->setSectionsClickable(true);
    Titulos->setSortIndicatorShown(true);
    Titulos->setStretchLastSection(true);
    grdComparacao->setShowGrid(true);
    static constexpr int Larguras[QuantidadeColunasComparacao] = {36, 150, 105, 110, 105, 120};
    for (int C = 0; C < QuantidadeColunasComparacao; ++C)
        grdComparacao->setColumnWidth(C, Larguras[C]);
    pbGrafico = new TGraficoComparacao(splConteudo);
    // The order of insertion gives the table index 0 and the chart index 1, which the stretch
    // factors and sizes below rely on; 690 + 410 matches the initial width of 1100.
    splConteudo->addWidget(grdComparacao);
    splConteudo->addWidget(pbGrafico);
    splConteudo->setStretchFactor(0, 3);
    splConteudo->setStretchFactor(1, 2);
    splConteudo->setSizes({690, 410});
    {
        auto* Moldura = new QWidget(this);
        auto* H = new QHBoxLayout(Moldura);
        H->setContentsMargins(10, 4, 10, 4);
        H->addWidget(splConteudo);
        Layout->addWidget(Moldura, 1);
    }

    lblResumo = NovoRotuloTextoSimples(this, "lblResumo", QString(), 9, true, CinzaRotulo);
    lblResumo->setContentsMargins(15, 4, 15, 4);
    lblResumo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Layout->addWidget(lblResumo);

    // ---- Rodapé ----
    {
        QHBoxLayout* H = NovoRodapeResultado(this, Layout, pnlRodape, lblStatus);
        btnExportar = NovoBotaoRodape(pnlRodape, "btnExportar", QStringLiteral("Exportar..."));
        btnFechar = NovoBotaoRodape(pnlRodape, "btnFechar", QStringLiteral("Fechar"));
        H->addWidget(btnExportar);
        H->addSpacing(8);
        H->addWidget(btnFechar);
    }
    RegistrarAreaSituacao(lblStatus);
    LigarAjudaTeclado(this);
    // O menu da grade mostra Ctrl+E: a janela o atende.
    auto* AtalhoExportar = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    AtalhoExportar->setObjectName(QStringLiteral("atalhoExportar"));
    connect(AtalhoExportar, &QShortcut::activated, this, [this] { btnExportarClick(); });

    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnExportar, &QPushButton::clicked, this, [this] { btnExportarClick(); });
    // Seleção, Ctrl+C e menu de contexto como nas outras grades; a linha mostrada é a posição na ordem
    // atual (a tabela é refeita a cada ordenação, sem marca de origem).
    TCopiaGrade Copia;
    // Todas as linhas são o mesmo item, sem coluna de código: "Copiar código" levaria as siglas dos estados.
    Copia.ColunaCodigo = -1;
    Copia.MontarAba = [this](const std::vector<int>& Linhas) { return AbaMostrada(Linhas); };
    Copia.Exportar = [this] { btnExportarClick(); };
    // As linhas são estados do mesmo item: o que vai ao orçamento é o item, com o preço na base dele.
    Copia.AdicionarAoOrcamento = [this](const TAba&) {
        // The base is filled in only when no budget is active; otherwise the context is left as it
        // is.
        if (UltimoOrcamentoAtivo() == nullptr)
            ContextoOrcamento().Base = {FEstado, RegimeDaPosicao(RegimeSelecionado()), FDataReferencia};
        ::AdicionarAoOrcamento(this, {{FItem == TItemComparado::Insumo ? TTipoItemOrcamento::Insumo
                                                                       : TTipoItemOrcamento::Composicao,
                                       FCodigo,
                                       FNome,
                                       {}}});
    };
    LigarCopiaGrade(grdComparacao, std::move(Copia));
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    FBusca.Ligar(btnCancelar, lblStatus, QStringLiteral("Consultando os estados..."));
    connect(cbRegime, &QComboBox::currentIndexChanged, this, [this](int) { cbRegimeChange(); });
    connect(Titulos, &QHeaderView::sectionClicked, this, [this](int C) { grdComparacaoTituloClick(C); });

    PreencherTabela();
}

// Works before the list exists, using the initial regime, and turns an index of -1 into 0 so that
// callers can use the result directly as a position.
int TfrmComparacaoEstados::RegimeSelecionado() const {
    const int R = cbRegime != nullptr ? cbRegime->currentIndex() : FRegimeInicial;
    return R >= 0 && R < QuantidadeRegimes ? R : 0;
}

// A second call does nothing. An empty Consulta selects the API query; a caller can pass its own
// function to supply the replies from elsewhere.
void TfrmComparacaoEstados::IniciarConsulta(TConsultaEstado Consulta) {
    if (FBusca.Comecou())
        return;
    if (!Consulta)
        Consulta = ConsultaDaApi(FItem, FCodigo, FDataReferencia);
    FBusca.Comecar(std::move(Consulta), FUFs);
}

// Takes one reply, successful or not: each becomes a row, so the progress also counts the states
// that failed. The heading is filled from the first successful reply that carries a name.
void TfrmComparacaoEstados::ReceberResposta(TRespostaEstado& R) {
    if (R.Sucesso && !FCabecalhoPreenchido)
        AtualizarCabecalho(R.Json);
    // As linhas ficam na ordem da lista de estados, qualquer que seja a de chegada: os empates da
    // ordenação seguem a lista.
    TLinhaComparacao Nova = LerRespostaEstado(FItem, R.UF, R.Sucesso, R.Json, R.Mensagem);
    // Finds the first row that ranks after the new state. If the list runs A, B, C and A and C are
    // in, B is inserted before C; with no such row it goes at the end.
    const auto Depois = std::find_if(FLinhas.begin(), FLinhas.end(), [&R](const TLinhaComparacao& L) {
        return PosicaoNaLista(L.UF) > PosicaoNaLista(R.UF);
    });
    FLinhas.insert(Depois, std::move(Nova));
    pbProgresso->setValue(static_cast<int>(FLinhas.size()));
    pbProgresso->setFormat(Qs(TextoProgresso(FLinhas.size(), FUFs.size())));
    // Inserting in the middle shifts the indexes held in FOrdem, so the order must be computed
    // again before anything reads it.
    PreencherTabela();
    if (AoReceber)
        AoReceber();
}

// An insumo reply wraps the item in the "dados" array, whose first element is used; a composition
// reply is the item itself.
void TfrmComparacaoEstados::AtualizarCabecalho(const TJson& Resposta) {
    const TJson* Item = &Resposta;
    if (FItem == TItemComparado::Insumo) {
        const TJson* Dados = MembroArrayJSON(Resposta, "dados");
        if (Dados == nullptr || Dados->empty())
            return;
        Item = &Dados->front();
    }
    // Leaving without a name keeps FCabecalhoPreenchido false, and the next successful reply tries
    // again.
    const std::string Nome = LerTextoJSON(*Item, "nome");
    if (Nome.empty())
        return;
    FCabecalhoPreenchido = true;
    FNome = Nome;
    lblDescricao->setText(Qs(Nome));
    const std::string Referencia = LerTextoJSON(*Item, "data_referencia");
    // The reference the service answered with wins over the requested one; Mostrada passes it on
    // to the export.
    FReferencia = Referencia.empty() ? FDataReferencia : Referencia;
    const std::vector<std::string>& Estados = RotulosEstados();
    const int Posicao = PosicaoDaUF(Estados, FEstado);
    const std::string Atual = Posicao >= 0 ? Estados[static_cast<std::size_t>(Posicao)] : FEstado;
    lblDetalhes->setText(Qs(
        "REFERÊNCIA: " + FormatarReferencia(Referencia.empty() ? FDataReferencia : Referencia) +
        "     |     ESTADO DE ORIGEM: " + Atual + "     |     UNIDADE: " + LerTextoJSON(*Item, "unidade")));
}

// Cancellation is tested first, as a cancelled run may have rows and still be incomplete. After
// that, none_of is also true for an empty FLinhas, so a run that ended with no rows is reported as
// without result.
void TfrmComparacaoEstados::TerminarConsulta(bool Cancelada) {
    if (Cancelada)
        lblStatus->setText(
            Qs("Consulta cancelada: " + TextoProgresso(FLinhas.size(), FUFs.size()) + " estados recebidos."));
    else if (std::none_of(FLinhas.begin(), FLinhas.end(),
                          [](const TLinhaComparacao& L) { return L.Respondeu; }))
        // Cada linha diz o motivo; o rodapé não pode dar por concluída uma comparação sem estado nenhum.
        lblStatus->setText(QStringLiteral("Comparação sem resultado: nenhum estado disponível."));
    else
        lblStatus->setText(QStringLiteral("Comparação concluída."));
}

// A state is missing when it has no row at all; one that replied with a failure has a row and is
// not listed. The result follows the order of FUFs.
std::vector<std::string> TfrmComparacaoEstados::FaltamConsultar() const {
    std::vector<std::string> Faltam;
    for (const std::string& UF : FUFs)
        if (std::none_of(FLinhas.begin(), FLinhas.end(),
                         [&UF](const TLinhaComparacao& L) { return L.UF == UF; }))
            Faltam.push_back(UF);
    return Faltam;
}

void TfrmComparacaoEstados::btnCancelarClick() {
    // Nenhum pedido novo sai; fica na tabela o que já chegou, mesmo o que a janela ainda não tinha
    // retirado.
    FBusca.Cancelar(true);
}

void TfrmComparacaoEstados::cbRegimeChange() {
    // Outro regime: a ordem volta a ser a do preço dele, do menor ao maior.
    FColunaOrdem = ColunaDoRegime(RegimeSelecionado());
    // A direction reversed earlier by a click would otherwise carry over to the new regime.
    FCrescente = true;
    PreencherTabela();
}

// A click on the current column reverses the direction, and another column starts ascending. The
// range test guards the cast, since an index outside the enum names no column.
void TfrmComparacaoEstados::grdComparacaoTituloClick(int Coluna) {
    if (Coluna < 0 || Coluna >= QuantidadeColunasComparacao)
        return;
    const auto Nova = static_cast<TColunaComparacao>(Coluna);
    FCrescente = Nova == FColunaOrdem ? !FCrescente : true;
    FColunaOrdem = Nova;
    PreencherTabela();
}

// Rebuilds the table, chart and summary from FLinhas. It must run after a change to the rows, the
// regime or the sort choice, because it is where FOrdem is computed and Mostrada reads both.
void TfrmComparacaoEstados::PreencherTabela() {
    const int Regime = RegimeSelecionado();
    FOrdem = OrdenarLinhas(FLinhas, FColunaOrdem, FCrescente, Regime);
    const auto Med = MedianaDosEstados(FLinhas, Regime);
    const TResumoComparacao Resumo = ResumirComparacao(FLinhas, Regime);
    const int ColunaRegime = static_cast<int>(ColunaDoRegime(Regime));

    // A seleção e a linha atual acompanham as UFs, não as posições: uma resposta nova, outro regime ou
    // outra ordem mudam as linhas de lugar.
    QItemSelectionModel* Selecao = grdComparacao->selectionModel();
    // Read from the first column before the rows are rewritten: setItem below deletes the old
    // items, so the texts are copied and the old item pointers are not used afterwards.
    QSet<QString> Selecionadas;
    for (const QModelIndex& I : Selecao->selectedRows())
        if (const QTableWidgetItem* Item = grdComparacao->item(I.row(), 0))
            Selecionadas.insert(Item->text());
    const QModelIndex Corrente = grdComparacao->currentIndex();
    const QTableWidgetItem* ItemCorrente =
        Corrente.isValid() ? grdComparacao->item(Corrente.row(), 0) : nullptr;
    const QString UFCorrente = ItemCorrente != nullptr ? ItemCorrente->text() : QString();
    QItemSelection NovaSelecao;
    int LinhaCorrente = -1;

    // Spans belong to row positions. One left from the previous fill would merge the cells of a
    // state that did answer.
    grdComparacao->clearSpans();
    grdComparacao->setRowCount(static_cast<int>(FOrdem.size()));
    const QFont Normal = Fonte(9, TMedidaFonte::Pontos);
    const QFont Negrito = Fonte(9, TMedidaFonte::Pontos, {.Negrito = true});
    // As células são as da exportação, com o texto da tabela: o que se vê é o que se copia e exporta.
    const TAba Aba = AbaComparacao(Mostrada(), TDataHora{});
    for (int Linha = 0; Linha < static_cast<int>(FOrdem.size()); ++Linha) {
        const std::size_t Indice = FOrdem[static_cast<std::size_t>(Linha)];
        const TLinhaComparacao& L = FLinhas[Indice];
        // Row k of the sheet describes FLinhas[FOrdem[k]], so both are read with the same
        // displayed position.
        const std::vector<TCelula>& DaAba = Aba.Linhas[static_cast<std::size_t>(Linha)];
        const bool Atual = L.UF == FEstado;
        std::vector<QTableWidgetItem*> Celulas;
        for (std::size_t C = 0; C < QuantidadeColunasComparacao; ++C) {
            // A state that did not answer has three cells, UF, name and message; the columns past
            // them get empty text.
            const bool Texto = C < DaAba.size() && DaAba[C].Genero == TCelula::TGenero::Texto;
            const Qt::Alignment Alinhamento = C == 0            ? Qt::AlignHCenter
                                              : Texto || C == 1 ? Qt::AlignLeft
                                                                : Qt::AlignRight;
            Celulas.push_back(
                NovaCelula(C < DaAba.size() ? TextoCelulaComparacao(C, DaAba[C]) : std::string(),
                           !L.Respondeu && C >= 2 ? Qt::AlignLeft : Alinhamento));
        }
        for (int C = 0; C < QuantidadeColunasComparacao; ++C) {
            QTableWidgetItem* Item = Celulas[static_cast<std::size_t>(C)];
            Item->setFont(Atual ? Negrito : Normal);
            // The origin state is tested first, so its highlight wins if it is also the "BR" row.
            if (Atual)
                Item->setBackground(FundoEstadoAtual);
            else if (L.UF == "BR")
                Item->setBackground(FundoMediaNacional);
            if (!L.Respondeu && C >= 2)
                Item->setForeground(CinzaSistema(grdComparacao));
            // The table takes ownership here; Celulas still points at the items, and the price
            // marking below uses that.
            grdComparacao->setItem(Linha, C, Item);
        }
        // The message takes the remaining 6 - 2 = 4 columns.
        if (!L.Respondeu)
            grdComparacao->setSpan(Linha, 2, 1, QuantidadeColunasComparacao - 2);
        // Minimo and Maximo are indexes into FLinhas, hence the comparison with Indice and not
        // with Linha. If one state is both, it is marked as the minimum.
        if (Resumo.Tem && (Indice == Resumo.Minimo || Indice == Resumo.Maximo)) {
            QTableWidgetItem* Preco = Celulas[static_cast<std::size_t>(ColunaRegime)];
            const bool Minimo = Indice == Resumo.Minimo;
            Preco->setForeground(Minimo ? CorMinimo : CorMaximo);
            Preco->setFont(Negrito);
            Preco->setToolTip(Minimo ? QStringLiteral("Menor preço entre os estados")
                                     : QStringLiteral("Maior preço entre os estados"));
        }
        if (Selecionadas.contains(Qs(L.UF)))
            NovaSelecao.select(grdComparacao->model()->index(Linha, 0),
                               grdComparacao->model()->index(Linha, QuantidadeColunasComparacao - 1));
        if (!UFCorrente.isEmpty() && Qs(L.UF) == UFCorrente)
            LinhaCorrente = Linha;
    }
    // Tudo de uma vez e sem olhar as teclas: selectRow linha a linha deixaria só a última (ou inverteria
    // linhas com Ctrl ou Shift apertado).
    if (LinhaCorrente >= 0)
        Selecao->setCurrentIndex(grdComparacao->model()->index(LinhaCorrente, Corrente.column()),
                                 QItemSelectionModel::NoUpdate);
    // The current cell is moved first with NoUpdate, which leaves the selection alone; this call
    // then replaces it, and an empty NovaSelecao clears it.
    Selecao->select(NovaSelecao, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grdComparacao->horizontalHeader()->setSortIndicator(
        static_cast<int>(FColunaOrdem), FCrescente ? Qt::AscendingOrder : Qt::DescendingOrder);

    pbGrafico->Definir(BarrasDoRegime(FLinhas, FOrdem, Regime, FEstado), Med);
    lblResumo->setText(FLinhas.empty() ? QString() : Qs(TextoResumo(Resumo, FLinhas)));
}

// Copies the state of the window, so the result stays valid when later replies change FLinhas.
// FLinhas and FOrdem must be from the same fill.
TComparacaoMostrada TfrmComparacaoEstados::Mostrada() const {
    TComparacaoMostrada C;
    C.Item = FItem;
    C.Codigo = FCodigo;
    C.Nome = FNome;
    C.Estado = FEstado;
    C.Regime = RegimeSelecionado();
    C.Referencia = FReferencia.empty() ? FDataReferencia : FReferencia;
    C.Linhas = FLinhas;
    C.Ordem = FOrdem;
    return C;
}

// An empty list means the whole table. Otherwise the numbers are displayed positions, which match
// the sheet's rows because AbaComparacao follows FOrdem.
TAba TfrmComparacaoEstados::AbaMostrada(const std::vector<int>& LinhasDaTabela) const {
    TAba Aba = AbaComparacao(Mostrada(), DataHoraAgora());
    return LinhasDaTabela.empty() ? Aba : FiltrarLinhas(Aba, LinhasDaTabela);
}

// Chooses the format by the last four characters, ignoring case: "precos.CSV" becomes CSV and
// other extensions become XLSX. The length test comes first so that the subtraction cannot wrap on
// a short name.
bool TfrmComparacaoEstados::Exportar(const std::string& Arquivo, std::string& Mensagem) const {
    const TAba Aba = AbaMostrada();
    const bool Csv =
        Arquivo.size() >= 4 && IgualSemCaixa(std::string_view(Arquivo).substr(Arquivo.size() - 4), ".csv");
    if (Csv)
        return ExportarCsv(Aba, Arquivo, Mensagem);
    return ExportarXlsx(TPastaTrabalho{{Aba}}, Arquivo, Mensagem);
}

void TfrmComparacaoEstados::btnExportarClick() {
    // O caminho comum das janelas: a caixa de salvar pela costura de diálogos, a última pasta lembrada,
    // o tipo pelo filtro ou pela extensão (XLSX, CSV ou PDF) e a gravação segura.
    const TPastaTrabalho Pasta{{AbaMostrada()}};
    // Pasta was built before the dialog, so the file and the document share one snapshot even if
    // replies arrive meanwhile. The lambda holds it by reference and must run before this method
    // ends.
    if (ExportarPara(this, Qs("comparacao-" + FCodigo), Pasta,
                     [&] { return DocumentoDaPasta(QStringLiteral("Comparação entre estados"), Pasta); }))
        lblStatus->setText(QStringLiteral("Comparação exportada."));
}

// The close button comes here, as do Esc and the title bar in QDialog. The search is interrupted
// before the base call ends exec, after which the window can be destroyed.
void TfrmComparacaoEstados::reject() {
    // Fechar no meio cancela: nada novo sai, e o destrutor espera só as que já estão em voo.
    FBusca.Interromper();
    QDialog::reject();
}

// Opens the window modally and returns when it closes. The unique_ptr destroys it then, even
// though Owner is its Qt parent.
void AbrirComparacaoEstados(QWidget* Owner, TItemComparado Item, const std::string& Codigo,
                            const std::string& Estado, const std::string& Regime,
                            const std::string& DataReferencia) {
    std::unique_ptr<TfrmComparacaoEstados> Janela;
    try {
        Janela = std::make_unique<TfrmComparacaoEstados>(Owner, Item, Codigo, Estado, Regime, DataReferencia);
        Janela->CriarComponentes();
    } catch (const std::exception& Erro) {
        // A partly built window is destroyed before the error is shown.
        Janela.reset();
        MostrarErro(Owner, QStringLiteral("Consulta"), QString::fromUtf8(Erro.what()));
        return;
    }
    Centrar(Janela.get(), Owner);
    Janela->IniciarConsulta();
    Janela->exec();
}
