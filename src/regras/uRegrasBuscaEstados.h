#pragma once
// Consulta de um item em vários estados ao mesmo tempo, sem widget: um punhado de threads simples tira
// as UFs de uma fila, chama a consulta remota (um parâmetro: a janela passa a da API, um teste passa a
// sua) e deixa cada resposta numa caixa de saída que a janela esvazia na thread dela.

#include "app/uDominio.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A forma de ConsultarInsumo/ConsultarComposicao com tudo fixo menos a UF.
using TConsultaEstado = std::function<bool(const std::string& UF, TJson& Json, std::string& Mensagem)>;

struct TRespostaEstado {
    std::size_t Indice = 0; // posição da UF na lista dada
    std::string UF;
    bool Sucesso = false;
    TJson Json;
    std::string Mensagem;
    bool Encerrou = false; // esta resposta fez parar os envios (ver Encerra)
};

// Sessão recusada pelo serviço (401) ou ausente: as outras consultas dariam o mesmo, então os envios param
// ali (o Encerra das janelas). Roda na thread da consulta, logo depois dela: a API guarda por thread se a
// última operação recebeu 401.
bool SessaoRecusadaNaResposta(const TRespostaEstado& Resposta);

// Pedidos abertos ao mesmo tempo, no máximo.
inline constexpr int MaximoConsultasEmVoo = 6;

class TBuscaEstados {
public:
    // AoMudar roda numa thread de consulta, fora da trava, depois de cada resposta guardada e quando a
    // última thread termina: a janela só agenda a leitura na thread dela. Uma resposta para a qual
    // Encerra dá verdadeiro (a sessão recusada, que os outros estados repetiriam) é guardada com
    // Encerrou e faz parar os envios ali mesmo, sem esperar a janela. Encerra roda na mesma thread da
    // consulta, logo depois dela (a API guarda por thread se a sessão foi recusada).
    TBuscaEstados(std::vector<std::string> UFs, TConsultaEstado Consulta, std::function<void()> AoMudar = {},
                  std::function<bool(const TRespostaEstado&)> Encerra = {}, int EmVoo = MaximoConsultasEmVoo);
    // Cancela e espera as consultas em voo (cada uma termina no tempo dela).
    ~TBuscaEstados();
    TBuscaEstados(const TBuscaEstados&) = delete;
    TBuscaEstados& operator=(const TBuscaEstados&) = delete;

    void Iniciar();
    // Nenhuma UF nova sai e o que ainda chegar é descartado; o que já estava na caixa de saída continua lá
    // para a próxima retirada.
    void Cancelar();
    // Respostas chegadas desde a última retirada, na ordem de chegada.
    std::vector<TRespostaEstado> Retirar();
    // Todas as threads acabaram: nada mais chega.
    bool Terminada() const;
    bool Cancelada() const;
    // UFs já entregues à consulta (enviadas ou em envio).
    std::size_t Enviadas() const;
    std::size_t Total() const { return FUFs.size(); }
    // Espera todas as threads.
    void Esperar();

private:
    void Trabalhar();

    const std::vector<std::string> FUFs;
    const TConsultaEstado FConsulta;
    const std::function<void()> FAoMudar;
    const std::function<bool(const TRespostaEstado&)> FEncerra;
    const int FEmVoo;

    mutable std::mutex FTrava;
    std::condition_variable FFim;
    std::size_t FProxima = 0;
    int FAtivas = 0;
    bool FIniciada = false;
    bool FCancelada = false;
    bool FEncerrada = false; // parou de enviar por uma resposta que encerra; as em voo ainda chegam
    std::vector<TRespostaEstado> FSaida;
    std::vector<std::thread> FThreads;
};
