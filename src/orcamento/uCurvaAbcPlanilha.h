#pragma once
// A curva ABC e o reajuste como tabelas da exportação (TAba): a mesma tabela vai para a planilha, a
// cópia e a impressão. Números como números (dinheiro em R$, percentuais como percentuais); códigos
// como texto.

#include "exportacao/uTabela.h"
#include "orcamento/uCurvaAbc.h"
#include "orcamento/uReajuste.h"

#include <string>

inline constexpr const char* NomeAbaAbcServicos = "Curva ABC de serviços";
inline constexpr const char* NomeAbaAbcInsumos = "Curva ABC de insumos";

// Colunas "Posição", "Classe", "Código", "Descrição", "Unid.", "Quant.", "Preço unit. (R$)", "Total (R$)",
// "%", "% acumulado". As linhas da curva primeiro; depois as sem preço, com "Sem preço" na classe e preço,
// total e percentuais vazios. O bloco leva as faixas, o total, total e itens de cada classe e os sem preço.
TAba AbaCurvaAbc(const TCurvaAbc& Curva, const std::string& NomeAba, TBlocoTitulo Bloco);
TAba AbaCurvaAbcServicos(const TCurvaAbc& Curva, TBlocoTitulo Bloco);
TAba AbaCurvaAbcInsumos(const TCurvaAbc& Curva, TBlocoTitulo Bloco);

// "Classe" de uma linha: "A", "B", "C" ou "Sem preço".
std::string TextoClasseLinha(const TLinhaAbc& Linha, bool SemPreco);

// Reajuste: "Item", "Código", "Descrição", "Unid.", "Quant.", "Preço atual (R$)", "Preço novo (R$)",
// "Diferença (R$)", "Diferença (%)", "Total atual (R$)", "Total novo (R$)", "Observação" (a marca). O
// bloco leva as duas bases, os totais, a variação e os itens fora dos totais.
TAba AbaReajuste(const TReajuste& Reajuste, const std::string& BaseAtual, const std::string& BaseNova,
                 TBlocoTitulo Bloco);
// Uma linha por etapa: "Etapa", "Total atual (R$)", "Total novo (R$)", "Diferença (R$)", "Variação (%)",
// "Itens fora dos totais".
TAba AbaReajusteEtapas(const TReajuste& Reajuste, TBlocoTitulo Bloco);
