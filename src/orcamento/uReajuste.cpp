/*
 * Compares the same items priced in two bases and sums the change per stage and overall. Each item
 * becomes a line with a mark, rounded totals and differences; the line is then accumulated into
 * its stage and into the grand total. Differences and percentages of the totals are computed only
 * after the last item.
 */
#include "orcamento/uReajuste.h"

#include <map>

std::string_view TextoMarcaReajuste(TMarcaReajuste Marca) {
    switch (Marca) {
    case TMarcaReajuste::FalhaConsulta:
        return "falha na consulta";
    case TMarcaReajuste::NaoEncontrado:
        return "não encontrado";
    case TMarcaReajuste::SemPrecoNova:
        return "sem preço na base nova";
    case TMarcaReajuste::SemPrecoAtual:
        return "sem preço na base atual";
    default:
        return "";
    }
}

// Stops before the final vowel to match both genders, as in "não encontrada" and "não encontrado".
// The comparison is by bytes, so only these two capitalizations count.
bool MensagemDeNaoEncontrado(std::string_view Mensagem) {
    return Mensagem.find("não encontrad") != std::string_view::npos ||
           Mensagem.find("Não encontrad") != std::string_view::npos;
}

namespace {

// The first test that matches wins: an item lacking both prices is marked SemPrecoNova, not
// SemPrecoAtual.
TMarcaReajuste MarcaDoItem(const TItemReajuste& Item) {
    if (!Item.FalhaNova.empty())
        return MensagemDeNaoEncontrado(Item.FalhaNova) ? TMarcaReajuste::NaoEncontrado
                                                       : TMarcaReajuste::FalhaConsulta;
    if (!Item.EncontradoNaNova)
        return TMarcaReajuste::NaoEncontrado;
    if (!Item.PrecoNovo)
        return TMarcaReajuste::SemPrecoNova;
    if (!Item.PrecoAtual)
        return TMarcaReajuste::SemPrecoAtual;
    return TMarcaReajuste::Nenhuma;
}

// Both totals can be dereferenced here because MarcaDoItem returns Nenhuma only when both prices
// exist and the query did not fail.
void Acumular(TTotaisReajuste& Totais, const TLinhaReajuste& Linha) {
    if (!Linha.NosTotais()) {
        ++Totais.ForaDosTotais;
        return;
    }
    ++Totais.Itens;
    Totais.TotalAtual += *Linha.TotalAtual;
    Totais.TotalNovo += *Linha.TotalNovo;
}

void Fechar(TTotaisReajuste& Totais) {
    Totais.Diferenca = Totais.TotalNovo - Totais.TotalAtual;
    Totais.Variacao = PercentualCentesimos(Totais.Diferenca, Totais.TotalAtual);
}

} // namespace

TReajuste CalcularReajuste(const std::vector<TItemReajuste>& Itens) {
    TReajuste R;
    std::map<std::string, std::size_t, std::less<>> PosicaoEtapa;
    for (const auto& Item : Itens) {
        TLinhaReajuste Linha;
        Linha.Item = Item;
        Linha.Marca = MarcaDoItem(Item);
        // Filled for marked items too, so the line can show its current total although Acumular
        // leaves it out of the sums.
        if (Item.PrecoAtual)
            Linha.TotalAtual = TotalItem(Item.Quantidade, *Item.PrecoAtual);
        // Um preço que a base nova não tem (item não encontrado, consulta falha) nunca entra, mesmo que venha
        // preenchido.
        if (Item.EncontradoNaNova && Item.FalhaNova.empty() && Item.PrecoNovo)
            Linha.TotalNovo = TotalItem(Item.Quantidade, *Item.PrecoNovo);
        if (Linha.TotalAtual && Linha.TotalNovo) {
            Linha.DiferencaUnitaria = *Item.PrecoNovo - *Item.PrecoAtual;
            // Subtracts totals already rounded. For quantity 0,5 and prices 101 and 104, the
            // totals are 51 and 52 and the difference is 1, whereas 0,5 × 3 would round to 2.
            Linha.DiferencaTotal = *Linha.TotalNovo - *Linha.TotalAtual;
            Linha.Variacao = PercentualCentesimos(*Linha.DiferencaUnitaria, *Item.PrecoAtual);
        }
        // The map stores positions rather than pointers because push_back may move the stages.
        // Stages with the same name share one total.
        auto Etapa = PosicaoEtapa.find(Item.Etapa);
        if (Etapa == PosicaoEtapa.end()) {
            R.Etapas.push_back({Item.Etapa, {}});
            Etapa = PosicaoEtapa.emplace(Item.Etapa, R.Etapas.size() - 1).first;
        }
        Acumular(R.Etapas[Etapa->second].Totais, Linha);
        Acumular(R.Geral, Linha);
        // Must come last, as the move empties the line that both accumulations read.
        R.Linhas.push_back(std::move(Linha));
    }
    for (auto& Etapa : R.Etapas)
        Fechar(Etapa.Totais);
    Fechar(R.Geral);
    return R;
}
