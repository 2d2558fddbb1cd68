/*
 * Prepares the data and the drawing of the ABC curve window. Exploded-list responses are parsed
 * into rows with exact decimal coefficients, and a planning step separates the compositions whose
 * stored response can be read from those still to be requested. The finished curve is then turned
 * into grid and summary texts and into a Pareto chart. The chart is a list of primitives computed
 * from the box size and a text-measuring function, so nothing is painted here.
 */
#include "regras/uRegrasCurvaAbc.h"

#include <algorithm>
#include <set>
#include <utility>

bool ListaExplodidaDaResposta(const std::string& Composicao, const TJson& Resposta,
                              std::vector<TInsumoExplodidoAbc>& Lista, std::string& Mensagem) {
    // Cleared up front and again on a bad coefficient: if the third element fails, the two rows
    // already read are dropped too, and a false return always leaves an empty list.
    Lista.clear();
    const TJson* Insumos = MembroArrayJSON(Resposta, "insumos");
    if (Insumos == nullptr) {
        Mensagem = "A API não retornou a lista de insumos.";
        return false;
    }
    for (const TJson& Elemento : *Insumos) {
        if (!Elemento.is_object())
            continue;
        TInsumoExplodidoAbc Linha;
        Linha.Tipo = LerTextoJSON(Elemento, "tipo");
        Linha.Codigo = LerTextoJSON(Elemento, "codigo");
        Linha.Descricao = LerTextoJSON(Elemento, "nome");
        Linha.Unidade = LerTextoJSON(Elemento, "unidade");
        double Numero = 0;
        // A member that can't be read and a number that doesn't convert to the coefficient's
        // decimals both end as nullopt, so one test below covers both.
        const auto Coeficiente = LerNumeroMembroJSON(Elemento, "quantidade", Numero)
                                     ? DecimalDeNumero(Numero, CasasCoeficiente)
                                     : std::nullopt;
        if (!Coeficiente) {
            Lista.clear();
            Mensagem = "A lista explodida da composição " + Composicao + " tem um coeficiente ilegível.";
            return false;
        }
        Linha.Coeficiente = *Coeficiente;
        // O preço vira centavos pelo mesmo ponto do orçamento; negativo ou ilegível é sem preço.
        int64_t Centavos = 0;
        // Numero still holds the quantity here, but the && stops before using it when the price
        // can't be read. PrecoCentavos is assigned only when both steps succeed.
        if (LerNumeroMembroJSON(Elemento, "preco_unitario", Numero) && CentavosDoServico(Numero, Centavos))
            Linha.PrecoCentavos = Centavos;
        Lista.push_back(std::move(Linha));
    }
    Mensagem.clear();
    return true;
}

std::vector<std::string> ComposicoesDosItens(const std::vector<TItemAbc>& Itens) {
    std::vector<std::string> Codigos;
    std::set<std::string> Vistos;
    // The set only answers whether a code is new; the vector keeps the order. A, B, A gives A, B.
    // The type is tested first so that an item of another type with the same code doesn't mark it
    // as seen.
    for (const auto& Item : Itens)
        if (Item.Tipo == TTipoItemAbc::Composicao && Vistos.insert(Item.Codigo).second)
            Codigos.push_back(Item.Codigo);
    return Codigos;
}

TPlanoListas PlanejarListas(const std::vector<std::string>& Composicoes, const TListaGuardada& Guardada) {
    TPlanoListas Plano;
    for (const auto& Codigo : Composicoes) {
        TJson Resposta;
        std::vector<TInsumoExplodidoAbc> Lista;
        std::string Mensagem;
        // Calling an empty std::function throws, hence the first test. Mensagem is dropped on
        // purpose: an unreadable stored list is simply requested again.
        if (Guardada && Guardada(Codigo, Resposta) &&
            ListaExplodidaDaResposta(Codigo, Resposta, Lista, Mensagem))
            Plano.Prontas.emplace(Codigo, std::move(Lista));
        else
            Plano.Pedir.push_back(Codigo);
    }
    return Plano;
}

std::string TextoProgressoListas(std::size_t Recebidas, std::size_t Total) {
    return "Listas explodidas: " + std::to_string(Recebidas) + " de " + std::to_string(Total);
}

std::string RegimeDaExplodida(const std::string& Regime) {
    return Regime == RegimeNaoDesonerado ? RegimeNaoDesonerado : RegimeDesonerado;
}

std::string TextoNaGrade(const TColuna& Coluna, const TCelula& Celula) {
    if (Celula.Genero == TCelula::TGenero::Vazia)
        return {};
    if (Celula.Genero == TCelula::TGenero::Texto)
        return Celula.Texto;
    switch (Coluna.Tipo) {
    case TTipoColuna::Dinheiro:
        return FormatarMoeda(Celula.Numero);
    case TTipoColuna::Percentual:
        return FormatarNumero(Celula.Numero, Coluna.Casas, ".", ",") + "%";
    default:
        return FormatarNumero(Celula.Numero, Coluna.Casas, ".", ",");
    }
}

std::string TextoResumoCurva(const TCurvaAbc& Curva) {
    const auto Itens = [](std::size_t N) { return std::to_string(N) + (N == 1 ? " item" : " itens"); };
    std::string Texto;
    for (TClasseAbc Classe : {TClasseAbc::A, TClasseAbc::B, TClasseAbc::C}) {
        // The class value is used as an index, so the enum order and the order of Classes must
        // agree.
        const auto& R = Curva.Classes[static_cast<std::size_t>(Classe)];
        // Amounts and percentages are integers with two implied decimals: 50000 becomes 500.00 and
        // 5000 becomes 50.00.
        Texto += "Classe " + std::string(LetraClasse(Classe)) + ": " + Itens(R.Itens) + ", " +
                 FormatarMoeda(NumeroDeDecimal(R.TotalCentavos, 2)) + " (" +
                 FormatarNumero(NumeroDeDecimal(R.Percentual, 2), 2, ".", ",") + "%)   |   ";
    }
    Texto += "Total: " + FormatarMoeda(NumeroDeDecimal(Curva.TotalCentavos, 2));
    if (!Curva.SemPreco.empty())
        Texto += "   |   Sem preço: " + Itens(Curva.SemPreco.size()) + ", fora da curva";
    return Texto;
}

TCorGrafico CorClasseAbc(TClasseAbc Classe) {
    switch (Classe) {
    case TClasseAbc::A:
        return Paleta::Verde;
    case TClasseAbc::B:
        return TCorGrafico::Rgb(214, 160, 40);
    default:
        return TCorGrafico::Rgb(160, 160, 160);
    }
}

std::vector<TPrimitiva> CalcularGraficoPareto(const TCurvaAbc& Curva, int W, int H,
                                              const TLarguraTexto& LarguraTexto) {
    // Tela keeps the current pen, brush and font colour, and each call draws with whatever was set
    // last. Moving a block therefore changes its colours as well as what it covers.
    TTela Tela(LarguraTexto);
    Tela.Pincel = Paleta::Branco;
    Tela.Preencher(0, 0, W, H);
    Tela.FundoTransparente = true;
    Tela.CorFonte = TCorGrafico::Cinza();
    if (Curva.Linhas.empty()) {
        Tela.Texto(20, 40, "Não há itens com preço para desenhar a curva.");
        return std::move(Tela.Primitivas);
    }

    const std::string RotuloAB = "A | B", RotuloBC = "B | C";
    // Both margins follow the measured labels. With W = 400, "100 %" 30 pixels wide and the wider
    // boundary label 25, L is 46, R is 359 and the plot is 313 wide.
    const int64_t L = 10 + Tela.Largura("100 %") + 6;
    const int64_t R =
        static_cast<int64_t>(W) - 10 - std::max(Tela.Largura(RotuloAB), Tela.Largura(RotuloBC)) - 6;
    const int64_t T = 34;
    const int64_t B = static_cast<int64_t>(H) - 12;
    const int64_t PW = R - L;
    const int64_t PH = B - T;
    // A box too small for a plot keeps just the background; the divisions into columns and heights
    // below assume a positive area.
    if (PW <= 0 || PH <= 0)
        return std::move(Tela.Primitivas);
    // Altura de um percentual (centésimos de ponto) na escala de 0 a 100 %.
    auto YDoPercentual = [&](int64_t Centesimos) {
        // Y grows downwards, so the height is subtracted from the base: with PH = 200, 25 % gives
        // D = 50 and Y = B - 50. The clamp keeps out-of-range percentages inside the plot.
        int64_t D = 0;
        ArredondarCoordenada(static_cast<double>(PH) *
                                 static_cast<double>(std::clamp<int64_t>(Centesimos, 0, EscalaPercentual)) /
                                 static_cast<double>(EscalaPercentual),
                             D);
        return B - D;
    };

    Tela.Caneta = Paleta::GradeGrafico;
    Tela.LarguraCaneta = 1;
    for (int J = 0; J <= 4; ++J) {
        const int64_t Y = YDoPercentual(J * 2500);
        // The 0 % line is left out because the horizontal axis is drawn there later.
        if (J > 0)
            Tela.Linha(L, Y, R, Y);
        const std::string Rotulo = std::to_string(J * 25) + " %";
        Tela.Texto(L - 6 - Tela.Largura(Rotulo), Y - 7, Rotulo);
    }

    // Barras lado a lado em colunas inteiras; com folga, um pixel de espaço entre elas.
    const std::size_t N = Curva.Linhas.size();
    auto XDaColuna = [&](std::size_t I) {
        // Each edge is computed from its index instead of adding up a rounded width, so errors
        // don't accumulate: PW = 100 with three rows gives 0, 33, 66 and 100, ending exactly at R.
        return L + static_cast<int64_t>(static_cast<double>(PW) * static_cast<double>(I) /
                                        static_cast<double>(N));
    };
    std::vector<std::pair<int64_t, int64_t>> Pontos;
    Pontos.reserve(N + 1);
    // The cumulative line starts at the origin, so N rows give N + 1 points.
    Pontos.emplace_back(L, B);
    int64_t MenorColuna = PW;
    for (std::size_t I = 0; I < N; ++I) {
        const TLinhaAbc& Linha = Curva.Linhas[I];
        const int64_t X1 = XDaColuna(I);
        // With more rows than pixels, neighbouring edges coincide (PW = 100, 250 rows: the first
        // two both start at 0). The minimum of one pixel keeps such bars visible, though they
        // overlap.
        int64_t X2 = std::max(XDaColuna(I + 1), X1 + 1);
        // Measured before the gap is taken off, so it is the full column width that later decides
        // whether the dots fit.
        MenorColuna = std::min(MenorColuna, X2 - X1);
        if (X2 - X1 >= 4)
            --X2;
        // Um item com valor tem ao menos um pixel de altura, por menor que seja a sua parte.
        int64_t Y = YDoPercentual(Linha.Percentual);
        if (Y == B && Linha.TotalCentavos > 0)
            Y = B - 1;
        if (Y < B) {
            Tela.Pincel = CorClasseAbc(Linha.Classe);
            Tela.Preencher(X1, Y, X2, B);
        }
        Pontos.emplace_back(X1 + (X2 - X1) / 2, YDoPercentual(Linha.PercentualAcumulado));
    }

    // As fronteiras por cima das barras, com o nome à direita.
    Tela.Caneta = Paleta::Vermelho;
    Tela.CorFonte = Paleta::Vermelho;
    const std::pair<int64_t, const std::string*> Faixas[] = {{Curva.Faixas.LimiteA, &RotuloAB},
                                                             {Curva.Faixas.LimiteB, &RotuloBC}};
    for (const auto& [Limite, Rotulo] : Faixas) {
        // A boundary at 0 or 100 % would lie on the edge of the plot and separate nothing.
        if (Limite <= 0 || Limite >= EscalaPercentual)
            continue;
        const int64_t Y = YDoPercentual(Limite);
        Tela.Linha(L, Y, R, Y);
        Tela.Texto(R + 6, Y - 7, *Rotulo);
    }

    // Drawn after the bars, which reach down to B and would otherwise cover the axes.
    Tela.Caneta = Paleta::EixoGrafico;
    Tela.Linha(L, T, L, B);
    Tela.Linha(L, B, R, B);

    // O acumulado em traço de 2 pixels, suave como as séries do histórico.
    Tela.Caneta = Paleta::Azul;
    Tela.Pincel = Paleta::Azul;
    Tela.LarguraCaneta = 2;
    for (std::size_t I = 1; I < Pontos.size(); ++I)
        Tela.Linha(Pontos[I - 1].first, Pontos[I - 1].second, Pontos[I].first, Pontos[I].second);
    Tela.LarguraCaneta = 1;
    // Each dot spans 5 pixels, so narrower columns would run them together. The loop starts at 1
    // to leave the origin without a dot.
    if (MenorColuna >= 8)
        for (std::size_t I = 1; I < Pontos.size(); ++I)
            Tela.Elipse(Pontos[I].first - 2, Pontos[I].second - 2, Pontos[I].first + 3, Pontos[I].second + 3);

    // Legenda no alto: um quadrado por classe e um traço para o acumulado.
    Tela.CorFonte = TCorGrafico::Cinza();
    int64_t X = L;
    for (TClasseAbc Classe : {TClasseAbc::A, TClasseAbc::B, TClasseAbc::C}) {
        const std::string Texto = "Classe " + std::string(LetraClasse(Classe));
        Tela.Pincel = CorClasseAbc(Classe);
        Tela.Preencher(X, 10, X + 10, 20);
        Tela.Texto(X + 14, 8, Texto);
        // Advances past the square and its gap (14), the text and a 16-pixel space: a 50-pixel
        // label moves X by 80.
        X += 14 + Tela.Largura(Texto) + 16;
    }
    Tela.LarguraCaneta = 2;
    Tela.Linha(X, 15, X + 16, 15);
    Tela.Texto(X + 20, 8, "% acumulado");
    // Primitivas is a member, not a local variable, so without std::move the return would copy the
    // whole vector.
    return std::move(Tela.Primitivas);
}
