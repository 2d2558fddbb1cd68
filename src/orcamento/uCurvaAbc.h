#pragma once
// Curva ABC do orçamento: para onde vai o dinheiro. Serviços (os itens do orçamento) e insumos (cada
// composição explodida, coeficientes vezes a quantidade do item, somados por código), por total
// decrescente, com percentual acumulado e classes A, B e C por faixas. Sem Qt e sem o modelo do
// orçamento: a entrada são registros simples (uAnaliseOrcamento.h os tira do modelo).
//
// Dinheiro em centavos inteiros; quantidades em inteiros de escala fixa. O total de um item é o do
// orçamento (TotalItem, uOrcamento.h); os arredondamentos próprios da curva têm nome aqui, e todos
// arredondam a metade para longe do zero (como o ARRED das planilhas).

#include "config/uIni.h"
#include "orcamento/uOrcamento.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- Escalas ----
// Quantidade de um item do orçamento: a do orçamento (EscalaQuantidade, 4 casas: 1,5 = 15000).
inline constexpr int CasasQuantidade = 4;
// Coeficiente de uma lista explodida e quantidade somada de um insumo: 10 casas. O serviço manda o
// coeficiente como número binário; 10 casas guardam com folga as 7 que o SINAPI publica e os produtos
// das sub-composições.
inline constexpr int64_t EscalaCoeficiente = 10000000000;
inline constexpr int CasasCoeficiente = 10;
// Percentuais em centésimos de ponto percentual (5000 = 50,00 %).
inline constexpr int64_t EscalaPercentual = 10000;

// ---- Arredondamentos da curva ----
// A × B / Divisor arredondado, exato em qualquer tamanho intermediário (Divisor > 0). Lança
// std::overflow_error quando o resultado não cabe em 64 bits.
int64_t MultiplicarDividirArredondando(int64_t A, int64_t B, int64_t Divisor);
// Quantidade de um item do orçamento (EscalaQuantidade) na escala dos coeficientes (exato).
int64_t QuantidadeNaEscalaCoeficiente(int64_t Quantidade);
// Quantidade de insumo que uma composição pede: coeficiente × quantidade da composição, os dois e o
// resultado em EscalaCoeficiente (arredondado a 10 casas).
int64_t QuantidadeInsumoDoItem(int64_t Coeficiente, int64_t QuantidadeComposicao);
// Total de um insumo: quantidade somada (EscalaCoeficiente) × preço em centavos, arredondado ao centavo.
int64_t TotalInsumoCentavos(int64_t QuantidadeInsumo, int64_t PrecoCentavos);
// Parte / Todo em centésimos de ponto percentual, arredondado; Todo zero dá nullopt.
std::optional<int64_t> PercentualCentesimos(int64_t Parte, int64_t Todo);

// ---- Números de fora ----
// Decimal com ponto ("1234.5", "-0.25"), sem milhar; mais casas que Casas são arredondadas. Vazio, texto
// que não é número ou valor que não cabe: nullopt.
std::optional<int64_t> LerDecimal(std::string_view Texto, int Casas);
// Número que veio do serviço (binário) na escala de Casas casas: pela menor escrita decimal que o
// representa, então 0.1 vira 1000 com 4 casas, não 999. Não finito ou grande demais: nullopt.
std::optional<int64_t> DecimalDeNumero(double Valor, int Casas);
// Valor de escala fixa como número, só para mostrar ou exportar (nunca somado de volta).
double NumeroDeDecimal(int64_t Valor, int Casas);
// Texto com ponto e sem zeros sobrando à direita, o inverso de LerDecimal: 12345000 com 4 casas dá
// "1234.5"; 5000 com 2 dá "50".
std::string TextoDecimalCurto(int64_t Valor, int Casas);
// Percentual em centésimos de ponto como o Brasil escreve, sem zeros sobrando: "50", "50,5", "-0,25".
std::string TextoPercentual(int64_t Centesimos);

// ---- Entrada ----
enum class TTipoItemAbc { Insumo, Composicao };

// Um item do orçamento.
struct TItemAbc {
    std::string Codigo;
    TTipoItemAbc Tipo = TTipoItemAbc::Composicao;
    std::string Descricao;
    std::string Unidade;
    int64_t Quantidade = 0;               // EscalaQuantidade
    std::optional<int64_t> PrecoCentavos; // preço unitário na base do orçamento; ausente: sem preço
};

// Uma linha da lista explodida de uma composição (por unidade da composição).
struct TInsumoExplodidoAbc {
    std::string Codigo;
    std::string Tipo; // como o serviço manda; "COMPOSICAO" é sub-composição que não veio explodida
    std::string Descricao;
    std::string Unidade;
    int64_t Coeficiente = 0; // EscalaCoeficiente
    std::optional<int64_t> PrecoCentavos;
};

// Listas explodidas por código de composição.
using TListasExplodidas = std::map<std::string, std::vector<TInsumoExplodidoAbc>, std::less<>>;

// ---- Faixas e classes ----
enum class TClasseAbc { A, B, C };

// Limites acumulados em centésimos de ponto percentual: A até LimiteA, B até LimiteB, C o resto.
struct TFaixasAbc {
    int64_t LimiteA = 5000;
    int64_t LimiteB = 8000;
    bool operator==(const TFaixasAbc&) const = default;
};
// 0 ≤ LimiteA ≤ LimiteB ≤ 100 %.
bool FaixasValidas(const TFaixasAbc& Faixas);
// "A", "B", "C".
std::string_view LetraClasse(TClasseAbc Classe);
// "A até 50 %, B até 80 %, C o resto".
std::string TextoFaixas(const TFaixasAbc& Faixas);
// Faixas nas preferências, seção "CurvaABC", chaves "LimiteA" e "LimiteB" em pontos percentuais com
// ponto decimal ("50", "80.5"). Ausentes, ilegíveis ou fora de ordem: o padrão (as duas juntas).
TFaixasAbc LerFaixasAbc(const TArquivoIni& Ini);
void GravarFaixasAbc(TArquivoIni& Ini, const TFaixasAbc& Faixas);
// As mesmas no arquivo de preferências do usuário; salvar lança std::runtime_error no erro de gravação
// (as outras seções ficam como estão).
TFaixasAbc CarregarFaixasAbc();
void SalvarFaixasAbc(const TFaixasAbc& Faixas);

// ---- Saída ----
struct TLinhaAbc {
    std::string Codigo;
    std::string Tipo; // serviços: "INSUMO" ou "COMPOSICAO"; insumos: o tipo da lista explodida
    std::string Descricao;
    std::string Unidade;
    int64_t Quantidade = 0; // na escala EscalaLinha
    int64_t EscalaLinha = EscalaQuantidade;
    std::optional<int64_t> PrecoCentavos;
    int64_t TotalCentavos = 0; // 0 nas linhas sem preço (que ficam fora das somas)
    int64_t Percentual = 0;    // do total geral, centésimos de ponto
    int64_t PercentualAcumulado = 0;
    TClasseAbc Classe = TClasseAbc::C;
};

struct TResumoClasseAbc {
    std::size_t Itens = 0;
    int64_t TotalCentavos = 0;
    int64_t Percentual = 0; // centésimos de ponto
};

struct TCurvaAbc {
    TFaixasAbc Faixas;
    std::vector<TLinhaAbc> Linhas;   // com preço, por total decrescente
    std::vector<TLinhaAbc> SemPreco; // à parte, na ordem em que aparecem; nunca contados como zero
    int64_t TotalCentavos = 0;       // soma das Linhas
    std::array<TResumoClasseAbc, 3> Classes{};
    // Insumos: composições do orçamento sem lista explodida (fora da curva, para a janela avisar).
    std::vector<std::string> ComposicoesSemLista;
};

// Serviços: itens de mesmo tipo e código viram uma linha (quantidades e totais somados; descrição e preço
// da primeira vez; os sem preço numa linha à parte), o total de cada item arredondado como no orçamento.
// Total decrescente; empates na ordem em que aparecem no orçamento. A classe é a faixa onde o item começa: o
// que cruza 50 % ainda é A, o que começa exatamente em 50 % já é B. Orçamento de total zero: percentuais
// zero, tudo C.
TCurvaAbc CurvaAbcServicos(const std::vector<TItemAbc>& Itens, const TFaixasAbc& Faixas);

// Insumos: cada composição pela sua lista explodida (sub-composição "COMPOSICAO" de uma lista é explodida
// pela lista dela quando veio; sem lista, ou num ciclo, fica como linha própria), cada insumo do orçamento
// com coeficiente 1; quantidades somadas por código em todo o orçamento e o total do insumo arredondado
// uma vez, no fim. O preço é o primeiro que aparecer para o código; insumo sem preço em lista nenhuma vai
// para SemPreco. Mesmas ordens e classes dos serviços.
// As duas lançam std::overflow_error quando uma conta não cabe em 64 bits (orçamento absurdo).
TCurvaAbc CurvaAbcInsumos(const std::vector<TItemAbc>& Itens, const TListasExplodidas& Listas,
                          const TFaixasAbc& Faixas);

// Ordena as Linhas (total decrescente, empates na ordem em que estão) e preenche total, percentuais,
// classes e resumo pelas Faixas da curva; as duas curvas terminam aqui.
void ClassificarAbc(TCurvaAbc& Curva);
