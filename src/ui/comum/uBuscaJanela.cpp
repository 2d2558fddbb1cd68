#include "ui/comum/uBuscaJanela.h"

#include "api/uApiCliente.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uEspera.h"
#include "ui/comum/uSessaoExpirada.h"

#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <optional>

std::unique_ptr<TBuscaEstados> NovaBuscaNaJanela(QObject* Janela, std::vector<std::string> Chaves,
                                                 TConsultaEstado Consulta, std::function<void()> Receber) {
    // Cada consulta vê a sessão de quando a busca começou: a cópia é tirada aqui, na thread da janela, e
    // as threads nunca leem a sessão que um novo acesso reescreve.
    TConsultaEstado ComSessao = [Copia = Sessao, Consulta = std::move(Consulta)](
                                    const std::string& Chave, TJson& Json, std::string& Mensagem) {
        const TSessaoDaChamada Uso(Copia);
        return Consulta(Chave, Json, Mensagem);
    };
    // As threads só agendam a leitura; a janela muda sempre na thread dela.
    return std::make_unique<TBuscaEstados>(
        std::move(Chaves), std::move(ComSessao),
        [Janela, Receber = std::move(Receber)] {
            QMetaObject::invokeMethod(Janela, Receber, Qt::QueuedConnection);
        },
        SessaoRecusadaNaResposta);
}

void TBuscaJanela::Ligar(QPushButton* Cancelar, QLabel* Status, QString TextoConsultando) {
    FCancelar = Cancelar;
    FStatus = Status;
    FTextoConsultando = std::move(TextoConsultando);
}

void TBuscaJanela::Comecar(TConsultaEstado Consulta, std::vector<std::string> Chaves) {
    FComecou = true;
    FConsulta = std::move(Consulta);
    Iniciar(std::move(Chaves));
}

void TBuscaJanela::Iniciar(std::vector<std::string> Chaves) {
    FConsultando = true;
    FCancelar->setEnabled(true);
    FStatus->setText(FTextoConsultando);
    FBusca = NovaBuscaNaJanela(FJanela, std::move(Chaves), FConsulta, [this] { Receber(); });
    FBusca->Iniciar();
}

void TBuscaJanela::Receber() {
    if (!FBusca || !FConsultando)
        return;
    // Terminada antes da retirada: se as threads já acabaram, tudo o que elas deixaram vem nesta.
    const bool Fim = FBusca->Terminada();
    std::optional<std::string> Recusa;
    for (TRespostaEstado& R : FBusca->Retirar()) {
        // A recusada não entra; as boas do mesmo lote entram antes de tratar a sessão.
        if (R.Encerrou) {
            if (!Recusa)
                Recusa = R.Mensagem;
            continue;
        }
        FDona.ReceberResposta(R);
        // A janela (ou o gancho dos testes) pode ter cancelado: o resto da retirada é descartado.
        if (!FConsultando)
            return;
    }
    if (Recusa)
        TratarSessaoRecusada(*Recusa);
    else if (Fim)
        Terminar();
}

void TBuscaJanela::Terminar() {
    FConsultando = false;
    FCancelar->setEnabled(false);
    FDona.TerminarConsulta(FBusca && FBusca->Cancelada());
}

void TBuscaJanela::Cancelar(bool GuardarChegadas) {
    if (!FBusca || !FConsultando)
        return;
    FBusca->Cancelar();
    // O que já chegou e a janela ainda não retirou (a retirada é enfileirada) entra antes do fim; depois
    // do Cancelar nada mais chega. Desligada antes: um Cancelar vindo da janela aqui dentro não repete.
    FConsultando = false;
    if (GuardarChegadas)
        EntregarChegadas();
    Terminar();
}

void TBuscaJanela::EntregarChegadas() {
    for (TRespostaEstado& R : FBusca->Retirar())
        if (!R.Encerrou)
            FDona.ReceberResposta(R);
}

void TBuscaJanela::Interromper() {
    if (FBusca)
        FBusca->Cancelar();
}

void TBuscaJanela::TratarSessaoRecusada(const std::string& Mensagem) {
    // Um ponto só para as chaves todas: nada mais é pedido (os envios pararam na recusada), a mensagem
    // aparece uma vez e o novo acesso é oferecido uma vez. Com ele, só as que ainda faltam são pedidas de
    // novo. As que estavam em voo não são descartadas: as boas entram, com ou sem novo acesso.
    FConsultando = false;
    FCancelar->setEnabled(false);
    FStatus->setText(Qs(Mensagem));
    if (FSessaoTratada)
        return;
    FSessaoTratada = true;
    MostrarErro(FJanela, QStringLiteral("Consulta"), Qs(Mensagem));
    // O novo acesso só vem depois que as consultas em voo terminaram: nenhuma ainda com a sessão antiga
    // quando a nova é escrita. A janela segue pintando (e ocupada) enquanto isso.
    TBuscaEstados* Busca = FBusca.get();
    EsperarChamada(FJanela, [Busca] { Busca->Esperar(); });
    EntregarChegadas();
    if (!RecuperarSessao(FJanela))
        return;
    std::vector<std::string> Faltam = FDona.FaltamConsultar();
    FBusca.reset();
    FSessaoTratada = false;
    if (Faltam.empty()) {
        Terminar();
        return;
    }
    Iniciar(std::move(Faltam));
}
