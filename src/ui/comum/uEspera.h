#pragma once
// Espera de uma chamada bloqueante do núcleo sem congelar as janelas: a chamada roda numa thread de
// trabalho e a janela espera num laço local que pinta, roda temporizadores e entrega eventos postados,
// mas deixa a entrada do usuário para depois. O manipulador só continua com o resultado na mão, como
// se a chamada fosse síncrona.
//
// Enquanto espera, a janela fica ocupada:
// - um pedido de fechar é adiado: volta a ser feito depois que a última espera dela termina, então
//   nenhuma janela é destruída no meio da sua chamada;
// - cliques e teclas entregues direto a ela (ou a um controle dela) são descartados, então nada
//   começa uma segunda chamada no meio da primeira.
// O cache e as preferências continuam na thread da interface: só a chamada ao serviço vai para fora.

#include "api/uApiCliente.h"
#include "api/uTrabalhadores.h"
#include "regras/uChamadasJuntas.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// Marca a janela de Controle (a de topo que o contém) como ocupada enquanto existir.
class TJanelaOcupada {
public:
    explicit TJanelaOcupada(QWidget* Controle);
    ~TJanelaOcupada();
    TJanelaOcupada(const TJanelaOcupada&) = delete;
    TJanelaOcupada& operator=(const TJanelaOcupada&) = delete;

private:
    QWidget* FJanela;
    QPointer<QWidget> FViva;
};

// Verdadeiro enquanto a janela de topo de Controle espera uma chamada.
bool JanelaOcupada(const QWidget* Controle);

// Cursor de espera enquanto existir, para trabalho longo na própria thread da interface (paginar e
// desenhar o PDF de uma consulta grande, gravar uma planilha): sem ele, a janela parece travada.
class TCursorDeEspera {
public:
    TCursorDeEspera();
    ~TCursorDeEspera();
    TCursorDeEspera(const TCursorDeEspera&) = delete;
    TCursorDeEspera& operator=(const TCursorDeEspera&) = delete;
};

// O fim de uma espera: a thread de trabalho avisa, a da interface espera. Sem serviço, as chamadas falham em
// microssegundos: uma espera curta cedendo a CPU poupa adormecer a thread da interface e acordá-la logo
// depois; passado esse tempo, ela espera num laço local que pinta, roda temporizadores e entrega eventos
// postados, mas deixa a entrada do usuário para depois.
class TAvisoDeFim {
public:
    // Na thread de trabalho, uma vez, como último passo que toca o aviso.
    void Avisar();
    // Na thread da interface: volta depois do aviso.
    void Esperar();

private:
    enum : int { Acordada, Dormindo, Avisada };
    QEventLoop FLaco;
    std::atomic<int> FEstado{Acordada};
};

// Chamadas que vão para outras threads de dentro de uma chamada (as juntas de regras/uChamadasJuntas):
// cada uma leva uma cópia da sessão que a chamada de fora recebeu.
inline std::vector<std::function<void()>> ComSessaoDaChamada(std::vector<std::function<void()>> Chamadas) {
    const TSessao Copia = SessaoDaThread();
    for (auto& C : Chamadas)
        C = [Copia, C = std::move(C)] {
            const TSessaoDaChamada Uso(Copia);
            C();
        };
    return Chamadas;
}

// Roda as chamadas juntas nas threads de trabalho do processo (no máximo EmVoo ao mesmo tempo) e espera
// todas, como EsperarChamada: a janela fica ocupada, o laço local pinta, e cada chamada leva uma cópia da
// sessão tirada aqui. Direto da thread da interface para as de trabalho e de volta: sem uma thread no meio.
// EnquantoEspera roda aqui, na thread da interface, logo depois de as chamadas saírem (o que não depende
// delas, como ler o cache, não precisa esperar a volta).
void EsperarJuntas(QWidget* Controle, std::vector<std::function<void()>> Chamadas,
                   const std::function<void()>& EnquantoEspera = {}, int EmVoo = MaximoConsultasEmVoo);

// Roda Chamada numa thread de trabalho do processo e espera por ela; devolve o que ela devolver. A chamada
// pode capturar variáveis locais por referência: a espera só volta quando ela terminou de vez (nada dela
// toca mais esta pilha). Ela vê a sessão como estava ao começar (uma cópia tirada aqui, na thread da
// interface): um novo acesso não a muda no meio. As threads são reaproveitadas de uma espera para a outra
// e param antes das conexões na saída (api/uTrabalhadores).
template <typename FChamada>
auto EsperarChamada(QWidget* Controle, FChamada Chamada) -> std::invoke_result_t<FChamada&> {
    using TResultado = std::invoke_result_t<FChamada&>;
    using TGuardado = std::conditional_t<std::is_void_v<TResultado>, bool, std::optional<TResultado>>;
    TJanelaOcupada Ocupada(Controle);
    TAvisoDeFim Aviso;
    TGuardado Resultado{};
    std::exception_ptr Erro;
    TFimDaTarefa Fim;
    TTrabalhadores::DoProcesso().Rodar([&, Copia = Sessao] {
        try {
            const TSessaoDaChamada Uso(Copia);
            if constexpr (std::is_void_v<TResultado>)
                Chamada();
            else
                Resultado.emplace(Chamada());
        } catch (...) {
            Erro = std::current_exception();
        }
        Aviso.Avisar();
        Fim.Terminar();
    });
    Aviso.Esperar();
    Fim.Esperar();
    if (Erro)
        std::rethrow_exception(Erro);
    if constexpr (!std::is_void_v<TResultado>)
        return std::move(*Resultado);
}
