#pragma once
// O orçamento: etapas e itens, e a aritmética do dinheiro em centavos inteiros. Cada ponto em que um
// valor é arredondado tem nome aqui e só aqui; nada de dinheiro passa por ponto flutuante binário.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Quantidades guardadas em décimos de milésimo (4 casas decimais): 1,5 é 15 000.
inline constexpr int64_t EscalaQuantidade = 10000;
// BDI em centésimos de ponto percentual: 22,12% é 2 212.
inline constexpr int64_t EscalaBdi = 10000;
// Os tetos da edição, que o arquivo lido também confere: quantidade 999.999.999,9999 e BDI de 1000%; e o
// custo unitário até R$ 8.000.000,00, com que o total do item (quantidade × custo com BDI) cabe em 64 bits.
inline constexpr int64_t MaximaQuantidade = 1'000'000'000LL * EscalaQuantidade - 1;
inline constexpr int64_t MaximoBdi = 1000 * 100;
inline constexpr int64_t MaximoCustoUnitario = 800'000'000;
static_assert((MaximaQuantidade / EscalaQuantidade + 1) *
                  (MaximoCustoUnitario / EscalaBdi * (EscalaBdi + MaximoBdi)) <=
              INT64_MAX);

enum class TTipoItemOrcamento { Insumo, Composicao };

// Onde o preço foi tirado: UF, regime e mês de referência ("aaaa-mm-01").
struct TBasePreco {
    std::string Estado;
    std::string Regime;
    std::string Referencia;
    bool operator==(const TBasePreco&) const = default;
};

// A base por extenso: "SP - São Paulo, Desonerado, Março/2024".
std::string TextoBasePreco(const TBasePreco& Base);

struct TItemOrcamento {
    std::string Codigo;
    TTipoItemOrcamento Tipo = TTipoItemOrcamento::Composicao;
    std::string Descricao;
    std::string Unidade;
    int64_t Quantidade = EscalaQuantidade; // em décimos de milésimo
    // Custo unitário sem BDI em centavos; vazio: sem preço na base (fica fora dos totais, nunca vale 0).
    std::optional<int64_t> Custo;
    TBasePreco Base; // base em que o custo foi tirado
    bool operator==(const TItemOrcamento&) const = default;
};

// Um item vindo de uma grade ou de uma janela de detalhe, antes de entrar no orçamento.
struct TItemParaOrcamento {
    TTipoItemOrcamento Tipo = TTipoItemOrcamento::Composicao;
    std::string Codigo;
    std::string Descricao;
    std::string Unidade;
};

struct TEtapaOrcamento {
    std::string Nome;
    std::vector<TItemOrcamento> Itens;
    bool operator==(const TEtapaOrcamento&) const = default;
};

struct TOrcamento {
    std::string Obra;
    TBasePreco Base;
    int64_t Bdi = 0; // centésimos de ponto percentual
    std::vector<TEtapaOrcamento> Etapas;
    bool operator==(const TOrcamento&) const = default;
};

// ---- Pontos de arredondamento (meio para longe do zero, como o ARREDONDAR da planilha) ----
// Preço unitário com BDI = custo × (1 + BDI), arredondado ao centavo.
int64_t PrecoComBdi(int64_t Custo, int64_t Bdi);
// Total do item = quantidade × preço unitário com BDI, arredondado ao centavo.
int64_t TotalItem(int64_t Quantidade, int64_t PrecoUnitario);
// Custo direto do item = quantidade × custo sem BDI, arredondado ao centavo.
int64_t CustoDiretoItem(int64_t Quantidade, int64_t Custo);

// Valores de uma linha da grade; os sem preço ficam vazios.
struct TValoresItem {
    bool TemPreco = false;
    int64_t Custo = 0;
    int64_t PrecoComBdi = 0;
    int64_t Total = 0;
    int64_t CustoDireto = 0;
};
TValoresItem ValoresItem(const TItemOrcamento& Item, int64_t Bdi);

struct TTotaisEtapa {
    int64_t Total = 0;       // soma dos totais dos itens com preço
    int64_t CustoDireto = 0; // soma dos custos diretos
    int SemPreco = 0;
};
struct TTotaisOrcamento {
    int64_t CustoDireto = 0;
    int64_t TotalComBdi = 0;
    int64_t ValorBdi = 0; // TotalComBdi − CustoDireto
    int SemPreco = 0;
    int Itens = 0;
    std::vector<TTotaisEtapa> Etapas;
};
// Totais de etapa e do orçamento: somas dos totais dos itens (os sem preço só contados).
TTotaisOrcamento CalcularTotais(const TOrcamento& Orcamento);
// Peso do valor no total, em pontos percentuais (não é dinheiro: só para mostrar); total 0 dá 0.
double Peso(int64_t Valor, int64_t Total);

// ---- Textos ----
// Número brasileiro de uma quantidade: "1.234,5"; "." só de milhar em grupos de 3, "," decimal, até 4
// casas, sem sinal. Falso com o motivo (para a dica do campo) quando não é uma quantidade.
bool LerQuantidadeBrasileira(std::string_view Texto, int64_t& Quantidade, std::string& Motivo);
// "1.234,5" (sem zeros à direita; inteiro sem vírgula).
std::string FormatarQuantidade(int64_t Quantidade);
// Texto decimal do arquivo: "1234.5"; e a leitura dele (ponto decimal, até Casas casas, sem milhar).
std::string TextoDecimal(int64_t Valor, int Casas);
bool LerTextoDecimal(std::string_view Texto, int Casas, int64_t& Valor);
// "1.234,56" (sem "R$").
std::string FormatarCentavos(int64_t Centavos);
// BDI "22,12" (duas casas, vírgula).
std::string FormatarBdi(int64_t Bdi);
// BDI em número brasileiro ("22,12", "25", "0,5"), de 0 a 1000%; falso quando não é um percentual.
bool LerBdiBrasileiro(std::string_view Texto, int64_t& Bdi);

// ---- Numeração e edição ----
// "1", "2", ... para etapas; "1.1", "1.2", ... para itens (posições a partir de 0).
std::string NumeroEtapa(std::size_t Etapa);
std::string NumeroItem(std::size_t Etapa, std::size_t Item);
// Move o item (Etapa, Item) uma posição para cima (Delta −1) ou para baixo (+1); no começo ou no fim de
// uma etapa passa para a vizinha (fim da anterior, começo da seguinte). Devolve a nova posição; falso
// quando não há para onde ir.
bool MoverItem(TOrcamento& Orcamento, std::size_t& Etapa, std::size_t& Item, int Delta);
bool MoverEtapa(TOrcamento& Orcamento, std::size_t& Etapa, int Delta);

// ---- BDI pela fórmula do TCU ----
// Parcelas em pontos percentuais (5 é 5%).
struct TParcelasBdi {
    double AdministracaoCentral = 0; // AC
    double Seguro = 0;               // S
    double Risco = 0;                // R
    double Garantia = 0;             // G
    double DespesasFinanceiras = 0;  // DF
    double Lucro = 0;                // L
    double Tributos = 0;             // I
};
// BDI = ((1 + AC + S + R + G) × (1 + DF) × (1 + L)) / (1 − I) − 1, em centésimos de ponto percentual
// (arredondado a duas casas do percentual). Falso quando os tributos chegam a 100% ou passam.
bool CalcularBdiTcu(const TParcelasBdi& Parcelas, int64_t& Bdi);

// Faixa de referência do BDI por tipo de obra (1º quartil, médio, 3º quartil), do TCU.
struct TFaixaBdi {
    std::string TipoObra;
    int64_t PrimeiroQuartil = 0;
    int64_t Medio = 0;
    int64_t TerceiroQuartil = 0;
};
const std::vector<TFaixaBdi>& FaixasBdiTcu();
// Aviso quando o BDI fica fora da faixa do tipo; vazio dentro dela (os extremos contam como dentro).
std::string AvisoFaixaBdi(const TFaixaBdi& Faixa, int64_t Bdi);

// ---- Linhas do sintético (a grade, a impressão e a planilha mostram as mesmas) ----
struct TLinhaSintetica {
    bool EhEtapa = false;
    std::size_t Etapa = 0;
    std::size_t Item = 0; // só nas linhas de item
    std::string Numero, Codigo, Banco, Descricao, Unidade, Quantidade, Custo, PrecoComBdi, Total, Peso;
    bool SemPreco = false;
};
// Etapa seguida dos seus itens, na ordem; sem preço mostra "sem preço" no total e nada nos preços.
std::vector<TLinhaSintetica> LinhasSinteticas(const TOrcamento& Orcamento);
inline constexpr const char* TextoSemPreco = "sem preço";

// ---- Preços que chegam do serviço ----
// O único ponto em que um preço do serviço (número JSON) vira centavos; falso quando não é um valor finito
// e não negativo.
bool CentavosDoServico(double Valor, int64_t& Centavos);
// Custo parcial de uma linha do analítico: coeficiente × preço unitário, ao centavo.
int64_t CustoParcialAnalitico(double Coeficiente, int64_t PrecoUnitario);
