// Janela do orçamento: montagem dos controles, grade, totais, título e o fechamento com alterações.
#include "ui/orcamento/uOrcamento.h"

#include "app/uDominio.h"
#include "orcamento/uArquivoOrcamento.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uEspera.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

#include <memory>

namespace {

// The static lives as long as the program and is returned by reference, so the other functions
// both read and assign it. QPointer turns null by itself when the window is destroyed, which
// matters because the windows from NovoOrcamento delete themselves.
QPointer<TfrmOrcamento>& UltimoAtivo() {
    static QPointer<TfrmOrcamento> Janela;
    return Janela;
}

// Colunas da grade, na ordem dos textos do sintético.
const QStringList TitulosGrade = {QStringLiteral("Item"),
                                  QStringLiteral("Código"),
                                  QStringLiteral("Banco"),
                                  QStringLiteral("Descrição"),
                                  QStringLiteral("Unid."),
                                  QStringLiteral("Quant."),
                                  QStringLiteral("Custo unit. (R$)"),
                                  QStringLiteral("Preço unit. c/ BDI (R$)"),
                                  QStringLiteral("Total (R$)"),
                                  QStringLiteral("Peso (%)")};

} // namespace

// Onde cada linha da grade guarda a sua etapa e o seu item (-1 na linha da etapa).
constexpr int PapelEtapa = Qt::UserRole;
constexpr int PapelItem = Qt::UserRole + 1;

// One context for the whole program, handed out by reference, so a change made by one caller is
// seen by the next window. It starts with no months and no reference; the constructor of
// TfrmOrcamento then takes the first entry of Referencias, if there is one by then.
TContextoOrcamento& ContextoOrcamento() {
    static TContextoOrcamento Contexto{{}, {"BR", "DESONERADO", ""}};
    return Contexto;
}

// Null when no window has been active yet, or when the last one was closed; callers must test it,
// as AdicionarAoOrcamento does.
TfrmOrcamento* UltimoOrcamentoAtivo() {
    return UltimoAtivo().data();
}

// The returned pointer is not owned by the caller: the window deletes itself on close. The
// constructor creates no controls, so CriarComponentes has to run before show. The window is
// recorded as the last active one by hand, without waiting for its activation event, so a request
// arriving right after reuses it.
TfrmOrcamento* NovoOrcamento() {
    auto* Janela = new TfrmOrcamento();
    Janela->setAttribute(Qt::WA_DeleteOnClose);
    Janela->CriarComponentes();
    Janela->show();
    UltimoAtivo() = Janela;
    return Janela;
}

// The process id in decimal. It names both the lock file and the recovery copies, and
// CopiaDeOutroProgramaAberto matches one to the other, so the two uses must keep the same form.
QString MarcaDoProcesso() {
    return QString::number(QCoreApplication::applicationPid());
}

void TravarMarcaDoProcesso(const std::string& Pasta) {
    // Presa enquanto o programa está aberto: outra cópia do programa sabe que as cópias com esta marca não
    // foram deixadas. Numa queda a trava fica para trás, mas o processo dela não existe mais.
    static std::unique_ptr<QLockFile> Trava;
    // Once the lock is held, later calls return here, so the first folder that works is the only
    // one locked. If the folder can't be created nothing is stored, and the next window tries
    // again.
    if (Trava || !QDir().mkpath(Qs(Pasta)))
        return;
    auto Nova = std::make_unique<QLockFile>(Qs(Pasta) + QStringLiteral("/") + MarcaDoProcesso() +
                                            QStringLiteral(".trava"));
    // Zero turns off expiry by age; with the default of 30 seconds, a program left open longer
    // could have its lock taken as stale.
    Nova->setStaleLockTime(0);
    // Zero means no waiting. On failure Nova is destroyed and Trava stays empty, so the next
    // window makes another attempt.
    if (Nova->tryLock(0))
        Trava = std::move(Nova);
}

// True only when the copy's name carries another process's mark and that process still holds its
// lock. The other outcomes, including a missing lock file, return false.
bool CopiaDeOutroProgramaAberto(const std::string& Caminho) {
    const QFileInfo Copia(Qs(Caminho));
    const QString Nome = Copia.fileName();
    const qsizetype Traco = Nome.indexOf(QLatin1Char('-'));
    // Sem a marca (cópias de versões anteriores) ou com a nossa: deixadas.
    if (!Nome.startsWith(QLatin1Char('p')) || Traco < 2)
        return false;
    // For "p4321-1700000000000-1f3a.orcamento" the first dash is at 5, so four characters from
    // position 1 give "4321", and the lock looked for in the same folder is "4321.trava". A dash
    // before position 2 would leave no mark at all, hence the test above.
    const QString Dono = Nome.mid(1, Traco - 1);
    const QString Arquivo = Copia.dir().filePath(Dono + QStringLiteral(".trava"));
    // Our own mark is settled by comparison, without trying a lock this process may already hold.
    // A missing lock file means no owner is holding one, since QLockFile removes the file when it
    // unlocks.
    if (Dono == MarcaDoProcesso() || !QFileInfo::exists(Arquivo))
        return false;
    // Só a idade nunca a torna velha: vale o processo dono estar vivo.
    QLockFile Outra(Arquivo);
    Outra.setStaleLockTime(0);
    // Getting the lock proves that its owner is gone. Unlocking at once also removes the file left
    // behind, so the next copy with the same mark stops at the existence test.
    if (Outra.tryLock(0)) {
        Outra.unlock();
        return false;
    }
    // Only a lock held by someone else counts as an open program. A permission or other error
    // gives false, the same answer as for a copy left behind.
    return Outra.error() == QLockFile::LockFailedError;
}

// Stops at the first window that refuses to close and returns false; those closed before it stay
// closed. Hidden windows are skipped, and with none open the result is true.
bool FecharOrcamentos() {
    // A lista é uma cópia e a janela fechada só sai depois: os ponteiros valem até o fim do laço.
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* J = qobject_cast<TfrmOrcamento*>(W); J && J->isVisible() && !J->close())
            return false;
    return true;
}

// The widget argument is ignored: the items go to the last active budget window, or to a new one.
// An empty list returns first, so it neither opens a window nor steals the focus.
void AdicionarAoOrcamento(QWidget*, const std::vector<TItemParaOrcamento>& Itens) {
    if (Itens.empty())
        return;
    TfrmOrcamento* Janela = UltimoOrcamentoAtivo();
    if (Janela == nullptr)
        Janela = NovoOrcamento();
    Janela->show();
    Janela->raise();
    Janela->activateWindow();
    Janela->AdicionarItens(Itens);
}

// Prepares only the data, the undo stack and the recovery path; the control pointers are usable
// only after CriarComponentes. The base is copied from the context, so later changes to the
// context don't reach this budget.
TfrmOrcamento::TfrmOrcamento(QWidget* Pai) : QMainWindow(Pai) {
    FPilha = new QUndoStack(this);
    const TContextoOrcamento& Contexto = ContextoOrcamento();
    FOrcamento.Base = Contexto.Base;
    if (FOrcamento.Base.Referencia.empty() && !Contexto.Referencias.empty())
        FOrcamento.Base.Referencia = Contexto.Referencias.front();
    // Cada janela tem a sua cópia de recuperação, pela marca do programa aberto, pela hora em que nasceu e
    // pelo endereço.
    const std::string Pasta = PastaRecuperacao();
    // Without a recovery folder FArquivoRecuperacao stays empty and no lock is taken.
    if (!Pasta.empty()) {
        TravarMarcaDoProcesso(Pasta);
        // Gives names such as "p4321-1700000000000-1f3a.orcamento". The leading "p" and the first
        // dash are what CopiaDeOutroProgramaAberto parses, so changing this format means changing
        // that function too. The time and the address keep two windows of one process apart.
        FArquivoRecuperacao = Pasta + "/p" + MarcaDoProcesso().toStdString() + "-" +
                              QString::number(QDateTime::currentMSecsSinceEpoch()).toStdString() + "-" +
                              QString::number(reinterpret_cast<quintptr>(this), 16).toStdString() +
                              ".orcamento";
    }
}

TfrmOrcamento::~TfrmOrcamento() {
    // Os filhos ainda avisam depois daqui (a pilha ao se esvaziar, a caixa da obra ao perder o foco quando a
    // janela se esconde), quando os campos da janela já foram destruídos: nenhum aviso chega mais.
    for (QObject* Filho : findChildren<QObject*>())
        disconnect(Filho, nullptr, this, nullptr);
    // The search object exists only if one was started, so it is tested before being cancelled.
    if (FBusca)
        FBusca->Cancelar();
}

// Call once, after the constructor. The controls are built first, then connected, and only at the
// end filled from FOrcamento, because the filling methods use the pointers without testing them.
void TfrmOrcamento::CriarComponentes() {
    setObjectName(QStringLiteral("frmOrcamento"));
    setFont(Fonte(9, TMedidaFonte::Pontos));
    resize(1200, 720);
    setMinimumSize(1040, 560);

    auto* Central = new QWidget(this);
    setCentralWidget(Central);
    auto* Coluna = LayoutSemBorda(Central);

    pnlCabecalho = NovoPainel(Central, "pnlCabecalho");
    PintarFundo(pnlCabecalho, QColor(250, 247, 245));
    auto* Grade = new QGridLayout(pnlCabecalho);
    Grade->setContentsMargins(12, 10, 12, 10);
    Grade->setHorizontalSpacing(8);
    Grade->setVerticalSpacing(6);
    edObra = new QLineEdit(pnlCabecalho);
    edObra->setObjectName(QStringLiteral("edObra"));
    edObra->setPlaceholderText(QStringLiteral("Título da obra"));
    cbEstado = NovaLista(pnlCabecalho, "cbEstado", {}, RotulosEstados());
    cbRegime = NovaLista(pnlCabecalho, "cbRegime", {}, RotulosRegimes());
    cbReferencia = NovaLista(pnlCabecalho, "cbReferencia", {});
    edBdi = new QLineEdit(pnlCabecalho);
    edBdi->setObjectName(QStringLiteral("edBdi"));
    edBdi->setFixedWidth(80);
    btnCalcularBdi = new QPushButton(QStringLiteral("Calcular BDI..."), pnlCabecalho);
    btnCalcularBdi->setObjectName(QStringLiteral("btnCalcularBdi"));
    btnCalcularBdi->setAutoDefault(false);
    Grade->addWidget(NovoRotulo(pnlCabecalho, "lblObra", QStringLiteral("Obra:")), 0, 0);
    Grade->addWidget(edObra, 0, 1, 1, 7);
    Grade->addWidget(NovoRotulo(pnlCabecalho, "lblEstado", QStringLiteral("Estado:")), 1, 0);
    Grade->addWidget(cbEstado, 1, 1);
    Grade->addWidget(NovoRotulo(pnlCabecalho, "lblRegime", QStringLiteral("Regime:")), 1, 2);
    Grade->addWidget(cbRegime, 1, 3);
    Grade->addWidget(NovoRotulo(pnlCabecalho, "lblReferencia", QStringLiteral("Referência:")), 1, 4);
    Grade->addWidget(cbReferencia, 1, 5);
    Grade->addWidget(NovoRotulo(pnlCabecalho, "lblBdi", QStringLiteral("BDI (%):")), 1, 6);
    auto* CaixaBdi = new QHBoxLayout();
    CaixaBdi->setSpacing(6);
    CaixaBdi->addWidget(edBdi);
    CaixaBdi->addWidget(btnCalcularBdi);
    Grade->addLayout(CaixaBdi, 1, 7);
    Grade->setColumnStretch(1, 3);
    Grade->setColumnStretch(3, 2);
    Grade->setColumnStretch(5, 2);
    Coluna->addWidget(pnlCabecalho);

    auto* Ferramentas = NovoPainel(Central, "pnlFerramentas");
    auto* Linha = new QHBoxLayout(Ferramentas);
    Linha->setContentsMargins(12, 6, 12, 6);
    // Alvo is a reference to the member pointer, so the call both creates the button and stores it
    // in the field. Buttons appear in the toolbar in the order of the calls.
    auto Botao = [&](QPushButton*& Alvo, const char* Nome, const QString& Texto) {
        Alvo = new QPushButton(Texto, Ferramentas);
        Alvo->setObjectName(QString::fromLatin1(Nome));
        Alvo->setAutoDefault(false);
        Linha->addWidget(Alvo);
    };
    Botao(btnNovaEtapa, "btnNovaEtapa", QStringLiteral("Nova etapa"));
    Botao(btnRenomearEtapa, "btnRenomearEtapa", QStringLiteral("Renomear etapa"));
    Botao(btnRemover, "btnRemover", QStringLiteral("Remover"));
    Botao(btnSubir, "btnSubir", QStringLiteral("Mover para cima"));
    Botao(btnDescer, "btnDescer", QStringLiteral("Mover para baixo"));
    Linha->addStretch(1);
    pnlProgresso = NovoPainel(Ferramentas, "pnlProgresso");
    auto* LinhaProgresso = new QHBoxLayout(pnlProgresso);
    LinhaProgresso->setContentsMargins(0, 0, 0, 0);
    lblProgresso = NovoRotulo(pnlProgresso, "lblProgresso", QString());
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), pnlProgresso);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    LinhaProgresso->addWidget(lblProgresso);
    LinhaProgresso->addWidget(btnCancelar);
    pnlProgresso->hide();
    Linha->addWidget(pnlProgresso);
    Coluna->addWidget(Ferramentas);

    grdOrcamento = new QTreeWidget(Central);
    grdOrcamento->setObjectName(QStringLiteral("grdOrcamento"));
    grdOrcamento->setColumnCount(static_cast<int>(TitulosGrade.size()));
    grdOrcamento->setHeaderLabels(TitulosGrade);
    grdOrcamento->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdOrcamento->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdOrcamento->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    grdOrcamento->setAlternatingRowColors(true);
    // Lets the tree measure one row and reuse its height, which speeds up long budgets; it holds
    // only while all rows are equally tall.
    grdOrcamento->setUniformRowHeights(true);
    grdOrcamento->setRootIsDecorated(true);
    grdOrcamento->setIndentation(14);
    // The context menu is made of the actions added to the grid itself, so an action has to be
    // added to this widget to appear there.
    grdOrcamento->setContextMenuPolicy(Qt::ActionsContextMenu);
    // A descrição fica com o que sobra; no tamanho mínimo ainda cabem uns 40 caracteres.
    const int Larguras[] = {80, 70, 60, 380, 50, 90, 115, 150, 110, 70};
    // Larguras needs one width for each title, in the same order: a new column in TitulosGrade
    // without a width here would read past the array.
    for (int C = 0; C < TitulosGrade.size(); ++C)
        grdOrcamento->setColumnWidth(C, Larguras[C]);
    grdOrcamento->header()->setSectionResizeMode(3, QHeaderView::Stretch);
    // Tree headers stretch the last column by default; turned off so that only column 3, the
    // description, absorbs the spare width.
    grdOrcamento->header()->setStretchLastSection(false);
    Coluna->addWidget(grdOrcamento, 1);

    pnlTotais = NovoPainel(Central, "pnlTotais");
    PintarFundo(pnlTotais, QColor(250, 247, 245));
    auto* LinhaTotais = new QHBoxLayout(pnlTotais);
    LinhaTotais->setContentsMargins(12, 8, 12, 8);
    LinhaTotais->setSpacing(24);
    lblCustoDireto = NovoRotulo(pnlTotais, "lblCustoDireto", QString());
    lblValorBdi = NovoRotulo(pnlTotais, "lblValorBdi", QString());
    lblTotal = NovoRotulo(pnlTotais, "lblTotal", QString());
    lblTotal->setFont(Fonte(10, TMedidaFonte::Pontos, {true}));
    PintarTexto(lblTotal, QColor(82, 107, 65), {QPalette::WindowText});
    lblSemPreco = NovoRotulo(pnlTotais, "lblSemPreco", QString());
    LinhaTotais->addWidget(lblCustoDireto);
    LinhaTotais->addWidget(lblValorBdi);
    LinhaTotais->addWidget(lblTotal);
    LinhaTotais->addStretch(1);
    LinhaTotais->addWidget(lblSemPreco);
    Coluna->addWidget(pnlTotais);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    statusBar()->addWidget(lblStatus, 1);

    CriarMenus();

    // editingFinished comes from Enter or loss of focus, not from setText, so MostrarBase can fill
    // both fields without passing through CabecalhoEditado.
    connect(edObra, &QLineEdit::editingFinished, this, [this] { CabecalhoEditado(); });
    connect(edBdi, &QLineEdit::editingFinished, this, [this] { CabecalhoEditado(); });
    // activated fires only when the user picks an entry. With currentIndexChanged, the
    // setCurrentIndex calls in MostrarBase would look like a choice of a new base.
    for (QComboBox* Lista : {cbEstado, cbRegime, cbReferencia})
        connect(Lista, &QComboBox::activated, this, [this] { BaseEscolhida(); });
    connect(btnCalcularBdi, &QPushButton::clicked, this, [this] { AbrirCalculoBdi(); });
    connect(btnNovaEtapa, &QPushButton::clicked, this, [this] { NovaEtapa(); });
    connect(btnRenomearEtapa, &QPushButton::clicked, this, [this] {
        // With an item selected, Etapa is the stage that contains it, so the button edits that
        // stage's name. The edit ends in the itemChanged handler below, which calls RenomearEtapa.
        const TPosicao P = Selecionado();
        if (P.Etapa >= 0)
            grdOrcamento->editItem(grdOrcamento->topLevelItem(P.Etapa), 3);
    });
    connect(btnRemover, &QPushButton::clicked, this, [this] { RemoverSelecionado(); });
    connect(btnSubir, &QPushButton::clicked, this, [this] { MoverSelecionado(-1); });
    connect(btnDescer, &QPushButton::clicked, this, [this] { MoverSelecionado(+1); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { CancelarPrecificacao(); });
    // itemChanged also fires for the setText and setData calls of PreencherGrade; without the
    // FPreenchendo test, refreshing a stage's description would come back as a rename by the user.
    connect(grdOrcamento, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* Item, int ColunaMudada) {
        // Só o nome da etapa é editado direto no item; a quantidade passa pelo editor próprio.
        if (FPreenchendo || ColunaMudada != 3 || Item->parent() != nullptr)
            return;
        RenomearEtapa(static_cast<std::size_t>(Item->data(0, PapelEtapa).toInt()), Item->text(3));
    });
    connect(FPilha, &QUndoStack::cleanChanged, this, [this](bool Limpa) {
        AtualizarTitulo();
        // De volta ao que está no arquivo: não há o que recuperar.
        if (Limpa)
            ApagarCopiaRecuperacao(FArquivoRecuperacao);
    });
    connect(FPilha, &QUndoStack::indexChanged, this, [this] { AtualizarTitulo(); });

    FTimerRecuperacao = new QTimer(this);
    FTimerRecuperacao->setInterval(60'000);
    // Runs every 60 seconds and writes only while there are unsaved changes, so an untouched
    // budget leaves no copy.
    connect(FTimerRecuperacao, &QTimer::timeout, this, [this] {
        if (Alterado())
            GravarRecuperacao();
    });
    FTimerRecuperacao->start();

    InstalarEditorQuantidade();
    MostrarBase();
    PreencherGrade();
    AtualizarTitulo();
}

void TfrmOrcamento::MostrarBase() {
    FPreenchendo = true;
    edObra->setText(Qs(FOrcamento.Obra));
    const int PosUF = PosicaoDaUF(RotulosEstados(), FOrcamento.Base.Estado);
    // A state missing from the labels gives a negative position and falls back to the first entry,
    // so the list may then show a state other than the one in FOrcamento.
    cbEstado->setCurrentIndex(PosUF < 0 ? 0 : PosUF);
    cbRegime->setCurrentIndex(PosicaoDoRegime(FOrcamento.Base.Regime));
    // Os meses da lista e, se o orçamento for de um mês fora dela, esse mês também.
    std::vector<std::string> Meses = ContextoOrcamento().Referencias;
    // With 2024-05-01 and 2024-04-01 in the context and a budget of 2023-12-01, the list gets
    // three entries, December first. Meses is a copy, so the shared context keeps its two.
    if (!FOrcamento.Base.Referencia.empty() &&
        std::find(Meses.begin(), Meses.end(), FOrcamento.Base.Referencia) == Meses.end())
        Meses.insert(Meses.begin(), FOrcamento.Base.Referencia);
    cbReferencia->clear();
    // The formatted month is only for display; the raw value goes as the entry's data, which
    // findData searches and BaseDosControles reads back.
    for (const std::string& Mes : Meses)
        cbReferencia->addItem(Qs(FormatarReferencia(Mes)), Qs(Mes));
    cbReferencia->setCurrentIndex(cbReferencia->findData(Qs(FOrcamento.Base.Referencia)));
    edBdi->setText(Qs(FormatarBdi(FOrcamento.Bdi)));
    edBdi->setToolTip(QString());
    FPreenchendo = false;
}

// The reverse of MostrarBase: state from the label's text, regime from the position, month from
// the entry's data. With no month selected, currentData is invalid and Referencia comes out empty.
TBasePreco TfrmOrcamento::BaseDosControles() const {
    TBasePreco Base;
    Base.Estado = UFDoRotulo(cbEstado->currentText().toStdString());
    Base.Regime = RegimeDaPosicao(cbRegime->currentIndex());
    Base.Referencia = cbReferencia->currentData().toString().toStdString();
    return Base;
}

void TfrmOrcamento::PreencherGrade() {
    // Read before clear(), which drops the current row; Selecionar puts it back after a rebuild.
    const TPosicao Antes = Selecionado();
    FPreenchendo = true;
    const auto Linhas = LinhasSinteticas(FOrcamento);
    // Mesma forma (etapas e itens por etapa): só os textos mudam, e o editor aberto não perde a linha.
    bool MesmaForma = grdOrcamento->topLevelItemCount() == static_cast<int>(FOrcamento.Etapas.size());
    // The stage counts were compared first, so topLevelItem finds a row for each E. Stages with 3
    // and 1 items that become 2 and 2 force a rebuild, although the total is the same; swapping
    // two stages of equal size only changes texts.
    for (std::size_t E = 0; MesmaForma && E < FOrcamento.Etapas.size(); ++E)
        MesmaForma = grdOrcamento->topLevelItem(static_cast<int>(E))->childCount() ==
                     static_cast<int>(FOrcamento.Etapas[E].Itens.size());
    // The comparison below reads FMostradas[K] for each K of Linhas, so both lists must have the
    // same length.
    MesmaForma = MesmaForma && FMostradas.size() == Linhas.size();
    if (!MesmaForma)
        grdOrcamento->clear();
    QTreeWidgetItem* EtapaAtual = nullptr;
    QFont Negrito = grdOrcamento->font();
    Negrito.setBold(true);
    for (std::size_t K = 0; K < Linhas.size(); ++K) {
        const TLinhaSintetica& L = Linhas[K];
        // The position in this array is the column number, so the order must follow TitulosGrade
        // and be repeated in CamposAntes.
        const std::string* Campos[] = {&L.Numero,     &L.Codigo, &L.Banco,       &L.Descricao, &L.Unidade,
                                       &L.Quantidade, &L.Custo,  &L.PrecoComBdi, &L.Total,     &L.Peso};
        if (MesmaForma) {
            // Só o que mudou: numa quantidade editada são a linha dela, a da etapa e os pesos.
            const TLinhaSintetica& Mostrada = FMostradas[K];
            const std::string* CamposAntes[] = {
                &Mostrada.Numero,  &Mostrada.Codigo,     &Mostrada.Banco, &Mostrada.Descricao,
                &Mostrada.Unidade, &Mostrada.Quantidade, &Mostrada.Custo, &Mostrada.PrecoComBdi,
                &Mostrada.Total,   &Mostrada.Peso};
            QTreeWidgetItem* Item =
                L.EhEtapa
                    ? grdOrcamento->topLevelItem(static_cast<int>(L.Etapa))
                    : grdOrcamento->topLevelItem(static_cast<int>(L.Etapa))->child(static_cast<int>(L.Item));
            for (int C = 0; C < 10; ++C)
                if (*Campos[C] != *CamposAntes[C])
                    Item->setText(C, Qs(*Campos[C]));
            // An empty QVariant removes the custom colour, so an item that gained a price returns
            // to the palette's colour in the total column.
            if (!L.EhEtapa && L.SemPreco != Mostrada.SemPreco)
                Item->setData(8, Qt::ForegroundRole,
                              L.SemPreco ? QVariant(QBrush(QColor(170, 40, 40))) : QVariant());
            continue;
        }
        QStringList Textos;
        for (const std::string* Campo : Campos)
            Textos << Qs(*Campo);
        auto* Item = new QTreeWidgetItem(Textos);
        Item->setData(0, PapelEtapa, static_cast<int>(L.Etapa));
        Item->setData(0, PapelItem, L.EhEtapa ? -1 : static_cast<int>(L.Item));
        Item->setFlags(Item->flags() | Qt::ItemIsEditable);
        // Columns 5 to 9, from quantity to weight, hold numbers and are aligned to the right.
        for (int C = 5; C <= 9; ++C)
            Item->setTextAlignment(C, Qt::AlignRight | Qt::AlignVCenter);
        if (L.EhEtapa) {
            for (int C = 0; C < Textos.size(); ++C)
                Item->setFont(C, Negrito);
            grdOrcamento->addTopLevelItem(Item);
            EtapaAtual = Item;
        } else {
            if (L.SemPreco)
                Item->setData(8, Qt::ForegroundRole, QBrush(QColor(170, 40, 40)));
            // Relies on LinhasSinteticas giving each stage before its items; an item coming first
            // would find EtapaAtual null. The tree owns the rows added here and above.
            EtapaAtual->addChild(Item);
        }
    }
    // Kept as the reference for the next call, which writes only the cells that differ from these.
    FMostradas = Linhas;
    // Only after a rebuild: on the short path, stages the user collapsed stay collapsed.
    if (!MesmaForma)
        grdOrcamento->expandAll();
    FPreenchendo = false;
    if (!MesmaForma)
        Selecionar(Antes);
    AtualizarTotais();
}

void TfrmOrcamento::AtualizarTotais() {
    const TTotaisOrcamento T = CalcularTotais(FOrcamento);
    lblCustoDireto->setText(QStringLiteral("Custo direto: R$ ") + Qs(FormatarCentavos(T.CustoDireto)));
    lblValorBdi->setText(QStringLiteral("BDI (R$): R$ ") + Qs(FormatarCentavos(T.ValorBdi)));
    lblTotal->setText(QStringLiteral("Total com BDI: R$ ") + Qs(FormatarCentavos(T.TotalComBdi)));
    lblSemPreco->setText(T.SemPreco == 0 ? QString()
                         : T.SemPreco == 1
                             ? QStringLiteral("1 item sem preço (fora dos totais)")
                             : QStringLiteral("%1 itens sem preço (fora dos totais)").arg(T.SemPreco));
}

// Uses the current row, so with several rows selected it still returns just one. A stage row gives
// Item -1; no grid or no current row gives the default position, whose negative Etapa the callers
// test.
TfrmOrcamento::TPosicao TfrmOrcamento::Selecionado() const {
    if (grdOrcamento == nullptr)
        return {};
    const QTreeWidgetItem* Item = grdOrcamento->currentItem();
    if (Item == nullptr)
        return {};
    return {Item->data(0, PapelEtapa).toInt(), Item->data(0, PapelItem).toInt()};
}

void TfrmOrcamento::Selecionar(TPosicao Posicao) {
    if (Posicao.Etapa < 0 || grdOrcamento->topLevelItemCount() == 0)
        return;
    // The position may come from before a removal, so it is brought back into range. With Item 2
    // remembered and two items left, min(2, 1) selects the new last one; a stage left without
    // items is selected itself.
    Posicao.Etapa = std::min(Posicao.Etapa, grdOrcamento->topLevelItemCount() - 1);
    QTreeWidgetItem* Etapa = grdOrcamento->topLevelItem(Posicao.Etapa);
    QTreeWidgetItem* Alvo = Etapa;
    if (Posicao.Item >= 0 && Etapa->childCount() > 0)
        Alvo = Etapa->child(std::min(Posicao.Item, Etapa->childCount() - 1));
    grdOrcamento->setCurrentItem(Alvo);
}

// Compares with the stack's clean point, so undoing back to the saved state counts as unchanged
// again. The null test covers calls made without a stack.
bool TfrmOrcamento::Alterado() const {
    return FPilha != nullptr && !FPilha->isClean();
}

std::string TfrmOrcamento::NomeMostrado() const {
    if (FArquivo.empty())
        return "Sem título";
    return QFileInfo(Qs(FArquivo)).fileName().toStdString();
}

void TfrmOrcamento::AtualizarTitulo() {
    setWindowTitle(Qs(NomeMostrado()) + (Alterado() ? QStringLiteral("*") : QString()) +
                   QStringLiteral(" - Orçamento"));
}

void TfrmOrcamento::changeEvent(QEvent* Evento) {
    // The event also comes when the window loses activation, hence the second test. Moving to
    // another kind of window leaves the pointer alone, so items added from there go to the budget
    // used last.
    if (Evento->type() == QEvent::ActivationChange && isActiveWindow())
        UltimoAtivo() = this;
    QMainWindow::changeEvent(Evento);
}

bool TfrmOrcamento::PerguntarSalvar() {
    // Runs before Alterado, so whatever it puts on the stack already counts in the decision to
    // ask.
    ConfirmarEdicao();
    if (!Alterado())
        return true;
    const int Resposta = PerguntarComBotoes(
        this, QStringLiteral("Salvar as alterações de \"%1\"?").arg(Qs(NomeMostrado())),
        {QStringLiteral("Salvar"), QStringLiteral("Descartar"), QStringLiteral("Cancelar")});
    // If Salvar returns false the closing stops too, and the changes stay in the open window.
    if (Resposta == 0)
        return Salvar();
    // Only "Descartar", the second button, lets the window close without saving; other answers
    // count as a refusal.
    return Resposta == 1;
}

void TfrmOrcamento::closeEvent(QCloseEvent* Evento) {
    // Uma precificação em andamento termina antes: o pedido volta depois dela (e das caixas que ela abrir).
    if (FPrecificando || JanelaOcupada(this)) {
        // Once set, the request survives further attempts to close. A window busy only with a
        // dialog ignores the close without recording it.
        FFecharDepois = FFecharDepois || FPrecificando;
        Evento->ignore();
        return;
    }
    if (!PerguntarSalvar()) {
        Evento->ignore();
        return;
    }
    // Fechou de propósito: a cópia de recuperação não é mais oferecida.
    ApagarCopiaRecuperacao(FArquivoRecuperacao);
    // With WA_DeleteOnClose the destruction comes later, in the event loop, so until then the
    // QPointer would still offer a closed window to AdicionarAoOrcamento.
    if (UltimoAtivo() == this)
        UltimoAtivo() = nullptr;
    Evento->accept();
}
