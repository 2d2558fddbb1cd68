#pragma once
// A planilha do orçamento: "Orçamento sintético" com as contas em fórmulas (e o valor calculado guardado
// junto, para qualquer leitor) e "Analítico" com os itens de cada composição na base do orçamento.

#include "app/uDominio.h"
#include "exportacao/uTabela.h"
#include "orcamento/uOrcamento.h"

#include <optional>
#include <string>
#include <vector>

struct TLinhaAnalitica {
    std::string Tipo, Codigo, Descricao, Unidade;
    double Coeficiente = 0;
    std::optional<int64_t> PrecoUnitario; // centavos
    std::optional<int64_t> Total;         // centavos
};

// Os itens de uma composição do orçamento; Carregada falso quando a consulta não os trouxe.
struct TAnaliticoComposicao {
    std::string Codigo;
    std::string Descricao;
    std::string Unidade;
    bool Carregada = false;
    std::vector<TLinhaAnalitica> Itens;
};

// Como o cabeçalho mostra a base ("SP - São Paulo", "Desonerado") e quando foi exportado.
struct TCabecalhoPlanilha {
    std::string RotuloEstado;
    std::string RotuloRegime;
    TDataHora Momento;
};

// Códigos das composições do orçamento, sem repetir, na ordem em que aparecem.
std::vector<std::string> ComposicoesDoOrcamento(const TOrcamento& Orcamento);

// Itens de uma resposta da consulta da composição: "itens" com "tipo", "codigo", "nome", "unidade",
// "quantidade" (o coeficiente) e o preço do regime; o custo parcial é coeficiente × preço, ao centavo.
TAnaliticoComposicao AnaliticoDaResposta(const std::string& Codigo, const std::string& Regime,
                                         const TJson& Resposta);

// Grava a planilha de forma atômica; falso com a mensagem ("Não foi possível gravar o arquivo ...").
// Extras: abas comuns acrescentadas depois do analítico (as da curva ABC, quando pedidas).
bool ExportarOrcamentoXlsx(const TOrcamento& Orcamento, const TCabecalhoPlanilha& Cabecalho,
                           const std::vector<TAnaliticoComposicao>& Analitico, const std::string& Arquivo,
                           std::string& Mensagem, const TPastaTrabalho& Extras = {});

// As mesmas tabelas como abas comuns, para a impressão: textos já formatados como a grade mostra, com os
// totais no fim do sintético.
TAba AbaSintetica(const TOrcamento& Orcamento, const TCabecalhoPlanilha& Cabecalho);
TAba AbaAnalitica(const std::vector<TAnaliticoComposicao>& Analitico);
