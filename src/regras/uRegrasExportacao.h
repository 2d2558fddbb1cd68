#pragma once
// Tabelas que as janelas exportam, copiam e imprimem, montadas das respostas do serviço (e não do texto
// das células, que já vem com "R$" e separadores); busca de todas as páginas de uma consulta; tipo do
// arquivo pelo filtro ou pela extensão; a última pasta de exportação nas preferências. Sem widget.

#include "app/uHistorico.h"
#include "exportacao/uTabela.h"
#include "regras/uRegrasComparacao.h"
#include "regras/uRegrasPagina.h"
#include "regras/uRegrasPrincipal.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Acima disto a exportação pergunta antes de buscar todas as páginas.
inline constexpr int32_t LimiteLinhasSemPerguntar = 50000;

// Bloco de título comum: o estado como a lista mostra ("SP - São Paulo"), o rótulo do regime (código
// DESONERADO, NAO_DESONERADO ou SEM_ENCARGOS) e a referência "aaaa-mm-01" (outros textos ficam de fora).
TBlocoTitulo BlocoExportacao(std::string Titulo, const std::string& UF, const std::string& Regime,
                             const std::string& Referencia, const TDataHora& Momento);

// ---- Janela principal ----
// Colunas das grades com os tipos: código e textos como texto, preço em dinheiro, M.O. em percentual,
// referência como mês.
std::vector<TColuna> ColunasCatalogo(TTipoCatalogo Tipo);
// Células de um elemento de "dados" no regime dado; preço ou percentual ausente fica vazio.
std::vector<TCelula> CelulasCatalogo(TTipoCatalogo Tipo, const TJson& Linha, const std::string& Regime);
// "Insumos: pesquisa "x"" ou "Insumos: todos", com "(página P de N)" quando é só uma página de várias.
std::string TituloConsulta(TTipoCatalogo Tipo, const ConsultaPagina& Consulta, bool SoPaginaMostrada);
// Aba com os elementos de "dados" de todas as páginas dadas, na ordem.
TAba AbaCatalogo(TTipoCatalogo Tipo, const std::vector<TJson>& Paginas, const std::string& Regime,
                 TBlocoTitulo Bloco);

// Só as linhas dadas (índices da tabela, na ordem pedida); índices fora da tabela são ignorados.
TAba FiltrarLinhas(const TAba& Aba, const std::vector<int>& Linhas);
// Códigos das linhas dadas, um por linha com CRLF, como uma coluna do TSV (TextoColunaTsv): zeros à
// esquerda ficam, e o que uma planilha tomaria por fórmula é neutralizado.
std::string TextoCodigos(const TAba& Aba, std::size_t Coluna, const std::vector<int>& Linhas);

// Recados da área de situação depois de uma cópia: "1 linha copiada", "3 linhas copiadas" (códigos:
// "1 código copiado", "3 códigos copiados"); depois de uma exportação: "Exportado: <arquivo>".
std::string TextoCopiados(std::size_t Quantidade, bool Codigos);
std::string TextoExportado(const std::string& NomeArquivo);

// ---- Composição ----
// Cabeçalho e itens analíticos: coeficiente, preço unitário e custo parcial (quantidade × preço do
// regime, como a grade); no bloco, grupo, classe, unidade, preço, mão de obra e o total.
TAba AbaComposicao(const TJson& Resposta, const std::string& Regime, const TDataHora& Momento);
// Lista explodida, com o total do serviço ("valor_total") no bloco.
TAba AbaExplodida(const TJson& Resposta, const TJson& Composicao, const std::string& RegimeExplodida,
                  const TDataHora& Momento);
// Histórico de preços: referência, desonerado e não desonerado (sem preço: célula vazia).
TAba AbaHistorico(const std::vector<THistoricoPreco>& Pontos, std::string Titulo, const std::string& UF,
                  const TDataHora& Momento);

// ---- Insumo ----
// Uma linha com código, descrição, unidade, tipo, os três preços e a referência; no bloco, família,
// origem do preço e a descrição detalhada.
TAba AbaInsumo(const TJson& Resposta, const std::string& Regime, const TDataHora& Momento);

// ---- Comparação entre estados ----
// A comparação como a janela a mostra: o item, a UF da janela de origem, o regime (posição na lista), a
// referência, as linhas recebidas e a ordem da tabela (índices de Linhas).
struct TComparacaoMostrada {
    TItemComparado Item = TItemComparado::Insumo;
    std::string Codigo;
    std::string Nome; // vazio enquanto nenhum estado respondeu
    std::string Estado;
    int Regime = 0;
    std::string Referencia;
    std::vector<TLinhaComparacao> Linhas;
    std::vector<std::size_t> Ordem;
};
// Colunas da tabela: UF e estado como texto, os três preços em dinheiro, a diferença em percentual.
std::vector<TColuna> ColunasComparacao();
// Uma linha por estado, na ordem da tabela: UF, estado, os três preços e a diferença à mediana no regime
// (sem valor: célula vazia); um estado que não respondeu tem só UF, estado e "Indisponível: ...". No bloco,
// a mediana, o mínimo e o máximo.
TAba AbaComparacao(const TComparacaoMostrada& Comparacao, const TDataHora& Momento);
// Texto de uma célula na tabela da janela: preço "R$ 1.234,56", diferença "+12,35%" ("-" para os dois
// quando vazia), texto como está.
std::string TextoCelulaComparacao(std::size_t Coluna, const TCelula& Celula);

// ---- Todas as páginas ----
enum class TFimBusca { Completa, Cancelada, Falhou };
struct TTodasPaginas {
    TFimBusca Fim = TFimBusca::Completa;
    std::vector<TJson> Paginas;
    std::string Mensagem; // do serviço, quando falhou
};
// Páginas 1 a Consulta.TotalPaginas pela mesma política da paginação (ObterPagina: cache primeiro, e a
// página que vem do serviço fica guardada). AoAvancar(feitas, total) antes de cada página e uma vez no fim:
// falso cancela.
TTodasPaginas ObterTodasPaginas(TTipoCatalogo Tipo, ConsultaPagina Consulta,
                                const std::string& DataReferencia, int32_t Limite,
                                const TConsultaRemota& ConsultaRemota,
                                const std::function<bool(int32_t Feitas, int32_t Total)>& AoAvancar);

// ---- Arquivo ----
enum class TFormatoExportacao { Xlsx, Csv, Pdf };
// Filtros do diálogo, na ordem de TFormatoExportacao.
const std::vector<std::string>& FiltrosExportacao();
// Extensão digitada conhecida (sem caixa) vence; senão vale o filtro escolhido (posição em
// FiltrosExportacao, outra posição: XLSX) e a extensão dele é acrescentada ao caminho.
TFormatoExportacao FormatoDoArquivo(std::string& Caminho, int Filtro);
// Texto de uma célula no papel, como as janelas mostram: "R$ 1.234,50", "35,50%", "0,1250", "Março/2024".
std::string TextoImpressoCelula(const TColuna& Coluna, const TCelula& Celula);

// Nome de arquivo sugerido: só letras, dígitos, "-" e "_" (o resto vira "-").
std::string NomeArquivoSeguro(const std::string& Base);

// Última pasta usada, na seção própria "Exportacao" do arquivo de preferências (vazio: nenhuma).
std::string PastaExportacaoLembrada();
// Grava só a chave da pasta; as outras seções e linhas do arquivo ficam como estão. Lança no erro de E/S.
void LembrarPastaExportacao(const std::string& Pasta);
