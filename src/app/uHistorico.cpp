/*
 * Reads the price history from JSON into points and derives the period's variation line from them;
 * period codes and grid column widths are independent helpers. LerPontosHistorico calls
 * LerPrecoJSON once per series and stores its result in the Tem flags. Those flags, not a zero
 * price, tell whether a price exists, and CalcularVariacaoPeriodo consults them before reading
 * one. The functions keep no state between calls apart from the fixed label list.
 */
#include "app/uHistorico.h"

#include <cmath>
#include <cstdint>

const std::vector<std::string>& RotulosPeriodos() {
    // Built on the first call and alive until the program ends, so the returned reference stays
    // valid. The order must match the positions in CodigoPeriodo.
    static const std::vector<std::string> Rotulos = {"Últimos 3 meses", "Últimos 6 meses", "Últimos 12 meses",
                                                     "Últimos 24 meses"};
    return Rotulos;
}

std::string CodigoPeriodo(int Posicao) {
    switch (Posicao) {
    case 0:
        return "3m";
    case 1:
        return "6m";
    case 3:
        return "2y";
    default:
        return "1y";
    }
}

bool LerPrecoJSON(const TJson& Objeto, std::string_view Membro, double& Valor) {
    Valor = 0;
    if (!Objeto.is_object())
        return false;
    const auto It = Objeto.find(std::string(Membro));
    if (It == Objeto.end() || It->is_null())
        return false;
    // Número JSON e texto numérico valem igual; booleanos, arrays e objetos não são preço.
    std::string Texto;
    if (It->is_string())
        Texto = It->get_ref<const std::string&>();
    else if (It->is_number())
        Texto = TextoDoValorJSON(*It);
    else
        return false;
    Texto = Aparar(Texto);
    if (Texto.empty())
        return false;
    // Parsed into a local first, so a failed conversion cannot disturb the 0 already in Valor.
    double Lido = 0;
    // LerNumero só aceita valores finitos: "nan", "inf" e 1e400 não são preço.
    if (!LerNumero(Texto, Lido))
        return false;
    Valor = Lido;
    return true;
}

std::vector<THistoricoPreco> LerPontosHistorico(const TJson& Historico) {
    std::vector<THistoricoPreco> Pontos;
    if (!Historico.is_array())
        return Pontos;
    // There is one point per element, even for those skipped below, so positions match the array.
    // A skipped one keeps its flags false.
    Pontos.resize(Historico.size());
    std::size_t I = 0;
    for (const auto& Elemento : Historico) {
        THistoricoPreco& P = Pontos[I++];
        if (!Elemento.is_object())
            continue;
        P.Data = LerTextoJSON(Elemento, "data");
        // Needs Data already filled. Taking ten characters at position 0 is valid even for an
        // empty or shorter date.
        P.Rotulo = FormatarReferencia(std::string_view(P.Data).substr(0, 10));
        P.TemDesonerado = LerPrecoJSON(Elemento, "preco_desonerado", P.PrecoDesonerado);
        P.TemNaoDesonerado = LerPrecoJSON(Elemento, "preco_naodesonerado", P.PrecoNaoDesonerado);
    }
    return Pontos;
}

TVariacaoPeriodo CalcularVariacaoPeriodo(const std::vector<THistoricoPreco>& Pontos,
                                         std::string_view Regime) {
    TVariacaoPeriodo R;
    // Set beforehand, so the early returns that find no usable pair keep this text and the neutral
    // colour.
    R.Texto = "Variação no período: não disponível";
    if (Pontos.size() < 2)
        return R;

    bool NaoDesonerado = false;
    // An unrecognised regime falls through to the Desonerado series.
    if (IgualSemCaixa(Regime, RegimeNaoDesonerado)) {
        NaoDesonerado = true;
    } else if (IgualSemCaixa(Regime, RegimeSemEncargos)) {
        R.Texto = "Variação no período: não disponível para o regime sem encargos";
        return R;
    }
    const std::string Rotulo = NaoDesonerado ? "Não desonerado" : "Desonerado";

    // The size is never a valid index, so it marks "not found yet".
    const std::size_t Nenhum = Pontos.size();
    std::size_t Primeiro = Nenhum;
    std::size_t Ultimo = Nenhum;
    std::string ChavePrimeiro;
    std::string ChaveUltimo;
    for (std::size_t I = 0; I < Pontos.size(); ++I) {
        const THistoricoPreco& P = Pontos[I];
        const bool Tem = NaoDesonerado ? P.TemNaoDesonerado : P.TemDesonerado;
        const double Preco = NaoDesonerado ? P.PrecoNaoDesonerado : P.PrecoDesonerado;
        // Written as !(Preco > 0) to reject NaN along with zero and negatives; the first price is
        // the divisor further down.
        if (!Tem || !(Preco > 0) || !std::isfinite(Preco) || Aparar(P.Data).empty())
            continue;
        // Year-first dates such as "2024-03-01" sort as text in calendar order, so the points may
        // arrive in any order.
        const std::string Chave = P.Data.substr(0, 10);
        // Comparação estrita: em chaves iguais fica o ponto visto primeiro, nas duas pontas.
        if (Primeiro == Nenhum || Chave < ChavePrimeiro) {
            Primeiro = I;
            ChavePrimeiro = Chave;
        }
        if (Ultimo == Nenhum || Chave > ChaveUltimo) {
            Ultimo = I;
            ChaveUltimo = Chave;
        }
    }
    // The ends coincide when just one point is usable or when all usable ones share a date.
    if (Primeiro == Nenhum || Primeiro == Ultimo)
        return R;

    const double PrecoPrimeiro =
        NaoDesonerado ? Pontos[Primeiro].PrecoNaoDesonerado : Pontos[Primeiro].PrecoDesonerado;
    const double PrecoUltimo =
        NaoDesonerado ? Pontos[Ultimo].PrecoNaoDesonerado : Pontos[Ultimo].PrecoDesonerado;
    // From 100 to 110 this gives 10 / 100 × 100 = 10, a rise of 10%.
    const double P = (PrecoUltimo - PrecoPrimeiro) / PrecoPrimeiro * 100;
    // Preços extremos (1e-300 contra 1e308) estouram a razão: sem número, sem variação.
    if (!std::isfinite(P))
        return R;

    // The colour follows the sign of P before formatting.
    R.Cor = P > 0 ? TCorVariacao::Alta : (P < 0 ? TCorVariacao::Baixa : TCorVariacao::Neutra);
    R.Texto = "Variação no período (" + Rotulo + "): " + FormatarVariacao(P) + "%  |  " +
              FormatarMoeda(PrecoPrimeiro) + " \u2192 " + FormatarMoeda(PrecoUltimo) + "  |  " +
              FormatarReferencia(ChavePrimeiro) + " a " + FormatarReferencia(ChaveUltimo);
    return R;
}

TLargurasHistorico CalcularLargurasHistorico(int LarguraCliente) {
    TLargurasHistorico L;
    // Widened first, since subtracting 24 from a very negative int would overflow.
    int64_t W = static_cast<int64_t>(LarguraCliente) - 24;
    if (W < 300)
        W = 300;
    L.Largura = static_cast<int>(W);
    // Precisão simples de propósito: é a conta que a grade sempre fez.
    const float Wf = static_cast<float>(W);
    L.Colunas[0] = static_cast<int>(ArredondarPar(static_cast<double>(Wf * 0.25f)));
    L.Colunas[1] = static_cast<int>(ArredondarPar(static_cast<double>(Wf * 0.375f)));
    // The last column takes the remainder, so the three add up to W exactly. A client width of
    // 1000 gives W = 976 and columns of 244, 366 and 366; the minimum of 300 gives 75, 112 (from
    // 112.5) and 113.
    L.Colunas[2] = static_cast<int>(W - L.Colunas[0] - L.Colunas[1]);
    return L;
}
