#pragma once
// Regras sem widget da janela de detalhe do insumo: escolha do regime, textos do cabeçalho e quebra de
// linhas.

#include "app/uHistorico.h"

#include <cstddef>
#include <string>
#include <string_view>

// Membros e rótulo escolhidos pelo regime vindo da janela principal (sem caixa ASCII).
struct TRegimeInsumo {
    std::string MembroPreco;    // "preco_desonerado", ...
    std::string Rotulo;         // "Desonerado", ...
    std::string MembroVariacao; // vazio: o regime não tem variação mensal
};
TRegimeInsumo EscolherRegimeInsumo(std::string_view Regime);

// Quebra em palavras (brancos, tabulações, CR e LF) e junta em linhas de até Largura bytes UTF-8,
// separadas por CR LF; uma palavra maior que a largura fica sozinha na linha, inteira.
std::string QuebrarTexto(std::string_view Texto, std::size_t Largura);

// Número de um membro: número JSON ou texto numérico; ausente, nulo ou ilegível dá 0.
double LerNumeroInsumoJSON(const TJson& Objeto, std::string_view Membro);

// "Representativo", "Representado" ou "Não informado".
std::string TextoRepresentatividade(const TJson& Insumo);
// "TIPO: ...    |    UNIDADE: ...    |    FAMÍLIA: ...    |    <representatividade>".
std::string TextoClassificacao(const TJson& Insumo);
// "Preço <rótulo>: R$ ...".
std::string TextoPrecoInsumo(const TJson& Insumo, const TRegimeInsumo& Regime);
// Linha "Variação mensal" com a cor (a mesma escala da variação do período).
TVariacaoPeriodo VariacaoMensalInsumo(const TJson& Insumo, const TRegimeInsumo& Regime);
// "ESTADO: ...     |     REFERÊNCIA: ...     |     ORIGEM DO PREÇO: ..." (estado do topo da resposta).
std::string TextoOrigemInsumo(const TJson& Resposta, const TJson& Insumo);
// Descrição detalhada, ou "Descrição detalhada não disponível." quando vazia ou só brancos.
std::string TextoDescricaoInsumo(const TJson& Insumo);
