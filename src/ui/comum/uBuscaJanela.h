#pragma once
// A busca em lote (TBuscaEstados) ligada a uma janela: cada consulta leva a cópia da sessão tirada na
// thread da janela quando a busca começa, e as threads só agendam a leitura, que roda sempre na thread da
// janela. TBuscaJanela junta a isso o esqueleto das janelas que mostram as respostas ao chegar: a
// retirada, a sessão recusada (uma mensagem, um novo acesso, e então só o que falta), o Cancelar e o
// fechar no meio. Cada janela liga só o que é dela: o que fazer com uma resposta, com o fim e o que falta.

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

class TBuscaJanela {
public:
    // O que a janela liga, depois de criar os controles.
    struct TLigacao {
        QWidget* Janela = nullptr;
        QPushButton* Cancelar = nullptr; // ativo só enquanto a busca corre
        QLabel* Status = nullptr;
        QString TextoConsultando;
        // Uma resposta chegada (nunca a da sessão recusada), na thread da janela. Pode cancelar: o resto da
        // retirada é descartado.
        std::function<void(TRespostaEstado& Resposta)> Receber;
        // A busca acabou (Cancelada: pelo Cancelar); a marca de consultando e o botão já foram desligados.
        std::function<void(bool Cancelada)> Terminou;
        // Depois de um novo acesso: as chaves ainda sem resposta, que vão de novo ao serviço.
        std::function<std::vector<std::string>()> Faltam;
    };

    TBuscaJanela() = default;
    TBuscaJanela(const TBuscaJanela&) = delete;
    TBuscaJanela& operator=(const TBuscaJanela&) = delete;

    void Ligar(TLigacao Ligacao) { FLigacao = std::move(Ligacao); }
    // Começa a busca das Chaves com a Consulta (guardada para o que faltar depois de um novo acesso).
    void Comecar(TConsultaEstado Consulta, std::vector<std::string> Chaves);
    // Leva à janela as respostas chegadas (na thread da janela).
    void Receber();
    // O Cancelar: nenhum pedido novo sai e a busca termina como cancelada.
    void Cancelar();
    // Fechar no meio: nada novo sai, e o destrutor espera só as que já estão em voo.
    void Interromper();
    // Termina agora: a marca e o botão desligados, e o Terminou da janela.
    void Terminar();

    bool Comecou() const { return FComecou; }
    bool Consultando() const { return FConsultando; }
    std::size_t Enviadas() const { return FBusca ? FBusca->Enviadas() : 0; }

private:
    void Iniciar(std::vector<std::string> Chaves);
    void TratarSessaoRecusada(const std::string& Mensagem);

    TLigacao FLigacao;
    TConsultaEstado FConsulta;
    std::unique_ptr<TBuscaEstados> FBusca;
    bool FComecou = false;
    bool FConsultando = false;
    bool FSessaoTratada = false;
};
