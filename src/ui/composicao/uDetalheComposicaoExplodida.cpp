// Aba "Composição explodida" e a troca de abas.

#include "api/uApiCliente.h"
#include "regras/uRegrasCache.h"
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

    TRespostaDetalhe Consulta;
    if (FTemExplodidaAdiantada) {
        // Já pedida junto com a composição (e já guardada, ou tirada do guardado): vale uma vez.
        Consulta = std::move(FExplodidaAdiantada);
        FTemExplodidaAdiantada = false;
    } else {
        EsperarChamada(this, [&, Codigo = FCodigo, Estado = FEstado, Regime = FRegimeExplodida,
                              DataRef = FDataReferencia] {
            ExecutarConsulta(Consulta, [&](TJson& Json, std::string& Mensagem) {
                return ConsultarComposicaoExplodida(Codigo, Estado, Regime, DataRef, Json, Mensagem);
            });
        });
        GuardarOuRecuperar(ChaveExplodida(FCodigo, FEstado, FRegimeExplodida, FDataReferencia), Consulta,
                           ExplodidaBemFormada);
    }
    if (!Consulta.Sucesso) {
        DefinirCelula(grdExplodida, 0, 1, "Falha na consulta.");
        EstilizarGrade(grdExplodida);
        lblStatus->setText(Qs(Consulta.Mensagem));
        return Consulta.SessaoRecusada;
    }
    TJson& Resposta = Consulta.Json;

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
    lblStatus->setText(Consulta.DoCache ? Qs(TextoSemConexao(Consulta.GuardadaEm))
                                        : Qs(StatusExplodida(Insumos->size(), FRegimeExplodida,
                                                             LerNumeroJSON(Resposta, "valor_total"), Sep)));
    FRespostaExplodida = std::move(Resposta);
    return false;
}
