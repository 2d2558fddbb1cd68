/*
 * Does the budget arithmetic in scaled integers and converts those integers to and from text.
 * ValoresItem prices one item, CalcularTotais adds the rounded item values by stage, and
 * LinhasSinteticas uses both to build display rows. LerEscalado and FormatarEscalado do the shared
 * parsing and printing, while the public functions around them choose separators, decimal places
 * and limits. Functions that return false leave the caller's number or position unchanged. Apart
 * from one constant table, nothing is kept between calls.
 */
#include "orcamento/uOrcamento.h"

#include "app/uDominio.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// A × B / Divisor, arredondado meio para longe do zero, sem estourar 64 bits quando A é grande: A é
// partido em quociente e resto do divisor (o resto vezes B cabe).
int64_t MultiplicarDividir(int64_t A, int64_t B, int64_t Divisor) {
    // The sign is set aside so that rounding works on magnitudes: -2.5 becomes -3 just as 2.5
    // becomes 3.
    const bool Negativo = (A < 0) != (B < 0);
    const uint64_t UA = A < 0 ? static_cast<uint64_t>(-A) : static_cast<uint64_t>(A);
    const uint64_t UB = B < 0 ? static_cast<uint64_t>(-B) : static_cast<uint64_t>(B);
    const uint64_t D = static_cast<uint64_t>(Divisor);
    // For 15000 × 333 / 10000, the whole part gives 1 × 333 = 333 and the rest 5000 × 333 =
    // 1665000. That adds 166 and leaves 5000, whose double reaches the divisor, so one more is
    // added and the result is 500.
    const uint64_t Inteira = (UA / D) * UB;
    const uint64_t Resto = (UA % D) * UB;
    const uint64_t Resultado = Inteira + Resto / D + ((Resto % D) * 2 >= D ? 1 : 0);
    return Negativo ? -static_cast<int64_t>(Resultado) : static_cast<int64_t>(Resultado);
}

// A dot goes in wherever the count of digits still to come is a multiple of three, except at the
// start: "1234567" becomes "1.234.567". The input must be bare digits, since a sign would be
// counted as one.
std::string Milhares(const std::string& Digitos) {
    std::string Saida;
    const std::size_t N = Digitos.size();
    for (std::size_t I = 0; I < N; ++I) {
        if (I > 0 && (N - I) % 3 == 0)
            Saida += '.';
        Saida += Digitos[I];
    }
    return Saida;
}

// Parte inteira e fração decimal de Valor/10^Casas, com milhar opcional; zeros à direita da fração
// saem quando Aparar.
std::string FormatarEscalado(int64_t Valor, int Casas, bool ComMilhar, const char* Virgula, bool Aparar,
                             int MinimoCasas) {
    const bool Negativo = Valor < 0;
    const uint64_t U = Negativo ? static_cast<uint64_t>(-Valor) : static_cast<uint64_t>(Valor);
    uint64_t Escala = 1;
    for (int I = 0; I < Casas; ++I)
        Escala *= 10;
    const std::string Inteira = std::to_string(U / Escala);
    std::string Fracao = std::to_string(U % Escala);
    // The remainder loses its leading zeros in to_string, so they are put back: 5 with two places
    // must print as "0,05", not "0,5".
    Fracao.insert(0, static_cast<std::size_t>(Casas) - Fracao.size(), '0');
    if (Aparar)
        while (Fracao.size() > static_cast<std::size_t>(MinimoCasas) && Fracao.back() == '0')
            Fracao.pop_back();
    std::string Texto = Negativo ? "-" : "";
    Texto += ComMilhar ? Milhares(Inteira) : Inteira;
    // Trimming can empty the fraction, and then the separator goes too: with four places and no
    // minimum, 15000 prints "1,5" and 20000 prints "2".
    if (!Fracao.empty())
        Texto += Virgula + Fracao;
    return Texto;
}

// Lê "inteira[sep fração]" com até Casas casas; Milhar '.' aceita grupos de 3 ('\0': sem milhar).
bool LerEscalado(std::string_view Texto, char Decimal, char Milhar, int Casas, int64_t Maximo, int64_t& Valor,
                 std::string& Motivo) {
    if (Texto.empty()) {
        Motivo = "Informe a quantidade.";
        return false;
    }
    // Only the first decimal separator splits the text; a second one lands in the fraction and
    // fails the digit check there.
    const std::size_t PosDecimal = Texto.find(Decimal);
    const std::string_view Inteira = Texto.substr(0, PosDecimal);
    const std::string_view Fracao =
        PosDecimal == std::string_view::npos ? std::string_view{} : Texto.substr(PosDecimal + 1);
    // Set ahead of the checks so that every plain return false below reports a format error. The
    // size checks replace it with their own message, and success clears it.
    Motivo = "Número inválido: use o formato 1.234,5.";
    if (Inteira.empty() || (PosDecimal != std::string_view::npos && Fracao.empty()))
        return false;
    std::string Digitos;
    std::size_t Grupo = 0;
    bool ComMilhar = false;
    for (std::size_t I = 0; I < Inteira.size(); ++I) {
        const char C = Inteira[I];
        if (Milhar != '\0' && C == Milhar) {
            // Grupo de milhar: o primeiro tem de 1 a 3 dígitos, os seguintes exatamente 3.
            if (Grupo == 0 || Grupo > 3 || (ComMilhar && Grupo != 3))
                return false;
            ComMilhar = true;
            Grupo = 0;
            continue;
        }
        if (C < '0' || C > '9')
            return false;
        Digitos += C;
        ++Grupo;
    }
    // The last group has no separator after it, so the loop cannot check it. This rejects "1.23",
    // while "1234" without separators passes.
    if (ComMilhar && Grupo != 3)
        return false;
    for (const char C : Fracao)
        if (C < '0' || C > '9')
            return false;
    // Length is what counts, not value: with four places, "1,00000" is refused although its extra
    // digit is zero.
    if (Fracao.size() > static_cast<std::size_t>(Casas)) {
        Motivo = "Use no máximo " + std::to_string(Casas) + " casas decimais.";
        return false;
    }
    // Zeros à esquerda não contam para o tamanho.
    const std::size_t Primeiro = Digitos.find_first_not_of('0');
    Digitos = Primeiro == std::string::npos ? "0" : Digitos.substr(Primeiro);
    if (Digitos.size() > 15) {
        Motivo = "Número grande demais.";
        return false;
    }
    int64_t Resultado = std::stoll(Digitos);
    // Missing fraction digits count as zero, so the result is always in the same scale: "1.234,5"
    // with four places becomes 12345000.
    for (int I = 0; I < Casas; ++I)
        Resultado = Resultado * 10 + (static_cast<std::size_t>(I) < Fracao.size() ? Fracao[I] - '0' : 0);
    if (Resultado > Maximo) {
        Motivo = "Número grande demais.";
        return false;
    }
    Valor = Resultado;
    Motivo.clear();
    return true;
}

} // namespace

// Multiplies by one plus the rate, with both in EscalaBdi units, and returns a price already
// rounded to the cent.
int64_t PrecoComBdi(int64_t Custo, int64_t Bdi) {
    return MultiplicarDividir(Custo, EscalaBdi + Bdi, EscalaBdi);
}

int64_t TotalItem(int64_t Quantidade, int64_t PrecoUnitario) {
    return MultiplicarDividir(Quantidade, PrecoUnitario, EscalaQuantidade);
}

int64_t CustoDiretoItem(int64_t Quantidade, int64_t Custo) {
    return MultiplicarDividir(Quantidade, Custo, EscalaQuantidade);
}

// Total starts from the price already rounded, so it matches unit price times quantity as
// displayed. With cost 3,33, BDI 10% and quantity 10, the price is 3,66 and the total 36,60, not
// 36,63. An item without cost returns early with the default values.
TValoresItem ValoresItem(const TItemOrcamento& Item, int64_t Bdi) {
    TValoresItem Valores;
    if (!Item.Custo)
        return Valores;
    Valores.TemPreco = true;
    Valores.Custo = *Item.Custo;
    Valores.PrecoComBdi = PrecoComBdi(*Item.Custo, Bdi);
    Valores.Total = TotalItem(Item.Quantidade, Valores.PrecoComBdi);
    Valores.CustoDireto = CustoDiretoItem(Item.Quantidade, *Item.Custo);
    return Valores;
}

TTotaisOrcamento CalcularTotais(const TOrcamento& Orcamento) {
    TTotaisOrcamento Totais;
    Totais.Etapas.reserve(Orcamento.Etapas.size());
    for (const TEtapaOrcamento& Etapa : Orcamento.Etapas) {
        TTotaisEtapa DaEtapa;
        for (const TItemOrcamento& Item : Etapa.Itens) {
            const TValoresItem Valores = ValoresItem(Item, Orcamento.Bdi);
            // Counted before the price test, so Itens includes the items without price that
            // SemPreco also counts.
            ++Totais.Itens;
            if (!Valores.TemPreco) {
                ++DaEtapa.SemPreco;
                continue;
            }
            DaEtapa.Total += Valores.Total;
            DaEtapa.CustoDireto += Valores.CustoDireto;
        }
        Totais.TotalComBdi += DaEtapa.Total;
        Totais.CustoDireto += DaEtapa.CustoDireto;
        Totais.SemPreco += DaEtapa.SemPreco;
        // One entry is added per stage, even an empty one, because LinhasSinteticas reads this
        // vector with the stage's own index.
        Totais.Etapas.push_back(DaEtapa);
    }
    // Taken as a difference so that direct cost plus BDI always equals the total. Applying the
    // rate to the direct cost could differ by cents, since each item was rounded separately.
    Totais.ValorBdi = Totais.TotalComBdi - Totais.CustoDireto;
    return Totais;
}

double Peso(int64_t Valor, int64_t Total) {
    // A budget with no priced items has total zero; returning 0 avoids a NaN, which the callers
    // could not round to an integer.
    if (Total == 0)
        return 0;
    return static_cast<double>(Valor) * 100.0 / static_cast<double>(Total);
}

bool LerQuantidadeBrasileira(std::string_view Texto, int64_t& Quantidade, std::string& Motivo) {
    // Brancos em volta não contam; um sinal de menos não é quantidade.
    while (!Texto.empty() && (Texto.front() == ' ' || Texto.front() == '\t'))
        Texto.remove_prefix(1);
    while (!Texto.empty() && (Texto.back() == ' ' || Texto.back() == '\t'))
        Texto.remove_suffix(1);
    // Tested after trimming and before parsing, to give a specific message; LerEscalado would
    // reject the sign as a format error. Zero is accepted.
    if (!Texto.empty() && Texto.front() == '-') {
        Motivo = "A quantidade não pode ser negativa.";
        return false;
    }
    return LerEscalado(Texto, ',', '.', 4, MaximaQuantidade, Quantidade, Motivo);
}

std::string FormatarQuantidade(int64_t Quantidade) {
    return FormatarEscalado(Quantidade, 4, true, ",", true, 0);
}

// Uses a dot and no thousands separator, the form LerTextoDecimal reads; the same Casas must be
// given on both sides. Four-place values lose trailing zeros, so 15000 gives "1.5", while other
// scales keep them, so 1250 with two places gives "12.50".
std::string TextoDecimal(int64_t Valor, int Casas) {
    return FormatarEscalado(Valor, Casas, false, ".", Casas == 4, 0);
}

// Blanks are not trimmed and the reason for a failure is discarded. One leading minus is accepted
// here because LerEscalado takes digits only, so "--1" still fails.
bool LerTextoDecimal(std::string_view Texto, int Casas, int64_t& Valor) {
    std::string Motivo;
    bool Negativo = false;
    if (!Texto.empty() && Texto.front() == '-') {
        Negativo = true;
        Texto.remove_prefix(1);
    }
    if (!LerEscalado(Texto, '.', '\0', Casas, INT64_MAX / 100, Valor, Motivo))
        return false;
    if (Negativo)
        Valor = -Valor;
    return true;
}

std::string FormatarCentavos(int64_t Centavos) {
    return FormatarEscalado(Centavos, 2, true, ",", false, 2);
}

std::string FormatarBdi(int64_t Bdi) {
    return FormatarEscalado(Bdi, 2, true, ",", false, 2);
}

// The trimming order matters: trailing blanks hide the percent sign, and removing the sign can
// expose another blank. "22,12 % " thus becomes "22,12" and is read as 2212.
bool LerBdiBrasileiro(std::string_view Texto, int64_t& Bdi) {
    std::string Motivo;
    while (!Texto.empty() && Texto.back() == ' ')
        Texto.remove_suffix(1);
    if (!Texto.empty() && Texto.back() == '%')
        Texto.remove_suffix(1);
    while (!Texto.empty() && Texto.front() == ' ')
        Texto.remove_prefix(1);
    while (!Texto.empty() && Texto.back() == ' ')
        Texto.remove_suffix(1);
    return LerEscalado(Texto, ',', '.', 2, MaximoBdi, Bdi, Motivo);
}

std::string NumeroEtapa(std::size_t Etapa) {
    return std::to_string(Etapa + 1);
}

std::string NumeroItem(std::size_t Etapa, std::size_t Item) {
    return std::to_string(Etapa + 1) + "." + std::to_string(Item + 1);
}

// Moves one position per call, using only the sign of Delta. Etapa and Item are updated to the new
// position, so the caller can keep following the same item. False means that it was already at the
// end of the budget, the position was invalid or Delta was zero.
bool MoverItem(TOrcamento& Orcamento, std::size_t& Etapa, std::size_t& Item, int Delta) {
    if (Etapa >= Orcamento.Etapas.size() || Item >= Orcamento.Etapas[Etapa].Itens.size() || Delta == 0)
        return false;
    auto& Itens = Orcamento.Etapas[Etapa].Itens;
    if (Delta < 0 && Item > 0) {
        std::swap(Itens[Item], Itens[Item - 1]);
        --Item;
        return true;
    }
    if (Delta > 0 && Item + 1 < Itens.size()) {
        std::swap(Itens[Item], Itens[Item + 1]);
        ++Item;
        return true;
    }
    // Na ponta da etapa: vai para a vizinha.
    if (Delta < 0 && Etapa > 0) {
        // The item is taken out before erase, which would otherwise destroy it. It joins the end
        // of the previous stage: 2.1 moving up into a stage of three items becomes 1.4, and an
        // empty stage works too.
        TItemOrcamento Movido = std::move(Itens[Item]);
        Itens.erase(Itens.begin() + static_cast<std::ptrdiff_t>(Item));
        --Etapa;
        Orcamento.Etapas[Etapa].Itens.push_back(std::move(Movido));
        Item = Orcamento.Etapas[Etapa].Itens.size() - 1;
        return true;
    }
    if (Delta > 0 && Etapa + 1 < Orcamento.Etapas.size()) {
        TItemOrcamento Movido = std::move(Itens[Item]);
        Itens.erase(Itens.begin() + static_cast<std::ptrdiff_t>(Item));
        ++Etapa;
        auto& Destino = Orcamento.Etapas[Etapa].Itens;
        // Moving down enters at the front of the next stage, so the item's place in the overall
        // reading order shifts by a single step.
        Destino.insert(Destino.begin(), std::move(Movido));
        Item = 0;
        return true;
    }
    return false;
}

// The stage is swapped whole, items included. Numbers are derived from positions, so NumeroEtapa
// and NumeroItem give new ones afterwards.
bool MoverEtapa(TOrcamento& Orcamento, std::size_t& Etapa, int Delta) {
    if (Etapa >= Orcamento.Etapas.size())
        return false;
    if (Delta < 0 && Etapa > 0) {
        std::swap(Orcamento.Etapas[Etapa], Orcamento.Etapas[Etapa - 1]);
        --Etapa;
        return true;
    }
    if (Delta > 0 && Etapa + 1 < Orcamento.Etapas.size()) {
        std::swap(Orcamento.Etapas[Etapa], Orcamento.Etapas[Etapa + 1]);
        ++Etapa;
        return true;
    }
    return false;
}

bool CalcularBdiTcu(const TParcelasBdi& P, int64_t& Bdi) {
    const double I = P.Tributos / 100.0;
    // Taxes of 100% or more would make the divisor zero or negative. The negated comparison also
    // catches NaN, which a plain I >= 1.0 would let through.
    if (!(I < 1.0))
        return false;
    // Central administration, insurance, risk and guarantee are added together, while financial
    // expenses and profit each multiply. With a sum of 6%, expenses of 1%, profit of 7% and taxes
    // of 6%: 1.06 × 1.01 × 1.07 / 0.94 - 1 is about 0.21866, stored as 2187, or 21,87%.
    const double Valor = ((1.0 + (P.AdministracaoCentral + P.Seguro + P.Risco + P.Garantia) / 100.0) *
                          (1.0 + P.DespesasFinanceiras / 100.0) * (1.0 + P.Lucro / 100.0)) /
                             (1.0 - I) -
                         1.0;
    if (!std::isfinite(Valor))
        return false;
    // O BDI é uma taxa, não dinheiro: fica com duas casas do percentual.
    Bdi = static_cast<int64_t>(std::llround(Valor * 100.0 * 100.0));
    return true;
}

// Rates use the same scale as the BDI, so 2034 is 20,34%. The table is built on the first call,
// and the returned reference stays valid afterwards.
const std::vector<TFaixaBdi>& FaixasBdiTcu() {
    // Acórdão 2622/2013 – TCU – Plenário, tabela de BDI de obras por tipo (1º quartil, médio, 3º quartil).
    static const std::vector<TFaixaBdi> Faixas = {
        {"Construção de edifícios", 2034, 2212, 2500},
        {"Construção de rodovias e ferrovias", 1960, 2097, 2423},
        {"Construção de redes de abastecimento de água, coleta de esgoto e construções correlatas", 2076,
         2418, 2644},
        {"Construção e manutenção de estações e redes de distribuição de energia elétrica", 2400, 2584, 2786},
        {"Obras portuárias, marítimas e fluviais", 2280, 2748, 3095},
        {"Fornecimento de materiais e equipamentos", 1110, 1402, 1680},
    };
    return Faixas;
}

std::string AvisoFaixaBdi(const TFaixaBdi& Faixa, int64_t Bdi) {
    // Both ends belong to the range: for buildings, 2500 gives no warning and 2501 does. Empty
    // text means there is nothing to warn about.
    if (Bdi >= Faixa.PrimeiroQuartil && Bdi <= Faixa.TerceiroQuartil)
        return {};
    return "O BDI de " + FormatarBdi(Bdi) + "% está fora da faixa de referência do TCU para " +
           Faixa.TipoObra + " (" + FormatarBdi(Faixa.PrimeiroQuartil) + "% a " +
           FormatarBdi(Faixa.TerceiroQuartil) + "%).";
}

std::vector<TLinhaSintetica> LinhasSinteticas(const TOrcamento& Orcamento) {
    // Computed before any row because each weight needs the grand total.
    const TTotaisOrcamento Totais = CalcularTotais(Orcamento);
    std::vector<TLinhaSintetica> Linhas;
    for (std::size_t E = 0; E < Orcamento.Etapas.size(); ++E) {
        const TEtapaOrcamento& Etapa = Orcamento.Etapas[E];
        TLinhaSintetica DaEtapa;
        DaEtapa.EhEtapa = true;
        DaEtapa.Etapa = E;
        DaEtapa.Numero = NumeroEtapa(E);
        DaEtapa.Descricao = Etapa.Nome;
        DaEtapa.Total = FormatarCentavos(Totais.Etapas[E].Total);
        // The percentage is scaled by 100 so that the cents formatter prints it with two places: a
        // third becomes 3333 and then "33,33". Each row is rounded separately, so the displayed
        // weights may not add up to exactly 100,00.
        DaEtapa.Peso = FormatarCentavos(
            static_cast<int64_t>(std::llround(Peso(Totais.Etapas[E].Total, Totais.TotalComBdi) * 100.0)));
        Linhas.push_back(std::move(DaEtapa));
        for (std::size_t I = 0; I < Etapa.Itens.size(); ++I) {
            const TItemOrcamento& Item = Etapa.Itens[I];
            const TValoresItem Valores = ValoresItem(Item, Orcamento.Bdi);
            TLinhaSintetica Linha;
            Linha.Etapa = E;
            Linha.Item = I;
            Linha.Numero = NumeroItem(E, I);
            Linha.Codigo = Item.Codigo;
            Linha.Banco = "SINAPI";
            Linha.Descricao = Item.Descricao;
            Linha.Unidade = Item.Unidade;
            Linha.Quantidade = FormatarQuantidade(Item.Quantidade);
            if (Valores.TemPreco) {
                Linha.Custo = FormatarCentavos(Valores.Custo);
                Linha.PrecoComBdi = FormatarCentavos(Valores.PrecoComBdi);
                Linha.Total = FormatarCentavos(Valores.Total);
                Linha.Peso = FormatarCentavos(
                    static_cast<int64_t>(std::llround(Peso(Valores.Total, Totais.TotalComBdi) * 100.0)));
            } else {
                // Cost, price and weight stay empty for this row; the notice takes the place of
                // the total.
                Linha.SemPreco = true;
                Linha.Total = TextoSemPreco;
            }
            Linhas.push_back(std::move(Linha));
        }
    }
    return Linhas;
}

bool CentavosDoServico(double Valor, int64_t& Centavos) {
    // O mesmo teto que a leitura do arquivo confere: um preço aceito aqui sempre volta ao abrir o orçamento.
    if (!std::isfinite(Valor) || Valor < 0 || Valor * 100.0 > static_cast<double>(MaximoCustoUnitario))
        return false;
    // Rounding is needed because the product may fall just short: 1.15 × 100 gives 114.999... in a
    // double, and truncation would lose a cent. The limit is checked first because llround has no
    // defined result outside its range.
    Centavos = static_cast<int64_t>(std::llround(Valor * 100.0));
    return true;
}

int64_t CustoParcialAnalitico(double Coeficiente, int64_t PrecoUnitario) {
    // O coeficiente vem do serviço com até 7 casas: vira inteiro uma vez e a conta segue em inteiros.
    if (!std::isfinite(Coeficiente) || std::fabs(Coeficiente) > 1e9)
        return 0;
    // A coefficient of 0.0125 becomes 125000; at 2000 cents, 125000 × 2000 / 10000000 gives 25
    // cents.
    const int64_t Escalado = static_cast<int64_t>(std::llround(Coeficiente * 1e7));
    return MultiplicarDividir(Escalado, PrecoUnitario, 10'000'000);
}

std::string TextoBasePreco(const TBasePreco& Base) {
    const int Posicao = PosicaoDaUF(RotulosEstados(), Base.Estado);
    // A state not found in the label list is shown as it is stored, so the text still identifies
    // the base.
    const std::string Estado =
        Posicao >= 0 ? RotulosEstados()[static_cast<std::size_t>(Posicao)] : Base.Estado;
    return Estado + ", " + RotulosRegimes()[static_cast<std::size_t>(PosicaoDoRegime(Base.Regime))] + ", " +
           FormatarReferencia(Base.Referencia);
}
