#pragma once
// Regras da janela da curva ABC sem widget: as listas explodidas lidas das respostas, quais pedir ao
// serviço (as guardadas primeiro), o progresso e a geometria do gráfico de Pareto.

#include "app/uDominio.h"
#include "app/uGrafico.h"
#include "exportacao/uTabela.h"
#include "orcamento/uCurvaAbc.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Linhas de uma resposta de ConsultarComposicaoExplodida: "insumos" com "tipo", "codigo", "nome",
// "unidade", "quantidade" (o coeficiente) e "preco_unitario" (em centavos por CentavosDoServico; ausente,
// nulo, negativo ou ilegível: sem preço, nunca zero). Elementos que não são objeto ficam de fora. Falso com a
// mensagem quando falta o array ("A API não retornou a lista de insumos.") ou quando um coeficiente não é
// número ("A lista explodida da composição <código> tem um coeficiente ilegível."): sem o coeficiente a
// quantidade do insumo não existe.
bool ListaExplodidaDaResposta(const std::string& Composicao, const TJson& Resposta,
                              std::vector<TInsumoExplodidoAbc>& Lista, std::string& Mensagem);

// Códigos das composições dos itens, sem repetir, na ordem em que aparecem.
std::vector<std::string> ComposicoesDosItens(const std::vector<TItemAbc>& Itens);

// Resposta guardada (do cache) de uma composição; falso quando não há.
using TListaGuardada = std::function<bool(const std::string& Codigo, TJson& Resposta)>;

struct TPlanoListas {
    TListasExplodidas Prontas;      // lidas das respostas guardadas
    std::vector<std::string> Pedir; // sem resposta guardada que preste: vão ao serviço, nesta ordem
};
// As guardadas primeiro: só o que não está guardado (ou está guardado e não se lê) vai ao serviço.
TPlanoListas PlanejarListas(const std::vector<std::string>& Composicoes, const TListaGuardada& Guardada);

// "Listas explodidas: 3 de 10".
std::string TextoProgressoListas(std::size_t Recebidas, std::size_t Total);

// O regime que a lista explodida aceita: NAO_DESONERADO fica; qualquer outro vira DESONERADO (o serviço
// não explode sem encargos).
std::string RegimeDaExplodida(const std::string& Regime);

// ---- Textos da janela ----
// Célula da tabela como a grade mostra: dinheiro "R$ 1.234,56", percentual "52,10%", número com as casas
// da coluna ("1.234,5000"), texto como está; vazia dá vazio.
std::string TextoNaGrade(const TColuna& Coluna, const TCelula& Celula);
// "Classe A: 3 itens, R$ 500,00 (50,00%)   |   Classe B: ...   |   Classe C: ...   |   Total: R$ 1.000,00",
// e "   |   Sem preço: 2 itens, fora da curva" quando há.
std::string TextoResumoCurva(const TCurvaAbc& Curva);

// ---- Gráfico de Pareto ----
// Primitivas na ordem de desenho para uma caixa W × H: fundo branco, grade e rótulos de 0 a 100 % à
// esquerda, as fronteiras das faixas (linhas horizontais com "A | B" e "B | C" à direita), uma barra por
// linha da curva na altura do seu percentual (cor da classe), a linha do percentual acumulado com um
// ponto por item quando cabe, os eixos e a legenda no alto. Curva sem linhas: só um aviso.
std::vector<TPrimitiva> CalcularGraficoPareto(const TCurvaAbc& Curva, int W, int H,
                                              const TLarguraTexto& LarguraTexto);

// Cores do gráfico (a tabela pinta a coluna da classe com as mesmas).
TCorGrafico CorClasseAbc(TClasseAbc Classe);
