// Reajuste em outra base: marcas por item, diferenças em R$ e %, totais das duas bases só com os itens que
// têm preço nas duas, variação geral e por etapa.
#include "orcamento/uReajuste.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using std::nullopt;

// Checks how CalcularReajuste compares items priced in two bases. The first test sends one item at
// a time and looks at its mark, totals and differences; the second sends a whole budget and looks
// at the sums, overall and by stage; the last one fixes the texts of the marks and how a not-found
// reply is told from a failed query by its message. Item and Falhou build the input. Money is in
// centavos, variation is in hundredths of a percentage point, and an absent value is nullopt
// rather than zero.
TItemReajuste Item(const std::string& Etapa, const std::string& Codigo, const char* Quantidade,
                   std::optional<int64_t> Atual, std::optional<int64_t> Novo, bool Encontrado = true) {
    TItemReajuste I;
    I.Etapa = Etapa;
    I.Codigo = Codigo;
    I.Descricao = "Serviço " + Codigo;
    I.Unidade = "M2";
    // value() throws when the text can't be read, so a mistyped quantity ends the test instead of
    // passing as zero.
    I.Quantidade = LerDecimal(Quantidade, CasasQuantidade).value();
    I.PrecoAtual = Atual;
    I.EncontradoNaNova = Encontrado;
    I.PrecoNovo = Novo;
    return I;
}

// Works on a copy and sets just the message, leaving EncontradoNaNova true and the new price
// filled in. The cases that use it thus show that a failure message outweighs both.
TItemReajuste Falhou(TItemReajuste Item, const std::string& Mensagem) {
    Item.FalhaNova = Mensagem;
    return Item;
}

TEST(CalcularReajuste, LinhasMarcasEDiferencas) {
    const struct {
        const char* Nome;
        TItemReajuste Item;
        TMarcaReajuste Marca;
        // nullopt means the value can't be computed. An item priced 0 today has a current total of
        // 0 and a unit difference of 100, but no variation, which would divide by zero. A fall
        // from 2000 to 1999 is -0.05 %, written as -5.
        std::optional<int64_t> TotalAtual, TotalNovo, DiferencaUnitaria, DiferencaTotal, Variacao;
    } Casos[] = {
        {"alta de 10 %", Item("1", "a", "2", 1000, 1100), TMarcaReajuste::Nenhuma, 2000, 2200, 100, 200,
         1000},
        // 1,5 × 3,33 = 4,995 → 5,00; 1,5 × 3,50 = 5,25; 0,17 / 3,33 = 5,105 % → 5,11 %
        {"totais arredondados antes da diferença", Item("1", "b", "1.5", 333, 350), TMarcaReajuste::Nenhuma,
         500, 525, 17, 25, 511},
        {"queda", Item("1", "q", "1", 2000, 1999), TMarcaReajuste::Nenhuma, 2000, 1999, -1, -1, -5},
        {"preço atual zero: sem variação", Item("1", "z", "1", 0, 100), TMarcaReajuste::Nenhuma, 0, 100, 100,
         100, nullopt},
        {"não encontrado, mesmo com preço preenchido", Item("1", "c", "1", 700, 9999, false),
         TMarcaReajuste::NaoEncontrado, 700, nullopt, nullopt, nullopt, nullopt},
        {"sem preço na base nova", Item("2", "d", "1", 500, nullopt), TMarcaReajuste::SemPrecoNova, 500,
         nullopt, nullopt, nullopt, nullopt},
        {"sem preço na base atual", Item("2", "e", "3", nullopt, 100), TMarcaReajuste::SemPrecoAtual, nullopt,
         300, nullopt, nullopt, nullopt},
        {"sem preço nas duas: vale a da base nova", Item("2", "f", "1", nullopt, nullopt),
         TMarcaReajuste::SemPrecoNova, nullopt, nullopt, nullopt, nullopt, nullopt},
        {"consulta falhou: não é não encontrado",
         Falhou(Item("2", "h", "1", 100, 200), "Erro ao consultar a composição. Verifique sua conexão."),
         TMarcaReajuste::FalhaConsulta, 100, nullopt, nullopt, nullopt, nullopt},
        {"consulta recusada com 404 do serviço",
         Falhou(Item("2", "i", "1", 100, 200), "Composição não encontrada: 87316."),
         TMarcaReajuste::NaoEncontrado, 100, nullopt, nullopt, nullopt, nullopt},
    };
    for (const auto& C : Casos) {
        const TReajuste R = CalcularReajuste({C.Item});
        ASSERT_EQ(R.Linhas.size(), 1u);
        const auto& L = R.Linhas[0];
        EXPECT_EQ(L.Marca, C.Marca) << C.Nome;
        EXPECT_EQ(L.TotalAtual, C.TotalAtual) << C.Nome;
        EXPECT_EQ(L.TotalNovo, C.TotalNovo) << C.Nome;
        EXPECT_EQ(L.DiferencaUnitaria, C.DiferencaUnitaria) << C.Nome;
        EXPECT_EQ(L.DiferencaTotal, C.DiferencaTotal) << C.Nome;
        EXPECT_EQ(L.Variacao, C.Variacao) << C.Nome;
        // A mark keeps the item out of the sums even when one of its two totals is known, as with
        // item e, whose new total is 300.
        EXPECT_EQ(L.NosTotais(), C.Marca == TMarcaReajuste::Nenhuma) << C.Nome;
    }
}

TEST(CalcularReajuste, TotaisDasDuasBasesSoComOsItensComparaveis) {
    const std::vector<TItemReajuste> Itens = {
        Item("1 - Fundações", "a", "2", 1000, 1100),      // 2000 → 2200
        Item("1 - Fundações", "b", "1.5", 333, 350),      // 500 → 525
        Item("2 - Estrutura", "d", "1", 500, nullopt),    // fora das duas somas
        Item("1 - Fundações", "c", "1", 700, 800, false), // fora das duas somas
        Item("2 - Estrutura", "e", "3", nullopt, 100),    // fora das duas somas
        Item("3 - Cobertura", "g", "4", 1250, 1000),      // 5000 → 4000
    };
    const TReajuste R = CalcularReajuste(Itens);
    ASSERT_EQ(R.Linhas.size(), Itens.size());
    EXPECT_EQ(R.Linhas[2].Item.Codigo, "d"); // na ordem do orçamento

    EXPECT_EQ(R.Geral.Itens, 3u);
    EXPECT_EQ(R.Geral.ForaDosTotais, 3u);
    // 2000 + 500 + 5000 now, against 2200 + 525 + 4000 in the new base. The current 500 of d and
    // 700 of c have no counterpart, and counting them would make the fall look larger than it is.
    EXPECT_EQ(R.Geral.TotalAtual, 7500);
    EXPECT_EQ(R.Geral.TotalNovo, 6725);
    EXPECT_EQ(R.Geral.Diferenca, -775);
    EXPECT_EQ(R.Geral.Variacao, -1033); // −10,333 %

    // As diferenças das linhas somam a diferença geral.
    int64_t Soma = 0;
    // Lines outside the totals have no difference and count as 0 here.
    for (const auto& L : R.Linhas)
        Soma += L.DiferencaTotal.value_or(0);
    EXPECT_EQ(Soma, R.Geral.Diferenca);

    // Stages are grouped by name and not by runs of neighbours: c of stage 1 comes after d of
    // stage 2, and runs would give five groups instead of three.
    ASSERT_EQ(R.Etapas.size(), 3u);
    const struct {
        const char* Etapa;
        std::size_t Itens, Fora;
        int64_t Atual, Novo;
        std::optional<int64_t> Variacao;
    } Etapas[] = {
        {"1 - Fundações", 2, 1, 2500, 2725, 900},
        {"2 - Estrutura", 0, 2, 0, 0, nullopt},
        {"3 - Cobertura", 1, 0, 5000, 4000, -2000},
    };
    for (std::size_t I = 0; I < std::size(Etapas); ++I) {
        const auto& E = R.Etapas[I];
        EXPECT_EQ(E.Etapa, Etapas[I].Etapa);
        EXPECT_EQ(E.Totais.Itens, Etapas[I].Itens) << E.Etapa;
        EXPECT_EQ(E.Totais.ForaDosTotais, Etapas[I].Fora) << E.Etapa;
        EXPECT_EQ(E.Totais.TotalAtual, Etapas[I].Atual) << E.Etapa;
        EXPECT_EQ(E.Totais.TotalNovo, Etapas[I].Novo) << E.Etapa;
        // 225 / 2500 is 9 %, or 900, and -1000 / 5000 is -20 %, or -2000. Stage 2 has no
        // comparable item, so its base is 0 and it has no variation.
        EXPECT_EQ(E.Totais.Variacao, Etapas[I].Variacao) << E.Etapa;
    }
}

TEST(TextoMarcaReajuste, TextosDaJanela) {
    EXPECT_EQ(TextoMarcaReajuste(TMarcaReajuste::Nenhuma), "");
    EXPECT_EQ(TextoMarcaReajuste(TMarcaReajuste::NaoEncontrado), "não encontrado");
    EXPECT_EQ(TextoMarcaReajuste(TMarcaReajuste::SemPrecoNova), "sem preço na base nova");
    EXPECT_EQ(TextoMarcaReajuste(TMarcaReajuste::SemPrecoAtual), "sem preço na base atual");
    EXPECT_EQ(TextoMarcaReajuste(TMarcaReajuste::FalhaConsulta), "falha na consulta");
    // The wording of the message decides the mark, as with items h and i in the first test: "não
    // encontrado" or "não encontrada", also with a capital at the start, counts as not found,
    // while a connection error stays a failed query.
    EXPECT_TRUE(MensagemDeNaoEncontrado("Insumo não encontrado: 00123."));
    EXPECT_TRUE(MensagemDeNaoEncontrado("Não encontrado."));
    EXPECT_FALSE(MensagemDeNaoEncontrado("Erro ao consultar o insumo. Verifique sua conexão."));
}

} // namespace
