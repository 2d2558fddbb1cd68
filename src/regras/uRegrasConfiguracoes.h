#pragma once
// Regras da janela de preferências que não dependem de widget: listas, posições e rótulos.

#include "app/uDominio.h"

#include <string>
#include <string_view>
#include <vector>

// Valor guardado quando nenhum mês fixo foi escolhido.
extern const char* const ReferenciaAutomatica; // "AUTOMATICA"

// "BR - Média nacional" e os 27 estados na ordem da lista principal.
const std::vector<std::string>& RotulosEstadosConfiguracoes();
// Primeira entrada cujos dois primeiros caracteres são a UF (exata); nenhuma dá 0.
int PosicaoEstadoConfiguracoes(std::string_view UF);
// Os dois primeiros caracteres da entrada na posição; fora da lista dá vazio.
std::string EstadoDaPosicaoConfiguracoes(int Posicao);

// "20 resultados", "50 resultados", "100 resultados".
const std::vector<std::string>& RotulosResultados();
// 1 -> 50, 2 -> 100, qualquer outra -> 20.
int ResultadosDaPosicao(int Posicao);
// 50 -> 1, 100 -> 2, qualquer outro -> 0.
int PosicaoDosResultados(int Resultados);

// "Insumos", "Composições".
const std::vector<std::string>& RotulosAbas();
// 1 -> "COMPOSICOES", qualquer outra -> "INSUMOS".
std::string AbaDaPosicao(int Posicao);
// "COMPOSICOES" -> 1 (exato), qualquer outro -> 0.
int PosicaoDaAba(std::string_view Aba);

// Uma entrada da lista de referências: o valor guardado e o rótulo mostrado.
struct TReferenciaLista {
    std::string Valor;
    std::string Rotulo;
};
// "2024-03-01" -> "março/2024"; vazio quando a data não é um mês de referência válido.
std::string RotuloReferenciaConfiguracoes(std::string_view Data);
// "Automática" primeiro, depois cada elemento válido do array, na ordem recebida; os inválidos
// (e tudo quando Referencias não é array) ficam de fora.
std::vector<TReferenciaLista> MontarListaReferencias(const TJson& Referencias);
// Valor na posição; sem seleção ou fora da lista dá "AUTOMATICA".
std::string ReferenciaDaPosicao(const std::vector<std::string>& Valores, int Posicao);
// Primeira posição com o valor exato; nenhuma dá 0.
int PosicaoDaReferencia(const std::vector<std::string>& Valores, std::string_view Referencia);
