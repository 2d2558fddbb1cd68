/*
 * Builds the preferences dialog, fills it from the stored settings and writes them back on Save.
 * Lists work by position: helper functions turn a stored value into an index on loading and the
 * index back into a value on saving, so both directions must agree on the order of the entries.
 * FConfig holds the settings between the two steps, and FReferencias gives the value behind each
 * reference entry. Clearing the cache takes effect at once, whether the dialog is then saved or
 * cancelled.
 */
#include "ui/configuracoes/uConfiguracoes.h"

#include "api/uApiCliente.h"
#include "cache/uCacheLocal.h"
#include "regras/uRegrasCache.h"
#include "regras/uRegrasConfiguracoes.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uAtalhosTeclado.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uEspera.h"
#include "ui/comum/uLeituraConfiguracoes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace {

// As posições dos controles de um grupo contam a partir da área interna, abaixo do título;
// um painel sem moldura que ocupa essa área serve de origem.
QWidget* AreaInterna(QGroupBox* Grupo) {
    QVBoxLayout* Layout = LayoutSemBorda(Grupo);
    auto* Area = new QWidget(Grupo);
    // The name derives from the group's, as in gbConsultaArea, so the group must already have its
    // object name; NovoGrupo sets it.
    Area->setObjectName(Grupo->objectName() + QStringLiteral("Area"));
    Layout->addWidget(Area);
    return Area;
}

QGroupBox* NovoGrupo(QWidget* Pai, const char* Nome, const QString& Titulo, int X, int Y, int L, int A) {
    auto* G = new QGroupBox(Titulo, Pai);
    G->setObjectName(QString::fromLatin1(Nome));
    G->setGeometry(X, Y, L, A);
    return G;
}

} // namespace

TfrmConfiguracoes::TfrmConfiguracoes(QWidget* Owner) : QDialog(Owner) {
    setObjectName(QStringLiteral("frmConfiguracoes"));
    setWindowTitle(QStringLiteral("Configurações"));
    // Borda de diálogo só com o menu do sistema: sem maximizar, minimizar nem ajuda.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The fixed height has to hold the absolute positions below: the last group ends at 375 + 85 =
    // 460 and the buttons run from 475 to 507.
    setFixedSize(550, 535);
    setSizeGripEnabled(false);
    // Sem mover aqui: o QDialog centra sobre o dono quando é mostrado.

    CriarComponentes();
    // The order matters: the controls must exist first, and CarregarValores looks up the saved
    // reference in the list filled here. Swapped, the lookup would search an empty list, and
    // clearing the combo box would drop the selection. The service call is awaited inside the
    // constructor, so the caller can show the dialog only after it ends.
    CarregarReferencias();
    CarregarValores();
    LigarAjudaTeclado(this);
}

void TfrmConfiguracoes::CriarComponentes() {
    gbConsulta = NovoGrupo(this, "gbConsulta", QStringLiteral("Preferências de consulta"), 16, 16, 502, 210);
    // From here on, children of the group are placed relative to this inner area, while the groups
    // and the two bottom buttons use dialog coordinates.
    QWidget* Consulta = AreaInterna(gbConsulta);
    lblEstado = NovoRotulo(Consulta, "lblEstado", QStringLiteral("Estado:"), QRect(16, 30, 120, 20));
    cbEstado = NovaLista(Consulta, "cbEstado", QRect(16, 52, 220, 28), RotulosEstadosConfiguracoes());
    lblResultados = NovoRotulo(Consulta, "lblResultados", QStringLiteral("Resultados por consulta:"),
                               QRect(260, 30, 220, 20));
    cbResultados = NovaLista(Consulta, "cbResultados", QRect(260, 52, 210, 28), RotulosResultados());
    lblRegime =
        NovoRotulo(Consulta, "lblRegime", QStringLiteral("Regime de encargos:"), QRect(16, 100, 220, 20));
    cbRegime = NovaLista(Consulta, "cbRegime", QRect(16, 122, 220, 28), RotulosRegimes());
    lblReferencia =
        NovoRotulo(Consulta, "lblReferencia", QStringLiteral("Referência SINAPI:"), QRect(260, 100, 220, 20));
    // Created without entries, unlike the other lists, because its content depends on the service;
    // CarregarReferencias fills it.
    cbReferencia = NovaLista(Consulta, "cbReferencia", QRect(260, 122, 210, 28));

    gbInicializacao =
        NovoGrupo(this, "gbInicializacao", QStringLiteral("Inicialização do programa"), 16, 238, 502, 125);
    QWidget* Inicializacao = AreaInterna(gbInicializacao);
    lblAbaInicial =
        NovoRotulo(Inicializacao, "lblAbaInicial", QStringLiteral("Aba inicial:"), QRect(16, 28, 150, 20));
    cbAbaInicial = NovaLista(Inicializacao, "cbAbaInicial", QRect(16, 50, 220, 28), RotulosAbas());
    chkCarregarDados = NovaCaixa(Inicializacao, "chkCarregarDados",
                                 QStringLiteral("Carregar dados ao iniciar"), QRect(250, 35, 240, 24));
    chkConfirmarSair = NovaCaixa(Inicializacao, "chkConfirmarSair", QStringLiteral("Confirmar antes de sair"),
                                 QRect(250, 75, 240, 24));

    gbArmazenamento =
        NovoGrupo(this, "gbArmazenamento", QStringLiteral("Armazenamento local"), 16, 375, 502, 85);
    QWidget* Armazenamento = AreaInterna(gbArmazenamento);
    lblArmazenamento = NovoRotulo(
        Armazenamento, "lblArmazenamento",
        QStringLiteral("Remove os dados de consultas armazenados neste computador."), QRect(16, 10, 300, 45));
    lblArmazenamento->setWordWrap(true);
    lblArmazenamento->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnLimparCache = NovoBotao(Armazenamento, "btnLimparCache", QStringLiteral("Limpar cache local"),
                               QRect(335, 27, 150, 32));

    btnSalvar = NovoBotao(this, "btnSalvar", QStringLiteral("Salvar"), QRect(310, 475, 100, 32));
    // Makes Enter trigger Save when no other button has the focus.
    btnSalvar->setDefault(true);
    btnCancelar = NovoBotao(this, "btnCancelar", QStringLiteral("Cancelar"), QRect(418, 475, 100, 32));

    connect(btnSalvar, &QPushButton::clicked, this, &TfrmConfiguracoes::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmConfiguracoes::btnCancelarClick);
    connect(btnLimparCache, &QPushButton::clicked, this, &TfrmConfiguracoes::btnLimparCacheClick);
}

void TfrmConfiguracoes::CarregarReferencias() {
    // The combo box and FReferencias are emptied together because they are matched by position.
    cbReferencia->clear();
    FReferencias.clear();

    // Sem serviço a lista fica só com "Automática", sem mensagem: o usuário ainda pode salvar o resto.
    TJson Json;
    std::string Mensagem;
    TJson Datas;
    // If the call fails, the answer is not an object or the key is absent, Datas stays a null JSON
    // value and the list is built from that. The lambda writes to locals by reference, which works
    // because the wait returns only with the call's result.
    if (EsperarChamada(this, [&] { return ObterReferencias(Json, Mensagem); }) && Json.is_object()) {
        const auto It = Json.find("referencias");
        if (It != Json.end())
            Datas = *It;
    }
    for (const auto& Entrada : MontarListaReferencias(Datas)) {
        // Value and label are appended in the same pass, so combo position n always corresponds to
        // FReferencias[n]. Skipping or sorting just one of them would save a different reference
        // from the one shown.
        FReferencias.push_back(Entrada.Valor);
        cbReferencia->addItem(QString::fromStdString(Entrada.Rotulo));
    }
}

void TfrmConfiguracoes::CarregarValores() {
    // The whole structure is kept, not just the values shown, so a field without a control here
    // goes back to storage as it was read.
    FConfig = CarregarConfiguracoesNaJanela(this);
    cbEstado->setCurrentIndex(PosicaoEstadoConfiguracoes(FConfig.Estado));
    cbResultados->setCurrentIndex(PosicaoDosResultados(FConfig.ResultadosPorPagina));
    cbRegime->setCurrentIndex(PosicaoDoRegime(FConfig.Regime));
    // Needs FReferencias already filled, since the position is searched in that list rather than
    // in a fixed table.
    cbReferencia->setCurrentIndex(PosicaoDaReferencia(FReferencias, FConfig.Referencia));
    cbAbaInicial->setCurrentIndex(PosicaoDaAba(FConfig.AbaInicial));
    chkCarregarDados->setChecked(FConfig.CarregarInsumosAoIniciar);
    chkConfirmarSair->setChecked(FConfig.ConfirmarAoSair);
}

void TfrmConfiguracoes::SalvarValores() {
    // FConfig is updated before the write, so if saving throws, Config() already returns the
    // edited values although they were not stored. A new attempt reads every control again, so
    // nothing has to be rolled back.
    FConfig.Estado = EstadoDaPosicaoConfiguracoes(cbEstado->currentIndex());
    FConfig.ResultadosPorPagina = ResultadosDaPosicao(cbResultados->currentIndex());
    FConfig.Regime = RegimeDaPosicao(cbRegime->currentIndex());
    FConfig.Referencia = ReferenciaDaPosicao(FReferencias, cbReferencia->currentIndex());
    FConfig.AbaInicial = AbaDaPosicao(cbAbaInicial->currentIndex());
    FConfig.CarregarInsumosAoIniciar = chkCarregarDados->isChecked();
    FConfig.ConfirmarAoSair = chkConfirmarSair->isChecked();
    SalvarConfiguracoes(FConfig);
}

void TfrmConfiguracoes::btnSalvarClick() {
    // Uma falha de gravação não fecha a janela: o usuário vê o erro e pode tentar de novo ou cancelar.
    try {
        SalvarValores();
    } catch (const std::exception& Erro) {
        MostrarErro(this, QString(), QString::fromUtf8(Erro.what()));
        return;
    }
    // Reached only when SalvarValores did not throw, which is what lets the caller take Accepted
    // as proof that the settings were written.
    accept();
}

void TfrmConfiguracoes::btnCancelarClick() {
    // Nothing needs undoing: the controls are copied into FConfig only by SalvarValores, so edits
    // not yet submitted vanish with the window.
    reject();
}

void TfrmConfiguracoes::btnLimparCacheClick() {
    const QString Pergunta = QStringLiteral("Deseja realmente limpar todo o cache local?\r\n\r\n"
                                            "Os dados armazenados das consultas serão removidos.");
    // Declining leaves before LimparCache is called, so the cache stays untouched.
    if (!Perguntar(this, Pergunta))
        return;
    std::string Mensagem;
    uint64_t Liberados = 0;
    // Liberados is used only on success and Mensagem only on failure. Either way the dialog stays
    // open and the preferences being edited are not changed.
    if (LimparCache(Mensagem, Liberados))
        MostrarMensagem(this, QString::fromStdString(TextoCacheLimpo(Liberados)));
    else
        MostrarMensagem(this, QStringLiteral("Não foi possível limpar o cache: ") +
                                  QString::fromStdString(Mensagem));
}
