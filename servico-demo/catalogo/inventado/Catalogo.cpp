/*
 * Builds a fixed catalogue of months, inputs and compositions, then answers price and code lookups
 * on it. The constructor fills the vectors in order, because compositions refer to inputs by
 * position. Prices are not stored: they are computed per call from the input's base price, its
 * name-derived seed, the state factors and the month. Composition prices sum over the flattened
 * input list that Explodir prepared. Code lookups are binary searches, so both vectors must stay
 * in ascending code order.
 */
#include "catalogo/inventado/Catalogo.h"

#include "catalogo/Busca.h"
#include "catalogo/FonteCatalogo.h"
#include "catalogo/inventado/DadosInventados.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

// ---- Números pseudoaleatórios determinísticos ----

uint64_t Misturar(uint64_t X) {
    // Unsigned arithmetic wraps modulo 2^64, so the result is the same on every platform. Each
    // step is reversible, hence two different inputs cannot give the same output.
    X += 0x9E3779B97F4A7C15ull;
    X = (X ^ (X >> 30)) * 0xBF58476D1CE4E5B9ull;
    X = (X ^ (X >> 27)) * 0x94D049BB133111EBull;
    return X ^ (X >> 31);
}

// B is mixed before the XOR so that argument order matters; a plain A ^ B would give the same
// result for swapped keys.
uint64_t Combinar(uint64_t A, uint64_t B) {
    return Misturar(A ^ Misturar(B));
}

// Valor em [0, 1) que depende só das chaves.
double Acaso(uint64_t A, uint64_t B = 0, uint64_t C = 0) {
    // The shift keeps 53 bits, which a double holds exactly, and the factor is 2^-53. The largest
    // result is therefore just below 1.
    return static_cast<double>(Combinar(Combinar(A, B), C) >> 11) * (1.0 / 9007199254740992.0);
}

uint64_t SementeTexto(std::string_view Texto) {
    uint64_t H = 1469598103934665603ull;
    // Reading bytes as unsigned keeps those of accented UTF-8 letters in 128 to 255 whether or not
    // char is signed.
    for (unsigned char Ch : Texto)
        H = (H ^ Ch) * 1099511628211ull;
    return Misturar(H);
}

std::string Substituir(std::string_view Modelo, std::string_view Texto) {
    std::string R(Modelo);
    // Replaces just the first "{}"; a template without one comes back unchanged.
    auto P = R.find("{}");
    if (P != std::string::npos)
        R.replace(P, 2, Texto);
    return R;
}

std::string CodigoInsumo(int Numero) {
    std::string S = std::to_string(Numero);
    // 5 becomes "00005". The size test prevents an unsigned underflow for six digits or more.
    // Padding makes text order match numeric order up to 99999, which InsumoPorCodigo relies on.
    return std::string(S.size() < 5 ? 5 - S.size() : 0, '0') + S;
}

} // namespace

std::string TextoTipoInsumo(TTipoInsumo Tipo) {
    switch (Tipo) {
    case TTipoInsumo::Material:
        return "MATERIAL";
    case TTipoInsumo::MaoDeObra:
        return "MÃO DE OBRA";
    case TTipoInsumo::Equipamento:
        return "EQUIPAMENTO";
    case TTipoInsumo::Servicos:
        return "SERVIÇOS";
    }
    return "MATERIAL";
}

// ---- Estados e meses ----

std::optional<std::size_t> TCatalogo::PosicaoMes(std::string_view Data) const {
    for (std::size_t I = 0; I < FMeses.size(); ++I)
        if (FMeses[I] == Data)
            return I;
    return std::nullopt;
}

TCatalogo::TCatalogo() {
    GerarMeses();
    GerarInsumos();
    GerarComposicoes();
}

void TCatalogo::GerarMeses() {
    // 36 meses, de dezembro de 2023 a novembro de 2026.
    int Ano = 2023, Mes = 12;
    for (int I = 0; I < 36; ++I) {
        char Texto[32];
        std::snprintf(Texto, sizeof Texto, "%04d-%02d-01", Ano, Mes);
        FMeses.emplace_back(Texto);
        // Rolls over after December: the first entry is "2023-12-01" and the second "2024-01-01".
        if (++Mes > 12) {
            Mes = 1;
            ++Ano;
        }
    }
}

void TCatalogo::GerarInsumos() {
    int Numero = 5;
    for (const auto& F : FamiliasInventadas) {
        for (const auto& V : F.Variantes) {
            TInsumo I;
            I.Codigo = CodigoInsumo(Numero);
            I.Nome = *V.Texto ? Substituir(F.Modelo, V.Texto) : std::string(F.Modelo);
            I.Unidade = F.Unidade;
            I.Tipo = F.Tipo;
            I.Familia = F.Familia;
            // The seed comes from the name, so renaming an input changes its price series, flags
            // and description draw. The separate second key in each Acaso call keeps one
            // attribute's draw from shifting another's.
            I.Semente = SementeTexto(I.Nome);
            I.NomeNormalizado = NormalizarBusca(I.Nome);
            I.Base = V.Preco;
            I.Tendencia = 0.002 + 0.006 * Acaso(I.Semente, 1);
            I.Amplitude = 0.01 + 0.04 * Acaso(I.Semente, 2);
            I.Fase = 6.283185307179586 * Acaso(I.Semente, 3);
            I.Representativo = Acaso(I.Semente, 4) < 0.6;
            // Mão de obra e encargos não têm foto; dos demais, pouco mais da metade.
            I.TemImagem = (F.Tipo == TTipoInsumo::Material || F.Tipo == TTipoInsumo::Equipamento) &&
                          Acaso(I.Semente, 5) < 0.55;
            // About 5% of the inputs skip this block and keep an empty description.
            if (Acaso(I.Semente, 6) >= 0.05) {
                I.DescricaoDetalhada = std::string(F.Descricao);
                if (*V.Texto)
                    I.DescricaoDetalhada += " Características: " + std::string(V.Texto) + ".";
                I.DescricaoDetalhada += " Unidade de medida: " + I.Unidade + ".";
                switch (F.Tipo) {
                case TTipoInsumo::MaoDeObra:
                    I.DescricaoDetalhada +=
                        " Os preços desonerado e não desonerado incluem os encargos sociais de cada regime; "
                        "o preço sem encargos é só o salário-hora.";
                    break;
                case TTipoInsumo::Equipamento:
                    I.DescricaoDetalhada +=
                        " Preço de referência de locação ou custo horário, sem mão de obra de operação.";
                    break;
                default:
                    I.DescricaoDetalhada += " Preço de aquisição posto obra, com impostos, sem frete.";
                    break;
                }
            }
            // The size before push_back is the position the input is about to take. The key uses
            // the raw variant text, so single-input families end in "|".
            FPorChave[std::string(F.Id) + "|" + V.Texto] = FInsumos.size();
            FInsumos.push_back(std::move(I));
            // Steps range from 3 to 61, so codes are unique and ascending. Inserting a variant
            // changes the codes of those after it.
            Numero += 3 + static_cast<int>(Combinar(Numero, 77) % 59);
        }
    }
}

TPrecos TCatalogo::PrecoInsumoNaUF(std::size_t Insumo, std::size_t Uf, std::size_t Mes) const {
    const TInsumo& I = FInsumos[Insumo];
    const TFatoresUF& F = FatoresUF[Uf];
    // The state factor varies per input by up to 4% either way, constant over the months.
    const double Fator = (I.Tipo == TTipoInsumo::MaoDeObra ? F.Salario : F.Material) *
                         (1.0 + 0.08 * (Acaso(I.Semente, Uf, 11) - 0.5));
    const double M = static_cast<double>(Mes);
    const double Ultimo = static_cast<double>(FMeses.size() - 1);
    // The trend term is zero in the last month, so Base is near the newest price. With a trend of
    // 0.005, month 0 of 36 gets exp(-0.175), about 0.84, before the wave and a noise of up to
    // 0.6%.
    const double Serie = std::exp(I.Tendencia * (M - Ultimo) + I.Amplitude * std::sin(I.Fase + 0.55 * M) +
                                  0.012 * (Acaso(I.Semente, Uf * 1000 + Mes, 12) - 0.5));
    const double P = I.Base * Fator * Serie;
    auto Positivo = [](double V) { return std::max(0.01, Centavos(V)); };
    TPrecos R;
    switch (I.Tipo) {
    case TTipoInsumo::MaoDeObra:
        R.SemEncargos = Positivo(P);
        // Both regimes start from the already rounded wage, so they agree with the SemEncargos
        // value returned beside them.
        R.Desonerado = Positivo(R.SemEncargos * (1.0 + F.EncargosDes));
        R.NaoDesonerado = Positivo(R.SemEncargos * (1.0 + F.EncargosNao));
        break;
    case TTipoInsumo::Equipamento:
        // O custo horário carrega parcela de manutenção com mão de obra: os regimes diferem pouco.
        R.Desonerado = Positivo(P);
        R.NaoDesonerado = Positivo(P * 1.02);
        R.SemEncargos = Positivo(P * 0.985);
        break;
    default:
        R.Desonerado = R.NaoDesonerado = R.SemEncargos = Positivo(P);
        break;
    }
    return R;
}

TPrecos TCatalogo::PrecoInsumo(std::size_t Insumo, std::size_t Uf, std::size_t Mes) const {
    if (Uf != 0)
        return PrecoInsumoNaUF(Insumo, Uf, Mes);
    // Média nacional: média simples das 27 UFs.
    TPrecos Soma;
    // Position 0 stands for the national average and is skipped here, which is why the divisor is
    // the size minus one.
    for (std::size_t U = 1; U < FatoresUF.size(); ++U) {
        TPrecos P = PrecoInsumoNaUF(Insumo, U, Mes);
        Soma.Desonerado += P.Desonerado;
        Soma.NaoDesonerado += P.NaoDesonerado;
        Soma.SemEncargos += P.SemEncargos;
    }
    const double N = static_cast<double>(FatoresUF.size() - 1);
    return {Centavos(Soma.Desonerado / N), Centavos(Soma.NaoDesonerado / N), Centavos(Soma.SemEncargos / N)};
}

TPrecos TCatalogo::PrecoComposicao(std::size_t Composicao, std::size_t Uf, std::size_t Mes) const {
    TPrecos Soma;
    // Rounding waits until the sum is complete, so small quantities do not lose their fractions of
    // a cent.
    for (const auto& [Insumo, Quantidade] : FComposicoes[Composicao].Explodida) {
        TPrecos P = PrecoInsumo(Insumo, Uf, Mes);
        Soma.Desonerado += Quantidade * P.Desonerado;
        Soma.NaoDesonerado += Quantidade * P.NaoDesonerado;
        Soma.SemEncargos += Quantidade * P.SemEncargos;
    }
    return {Centavos(Soma.Desonerado), Centavos(Soma.NaoDesonerado), Centavos(Soma.SemEncargos)};
}

TParcelaMaoObra TCatalogo::MaoObraComposicao(std::size_t Composicao, std::size_t Uf, std::size_t Mes) const {
    double TotalDes = 0, TotalNao = 0, MoDes = 0, MoNao = 0;
    for (const auto& [Insumo, Quantidade] : FComposicoes[Composicao].Explodida) {
        TPrecos P = PrecoInsumo(Insumo, Uf, Mes);
        TotalDes += Quantidade * P.Desonerado;
        TotalNao += Quantidade * P.NaoDesonerado;
        if (FInsumos[Insumo].Tipo == TTipoInsumo::MaoDeObra) {
            MoDes += Quantidade * P.Desonerado;
            MoNao += Quantidade * P.NaoDesonerado;
        }
    }
    TParcelaMaoObra R;
    // The test avoids dividing by zero; a composition without cost reports 0. Labour of 30 in a
    // total of 120 gives 25.
    if (TotalDes > 0)
        R.Desonerado = Centavos(100.0 * MoDes / TotalDes);
    if (TotalNao > 0)
        R.NaoDesonerado = Centavos(100.0 * MoNao / TotalNao);
    return R;
}

std::optional<std::size_t> TCatalogo::InsumoPorCodigo(std::string_view Codigo) const {
    auto It = std::lower_bound(FInsumos.begin(), FInsumos.end(), Codigo,
                               [](const TInsumo& I, std::string_view C) { return I.Codigo < C; });
    if (It != FInsumos.end() && It->Codigo == Codigo)
        return static_cast<std::size_t>(It - FInsumos.begin());
    return std::nullopt;
}

std::optional<std::size_t> TCatalogo::ComposicaoPorCodigo(int64_t Codigo) const {
    auto It = std::lower_bound(FComposicoes.begin(), FComposicoes.end(), Codigo,
                               [](const TComposicao& C, int64_t K) { return C.Codigo < K; });
    if (It != FComposicoes.end() && It->Codigo == Codigo)
        return static_cast<std::size_t>(It - FComposicoes.begin());
    return std::nullopt;
}

void TCatalogo::Explodir(TComposicao& C) const {
    // The map adds up an input reached by several paths and sorts by position. Mortar with 430 of
    // cement, used at 0.0042, contributes 1.806.
    std::map<std::size_t, double> Soma;
    for (const auto& Item : C.Itens) {
        if (!Item.EhComposicao) {
            Soma[Item.Indice] += Item.Quantidade;
            continue;
        }
        // As sub-composições vêm antes na lista e já estão explodidas: sem ciclos por construção.
        for (const auto& [Insumo, Quantidade] : FComposicoes[Item.Indice].Explodida)
            Soma[Insumo] += Item.Quantidade * Quantidade;
    }
    C.Explodida.assign(Soma.begin(), Soma.end()); // índice crescente = código crescente
}

std::size_t TCatalogo::Insumo(std::string_view Familia, std::string_view Variante) const {
    std::string Chave = std::string(Familia) + "|" + std::string(Variante);
    auto It = FPorChave.find(Chave);
    // A misspelt family or variant in a recipe stops the catalogue's construction here.
    if (It == FPorChave.end())
        throw std::logic_error("insumo do catálogo inexistente: " + Chave);
    return It->second;
}
