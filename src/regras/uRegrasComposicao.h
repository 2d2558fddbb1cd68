#pragma once
// Regras puras da janela de detalhe da composição: leitura dos membros, textos do cabeçalho e das grades,
// larguras das colunas e estilo das células. Sem widgets; os separadores regionais chegam como parâmetro.

#include "app/uDominio.h"
#include "app/uHistorico.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Num espaço próprio: a janela do insumo tem leitores e formatadores com os mesmos nomes e outras regras.
namespace RegrasComposicao {

// Separadores regionais do sistema (a janela passa os de QLocale()).
struct TSeparadores {
    std::string Milhar;
    std::string Decimal;
};

// Número de um membro: número JSON ou texto numérico com "." decimal; ausente, nulo ou ilegível dá 0.
double LerNumeroJSON(const TJson& Objeto, std::string_view Membro);

// "R$ " + "#,##0.00" com os separadores do sistema.
std::string FormatarMoeda(double Valor, const TSeparadores& Sep);
// "#,##0.0000" com os separadores do sistema, sem prefixo.
std::string FormatarCoeficiente(double Valor, const TSeparadores& Sep);
// "0.00": só o separador decimal do sistema.
std::string FormatarPercentual(double Valor, const TSeparadores& Sep);
// "#,##0.00" sem prefixo (preços da grade do histórico).
std::string FormatarPreco(double Valor, const TSeparadores& Sep);

// Rótulo do mês: como FormatarReferencia, mas aceita textos com 10 caracteres ou mais
// ("2024-03-01 00:00:00" dá "Março/2024"); qualquer outro texto volta igual.
std::string RotuloMes(std::string_view Data);

// Membros e rótulo do regime pedido pelo chamador: só NAO_DESONERADO (sem caixa) escolhe os não desonerados.
struct TRegimeComposicao {
    std::string CampoPreco;
    std::string CampoMaoObra;
    std::string Rotulo;
};
TRegimeComposicao EscolherRegime(std::string_view Regime);
// Regime da consulta explodida: "NAO_DESONERADO" ou "DESONERADO".
std::string RegimeDaExplodida(std::string_view Regime);

// Textos do cabeçalho a partir da resposta de ConsultarComposicao.
struct TCabecalhoComposicao {
    std::string Titulo;
    std::string Descricao;
    std::string Classificacao;
    std::string Preco;
    std::string Detalhes;
};
TCabecalhoComposicao MontarCabecalho(const TJson& Resposta, const TRegimeComposicao& Regime,
                                     const TSeparadores& Sep);

using TLinhaItens = std::array<std::string, 7>;

// Grade de itens: custo parcial = quantidade × preço do regime, somados na ordem dos itens.
struct TItensComposicao {
    bool TemItens = false; // "itens" presente e array
    std::vector<TLinhaItens> Linhas;
    double Total = 0;
    std::string Status;
};
TItensComposicao MontarItens(const TJson& Resposta, const TRegimeComposicao& Regime, const TSeparadores& Sep);

// Uma linha da grade explodida (os totais vêm do serviço).
TLinhaItens LinhaExplodida(const TJson& Elemento, const TSeparadores& Sep);
// "Insumos: n    |    Custo total dos insumos (REGIME): R$ ..." com o "valor_total" da resposta.
std::string StatusExplodida(std::size_t Quantidade, std::string_view Regime, double ValorTotal,
                            const TSeparadores& Sep);

// Colunas proporcionais das duas grades de itens: w = largura cliente − colunas − 1; as seis primeiras
// com 10, 8, 34, 6, 12 e 14 % de w (meio-par); a última com o resto.
inline constexpr int ColunasItens = 7;
int LarguraUtilItens(int LarguraCliente);
std::array<int, ColunasItens> CalcularLargurasItens(int LarguraCliente);

// Grade do histórico: rótulo e preços sem prefixo (vazio sem preço); altura mínima 220.
std::array<std::string, 3> LinhaHistorico(const THistoricoPreco& Ponto, const TSeparadores& Sep);
inline constexpr int AlturaLinhaGrade = 27;
int AlturaGradeHistorico(std::size_t Pontos);
// Título do histórico depois de uma carga bem-sucedida.
std::string TituloHistorico(std::size_t Pontos);

// Estilo de uma célula das grades de itens. Linha 0 é a linha de títulos; as de dados começam em 1.
struct TCorCelula {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    friend bool operator==(const TCorCelula&, const TCorCelula&) = default;
};
struct TEstiloCelula {
    TCorCelula Fundo;
    TCorCelula Fonte;
    bool Negrito = false;
    friend bool operator==(const TEstiloCelula&, const TEstiloCelula&) = default;
};
TEstiloCelula EstiloCelula(std::string_view TextoColuna0, int Coluna, int Linha);

} // namespace RegrasComposicao
