#pragma once
// Vocabulário do domínio e regras de formatação: funções puras, sem Qt e sem depender da localidade do
// processo.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

using TJson = nlohmann::ordered_json;

// ---- Texto ----
// Remove das duas pontas todo caractere de código 0 a 32 (brancos e controles).
std::string Aparar(std::string_view Texto);
// Compara ignorando só a caixa das letras ASCII.
bool IgualSemCaixa(std::string_view A, std::string_view B);
// Letras ASCII maiúsculas viram minúsculas; o resto fica.
std::string MinusculasAscii(std::string_view Texto);

// ---- Números (o único leitor de números do sistema) ----
// "." como separador decimal, sem separador de milhar, sem brancos; "nan", "inf" e valores
// que estouram (1e400) não são números. Verdadeiro só com um valor finito.
bool LerNumero(std::string_view Texto, double& Valor);
// Conversão de inteiro de 32 bits: sinal opcional, depois dígitos decimais ou um prefixo de base
// ("$", "x", "X", "0x", "0X" hexadecimal; "&" octal; "%" binário), nada mais.
bool LerInteiro32(std::string_view Texto, int32_t& Valor);
// Formata com Decimais casas (arredondamento meio-par sobre o valor decimal exato do double),
// separador de milhar opcional (SeparadorMilhar vazio: nenhum) e o separador decimal dado.
// Valores negativos levam "-" na frente; um valor não finito dá "-".
std::string FormatarNumero(double Valor, int Decimais, std::string_view SeparadorMilhar,
                           std::string_view SeparadorDecimal);
// "R$ #,##0.00" com "." de milhar e "," decimal, qualquer que seja a localidade.
std::string FormatarMoeda(double Valor);
// Padrão "+0.00;-0.00;0.00" com "," decimal: 2.5 -> "+2,50", -1.234 -> "-1,23", 0 -> "0,00".
std::string FormatarVariacao(double Valor);
// Arredondamento ao inteiro mais próximo, empates para o par (o Rnd das regras de desenho e de colunas).
int64_t ArredondarPar(double Valor);

// ---- Regimes ----
// Posição 0 "DESONERADO", 1 "NAO_DESONERADO", 2 "SEM_ENCARGOS".
extern const char* const RegimeDesonerado;    // "DESONERADO"
extern const char* const RegimeNaoDesonerado; // "NAO_DESONERADO"
extern const char* const RegimeSemEncargos;   // "SEM_ENCARGOS"
extern const char* const RegimeTodos;         // "TODOS"
// Rótulos na ordem das listas: "Desonerado", "Não desonerado", "Sem encargos".
const std::vector<std::string>& RotulosRegimes();
// 1 -> NAO_DESONERADO, 2 -> SEM_ENCARGOS, qualquer outro (inclusive -1) -> DESONERADO.
std::string RegimeDaPosicao(int Posicao);
// NAO_DESONERADO -> 1, SEM_ENCARGOS -> 2, qualquer outro texto -> 0 (comparação exata).
int PosicaoDoRegime(std::string_view Codigo);
// DESONERADO -> "preco_desonerado", NAO_DESONERADO -> "preco_naodesonerado", outro -> "preco_semencargos".
std::string CampoPrecoDoRegime(std::string_view Codigo);
// DESONERADO -> "percentual_mao_obra_desonerado", NAO_DESONERADO -> "..._naodesonerado", outro -> "".
std::string CampoMaoObraDoRegime(std::string_view Codigo);

// ---- Estados ----
// Os 28 rótulos, "BR - Brasil (Média nacional)" primeiro.
const std::vector<std::string>& RotulosEstados();
// Os dois primeiros caracteres do rótulo (vazio dá vazio).
std::string UFDoRotulo(std::string_view Rotulo);
// Primeira posição cujo rótulo começa com a UF; -1 quando nenhum.
int PosicaoDaUF(const std::vector<std::string>& Rotulos, std::string_view UF);

// ---- Mês de referência ----
// "Janeiro" .. "Dezembro" (Mes de 1 a 12); vazio fora disso.
std::string NomeMes(int Mes);
// Exatamente 10 caracteres, "-" na 5ª e 8ª, "01" no dia, ano inteiro, mês de 1 a 12.
bool ReferenciaValida(std::string_view Data);
// Lê ano e mês de uma referência válida.
bool LerReferencia(std::string_view Data, int& Ano, int& Mes);
// "2024-03-01" -> "Março/2024"; qualquer outro texto volta igual.
std::string FormatarReferencia(std::string_view Data);

// ---- Leitura de membros JSON ----
// Texto de um valor: string como está, inteiro em dígitos decimais, booleano "True"/"False",
// real na forma curta do leitor JSON, nulo vazio; arrays e objetos no texto JSON.
std::string TextoDoValorJSON(const TJson& Valor);
// Membro como texto: ausente ou nulo dá vazio (Objeto que não é objeto também).
std::string LerTextoJSON(const TJson& Objeto, std::string_view Membro);
// Membro como dinheiro: ausente ou nulo dá "-"; número ou texto numérico dá FormatarMoeda;
// qualquer outra coisa (texto não numérico, booleano, array, objeto) dá "-".
std::string LerMoedaJSON(const TJson& Objeto, std::string_view Membro);
// Membro que é array: nulo quando Objeto não é objeto, quando falta o membro ou quando ele não é array.
const TJson* MembroArrayJSON(const TJson& Objeto, std::string_view Membro);
// Número de um membro: número JSON ou texto numérico; verdadeiro só quando leu um valor finito.
bool LerNumeroMembroJSON(const TJson& Objeto, std::string_view Membro, double& Valor);
// Regra booleana do serviço: true, número diferente de zero, texto "true"/"false" em qualquer caixa
// ou número escrito como texto (zero é falso). Falso no retorno quando não dá para ler.
bool LerBooleanoJSON(const TJson& Valor, bool& Resultado);
