#pragma once
// Reajuste: o mesmo orçamento em outra base (outro mês, UF ou regime). Cada item com o preço daqui e o de
// lá, as diferenças e as marcas; os totais das duas bases somam só os itens que têm preço nas duas, para
// que a variação compare a mesma coisa. Sem Qt; dinheiro em centavos (o total do item é o TotalItem do
// orçamento).

#include "orcamento/uCurvaAbc.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TItemReajuste {
    std::string Etapa;  // nome da etapa do item; as etapas saem na ordem em que aparecem
    std::string Numero; // "1.2", como o orçamento numera
    std::string Codigo;
    TTipoItemAbc Tipo = TTipoItemAbc::Composicao;
    std::string Descricao;
    std::string Unidade;
    int64_t Quantidade = 0;            // EscalaQuantidade
    std::optional<int64_t> PrecoAtual; // centavos, na base do orçamento
    bool EncontradoNaNova = true;      // o código existe na base nova
    std::optional<int64_t> PrecoNovo;  // centavos, na base nova
    std::string FalhaNova; // a consulta na base nova falhou com esta mensagem (vazia: não falhou)
};

enum class TMarcaReajuste { Nenhuma, FalhaConsulta, NaoEncontrado, SemPrecoNova, SemPrecoAtual };
// "", "falha na consulta", "não encontrado", "sem preço na base nova", "sem preço na base atual".
std::string_view TextoMarcaReajuste(TMarcaReajuste Marca);

// A consulta de um código que a base não tem volta como falha ("Composição não encontrada: 87316."): a API
// não passa o status adiante, então o texto decide entre "não encontrado" e uma falha de verdade.
bool MensagemDeNaoEncontrado(std::string_view Mensagem);

struct TLinhaReajuste {
    TItemReajuste Item;
    TMarcaReajuste Marca = TMarcaReajuste::Nenhuma;
    std::optional<int64_t> TotalAtual; // quantidade × preço, arredondado como no orçamento
    std::optional<int64_t> TotalNovo;
    std::optional<int64_t> DiferencaUnitaria; // preço novo − atual (só com os dois preços)
    std::optional<int64_t> DiferencaTotal;    // total novo − total atual
    std::optional<int64_t> Variacao; // diferença / preço atual, centésimos de ponto; atual 0: nada
    bool NosTotais() const { return Marca == TMarcaReajuste::Nenhuma; }
};

struct TTotaisReajuste {
    std::size_t Itens = 0;         // itens que entram (preço nas duas bases)
    std::size_t ForaDosTotais = 0; // itens marcados
    int64_t TotalAtual = 0;        // só dos itens que entram
    int64_t TotalNovo = 0;
    int64_t Diferenca = 0;           // TotalNovo − TotalAtual
    std::optional<int64_t> Variacao; // Diferenca / TotalAtual, centésimos de ponto; TotalAtual 0: nada
};

struct TEtapaReajuste {
    std::string Etapa;
    TTotaisReajuste Totais;
};

struct TReajuste {
    std::vector<TLinhaReajuste> Linhas; // na ordem do orçamento
    TTotaisReajuste Geral;
    std::vector<TEtapaReajuste> Etapas;
};

// Cada item com seus totais, diferenças e a marca: a falha da consulta primeiro, depois "não encontrado",
// "sem preço na base nova" e "sem preço na base atual". Totais gerais e por etapa só com os itens sem marca;
// a diferença de cada total é a diferença dos totais já arredondados, então as linhas somam o total.
TReajuste CalcularReajuste(const std::vector<TItemReajuste>& Itens);
