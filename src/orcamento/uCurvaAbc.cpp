/*
 * Groups budget items into an ABC curve, either by service or by the inputs inside the
 * compositions, with money, quantities and percentages held as scaled integers. Both builders fill
 * Linhas and SemPreco and then hand the curve to ClassificarAbc, which sorts, totals and assigns
 * classes, so line totals must be ready before that call. Input quantities, input totals and
 * percentages go through MultiplicarDividirArredondando, which rounds once from a 128-bit product.
 * The decimal functions convert between text and the scaled integers, and the class limits are
 * stored in the preferences through them.
 */
#include "orcamento/uCurvaAbc.h"

#include "config/uConfiguracoes.h"
#include "config/uPlataforma.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <system_error>
#include <tuple>

namespace {

// Produto de 64 × 64 bits em 128, feito à mão: o MSVC não tem __int128 e o núcleo compila nele.
struct TU128 {
    uint64_t Alto = 0;
    uint64_t Baixo = 0;
};

// Schoolbook multiplication on 32-bit halves. The middle column adds three values below 2^32, so
// it cannot overflow 64 bits, and its upper half is the carry into Alto. For A = B = 2^32 both low
// halves are 0 and P11 is 1, which gives Alto 1 and Baixo 0, that is 2^64.
TU128 MultiplicarU128(uint64_t A, uint64_t B) {
    const uint64_t A0 = A & 0xFFFFFFFFu, A1 = A >> 32, B0 = B & 0xFFFFFFFFu, B1 = B >> 32;
    const uint64_t P00 = A0 * B0, P01 = A0 * B1, P10 = A1 * B0, P11 = A1 * B1;
    const uint64_t Meio = (P00 >> 32) + (P01 & 0xFFFFFFFFu) + (P10 & 0xFFFFFFFFu);
    return {P11 + (P01 >> 32) + (P10 >> 32) + (Meio >> 32), (Meio << 32) | (P00 & 0xFFFFFFFFu)};
}

bool MenorU128(TU128 X, TU128 Y) {
    return X.Alto != Y.Alto ? X.Alto < Y.Alto : X.Baixo < Y.Baixo;
}

// Quociente e resto de N / D, com N.Alto < D (o quociente cabe em 64 bits): divisão longa bit a bit.
void DividirU128(TU128 N, uint64_t D, uint64_t& Quociente, uint64_t& Resto) {
    uint64_t R = N.Alto, Q = 0;
    for (int Bit = 63; Bit >= 0; --Bit) {
        // The shift below may push a 65th bit out of R. The real remainder is then larger than any
        // D, so the subtraction must happen even when the truncated R looks smaller, and unsigned
        // wraparound gives the right result.
        const bool Estouro = (R >> 63) != 0;
        R = (R << 1) | ((N.Baixo >> Bit) & 1u);
        Q <<= 1;
        if (Estouro || R >= D) {
            R -= D;
            Q |= 1u;
        }
    }
    Quociente = Q;
    Resto = R;
}

uint64_t Modulo(int64_t V) {
    // Negates in unsigned arithmetic because -INT64_MIN does not fit in int64_t; here it correctly
    // gives 2^63.
    return V < 0 ? 0 - static_cast<uint64_t>(V) : static_cast<uint64_t>(V);
}

int64_t Potencia10(int Casas) {
    int64_t P = 1;
    for (int I = 0; I < Casas; ++I)
        P *= 10;
    return P;
}

// Parte × EscalaPercentual < Limite × Todo, sem estouro (tudo não negativo).
bool AntesDoLimite(int64_t Parte, int64_t Limite, int64_t Todo) {
    return MenorU128(MultiplicarU128(Modulo(Parte), EscalaPercentual),
                     MultiplicarU128(Modulo(Limite), Modulo(Todo)));
}

constexpr std::string_view TipoComposicao = "COMPOSICAO";

std::string TextoTipo(TTipoItemAbc Tipo) {
    return Tipo == TTipoItemAbc::Insumo ? "INSUMO" : "COMPOSICAO";
}

} // namespace

int64_t MultiplicarDividirArredondando(int64_t A, int64_t B, int64_t Divisor) {
    if (Divisor <= 0)
        throw std::invalid_argument("divisor não positivo");
    // A zero factor is never negative, whatever the sign of the other one.
    const bool Negativo = (A < 0) != (B < 0) && A != 0 && B != 0;
    const TU128 Produto = MultiplicarU128(Modulo(A), Modulo(B));
    const uint64_t D = static_cast<uint64_t>(Divisor);
    // This is the precondition of DividirU128: with the high half at or above the divisor, the
    // quotient would need more than 64 bits.
    if (Produto.Alto >= D)
        throw std::overflow_error("valor grande demais para o orçamento");
    uint64_t Q = 0, R = 0;
    DividirU128(Produto, D, Q, R);
    // Means 2R >= D, written without doubling R, which could overflow; R is below D, so D - R is
    // positive. For 7 / 2 the quotient 3 and remainder 1 become 4, and -7 / 2 gives -4 because the
    // sign is applied afterwards.
    if (R >= D - R) // metade para longe do zero
        ++Q;
    // The negative side reaches one unit further, since INT64_MIN has magnitude 2^63.
    const uint64_t Limite = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (Negativo ? 1u : 0u);
    if (Q > Limite)
        throw std::overflow_error("valor grande demais para o orçamento");
    return Negativo ? static_cast<int64_t>(0 - Q) : static_cast<int64_t>(Q);
}

int64_t QuantidadeNaEscalaCoeficiente(int64_t Quantidade) {
    // With divisor 1 nothing is rounded; the helper is used for its range check. The scale ratio
    // is an integer division, so EscalaCoeficiente must remain a multiple of EscalaQuantidade.
    return MultiplicarDividirArredondando(Quantidade, EscalaCoeficiente / EscalaQuantidade, 1);
}

int64_t QuantidadeInsumoDoItem(int64_t Coeficiente, int64_t QuantidadeComposicao) {
    // Both factors carry EscalaCoeficiente, so the product carries it twice and dividing once
    // leaves the result in that same scale. A coefficient of 0.5 and a quantity of 10 give 5.
    return MultiplicarDividirArredondando(Coeficiente, QuantidadeComposicao, EscalaCoeficiente);
}

int64_t TotalInsumoCentavos(int64_t QuantidadeInsumo, int64_t PrecoCentavos) {
    return MultiplicarDividirArredondando(QuantidadeInsumo, PrecoCentavos, EscalaCoeficiente);
}

std::optional<int64_t> PercentualCentesimos(int64_t Parte, int64_t Todo) {
    // A zero total has no percentage; callers choose what to show, and ClassificarAbc uses 0.
    if (Todo == 0)
        return std::nullopt;
    // Parte/Todo × 10000 com o sinal no numerador: o divisor do arredondamento é sempre positivo.
    const int64_t Sinal = Todo < 0 ? -1 : 1;
    return MultiplicarDividirArredondando(Parte * Sinal, EscalaPercentual, Todo * Sinal);
}

std::optional<int64_t> LerDecimal(std::string_view Texto, int Casas) {
    // 18 is the largest power of ten that fits in int64_t, so beyond it not even the number 1
    // could be represented.
    if (Casas < 0 || Casas > 18)
        return std::nullopt;
    bool Negativo = false;
    if (!Texto.empty() && (Texto.front() == '-' || Texto.front() == '+')) {
        Negativo = Texto.front() == '-';
        Texto.remove_prefix(1);
    }
    const std::size_t Ponto = Texto.find('.');
    const std::string_view Inteira = Texto.substr(0, Ponto);
    const std::string_view Fracao =
        Ponto == std::string_view::npos ? std::string_view{} : Texto.substr(Ponto + 1);
    const auto SoDigitos = [](std::string_view S) {
        return std::all_of(S.begin(), S.end(), [](char C) { return C >= '0' && C <= '9'; });
    };
    // One side of the point may be empty, not both: ".5" and "5." are read, while an empty text, a
    // lone sign and "." are refused. A second point or sign fails the digit test.
    if ((Inteira.empty() && Fracao.empty()) || !SoDigitos(Inteira) || !SoDigitos(Fracao))
        return std::nullopt;
    constexpr uint64_t Maximo = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t Valor = 0;
    const auto Somar = [&Valor](char Digito) {
        // Tests before multiplying, so Valor never goes past Maximo. The limit is the same for
        // both signs, which leaves INT64_MIN out of reach.
        if (Valor > (Maximo - static_cast<uint64_t>(Digito - '0')) / 10)
            return false;
        Valor = Valor * 10 + static_cast<uint64_t>(Digito - '0');
        return true;
    };
    for (char C : Inteira)
        if (!Somar(C))
            return std::nullopt;
    // Missing places are filled with zeros: with Casas 2, "7" becomes 700 and "7.5" becomes 750.
    for (int I = 0; I < Casas; ++I)
        if (!Somar(static_cast<std::size_t>(I) < Fracao.size() ? Fracao[static_cast<std::size_t>(I)] : '0'))
            return std::nullopt;
    // O primeiro dígito além das casas decide: 5 ou mais arredonda para longe do zero.
    if (Fracao.size() > static_cast<std::size_t>(Casas) && Fracao[static_cast<std::size_t>(Casas)] >= '5') {
        if (Valor == Maximo)
            return std::nullopt;
        ++Valor;
    }
    return Negativo ? -static_cast<int64_t>(Valor) : static_cast<int64_t>(Valor);
}

std::optional<int64_t> DecimalDeNumero(double Valor, int Casas) {
    // Infinity and NaN have no decimal digits to read.
    if (!std::isfinite(Valor))
        return std::nullopt;
    // A menor escrita decimal que volta ao mesmo binário: é o texto que o serviço mandou.
    char Texto[400];
    // Reading the shortest text avoids the error of scaling the binary value. 1.005 multiplied by
    // 100 falls just under 100.5 and would round to 100, but its text "1.005" gives 101 with two
    // places. Fixed format matters because LerDecimal does not accept an exponent.
    const auto [Fim, Erro] = std::to_chars(Texto, Texto + sizeof Texto, Valor, std::chars_format::fixed);
    if (Erro != std::errc{})
        return std::nullopt;
    return LerDecimal(std::string_view(Texto, static_cast<std::size_t>(Fim - Texto)), Casas);
}

double NumeroDeDecimal(int64_t Valor, int Casas) {
    // Parte inteira e fração à parte: a divisão de um inteiro grande perde menos assim.
    const int64_t Escala = Potencia10(Casas);
    // The remainder takes the sign of Valor, so both parts pull the same way: -150 with two places
    // is -1 plus -0.5.
    return static_cast<double>(Valor / Escala) +
           static_cast<double>(Valor % Escala) / static_cast<double>(Escala);
}

std::string TextoDecimalCurto(int64_t Valor, int Casas) {
    const uint64_t Modulo = Valor < 0 ? 0 - static_cast<uint64_t>(Valor) : static_cast<uint64_t>(Valor);
    std::string Digitos = std::to_string(Modulo);
    // Pads until at least one digit is left before the point: 5 with two places becomes "005" and
    // then "0.05". Trailing zeros are dropped further down, so 1250 gives "12.5" and 1200 gives
    // "12", without a point.
    if (Digitos.size() <= static_cast<std::size_t>(Casas))
        Digitos.insert(0, static_cast<std::size_t>(Casas) + 1 - Digitos.size(), '0');
    std::string Inteira = Digitos.substr(0, Digitos.size() - static_cast<std::size_t>(Casas));
    std::string Fracao = Digitos.substr(Inteira.size());
    while (!Fracao.empty() && Fracao.back() == '0')
        Fracao.pop_back();
    return (Valor < 0 ? "-" : "") + Inteira + (Fracao.empty() ? "" : "." + Fracao);
}

std::string TextoPercentual(int64_t Centesimos) {
    std::string Texto = TextoDecimalCurto(Centesimos, 2);
    std::replace(Texto.begin(), Texto.end(), '.', ',');
    return Texto;
}

bool FaixasValidas(const TFaixasAbc& Faixas) {
    // Equal limits are accepted and leave class B empty; a LimiteB of the full scale means class C
    // gets nothing while the total is positive.
    return Faixas.LimiteA >= 0 && Faixas.LimiteA <= Faixas.LimiteB && Faixas.LimiteB <= EscalaPercentual;
}

std::string_view LetraClasse(TClasseAbc Classe) {
    switch (Classe) {
    case TClasseAbc::A:
        return "A";
    case TClasseAbc::B:
        return "B";
    default:
        return "C";
    }
}

std::string TextoFaixas(const TFaixasAbc& Faixas) {
    return "A até " + TextoPercentual(Faixas.LimiteA) + " %, B até " + TextoPercentual(Faixas.LimiteB) +
           " %, C o resto";
}

namespace {
constexpr std::string_view SecaoFaixas = "CurvaABC";
} // namespace

TFaixasAbc LerFaixasAbc(const TArquivoIni& Ini) {
    const auto Limite = [&Ini](std::string_view Chave) -> std::optional<int64_t> {
        const auto Texto = Ini.Ler(SecaoFaixas, Chave);
        return Texto ? LerDecimal(*Texto, 2) : std::nullopt;
    };
    const auto A = Limite("LimiteA"), B = Limite("LimiteB");
    // The limits stand or fall together: a single missing, unreadable or out-of-order value brings
    // back both defaults, because a stored limit mixed with a default one could break the order.
    if (!A || !B || !FaixasValidas({*A, *B}))
        return {};
    return {*A, *B};
}

void GravarFaixasAbc(TArquivoIni& Ini, const TFaixasAbc& Faixas) {
    Ini.Gravar(SecaoFaixas, "LimiteA", TextoDecimalCurto(Faixas.LimiteA, 2));
    Ini.Gravar(SecaoFaixas, "LimiteB", TextoDecimalCurto(Faixas.LimiteB, 2));
}

TFaixasAbc CarregarFaixasAbc() {
    try {
        return LerFaixasAbc(TArquivoIni::Abrir(CaminhoDeUtf8(ArquivoConfiguracoes())));
    } catch (const std::runtime_error&) {
        return {}; // preferências ilegíveis: as faixas de sempre
    }
}

void SalvarFaixasAbc(const TFaixasAbc& Faixas) {
    // Relê o arquivo: as outras seções e chaves alheias ficam como estão.
    const auto Caminho = CaminhoDeUtf8(ArquivoConfiguracoes());
    TArquivoIni Ini = TArquivoIni::Abrir(Caminho);
    GravarFaixasAbc(Ini, Faixas);
    Ini.Salvar(Caminho);
}

void ClassificarAbc(TCurvaAbc& Curva) {
    // A stable sort keeps lines with equal totals in the order they were built, so the class and
    // accumulated percentage of ties do not vary between runs.
    std::stable_sort(Curva.Linhas.begin(), Curva.Linhas.end(), [](const TLinhaAbc& X, const TLinhaAbc& Y) {
        return X.TotalCentavos > Y.TotalCentavos;
    });
    // The whole total is needed before the second loop, because each class and percentage is
    // measured against it. Starting from zero, with Classes reset as well, lets the curve be
    // classified again.
    Curva.TotalCentavos = 0;
    for (const auto& Linha : Curva.Linhas)
        Curva.TotalCentavos += Linha.TotalCentavos;
    Curva.Classes = {};
    const int64_t Total = Curva.TotalCentavos;
    int64_t Acumulado = 0;
    for (auto& Linha : Curva.Linhas) {
        // A faixa é a de onde o item começa (o acumulado antes dele).
        Linha.Classe = AntesDoLimite(Acumulado, Curva.Faixas.LimiteA, Total)   ? TClasseAbc::A
                       : AntesDoLimite(Acumulado, Curva.Faixas.LimiteB, Total) ? TClasseAbc::B
                                                                               : TClasseAbc::C;
        // Added only after the class is chosen, so the item that crosses a limit stays in the
        // class where it began. With totals 50, 30 and 20 and limits of 80 % and 95 %, the items
        // start at 0, 50 and 80: the first two are A and the third is B.
        Acumulado += Linha.TotalCentavos;
        Linha.Percentual = PercentualCentesimos(Linha.TotalCentavos, Total).value_or(0);
        // Computed from the accumulated cents and not by adding rounded percentages, so the last
        // line closes at exactly 100 % when the total is not zero.
        Linha.PercentualAcumulado = PercentualCentesimos(Acumulado, Total).value_or(0);
        // The numeric value of the class is the index into Classes, so the enum order and the
        // array must stay in step.
        auto& Resumo = Curva.Classes[static_cast<std::size_t>(Linha.Classe)];
        ++Resumo.Itens;
        Resumo.TotalCentavos += Linha.TotalCentavos;
    }
    for (auto& Resumo : Curva.Classes)
        Resumo.Percentual = PercentualCentesimos(Resumo.TotalCentavos, Total).value_or(0);
}

TCurvaAbc CurvaAbcServicos(const std::vector<TItemAbc>& Itens, const TFaixasAbc& Faixas) {
    TCurvaAbc Curva;
    Curva.Faixas = Faixas;
    // Tipo, código e se tem preço -> posição da linha já criada (em Linhas ou em SemPreco).
    std::map<std::tuple<TTipoItemAbc, std::string, bool>, std::size_t> Vistos;
    for (const auto& Item : Itens) {
        const bool ComPreco = Item.PrecoCentavos.has_value();
        // The type is in the key because an input and a composition may share a code. Having a
        // price is in it too, so the same code can own one line in each list and unpriced
        // quantities do not mix with priced ones.
        auto Visto = Vistos.find({Item.Tipo, Item.Codigo, ComPreco});
        if (Visto == Vistos.end()) {
            TLinhaAbc Linha;
            Linha.Codigo = Item.Codigo;
            Linha.Tipo = TextoTipo(Item.Tipo);
            Linha.Descricao = Item.Descricao;
            Linha.Unidade = Item.Unidade;
            // Description, unit and price come from the first item of the group; later ones only
            // add quantity and total.
            Linha.PrecoCentavos = Item.PrecoCentavos;
            auto& Destino = ComPreco ? Curva.Linhas : Curva.SemPreco;
            Destino.push_back(std::move(Linha));
            // Stores a position and not a pointer, since a later push_back may move the lines in
            // memory.
            Visto =
                Vistos.emplace(std::make_tuple(Item.Tipo, Item.Codigo, ComPreco), Destino.size() - 1).first;
        }
        TLinhaAbc& Linha = ComPreco ? Curva.Linhas[Visto->second] : Curva.SemPreco[Visto->second];
        Linha.Quantidade += Item.Quantidade;
        // Cada item arredondado com o seu preço, como o orçamento mostra; a linha soma os totais.
        if (ComPreco)
            Linha.TotalCentavos += TotalItem(Item.Quantidade, *Item.PrecoCentavos);
    }
    ClassificarAbc(Curva);
    return Curva;
}

namespace {

// Soma por código de insumo, na ordem em que cada código aparece.
class TSomaInsumos {
public:
    // Keeps only a reference, so the lists must outlive this object.
    explicit TSomaInsumos(const TListasExplodidas& Listas) : FListas(Listas) {}

    void Somar(const TInsumoExplodidoAbc& Insumo, int64_t Quantidade) {
        auto It = FPosicao.find(Insumo.Codigo);
        if (It == FPosicao.end()) {
            TLinhaAbc Linha;
            Linha.Codigo = Insumo.Codigo;
            Linha.Tipo = Insumo.Tipo;
            Linha.Descricao = Insumo.Descricao;
            Linha.Unidade = Insumo.Unidade;
            Linha.EscalaLinha = EscalaCoeficiente;
            FLinhas.push_back(std::move(Linha));
            It = FPosicao.emplace(Insumo.Codigo, FLinhas.size() - 1).first;
        }
        TLinhaAbc& Linha = FLinhas[It->second];
        Linha.Quantidade += Quantidade;
        // The first known price stays. A line created without one takes it from a later
        // occurrence, so one unpriced entry does not condemn the whole line.
        if (!Linha.PrecoCentavos)
            Linha.PrecoCentavos = Insumo.PrecoCentavos;
    }

    // Quantidade da composição (ou da sub-composição) que entra, em EscalaCoeficiente.
    void Explodir(const std::vector<TInsumoExplodidoAbc>& Lista, int64_t Quantidade,
                  std::set<std::string>& Caminho) {
        for (const auto& Insumo : Lista) {
            const int64_t Parcela = QuantidadeInsumoDoItem(Insumo.Coeficiente, Quantidade);
            if (Insumo.Tipo == TipoComposicao) {
                const auto Sub = FListas.find(Insumo.Codigo);
                // Caminho holds the compositions open from the item down to this level. A failed
                // insert means the code is already open, and descending again would never end. In
                // that case, or when there is no list, the composition falls through and is summed
                // as a line of its own.
                if (Sub != FListas.end() && Caminho.insert(Insumo.Codigo).second) {
                    Explodir(Sub->second, Parcela, Caminho);
                    // Leaving the branch frees the code, so the same sub-composition can be
                    // exploded again in a sibling branch; only true cycles are cut.
                    Caminho.erase(Insumo.Codigo);
                    continue;
                }
            }
            Somar(Insumo, Parcela);
        }
    }

    // Callable only on an rvalue because it moves the lines out; the stored positions are useless
    // afterwards.
    std::vector<TLinhaAbc> Linhas() && { return std::move(FLinhas); }

private:
    const TListasExplodidas& FListas;
    std::map<std::string, std::size_t, std::less<>> FPosicao;
    std::vector<TLinhaAbc> FLinhas;
};

} // namespace

TCurvaAbc CurvaAbcInsumos(const std::vector<TItemAbc>& Itens, const TListasExplodidas& Listas,
                          const TFaixasAbc& Faixas) {
    TCurvaAbc Curva;
    Curva.Faixas = Faixas;
    TSomaInsumos Soma(Listas);
    for (const auto& Item : Itens) {
        const int64_t Quantidade = QuantidadeNaEscalaCoeficiente(Item.Quantidade);
        if (Item.Tipo == TTipoItemAbc::Insumo) {
            // An input sold directly joins the same line as that input inside compositions. Somar
            // does not read the coefficient, which is filled with one whole unit; the quantity
            // passed beside it is what counts.
            Soma.Somar(
                {Item.Codigo, "INSUMO", Item.Descricao, Item.Unidade, EscalaCoeficiente, Item.PrecoCentavos},
                Quantidade);
            continue;
        }
        const auto Lista = Listas.find(Item.Codigo);
        // Without a list the composition cannot be split, so it is reported once per code and
        // stays out of the curve and its total.
        if (Lista == Listas.end()) {
            if (std::find(Curva.ComposicoesSemLista.begin(), Curva.ComposicoesSemLista.end(), Item.Codigo) ==
                Curva.ComposicoesSemLista.end())
                Curva.ComposicoesSemLista.push_back(Item.Codigo);
            continue;
        }
        // The path starts with the item's own code, so a list that contains its own composition
        // does not recurse. It is rebuilt for each item.
        std::set<std::string> Caminho{Item.Codigo};
        Soma.Explodir(Lista->second, Quantidade, Caminho);
    }
    for (auto& Linha : std::move(Soma).Linhas()) {
        if (Linha.PrecoCentavos) {
            // The total is rounded once, from the quantity summed over the whole budget, unlike
            // CurvaAbcServicos, which adds totals already rounded per item. The two curves may
            // therefore differ by some cents.
            Linha.TotalCentavos = TotalInsumoCentavos(Linha.Quantidade, *Linha.PrecoCentavos);
            Curva.Linhas.push_back(std::move(Linha));
        } else {
            Curva.SemPreco.push_back(std::move(Linha));
        }
    }
    ClassificarAbc(Curva);
    return Curva;
}
