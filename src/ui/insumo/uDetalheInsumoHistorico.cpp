// Aba "Histórico de preços" da janela do insumo: consulta, variação no período, grade e disposição.
#include "ui/insumo/uDetalheInsumo.h"

#include "api/uApiCliente.h"
#include "regras/uRegrasCache.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uCopiaGrade.h"
#include "ui/comum/uGraficoHistorico.h"
#include "ui/comum/uOrdenacao.h"
#include "ui/comum/uSessaoExpirada.h"
#include "ui/insumo/uDetalheInsumoInterno.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <climits>

using namespace DetalheInsumo;

namespace {

// Reuses the item already in the cell and creates one only where the cell is empty. setItem hands
// ownership to the grid, so repeated fills allocate nothing new for cells that exist, and whatever
// formatting the item carries stays.
void DefinirCelula(QTableWidget* Grade, int Linha, int Coluna, const QString& Texto) {
    auto* Item = Grade->item(Linha, Coluna);
    if (Item == nullptr) {
        Item = new QTableWidgetItem();
        Grade->setItem(Linha, Coluna, Item);
    }
    Item->setText(Texto);
}

} // namespace

// Passes -1 while the combo box does not exist yet, the same index Qt reports when nothing is
// selected.
std::string TfrmDetalheInsumo::PeriodoSelecionado() const {
    return CodigoPeriodo(cbPeriodo != nullptr ? cbPeriodo->currentIndex() : -1);
}

// Loads on demand. FHistoricoCarregado turns true only after the points were read, so a tab whose
// first load failed asks again the next time it is activated.
void TfrmDetalheInsumo::pgDetalhesChange() {
    if (pgDetalhes->currentWidget() == tabHistorico && !FHistoricoCarregado)
        CarregarHistorico();
}

void TfrmDetalheInsumo::cbPeriodoChange() {
    if (FCarregandoHistorico)
        return;
    if (pgDetalhes->currentWidget() == tabHistorico) {
        // Cleared before the load: if the new period fails, the flag stays false and a later
        // activation of the tab tries again.
        FHistoricoCarregado = false;
        CarregarHistorico();
    }
}

// Waiting for the service lets events run, so a tab or combo handler can arrive here in the middle
// of a load; the flag turns that second entry away. The period goes in as a function, not a value,
// so the selection can be read again after a wait.
void TfrmDetalheInsumo::CarregarHistorico() {
    if (FCarregandoHistorico)
        return;
    CarregarPeriodoMostrado(
        this, [this] { return PeriodoSelecionado(); },
        [this](const std::string& Periodo) { return CarregarHistoricoDoPeriodo(Periodo); });
}

// Returns true only when the service refused the session. False covers both success and ordinary
// failures, so the outcome must be read from FHistoricoCarregado and FHistorico.
bool TfrmDetalheInsumo::CarregarHistoricoDoPeriodo(const std::string& Periodo) {
    // Em qualquer caminho: botão de volta e a marca de consulta desligada.
    const TGuardaOcupado Ocupado = OcuparRodape({&FCarregandoHistorico});

    // Emptied before the wait, so code that runs during it (a copy from the grid, for instance)
    // does not take the former period's points for the new one's.
    FHistorico.clear();
    lblHistorico->setText(QStringLiteral("Consultando histórico de preços..."));
    lblVariacaoPeriodo->setText(QStringLiteral("Variação no período: calculando..."));
    PintarTexto(lblVariacaoPeriodo, CinzaRotulo, {QPalette::WindowText, QPalette::Text});
    lblStatus->setText(QStringLiteral("Consultando histórico de preços..."));
    pbGrafico->update();

    // Common end of the failure paths. The grid is refilled from the emptied FHistorico, which
    // leaves the single "Sem dados" row.
    auto Falhar = [this](const QString& Titulo) {
        FHistorico.clear();
        lblHistorico->setText(Titulo);
        lblVariacaoPeriodo->setText(QStringLiteral("Variação no período: não disponível"));
        PintarTexto(lblVariacaoPeriodo, CinzaRotulo, {QPalette::WindowText, QPalette::Text});
        lblStatus->setText(QStringLiteral("Não foi possível carregar o histórico."));
        PreencherGradeHistorico();
        pbGrafico->update();
    };

    try {
        TRespostaDetalhe Consulta;
        // An early answer for another period is not discarded here; it stays available until its
        // period is chosen.
        if (FTemHistoricoAdiantado && FPeriodoAdiantado == Periodo) {
            // Já pedido junto com o insumo (e já guardado, ou tirado do guardado): vale uma vez.
            Consulta = std::move(FHistoricoAdiantado);
            // The answer was moved out just above, so leaving this set would make a later load
            // read an emptied object.
            FTemHistoricoAdiantado = false;
        } else {
            AgendarGancho();
            // Consulta and Periodo are captured by reference, which depends on the wait returning
            // only after the call has ended. Code and state are copied, so the call does not read
            // the window's fields.
            EsperarChamada(this, [&, Codigo = FCodigo, Estado = FEstado] {
                ExecutarConsulta(Consulta, [&](TJson& Json, std::string& Mensagem) {
                    return ConsultarHistorico(Codigo, Estado, "insumo", Periodo, Json, Mensagem);
                });
            });
            // Comes before the success test, so an answer recovered from the cache follows the
            // normal path and is told apart only by DoCache. The regime is not in the key because
            // each point carries both prices.
            GuardarOuRecuperar(ChaveHistorico("insumo", FCodigo, FEstado, Periodo), Consulta,
                               HistoricoBemFormado);
        }
        if (!Consulta.Sucesso) {
            Falhar(Qs(Consulta.Mensagem));
            return Consulta.SessaoRecusada;
        }
        const TJson& Resposta = Consulta.Json;
        const TJson* Historico = MembroArrayJSON(Resposta, "historico");
        // A missing array is a failure; an empty one is a valid answer and gets its own message
        // below, with the history counted as loaded.
        if (Historico == nullptr) {
            Falhar(QStringLiteral("A API não retornou os dados do histórico."));
            return false;
        }
        FHistorico = LerPontosHistorico(*Historico);

        FHistoricoCarregado = true;
        AtualizarVariacaoPeriodo();
        PreencherGradeHistorico();
        pbGrafico->update();

        if (FHistorico.empty())
            lblHistorico->setText(
                QStringLiteral("Não há histórico disponível para este insumo no período selecionado."));
        else
            lblHistorico->setText(QStringLiteral("Evolução mensal dos preços - ") + cbPeriodo->currentText());
        lblStatus->setText(Consulta.DoCache ? Qs(TextoSemConexao(Consulta.GuardadaEm))
                                            : QStringLiteral("Histórico de preços carregado."));
    } catch (const std::exception&) {
        // Sem memória para os pontos: como uma resposta sem histórico, e a aba consulta de novo depois.
        FHistoricoCarregado = false;
        Falhar(QStringLiteral("A API não retornou os dados do histórico."));
    }
    return false;
}

// Works on FHistorico as it stands, so it must run after the points are replaced. A rise is
// painted red and a fall green, since these are costs.
void TfrmDetalheInsumo::AtualizarVariacaoPeriodo() {
    const TVariacaoPeriodo V = CalcularVariacaoPeriodo(FHistorico, FRegime);
    lblVariacaoPeriodo->setText(Qs(V.Texto));
    PintarTexto(lblVariacaoPeriodo, CorDaVariacao(V.Cor), {QPalette::WindowText, QPalette::Text});
}

void TfrmDetalheInsumo::PreencherGradeHistorico() {
    grdHistorico->setHorizontalHeaderLabels(
        {QStringLiteral("Referência"), QStringLiteral("Desonerado"), QStringLiteral("Não desonerado")});
    // Pontos novos chegam na ordem do serviço.
    RestaurarOrdemServico(grdHistorico);
    if (FHistorico.empty()) {
        grdHistorico->setRowCount(1);
        // The other two cells are blanked explicitly because row 0 may still hold prices from an
        // earlier fill.
        DefinirCelula(grdHistorico, 0, 0, QStringLiteral("Sem dados"));
        DefinirCelula(grdHistorico, 0, 1, QString());
        DefinirCelula(grdHistorico, 0, 2, QString());
        return;
    }
    // Teto só para a altura (linhas × 25) nunca estourar um int.
    constexpr std::size_t MaximoLinhas = (INT_MAX - 4) / 25 - 1;
    // The cap is (2147483647 - 4) / 25 - 1 = 85899344 rows. With the title row that makes 85899345
    // * 25 + 4 = 2147483629 pixels, just under INT_MAX, and the cast to int cannot overflow
    // either.
    const int Linhas = static_cast<int>(std::min(FHistorico.size(), MaximoLinhas));
    grdHistorico->setRowCount(Linhas);
    {
        const TGradeCalada Calada(grdHistorico);
        for (int I = 0; I < Linhas; ++I) {
            const THistoricoPreco& P = FHistorico[static_cast<std::size_t>(I)];
            DefinirCelula(grdHistorico, I, 0, Qs(P.Rotulo));
            // A price the point does not have becomes an empty cell, not a formatted zero.
            DefinirCelula(grdHistorico, I, 1,
                          P.TemDesonerado ? Qs(FormatarMoeda(P.PrecoDesonerado)) : QString());
            DefinirCelula(grdHistorico, I, 2,
                          P.TemNaoDesonerado ? Qs(FormatarMoeda(P.PrecoNaoDesonerado)) : QString());
        }
        // Done once every row is filled, so the order recorded is the service's, which the next
        // fill restores before writing by row index.
        MarcarOrdemOrigem(grdHistorico);
    }
    // Linha de títulos incluída na conta, como numa grade com linha fixa.
    grdHistorico->resize(grdHistorico->width(), std::max(220, (Linhas + 1) * 25 + 4));
    // Must follow the height change, because the scrollable area is measured from the grid's
    // bottom. With 12 points the height is 13 * 25 + 4 = 329; with 5 it would be 154, so the
    // minimum of 220 applies.
    AjustarLayoutHistorico();
}

// Sets widths and keeps the heights of the panel, chart and grid. It starts from the viewport, not
// the scroll area, so a visible vertical scroll bar is already discounted. The null tests allow a
// call while the controls are still being created.
void TfrmDetalheInsumo::AjustarLayoutHistorico() {
    if (sbHistorico == nullptr)
        return;
    const TLargurasHistorico L = CalcularLargurasHistorico(sbHistorico->viewport()->width());
    if (pnlHistoricoTopo != nullptr) {
        pnlHistoricoTopo->resize(L.Largura, pnlHistoricoTopo->height());
        AjustarTopoHistorico();
    }
    if (pbGrafico != nullptr)
        pbGrafico->resize(L.Largura, pbGrafico->height());
    if (grdHistorico != nullptr) {
        grdHistorico->resize(L.Largura, grdHistorico->height());
        grdHistorico->setColumnWidth(0, L.Colunas[0]);
        grdHistorico->setColumnWidth(1, L.Colunas[1]);
        // The last column takes what is left, using the widths the grid really applied to the
        // first two, so the three add up to L.Largura even if the header adjusted one of them.
        grdHistorico->setColumnWidth(2,
                                     L.Largura - grdHistorico->columnWidth(0) - grdHistorico->columnWidth(1));
        // A área rolável vai até o fim da grade (com a margem de 10 pixels).
        FConteudoHistorico->resize(L.Largura, grdHistorico->y() + grdHistorico->height() + 10);
    }
}

// With W = 800 the title gets 450 pixels, the variation 760, and the combo sits at x = 650. Narrow
// panels stop at width 0 instead of going negative. The caller has already checked that the panel
// exists.
void TfrmDetalheInsumo::AjustarTopoHistorico() {
    // Âncoras do painel de 800: rótulos à esquerda e à direita, lista de períodos presa à direita.
    const int W = pnlHistoricoTopo->width();
    lblHistorico->resize(std::max(0, W - 16 - 334), lblHistorico->height());
    lblVariacaoPeriodo->resize(std::max(0, W - 16 - 24), lblVariacaoPeriodo->height());
    cbPeriodo->move(W - 150, cbPeriodo->y());
}
