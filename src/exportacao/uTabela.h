#pragma once
// Tabelas que saem do programa: o que as janelas mostram vira abas de células tipadas, e daqui saem a
// planilha XLSX, o CSV e os textos da área de transferência. Sem Qt: só dados e funções puras.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Como a coluna é escrita: o tipo decide se a célula é texto, número com formato ou data.
enum class TTipoColuna {
    Texto,       // códigos e descrições: sempre texto (zeros à esquerda ficam)
    Dinheiro,    // número com duas casas, R$ na planilha
    Percentual,  // número em pontos percentuais (45.3 é 45,3%)
    Coeficiente, // número com as casas da coluna
    Mes          // referência "aaaa-mm-01", data de verdade na planilha
};

struct TColuna {
    std::string Titulo;
    TTipoColuna Tipo = TTipoColuna::Texto;
    int Casas = 2; // casas decimais de Percentual e Coeficiente (Dinheiro tem sempre 2)
    // Só no papel: uma coluna de texto com números já escritos (o orçamento impresso) fica à direita.
    bool NumerosEmTexto = false;
};

// Uma célula: vazia (o serviço não mandou o valor), texto ou número. Numa coluna Mes vai o texto da
// referência; numa coluna de número, um texto é escrito como texto.
struct TCelula {
    enum class TGenero { Vazia, Texto, Numero };
    TGenero Genero = TGenero::Vazia;
    std::string Texto;
    double Numero = 0;

    static TCelula DeTexto(std::string Valor) { return {TGenero::Texto, std::move(Valor), 0}; }
    static TCelula DeNumero(double Valor) { return {TGenero::Numero, {}, Valor}; }
};

// Uma linha "rótulo: valor" do bloco de título (o total e a mão de obra de uma composição, por exemplo).
struct TCampo {
    std::string Rotulo;
    TTipoColuna Tipo = TTipoColuna::Texto;
    int Casas = 2;
    TCelula Valor;
    // Texto na coluna ao lado do valor (a UF de um preço, por exemplo); vazio: nada.
    std::string Complemento;
};

// Data e hora da exportação, dada por quem exporta (os testes fixam uma).
struct TDataHora {
    int Ano = 0, Mes = 0, Dia = 0, Hora = 0, Minuto = 0;
};

struct TBlocoTitulo {
    std::string Titulo;         // o quê: "Insumos", "Composição 87316 - ...", ...
    std::string Estado;         // como a janela mostra: "SP - São Paulo"
    std::string Regime;         // rótulo do regime: "Desonerado"
    std::string Referencia;     // "aaaa-mm-01"
    TDataHora Exportacao;       // Ano 0: sem linha de data
    std::vector<TCampo> Campos; // linhas próprias da janela, depois das comuns
};

struct TAba {
    std::string Nome;
    TBlocoTitulo Bloco;
    std::vector<TColuna> Colunas;
    std::vector<std::vector<TCelula>> Linhas; // linha mais curta que as colunas: o resto fica vazio
};

struct TPastaTrabalho {
    std::vector<TAba> Abas;
};

// Agora, na hora local do computador.
TDataHora DataHoraAgora();
// "05/04/2024 14:32".
std::string FormatarDataHora(const TDataHora& Momento);

// Linhas do bloco de título na ordem escrita: "Estado", "Regime", "Mês de referência", "Fonte" ("SINAPI"),
// "Exportado em" (só as que têm valor), depois os campos próprios. O título vai à parte, acima delas.
std::vector<TCampo> CamposDoBloco(const TBlocoTitulo& Bloco);

// Nomes de aba que o Excel aceita: sem []:*?/\, sem apóstrofo nas pontas, até 31 caracteres, não vazios e
// distintos sem considerar caixa ("Aba (2)" para o repetido). Um por aba, na ordem.
std::vector<std::string> NomesAbasValidos(const std::vector<TAba>& Abas);

// Largura de cada coluna em caracteres: o maior texto mostrado (título incluído), com folga, entre 8 e 60.
// Ao menos duas colunas: o bloco de título ocupa as duas primeiras (rótulo e valor).
std::vector<double> LargurasColunas(const TAba& Aba);

// ---- Textos que saem para outros programas ----
// Número brasileiro simples: vírgula decimal, sem milhar, sem "R$" ("1234,50"); percentual com "%"
// ("45,30%"), que a planilha em português lê como número; mês como data "01/03/2024".
std::string TextoSimplesCelula(const TColuna& Coluna, const TCelula& Celula);

// Neutraliza texto de fora que uma planilha tomaria por fórmula: o texto e cada linha dele (depois de CR ou
// LF) que, passados os brancos (espaço e tab), começa com "=", "+", "-" ou "@" ganham um apóstrofo no
// começo da linha; o texto que começa com tab ou CR também. Números que nós formatamos não passam por aqui.
// É a regra de todo texto que sai do programa: CSV, TSV, HTML e os códigos copiados.
std::string NeutralizarFormula(std::string_view Texto);

// CSV para o Excel no Brasil: BOM UTF-8, ";" entre campos, CRLF; todo campo de texto entre aspas (as de
// dentro dobradas, RFC 4180), números e datas sem; linha de títulos e depois as linhas (o bloco de título
// não entra: o CSV é só a tabela). Para quem o lê separando por ",", o texto depois de cada vírgula é
// neutralizado como o começo de uma linha.
std::string TextoCsv(const TAba& Aba);
// Área de transferência, linha de títulos primeiro: campos separados por tab, linhas por CRLF (tab e
// quebras de linha dentro de um campo viram espaço; um campo que começa com aspas vai entre aspas).
std::string TextoTsv(const TAba& Aba);
// Uma coluna só de textos de fora (os códigos copiados), um por linha com CRLF, cada um como campo TSV.
std::string TextoColunaTsv(const std::vector<std::string>& Textos);
// A mesma tabela em HTML, com os textos marcados como texto para o Excel (mso-number-format "\@").
std::string TextoHtml(const TAba& Aba);
