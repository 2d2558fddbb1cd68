#pragma once
// Chamadas das janelas ao serviço e o ponto único que trata a sessão recusada (HTTP 401).
//
// Uso numa janela: a chamada vai por EsperarServico, que diz se o serviço recusou a sessão; depois da
// mensagem de falha, RecuperarSessao pergunta se o usuário quer entrar de novo e, com um acesso novo,
// devolve verdadeiro para a janela repetir a operação que falhou.

#include "api/uApiCliente.h"
#include "ui/comum/uEspera.h"

#include <QObject>

#include <string>
#include <utility>

// Roda Chamada na espera da janela de Controle (ver EsperarChamada). Ao fim, SessaoRecusada diz se a
// última operação autorizada feita dentro dela recebeu 401; lido na própria thread de trabalho, porque
// a API guarda esse dado por thread.
template <typename FChamada> auto EsperarServico(QWidget* Controle, bool& SessaoRecusada, FChamada Chamada) {
    SessaoRecusada = false;
    return EsperarChamada(Controle, [&SessaoRecusada, Chamada = std::move(Chamada)]() mutable {
        auto Resultado = Chamada();
        SessaoRecusada = SessaoRecusadaNaUltimaOperacao();
        return Resultado;
    });
}

// Como a de cima; SemConexao diz, também lido na thread de trabalho, se a última operação falhou por não
// alcançar o serviço.
template <typename FChamada>
auto EsperarServico(QWidget* Controle, bool& SessaoRecusada, bool& SemConexao, FChamada Chamada) {
    SessaoRecusada = false;
    SemConexao = false;
    return EsperarChamada(Controle, [&SessaoRecusada, &SemConexao, Chamada = std::move(Chamada)]() mutable {
        auto Resultado = Chamada();
        SessaoRecusada = SessaoRecusadaNaUltimaOperacao();
        SemConexao = SemConexaoNaUltimaOperacao();
        return Resultado;
    });
}

// Avisos para quem mostra o estado da sessão (o rodapé da janela principal).
class TAvisosSessao : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // O serviço recusou a sessão: vale até um novo acesso bem-sucedido.
    void Expirou();
    // Um novo acesso trocou o token e o e-mail da sessão.
    void Renovada();
};

TAvisosSessao& AvisosSessao();

// O ponto único da sessão recusada, chamado depois da mensagem da operação que recebeu 401: avisa que a
// sessão expirou e pergunta "Sua sessão expirou. Deseja entrar novamente?". Com Sim mostra a janela de
// acesso de novo, com o e-mail da sessão preenchido. Verdadeiro só quando o acesso foi bem-sucedido (a
// sessão já tem o token e o e-mail novos): quem chamou repete a operação. Não, ou fechar o acesso,
// deixa tudo como está e devolve falso.
bool RecuperarSessao(QWidget* Pai);

// Carrega o período que a janela mostra. Um período trocado durante a espera (só por programa: a entrada
// do usuário fica para depois) é carregado em seguida, e a marca de carregado vale para o período
// mostrado; recusada por sessão expirada (Carregar devolve verdadeiro), a carga é refeita depois de um
// acesso novo.
template <typename FPeriodo, typename FCarregar>
void CarregarPeriodoMostrado(QWidget* Janela, FPeriodo PeriodoMostrado, FCarregar Carregar) {
    for (;;) {
        const std::string Periodo = PeriodoMostrado();
        if (Carregar(Periodo)) {
            if (!RecuperarSessao(Janela))
                return;
        } else if (Periodo == PeriodoMostrado()) {
            return;
        }
    }
}
