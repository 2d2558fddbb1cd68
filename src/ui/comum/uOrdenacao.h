#pragma once
// Ordenação das linhas mostradas de uma grade pelo clique no título da coluna: números e dinheiro
// pelo valor, códigos e textos pela colação portuguesa; o segundo clique inverte. Nunca consulta.

#include "regras/uRegrasNavegacao.h"

#include <functional>
#include <vector>

class QTableWidget;

// Liga a ordenação à grade; AposOrdenar roda depois de cada reordenação (p.ex. refazer as cores).
void InstalarOrdenacao(QTableWidget* Grade, std::vector<TTipoOrdenacao> Tipos,
                       std::function<void()> AposOrdenar = {});
// Linhas novas chegaram na ordem do serviço: tira o indicador e esquece a coluna escolhida.
void RestaurarOrdemServico(QTableWidget* Grade);
