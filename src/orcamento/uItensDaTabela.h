#pragma once
// Os itens para o orçamento tirados das linhas selecionadas de uma grade, pela tabela que a cópia da
// grade já monta: código, descrição e unidade pelos títulos das colunas.

#include "exportacao/uTabela.h"
#include "orcamento/uOrcamento.h"

#include <optional>
#include <vector>

// Colunas "Código", "Descrição" (ou "Nome") e "Unidade" (ou "Un.", "Unid."). Sem TipoFixo, o tipo vem da
// coluna "Tipo" (um texto com "COMPOSI" é composição; o resto, insumo). Linhas sem código ficam de fora.
std::vector<TItemParaOrcamento> ItensDaTabela(const TAba& Aba, std::optional<TTipoItemOrcamento> TipoFixo);
