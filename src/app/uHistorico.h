#pragma once
// Pontos do histórico de preços (os mesmos nas duas janelas de detalhe) e as regras puras sobre eles.

#include "app/uDominio.h"

#include <string>
#include <vector>

struct THistoricoPreco {
    std::string Data;
    std::string Rotulo;
    bool TemDesonerado = false;
    bool TemNaoDesonerado = false;
    double PrecoDesonerado = 0;
    double PrecoNaoDesonerado = 0;
};

// Itens da lista de períodos: "Últimos 3 meses" .. "Últimos 24 meses".
const std::vector<std::string>& RotulosPeriodos();
// 0 -> "3m", 1 -> "6m", 2 -> "1y", 3 -> "2y"; nenhum ou outro -> "1y".
std::string CodigoPeriodo(int Posicao);

// Preço de um ponto: membro presente e não nulo, texto (string ou número) sem brancos nas pontas,
// convertido por LerNumero (valor finito). Falso e Valor 0 em qualquer outro caso.
bool LerPrecoJSON(const TJson& Objeto, std::string_view Membro, double& Valor);

// Lê o array "historico" (cada elemento que não é objeto vira um ponto vazio).
std::vector<THistoricoPreco> LerPontosHistorico(const TJson& Historico);

// Linha "Variação no período" da janela do insumo.
enum class TCorVariacao { Neutra, Alta, Baixa }; // 96,96,96 / 204,0,0 / 82,107,65
struct TVariacaoPeriodo {
    std::string Texto;
    TCorVariacao Cor = TCorVariacao::Neutra;
};
TVariacaoPeriodo CalcularVariacaoPeriodo(const std::vector<THistoricoPreco>& Pontos, std::string_view Regime);

// Larguras da grade do histórico (as duas janelas de detalhe): Largura = largura cliente da caixa de
// rolagem − 24, no mínimo 300; coluna 0 = Largura × 0,25 e coluna 1 = Largura × 0,375 em precisão simples,
// arredondadas meio-par; coluna 2 = o que sobra.
struct TLargurasHistorico {
    int Largura = 300;
    int Colunas[3] = {75, 112, 113};
};
TLargurasHistorico CalcularLargurasHistorico(int LarguraCliente);
