#pragma once
// Preços dos itens do orçamento na base dele: uma consulta por código (insumo ou composição), lida aqui,
// sem widget. Quem consulta é a janela (uma função passada a ela); aqui ficam as chaves, a leitura da
// resposta e a troca dos preços no orçamento.

#include "app/uDominio.h"
#include "orcamento/uOrcamento.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// Chave de uma consulta: "I:" ou "C:" e o código ("C:87316"); e o caminho de volta.
std::string ChavePreco(TTipoItemOrcamento Tipo, const std::string& Codigo);
bool LerChavePreco(const std::string& Chave, TTipoItemOrcamento& Tipo, std::string& Codigo);

// As chaves distintas dos itens do orçamento, na ordem em que aparecem.
std::vector<std::string> ChavesDoOrcamento(const TOrcamento& Orcamento);

struct TPrecoLido {
    bool Encontrado = false;      // o serviço trouxe o item
    std::optional<int64_t> Custo; // vazio: sem preço no regime da base
    std::string Descricao;
    std::string Unidade;
};

// Lê o preço do regime numa resposta: a do insumo (o item de mesmo código em "dados") ou a da composição
// (o próprio objeto).
TPrecoLido PrecoDaResposta(TTipoItemOrcamento Tipo, const std::string& Codigo, const std::string& Regime,
                           const TJson& Resposta);

// Põe os preços lidos nos itens cujas chaves estão em Precos, com a base dada; um item que o serviço não
// trouxe, ou sem preço no regime, fica sem preço (nunca zero). Descrição e unidade vazias são preenchidas.
void AplicarPrecos(TOrcamento& Orcamento, const std::map<std::string, TPrecoLido>& Precos,
                   const TBasePreco& Base);
