// Aba "Histórico de preços" da composição.

#include "api/uApiCliente.h"
#include "regras/uRegrasCache.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/composicao/uDetalheComposicaoInterno.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uCopiaGrade.h"
#include "ui/comum/uGraficoHistorico.h"
#include "ui/comum/uOrdenacao.h"
#include "ui/comum/uSessaoExpirada.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>

using namespace DetalheComposicao;
using namespace RegrasComposicao;

// With no list created the index passed is -1, which is also what Qt gives for a list with no
// selection, so CodigoPeriodo has to accept it.
std::string TfrmDetalheComposicao::PeriodoSelecionado() const {
    return CodigoPeriodo(cbPeriodo != nullptr ? cbPeriodo->currentIndex() : -1);
}

void TfrmDetalheComposicao::cbPeriodoChange() {
    // Cleared before the tab test because pgDetalhesChange only loads while this is false; without
    // it, reopening the history tab would keep showing the previous period's points.
    FHistoricoCarregado = false;
    // Em outra aba o período novo é consultado quando o histórico voltar a ser aberto.
    if (pgDetalhes != nullptr && pgDetalhes->currentWidget() == tabHistorico && !FCarregandoHistorico)
        CarregarHistorico();
}

void TfrmDetalheComposicao::CarregarHistorico() {
    // The window can still receive events during the wait, so a second call ends here. The flag is
    // raised by the guard in CarregarHistoricoDoPeriodo, not by this method.
    if (FCarregandoHistorico)
        return;
    // The period goes in as a function, not a value, so it can be read again if the selection
    // changes during a load.
    CarregarPeriodoMostrado(
        this, [this] { return PeriodoSelecionado(); },
        [this](const std::string& Periodo) { return CarregarHistoricoDoPeriodo(Periodo); });
}

bool TfrmDetalheComposicao::CarregarHistoricoDoPeriodo(const std::string& Periodo) {
    // Holds the flag until any of the returns below. The control list is empty, so the guard
    // disables nothing and the period list stays usable.
    const TGuardaOcupado Ocupado({&FCarregandoHistorico}, {});

    lblHistorico->setText(QStringLiteral("Consultando histórico de preços..."));
    lblStatus->setText(QStringLiteral("Consultando histórico da composição..."));
    pbGrafico->update();

    TRespostaDetalhe Consulta;
    // The early answer only serves the period it was requested for; with another one selected, the
    // service is asked.
    if (FTemHistoricoAdiantado && FPeriodoAdiantado == Periodo) {
        // Já pedido junto com a composição (e já guardado, ou tirado do guardado): vale uma vez.
        Consulta = std::move(FHistoricoAdiantado);
        // The move above emptied the stored answer, so a later load of the same period has to
        // query again.
        FTemHistoricoAdiantado = false;
    } else {
        // Code and state are copied, but Consulta is filled by reference and read right after, so
        // the wait must last until the call has ended.
        EsperarChamada(this, [&, Codigo = FCodigo, Estado = FEstado] {
            ExecutarConsulta(Consulta, [&](TJson& Json, std::string& Mensagem) {
                return ConsultarHistorico(Codigo, Estado, "composicao", Periodo, Json, Mensagem);
            });
        });
        // The key repeats the values used in the query; one left out would mix the answers of
        // different compositions or periods.
        GuardarOuRecuperar(ChaveHistorico("composicao", FCodigo, FEstado, Periodo), Consulta,
                           HistoricoBemFormado);
    }
    if (!Consulta.Sucesso) {
        // Os pontos da última carga boa continuam na tela.
        lblHistorico->setText(Qs(Consulta.Mensagem));
        lblStatus->setText(Qs(Consulta.Mensagem));
        // FHistoricoCarregado is not set on failure, so while it is false the next visit to the
        // tab tries again.
        return Consulta.SessaoRecusada;
    }
    const TJson& Resposta = Consulta.Json;

    const TJson* Historico = MembroArrayJSON(Resposta, "historico");
    if (Historico == nullptr) {
        const QString Texto = QStringLiteral("A API não retornou os dados do histórico.");
        lblHistorico->setText(Texto);
        lblStatus->setText(Texto);
        // False, because a new login would not add the missing list; the earlier points stay in
        // place.
        return false;
    }

    // Replaced before the grid is filled, since PreencherGradeHistorico reads FHistorico. An empty
    // list also counts as loaded and leaves zero rows.
    FHistorico = LerPontosHistorico(*Historico);
    FHistoricoCarregado = true;
    PreencherGradeHistorico();
    pbGrafico->update();

    lblHistorico->setText(Qs(TituloHistorico(FHistorico.size())));
    lblStatus->setText(Consulta.DoCache ? Qs(TextoSemConexao(Consulta.GuardadaEm))
                                        : QStringLiteral("Histórico da composição carregado."));
    return false;
}

void TfrmDetalheComposicao::PreencherGradeHistorico() {
    const TSeparadores Sep = SeparadoresSistema();
    grdHistorico->clearContents();
    // Pontos novos chegam na ordem do serviço.
    RestaurarOrdemServico(grdHistorico);
    grdHistorico->setRowCount(static_cast<int>(FHistorico.size()));
    {
        const TGradeCalada Calada(grdHistorico);
        for (std::size_t I = 0; I < FHistorico.size(); ++I) {
            const auto Celulas = LinhaHistorico(FHistorico[I], Sep);
            for (int C = 0; C < 3; ++C) {
                auto* Item = new QTableWidgetItem(Qs(Celulas[static_cast<std::size_t>(C)]));
                // Only the first cell of a row carries the mark: I, the point's position in
                // FHistorico, which sorting does not change.
                if (C == 0)
                    MarcarOrigem(Item, static_cast<int>(I));
                grdHistorico->setItem(static_cast<int>(I), C, Item);
            }
        }
    }
    // The height must be set before the layout call, which keeps it and derives the scrolled area
    // from it.
    grdHistorico->resize(grdHistorico->width(), AlturaGradeHistorico(FHistorico.size()));
    AjustarLayoutHistorico();
}

void TfrmDetalheComposicao::AjustarLayoutHistorico() {
    if (sbHistorico == nullptr)
        return;
    // The viewport width already leaves out a visible vertical scroll bar.
    const TLargurasHistorico L = CalcularLargurasHistorico(sbHistorico->viewport()->width());
    const int W = L.Largura;
    if (pnlHistoricoTopo != nullptr) {
        // With W = 600 and a list 150 wide, the list goes to x = 600 - 20 - 150 = 430 and ends at
        // 580.
        pnlHistoricoTopo->resize(W, pnlHistoricoTopo->height());
        // Âncora à direita: a lista de períodos guarda 20 pixels da borda direita do painel.
        if (cbPeriodo != nullptr)
            cbPeriodo->move(W - 20 - cbPeriodo->width(), cbPeriodo->y());
    }
    if (pbGrafico != nullptr)
        pbGrafico->resize(W, pbGrafico->height());
    if (grdHistorico != nullptr) {
        grdHistorico->resize(W, grdHistorico->height());
        grdHistorico->setColumnWidth(0, L.Colunas[0]);
        grdHistorico->setColumnWidth(1, L.Colunas[1]);
        // The last column takes what is left, measured from the widths the grid really applied, so
        // the three add up to W even if the header adjusted one.
        grdHistorico->setColumnWidth(2, W - grdHistorico->columnWidth(0) - grdHistorico->columnWidth(1));
    }
    // A caixa rola até o fim do filho mais baixo (a grade pode passar da área visível).
    if (FConteudoHistorico != nullptr) {
        int Direita = 0;
        int Fundo = 0;
        for (QWidget* Filho : {static_cast<QWidget*>(pnlHistoricoTopo), static_cast<QWidget*>(pbGrafico),
                               static_cast<QWidget*>(grdHistorico)}) {
            if (Filho == nullptr)
                continue;
            // Position plus size gives each child's far edge: a grid at y = 300 with height 500
            // takes Fundo to 800.
            Direita = std::max(Direita, Filho->x() + Filho->width());
            Fundo = std::max(Fundo, Filho->y() + Filho->height());
        }
        FConteudoHistorico->resize(Direita, Fundo);
    }
}
