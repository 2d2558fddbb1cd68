#pragma once
// Regras da janela principal que não dependem de widget: chave do cache, textos das colunas,
// paginação, largura da descrição e cores das células.

#include "app/uDominio.h"

#include <cstdint>
#include <string>
#include <vector>

enum class TTipoCatalogo { Insumos, Composicoes };

// Estado de uma consulta paginada (uma para insumos, outra para composições).
struct ConsultaPagina {
    std::string Texto;            // texto aparado da pesquisa; vazio em "carregar todos"
    std::string UF;               // UF para a qual a consulta foi definida
    std::string Regime = "TODOS"; // sempre "TODOS": toda página traz os três regimes
    int32_t Pagina = 1;
    int32_t TotalPaginas = 0;
    int32_t TotalResultados = 0;
    bool Definida = false;
    bool Atualizando = false;
    bool PreenchendoPaginas = false;
};

// "INSUMO" ou "COMPOSICAO".
std::string TipoCache(TTipoCatalogo Tipo);
// texto|UF|referência|tamanho da página|página
std::string ChaveCache(const ConsultaPagina& Consulta, const std::string& DataReferencia, int32_t Limite);

// Títulos e larguras das colunas de cada grade.
const std::vector<std::string>& TitulosColunas(TTipoCatalogo Tipo);
const std::vector<int>& LargurasColunas(TTipoCatalogo Tipo);
// Coluna do mês de referência (pintada de cinza).
int ColunaReferencia(TTipoCatalogo Tipo);
inline constexpr int ColunaPreco = 4;

// Preço da linha no regime dado; vazio quando não há linha (Linha não é objeto).
std::string PrecoDoRegime(const TJson& Linha, const std::string& Regime);
// Textos das células de uma linha de "dados" no regime escolhido. Um elemento que não é objeto
// dá uma linha em branco (sem código, não abre detalhe).
std::vector<std::string> TextosLinha(TTipoCatalogo Tipo, const TJson& Linha, const std::string& Regime);

// Copia "pagina", "total_paginas" e "total_resultados" da resposta. Um membro ausente ou que não
// é inteiro de 32 bits mantém a página pedida e zera os totais.
void LerTotaisResposta(const TJson& Resposta, ConsultaPagina& Consulta);

// O que os controles de paginação devem mostrar.
struct TEstadoPaginacao {
    std::vector<std::string> Paginas; // "1" .. total de páginas, no máximo MaximoTotalPaginas
    int Selecionada = -1;             // posição na lista; -1 nenhuma
    bool ListaHabilitada = false;
    std::string Rotulo;
    bool AnteriorHabilitado = false;
    bool ProximaHabilitado = false;
};
TEstadoPaginacao CalcularPaginacao(const ConsultaPagina& Consulta);

// Largura da coluna da descrição: largura útil menos as outras colunas menos 24, nunca abaixo de 250.
int LarguraDescricao(int LarguraUtil, const std::vector<int>& Larguras);

// Cores de uma célula antes de desenhar. Linha conta como na grade com a linha de títulos:
// 0 são os títulos, 1 a primeira linha de dados.
struct TCor {
    int R = 0, G = 0, B = 0;
    bool operator==(const TCor&) const = default;
};
struct TAparenciaCelula {
    bool Alterar = false; // falso: fica o desenho padrão (seleção)
    TCor Fundo;
    TCor Texto;
    bool Negrito = false;
};
TAparenciaCelula AparenciaCelula(TTipoCatalogo Tipo, int Coluna, int Linha, bool Selecionada);
