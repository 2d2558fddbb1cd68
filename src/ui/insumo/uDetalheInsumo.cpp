/*
 * Shows one insumo in a detail window, with photo, name and price in the header, and the
 * description and price history in two tabs. A load sends three calls together, for the item, the
 * photo and the history, and reads the stored answers while they are under way. The replies are
 * then stored or replaced by the stored ones, and only after that written to the controls. The
 * history reply is left in fields of the window, with the period it was asked for, instead of
 * being drawn during the load. Decoded photos go into a short list shared by the windows of the
 * process.
 */
#include "ui/insumo/uDetalheInsumo.h"

#include "api/uApiCliente.h"
#include "regras/uRegrasCache.h"
#include "regras/uRegrasDetalheInsumo.h"
#include "ui/comparacao/uComparacaoEstados.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uDicas.h"
#include "ui/comum/uEspera.h"
#include "ui/comum/uGraficoHistorico.h"
#include "ui/comum/uMemo.h"
#include "ui/comum/uOrdenacao.h"
#include "ui/comum/uSessaoExpirada.h"
#include "ui/insumo/uDetalheInsumoInterno.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>
#include <exception>
#include <memory>
#include <vector>

using namespace DetalheInsumo;

TfrmDetalheInsumo::TfrmDetalheInsumo(QWidget* Owner) : TfrmDetalhe(Owner, TItemComparado::Insumo) {
    setObjectName(QStringLiteral("frmDetalheInsumo"));
}

TfrmDetalheInsumo::~TfrmDetalheInsumo() = default;

void TfrmDetalheInsumo::CriarComponentes() {
    setWindowTitle(QStringLiteral("Detalhamento do insumo SINAPI"));
    // Só o menu do sistema e o fechar: nada de minimizar ou maximizar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(Fonte(9, TMedidaFonte::Pontos));
    setMinimumSize(650, 450);
    resize(900, 700);

    // ---- Cabeçalho ----
    CriarCabecalho();

    pnlImagem = NovoPainel(pnlCabecalho, "pnlImagem");
    pnlImagem->setGeometry(20, 35, 160, 160);
    PintarFundo(pnlImagem, Qt::white);
    imgInsumo = new QLabel(pnlImagem);
    imgInsumo->setObjectName(QStringLiteral("imgInsumo"));
    // The label fills the whole panel, and MostrarImagem takes this size as the frame to scale to:
    // changing it here also changes the size of the photos.
    imgInsumo->setGeometry(0, 0, 160, 160);
    imgInsumo->setAlignment(Qt::AlignCenter);
    // A foto e o aviso ocupam o mesmo lugar: um só aparece de cada vez.
    imgInsumo->hide();
    lblImagem = NovoRotuloTextoSimples(pnlImagem, "lblImagem", QStringLiteral("Imagem não disponível"), 9,
                                       false, CinzaSistema());
    lblImagem->setGeometry(0, 0, 160, 160);
    lblImagem->setAlignment(Qt::AlignCenter);
    lblImagem->setWordWrap(true);

    lblTitulo = NovoRotuloTextoSimples(pnlCabecalho, "lblTitulo", QStringLiteral("INSUMO SINAPI"), 13, true,
                                       QColor());
    lblTitulo->setGeometry(200, 15, 620, 24);

    memNome = new TMemo(pnlCabecalho);
    memNome->setObjectName(QStringLiteral("memNome"));
    memNome->setGeometry(200, 45, 620, 55);
    memNome->setFrameShape(QFrame::NoFrame);
    memNome->setReadOnly(true);
    // With both scroll bars off, nothing shows that there is more text than fits in the 55 pixels
    // of height.
    memNome->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memNome->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memNome->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // ClickFocus leaves the box out of the Tab order, while a click still allows the name to be
    // selected and copied.
    memNome->setFocusPolicy(Qt::ClickFocus);
    memNome->setFont(Fonte(10, TMedidaFonte::Pontos, {.Negrito = true}));
    {
        // A text box paints its background with the Base role, so this is the one to change for it
        // to blend into the header.
        QPalette P = memNome->palette();
        P.setColor(QPalette::Base, Cor(Paleta::FundoCabecalho));
        memNome->setPalette(P);
    }
    // The document has a margin of its own by default; at zero, the name starts at the same x =
    // 200 as the labels around it.
    memNome->document()->setDocumentMargin(0);

    lblClassificacao =
        NovoRotuloTextoSimples(pnlCabecalho, "lblClassificacao", QString(), 9, false, CinzaRotulo);
    lblClassificacao->setGeometry(200, 108, 620, 22);
    lblPreco = NovoRotuloTextoSimples(pnlCabecalho, "lblPreco", QStringLiteral("Preço do insumo"), 16, true,
                                      Cor(Paleta::Verde));
    lblPreco->setGeometry(200, 140, 500, 32);
    lblVariacaoMensal =
        NovoRotuloTextoSimples(pnlCabecalho, "lblVariacaoMensal",
                               QStringLiteral("Variação mensal: não disponível"), 10, false, CinzaRotulo);
    lblVariacaoMensal->setGeometry(200, 176, 620, 22);
    lblOrigem = NovoRotuloTextoSimples(pnlCabecalho, "lblOrigem", QString(), 9, false, CinzaRotulo);
    lblOrigem->setGeometry(200, 210, 620, 22);

    // ---- Conteúdo: abas ----
    pnlConteudo = NovoPainel(this, "pnlConteudo");
    PintarFundo(pnlConteudo, Qt::white);
    auto* LayoutConteudo = new QVBoxLayout(pnlConteudo);
    LayoutConteudo->setContentsMargins(8, 8, 8, 8);
    pgDetalhes = new QTabWidget(pnlConteudo);
    pgDetalhes->setObjectName(QStringLiteral("pgDetalhes"));
    LayoutConteudo->addWidget(pgDetalhes);

    // Cada aba entra vazia e só depois ganha os controles: entrar já cheia fazia o Qt resolver de novo a
    // fonte e a paleta de todos eles na troca de pai.
    tabDescricao = new QWidget();
    tabDescricao->setObjectName(QStringLiteral("tabDescricao"));
    pgDetalhes->addTab(tabDescricao, QStringLiteral("Descrição"));
    {
        auto* V = new QVBoxLayout(tabDescricao);
        V->setContentsMargins(0, 12, 0, 16);
        V->setSpacing(0);
        lblDescricaoTitulo =
            NovoRotuloTextoSimples(tabDescricao, "lblDescricaoTitulo", QStringLiteral("Descrição detalhada"),
                                   10, true, Cor(Paleta::TituloSecao));
        lblDescricaoTitulo->setFixedHeight(40);
        lblDescricaoTitulo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* H1 = new QHBoxLayout();
        H1->setContentsMargins(16, 0, 0, 0);
        H1->addWidget(lblDescricaoTitulo);
        V->addLayout(H1);
        V->addSpacing(16);
        memDescricao = new TMemo(tabDescricao);
        memDescricao->setObjectName(QStringLiteral("memDescricao"));
        memDescricao->setReadOnly(true);
        memDescricao->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memDescricao->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memDescricao->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memDescricao->setFocusPolicy(Qt::ClickFocus);
        memDescricao->setFont(Fonte(10, TMedidaFonte::Pontos));
        auto* H2 = new QHBoxLayout();
        H2->setContentsMargins(16, 0, 16, 0);
        H2->addWidget(memDescricao);
        // The stretch factor of 1 gives the description all the height left over, while the title
        // keeps its fixed 40 pixels.
        V->addLayout(H2, 1);
    }

    tabHistorico = new QWidget();
    tabHistorico->setObjectName(QStringLiteral("tabHistorico"));
    pgDetalhes->addTab(tabHistorico, QStringLiteral("Histórico de preços"));
    {
        auto* V = new QVBoxLayout(tabHistorico);
        V->setContentsMargins(5, 5, 5, 5);
        sbHistorico = new QScrollArea(tabHistorico);
        sbHistorico->setObjectName(QStringLiteral("sbHistorico"));
        sbHistorico->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        sbHistorico->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area does not stretch its content: the width comes from code, through
        // AjustarLayoutHistorico, which the event filter calls when the area is resized.
        sbHistorico->setWidgetResizable(false);
        V->addWidget(sbHistorico);

        // Created without a parent because setWidget, further down, hands ownership to the scroll
        // area.
        FConteudoHistorico = new QWidget();
        FConteudoHistorico->setObjectName(QStringLiteral("conteudoHistorico"));
        PintarFundo(FConteudoHistorico, Qt::white);

        pnlHistoricoTopo = NovoPainel(FConteudoHistorico, "pnlHistoricoTopo");
        pnlHistoricoTopo->setGeometry(0, 0, 800, 75);
        PintarFundo(pnlHistoricoTopo, Qt::white);
        lblHistorico =
            NovoRotuloTextoSimples(pnlHistoricoTopo, "lblHistorico",
                                   QStringLiteral("Evolução mensal dos preços"), 9, false, CinzaRotulo);
        lblHistorico->setGeometry(16, 10, 450, 20);
        lblVariacaoPeriodo = NovoRotuloTextoSimples(
            pnlHistoricoTopo, "lblVariacaoPeriodo",
            QStringLiteral("Variação no período: aguardando histórico"), 9, true, CinzaRotulo);
        lblVariacaoPeriodo->setGeometry(16, 39, 760, 22);
        cbPeriodo = new QComboBox(pnlHistoricoTopo);
        cbPeriodo->setObjectName(QStringLiteral("cbPeriodo"));
        cbPeriodo->setEditable(false);
        for (const auto& Rotulo : RotulosPeriodos())
            cbPeriodo->addItem(Qs(Rotulo));
        // Indexes start at zero, so the initial choice is the third period in the list.
        cbPeriodo->setCurrentIndex(2);
        cbPeriodo->setGeometry(650, 8, 150, 30);

        // What the chart receives is the address of the field, so FHistorico has to stay valid for
        // as long as the chart uses that pointer.
        pbGrafico = new TGraficoHistorico(TVarianteGrafico::Insumo, &FHistorico, FConteudoHistorico);
        pbGrafico->setGeometry(0, 80, 800, 275);

        grdHistorico = new QTableWidget(1, 3, FConteudoHistorico);
        grdHistorico->setObjectName(QStringLiteral("grdHistorico"));
        grdHistorico->setGeometry(0, 365, 800, 250);
        grdHistorico->setHorizontalHeaderLabels(
            {QStringLiteral("Referência"), QStringLiteral("Desonerado"), QStringLiteral("Não desonerado")});
        grdHistorico->verticalHeader()->hide();
        // The minimum drops to 1 so that the style's own minimum row height cannot get in the way
        // of the fixed 25 pixels.
        grdHistorico->verticalHeader()->setMinimumSectionSize(1);
        grdHistorico->verticalHeader()->setDefaultSectionSize(25);
        grdHistorico->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grdHistorico->horizontalHeader()->setFixedHeight(25);
        grdHistorico->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        grdHistorico->horizontalHeader()->setStretchLastSection(false);
        grdHistorico->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        grdHistorico->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grdHistorico->setShowGrid(true);
        grdHistorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grdHistorico->setSelectionBehavior(QAbstractItemView::SelectItems);
        grdHistorico->setSelectionMode(QAbstractItemView::SingleSelection);
        // The three columns add up to 580 of the 800 pixels, and the last one is not stretched, so
        // at these initial sizes there is blank space on the right.
        grdHistorico->setColumnWidth(0, 180);
        grdHistorico->setColumnWidth(1, 200);
        grdHistorico->setColumnWidth(2, 200);
        // Como as outras grades: o mês pela data, os preços pelo valor.
        InstalarOrdenacao(grdHistorico,
                          {TTipoOrdenacao::Mes, TTipoOrdenacao::Numero, TTipoOrdenacao::Numero});

        // The table starts at 365 and is 250 high, ending at 615; the other 10 pixels are a bottom
        // gap, for a total of 625. Moving or resizing the table means changing this sum too.
        FConteudoHistorico->resize(800, 365 + 250 + 10);
        sbHistorico->setWidget(FConteudoHistorico);
        sbHistorico->installEventFilter(this);
    }
    pgDetalhes->setCurrentIndex(0);

    // ---- Rodapé ----
    CriarRodape(550);

    // Ligações depois de montar: a criação das abas e da lista não dispara consultas.
    connect(pgDetalhes, &QTabWidget::currentChanged, this, [this](int) { pgDetalhesChange(); });
    connect(cbPeriodo, &QComboBox::currentIndexChanged, this, [this](int) { cbPeriodoChange(); });

    LigarCopiaHistorico();
    // A window that is still hidden gets its resize event only when shown, so the first
    // arrangement is made by hand, once the header, content and footer exist.
    FormResize();
    InstalarDicasTextoCortado(this);
}

void TfrmDetalheInsumo::resizeEvent(QResizeEvent* Evento) {
    QDialog::resizeEvent(Evento);
    FormResize();
}

bool TfrmDetalheInsumo::eventFilter(QObject* Objeto, QEvent* Evento) {
    // A caixa de rolagem pode mudar de largura com a aba escondida: ajusta quando ela mesma muda.
    if (Objeto == sbHistorico && Evento->type() == QEvent::Resize)
        AjustarLayoutHistorico();
    // The event is only observed: it still goes on to the scroll area, which needs it to arrange
    // itself.
    return QDialog::eventFilter(Objeto, Evento);
}

void TfrmDetalheInsumo::FormResize() {
    // A resize may arrive before the controls are created, and then there is nothing to arrange.
    // Once the header exists, the content and footer panels are expected to exist too, as they are
    // used without a test.
    if (pnlCabecalho == nullptr)
        return;
    const int W = width();
    const int H = height();
    pnlCabecalho->setGeometry(0, 0, W, 250);
    pnlRodape->setGeometry(0, H - 48, W, 48);
    // The content gets what the header and footer leave: 700 - 250 - 48 = 402 pixels at the
    // initial height and 152 at the minimum of 450. The lower limit of zero avoids a negative
    // height.
    pnlConteudo->setGeometry(0, 250, W, std::max(0, H - 250 - 48));
    // This has to come after the header's setGeometry, because the label widths are computed from
    // the panel's new width.
    AjustarCabecalho();
    DisporRodape();
    if (sbHistorico != nullptr)
        AjustarLayoutHistorico();
}

void TfrmDetalheInsumo::AjustarCabecalho() {
    // Âncoras à direita: cada rótulo mantém a distância que tinha da borda direita com a janela em 900.
    const int W = pnlCabecalho->width();
    // Only the width changes; position and height stay. A label at x = 200 with a distance of 80
    // is 620 wide in a 900 window and 370 in one of 650. The price, with a distance of 200, goes
    // from 500 to 250.
    const auto Ancorar = [W](QWidget* C, int DistanciaDireita) {
        C->resize(std::max(0, W - C->x() - DistanciaDireita), C->height());
    };
    Ancorar(lblTitulo, 80);
    Ancorar(memNome, 80);
    Ancorar(lblClassificacao, 80);
    Ancorar(lblPreco, 200);
    Ancorar(lblVariacaoMensal, 80);
    Ancorar(lblOrigem, 80);
}

void TfrmDetalheInsumo::AgendarGancho() {
    // Postado antes da chamada: é entregue pelo laço da espera, com a chamada em curso.
    if (AoProcessarEventos)
        QTimer::singleShot(0, this, [this] {
            // Tested again because the hook may have been removed between scheduling and delivery.
            // With the window as the timer's context, nothing is delivered if the window is
            // destroyed first.
            if (AoProcessarEventos)
                AoProcessarEventos();
        });
}

void TfrmDetalheInsumo::CarregarInsumo(const std::string& Codigo, const std::string& Estado,
                                       const std::string& Regime, const std::string& DataReferencia) {
    // Recusada por sessão expirada, a carga é refeita depois de um acesso novo.
    while (CarregarInsumoUmaVez(Codigo, Estado, Regime, DataReferencia) && RecuperarSessao(this)) {
    }
}

// Makes one attempt and returns true only when the item query failed because the session was
// refused. Every other outcome, including errors already shown to the user, returns false, which
// ends the loop in CarregarInsumo without asking for a new login.
bool TfrmDetalheInsumo::CarregarInsumoUmaVez(const std::string& Codigo, const std::string& Estado,
                                             const std::string& Regime, const std::string& DataReferencia) {
    FCodigo = Aparar(Codigo);
    FEstado = Estado;
    FRegime = Regime;
    FDataReferencia = DataReferencia;
    // The marks left by the previous item are cleared before any call goes out, so that its
    // history does not count as this one's.
    FHistoricoCarregado = false;
    FCarregandoHistorico = false;
    // Resolved before the wait, so the price and the monthly variation follow the same choice and
    // the caller's text is not read again afterwards.
    const TRegimeInsumo Escolha = EscolherRegimeInsumo(Regime);

    lblStatus->setText(QStringLiteral("Consultando insumo..."));
    // O Fechar volta ao sair da carga, por qualquer caminho.
    const TGuardaOcupado Ocupado = OcuparRodape();

    // O insumo, a foto e o primeiro histórico não dependem um do outro: vão juntos, numa viagem só, e as
    // respostas são aplicadas depois, na ordem de sempre.
    TRespostaDetalhe Consulta, Foto;
    // Stays false during the wait, while the third call is still writing to FHistoricoAdiantado;
    // it becomes true only after all the calls are back.
    FTemHistoricoAdiantado = false;
    // The period is fixed here: the request and the storage key both come from this value, even if
    // the list changes during the wait.
    FPeriodoAdiantado = PeriodoSelecionado();
    AgendarGancho();
    // Cópias: a carga pode ter sido chamada com textos da própria janela, que a espera não congela.
    const std::string CodigoPedido = Codigo, EstadoPedido = Estado, DataPedido = DataReferencia;
    // The history call works on local copies, since the fields belong to the window and may be
    // changed by events handled during the wait.
    const std::string Cod = FCodigo;
    const std::string Periodo = FPeriodoAdiantado;
    // The keys are built before the wait and serve both to read the stored answers and to save the
    // new ones, so the two operations refer to the same item.
    const TChaveResposta ChaveDoHistorico = ChaveHistorico("insumo", FCodigo, FEstado, FPeriodoAdiantado);
    const TChaveResposta ChaveDoInsumo = ChaveInsumo(Codigo, Estado, DataReferencia);
    const TChaveResposta ChaveDaFoto = ChaveFoto(Codigo);
    // O guardado sai do cache enquanto as chamadas vão: sem serviço, ele já está na mão quando elas voltam.
    TGuardada HistoricoGuardado, InsumoGuardado, FotoGuardada;
    // The functions capture local variables by reference, so this call may return only when all of
    // them have finished. Each one writes to a destination of its own: the item, the photo, the
    // early history and, in the last one, the three stored answers. A new call added here needs
    // its own destination too.
    EsperarJuntas(this,
                  {
                      [&] {
                          ExecutarConsulta(Consulta, [&](TJson& Json, std::string& Mensagem) {
                              return ConsultarInsumo(CodigoPedido, EstadoPedido, DataPedido, Json, Mensagem);
                          });
                      },
                      [&] { ExecutarFoto(Foto, CodigoPedido); },
                      [&] {
                          ExecutarConsulta(FHistoricoAdiantado, [&](TJson& Json, std::string& Mensagem) {
                              return ConsultarHistorico(Cod, EstadoPedido, "insumo", Periodo, Json, Mensagem);
                          });
                      },
                  },
                  [&] {
                      HistoricoGuardado = LerGuardada(ChaveDoHistorico);
                      InsumoGuardado = LerGuardada(ChaveDoInsumo);
                      FotoGuardada = LerGuardada(ChaveDaFoto);
                  });
    // Marked even if the history call failed: the field then holds that failure, not an answer
    // from an earlier load.
    FTemHistoricoAdiantado = true;
    // Handled before the item because the exits below leave the function early; in this order the
    // history is stored or recovered even when the item cannot be shown.
    GuardarOuRecuperar(ChaveDoHistorico, FHistoricoAdiantado, HistoricoBemFormado, &HistoricoGuardado);
    // The success test comes after this call, because a stored answer may have taken the place of
    // a failed one.
    GuardarOuRecuperar(ChaveDoInsumo, Consulta, InsumoBemFormado, &InsumoGuardado);

    TJson& Resposta = Consulta.Json;
    if (!Consulta.Sucesso) {
        lblStatus->setText(Qs(Consulta.Mensagem));
        MostrarErro(this, QStringLiteral("Consulta"), Qs(Consulta.Mensagem));
        // The only exit that can return true, and so the only one that can lead to a new login and
        // another attempt.
        return Consulta.SessaoRecusada;
    }
    // A missing list and an empty one are treated differently: the first is a malformed reply and
    // shows an error, the second means that the item was not found and shows a plain warning.
    const TJson* Dados = MembroArrayJSON(Resposta, "dados");
    if (Dados == nullptr) {
        const QString Texto = QStringLiteral("A resposta da API não contém os dados do insumo.");
        MostrarErro(this, QStringLiteral("Consulta"), Texto);
        lblStatus->setText(Texto);
        return false;
    }
    if (Dados->empty()) {
        const QString Texto = QStringLiteral("O insumo não foi encontrado.");
        MostrarAviso(this, QStringLiteral("Consulta"), Texto);
        lblStatus->setText(Texto);
        return false;
    }
    // Only the first element is used. It is a reference into Consulta, which lives until the end
    // of the function.
    const TJson& Insumo = Dados->front();
    // The copy is made only after the list has been checked, so a load that fails before this
    // point leaves the previous reply in the field.
    FResposta = Resposta;

    lblTitulo->setText(Qs("INSUMO SINAPI " + LerTextoJSON(Insumo, "codigo")));
    std::string Nome;
    // The type is checked before reading because get<std::string> throws on a value that is not a
    // string, such as null. In that case the name is simply left empty.
    if (Insumo.is_object()) {
        const auto It = Insumo.find("nome");
        if (It != Insumo.end() && It->is_string())
            Nome = It->get<std::string>();
    }
    // A quebra usa CR LF; a caixa de texto quer só LF.
    memNome->DefinirTexto(Qs(QuebrarTexto(Nome, 75)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    lblClassificacao->setText(Qs(TextoClassificacao(Insumo)));
    lblPreco->setText(Qs(TextoPrecoInsumo(Insumo, Escolha)));

    lblVariacaoMensal->setVisible(true);
    // A cor da variação direto, numa troca de paleta só.
    const TVariacaoPeriodo Mensal = VariacaoMensalInsumo(Insumo, Escolha);
    PintarTexto(lblVariacaoMensal, CorDaVariacao(Mensal.Cor), {QPalette::WindowText, QPalette::Text});
    lblVariacaoMensal->setText(Qs(Mensal.Texto));

    lblOrigem->setText(Qs(TextoOrigemInsumo(Resposta, Insumo)));
    memDescricao->DefinirTexto(Qs(TextoDescricaoInsumo(Insumo)));

    lblStatus->setText(QStringLiteral("Carregando imagem..."));
    // 404, erro, tempo esgotado ou bytes que não são imagem: fica o aviso, sem mensagem. Só se guarda a
    // foto que se decodificou; sem conexão, vale a guardada. A foto da carga anterior sai numa vez só, no
    // fim, em vez de ser tirada antes e posta de novo.
    bool Mostrada = false;
    if (Foto.Sucesso) {
        Mostrada = MostrarImagem(Foto.Bytes);
        if (!Mostrada)
            Foto.Bytes.clear();
        // No stored photo is offered here: if the service replied with bytes that do not decode,
        // the notice appears, not an older photo.
        GuardarOuRecuperar(ChaveDaFoto, Foto);
    } else {
        GuardarOuRecuperar(ChaveDaFoto, Foto, {}, &FotoGuardada);
        // The stored bytes also go through MostrarImagem, which may refuse them; the result is
        // then the same notice.
        if (Foto.Sucesso)
            Mostrada = MostrarImagem(Foto.Bytes);
    }
    // Also covers the case where there were no bytes to try, in which MostrarImagem did not run
    // and the previous item's photo would still be visible.
    if (!Mostrada) {
        imgInsumo->clear();
        imgInsumo->hide();
        lblImagem->show();
    }
    // Only the origin of the item decides this text; a photo or history taken from storage does
    // not change it.
    lblStatus->setText(Consulta.DoCache ? Qs(TextoSemConexao(Consulta.GuardadaEm))
                                        : QStringLiteral("Detalhamento do insumo carregado."));
    return false;
}

// Fetches just the photo, without reading or saving stored answers. Here the notice goes up first
// and stays during the wait, so the previous photo disappears at once.
void TfrmDetalheInsumo::CarregarImagem(const std::string& Codigo) {
    imgInsumo->clear();
    imgInsumo->hide();
    lblImagem->show();
    std::string Bytes;
    // 404, erro de conexão, tempo esgotado ou outro status: fica o aviso, sem mensagem.
    const bool Baixada = EsperarChamada(this, [&] { return BaixarImagemInsumo(Codigo, Bytes); });
    if (Baixada)
        MostrarImagem(Bytes);
}

namespace {

// As últimas fotos já decodificadas e escaladas para o quadro, pelos bytes que vieram: abrir de novo o
// mesmo insumo (do serviço ou do guardado) não decodifica nem escala outra vez.
struct TFotoPronta {
    // The key is the full content, not a code or a checksum, so a photo that changed in the
    // service is never confused with the old one.
    std::string Bytes;
    // Part of the key because the image is kept already scaled: the same bytes in a frame of
    // another size need a new scaling.
    QSize Quadro;
    QImage Imagem;
};
constexpr std::size_t MaximoFotosProntas = 8;
// There is no lock. The list is used only through MostrarImagem, which touches controls and
// therefore has to run on the interface thread.
std::vector<TFotoPronta> FotosProntas;

// The pointer leads into the list and is good only until the next GuardarFotoPronta, which may
// move or remove the elements. The frame is compared first because it costs less than comparing
// the bytes.
const QImage* FotoPronta(const std::string& Bytes, QSize Quadro) {
    for (const TFotoPronta& F : FotosProntas)
        if (F.Quadro == Quadro && F.Bytes == Bytes)
            return &F.Imagem;
    return nullptr;
}

// With 8 photos kept, the ninth pushes out the one that was added first, even if it was shown
// recently, because a lookup does not change the order. Duplicates are not checked here: the
// caller must have looked with FotoPronta before.
const QImage& GuardarFotoPronta(const std::string& Bytes, QSize Quadro, QImage Imagem) {
    if (FotosProntas.size() >= MaximoFotosProntas)
        FotosProntas.erase(FotosProntas.begin());
    FotosProntas.push_back({Bytes, Quadro, std::move(Imagem)});
    return FotosProntas.back().Imagem;
}

} // namespace

// Leaves exactly one of the two visible, the photo or the notice, and the result says which. Bytes
// that do not decode are not remembered, so they are tried again on the next call.
bool TfrmDetalheInsumo::MostrarImagem(const std::string& Bytes) {
    const QSize Quadro = imgInsumo->size();
    const QImage* Pronta = FotoPronta(Bytes, Quadro);
    if (Pronta == nullptr) {
        // The size is checked before the conversion to int, which could not hold a larger value;
        // the order of the conditions guarantees that the decoder is not called in that case.
        QImage Imagem;
        // Formato reconhecido pelo conteúdo: o serviço manda JPEG, mas não confiamos na extensão.
        if (Bytes.size() > static_cast<std::size_t>(INT_MAX) ||
            !Imagem.loadFromData(reinterpret_cast<const uchar*>(Bytes.data()),
                                 static_cast<int>(Bytes.size())) ||
            Imagem.isNull()) {
            imgInsumo->clear();
            imgInsumo->hide();
            lblImagem->show();
            return false;
        }
        // The proportion is kept and small photos grow as well: in the 160 by 160 frame, both 800
        // by 400 and 80 by 40 become 160 by 80, centred by the label's alignment.
        Pronta = &GuardarFotoPronta(Bytes, Quadro,
                                    Imagem.scaled(Quadro, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // The label gets a pixmap of its own, so the photo stays on screen even after its entry leaves
    // the list.
    imgInsumo->setPixmap(QPixmap::fromImage(*Pronta));
    imgInsumo->show();
    lblImagem->hide();
    return true;
}

void AbrirDetalheInsumo(QWidget* Owner, const std::string& Codigo, const std::string& Estado,
                        const std::string& Regime, const std::string& DataReferencia) {
    // The function borrows the caller's texts by reference, so it has to run before AbrirDetalhe
    // returns.
    AbrirDetalhe<TfrmDetalheInsumo>(
        Owner, [&](TfrmDetalheInsumo& J) { J.CarregarInsumo(Codigo, Estado, Regime, DataReferencia); });
}
