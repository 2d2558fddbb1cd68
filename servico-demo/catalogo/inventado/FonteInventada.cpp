// A fonte de catálogo inventada: traduz o catálogo gerado em código para o que as rotas pedem.

#include "catalogo/Busca.h"
#include "catalogo/FonteCatalogo.h"
#include "catalogo/inventado/Catalogo.h"

namespace {

// Serves a catalogue held in memory through the interface the routes use. Searches and code
// lookups hand out positions in the vectors of FCat, and the caller passes those positions back,
// with a UF and a month index, to get details, prices, items or the exploded list. Methods that
// return prices pass them through this conversion, which fills the optional fields by position:
// Desonerado, NaoDesonerado, SemEncargos. The methods only read FCat, so they can be called in any
// order.
TPrecosItem Opcionais(const TPrecos& P) {
    return {P.Desonerado, P.NaoDesonerado, P.SemEncargos};
}

// Indexes are used without a range check: the item index must come from this same source, and UF
// and month must be valid positions in UFs() and Meses().
class TFonteInventada final : public TFonteCatalogo {
public:
    TFonteInventada() = default;

    const std::vector<std::string>& Meses() const override { return FCat.Meses(); }
    std::optional<std::size_t> PosicaoMes(std::string_view Data) const override {
        return FCat.PosicaoMes(Data);
    }

    std::optional<std::size_t> InsumoPorCodigo(std::string_view Codigo) const override {
        // "00370" acha o próprio; "370", sem o exato, acha o 00370 (sem os zeros à esquerda).
        if (auto Exato = FCat.InsumoPorCodigo(Codigo))
            return Exato;
        // The name is passed empty so that only the code can match. The scan stops at the first
        // hit, so catalogue order decides when several codes match.
        const TPesquisa Pesquisa(Codigo);
        for (std::size_t I = 0; I < FCat.Insumos().size(); ++I)
            if (Pesquisa.Casa({}, FCat.Insumos()[I].Codigo))
                return I;
        return std::nullopt;
    }
    // The month is left unnamed because the same list is scanned whatever the month. Results keep
    // catalogue order and are not cut to a limit.
    std::vector<std::size_t> InsumosPorNome(const std::string& Busca, std::size_t) const override {
        std::vector<std::size_t> R;
        const TPesquisa Pesquisa(Busca);
        for (std::size_t I = 0; I < FCat.Insumos().size(); ++I)
            if (Pesquisa.Casa(FCat.Insumos()[I].NomeNormalizado, FCat.Insumos()[I].Codigo))
                R.push_back(I);
        return R;
    }
    // Always holds a value here; the optional exists for sources where an item can be missing from
    // a month.
    std::optional<TPrecosItem> PrecoInsumo(std::size_t I, std::size_t Uf, std::size_t Mes) const override {
        return Opcionais(FCat.PrecoInsumo(I, Uf, Mes));
    }
    TDadosInsumo Insumo(std::size_t Indice, std::size_t Uf, std::size_t Mes) const override {
        const TInsumo& I = FCat.Insumos()[Indice];
        TDadosInsumo D;
        D.Codigo = I.Codigo;
        D.Nome = I.Nome;
        D.Unidade = I.Unidade;
        D.Tipo = TextoTipoInsumo(I.Tipo);
        D.Precos = Opcionais(FCat.PrecoInsumo(Indice, Uf, Mes));
        D.Familia = I.Familia;
        D.Representativo = I.Representativo;
        D.DescricaoDetalhada = I.DescricaoDetalhada;
        D.OrigemPreco = OrigemPreco(I, Uf);
        return D;
    }

    // The result is a position in Composicoes(), not the code itself, so the two must not be
    // swapped in later calls.
    std::optional<std::size_t> ComposicaoPorCodigo(int64_t Codigo) const override {
        return FCat.ComposicaoPorCodigo(Codigo);
    }
    std::vector<std::size_t> ComposicoesPorNome(const std::string& Busca, std::size_t) const override {
        std::vector<std::size_t> R;
        const TPesquisa Pesquisa(Busca);
        for (std::size_t C = 0; C < FCat.Composicoes().size(); ++C)
            if (Pesquisa.Casa(FCat.Composicoes()[C].NomeNormalizado,
                              std::to_string(FCat.Composicoes()[C].Codigo)))
                R.push_back(C);
        return R;
    }
    std::optional<TPrecosItem> PrecoComposicao(std::size_t C, std::size_t Uf,
                                               std::size_t Mes) const override {
        return Opcionais(FCat.PrecoComposicao(C, Uf, Mes));
    }
    TDadosComposicao Composicao(std::size_t C, std::size_t Uf, std::size_t Mes) const override {
        const TComposicao& Comp = FCat.Composicoes()[C];
        TDadosComposicao D;
        D.Codigo = Comp.Codigo;
        D.Nome = Comp.Nome;
        D.Unidade = Comp.Unidade;
        D.Grupo = Comp.Grupo;
        D.Classe = Comp.Classe;
        D.Precos = Opcionais(FCat.PrecoComposicao(C, Uf, Mes));
        // Labour share comes from a separate calculation and covers only the two regimes with
        // charges.
        const TParcelaMaoObra M = FCat.MaoObraComposicao(C, Uf, Mes);
        D.MaoObra = {M.Desonerado, M.NaoDesonerado};
        return D;
    }
    // Lists direct children only; a child composition stays one line with its own price. Prices
    // are per unit, not multiplied by Quantidade.
    std::vector<TItemAnalitico> Itens(std::size_t C, std::size_t Uf, std::size_t Mes) const override {
        std::vector<TItemAnalitico> R;
        for (const auto& Item : FCat.Composicoes()[C].Itens) {
            TItemAnalitico L;
            L.EhComposicao = Item.EhComposicao;
            L.Quantidade = Item.Quantidade;
            // The flag decides which vector Indice points into: 3 means the fourth composition or
            // the fourth input. Only the matching code field is filled.
            if (Item.EhComposicao) {
                const TComposicao& S = FCat.Composicoes()[Item.Indice];
                L.CodigoComposicao = S.Codigo;
                L.Nome = S.Nome;
                L.Unidade = S.Unidade;
                L.Precos = Opcionais(FCat.PrecoComposicao(Item.Indice, Uf, Mes));
            } else {
                const TInsumo& I = FCat.Insumos()[Item.Indice];
                L.CodigoInsumo = I.Codigo;
                L.Nome = I.Nome;
                L.Unidade = I.Unidade;
                L.Precos = Opcionais(FCat.PrecoInsumo(Item.Indice, Uf, Mes));
            }
            R.push_back(std::move(L));
        }
        return R;
    }
    std::vector<TInsumoExplodido> Explodida(std::size_t C, std::size_t Uf, std::size_t Mes) const override {
        std::vector<TInsumoExplodido> R;
        // The quantities are already accumulated per input in FCat, so no tree is descended here.
        for (const auto& [Indice, Quantidade] : FCat.Composicoes()[C].Explodida) {
            const TInsumo& I = FCat.Insumos()[Indice];
            R.push_back({I.Codigo, I.Nome, I.Unidade, TextoTipoInsumo(I.Tipo), Quantidade,
                         Opcionais(FCat.PrecoInsumo(Indice, Uf, Mes))});
        }
        return R;
    }

    // Uses the catalogue's exact lookup, without the leading-zero fallback of InsumoPorCodigo. The
    // result carries no image, only the position, seed and type number.
    std::optional<TFotoInsumo> Foto(std::string_view Codigo) const override {
        auto I = FCat.InsumoPorCodigo(Codigo);
        if (!I || !FCat.Insumos()[*I].TemImagem)
            return std::nullopt;
        const TInsumo& Ins = FCat.Insumos()[*I];
        return TFotoInsumo{*I, Ins.Semente, static_cast<int>(Ins.Tipo)};
    }

private:
    // The order of the tests matters: the national average wins over everything, then
    // representative inputs count as collected in every UF.
    static std::string OrigemPreco(const TInsumo& I, std::size_t Uf) {
        if (Uf == 0)
            return "MÉDIA NACIONAL";
        if (I.Representativo)
            return "COLETADO";
        const bool SaoPaulo = UFs()[Uf] == "SP";
        // Picks a repeatable one in nine UFs per input, with no stored data. If the shifted seed
        // is 5, Uf 7 gives 5 + 49 = 54, divisible by 9, so it is attributed; Uf 1 gives 12 and
        // falls through. São Paulo is excluded because it cannot borrow from itself.
        if (!SaoPaulo && ((I.Semente >> 20) + Uf * 7) % 9 == 0)
            return "ATRIBUÍDO DE SÃO PAULO";
        return "COEFICIENTE DE REPRESENTATIVIDADE";
    }

    // References returned by Meses() point into this member, so they last only as long as the
    // source.
    const TCatalogo FCat;
};

} // namespace

// Each call builds a separate catalogue, owned by the caller.
std::unique_ptr<TFonteCatalogo> CriarFonteInventada() {
    return std::make_unique<TFonteInventada>();
}
