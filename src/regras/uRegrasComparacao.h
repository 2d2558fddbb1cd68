#pragma once
// Comparação de um insumo ou de uma composição entre os estados, sem widget: quais UFs consultar, a
// leitura de cada resposta, mediana, diferença à mediana, ordem das linhas, resumo e a geometria do
// gráfico de barras horizontais.

#include "app/uDominio.h"
#include "app/uGrafico.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TItemComparado { Insumo, Composicao };

// Os três regimes, nas posições das listas ("Desonerado", "Não desonerado", "Sem encargos").
inline constexpr int QuantidadeRegimes = 3;

// Uma linha da comparação: um estado (ou "BR") com o que chegou dele.
struct TLinhaComparacao {
    std::string UF;
    std::string NomeEstado;
    bool Respondeu = false; // falso: Mensagem diz por quê
    std::string Mensagem;
    // Preço por posição de regime; vazio quando o serviço não mandou ou mandou um valor ilegível.
    std::array<std::optional<double>, QuantidadeRegimes> Precos;
};

// UFs consultadas, na ordem da lista de estados: os 27 estados e, só para insumos, "BR" primeiro
// (a composição não tem média nacional).
std::vector<std::string> UFsComparadas(TItemComparado Item);
// Nome do estado pelo rótulo da lista ("BA" -> "Bahia", "BR" -> "Brasil (Média nacional)"); vazio
// quando a UF não está na lista.
std::string NomeDoEstado(std::string_view UF);

// Lê a resposta de ConsultarInsumo (primeiro elemento de "dados") ou de ConsultarComposicao (o topo)
// para uma UF. Uma falha do serviço, uma resposta sem dados ou um insumo não encontrado dão uma linha
// sem resposta com a mensagem.
TLinhaComparacao LerRespostaEstado(TItemComparado Item, const std::string& UF, bool Sucesso,
                                   const TJson& Resposta, const std::string& Mensagem);
// "Indisponível: " + a mensagem.
std::string TextoIndisponivel(const std::string& Mensagem);

// Mediana: o valor do meio da lista ordenada, ou a média dos dois do meio; vazia sem valores.
std::optional<double> Mediana(std::vector<double> Valores);
// Mediana dos estados com preço no regime; a média nacional ("BR") não entra.
std::optional<double> MedianaDosEstados(const std::vector<TLinhaComparacao>& Linhas, int Regime);
// (Preço − mediana) / mediana × 100; vazia sem preço, sem mediana ou com mediana zero.
std::optional<double> DiferencaMediana(std::optional<double> Preco, std::optional<double> Mediana);
// "+12,35%", "-3,00%", "0,00%"; vazia dá "-".
std::string TextoDiferenca(std::optional<double> Diferenca);
// Texto de dinheiro de um preço; vazio dá "-".
std::string TextoPreco(std::optional<double> Preco);

// Colunas da tabela, na ordem em que aparecem.
enum class TColunaComparacao { UF, Estado, Desonerado, NaoDesonerado, SemEncargos, Diferenca };
inline constexpr int QuantidadeColunasComparacao = 6;
// "UF", "Estado", "Desonerado", "Não desonerado", "Sem encargos", "Diferença à mediana".
const std::vector<std::string>& TitulosComparacao();
// Coluna de preço de um regime (posição 0, 1 ou 2).
TColunaComparacao ColunaDoRegime(int Regime);

// Índices das linhas na ordem da coluna. Linhas sem valor na coluna (falha, sem preço) ficam sempre no
// fim, em qualquer sentido; empates seguem a ordem da lista. A diferença ordena como o preço do regime
// dado; o estado, pela posição na lista de estados (a ordem alfabética dos nomes).
std::vector<std::size_t> OrdenarLinhas(const std::vector<TLinhaComparacao>& Linhas, TColunaComparacao Coluna,
                                       bool Crescente, int RegimeDiferenca);

struct TResumoComparacao {
    bool Tem = false;       // algum estado tem preço no regime
    std::size_t Minimo = 0; // índice da linha do menor preço (o primeiro da lista, num empate)
    std::size_t Maximo = 0; // índice da linha do maior preço
    double PrecoMinimo = 0;
    double PrecoMaximo = 0;
    double Mediana = 0;
    std::optional<double> Amplitude; // máximo / mínimo; vazia com mínimo zero ou negativo
};
// Só os estados: "BR" não é mínimo nem máximo.
TResumoComparacao ResumirComparacao(const std::vector<TLinhaComparacao>& Linhas, int Regime);
// "Mínimo: R$ 10,00 (BA)   |   Mediana: R$ 12,00   |   Máximo: R$ 15,00 (SP)   |   Amplitude
// (máx./mín.): 1,50"; sem preço, "Nenhum estado com preço neste regime.".
std::string TextoResumo(const TResumoComparacao& Resumo, const std::vector<TLinhaComparacao>& Linhas);
// "N de Total".
std::string TextoProgresso(std::size_t Recebidos, std::size_t Total);

// ---- Gráfico de barras horizontais ----
struct TBarraComparacao {
    std::string Rotulo; // a UF
    double Valor = 0;
    bool Destaque = false; // o estado da janela de origem
};
// Barras dos estados com preço no regime, na ordem dada (a da tabela); "BR" fica fora.
std::vector<TBarraComparacao> BarrasDoRegime(const std::vector<TLinhaComparacao>& Linhas,
                                             const std::vector<std::size_t>& Ordem, int Regime,
                                             const std::string& UFDestaque);
// Primitivas na ordem de desenho para uma caixa W × H: fundo branco, grade vertical, uma barra por estado,
// o eixo, a mediana como linha vertical, a UF à esquerda e o valor na ponta de cada barra, e o valor da
// mediana no alto.
// A escala começa em zero. Textos de dinheiro do vocabulário (R$ 1.234,56).
std::vector<TPrimitiva> CalcularGraficoComparacao(const std::vector<TBarraComparacao>& Barras,
                                                  std::optional<double> Mediana, int W, int H,
                                                  const TLarguraTexto& LarguraTexto);
