#pragma once
// Regras sem widget da leitura e da navegação: chaves de ordenação das colunas e limites da paginação.

#include "app/uDominio.h"

#include <optional>
#include <string>

// Como uma coluna se ordena: texto (colação portuguesa, feita pela janela), número ou mês de referência.
enum class TTipoOrdenacao { Texto, Numero, Mes };

// Valor de um número como a grade o mostra: "R$ 1.234,56", "1,234.56", "41,50", "0.1250", "-3,5%".
// Com os dois separadores, o último é o decimal; com um só, ele é decimal quando aparece uma vez.
// Vazio, "-" ou texto que não é número: nenhum valor.
std::optional<double> ValorNumerico(const std::string& Texto);
// Mês de referência como "Março/2024", "03/2024" ou "2024-03-01", em ano × 12 + mês; senão nenhum.
std::optional<int> ValorMes(const std::string& Texto);

// Maior "total_paginas" aceito de uma resposta: acima disso (ou abaixo de 0) a resposta é inválida.
inline constexpr long long MaximoTotalPaginas = 100000;
// Verdadeiro quando "total_paginas" falta, não é inteiro, ou está entre 0 e o máximo.
bool TotalPaginasAceitavel(const TJson& Resposta);

// ---- Janelas de detalhe abertas umas das outras ----
// O título com o código na barra: "Detalhamento do insumo SINAPI - 00370" (sem código: como está).
std::string TituloComCodigo(const std::string& Titulo, const std::string& Codigo);
