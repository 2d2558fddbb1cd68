#include "ui/orcamento/uCurvaAbcJanela.h"

#include "api/uApiCliente.h"
#include "cache/uCacheLocal.h"
#include "exportacao/uTabela.h"
#include "orcamento/uCurvaAbcPlanilha.h"
#include "regras/uRegrasDetalheCache.h"
#include "regras/uRegrasExportacao.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uAtalhosTeclado.h"
#include "ui/comum/uCopiaGrade.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uExportacaoJanela.h"
#include "ui/comum/uGradeAba.h"
#include "ui/comum/uGraficoPareto.h"
#include "ui/comum/uImpressao.h"
#include "ui/comum/uMolduraResultado.h"
#include "ui/comum/uPintorGrafico.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

const QColor CinzaRotulo(96, 96, 96);
const QColor CorAviso(204, 0, 0);
constexpr int ColunaClasse = 1;
constexpr int ColunaCodigo = 2;

std::string RotuloEstado(const std::string& UF) {
    const int Posicao = PosicaoDaUF(RotulosEstados(), UF);
    return Posicao >= 0 ? RotulosEstados()[static_cast<std::size_t>(Posicao)] : UF;
}

std::string RotuloRegime(const std::string& Regime) {
    return RotulosRegimes()[static_cast<std::size_t>(PosicaoDoRegime(Regime))];
}

// Fundo claro da coluna da classe: a cor do gráfico bem desbotada.
QColor FundoClasse(const std::string& Classe) {
    TClasseAbc C = TClasseAbc::C;
    if (Classe == "A")
        C = TClasseAbc::A;
    else if (Classe == "B")
        C = TClasseAbc::B;
    else if (Classe != "C")
        return {};
    const TCorGrafico Cor = CorClasseAbc(C);
    return {(Cor.R + 3 * 255) / 4, (Cor.G + 3 * 255) / 4, (Cor.B + 3 * 255) / 4};
}

// A ordem da curva é a do total: o clique no título não reordena.
QTableWidget* NovaGrade(QWidget* Pai, const char* Nome) {
    auto* G = NovaGradeResultado(Pai, Nome, 10);
    static constexpr int Larguras[] = {60, 75, 70, 320, 45, 90, 110, 100, 60, 95};
    for (int C = 0; C < 10; ++C)
        G->setColumnWidth(C, Larguras[C]);
    G->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    return G;
}

// Leva a aba à grade; a classe com o fundo da cor dela, centrada, e as linhas sem preço em cinza.
void PreencherGrade(QTableWidget* Grade, const TAba& Aba) {
    PreencherGradeAba(Grade, Aba);
    for (int L = 0; L < Grade->rowCount(); ++L) {
        QTableWidgetItem* Classe = Grade->item(L, ColunaClasse);
        const bool SemPreco = Classe->text() == QStringLiteral("Sem preço");
        Classe->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        if (!SemPreco) {
            Classe->setBackground(FundoClasse(Classe->text().toStdString()));
            continue;
        }
        for (int C = 0; C < Grade->columnCount(); ++C)
            Grade->item(L, C)->setForeground(CinzaSistema(Grade));
    }
}

// O gráfico num tamanho fixo, para a impressão (a caixa da tela pode estar escondida noutra aba).
QImage FiguraPareto(const TCurvaAbc& Curva) {
    TGraficoPareto Grafico;
    Grafico.resize(900, 320);
    Grafico.Definir(Curva);
    return ImagemDoGrafico(&Grafico);
}

} // namespace

TConsultaEstado ConsultaExplodidaDaApi(const std::string& Estado, const std::string& Regime,
                                       const std::string& Referencia) {
    const std::string RegimeLista = RegimeDaExplodida(Regime);
    return [Estado, RegimeLista, Referencia](const std::string& Codigo, TJson& Json, std::string& Mensagem) {
        return ConsultarComposicaoExplodida(Codigo, Estado, RegimeLista, Referencia, Json, Mensagem);
    };
}

TListaGuardada ListaGuardadaDoCache(const std::string& Estado, const std::string& Regime,
                                    const std::string& Referencia) {
    const std::string RegimeLista = RegimeDaExplodida(Regime);
    // As mesmas chaves da janela da composição: uma lista vista lá serve aqui, dentro da validade do cache.
    return [Estado, RegimeLista, Referencia](const std::string& Codigo, TJson& Resposta) {
        return RespostaGuardadaValida(ChaveExplodida(Codigo, Estado, RegimeLista, Referencia), Resposta);
    };
}

void GuardarListaExplodida(const std::string& Codigo, const std::string& Estado, const std::string& Regime,
                           const std::string& Referencia, const TJson& Resposta) {
    GuardarRespostaBoa(ChaveExplodida(Codigo, Estado, RegimeDaExplodida(Regime), Referencia), Resposta,
                       ExplodidaBemFormada);
}

std::string AvisoCurvaInsumos(const TCurvaAbc& Curva, const TFalhasListas& Falhas,
                              const std::string& Regime) {
    std::string Aviso;
    if (!Curva.ComposicoesSemLista.empty()) {
        Aviso = "Composições sem lista explodida, fora da curva de insumos:";
        for (const std::string& Codigo : Curva.ComposicoesSemLista) {
            const auto Falha = std::find_if(Falhas.begin(), Falhas.end(),
                                            [&Codigo](const auto& F) { return F.first == Codigo; });
            Aviso +=
                " " + Codigo + (Falha != Falhas.end() ? " (" + Falha->second + ")" : std::string()) + ";";
        }
        Aviso.back() = '.';
    }
    if (RegimeDaExplodida(Regime) != Regime)
        Aviso += std::string(Aviso.empty() ? "" : " ") +
                 "A lista explodida não tem o regime sem encargos: os insumos estão no regime desonerado.";
    return Aviso;
}

TAba AbaInsumosComAviso(const TCurvaAbc& Curva, TBlocoTitulo Bloco, const TFalhasListas& Falhas,
                        const std::string& Regime) {
    // A lista explodida só tem dois regimes: sem encargos, os preços são os do desonerado.
    if (RegimeDaExplodida(Regime) != Regime)
        Bloco.Regime += " (listas explodidas no regime desonerado)";
    TAba Aba = AbaCurvaAbcInsumos(Curva, std::move(Bloco));
    // Quem abre a planilha vê o mesmo que a janela mostra acima da tabela.
    if (std::string Aviso = AvisoCurvaInsumos(Curva, Falhas, Regime); !Aviso.empty())
        Aba.Bloco.Campos.push_back({"Aviso", TTipoColuna::Texto, 0, TCelula::DeTexto(std::move(Aviso))});
    return Aba;
}

TfrmCurvaAbc::TfrmCurvaAbc(QWidget* Owner, TEntradaCurvaAbc Entrada)
    : QDialog(Owner), FEntrada(std::move(Entrada)), FFaixas(CarregarFaixasAbc()) {
    setObjectName(QStringLiteral("frmCurvaAbc"));
}

// As consultas em voo terminam antes de a janela sumir: nenhuma thread fica com ela na mão. Fechada no
// meio, ela só chega aqui depois que a última chamada voltou (ChamadasTerminaram).
TfrmCurvaAbc::~TfrmCurvaAbc() = default;

void TfrmCurvaAbc::CriarComponentes() {
    setWindowTitle(QStringLiteral("Curva ABC"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFont(Fonte(9, TMedidaFonte::Pontos));
    // Dez colunas: abaixo de 900 pixels a descrição some.
    setMinimumSize(900, 600);
    resize(1100, 720);
    QVBoxLayout* Layout = LayoutSemBorda(this);

    // ---- Cabeçalho ----
    {
        QVBoxLayout* V = NovoCabecalhoResultado(this, Layout, 76, Qs("CURVA ABC: " + FEntrada.Obra),
                                                pnlCabecalho, lblTitulo);
        lblDetalhes =
            NovoRotuloTextoSimples(pnlCabecalho, "lblDetalhes",
                                   Qs("ESTADO: " + RotuloEstado(FEntrada.Estado) +
                                      "     |     REGIME: " + RotuloRegime(FEntrada.Regime) +
                                      "     |     REFERÊNCIA: " + FormatarReferencia(FEntrada.Referencia)),
                                   9, false, CinzaRotulo);
        V->addWidget(lblDetalhes);
        V->addStretch(1);
    }

    // ---- Faixas, progresso e cancelamento ----
    {
        QWidget* Ferramentas = nullptr;
        QHBoxLayout* H = NovaFaixaFerramentas(this, Layout, Ferramentas);
        lblFaixas = NovoRotuloTextoSimples(Ferramentas, "lblFaixas", QStringLiteral("Faixas:  A até"), 9,
                                           false, QColor());
        const auto NovaFaixa = [Ferramentas](const char* Nome, int64_t Valor) {
            auto* E = new QDoubleSpinBox(Ferramentas);
            E->setObjectName(QString::fromLatin1(Nome));
            // As casas que o valor guardado tem (as preferências aceitam "80.5"), com a vírgula daqui: nada
            // arredondado na caixa nem gravado de volta assim.
            E->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
            E->setDecimals(Valor % 100 == 0 ? 0 : Valor % 10 == 0 ? 1 : 2);
            E->setRange(0, 100);
            E->setSuffix(QStringLiteral(" %"));
            E->setValue(NumeroDeDecimal(Valor, 2));
            E->setFixedWidth(75);
            // Só o valor terminado (setas, Enter, saída do campo) conta: os números no meio da digitação
            // empurrariam a outra faixa e iriam para as preferências.
            E->setKeyboardTracking(false);
            return E;
        };
        edFaixaA = NovaFaixa("edFaixaA", FFaixas.LimiteA);
        auto* lblFaixaB =
            NovoRotuloTextoSimples(Ferramentas, "lblFaixaB", QStringLiteral("B até"), 9, false, QColor());
        edFaixaB = NovaFaixa("edFaixaB", FFaixas.LimiteB);
        lblFaixaC =
            NovoRotuloTextoSimples(Ferramentas, "lblFaixaC", QStringLiteral("C o resto"), 9, false, QColor());
        H->addWidget(lblFaixas);
        H->addWidget(edFaixaA);
        H->addSpacing(8);
        H->addWidget(lblFaixaB);
        H->addWidget(edFaixaB);
        H->addSpacing(8);
        H->addWidget(lblFaixaC);
        AcrescentarProgresso(Ferramentas, H, 260, 1, Qs(TextoProgressoListas(0, 0)), pbProgresso,
                             btnCancelar);
    }

    // ---- Abas: tabela em cima, Pareto embaixo, resumo no pé ----
    pgAbas = new QTabWidget(this);
    pgAbas->setObjectName(QStringLiteral("pgAbas"));
    const auto NovaAba = [this](const char* Nome, const QString& Titulo, QSplitter*& Divisor,
                                QTableWidget*& Grade, const char* NomeGrade, TGraficoPareto*& Grafico,
                                const char* NomeGrafico, QLabel** Aviso, QLabel*& Resumo,
                                const char* NomeResumo) {
        auto* Pagina = new QWidget(pgAbas);
        Pagina->setObjectName(QString::fromLatin1(Nome));
        auto* V = new QVBoxLayout(Pagina);
        V->setContentsMargins(8, 8, 8, 4);
        V->setSpacing(4);
        if (Aviso != nullptr) {
            *Aviso = NovoRotuloTextoSimples(Pagina, "lblAvisoInsumos", QString(), 9, true, CorAviso);
            (*Aviso)->setWordWrap(true);
            (*Aviso)->hide();
            V->addWidget(*Aviso);
        }
        Divisor = new QSplitter(Qt::Vertical, Pagina);
        Divisor->setChildrenCollapsible(false);
        Grade = NovaGrade(Divisor, NomeGrade);
        Grafico = new TGraficoPareto(Divisor);
        Grafico->setObjectName(QString::fromLatin1(NomeGrafico));
        Divisor->addWidget(Grade);
        Divisor->addWidget(Grafico);
        Divisor->setStretchFactor(0, 3);
        Divisor->setStretchFactor(1, 2);
        Divisor->setSizes({330, 220});
        V->addWidget(Divisor, 1);
        Resumo = NovoRotuloTextoSimples(Pagina, NomeResumo, QString(), 9, true, CinzaRotulo);
        Resumo->setTextInteractionFlags(Qt::TextSelectableByMouse);
        Resumo->setWordWrap(true);
        V->addWidget(Resumo);
        pgAbas->addTab(Pagina, Titulo);
    };
    NovaAba("tabServicos", QStringLiteral("Serviços"), splServicos, grdServicos, "grdServicos",
            pbParetoServicos, "pbParetoServicos", nullptr, lblResumoServicos, "lblResumoServicos");
    NovaAba("tabInsumos", QStringLiteral("Insumos"), splInsumos, grdInsumos, "grdInsumos", pbParetoInsumos,
            "pbParetoInsumos", &lblAvisoInsumos, lblResumoInsumos, "lblResumoInsumos");
    {
        auto* Moldura = new QWidget(this);
        auto* H = new QHBoxLayout(Moldura);
        H->setContentsMargins(10, 4, 10, 4);
        H->addWidget(pgAbas);
        Layout->addWidget(Moldura, 1);
    }

    // ---- Rodapé ----
    {
        QHBoxLayout* H = NovoRodapeResultado(this, Layout, pnlRodape, lblStatus);
        btnExportar = NovoBotaoRodape(pnlRodape, "btnExportar", QStringLiteral("Exportar..."));
        btnImprimir = NovoBotaoRodape(pnlRodape, "btnImprimir", QStringLiteral("Imprimir..."));
        btnFechar = NovoBotaoRodape(pnlRodape, "btnFechar", QStringLiteral("Fechar"));
        H->addWidget(btnExportar);
        H->addSpacing(8);
        H->addWidget(btnImprimir);
        H->addSpacing(8);
        H->addWidget(btnFechar);
    }

    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnExportar, &QPushButton::clicked, this, [this] { btnExportarClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    // A busca dos estados serve igual a qualquer lista de códigos.
    FBusca.Ligar(btnCancelar, lblStatus, QStringLiteral("Consultando as listas explodidas..."));
    // O Exportar acompanha o Cancelar ao contrário: a busca liga e desliga o Cancelar em todos os caminhos
    // (fim, Cancelar, sessão recusada, novo acesso).
    btnCancelar->installEventFilter(this);
    connect(edFaixaA, &QDoubleSpinBox::valueChanged, this, [this](double A) {
        // A faixa A nunca passa da B: subir A empurra B junto.
        if (A > edFaixaB->value()) {
            const QSignalBlocker Bloqueio(edFaixaB);
            edFaixaB->setValue(A);
        }
        edFaixasChange();
    });
    connect(edFaixaB, &QDoubleSpinBox::valueChanged, this, [this](double B) {
        if (B < edFaixaA->value()) {
            const QSignalBlocker Bloqueio(edFaixaA);
            edFaixaA->setValue(B);
        }
        edFaixasChange();
    });
    LigarAtalhosExportacao(
        this, [this] { btnExportarClick(); }, [this] { btnImprimirClick(); });
    LigarAjudaTeclado(this);

    // Seleção, Ctrl+C e menu de contexto como nas outras grades; as linhas da grade são as da aba.
    const auto LigarCopia = [this](QTableWidget* Grade, std::function<std::optional<TAba>()> Aba) {
        TCopiaGrade Copia;
        Copia.MontarAba = [Aba](const std::vector<int>& Linhas) {
            const std::optional<TAba> Inteira = Aba();
            return Inteira ? FiltrarLinhas(*Inteira, Linhas) : TAba{};
        };
        Copia.ColunaCodigo = ColunaCodigo;
        Copia.Exportar = [this] { btnExportarClick(); };
        Copia.Imprimir = [this] { btnImprimirClick(); };
        LigarCopiaGrade(Grade, std::move(Copia));
    };
    LigarCopia(grdServicos, [this] { return std::optional<TAba>(AbaServicos()); });
    LigarCopia(grdInsumos, [this] { return AbaInsumos(); });

    FComposicoes = ComposicoesDosItens(FEntrada.Itens);
    FCurvaServicos = CurvaAbcServicos(FEntrada.Servicos, FFaixas);
    MostrarServicos();
    MostrarInsumos();
    AtualizarProgresso();
}

TBlocoTitulo TfrmCurvaAbc::BlocoCurva(const std::string& Titulo) const {
    return BlocoExportacao(Titulo + ": " + FEntrada.Obra, FEntrada.Estado, FEntrada.Regime,
                           FEntrada.Referencia, DataHoraAgora());
}

TAba TfrmCurvaAbc::AbaServicos() const {
    return AbaCurvaAbcServicos(FCurvaServicos, BlocoCurva("Curva ABC de serviços"));
}

std::optional<TAba> TfrmCurvaAbc::AbaInsumos() const {
    if (!FCurvaInsumos)
        return std::nullopt;
    return AbaInsumosComAviso(*FCurvaInsumos, BlocoCurva("Curva ABC de insumos"), FFalhas, FEntrada.Regime);
}

TPastaTrabalho TfrmCurvaAbc::PastaCurvaAbc() const {
    TPastaTrabalho Pasta{{AbaServicos()}};
    if (auto Insumos = AbaInsumos())
        Pasta.Abas.push_back(std::move(*Insumos));
    return Pasta;
}

TDocumentoImpressao TfrmCurvaAbc::DocumentoCurvaAbc() const {
    const TPastaTrabalho Pasta = PastaCurvaAbc();
    TDocumentoImpressao D = DocumentoDaPasta(QStringLiteral("Curva ABC"), Pasta);
    D.Paisagem = true; // dez colunas e o gráfico largo
    if (!D.Secoes.empty())
        D.Secoes[0].Figura = FiguraPareto(FCurvaServicos);
    if (D.Secoes.size() > 1 && FCurvaInsumos)
        D.Secoes[1].Figura = FiguraPareto(*FCurvaInsumos);
    return D;
}

void TfrmCurvaAbc::MostrarServicos() {
    PreencherGrade(grdServicos, AbaServicos());
    pbParetoServicos->Definir(FCurvaServicos);
    lblResumoServicos->setText(Qs(TextoResumoCurva(FCurvaServicos)));
}

void TfrmCurvaAbc::MostrarInsumos() {
    if (!FCurvaInsumos) {
        // Sem a curva inteira, nada de tabela pela metade.
        PreencherGrade(grdInsumos, AbaCurvaAbcInsumos(TCurvaAbc{FFaixas}, {}));
        pbParetoInsumos->Definir(TCurvaAbc{FFaixas});
        lblResumoInsumos->setText(QString());
        lblAvisoInsumos->hide();
        return;
    }
    PreencherGrade(grdInsumos, *AbaInsumos());
    pbParetoInsumos->Definir(*FCurvaInsumos);
    lblResumoInsumos->setText(Qs(TextoResumoCurva(*FCurvaInsumos)));
    const std::string Aviso = AvisoCurvaInsumos(*FCurvaInsumos, FFalhas, FEntrada.Regime);
    lblAvisoInsumos->setText(Qs(Aviso));
    lblAvisoInsumos->setVisible(!Aviso.empty());
}

void TfrmCurvaAbc::AtualizarProgresso() {
    const std::size_t Total = FComposicoes.size();
    const std::size_t Prontas = FListas.size() + FFalhas.size();
    pbProgresso->setRange(0, static_cast<int>(std::max<std::size_t>(Total, 1)));
    pbProgresso->setValue(static_cast<int>(Total == 0 ? 1 : Prontas));
    pbProgresso->setFormat(Qs(TextoProgressoListas(Prontas, Total)));
}

void TfrmCurvaAbc::IniciarConsulta(TConsultaEstado Consulta, TListaGuardada Guardada) {
    if (FIniciada)
        return;
    FIniciada = true;
    if (!Consulta)
        Consulta = ConsultaExplodidaDaApi(FEntrada.Estado, FEntrada.Regime, FEntrada.Referencia);
    if (!Guardada) {
        Guardada = ListaGuardadaDoCache(FEntrada.Estado, FEntrada.Regime, FEntrada.Referencia);
        FGuardarNoCache = true;
    }
    // Cada chamada é contada; depois do fechar, as que ainda não saíram voltam sem ir ao serviço.
    Consulta = [EmVoo = FEmVoo, Janela = this, Consulta = std::move(Consulta)](
                   const std::string& Codigo, TJson& Json, std::string& Mensagem) {
        ++EmVoo->Chamadas;
        const bool Ok = !EmVoo->Fechando && Consulta(Codigo, Json, Mensagem);
        if (--EmVoo->Chamadas == 0 && EmVoo->Fechando)
            QMetaObject::invokeMethod(
                Janela, [Janela] { Janela->ChamadasTerminaram(); }, Qt::QueuedConnection);
        return Ok;
    };
    // As guardadas primeiro: só o que falta vai ao serviço.
    TPlanoListas Plano = PlanejarListas(FComposicoes, Guardada);
    FListas = std::move(Plano.Prontas);
    AtualizarProgresso();
    if (Plano.Pedir.empty()) {
        FBusca.Terminar();
        return;
    }
    FBusca.Comecar(std::move(Consulta), std::move(Plano.Pedir));
}

void TfrmCurvaAbc::ReceberResposta(TRespostaEstado& R) {
    std::vector<TInsumoExplodidoAbc> Lista;
    std::string Mensagem = R.Mensagem;
    if (R.Sucesso && ListaExplodidaDaResposta(R.UF, R.Json, Lista, Mensagem)) {
        FListas[R.UF] = std::move(Lista);
        if (FGuardarNoCache)
            GuardarListaExplodida(R.UF, FEntrada.Estado, FEntrada.Regime, FEntrada.Referencia, R.Json);
    } else {
        FFalhas.emplace_back(R.UF, Mensagem);
    }
    AtualizarProgresso();
    if (AoReceber)
        AoReceber();
}

void TfrmCurvaAbc::TerminarConsulta(bool Cancelada) {
    if (Cancelada) {
        lblStatus->setText(QStringLiteral("Consulta cancelada: a curva de insumos não foi montada."));
        return;
    }
    try {
        FCurvaInsumos = CurvaAbcInsumos(FEntrada.Itens, FListas, FFaixas);
    } catch (const std::overflow_error& Erro) {
        lblStatus->setText(QString::fromUtf8(Erro.what()));
        return;
    }
    MostrarInsumos();
    lblStatus->setText(FFalhas.empty()
                           ? QStringLiteral("Curva ABC concluída.")
                           : QStringLiteral("Curva ABC concluída, com composições sem lista explodida."));
}

std::vector<std::string> TfrmCurvaAbc::FaltamConsultar() const {
    std::vector<std::string> Faltam;
    for (const std::string& Codigo : FComposicoes)
        if (FListas.count(Codigo) == 0 &&
            std::none_of(FFalhas.begin(), FFalhas.end(),
                         [&Codigo](const auto& F) { return F.first == Codigo; }))
            Faltam.push_back(Codigo);
    return Faltam;
}

void TfrmCurvaAbc::btnCancelarClick() {
    // Nenhum pedido novo sai e o que chegou não vira curva: uma curva de insumos pela metade enganaria.
    FBusca.Cancelar();
}

void TfrmCurvaAbc::edFaixasChange() {
    const TFaixasAbc Novas{std::llround(edFaixaA->value() * 100), std::llround(edFaixaB->value() * 100)};
    if (!FaixasValidas(Novas) || Novas == FFaixas)
        return;
    FFaixas = Novas;
    FCurvaServicos.Faixas = FFaixas;
    ClassificarAbc(FCurvaServicos);
    MostrarServicos();
    if (FCurvaInsumos) {
        FCurvaInsumos->Faixas = FFaixas;
        ClassificarAbc(*FCurvaInsumos);
    }
    MostrarInsumos();
    try {
        SalvarFaixasAbc(FFaixas);
    } catch (const std::exception& Erro) {
        MostrarErro(this, QStringLiteral("Curva ABC"),
                    QStringLiteral("Não foi possível gravar as faixas nas preferências: ") +
                        QString::fromUtf8(Erro.what()));
    }
}

bool TfrmCurvaAbc::eventFilter(QObject* Objeto, QEvent* Evento) {
    if (Objeto == btnCancelar && Evento->type() == QEvent::EnabledChange) {
        btnExportar->setEnabled(!FBusca.Consultando());
        btnImprimir->setEnabled(!FBusca.Consultando());
    }
    return QDialog::eventFilter(Objeto, Evento);
}

void TfrmCurvaAbc::btnExportarClick() {
    // Com a consulta correndo a curva de insumos ainda não existe: o Ctrl+E e o menu da grade também
    // chegam aqui. Depois de Cancelar, sai o que há (a aba de serviços).
    if (FBusca.Consultando())
        return;
    // O caminho comum das janelas: a caixa de salvar pela costura de diálogos, a última pasta lembrada, o
    // tipo pelo filtro ou pela extensão e a gravação segura. A aba de insumos vai quando a curva está pronta.
    const TPastaTrabalho Pasta = PastaCurvaAbc();
    if (ExportarPara(this, QStringLiteral("curva-abc"), Pasta, [this] { return DocumentoCurvaAbc(); }))
        lblStatus->setText(QStringLiteral("Curva ABC exportada."));
}

void TfrmCurvaAbc::btnImprimirClick() {
    // Como exportar: durante a consulta o documento sairia sem a curva de insumos.
    if (FBusca.Consultando())
        return;
    PreVisualizarDocumento(this, DocumentoCurvaAbc());
}

void TfrmCurvaAbc::reject() {
    // Fechar no meio cancela: nada novo sai e a janela some já; com chamadas em voo, ela só fecha de vez
    // (e é destruída) quando a última voltar, e o destrutor não tem mais o que esperar.
    FBusca.Interromper();
    FEmVoo->Fechando = true;
    if (FEmVoo->Chamadas > 0) {
        FEsperandoChamadas = true;
        hide();
        return;
    }
    FEsperandoChamadas = false;
    QDialog::reject();
}

void TfrmCurvaAbc::ChamadasTerminaram() {
    if (!FEsperandoChamadas)
        return;
    FEsperandoChamadas = false;
    QDialog::reject();
}

void TfrmCurvaAbc::closeEvent(QCloseEvent* Evento) {
    // O X da janela passa pelo reject; escondida à espera das chamadas, ela não fecha ainda.
    QDialog::closeEvent(Evento);
    if (FEsperandoChamadas)
        Evento->ignore();
}

void AbrirCurvaAbc(QWidget* Owner, TEntradaCurvaAbc Entrada) {
    TfrmCurvaAbc* Janela = nullptr;
    try {
        Janela = new TfrmCurvaAbc(Owner, std::move(Entrada));
        Janela->setAttribute(Qt::WA_DeleteOnClose);
        Janela->CriarComponentes();
    } catch (const std::exception& Erro) {
        delete Janela;
        MostrarErro(Owner, QStringLiteral("Curva ABC"), QString::fromUtf8(Erro.what()));
        return;
    }
    Centrar(Janela, Owner);
    Janela->show();
    Janela->IniciarConsulta();
}
