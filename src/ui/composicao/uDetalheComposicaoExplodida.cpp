// Aba "Composição explodida" e a troca de abas.

#include "api/uApiCliente.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/composicao/uDetalheComposicaoInterno.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uCopiaGrade.h"
#include "ui/comum/uOrdenacao.h"
#include "ui/comum/uSessaoExpirada.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>

using namespace DetalheComposicao;
using namespace RegrasComposicao;

void TfrmDetalheComposicao::pgDetalhesChange() {
    if (pgDetalhes == nullptr)
        return;
    QWidget* Ativa = pgDetalhes->currentWidget();
    if (Ativa == nullptr)
        return;
    if (Ativa == tabExplodida) {
        if (!FExplodidaCarregada && !FCarregandoExplodida)
            CarregarExplodida();
    } else if (Ativa == tabHistorico) {
        if (!FHistoricoCarregado && !FCarregandoHistorico)
            CarregarHistorico();
    }
}

void TfrmDetalheComposicao::CarregarExplodida() {
    // Uma segunda chamada durante a espera abaixo não faz nada.
    if (FCarregandoExplodida)
        return;
    // Recusada por sessão expirada, a consulta é refeita depois de um acesso novo.
    while (CarregarExplodidaUmaVez() && RecuperarSessao(this)) {
    }
}

bool TfrmDetalheComposicao::CarregarExplodidaUmaVez() {
    const TGuardaOcupado Ocupado({&FCarregandoExplodida}, {});

    lblStatus->setText(QStringLiteral("Consultando composição explodida..."));
    grdExplodida->setRowCount(1);
    DefinirCelula(grdExplodida, 0, 1, "Consultando...");
    EstilizarGrade(grdExplodida);

    TJson Resposta;
    std::string Mensagem;
    bool SessaoRecusada = false;
    if (!EsperarServico(
            this, SessaoRecusada,
            [&, Codigo = FCodigo, Estado = FEstado, Regime = FRegimeExplodida, DataRef = FDataReferencia] {
                return ConsultarComposicaoExplodida(Codigo, Estado, Regime, DataRef, Resposta, Mensagem);
            })) {
        DefinirCelula(grdExplodida, 0, 1, "Falha na consulta.");
        EstilizarGrade(grdExplodida);
        lblStatus->setText(Qs(Mensagem));
        return SessaoRecusada;
    }

    const TJson* Insumos = MembroArrayJSON(Resposta, "insumos");
    if (Insumos == nullptr) {
        const std::string Texto = "A API não retornou a lista de insumos.";
        DefinirCelula(grdExplodida, 0, 1, Texto);
        EstilizarGrade(grdExplodida);
        lblStatus->setText(Qs(Texto));
        return false;
    }

    const TSeparadores Sep = SeparadoresSistema();
    if (Insumos->empty()) {
        grdExplodida->setRowCount(1);
        DefinirCelula(grdExplodida, 0, 1, "Nenhum insumo encontrado.");
        for (int C = 1; C < ColunasItens; ++C)
            DefinirCelula(grdExplodida, C, 1, std::string());
    } else {
        grdExplodida->setRowCount(static_cast<int>(Insumos->size()));
        int Linha = 1;
        for (const TJson& Elemento : *Insumos) {
            const TLinhaItens Celulas = LinhaExplodida(Elemento, Sep);
            for (int C = 0; C < ColunasItens; ++C)
                DefinirCelula(grdExplodida, C, Linha, Celulas[static_cast<std::size_t>(C)]);
            ++Linha;
        }
    }
    RestaurarOrdemServico(grdExplodida);
    MarcarOrdemOrigem(grdExplodida);
    EstilizarGrade(grdExplodida);

    FExplodidaCarregada = true;
    AjustarColunasExplodida();
    // O total é o do serviço, não a soma das linhas.
    lblStatus->setText(
        Qs(StatusExplodida(Insumos->size(), FRegimeExplodida, LerNumeroJSON(Resposta, "valor_total"), Sep)));
    FRespostaExplodida = std::move(Resposta);
    return false;
}
