#pragma once
// A busca em lote (TBuscaEstados) ligada a uma janela: cada consulta leva a cópia da sessão tirada na
// thread da janela quando a busca começa, e as threads só agendam a leitura, que roda sempre na thread da
// janela. TBuscaJanela junta a isso o esqueleto das janelas que mostram as respostas ao chegar: a
// retirada, a sessão recusada (uma mensagem, um novo acesso, e então só o que falta), o Cancelar e o
// fechar no meio. Cada janela diz só o que é dela (TJanelaDaBusca): o que fazer com uma resposta, com o
// fim e o que falta.

#include "regras/uRegrasBuscaEstados.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QObject;
class QPushButton;
class QWidget;

// A busca das Chaves com a Consulta: a sessão é copiada aqui e cada consulta a usa; Receber roda na thread
// de Janela, enfileirado, a cada aviso das threads; a sessão recusada faz parar os envios. Falta Iniciar.
std::unique_ptr<TBuscaEstados> NovaBuscaNaJanela(QObject* Janela, std::vector<std::string> Chaves,
                                                 TConsultaEstado Consulta, std::function<void()> Receber);

// O que é da janela na busca, chamado na thread dela.
class TJanelaDaBusca {
public:
    virtual ~TJanelaDaBusca() = default;
    // Uma resposta chegada (nunca a da sessão recusada). Pode cancelar: o resto da retirada é descartado.
    virtual void ReceberResposta(TRespostaEstado& Resposta) = 0;
    // A busca acabou (Cancelada: pelo Cancelar); a marca de consultando e o botão já foram desligados.
    virtual void TerminarConsulta(bool Cancelada) = 0;
    // Depois de um novo acesso: as chaves ainda sem resposta, que vão de novo ao serviço.
    virtual std::vector<std::string> FaltamConsultar() const = 0;
};

class TBuscaJanela {
public:
    // Janela: a dona das caixas de mensagem e a thread das respostas; Dona, o que é dela (a mesma janela).
    TBuscaJanela(QWidget* Janela, TJanelaDaBusca& Dona) : FJanela(Janela), FDona(Dona) {}
    TBuscaJanela(const TBuscaJanela&) = delete;
    TBuscaJanela& operator=(const TBuscaJanela&) = delete;

    // Depois de criar os controles: o Cancelar, ativo só enquanto a busca corre, e o status.
    void Ligar(QPushButton* Cancelar, QLabel* Status, QString TextoConsultando);
    // Começa a busca das Chaves com a Consulta (guardada para o que faltar depois de um novo acesso).
    void Comecar(TConsultaEstado Consulta, std::vector<std::string> Chaves);
    // O Cancelar: nenhum pedido novo sai e a busca termina como cancelada. GuardarChegadas: as respostas
    // que já chegaram e a janela ainda não retirou entram antes do fim; sem ele, ficam de fora.
    void Cancelar(bool GuardarChegadas = false);
    // Fechar no meio: nada novo sai, e o destrutor espera só as que já estão em voo.
    void Interromper();
    // Termina agora: a marca e o botão desligados, e o TerminarConsulta da janela.
    void Terminar();

    bool Comecou() const { return FComecou; }
    bool Consultando() const { return FConsultando; }
    std::size_t Enviadas() const { return FBusca ? FBusca->Enviadas() : 0; }

private:
    // Leva à janela as respostas chegadas (na thread da janela).
    void Receber();
    void Iniciar(std::vector<std::string> Chaves);
    void TratarSessaoRecusada(const std::string& Mensagem);
    // As respostas que chegaram e ainda não foram retiradas, menos as recusadas, entregues à janela.
    void EntregarChegadas();

    QWidget* const FJanela;
    TJanelaDaBusca& FDona;
    QPushButton* FCancelar = nullptr;
    QLabel* FStatus = nullptr;
    QString FTextoConsultando;
    TConsultaEstado FConsulta;
    std::unique_ptr<TBuscaEstados> FBusca;
    bool FComecou = false;
    bool FConsultando = false;
    bool FSessaoTratada = false;
};
