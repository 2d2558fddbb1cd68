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

    TRespostaDetalhe Consulta;
    if (FTemExplodidaAdiantada) {
        // Já pedida junto com a composição (e já guardada, ou tirada do guardado): vale uma vez. Sem espera
        // nenhuma, o aviso de consulta nem chegaria a ser pintado.
        Consulta = std::move(FExplodidaAdiantada);
        FTemExplodidaAdiantada = false;
    } else {
        lblStatus->setText(QStringLiteral("Consultando composição explodida..."));
        PreencherGrade(grdExplodida, {{"Consultando..."}});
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
        PreencherGrade(grdExplodida, {{"Falha na consulta."}});
        lblStatus->setText(Qs(Consulta.Mensagem));
        return Consulta.SessaoRecusada;
    }
    TJson& Resposta = Consulta.Json;

    const TJson* Insumos = MembroArrayJSON(Resposta, "insumos");
    if (Insumos == nullptr) {
        const std::string Texto = "A API não retornou a lista de insumos.";
        PreencherGrade(grdExplodida, {{Texto}});
        lblStatus->setText(Qs(Texto));
        return false;
    }

    const TSeparadores Sep = SeparadoresSistema();
    std::vector<TLinhaItens> Linhas;
    if (Insumos->empty()) {
        Linhas.push_back({"Nenhum insumo encontrado."});
    } else {
        Linhas.reserve(Insumos->size());
        for (const TJson& Elemento : *Insumos)
            Linhas.push_back(LinhaExplodida(Elemento, Sep));
    }
    RestaurarOrdemServico(grdExplodida);
    PreencherGrade(grdExplodida, Linhas);

    FExplodidaCarregada = true;
    AjustarColunasExplodida();
    // O total é o do serviço, não a soma das linhas.
    lblStatus->setText(Consulta.DoCache ? Qs(TextoSemConexao(Consulta.GuardadaEm))
                                        : Qs(StatusExplodida(Insumos->size(), FRegimeExplodida,
                                                             LerNumeroJSON(Resposta, "valor_total"), Sep)));
    FRespostaExplodida = std::move(Resposta);
    return false;
}
