// Janela principal: montagem dos controles, início, redimensionamento, cores das grades e fechamento.
#include "ui/principal/uPrincipal.h"

#include "regras/uRegrasDisposicao.h"

#include "api/uApiCliente.h"
#include "cache/uCacheLocal.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uAvisoSituacao.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uDicas.h"
#include "ui/comum/uLeituraConfiguracoes.h"
#include "ui/comum/uSessaoExpirada.h"
#include "ui/orcamento/uAdicionarOrcamento.h"
#include "ui/principal/uAtalhos.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Rótulo que, mais estreito que o texto, desenha o texto encurtado com reticências em vez de cortá-lo;
// text() continua o texto inteiro.
class TRotuloReduzivel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* Evento) override {
        if (sizeHint().width() <= width()) {
            QLabel::paintEvent(Evento);
            return;
        }
        QPainter Pintor(this);
        const QRect Area = contentsRect();
        const QString Curto = fontMetrics().elidedText(text(), Qt::ElideRight, Area.width());
        style()->drawItemText(&Pintor, Area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), Curto,
                              foregroundRole());
    }
};

// Largura de projeto da área cliente: controles ancorados à direita andam o quanto ela muda.
constexpr int LarguraProjeto = 1160;
// Base de dados, referência, estado e encargos sociais, como desenhados na largura do projeto.
const std::vector<TFiltroDesenhado> DesenhoFiltros = {{18, 245}, {280, 245}, {544, 245}, {808, 210}};
const QColor Cinza(128, 128, 128);

// Faixa sem moldura de altura fixa, empilhada no layout da janela.
QFrame* Painel(QWidget* Pai, const char* Nome, int Altura) {
    QFrame* P = NovoPainel(Pai, Nome);
    P->setFixedHeight(Altura);
    return P;
}

QColor Cor(const TCor& C) {
    return QColor(C.R, C.G, C.B);
}

// Liga o preparo de célula da janela ao desenho padrão da grade.
class TDelegateGrade final : public QStyledItemDelegate {
public:
    TDelegateGrade(const TfrmPrincipal* Janela, QTableWidget* Grade)
        : QStyledItemDelegate(Grade), FJanela(Janela), FGrade(Grade) {}

protected:
    void initStyleOption(QStyleOptionViewItem* Opcao, const QModelIndex& Indice) const override {
        QStyledItemDelegate::initStyleOption(Opcao, Indice);
        // A linha 0 da tabela é a primeira linha de dados: a de títulos é o cabeçalho.
        FJanela->GridPrepareCanvas(FGrade, Indice.column(), Indice.row() + 1,
                                   Opcao->state.testFlag(QStyle::State_Selected), *Opcao);
    }

private:
    const TfrmPrincipal* FJanela;
    QTableWidget* FGrade;
};

} // namespace

TfrmPrincipal::TfrmPrincipal(QWidget* Parent) : QWidget(Parent) {
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Tarvelindaro Consulta"));
    setMinimumSize(850, 550);
    resize(1160, 720);
    Centrar(this);
    CriarComponentes();
    // O rodapé diz que a sessão expirou, venha a recusa desta janela ou de um detalhe aberto por ela.
    connect(&AvisosSessao(), &TAvisosSessao::Expirou, this,
            [this] { DefinirStatusConexao(QStringLiteral("Sessão expirada")); });
    connect(&AvisosSessao(), &TAvisosSessao::Renovada, this, [this] { SessaoRenovada(); });
    FormCreate();
    InstalarDicasTextoCortado(this);
}

void TfrmPrincipal::SessaoRenovada() {
    // O acesso novo pode ser de outro e-mail: o cabeçalho mostra o da sessão em uso.
    const std::string Email = Aparar(Sessao.Email);
    lblEmailUsuario->setText(Email.empty() ? QStringLiteral("Sessão autenticada")
                                           : QString::fromStdString(Email));
    lblEmailUsuario->adjustSize();
    // Sem cache o rodapé volta ao aviso com que a janela abriu.
    DefinirStatusConexao(FCacheDisponivel ? QStringLiteral("Sessão autenticada")
                                          : QStringLiteral("Cache local indisponível"));
}

TfrmPrincipal::~TfrmPrincipal() = default;

void TfrmPrincipal::CriarComponentes() {
    QFont FonteJanela = font();
    FonteJanela.setFamily(FamiliaSegoe());
    setFont(FonteJanela);

    QVBoxLayout* Layout = LayoutSemBorda(this);

    // Cabeçalho
    pnlCabecalho = Painel(this, "pnlCabecalho", 64);
    PintarFundo(pnlCabecalho, QColor(224, 224, 224));
    imgLogo = new QLabel(pnlCabecalho);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(18, 9, 46, 47);
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->hide();
    lblNomeAplicativo = NovoRotulo(pnlCabecalho, "lblNomeAplicativo", QStringLiteral("Tarvelindaro Consulta"),
                                   QPoint(76, 12));
    lblNomeAplicativo->setFont(FonteDe(this, 18, TMedidaFonte::Pixels, {.Negrito = true}));
    PintarTexto(lblNomeAplicativo, QColor(68, 80, 82), {QPalette::WindowText});
    lblNomeAplicativo->adjustSize();
    lblEmailUsuario = NovoRotulo(pnlCabecalho, "lblEmailUsuario", QString(), QPoint(78, 38));
    lblEmailUsuario->setFont(FonteDe(this, 10, TMedidaFonte::Pixels, {}));
    PintarTexto(lblEmailUsuario, QColor(130, 130, 130), {QPalette::WindowText});
    btnConfiguracoes = NovoBotao(pnlCabecalho, "btnConfiguracoes", QStringLiteral("Configurações..."),
                                 QRect(985, 20, 123, 26));
    BitBtn1 = NovoBotao(pnlCabecalho, "BitBtn1", QString(), QRect(1113, 20, 30, 26));
    // O ícone de ajuda do tema; sem tema de ícones (o estilo desenharia setas), o ponto de interrogação.
    BitBtn1->setIcon(QIcon::fromTheme(QStringLiteral("help-contents"),
                                      style()->standardIcon(QStyle::SP_MessageBoxQuestion)));
    Layout->addWidget(pnlCabecalho);

    // Faixa de filtros
    pnlFiltros = Painel(this, "pnlFiltros", 72);
    PintarFundo(pnlFiltros, QColor(246, 246, 246));
    struct TFiltro {
        const char* NomeRotulo;
        const char* Texto;
        const char* NomeLista;
        int X;
        int Largura;
        QLabel** Rotulo;
        QComboBox** Lista;
    };
    const TFiltro Filtros[] = {
        {"lblBasededados", "Base de dados", "cbBasededados", DesenhoFiltros[0].X, DesenhoFiltros[0].Largura,
         &lblBasededados, &cbBasededados},
        {"lblReferencia", "Referência", "cbReferencia", DesenhoFiltros[1].X, DesenhoFiltros[1].Largura,
         &lblReferencia, &cbReferencia},
        {"lblEstado", "Estado", "cbEstado", DesenhoFiltros[2].X, DesenhoFiltros[2].Largura, &lblEstado,
         &cbEstado},
        {"lblRegime", "Encargos sociais", "cbRegime", DesenhoFiltros[3].X, DesenhoFiltros[3].Largura,
         &lblRegime, &cbRegime},
    };
    for (const auto& F : Filtros) {
        *F.Rotulo = NovoRotulo(pnlFiltros, F.NomeRotulo, QString::fromUtf8(F.Texto), QPoint(F.X, 8));
        (*F.Rotulo)->setFont(FonteDe(this, 11, TMedidaFonte::Pixels, {.Negrito = true}));
        PintarTexto(*F.Rotulo, QColor(68, 80, 82), {QPalette::WindowText});
        (*F.Rotulo)->adjustSize();
        *F.Lista = NovaLista(pnlFiltros, F.NomeLista, QRect(F.X, 29, F.Largura, 23));
    }
    cbBasededados->addItem(QStringLiteral("SINAPI"));
    cbBasededados->setCurrentIndex(0);
    for (const auto& R : RotulosRegimes())
        cbRegime->addItem(QString::fromStdString(R));
    Layout->addWidget(pnlFiltros);

    // Abas
    pgPrincipal = new QTabWidget(this);
    pgPrincipal->setObjectName(QStringLiteral("pgPrincipal"));
    // A folha de estilo só vale para as abas: posta na barra delas, e não no QTabWidget, as grades, botões e
    // rótulos das páginas não passam pelo estilo de folhas (nem guardam as regras dele, widget a widget).
    pgPrincipal->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { width: 130px; height: 32px; "
                       "font: bold 13px \"Segoe UI Semibold\"; color: rgb(128,128,128); }"));
    tabInsumos = CriarAba(TTipoCatalogo::Insumos);
    tabComposicoes = CriarAba(TTipoCatalogo::Composicoes);
    pgPrincipal->addTab(tabInsumos, QStringLiteral("Insumos"));
    pgPrincipal->addTab(tabComposicoes, QStringLiteral("Composições"));
    Layout->addWidget(pgPrincipal, 1);

    // Rodapé
    pnlRodape = Painel(this, "pnlRodape", 28);
    PintarFundo(pnlRodape, QColor(246, 246, 246));
    lblVersao = NovoRotulo(pnlRodape, "lblVersao", QString(), QPoint(16, 7));
    lblVersao->setFont(FonteDe(this, 10, TMedidaFonte::Pixels, {}));
    PintarTexto(lblVersao, QColor(130, 130, 130), {QPalette::WindowText});
    lblStatusConexao =
        NovoRotulo(pnlRodape, "lblStatusConexao", QStringLiteral("Sessão autenticada"), QPoint(1057, 7));
    lblStatusConexao->setFont(FonteDe(this, 10, TMedidaFonte::Pixels, {}));
    PintarTexto(lblStatusConexao, QColor(130, 130, 130), {QPalette::WindowText});
    lblStatusConexao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Layout->addWidget(pnlRodape);
    // Cópias e exportações avisam no rodapé: o recado cresce para a esquerda até perto da versão.
    RegistrarAreaSituacao(lblStatusConexao, [this] {
        return lblStatusConexao->geometry().right() - lblVersao->geometry().right() - 24;
    });

    // Botões ligados pelo desenho da janela.
    connect(btnConfiguracoes, &QPushButton::clicked, this, [this] { btnConfiguracoesClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { btnPesquisarClick(); });
    connect(btnPesquisarComposicao, &QPushButton::clicked, this, [this] { btnPesquisarComposicaoClick(); });
    connect(btnCarregarTodosInsumos, &QPushButton::clicked, this, [this] { btnCarregarTodosInsumosClick(); });
    connect(btnCarregarTodasComposicoes, &QPushButton::clicked, this,
            [this] { btnCarregarTodasComposicoesClick(); });
    connect(btnAnterior, &QPushButton::clicked, this, [this] { btnAnteriorClick(); });
    connect(btnProxima, &QPushButton::clicked, this, [this] { btnProximaClick(); });
    connect(btnAnteriorComposicoes, &QPushButton::clicked, this, [this] { btnAnteriorComposicoesClick(); });
    connect(btnProximaComposicoes, &QPushButton::clicked, this, [this] { btnProximaComposicoesClick(); });
    connect(btnAtualizar, &QPushButton::clicked, this, [this] { btnAtualizarClick(); });
    connect(btnAtualizarComposicoes, &QPushButton::clicked, this, [this] { btnAtualizarComposicoesClick(); });
}

QWidget* TfrmPrincipal::CriarAba(TTipoCatalogo Tipo) {
    const bool Ins = Tipo == TTipoCatalogo::Insumos;
    auto* Aba = new QWidget(this);
    Aba->setObjectName(Ins ? QStringLiteral("tabInsumos") : QStringLiteral("tabComposicoes"));
    QVBoxLayout* Layout = LayoutSemBorda(Aba);
    auto& C = Controles(Tipo);

    QFrame* Topo = Painel(Aba, Ins ? "Panel1" : "Panel3", 58);
    C.Pesquisa = new QLineEdit(Topo);
    C.Pesquisa->setObjectName(Ins ? QStringLiteral("edPesquisa") : QStringLiteral("edPesquisaComposicao"));
    C.Pesquisa->setGeometry(16, 17, 340, 25);
    C.Pesquisar = NovoBotao(Topo, Ins ? "btnPesquisar" : "btnPesquisarComposicao",
                            QStringLiteral("Pesquisar"), QRect(360, 17, 132, 26));
    C.CarregarTodos = NovoBotao(Topo, Ins ? "btnCarregarTodosInsumos" : "btnCarregarTodasComposicoes",
                                Ins ? QStringLiteral("Carregar todos") : QStringLiteral("Carregar todas"),
                                QRect(504, 17, 136, 26));
    C.Origem = new TRotuloReduzivel(QStringLiteral("Aguardando consulta"), Topo);
    C.Origem->setObjectName(Ins ? QStringLiteral("lblCacheInsumos") : QStringLiteral("lblCacheComposicoes"));
    C.Origem->move(930, 23);
    C.Origem->setFont(
        FonteDe(this, 11, TMedidaFonte::Pixels, {.Negrito = true}, QStringLiteral("Segoe UI Semibold")));
    PintarTexto(C.Origem, Cinza, {QPalette::WindowText});
    C.Atualizar = NovoBotao(Topo, Ins ? "btnAtualizar" : "btnAtualizarComposicoes",
                            QStringLiteral("Atualizar"), QRect(1048, 17, 91, 26));

    C.Grade = new QTableWidget(Aba);
    C.Grade->setObjectName(Ins ? QStringLiteral("grdInsumos") : QStringLiteral("grdComposicoes"));
    C.Grade->setFont(
        FonteDe(this, 13, TMedidaFonte::Pixels, {.Negrito = true}, QStringLiteral("Segoe UI Semibold")));

    QFrame* Dica = Painel(Aba, Ins ? "Panel5" : "Panel6", 20);
    QLabel* LabelDica =
        NovoRotulo(Dica, Ins ? "Label1" : "Label2",
                   QStringLiteral("Dê duplo clique ou pressione Enter para ver os detalhes."), QPoint(9, 4));
    LabelDica->setFont(FonteDe(this, 12, TMedidaFonte::Pixels, {}, FamiliaSegoe()));
    PintarTexto(LabelDica, Cinza, {QPalette::WindowText});
    LabelDica->adjustSize();

    QFrame* Base = Painel(Aba, Ins ? "Panel2" : "Panel4", 48);
    C.Anterior = NovoBotao(Base, Ins ? "btnAnterior" : "btnAnteriorComposicoes", QStringLiteral("< Anterior"),
                           QRect(16, 10, 90, 27));
    C.Paginacao = new QLabel(QStringLiteral("Nenhum resultado"), Base);
    C.Paginacao->setObjectName(Ins ? QStringLiteral("lblPaginacao")
                                   : QStringLiteral("lblPaginacaoComposicoes"));
    C.Paginacao->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    C.Paginacao->setGeometry(350, Ins ? 16 : 15, 450, C.Paginacao->sizeHint().height());
    C.Proxima = NovoBotao(Base, Ins ? "btnProxima" : "btnProximaComposicoes", QStringLiteral("Próxima >"),
                          QRect(961, 10, 90, 27));
    C.Paginas = NovaLista(Base, Ins ? "cbPaginaInsumos" : "cbPaginaComposicoes", QRect(1063, 10, 76, 25));

    Layout->addWidget(Topo);
    Layout->addWidget(C.Grade, 1);
    Layout->addWidget(Dica);
    Layout->addWidget(Base);

    if (Ins) {
        Panel1 = Topo, Panel5 = Dica, Panel2 = Base, Label1 = LabelDica;
        edPesquisa = C.Pesquisa, btnPesquisar = C.Pesquisar, btnCarregarTodosInsumos = C.CarregarTodos;
        lblCacheInsumos = C.Origem, btnAtualizar = C.Atualizar, grdInsumos = C.Grade;
        btnAnterior = C.Anterior, lblPaginacao = C.Paginacao, btnProxima = C.Proxima,
        cbPaginaInsumos = C.Paginas;
    } else {
        Panel3 = Topo, Panel6 = Dica, Panel4 = Base, Label2 = LabelDica;
        edPesquisaComposicao = C.Pesquisa, btnPesquisarComposicao = C.Pesquisar;
        btnCarregarTodasComposicoes = C.CarregarTodos, lblCacheComposicoes = C.Origem;
        btnAtualizarComposicoes = C.Atualizar, grdComposicoes = C.Grade;
        btnAnteriorComposicoes = C.Anterior, lblPaginacaoComposicoes = C.Paginacao;
        btnProximaComposicoes = C.Proxima, cbPaginaComposicoes = C.Paginas;
    }
    return Aba;
}

TfrmPrincipal::TControlesAba& TfrmPrincipal::Controles(TTipoCatalogo Tipo) {
    return Tipo == TTipoCatalogo::Insumos ? FInsumos : FComposicoes;
}

ConsultaPagina& TfrmPrincipal::Consulta(TTipoCatalogo Tipo) {
    return Tipo == TTipoCatalogo::Insumos ? FConsultaInsumos : FConsultaComposicoes;
}

void TfrmPrincipal::FormCreate() {
    // Estado inicial.
    FReferencias.clear();
    FForcarOnline = false;
    FAplicandoConfiguracoes = false;
    FConsultaInsumos = ConsultaPagina{};
    FConsultaComposicoes = ConsultaPagina{};

    // Preferências e cache; o programa segue mesmo sem cache.
    FConfig = CarregarConfiguracoesNaJanela(this);
    std::string MensagemCache;
    FCacheDisponivel = InicializarCache(MensagemCache);
    if (!FCacheDisponivel)
        DefinirStatusConexao(QStringLiteral("Cache local indisponível"));

    // Logotipo opcional ao lado do executável.
    CarregarLogo();

    // Cabeçalho e rodapé.
    const std::string Email = Aparar(Sessao.Email);
    lblEmailUsuario->setText(Email.empty() ? QStringLiteral("Sessão autenticada")
                                           : QString::fromStdString(Email));
    lblEmailUsuario->adjustSize();
    DefinirStatusConexao(QStringLiteral("Sessão autenticada"));
    lblVersao->setText(QStringLiteral("Tarvelindaro Consulta"));
    lblVersao->adjustSize();

    // Estados, referências e regime preenchidos antes de ligar os manipuladores de mudança.
    CarregarEstados();
    SelecionarEstado(FConfig.Estado);
    CarregarReferencias();
    connect(cbReferencia, &QComboBox::currentIndexChanged, this, [this] { cbReferenciaChange(); });
    cbRegime->setCurrentIndex(PosicaoDoRegime(FConfig.Regime));
    connect(cbEstado, &QComboBox::currentIndexChanged, this, [this] { cbEstadoChange(); });
    connect(cbRegime, &QComboBox::currentIndexChanged, this, [this] { cbRegimeChange(); });

    // Consultas ainda não definidas.
    for (const auto Tipo : {TTipoCatalogo::Insumos, TTipoCatalogo::Composicoes}) {
        auto& Q = Consulta(Tipo);
        Q.Pagina = 1;
        Q.TotalPaginas = 0;
        Q.TotalResultados = 0;
        Q.Texto.clear();
        Q.UF = EstadoSelecionado();
        Q.Regime = RegimeTodos;
        auto& C = Controles(Tipo);
        C.Anterior->setEnabled(false);
        C.Proxima->setEnabled(false);
        C.Paginacao->setText(QStringLiteral("Nenhum resultado"));
    }

    // Aba inicial, grades e os manipuladores que dependem delas; depois as âncoras e a largura da descrição.
    MostrarAbaInicial();
    ConfigurarGradeInsumos();
    ConfigurarGradeComposicoes();
    LigarManipuladoresFinais();
    PosicionarAncorados();
    FormResize();

    // Carga automática.
    if (FConfig.CarregarInsumosAoIniciar) {
        FConsultaInsumos.Definida = true;
        ConsultarPaginaInsumos();
        if (EstadoSelecionado() != "BR") {
            FConsultaComposicoes.Definida = true;
            ConsultarPaginaComposicoes();
        } else {
            lblPaginacaoComposicoes->setText(
                QStringLiteral("Selecione um estado para consultar composições."));
        }
    } else {
        lblPaginacaoComposicoes->setText(QStringLiteral("Consulta não realizada automaticamente."));
    }

    // Sem cache toda consulta vai ao serviço: o aviso fica no rodapé, salvo quando há erro mais grave
    // (referências não carregadas) a mostrar ali.
    if (!FCacheDisponivel) {
        lblStatusConexao->setToolTip(QStringLiteral("Cache local indisponível"));
        if (lblStatusConexao->text() == QStringLiteral("Sessão autenticada"))
            DefinirStatusConexao(QStringLiteral("Cache local indisponível"));
    }
}

void TfrmPrincipal::CarregarLogo() {
    imgLogo->hide();
    const QString Arquivo =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("logo-tarvelindaro.png"));
    if (!QFileInfo::exists(Arquivo))
        return;
    QPixmap Imagem;
    if (!Imagem.load(Arquivo) || Imagem.isNull())
        return;
    imgLogo->setPixmap(Imagem.scaled(imgLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    imgLogo->show();
}

void TfrmPrincipal::MostrarAbaInicial() {
    pgPrincipal->setCurrentWidget(FConfig.AbaInicial == "COMPOSICOES" ? tabComposicoes : tabInsumos);
}

void TfrmPrincipal::LigarManipuladoresFinais() {
    for (QTableWidget* Grade : {grdInsumos, grdComposicoes}) {
        Grade->setItemDelegate(new TDelegateGrade(this, Grade));
        // A linha de títulos é o cabeçalho: recebe aqui as cores da linha 0.
        const TAparenciaCelula Titulos = AparenciaCelula(TTipoCatalogo::Insumos, 0, 0, false);
        Grade->horizontalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView::section { background-color: %1; color: %2; font-weight: %3; "
                           "border: none; border-right: 1px solid rgb(222,214,206); "
                           "border-bottom: 1px solid rgb(222,214,206); padding-left: 4px; }")
                .arg(Cor(Titulos.Fundo).name(), Cor(Titulos.Texto).name(),
                     Titulos.Negrito ? QStringLiteral("bold") : QStringLiteral("normal")));
        // Os títulos usam a fonte do programa, não a da grade (era o que a folha de estilo das abas, posta
        // acima delas, fazia com eles).
        Grade->horizontalHeader()->setFont(QApplication::font(Grade->horizontalHeader()));
        Grade->installEventFilter(this);
        Grade->viewport()->installEventFilter(this);
    }
    LigarExportacao();
    connect(grdInsumos, &QTableWidget::doubleClicked, this, [this] { grdInsumosDblClick(); });
    connect(grdComposicoes, &QTableWidget::doubleClicked, this, [this] { grdComposicoesDblClick(); });
    edPesquisa->installEventFilter(this);
    edPesquisaComposicao->installEventFilter(this);
    // Só a escolha do usuário consulta: escolher de novo a página mostrada, depois de uma troca de
    // página que falhou, também vale.
    InstalarAtalhos(this);
    BitBtn1->setToolTip(TextoAtalhos());
    connect(cbPaginaInsumos, &QComboBox::activated, this, [this] { cbPaginaInsumosChange(); });
    connect(cbPaginaComposicoes, &QComboBox::activated, this, [this] { cbPaginaComposicoesChange(); });
}

bool TfrmPrincipal::eventFilter(QObject* Objeto, QEvent* Evento) {
    if (Evento->type() == QEvent::KeyPress) {
        const auto* Tecla = static_cast<QKeyEvent*>(Evento);
        const bool Enter = Tecla->key() == Qt::Key_Return || Tecla->key() == Qt::Key_Enter;
        if (Enter && (Objeto == edPesquisa || Objeto == edPesquisaComposicao)) {
            char Key = 13;
            if (Objeto == edPesquisa)
                edPesquisaKeyPress(Key);
            else
                edPesquisaComposicaoKeyPress(Key);
            return Key == 0;
        }
        if (Enter && (Objeto == grdInsumos || Objeto == grdComposicoes)) {
            int Key = 13;
            if (Objeto == grdInsumos)
                grdInsumosKeyDown(Key);
            else
                grdComposicoesKeyDown(Key);
            return Key == 0;
        }
    } else if ((Evento->type() == QEvent::Resize || Evento->type() == QEvent::Show) && grdInsumos &&
               grdComposicoes && (Objeto == grdInsumos->viewport() || Objeto == grdComposicoes->viewport())) {
        // A janela pede o esticar ao aparecer e a cada redimensionamento, mas a grade só chega ao tamanho
        // final depois (o layout assenta após o Show; a aba de trás, quando aparece): estica quando a própria
        // grade mudou de largura desde o último esticar, ou quando ficou pendente. A barra de rolagem que
        // surge com uma página nova muda só a área útil, não a grade: a largura arrastada fica.
        QTableWidget* Grade = Objeto == grdInsumos->viewport() ? grdInsumos : grdComposicoes;
        const bool GradeMudou = Grade->property("larguraEsticada").toInt() != Grade->width();
        if (Grade->isVisible() && (GradeMudou || Grade->property("esticarPendente").toBool()))
            EsticarDescricao(Grade);
    }
    return QWidget::eventFilter(Objeto, Evento);
}

void TfrmPrincipal::resizeEvent(QResizeEvent* Evento) {
    QWidget::resizeEvent(Evento);
    PosicionarAncorados();
    FormResize();
}

void TfrmPrincipal::PosicionarAncorados() {
    if (!pnlCabecalho || !grdInsumos || !grdComposicoes)
        return;
    const int Delta = width() - LarguraProjeto;
    btnConfiguracoes->move(985 + Delta, 20);
    BitBtn1->move(1113 + Delta, 20);
    DefinirStatusConexao(lblStatusConexao->text());
    // Abaixo da largura do projeto os filtros encolhem juntos em vez de passar da borda.
    const std::vector<TFiltroDesenhado> Filtros = DisporFiltros(width(), DesenhoFiltros);
    const std::pair<QLabel*, QComboBox*> Pares[] = {{lblBasededados, cbBasededados},
                                                    {lblReferencia, cbReferencia},
                                                    {lblEstado, cbEstado},
                                                    {lblRegime, cbRegime}};
    for (std::size_t I = 0; I < Filtros.size() && I < std::size(Pares); ++I) {
        Pares[I].first->move(Filtros[I].X, Pares[I].first->y());
        Pares[I].second->setGeometry(Filtros[I].X, Pares[I].second->y(), Filtros[I].Largura,
                                     Pares[I].second->height());
    }
    for (auto* C : {&FInsumos, &FComposicoes}) {
        C->Atualizar->move(1048 + Delta, 17);
        AjustarRotuloOrigem(C->Origem);
        C->Paginacao->resize(std::max(0, 450 + Delta), C->Paginacao->height());
        C->Proxima->move(961 + Delta, 10);
        C->Paginas->move(1063 + Delta, 10);
    }
}

void TfrmPrincipal::AjustarRotuloOrigem(QLabel* Rotulo) {
    // Ancorado à direita: cresce para a esquerda, 10 pixels antes do botão Atualizar, mas não passa por
    // cima do botão "Carregar": numa janela estreita o texto é encurtado com reticências (e vai inteiro
    // na dica).
    const int Direita = 1038 + (width() - LarguraProjeto);
    const QSize Tamanho = Rotulo->sizeHint();
    const QWidget* Vizinho = Rotulo == FInsumos.Origem ? FInsumos.CarregarTodos : FComposicoes.CarregarTodos;
    const int Espaco =
        Vizinho ? std::max(0, Direita - (Vizinho->geometry().right() + 1 + 10)) : Tamanho.width();
    const int Largura = std::min(Tamanho.width(), Espaco);
    Rotulo->setGeometry(Direita - Largura, 23, Largura, Tamanho.height());
    Rotulo->setToolTip(Largura < Tamanho.width() ? Rotulo->text() : QString());
}

void TfrmPrincipal::DefinirStatusConexao(const QString& Texto) {
    lblStatusConexao->setText(Texto);
    // Largura 83 alinhada à direita; um texto maior cresce para a esquerda em vez de ser cortado.
    const int Direita = 1140 + (width() - LarguraProjeto);
    const int Largura = std::max(83, lblStatusConexao->sizeHint().width());
    lblStatusConexao->setGeometry(Direita - Largura, 7, Largura, lblStatusConexao->sizeHint().height());
}

void TfrmPrincipal::FormResize() {
    if (!grdInsumos || !grdComposicoes)
        return;
    for (QTableWidget* Grade : {grdInsumos, grdComposicoes}) {
        if (Grade->isVisible())
            EsticarDescricao(Grade);
        else
            Grade->setProperty("esticarPendente", true);
    }
}

void TfrmPrincipal::EsticarDescricao(QTableWidget* Grade) {
    Grade->setProperty("esticarPendente", false);
    Grade->setProperty("larguraEsticada", Grade->width());
    std::vector<int> Larguras;
    for (int C = 0; C < Grade->columnCount(); ++C)
        Larguras.push_back(Grade->columnWidth(C));
    if (Larguras.size() < 2)
        return;
    const int Nova = LarguraDescricao(Grade->viewport()->width(), Larguras);
    if (Grade->columnWidth(1) != Nova)
        Grade->setColumnWidth(1, Nova);
}

void TfrmPrincipal::GridPrepareCanvas(QTableWidget* Grade, int Coluna, int Linha, bool Selecionada,
                                      QStyleOptionViewItem& Opcao) const {
    const TTipoCatalogo Tipo = Grade == grdComposicoes ? TTipoCatalogo::Composicoes : TTipoCatalogo::Insumos;
    const TAparenciaCelula A = AparenciaCelula(Tipo, Coluna, Linha, Selecionada);
    if (!A.Alterar)
        return;
    Opcao.backgroundBrush = QBrush(Cor(A.Fundo));
    Opcao.palette.setColor(QPalette::Text, Cor(A.Texto));
    Opcao.font.setBold(A.Negrito);
}

void TfrmPrincipal::FormCloseQuery(bool& PodeFechar) {
    // Lidas de novo: a confirmação mudada nas preferências vale já no próximo fechamento.
    const TConfiguracoes Atuais = CarregarConfiguracoesNaJanela(this);
    PodeFechar = !Atuais.ConfirmarAoSair ||
                 Perguntar(this, QStringLiteral("Deseja realmente sair do Tarvelindaro Consulta?"));
}

void TfrmPrincipal::closeEvent(QCloseEvent* Evento) {
    bool PodeFechar = true;
    FormCloseQuery(PodeFechar);
    // Fechar a principal encerra o programa: um orçamento aberto não pode mantê-lo vivo sem ela, e o que
    // não foi salvo é perguntado antes.
    if (PodeFechar)
        PodeFechar = FecharOrcamentos();
    if (PodeFechar)
        Evento->accept();
    else
        Evento->ignore();
}
