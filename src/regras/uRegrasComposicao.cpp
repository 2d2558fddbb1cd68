/*
 * Turns the JSON of a composition into the texts, rows, column widths and cell styles of its
 * display. A regime is chosen first, and the header and item builders read the price field it
 * names, so both must be given the same one. Separators arrive as a parameter and pass down to the
 * number formatters, which leaves the functions without shared state. Missing or unreadable
 * numbers count as zero here.
 */
#include "regras/uRegrasComposicao.h"

#include <algorithm>

namespace RegrasComposicao {

namespace {

// Quatro brancos, barra, quatro brancos (classificação e linhas de status).
constexpr const char* Separador4 = "    |    ";
// Cinco brancos, barra, cinco brancos (linha de detalhes).
constexpr const char* Separador5 = "     |     ";

} // namespace

// Returns a literal zero on failure, whatever the reader left in Valor, so sums and products can
// use the result unchecked. A real zero and a missing member look the same to the caller.
double LerNumeroJSON(const TJson& Objeto, std::string_view Membro) {
    double Valor = 0;
    if (!LerNumeroMembroJSON(Objeto, Membro, Valor))
        return 0;
    return Valor;
}

std::string FormatarMoeda(double Valor, const TSeparadores& Sep) {
    return "R$ " + FormatarNumero(Valor, 2, Sep.Milhar, Sep.Decimal);
}

std::string FormatarCoeficiente(double Valor, const TSeparadores& Sep) {
    return FormatarNumero(Valor, 4, Sep.Milhar, Sep.Decimal);
}

// No thousands separator is used: with a decimal comma, 1234.5 gives "1234,50".
std::string FormatarPercentual(double Valor, const TSeparadores& Sep) {
    return FormatarNumero(Valor, 2, "", Sep.Decimal);
}

std::string FormatarPreco(double Valor, const TSeparadores& Sep) {
    return FormatarNumero(Valor, 2, Sep.Milhar, Sep.Decimal);
}

// Only the first ten characters are checked, so a date followed by a time is still formatted. Text
// that is short or not a valid reference is returned whole, so the user sees what arrived.
std::string RotuloMes(std::string_view Data) {
    if (Data.size() < 10)
        return std::string(Data);
    const std::string_view Dez = Data.substr(0, 10);
    if (!ReferenciaValida(Dez))
        return std::string(Data);
    return FormatarReferencia(Dez);
}

TRegimeComposicao EscolherRegime(std::string_view Regime) {
    // The member names and the label travel together, which keeps the price, the labour percentage
    // and the text shown on the same regime.
    if (IgualSemCaixa(Regime, RegimeNaoDesonerado))
        return {"preco_naodesonerado", "percentual_mao_obra_naodesonerado", "Não desonerado"};
    // A janela não tem preço sem encargos: qualquer outro regime mostra o desonerado.
    return {"preco_desonerado", "percentual_mao_obra_desonerado", "Desonerado"};
}

// Returns one of the two constants and not the input, so a different letter case comes out in the
// constant's own spelling.
std::string RegimeDaExplodida(std::string_view Regime) {
    // O serviço só explode nos dois regimes com encargos.
    return IgualSemCaixa(Regime, RegimeNaoDesonerado) ? RegimeNaoDesonerado : RegimeDesonerado;
}

TCabecalhoComposicao MontarCabecalho(const TJson& Resposta, const TRegimeComposicao& Regime,
                                     const TSeparadores& Sep) {
    TCabecalhoComposicao C;
    C.Titulo = "COMPOSIÇÃO SINAPI " + LerTextoJSON(Resposta, "codigo");
    C.Descricao = LerTextoJSON(Resposta, "nome");
    C.Classificacao = "Grupo: " + LerTextoJSON(Resposta, "grupo") + Separador4 +
                      "Classe: " + LerTextoJSON(Resposta, "classe") + Separador4 +
                      "Unidade: " + LerTextoJSON(Resposta, "unidade");
    const double Preco = LerNumeroJSON(Resposta, Regime.CampoPreco);
    C.Preco = "Preço " + Regime.Rotulo + ": " + FormatarMoeda(Preco, Sep);
    const double Percentual = LerNumeroJSON(Resposta, Regime.CampoMaoObra);
    // The percentage is on a 0 to 100 scale: a price of 200 with 35 gives 70. A missing percentage
    // gives a labour cost of zero.
    const double CustoMaoObra = Preco * Percentual / 100;
    C.Detalhes = "ESTADO: " + LerTextoJSON(Resposta, "estado") + Separador5 +
                 "REFERÊNCIA: " + RotuloMes(LerTextoJSON(Resposta, "data_referencia")) + Separador5 +
                 "MÃO DE OBRA: " + FormatarPercentual(Percentual, Sep) + "% (" +
                 FormatarMoeda(CustoMaoObra, Sep) + ")";
    return C;
}

TItensComposicao MontarItens(const TJson& Resposta, const TRegimeComposicao& Regime,
                             const TSeparadores& Sep) {
    TItensComposicao R;
    const TJson* Itens = MembroArrayJSON(Resposta, "itens");
    if (Itens == nullptr) {
        R.Status = "A composição não possui itens analíticos.";
        return R;
    }
    // Says that the list was present, not that it has elements; an empty one leaves no rows and a
    // total of zero.
    R.TemItens = true;
    R.Linhas.reserve(Itens->size());
    for (const TJson& Item : *Itens) {
        // Custos calculados aqui, de quantidade e preço: nenhum membro de custo da resposta é lido.
        const double Quantidade = LerNumeroJSON(Item, "quantidade");
        const double Preco = LerNumeroJSON(Item, Regime.CampoPreco);
        const double Parcial = Quantidade * Preco;
        // Adds the unrounded products, so the total can differ from the sum of the cells shown:
        // two partials of 0.004 each show 0,00 while their total of 0.008 shows 0,01.
        R.Total += Parcial;
        R.Linhas.push_back({LerTextoJSON(Item, "tipo"), LerTextoJSON(Item, "codigo"),
                            LerTextoJSON(Item, "nome"), LerTextoJSON(Item, "unidade"),
                            FormatarCoeficiente(Quantidade, Sep), FormatarMoeda(Preco, Sep),
                            FormatarMoeda(Parcial, Sep)});
    }
    R.Status = "Itens: " + std::to_string(R.Linhas.size()) + Separador4 + "Total dos custos parciais (" +
               Regime.Rotulo + "): " + FormatarMoeda(R.Total, Sep);
    return R;
}

// Unlike MontarItens, this takes the line total from the response and multiplies nothing. The
// values fill TLinhaItens by position, so their order must follow its fields.
TLinhaItens LinhaExplodida(const TJson& Elemento, const TSeparadores& Sep) {
    return {LerTextoJSON(Elemento, "tipo"),
            LerTextoJSON(Elemento, "codigo"),
            LerTextoJSON(Elemento, "nome"),
            LerTextoJSON(Elemento, "unidade"),
            FormatarCoeficiente(LerNumeroJSON(Elemento, "quantidade"), Sep),
            FormatarMoeda(LerNumeroJSON(Elemento, "preco_unitario"), Sep),
            FormatarMoeda(LerNumeroJSON(Elemento, "valor_total"), Sep)};
}

// The total is given by the caller and only formatted here; it is not checked against the rows.
std::string StatusExplodida(std::size_t Quantidade, std::string_view Regime, double ValorTotal,
                            const TSeparadores& Sep) {
    return "Insumos: " + std::to_string(Quantidade) + Separador4 + "Custo total dos insumos (" +
           std::string(Regime) + "): " + FormatarMoeda(ValorTotal, Sep);
}

// Leaves out one pixel per column and one more: with seven columns, a client width of 808 leaves
// 800.
int LarguraUtilItens(int LarguraCliente) {
    return LarguraCliente - ColunasItens - 1;
}

// The listed shares add up to 0.84 and the last column takes the rest. For 800 usable pixels the
// widths are 80, 64, 272, 48, 96, 112 and 128. Because the last one is found by subtraction,
// rounding in the others never leaves a gap or an overflow in the total.
std::array<int, ColunasItens> CalcularLargurasItens(int LarguraCliente) {
    static constexpr std::array<double, ColunasItens - 1> Proporcoes = {0.10, 0.08, 0.34, 0.06, 0.12, 0.14};
    const double W = LarguraUtilItens(LarguraCliente);
    std::array<int, ColunasItens> L{};
    int Soma = 0;
    for (std::size_t I = 0; I < Proporcoes.size(); ++I) {
        L[I] = static_cast<int>(ArredondarPar(W * Proporcoes[I]));
        Soma += L[I];
    }
    L[ColunasItens - 1] = LarguraUtilItens(LarguraCliente) - Soma;
    return L;
}

// The flags decide whether a cell is blank, so a missing price is not shown as 0,00.
std::array<std::string, 3> LinhaHistorico(const THistoricoPreco& Ponto, const TSeparadores& Sep) {
    return {Ponto.Rotulo, Ponto.TemDesonerado ? FormatarPreco(Ponto.PrecoDesonerado, Sep) : std::string(),
            Ponto.TemNaoDesonerado ? FormatarPreco(Ponto.PrecoNaoDesonerado, Sep) : std::string()};
}

int AlturaGradeHistorico(std::size_t Pontos) {
    // One extra row for the header.
    const std::size_t Linhas = Pontos + 1;
    // Limite só para não estourar int com listas absurdas; na prática são no máximo 24 pontos.
    const std::size_t Altura = std::min<std::size_t>(Linhas, 1000000) * AlturaLinhaGrade + 4;
    // The height never goes below 220, so a short or empty history still gets a grid of usable
    // size.
    return std::max(220, static_cast<int>(Altura));
}

std::string TituloHistorico(std::size_t Pontos) {
    if (Pontos == 0)
        return "Não existem preços históricos para o período selecionado.";
    return "Histórico de preços | " + std::to_string(Pontos) + " referências";
}

// Row 0 is the header and returns at once, so its last column gets no special style. Other rows
// take a base style from the text of their first column.
TEstiloCelula EstiloCelula(std::string_view TextoColuna0, int Coluna, int Linha) {
    if (Linha == 0)
        return {{243, 238, 233}, {85, 68, 51}, true};
    TEstiloCelula E;
    if (IgualSemCaixa(TextoColuna0, "COMPOSICAO")) {
        E = {{252, 246, 240}, {112, 79, 48}, true};
    } else {
        // Stripes alternate by row number, with white on odd rows, so the first data row is white.
        E.Fundo = (Linha % 2 == 1) ? TCorCelula{255, 255, 255} : TCorCelula{252, 251, 250};
        E.Fonte = {51, 51, 51};
        E.Negrito = false;
    }
    // Must come after the base style: it replaces the font colour and weight but keeps the
    // background, so the last column still shows the row's stripe or highlight.
    if (Coluna == ColunasItens - 1) {
        E.Negrito = true;
        E.Fonte = {69, 95, 48};
    }
    return E;
}

} // namespace RegrasComposicao
