/*
 * Turns the answers for each state into table rows, sort orders, summary texts and a bar chart.
 * Each answer becomes a TLinhaComparacao, and the later steps read those rows without changing
 * them. Sorting yields indices into the rows, which the bar builder follows so that the chart
 * matches the table, and the chart function turns bars and median into drawing primitives. Prices
 * stay optional all the way, so a missing price is never taken for zero. The median, the summary
 * and the bars leave out "BR" and non-finite prices.
 */
#include "regras/uRegrasComparacao.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char* const UFNacional = "BR";

// An empty result keeps an unreadable price apart from a real zero, which would otherwise pull
// down the median and become the minimum.
std::optional<double> PrecoDoMembro(const TJson& Objeto, int Regime) {
    double Valor = 0;
    if (!LerNumeroMembroJSON(Objeto, CampoPrecoDoRegime(RegimeDaPosicao(Regime)), Valor))
        return std::nullopt;
    return Valor;
}

bool RegimeValido(int Regime) {
    return Regime >= 0 && Regime < QuantidadeRegimes;
}

// Single gate to the price array: a regime outside 0 to 2 or a row without an answer gives no
// price, so callers may pass either without checking first.
std::optional<double> PrecoDaLinha(const TLinhaComparacao& Linha, int Regime) {
    if (!Linha.Respondeu || !RegimeValido(Regime))
        return std::nullopt;
    return Linha.Precos[static_cast<std::size_t>(Regime)];
}

// Os valores na ponta das barras caem sobre a grade: todo texto do gráfico vai com fundo transparente.
void Escrever(TTela& Tela, int64_t X, int64_t Y, const std::string& Texto, TCorGrafico Cor) {
    Tela.CorFonte = Cor;
    Tela.Texto(X, Y, Texto);
}

// The drawing settings stay in Tela between calls, so colour and width are set each time and
// nothing carries over from the previous shape.
void Riscar(TTela& Tela, int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, TCorGrafico Cor, int Largura) {
    Tela.Caneta = Cor;
    Tela.Pincel = Cor;
    Tela.LarguraCaneta = Largura;
    Tela.Linha(X1, Y1, X2, Y2);
}

void Preencher(TTela& Tela, int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, TCorGrafico Cor) {
    Tela.Pincel = Cor;
    Tela.LarguraCaneta = 1;
    Tela.Preencher(X1, Y1, X2, Y2);
}

} // namespace

std::vector<std::string> UFsComparadas(TItemComparado Item) {
    std::vector<std::string> UFs;
    for (const std::string& Rotulo : RotulosEstados()) {
        const std::string UF = UFDoRotulo(Rotulo);
        if (UF == UFNacional && Item == TItemComparado::Composicao)
            continue;
        UFs.push_back(UF);
    }
    return UFs;
}

std::string NomeDoEstado(std::string_view UF) {
    const std::vector<std::string>& Rotulos = RotulosEstados();
    const int Posicao = PosicaoDaUF(Rotulos, UF);
    if (UF.size() != 2 || Posicao < 0)
        return {};
    // "BA - Bahia": o nome vem depois de " - ".
    const std::string& Rotulo = Rotulos[static_cast<std::size_t>(Posicao)];
    // "BA - " takes five bytes, so the name starts at index 5; a label with nothing after that
    // gives an empty name.
    return Rotulo.size() > 5 ? Rotulo.substr(5) : std::string();
}

// Each failure returns early with Respondeu still false and a message filled in, so a row has
// either a reason or a set of prices to read.
TLinhaComparacao LerRespostaEstado(TItemComparado Item, const std::string& UF, bool Sucesso,
                                   const TJson& Resposta, const std::string& Mensagem) {
    TLinhaComparacao L;
    L.UF = UF;
    L.NomeEstado = NomeDoEstado(UF);
    if (!Sucesso) {
        L.Mensagem = Mensagem;
        return L;
    }
    const TJson* Item_ = &Resposta;
    if (Item == TItemComparado::Insumo) {
        const TJson* Dados = MembroArrayJSON(Resposta, "dados");
        if (Dados == nullptr) {
            L.Mensagem = "A resposta da API não contém os dados do insumo.";
            return L;
        }
        // Must come before front(), which needs at least one element. It also gives "not found"
        // its own message, distinct from a malformed answer.
        if (Dados->empty()) {
            L.Mensagem = "O insumo não foi encontrado.";
            return L;
        }
        Item_ = &Dados->front();
    }
    if (!Item_->is_object()) {
        L.Mensagem = Item == TItemComparado::Insumo ? "A resposta da API não contém os dados do insumo."
                                                    : "Resposta inválida da API.";
        return L;
    }
    // Set even if no regime has a readable price: the state did answer, and its prices simply stay
    // empty.
    L.Respondeu = true;
    for (int R = 0; R < QuantidadeRegimes; ++R)
        L.Precos[static_cast<std::size_t>(R)] = PrecoDoMembro(*Item_, R);
    return L;
}

std::string TextoIndisponivel(const std::string& Mensagem) {
    return "Indisponível: " + Mensagem;
}

// The list is taken by value, so sorting leaves the caller's order alone. For 10, 12, 15 and 20
// the result is 6 + 7.5 = 13.5. NaN would break the ordering that std::sort relies on, so callers
// must filter it out, as MedianaDosEstados does.
std::optional<double> Mediana(std::vector<double> Valores) {
    if (Valores.empty())
        return std::nullopt;
    std::sort(Valores.begin(), Valores.end());
    const std::size_t N = Valores.size();
    if (N % 2 == 1)
        return Valores[N / 2];
    // Metade de cada um: a soma de dois preços enormes não estoura.
    return Valores[N / 2 - 1] / 2 + Valores[N / 2] / 2;
}

std::optional<double> MedianaDosEstados(const std::vector<TLinhaComparacao>& Linhas, int Regime) {
    std::vector<double> Valores;
    for (const TLinhaComparacao& L : Linhas)
        if (L.UF != UFNacional)
            if (const auto P = PrecoDaLinha(L, Regime); P && std::isfinite(*P))
                Valores.push_back(*P);
    return Mediana(std::move(Valores));
}

// A price of 15 against a median of 12 gives 25. The result is also empty when the division
// overflows or an input is not finite, so the text shows "-" instead of an infinite percentage.
std::optional<double> DiferencaMediana(std::optional<double> Preco, std::optional<double> Med) {
    if (!Preco || !Med || *Med == 0)
        return std::nullopt;
    const double D = (*Preco - *Med) / *Med * 100;
    if (!std::isfinite(D))
        return std::nullopt;
    return D;
}

std::string TextoDiferenca(std::optional<double> Diferenca) {
    if (!Diferenca)
        return "-";
    // Como a variação mensal ("+0.00;-0.00;0.00"), com milhar: uma diferença arredondada a zero vai sem
    // sinal.
    std::string Texto = FormatarNumero(*Diferenca, 2, ".", ",");
    // Compares the formatted text, not the number: 0.004 is above zero but rounds to "0,00" and
    // must not get a plus sign.
    if (Texto == "0,00" || Texto == "-0,00")
        return "0,00%";
    // Only the plus is added here; the minus already comes with the formatted number.
    return (*Diferenca > 0 ? "+" : "") + Texto + "%";
}

std::string TextoPreco(std::optional<double> Preco) {
    return Preco ? FormatarMoeda(*Preco) : std::string("-");
}

const std::vector<std::string>& TitulosComparacao() {
    static const std::vector<std::string> Titulos = {
        "UF", "Estado", "Desonerado", "Não desonerado", "Sem encargos", "Diferença à mediana"};
    return Titulos;
}

// A position other than 1 or 2 falls back to the first price column. OrdenarLinhas holds the
// reverse mapping, so the two must change together.
TColunaComparacao ColunaDoRegime(int Regime) {
    switch (Regime) {
    case 1:
        return TColunaComparacao::NaoDesonerado;
    case 2:
        return TColunaComparacao::SemEncargos;
    default:
        return TColunaComparacao::Desonerado;
    }
}

// Returns a permutation of row indices and leaves Linhas in place, so indices kept elsewhere, such
// as those in TResumoComparacao, stay valid after a new sort.
std::vector<std::size_t> OrdenarLinhas(const std::vector<TLinhaComparacao>& Linhas, TColunaComparacao Coluna,
                                       bool Crescente, int RegimeDiferenca) {
    std::vector<std::size_t> Ordem(Linhas.size());
    for (std::size_t I = 0; I < Ordem.size(); ++I)
        Ordem[I] = I;
    if (Coluna == TColunaComparacao::Estado) {
        // A lista de estados já está na ordem alfabética dos nomes (com a média nacional primeiro).
        auto Posicao = [&](std::size_t I) { return PosicaoDaUF(RotulosEstados(), Linhas[I].UF); };
        // Descending order swaps the operands instead of reversing the result; a reversal would
        // also turn tied rows around.
        std::stable_sort(Ordem.begin(), Ordem.end(), [&](std::size_t A, std::size_t B) {
            return Crescente ? Posicao(A) < Posicao(B) : Posicao(B) < Posicao(A);
        });
        return Ordem;
    }
    if (Coluna == TColunaComparacao::UF) {
        std::stable_sort(Ordem.begin(), Ordem.end(), [&](std::size_t A, std::size_t B) {
            return Crescente ? Linhas[A].UF < Linhas[B].UF : Linhas[B].UF < Linhas[A].UF;
        });
        return Ordem;
    }
    // The difference column sorts by the price itself: with one positive median for all rows, a
    // higher price means a higher difference, so the order is the same and no median is needed.
    int Regime = RegimeDiferenca;
    if (Coluna == TColunaComparacao::Desonerado)
        Regime = 0;
    else if (Coluna == TColunaComparacao::NaoDesonerado)
        Regime = 1;
    else if (Coluna == TColunaComparacao::SemEncargos)
        Regime = 2;
    auto Valor = [&](std::size_t I) {
        const auto P = PrecoDaLinha(Linhas[I], Regime);
        // Non-finite prices count as missing, because a NaN in the comparison would break the
        // strict ordering that the sort requires.
        return P && std::isfinite(*P) ? P : std::nullopt;
    };
    std::stable_sort(Ordem.begin(), Ordem.end(), [&](std::size_t A, std::size_t B) {
        const auto VA = Valor(A);
        const auto VB = Valor(B);
        // Decided before Crescente is looked at, which keeps rows without a value last in both
        // directions. Two such rows compare as equal and keep their order.
        if (!VA || !VB)
            return VA.has_value() && !VB.has_value();
        return Crescente ? *VA < *VB : *VB < *VA;
    });
    return Ordem;
}

// For prices 12, 10, 15 and 10 the minimum is row 1, the maximum row 2, the median 11 and the
// amplitude 1.5. The strict comparisons keep the first row on a tie.
TResumoComparacao ResumirComparacao(const std::vector<TLinhaComparacao>& Linhas, int Regime) {
    TResumoComparacao R;
    for (std::size_t I = 0; I < Linhas.size(); ++I) {
        if (Linhas[I].UF == UFNacional)
            continue;
        const auto P = PrecoDaLinha(Linhas[I], Regime);
        if (!P || !std::isfinite(*P))
            continue;
        if (!R.Tem || *P < R.PrecoMinimo) {
            R.Minimo = I;
            R.PrecoMinimo = *P;
        }
        if (!R.Tem || *P > R.PrecoMaximo) {
            R.Maximo = I;
            R.PrecoMaximo = *P;
        }
        // Set only after both comparisons, since the first priced row must seed minimum and
        // maximum alike; set earlier, the maximum would be compared with its initial zero.
        R.Tem = true;
    }
    if (!R.Tem)
        return R;
    // The median applies the same filters as the loop above, so once Tem is true there is a value
    // and the zero is not used.
    R.Mediana = MedianaDosEstados(Linhas, Regime).value_or(0);
    if (R.PrecoMinimo > 0 && std::isfinite(R.PrecoMaximo / R.PrecoMinimo))
        R.Amplitude = R.PrecoMaximo / R.PrecoMinimo;
    return R;
}

std::string TextoResumo(const TResumoComparacao& Resumo, const std::vector<TLinhaComparacao>& Linhas) {
    // The summary stores indices, not names, so it must be shown with the list it was made from;
    // an index past the end gives the "no price" text instead of a bad access.
    if (!Resumo.Tem || Resumo.Minimo >= Linhas.size() || Resumo.Maximo >= Linhas.size())
        return "Nenhum estado com preço neste regime.";
    const std::string Amplitude =
        Resumo.Amplitude ? FormatarNumero(*Resumo.Amplitude, 2, ".", ",") : std::string("-");
    return "Mínimo: " + FormatarMoeda(Resumo.PrecoMinimo) + " (" + Linhas[Resumo.Minimo].UF + ")   |   " +
           "Mediana: " + FormatarMoeda(Resumo.Mediana) +
           "   |   Máximo: " + FormatarMoeda(Resumo.PrecoMaximo) + " (" + Linhas[Resumo.Maximo].UF +
           ")   |   Amplitude (máx./mín.): " + Amplitude;
}

std::string TextoProgresso(std::size_t Recebidos, std::size_t Total) {
    return std::to_string(Recebidos) + " de " + std::to_string(Total);
}

// Follows Ordem, so bars appear in table order from top to bottom. Indices beyond the list are
// skipped.
std::vector<TBarraComparacao> BarrasDoRegime(const std::vector<TLinhaComparacao>& Linhas,
                                             const std::vector<std::size_t>& Ordem, int Regime,
                                             const std::string& UFDestaque) {
    std::vector<TBarraComparacao> Barras;
    for (std::size_t I : Ordem) {
        if (I >= Linhas.size() || Linhas[I].UF == UFNacional)
            continue;
        const auto P = PrecoDaLinha(Linhas[I], Regime);
        if (!P || !std::isfinite(*P))
            continue;
        Barras.push_back({Linhas[I].UF, *P, Linhas[I].UF == UFDestaque});
    }
    return Barras;
}

std::vector<TPrimitiva> CalcularGraficoComparacao(const std::vector<TBarraComparacao>& Barras,
                                                  std::optional<double> Med, int W, int H,
                                                  const TLarguraTexto& LarguraTexto) {
    constexpr TCorGrafico Barra = Paleta::Verde;
    constexpr TCorGrafico Destaque = Paleta::Azul;
    constexpr TCorGrafico CorMediana = Paleta::Vermelho;
    constexpr TCorGrafico CorValor = Paleta::TextoEscuro;
    // Without a measuring function every text counts as zero wide, so the layout still works but
    // reserves no room for labels. Negative measurements also become zero.
    auto Largura = [&LarguraTexto](const std::string& Texto) -> int64_t {
        return LarguraTexto ? std::max(0, LarguraTexto(Texto, 8)) : 0;
    };

    TTela Tela;
    Tela.TamanhoFonte = 8;
    Tela.FundoTransparente = true;
    Preencher(Tela, 0, 0, W, H, Paleta::Branco);
    if (Barras.empty()) {
        Escrever(Tela, 20, 40, "Não há preços para desenhar o gráfico.", TCorGrafico::Cinza());
        // Primitivas is a member of a local object, so a plain return would copy the list instead
        // of moving it.
        return std::move(Tela.Primitivas);
    }

    // Colunas dos rótulos à esquerda e dos valores à direita do tamanho do maior texto de cada uma.
    int64_t LarguraRotulos = 0;
    int64_t LarguraValores = 0;
    // The scale starts from the median so that its line stays inside the plot even when it exceeds
    // every bar.
    double Maximo = Med && std::isfinite(*Med) ? *Med : 0;
    for (const TBarraComparacao& B : Barras) {
        LarguraRotulos = std::max(LarguraRotulos, Largura(B.Rotulo));
        LarguraValores = std::max(LarguraValores, Largura(FormatarMoeda(B.Valor)));
        if (std::isfinite(B.Valor))
            Maximo = std::max(Maximo, B.Valor);
    }
    // Avoids dividing by zero in XDoValor when no value is positive; the bars then have no length.
    if (Maximo <= 0)
        Maximo = 1;
    // With W 600, H 400, labels 14 wide and values 60 wide, the plot runs from 32 to 525 across
    // and from 30 to 390 down, so PW is 493 and PH is 360.
    const int64_t L = 10 + LarguraRotulos + 8;
    const int64_t R = static_cast<int64_t>(W) - 15 - LarguraValores;
    const int64_t T = 30;
    const int64_t B = static_cast<int64_t>(H) - 10;
    const int64_t PW = R - L;
    const int64_t PH = B - T;
    // A box too small for the plot gets the background alone.
    if (PW <= 0 || PH <= 0)
        return std::move(Tela.Primitivas);

    // Posição horizontal de um valor na escala que começa em zero; negativos encostam no eixo.
    auto XDoValor = [&](double V, int64_t& X) {
        int64_t D = 0;
        // X is written only on success, so callers must test the result before using it.
        if (!ArredondarCoordenada(static_cast<double>(PW) * (std::max(0.0, V) / Maximo), D))
            return false;
        X = L + D;
        return true;
    };

    // Lines at 25, 50, 75 and 100% of the scale; the zero line is the axis, drawn after the bars.
    for (int J = 1; J <= 4; ++J) {
        int64_t D = 0;
        if (ArredondarCoordenada(static_cast<double>(J * PW) * 0.25, D))
            Riscar(Tela, L + D, T, L + D, B, Paleta::GradeGrafico, 1);
    }

    // With 27 bars in a height of 360 each slot is 13.33 high and each bar 9 thick, the first
    // starting 2 below the top. The limits keep crowded bars visible and a lone one at 24, centred
    // 168 down.
    const double Altura = static_cast<double>(PH) / static_cast<double>(Barras.size());
    int64_t Espessura = 1;
    ArredondarCoordenada(Altura * 0.7, Espessura);
    Espessura = std::clamp<int64_t>(Espessura, 1, 24);
    struct TTextoBarra {
        int64_t X, Y;
        std::string Texto;
        TCorGrafico Cor;
    };
    std::vector<TTextoBarra> Textos;
    for (std::size_t I = 0; I < Barras.size(); ++I) {
        int64_t Desloc = 0;
        int64_t X = L;
        // A bar that cannot be placed is dropped with both its texts. The others keep their slots,
        // since the offset depends on the index and not on what was drawn before.
        if (!ArredondarCoordenada(
                static_cast<double>(I) * Altura + (Altura - static_cast<double>(Espessura)) / 2, Desloc) ||
            !XDoValor(Barras[I].Valor, X))
            continue;
        const int64_t Y = T + Desloc;
        const int64_t Centro = Y + Espessura / 2;
        // A zero or negative price draws no rectangle, but its label and value still appear beside
        // the axis.
        if (X > L)
            Preencher(Tela, L, Y, X, Y + Espessura, Barras[I].Destaque ? Destaque : Barra);
        // Right-aligned against the axis: the widest label starts at 10, the left margin included
        // in L.
        Textos.push_back({L - 8 - Largura(Barras[I].Rotulo), Centro - 7, Barras[I].Rotulo,
                          Barras[I].Destaque ? Destaque : TCorGrafico::Cinza()});
        Textos.push_back({X + 5, Centro - 7, FormatarMoeda(Barras[I].Valor), CorValor});
    }
    Riscar(Tela, L, T, L, B, Paleta::EixoGrafico, 1);

    // A linha da mediana passa por baixo dos valores: um valor na ponta de uma barra não fica riscado.
    int64_t XMediana = 0;
    // XDoValor runs last, so it only sees a finite median, and a failed conversion suppresses both
    // the line and its label.
    const bool TemMediana = Med && std::isfinite(*Med) && XDoValor(*Med, XMediana);
    if (TemMediana)
        Riscar(Tela, XMediana, T - 6, XMediana, B, CorMediana, 2);
    for (const TTextoBarra& Tx : Textos)
        Escrever(Tela, Tx.X, Tx.Y, Tx.Texto, Tx.Cor);
    if (TemMediana) {
        const std::string Rotulo = "Mediana: " + FormatarMoeda(*Med);
        // Centrado na linha, sem sair da caixa; numa caixa mais estreita que ele, fica de fora.
        const auto XRotulo = DisporRotulosEixo({{XMediana, Largura(Rotulo)}}, 0, W, 0).front();
        if (XRotulo)
            Escrever(Tela, *XRotulo, 8, Rotulo, CorMediana);
    }
    return std::move(Tela.Primitivas);
}
