/*
 * Turns price points and a box size into an ordered list of primitives, painting nothing itself.
 * CalcularGrafico lays down the white background, then passes one TTela to the variant chosen,
 * which finds the value range, pads it and maps index to x and price to y. TTela's pen, brush and
 * font fields are shared state that each call copies into its primitive, so they must be set
 * before drawing, and call order is painting order. Both variants draw their series with
 * DesenharSerie and place month labels with DisporRotulosEixo. A computed position that fails
 * ArredondarCoordenada removes just its own element.
 */
#include "app/uGrafico.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr TCorGrafico Branco = Paleta::Branco;
constexpr TCorGrafico VerdeSerie = Paleta::Verde;
constexpr TCorGrafico AzulInsumo = Paleta::Azul;
constexpr TCorGrafico AzulComposicao = Paleta::AzulComposicao;

// A × B / C com A × B estourando em double (preços perto de 1e308): a mesma razão na outra ordem.
double Proporcao(double A, double B, double C) {
    const double Produto = A * B;
    // With A = 400 and B = 1e306 the product overflows, yet for C = 2e306 the other order gives
    // 400 × 0.5 = 200. Multiplying first stays the normal path because the two orders may round
    // differently.
    if (std::isfinite(Produto))
        return Produto / C;
    return A * (B / C);
}

std::string Trecho(const std::string& Texto, std::size_t Inicio, std::size_t Tamanho) {
    // substr throws when the start is past the end, so a short date yields an empty piece: "2024"
    // ends up as the label "/2024".
    if (Inicio >= Texto.size())
        return {};
    return Texto.substr(Inicio, Tamanho);
}

// Minimo and Maximo mean something only while Tem is true; a plain 0 in them is not a price.
struct TFaixa {
    bool Tem = false;
    double Minimo = 0;
    double Maximo = 0;
};

// Both series feed one range, so they share a scale and can be compared by eye.
TFaixa FaixaDeValores(const std::vector<THistoricoPreco>& Pontos) {
    TFaixa F;
    auto Incluir = [&F](double V) {
        if (!std::isfinite(V))
            return;
        if (!F.Tem) {
            F.Tem = true;
            // The first finite value seeds both ends; otherwise the initial zeros would stretch
            // the range down to 0.
            F.Minimo = F.Maximo = V;
        } else if (V < F.Minimo) {
            F.Minimo = V;
        } else if (V > F.Maximo) {
            F.Maximo = V;
        }
    };
    for (const auto& P : Pontos) {
        if (P.TemDesonerado)
            Incluir(P.PrecoDesonerado);
        if (P.TemNaoDesonerado)
            Incluir(P.PrecoNaoDesonerado);
    }
    return F;
}

// Plot rectangle inside the box, in 64 bits so margin arithmetic cannot overflow an int. Y grows
// downwards, hence B − T. In a small box PW or PH may be zero or negative, and both callers stop
// there.
struct TArea {
    int64_t L, R, T, B;
    int64_t PW() const { return R - L; }
    int64_t PH() const { return B - T; }
};

// Uma série: linha partida onde falta preço (ou onde a conta não cabe) e um círculo cheio por ponto.
template <typename FPosicao>
void DesenharSerie(TTela& Tela, const std::vector<THistoricoPreco>& Pontos, bool NaoDesonerado,
                   TCorGrafico Cor, FPosicao Posicao) {
    Tela.LarguraCaneta = 2;
    Tela.Caneta = Cor;
    // Pen and brush get the same colour so the circles come out solid. Neither is restored on
    // leaving: later text carries this colour as CorFundo.
    Tela.Pincel = Cor;
    bool AnteriorDesenhado = false;
    int64_t XAnt = 0;
    int64_t YAnt = 0;
    for (std::size_t I = 0; I < Pontos.size(); ++I) {
        const bool Tem = NaoDesonerado ? Pontos[I].TemNaoDesonerado : Pontos[I].TemDesonerado;
        const double Preco = NaoDesonerado ? Pontos[I].PrecoNaoDesonerado : Pontos[I].PrecoDesonerado;
        int64_t X = 0;
        int64_t Y = 0;
        // The order of the tests matters: Posicao sees only finite prices, and X and Y are used
        // only after it succeeds. A failure also breaks the line: with prices at points 0, 1 and
        // 3, a line joins 0 and 1, and 3 is a lone circle.
        if (!Tem || !std::isfinite(Preco) || !Posicao(I, Preco, X, Y)) {
            AnteriorDesenhado = false;
            continue;
        }
        if (AnteriorDesenhado)
            Tela.Linha(XAnt, YAnt, X, Y);
        // From X − 3 up to X + 4 there are seven pixels, which leaves X in the middle.
        Tela.Elipse(X - 3, Y - 3, X + 4, Y + 4);
        AnteriorDesenhado = true;
        XAnt = X;
        YAnt = Y;
    }
}

// Separação mínima entre dois rótulos de mês vizinhos.
constexpr int64_t FolgaRotulos = 4;

// Rótulos de mês (centro, texto) na altura Y, inteiros dentro da caixa de largura W.
void EscreverRotulosEixo(TTela& Tela, const std::vector<std::pair<int64_t, std::string>>& Meses, int64_t Y,
                         int64_t W) {
    // Widths are measured at the current TamanhoFonte, so the caller must set it first. Medidas
    // and Posicoes keep the indices of Meses.
    std::vector<TRotuloEixo> Medidas;
    for (const auto& [Centro, Texto] : Meses)
        Medidas.push_back({Centro, Tela.Largura(Texto)});
    const auto Posicoes = DisporRotulosEixo(Medidas, 0, W, FolgaRotulos);
    for (std::size_t I = 0; I < Meses.size(); ++I)
        if (Posicoes[I])
            Tela.Texto(*Posicoes[I], Y, Meses[I].second);
}

void GraficoInsumo(TTela& Tela, const std::vector<THistoricoPreco>& Pontos, int64_t W, int64_t H,
                   std::string_view SepMilhar, std::string_view SepDecimal) {
    // A 500 × 300 box gives x from 75 to 475 and y from 40 to 255, so PW = 400 and PH = 215. Up to
    // 100 wide or 85 high, only the background remains.
    const TArea A{75, W - 25, 40, H - 45};
    const int64_t PW = A.PW();
    const int64_t PH = A.PH();
    if (PW <= 0 || PH <= 0)
        return;
    const int64_t N = static_cast<int64_t>(Pontos.size());
    TFaixa F = FaixaDeValores(Pontos);

    Tela.TamanhoFonte = 8;
    Tela.CorFonte = TCorGrafico::Cinza();
    if (!F.Tem) {
        Tela.Texto(A.L, A.T + 35, "Não há valores disponíveis para desenhar o gráfico.");
        return;
    }

    double Minimo = F.Minimo;
    double Maximo = F.Maximo;
    // Nearly equal prices would give a scale close to zero, so a flat 10 becomes 9 to 11 and sits
    // mid-height. Otherwise 10% is added at each end: 10 to 20 becomes 9 to 21, and S = 12.
    if (std::fabs(Maximo - Minimo) < 0.01) {
        Minimo -= 1;
        Maximo += 1;
    } else {
        const double D = Maximo - Minimo;
        Minimo -= 0.1 * D;
        Maximo += 0.1 * D;
    }
    const double S = Maximo - Minimo;

    Tela.LarguraCaneta = 1;
    Tela.Caneta = Paleta::GradeGrafico;
    for (int J = 0; J <= 4; ++J) {
        int64_t Desloc = 0;
        if (!ArredondarCoordenada(static_cast<double>(J * PH) * 0.25, Desloc))
            continue;
        const int64_t Y = A.T + Desloc;
        Tela.Linha(A.L, Y, A.R, Y);
        const double V = Maximo - J * S * 0.25;
        // Without a finite value the grid line stays and only its label is skipped.
        if (!std::isfinite(V))
            continue;
        const std::string Rotulo = "R$ " + FormatarNumero(V, 2, SepMilhar, SepDecimal);
        // Um valor largo demais para a margem encosta na borda esquerda em vez de sair da caixa.
        Tela.Texto(std::max<int64_t>(0, A.L - Tela.Largura(Rotulo) - 10), Y - 7, Rotulo);
    }

    Tela.Caneta = Paleta::EixoGrafico;
    Tela.Linha(A.L, A.T, A.L, A.B);
    Tela.Linha(A.L, A.B, A.R, A.B);

    auto XDoIndice = [&](int64_t Indice, int64_t& X) {
        // A single point goes in the middle, which also avoids dividing by N − 1 = 0. With five
        // points and PW = 400, index 1 is at 75 + 100 = 175.
        if (N == 1) {
            X = A.L + PW / 2;
            return true;
        }
        int64_t Desloc = 0;
        if (!ArredondarCoordenada(
                static_cast<double>(Indice) * static_cast<double>(PW) / static_cast<double>(N - 1), Desloc))
            return false;
        X = A.L + Desloc;
        return true;
    };

    if (N > 0) {
        // Up to five labels are spread over the indices, first and last included. For N = 12 the
        // indices are 0, 3, 6, 8 and 11, from 0, 2.75, 5.5, 8.25 and 11. When K is 1, Indice stays
        // 0 and the division is skipped.
        const int64_t K = std::min<int64_t>(N, 5);
        std::vector<std::pair<int64_t, std::string>> Meses;
        for (int64_t J = 0; J < K; ++J) {
            int64_t Indice = 0;
            if (K > 1 &&
                !ArredondarCoordenada(static_cast<double>((N - 1) * J) / static_cast<double>(K - 1), Indice))
                continue;
            int64_t X = 0;
            if (Indice < 0 || Indice >= N || !XDoIndice(Indice, X))
                continue;
            const std::string& Data = Pontos[static_cast<std::size_t>(Indice)].Data;
            // "2024-03-01" becomes "03/2024".
            Meses.emplace_back(X, Trecho(Data, 5, 2) + "/" + Trecho(Data, 0, 4));
        }
        EscreverRotulosEixo(Tela, Meses, A.B + 10, W);
    }

    // The legend sits in the top margin, above A.T. All text here is written before the series,
    // because its background is opaque and DesenharSerie changes the brush from white.
    Tela.LarguraCaneta = 3;
    Tela.Caneta = VerdeSerie;
    Tela.Linha(A.L, 15, A.L + 25, 15);
    Tela.CorFonte = VerdeSerie;
    Tela.Texto(A.L + 32, 8, "Desonerado");
    Tela.Caneta = AzulInsumo;
    Tela.Linha(A.L + 150, 15, A.L + 175, 15);
    Tela.CorFonte = AzulInsumo;
    Tela.Texto(A.L + 182, 8, "Não desonerado");

    auto Posicao = [&](std::size_t I, double Preco, int64_t& X, int64_t& Y) {
        if (!XDoIndice(static_cast<int64_t>(I), X))
            return false;
        int64_t Desloc = 0;
        // The offset is measured down from Maximo, as in the grid: on a 9 to 21 scale with PH =
        // 215, price 15 gives 215 × 6 / 12 = 107.5, so it lands on the grid line labelled 15.
        if (!ArredondarCoordenada(Proporcao(static_cast<double>(PH), Maximo - Preco, S), Desloc))
            return false;
        Y = A.T + Desloc;
        return true;
    };
    DesenharSerie(Tela, Pontos, false, VerdeSerie, Posicao);
    // Drawn second, this series covers the other where they coincide.
    DesenharSerie(Tela, Pontos, true, AzulInsumo, Posicao);
    Tela.LarguraCaneta = 1;
}

void GraficoComposicao(TTela& Tela, const std::vector<THistoricoPreco>& Pontos, int64_t W, int64_t H,
                       std::string_view SepMilhar, std::string_view SepDecimal) {
    const int64_t N = static_cast<int64_t>(Pontos.size());
    // Tested before the area, so this message appears even in a box too small for a chart.
    if (N == 0) {
        Tela.TamanhoFonte = 10;
        Tela.CorFonte = TCorGrafico::Cinza();
        Tela.Texto(20, 110, "Não há dados históricos para exibir.");
        return;
    }
    const TArea A{65, W - 20, 20, H - 45};
    const int64_t PW = A.PW();
    const int64_t PH = A.PH();
    if (PW <= 0 || PH <= 0)
        return;
    TFaixa F = FaixaDeValores(Pontos);
    if (!F.Tem) {
        Tela.TamanhoFonte = 10;
        Tela.CorFonte = TCorGrafico::Cinza();
        Tela.Texto(20, 110, "Não há preços válidos para exibir.");
        return;
    }

    double Minimo = F.Minimo;
    double Maximo = F.Maximo;
    // A flat price of 100 becomes 95 to 105, then 94 to 106 with the padding below. A flat 0 is
    // unchanged by the factors, so the range becomes 0 to 1 and S is not zero.
    if (Minimo == Maximo) {
        Minimo *= 0.95;
        Maximo *= 1.05;
        if (Minimo == Maximo)
            Maximo = Minimo + 1;
    }
    const double D = Maximo - Minimo;
    Minimo -= 0.1 * D;
    Maximo += 0.1 * D;
    const double S = Maximo - Minimo;

    Tela.TamanhoFonte = 8;
    Tela.CorFonte = Paleta::TextoSecundario;
    Tela.LarguraCaneta = 1;
    Tela.Caneta = Paleta::GradeComposicao;
    // Here the lines climb from the bottom, with values rising from Minimo; Y and V must keep the
    // same direction.
    for (int J = 0; J <= 4; ++J) {
        int64_t Desloc = 0;
        if (!ArredondarCoordenada(static_cast<double>(PH * J) * 0.25, Desloc))
            continue;
        const int64_t Y = A.B - Desloc;
        Tela.Linha(A.L, Y, A.R, Y);
        const double V = Minimo + J * S * 0.25;
        if (!std::isfinite(V))
            continue;
        Tela.Texto(2, Y - 7, FormatarNumero(V, 2, SepMilhar, SepDecimal));
    }

    auto XDoIndice = [&](int64_t Indice, int64_t& X) {
        if (N == 1) {
            X = (A.L + A.R) / 2;
            return true;
        }
        int64_t Desloc = 0;
        if (!ArredondarCoordenada(static_cast<double>(PW * Indice) / static_cast<double>(N - 1), Desloc))
            return false;
        X = A.L + Desloc;
        return true;
    };
    auto Posicao = [&](std::size_t I, double Preco, int64_t& X, int64_t& Y) {
        if (!XDoIndice(static_cast<int64_t>(I), X))
            return false;
        int64_t Desloc = 0;
        // The offset is measured up from A.B. With H = 300, PH is 235; on a 94 to 106 scale, price
        // 100 gives 117.5, rounded to 118, and Y = 255 − 118 = 137.
        if (!ArredondarCoordenada(Proporcao(static_cast<double>(PH), Preco - Minimo, S), Desloc))
            return false;
        Y = A.B - Desloc;
        return true;
    };
    DesenharSerie(Tela, Pontos, false, VerdeSerie, Posicao);
    DesenharSerie(Tela, Pontos, true, AzulComposicao, Posicao);

    // Rótulos de mês sobre o pincel da última série: fundo transparente.
    Tela.FundoTransparente = true;
    Tela.CorFonte = Paleta::TextoSecundario;
    // The minimum of 1 prevents a remainder by zero when N is below 5. For N = 12 the step is 2:
    // indices 0, 2, 4, 6, 8 and 10, plus the last, 11. EscreverRotulosEixo drops 10 if it crowds
    // 11.
    const int64_t Passo = std::max<int64_t>(1, N / 5);
    std::vector<std::pair<int64_t, std::string>> Meses;
    for (int64_t I = 0; I < N; ++I) {
        if (I % Passo != 0 && I != N - 1)
            continue;
        int64_t X = 0;
        if (!XDoIndice(I, X))
            continue;
        Meses.emplace_back(X, Pontos[static_cast<std::size_t>(I)].Rotulo);
    }
    EscreverRotulosEixo(Tela, Meses, A.B + 8, W);

    // The legend goes below the month labels; the colour is only in the line samples, and the text
    // stays dark.
    Tela.LarguraCaneta = 3;
    Tela.TamanhoFonte = 9;
    Tela.CorFonte = Paleta::TextoEscuro;
    Tela.Caneta = VerdeSerie;
    Tela.Linha(A.L + 10, H - 10, A.L + 28, H - 10);
    Tela.Texto(A.L + 33, H - 17, "Desonerado");
    Tela.Caneta = AzulComposicao;
    Tela.Linha(A.L + 155, H - 10, A.L + 173, H - 10);
    Tela.Texto(A.L + 178, H - 17, "Não desonerado");
    Tela.LarguraCaneta = 1;
}

} // namespace

std::vector<TPrimitiva> CalcularGrafico(const std::vector<THistoricoPreco>& Pontos, int W, int H,
                                        TVarianteGrafico Variante, const TLarguraTexto& LarguraTexto,
                                        std::string_view SeparadorMilhar, std::string_view SeparadorDecimal) {
    TTela Tela(LarguraTexto);
    Tela.Pincel = Branco;
    Tela.Preencher(0, 0, W, H);
    if (Variante == TVarianteGrafico::Insumo)
        GraficoInsumo(Tela, Pontos, W, H, SeparadorMilhar, SeparadorDecimal);
    else
        GraficoComposicao(Tela, Pontos, W, H, SeparadorMilhar, SeparadorDecimal);
    // Primitivas is a member, so returning it without the move would copy the whole list.
    return std::move(Tela.Primitivas);
}

std::vector<std::optional<int64_t>> DisporRotulosEixo(const std::vector<TRotuloEixo>& Rotulos,
                                                      int64_t Esquerda, int64_t Direita, int64_t Folga) {
    const std::size_t N = Rotulos.size();
    std::vector<std::optional<int64_t>> X(N);
    auto Dentro = [&](const TRotuloEixo& R) -> std::optional<int64_t> {
        // Besides rejecting what cannot fit, this keeps the clamp below valid: its lower bound
        // must not exceed the upper one.
        if (R.Largura < 0 || R.Largura > Direita - Esquerda)
            return std::nullopt;
        // In a 0 to 500 band, a label 40 wide centred at 490 would start at 470; it is pulled back
        // to 460.
        return std::clamp<int64_t>(R.Centro - R.Largura / 2, Esquerda, Direita - R.Largura);
    };
    // A esquerda antes da direita, com a folga entre os dois.
    auto Separados = [&](std::size_t A, int64_t XA, int64_t XB) {
        return XA + Rotulos[A].Largura + Folga <= XB;
    };
    if (N == 0)
        return X;
    // Both ends are placed before the middle ones so they get priority; if they collide, the last
    // gives way.
    X[0] = Dentro(Rotulos[0]);
    if (N > 1) {
        X[N - 1] = Dentro(Rotulos[N - 1]);
        if (X[0] && X[N - 1] && !Separados(0, *X[0], *X[N - 1]))
            X[N - 1].reset();
    }
    std::optional<std::size_t> Anterior;
    if (X[0])
        Anterior = 0;
    // Each middle label is checked against the last one accepted, not merely its neighbour, and
    // against the final one. With width 40, gap 4 and left edges 0, 30, 50 and 100, 30 fails
    // because 44 > 30, while 50 passes: 44 ≤ 50 and 94 ≤ 100.
    for (std::size_t I = 1; I + 1 < N; ++I) {
        const std::optional<int64_t> P = Dentro(Rotulos[I]);
        if (!P || (Anterior && !Separados(*Anterior, *X[*Anterior], *P)) ||
            (X[N - 1] && !Separados(I, *P, *X[N - 1])))
            continue;
        X[I] = P;
        Anterior = I;
    }
    return X;
}

bool CabeEmInt(int64_t Valor) {
    return Valor >= std::numeric_limits<int>::min() && Valor <= std::numeric_limits<int>::max();
}

bool ArredondarCoordenada(double Valor, int64_t& Resultado) {
    // Infinity and NaN are refused before rounding and leave Resultado untouched. A finite value
    // that is too large does write it, so use Resultado only when the return is true.
    if (!std::isfinite(Valor))
        return false;
    Resultado = ArredondarPar(Valor);
    return CabeEmInt(Resultado);
}

void TTela::Preencher(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2) {
    Acrescentar(TTipoPrimitiva::PreencherRetangulo, X1, Y1, X2, Y2, Pincel);
}

void TTela::Linha(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2) {
    Acrescentar(TTipoPrimitiva::Linha, X1, Y1, X2, Y2, Caneta);
}

void TTela::Elipse(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2) {
    // Contorno na cor da caneta, miolo no pincel.
    Acrescentar(TTipoPrimitiva::Elipse, X1, Y1, X2, Y2, Caneta);
}

void TTela::Texto(int64_t X, int64_t Y, const std::string& Texto_) {
    // The check precedes the casts, which would otherwise change the value silently.
    if (!CabeEmInt(X) || !CabeEmInt(Y))
        return;
    TPrimitiva P;
    P.Tipo = TTipoPrimitiva::Texto;
    P.X1 = P.X2 = static_cast<int>(X);
    P.Y1 = P.Y2 = static_cast<int>(Y);
    P.Cor = CorFonte;
    P.LarguraCaneta = LarguraCaneta;
    P.Texto = Texto_;
    P.TamanhoFonte = TamanhoFonte;
    P.FundoTransparente = FundoTransparente;
    P.CorFundo = Pincel;
    Primitivas.push_back(std::move(P));
}

int64_t TTela::Largura(const std::string& Texto_) const {
    // Calling an empty std::function would throw, and a negative measure would be refused by
    // DisporRotulosEixo; both become 0.
    return FLarguraTexto ? std::max(0, FLarguraTexto(Texto_, TamanhoFonte)) : 0;
}

void TTela::Acrescentar(TTipoPrimitiva Tipo, int64_t X1, int64_t Y1, int64_t X2, int64_t Y2,
                        TCorGrafico Cor) {
    // One coordinate out of range discards the whole shape; nothing is clipped.
    if (!CabeEmInt(X1) || !CabeEmInt(Y1) || !CabeEmInt(X2) || !CabeEmInt(Y2))
        return;
    TPrimitiva P;
    P.Tipo = Tipo;
    P.X1 = static_cast<int>(X1);
    P.Y1 = static_cast<int>(Y1);
    P.X2 = static_cast<int>(X2);
    P.Y2 = static_cast<int>(Y2);
    P.Cor = Cor;
    P.CorFundo = Pincel;
    P.LarguraCaneta = LarguraCaneta;
    Primitivas.push_back(std::move(P));
}
