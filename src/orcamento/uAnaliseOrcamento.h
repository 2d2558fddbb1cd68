#pragma once
// Do orçamento para a curva ABC e para o reajuste: os registros simples que essas regras leem, tirados do
// modelo, e a cópia do orçamento numa base nova (o original nunca muda).

#include "orcamento/uCurvaAbc.h"
#include "orcamento/uOrcamento.h"
#include "orcamento/uPrecificacao.h"
#include "orcamento/uReajuste.h"

#include <map>
#include <string>
#include <vector>

// Os itens na ordem do orçamento com o preço que o orçamento soma: custo com BDI (PrecoComBdi).
std::vector<TItemAbc> ItensAbcComBdi(const TOrcamento& Orcamento);
// Os mesmos itens com o custo sem BDI (o preço da base): a entrada da curva de insumos.
std::vector<TItemAbc> ItensAbcCusto(const TOrcamento& Orcamento);

// Cada item com o preço com BDI daqui e o da base nova (o custo lido com o mesmo BDI). Precos e Falhas
// vêm pela chave de ChavePreco; uma chave que não está em nenhum dos dois não foi encontrada. A etapa é
// "1 - Fundações", o número "1.2".
std::vector<TItemReajuste> ItensReajuste(const TOrcamento& Orcamento,
                                         const std::map<std::string, TPrecoLido>& Precos,
                                         const std::map<std::string, std::string>& Falhas);

// Cópia com a base nova e os preços lidos nela: sem preço (nunca o antigo) quem não tem preço lá.
TOrcamento OrcamentoNaBase(const TOrcamento& Orcamento, const TBasePreco& Nova,
                           const std::map<std::string, TPrecoLido>& Precos);
