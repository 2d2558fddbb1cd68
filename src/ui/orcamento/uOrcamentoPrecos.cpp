// Janela do orçamento: preços na base do orçamento (ao adicionar e ao trocar UF, regime ou mês), uma
// consulta por código em threads de trabalho, no máximo seis em voo, com progresso e Cancelar.
#include "ui/orcamento/uOrcamento.h"

#include "api/uApiCliente.h"
#include "regras/uRegrasDetalheCache.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uBuscaJanela.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uSessaoExpirada.h"

#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>

TConsultaPreco ConsultaPrecoDaApi() {
    return [](const std::string& Chave, const TBasePreco& Base, TJson& Json, std::string& Mensagem) {
        TTipoItemOrcamento Tipo{};
        std::string Codigo;
        if (!LerChavePreco(Chave, Tipo, Codigo)) {
            Mensagem = "Código inválido.";
            return false;
        }
        if (Tipo == TTipoItemOrcamento::Insumo)
            return ConsultarInsumo(Codigo, Base.Estado, Base.Referencia, Json, Mensagem);
        // "TODOS": os três regimes numa resposta, e o do orçamento é lido dela.
        return ConsultarComposicao(Codigo, Base.Estado, RegimeTodos, Base.Referencia, Json, Mensagem);
    };
}

namespace {

// O preço de um item vem da mesma consulta da janela de detalhe (mesma operação, código e base): a resposta
// guardada por uma serve à outra.
bool ChaveRespostaDoPreco(const std::string& Chave, const TBasePreco& Base, TChaveResposta& Resposta,
                          bool& Insumo) {
    TTipoItemOrcamento Tipo{};
    std::string Codigo;
    if (!LerChavePreco(Chave, Tipo, Codigo))
        return false;
    Insumo = Tipo == TTipoItemOrcamento::Insumo;
    Resposta = Insumo ? ChaveInsumo(Codigo, Base.Estado, Base.Referencia)
                      : ChaveComposicao(Codigo, Base.Estado, Base.Referencia);
    return true;
}

// Guardada para a mesma base e mais nova que a validade das preferências: vale sem perguntar ao serviço.
bool PrecoGuardado(const std::string& Chave, const TBasePreco& Base, TJson& Json) {
    TChaveResposta Resposta;
    bool Insumo = false;
    return ChaveRespostaDoPreco(Chave, Base, Resposta, Insumo) && RespostaGuardadaValida(Resposta, Json) &&
           (!Insumo || InsumoBemFormado(Json));
}

void GuardarPreco(const std::string& Chave, const TBasePreco& Base, const TJson& Json) {
    TChaveResposta Resposta;
    bool Insumo = false;
    if (ChaveRespostaDoPreco(Chave, Base, Resposta, Insumo))
        GuardarRespostaBoa(Resposta, Json,
                           Insumo ? TRespostaBemFormada(InsumoBemFormado) : TRespostaBemFormada());
}

} // namespace

void TfrmOrcamento::CancelarPrecificacao() {
    if (FBusca)
        FBusca->Cancelar();
}

bool TfrmOrcamento::ConsultarEmLote(const std::vector<std::string>& Chaves, const TBasePreco& Base,
                                    const QString& Rotulo, std::map<std::string, TJson>& Respostas,
                                    std::map<std::string, std::string>& Falhas, TConsultaEstado Outra) {
    if (Chaves.empty())
        return true;
    const TConsultaPreco Consulta =
        Outra       ? TConsultaPreco([Outra](const std::string& Chave, const TBasePreco&, TJson& Json,
                                       std::string& Mensagem) { return Outra(Chave, Json, Mensagem); })
        : FConsulta ? FConsulta
                    : ConsultaPrecoDaApi();
    // Preços (sem Outra): o guardado da mesma base, ainda válido, entra sem ir ao serviço.
    const bool Precos = !Outra;
    std::vector<std::string> Faltam;
    for (const std::string& Chave : Chaves) {
        TJson Guardado;
        if (Precos && PrecoGuardado(Chave, Base, Guardado))
            Respostas[Chave] = std::move(Guardado);
        else
            Faltam.push_back(Chave);
    }
    if (Faltam.empty())
        return true;
    bool SessaoTratada = false;
    const auto LigarControles = [this](bool Ligados) {
        for (QWidget* Controle :
             {static_cast<QWidget*>(pnlCabecalho), static_cast<QWidget*>(grdOrcamento),
              static_cast<QWidget*>(btnNovaEtapa), static_cast<QWidget*>(btnRenomearEtapa),
              static_cast<QWidget*>(btnRemover), static_cast<QWidget*>(btnSubir),
              static_cast<QWidget*>(btnDescer), static_cast<QWidget*>(menuBar())})
            Controle->setEnabled(Ligados);
    };
    for (;;) {
        FPrecificando = true;
        // Só o Cancelar fica ativo; a grade e o cabeçalho esperam o fim.
        centralWidget()->setEnabled(true);
        LigarControles(false);
        pnlProgresso->show();
        const std::size_t Total = Chaves.size();
        auto Progresso = [&] {
            lblProgresso->setText(
                QStringLiteral("%1: %2 de %3").arg(Rotulo).arg(Respostas.size() + Falhas.size()).arg(Total));
        };
        Progresso();
        QEventLoop Laco;
        std::string MensagemSessao;
        bool Recusada = false;
        // Cada consulta vê a sessão de quando esta leva começou; o orçamento muda sempre na thread da janela.
        FBusca = NovaBuscaNaJanela(
            this, Faltam,
            [Consulta, Base](const std::string& Chave, TJson& Json, std::string& Mensagem) {
                return Consulta(Chave, Base, Json, Mensagem);
            },
            [this] {
                if (FReceber)
                    FReceber();
            });
        FReceber = [&] {
            const bool Fim = FBusca->Terminada();
            for (TRespostaEstado& R : FBusca->Retirar()) {
                if (R.Encerrou) {
                    Recusada = true;
                    MensagemSessao = R.Mensagem;
                    FBusca->Cancelar();
                    continue;
                }
                if (R.Sucesso) {
                    if (Precos)
                        GuardarPreco(R.UF, Base, R.Json);
                    Respostas[R.UF] = std::move(R.Json);
                } else if (!SessaoRecusadaNaResposta(R))
                    Falhas[R.UF] = R.Mensagem;
                Progresso();
                if (AoReceberPreco)
                    AoReceberPreco();
            }
            // Só com o fim visto antes da retirada: visto depois, a última resposta pode ter chegado entre as
            // duas e ficaria para trás.
            if (Fim)
                Laco.quit();
        };
        FBusca->Iniciar();
        Laco.exec();
        FBusca->Esperar();
        const bool Cancelada = FBusca->Cancelada() && !Recusada;
        FReceber = nullptr;
        FBusca.reset();
        FPrecificando = false;
        pnlProgresso->hide();
        if (FFecharDepois) {
            FFecharDepois = false;
            DepoisDasCaixas(this, [this] { close(); });
        }
        LigarControles(true);
        if (Cancelada)
            return false;
        if (!Recusada)
            return true;
        // Sessão recusada: a mensagem uma vez, o novo acesso oferecido uma vez; com ele, só o que falta.
        lblStatus->setText(Qs(MensagemSessao));
        if (SessaoTratada)
            return false;
        SessaoTratada = true;
        MostrarErro(this, QStringLiteral("Consulta"), Qs(MensagemSessao));
        if (!RecuperarSessao(this))
            return false;
        Faltam.clear();
        for (const std::string& Chave : Chaves)
            if (!Respostas.contains(Chave) && !Falhas.contains(Chave))
                Faltam.push_back(Chave);
        if (Faltam.empty())
            return true;
    }
}

bool TfrmOrcamento::Precificar(const std::vector<std::string>& Chaves, const TBasePreco& Base,
                               std::map<std::string, TPrecoLido>& Precos) {
    std::map<std::string, TJson> Respostas;
    std::map<std::string, std::string> Falhas;
    if (!ConsultarEmLote(Chaves, Base, QStringLiteral("Consultando preços"), Respostas, Falhas))
        return false;
    for (const std::string& Chave : Chaves) {
        TTipoItemOrcamento Tipo{};
        std::string Codigo;
        LerChavePreco(Chave, Tipo, Codigo);
        const auto It = Respostas.find(Chave);
        // Falhou ou não veio: sem preço nesta base (nunca o preço antigo de outra base, nunca zero).
        Precos[Chave] =
            It == Respostas.end() ? TPrecoLido{} : PrecoDaResposta(Tipo, Codigo, Base.Regime, It->second);
    }
    if (!Falhas.empty()) {
        const QString Texto =
            QStringLiteral("%1 item(ns) não puderam ser consultados e ficaram sem preço: %2")
                .arg(Falhas.size())
                .arg(Qs(Falhas.begin()->second));
        lblStatus->setText(Texto);
        MostrarAviso(this, QStringLiteral("Orçamento"), Texto);
    }
    return true;
}

void TfrmOrcamento::AdicionarItens(const std::vector<TItemParaOrcamento>& Itens) {
    if (Itens.empty())
        return;
    if (FPrecificando) {
        // Um Ctrl+B no meio de outra precificação não se perde: espera a vez.
        FFilaAdicionar.insert(FFilaAdicionar.end(), Itens.begin(), Itens.end());
        return;
    }
    TOrcamento Novo = FOrcamento;
    if (Novo.Etapas.empty())
        Novo.Etapas.push_back({"Etapa 1", {}});
    const TPosicao P = Selecionado();
    const std::size_t Etapa = P.Etapa >= 0 && static_cast<std::size_t>(P.Etapa) < Novo.Etapas.size()
                                  ? static_cast<std::size_t>(P.Etapa)
                                  : Novo.Etapas.size() - 1;
    TOrcamento SoNovos;
    SoNovos.Etapas.push_back({});
    for (const TItemParaOrcamento& Origem : Itens) {
        TItemOrcamento Item;
        Item.Tipo = Origem.Tipo;
        Item.Codigo = Aparar(Origem.Codigo);
        Item.Descricao = Origem.Descricao;
        Item.Unidade = Origem.Unidade;
        Item.Quantidade = EscalaQuantidade;
        Item.Base = Novo.Base;
        if (!Item.Codigo.empty())
            SoNovos.Etapas[0].Itens.push_back(std::move(Item));
    }
    if (SoNovos.Etapas[0].Itens.empty())
        return;
    std::map<std::string, TPrecoLido> Precos;
    // Cancelado: os itens entram assim mesmo, sem preço, para serem reprecificados depois.
    if (Precificar(ChavesDoOrcamento(SoNovos), Novo.Base, Precos))
        AplicarPrecos(SoNovos, Precos, Novo.Base);
    auto& Destino = Novo.Etapas[Etapa].Itens;
    const int Primeiro = static_cast<int>(Destino.size());
    Destino.insert(Destino.end(), SoNovos.Etapas[0].Itens.begin(), SoNovos.Etapas[0].Itens.end());
    Aplicar(Novo, QStringLiteral("Adicionar ao orçamento"));
    Selecionar({static_cast<int>(Etapa), Primeiro});
    const TTotaisOrcamento T = CalcularTotais(FOrcamento);
    lblStatus->setText(
        QStringLiteral("%1 item(ns) adicionado(s) à etapa %2.")
            .arg(SoNovos.Etapas[0].Itens.size())
            .arg(Etapa + 1) +
        (T.SemPreco > 0 ? QStringLiteral(" Itens sem preço: %1.").arg(T.SemPreco) : QString()));
    AdicionarEnfileirados();
}

void TfrmOrcamento::AdicionarEnfileirados() {
    if (FPrecificando || FFilaAdicionar.empty())
        return;
    std::vector<TItemParaOrcamento> Proximos;
    Proximos.swap(FFilaAdicionar);
    AdicionarItens(Proximos);
}

void TfrmOrcamento::BaseEscolhida() {
    if (FPreenchendo)
        return;
    const TBasePreco Nova = BaseDosControles();
    if (Nova == FOrcamento.Base)
        return;
    TrocarBase(Nova);
}

void TfrmOrcamento::TrocarBase(const TBasePreco& Nova) {
    if (FPrecificando)
        return;
    const std::vector<std::string> Chaves = ChavesDoOrcamento(FOrcamento);
    TOrcamento Novo = FOrcamento;
    Novo.Base = Nova;
    if (!Chaves.empty()) {
        const int Itens = CalcularTotais(FOrcamento).Itens;
        if (!Perguntar(this,
                       Qs("Trocar a base do orçamento para " + TextoBasePreco(Nova) +
                          " e consultar de novo o preço de " +
                          (Itens == 1 ? std::string("1 item") : std::to_string(Itens) + " itens") + "?"))) {
            MostrarBase();
            return;
        }
        std::map<std::string, TPrecoLido> Precos;
        if (!Precificar(Chaves, Nova, Precos)) {
            MostrarBase();
            lblStatus->setText(QStringLiteral("Troca de base cancelada: nada mudou."));
            AdicionarEnfileirados();
            return;
        }
        AplicarPrecos(Novo, Precos, Nova);
    }
    Aplicar(Novo, QStringLiteral("Trocar a base"));
    lblStatus->setText(Qs("Base do orçamento: " + TextoBasePreco(Nova) + "."));
    AdicionarEnfileirados();
}
