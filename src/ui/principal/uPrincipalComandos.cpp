// Janela principal: detalhes, preferências e "Sobre".
#include "ui/principal/uPrincipal.h"

#include "orcamento/uItensDaTabela.h"
#include "ui/comparacao/uComparacaoEstados.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uCopiaGrade.h"
#include "ui/comum/uLeituraConfiguracoes.h"
#include "ui/configuracoes/uConfiguracoes.h"
#include "ui/inicio/uSobre.h"
#include "ui/insumo/uDetalheInsumo.h"
#include "ui/orcamento/uAdicionarOrcamento.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <memory>

namespace {

// Código da linha corrente da grade (vazio sem linha ou com a célula em branco).
std::string CodigoDaLinhaCorrente(const QTableWidget* Grade) {
    const int Linha = Grade->currentRow();
    if (Linha < 0 || Linha >= Grade->rowCount())
        return {};
    const QTableWidgetItem* Item = Grade->item(Linha, 0);
    return Item ? Aparar(Item->text().toStdString()) : std::string();
}

} // namespace

void TfrmPrincipal::AbrirDetalhe(TTipoCatalogo Tipo) {
    const std::string Codigo = CodigoDaLinhaCorrente(Controles(Tipo).Grade);
    if (Codigo.empty())
        return;
    // A UF é a da página mostrada; regime e referência são os escolhidos agora.
    if (Tipo == TTipoCatalogo::Insumos)
        AbrirDetalheInsumo(this, Codigo, FConsultaInsumos.UF, RegimeSelecionado(),
                           DataReferenciaSelecionada());
    else
        AbrirDetalheComposicao(this, Codigo, FConsultaComposicoes.UF, RegimeSelecionado(),
                               DataReferenciaSelecionada());
}

void TfrmPrincipal::AbrirComparacao(TTipoCatalogo Tipo) {
    const std::string Codigo = CodigoDaLinhaCorrente(Controles(Tipo).Grade);
    if (Codigo.empty())
        return;
    // O estado de origem é o da página mostrada, como no detalhe.
    const bool Insumo = Tipo == TTipoCatalogo::Insumos;
    AbrirComparacaoEstados(this, Insumo ? TItemComparado::Insumo : TItemComparado::Composicao, Codigo,
                           Insumo ? FConsultaInsumos.UF : FConsultaComposicoes.UF, RegimeSelecionado(),
                           DataReferenciaSelecionada());
}

namespace {

// A base de um orçamento novo: os filtros da principal no momento (os preços depois seguem a do orçamento).
void AtualizarContextoOrcamento(const TfrmPrincipal* J) {
    ContextoOrcamento() = {J->Referencias(),
                           {J->EstadoSelecionado(), J->RegimeSelecionado(), J->DataReferenciaSelecionada()}};
}

} // namespace

void TfrmPrincipal::AdicionarAoOrcamento(TTipoCatalogo Tipo) {
    const std::vector<int> Linhas = LinhasSelecionadas(Controles(Tipo).Grade);
    if (Linhas.empty())
        return;
    std::vector<int> Origem;
    for (const int L : Linhas)
        Origem.push_back(LinhaDeOrigem(Controles(Tipo).Grade, L));
    AtualizarContextoOrcamento(this);
    ::AdicionarAoOrcamento(this,
                           ItensDaTabela(AbaDasLinhas(Tipo, Origem), Tipo == TTipoCatalogo::Insumos
                                                                         ? TTipoItemOrcamento::Insumo
                                                                         : TTipoItemOrcamento::Composicao));
}

void TfrmPrincipal::NovoOrcamentoClick() {
    AtualizarContextoOrcamento(this);
    NovoOrcamento();
}

void TfrmPrincipal::AbrirOrcamentoClick() {
    AtualizarContextoOrcamento(this);
    AbrirOrcamentoEscolhido(this);
}

void TfrmPrincipal::grdInsumosDblClick() {
    AbrirDetalhe(TTipoCatalogo::Insumos);
}

void TfrmPrincipal::grdComposicoesDblClick() {
    AbrirDetalhe(TTipoCatalogo::Composicoes);
}

void TfrmPrincipal::grdInsumosKeyDown(int& Key) {
    if (Key != 13)
        return;
    Key = 0;
    grdInsumosDblClick();
}

void TfrmPrincipal::grdComposicoesKeyDown(int& Key) {
    if (Key != 13)
        return;
    Key = 0;
    grdComposicoesDblClick();
}

void TfrmPrincipal::BitBtn1Click() {
    if (frmSobre)
        frmSobre->exec();
}

void TfrmPrincipal::btnConfiguracoesClick() {
    // Criada para esta vez só; destruída em todo caminho ao sair daqui.
    const auto Janela = std::make_unique<TfrmConfiguracoes>(this);
    if (Janela->exec() != QDialog::Accepted)
        return;

    const std::string UFAnterior = UFDoRotulo(cbEstado->currentText().toStdString());
    const int RegimeAnterior = cbRegime->currentIndex();
    const std::string ReferenciaAnterior = DataReferenciaSelecionada();
    const bool InsumosDefinida = FConsultaInsumos.Definida;
    const bool ComposicoesDefinida = FConsultaComposicoes.Definida;
    const int32_t LimiteAnterior = FConfig.ResultadosPorPagina;

    // Salvas mas ilegíveis agora: valem as preferências de antes, e nada muda.
    if (!LerConfiguracoesNaJanela(this, FConfig))
        return;
    {
        // Os manipuladores de mudança das listas ficam quietos enquanto as preferências entram.
        const TGuardaOcupado Aplicando({&FAplicandoConfiguracoes}, {});
        AplicarConfiguracoesNasListas();
        MostrarAbaInicial();
    }

    const std::string UFNova = UFDoRotulo(cbEstado->currentText().toStdString());
    if (UFNova == UFAnterior && cbRegime->currentIndex() == RegimeAnterior &&
        DataReferenciaSelecionada() == ReferenciaAnterior && FConfig.ResultadosPorPagina == LimiteAnterior)
        return;

    for (auto* Q : {&FConsultaInsumos, &FConsultaComposicoes}) {
        Q->Pagina = 1;
        Q->UF = UFNova;
        Q->Regime = RegimeTodos;
    }
    if (UFNova != UFAnterior) {
        for (auto* C : {&FInsumos, &FComposicoes}) {
            C->Grade->clearContents();
            C->Grade->setRowCount(0);
            C->Paginacao->setText(QStringLiteral("Atualizando consulta para o novo estado..."));
        }
    }
    bool RodarComposicoes = ComposicoesDefinida;
    if (UFNova == "BR") {
        FConsultaComposicoes.Definida = false;
        RodarComposicoes = false;
        grdComposicoes->clearContents();
        grdComposicoes->setRowCount(0);
        // Sem consulta definida, os botões de página não teriam o que fazer.
        btnAnteriorComposicoes->setEnabled(false);
        btnProximaComposicoes->setEnabled(false);
        cbPaginaComposicoes->clear();
        cbPaginaComposicoes->setEnabled(false);
        lblPaginacaoComposicoes->setText(QStringLiteral("Selecione um estado para consultar composições."));
    }
    if (InsumosDefinida)
        ConsultarPaginaInsumos();
    if (RodarComposicoes)
        ConsultarPaginaComposicoes();
}
