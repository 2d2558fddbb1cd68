// Do modelo do orçamento para a curva ABC e o reajuste: preços com e sem BDI, etapas e números, as marcas
// que saem das respostas da base nova, e a cópia na base nova que nunca leva o preço antigo.
#include "orcamento/uAnaliseOrcamento.h"

#include <gtest/gtest.h>

namespace {

TOrcamento OrcamentoExemplo() {
    TOrcamento O;
    O.Obra = "Escola";
    O.Base = {"SP", "DESONERADO", "2024-03-01"};
    O.Bdi = 2500;
    const auto Item = [&O](const char* Codigo, TTipoItemOrcamento Tipo, int64_t Quantidade,
                           std::optional<int64_t> Custo) {
        return TItemOrcamento{Codigo, Tipo, std::string("Item ") + Codigo, "M2", Quantidade, Custo, O.Base};
    };
    O.Etapas = {{"Fundações",
                 {Item("87316", TTipoItemOrcamento::Composicao, 20000, 1650),
                  Item("00123", TTipoItemOrcamento::Insumo, 15000, std::nullopt)}},
                {"Estrutura", {Item("92000", TTipoItemOrcamento::Composicao, 10000, 1000)}}};
    return O;
}

TEST(AnaliseOrcamento, ItensDaCurvaComESemBdi) {
    const TOrcamento O = OrcamentoExemplo();
    const auto ComBdi = ItensAbcComBdi(O);
    const auto Custo = ItensAbcCusto(O);
    ASSERT_EQ(ComBdi.size(), 3u);
    ASSERT_EQ(Custo.size(), 3u);
    EXPECT_EQ(ComBdi[0].PrecoCentavos, 2063); // 16,50 × 1,25 = 20,625
    EXPECT_EQ(Custo[0].PrecoCentavos, 1650);
    EXPECT_FALSE(ComBdi[1].PrecoCentavos);
    EXPECT_EQ(ComBdi[1].Tipo, TTipoItemAbc::Insumo);
    EXPECT_EQ(ComBdi[1].Quantidade, 15000);
    EXPECT_EQ(ComBdi[2].PrecoCentavos, 1250);
    EXPECT_EQ(ComBdi[2].Codigo, "92000");
    // A curva de serviços soma o que o orçamento soma.
    EXPECT_EQ(CurvaAbcServicos(ComBdi, {}).TotalCentavos, CalcularTotais(O).TotalComBdi);
}

TEST(AnaliseOrcamento, ReajusteECopiaNaBaseNova) {
    const TOrcamento O = OrcamentoExemplo();
    const TOrcamento Antes = O;
    const TBasePreco Nova{"SP", "DESONERADO", "2024-06-01"};
    std::map<std::string, TPrecoLido> Precos;
    Precos["C:87316"] = {true, 1800, "Item 87316", "M2"};
    Precos["I:00123"] = {true, 500, "Item 00123", "M2"};
    std::map<std::string, std::string> Falhas = {{"C:92000", "Composição não encontrada: 92000."}};

    const auto Itens = ItensReajuste(O, Precos, Falhas);
    ASSERT_EQ(Itens.size(), 3u);
    EXPECT_EQ(Itens[0].Etapa, "1 - Fundações");
    EXPECT_EQ(Itens[0].Numero, "1.1");
    EXPECT_EQ(Itens[0].PrecoAtual, 2063);
    EXPECT_EQ(Itens[0].PrecoNovo, 2250);
    EXPECT_FALSE(Itens[1].PrecoAtual);
    EXPECT_EQ(Itens[1].PrecoNovo, 625);
    EXPECT_EQ(Itens[2].Etapa, "2 - Estrutura");
    EXPECT_EQ(Itens[2].Numero, "2.1");
    EXPECT_EQ(Itens[2].FalhaNova, "Composição não encontrada: 92000.");
    const TReajuste R = CalcularReajuste(Itens);
    EXPECT_EQ(R.Linhas[0].Marca, TMarcaReajuste::Nenhuma);
    EXPECT_EQ(R.Linhas[1].Marca, TMarcaReajuste::SemPrecoAtual);
    EXPECT_EQ(R.Linhas[2].Marca, TMarcaReajuste::NaoEncontrado);
    EXPECT_EQ(R.Geral.TotalAtual, 4126);
    EXPECT_EQ(R.Geral.TotalNovo, 4500);

    // Uma chave que não veio em nenhum dos dois: não encontrada.
    Precos.erase("C:87316");
    EXPECT_FALSE(ItensReajuste(O, Precos, Falhas)[0].EncontradoNaNova);
    EXPECT_EQ(CalcularReajuste(ItensReajuste(O, Precos, Falhas)).Linhas[0].Marca,
              TMarcaReajuste::NaoEncontrado);

    // A cópia: base nova em tudo, preço lido onde há, sem preço (nunca o antigo) onde não há.
    Precos["C:87316"] = {true, 1800, "Item 87316", "M2"};
    const TOrcamento Copia = OrcamentoNaBase(O, Nova, Precos);
    EXPECT_EQ(O, Antes) << "o original não muda";
    EXPECT_EQ(Copia.Base, Nova);
    EXPECT_EQ(Copia.Etapas[0].Itens[0].Custo, 1800);
    EXPECT_EQ(Copia.Etapas[0].Itens[0].Base, Nova);
    EXPECT_EQ(Copia.Etapas[0].Itens[1].Custo, 500);
    EXPECT_FALSE(Copia.Etapas[1].Itens[0].Custo) << "não encontrada na base nova: sem preço, não o de março";
    EXPECT_EQ(Copia.Etapas[1].Itens[0].Base, Nova);
    EXPECT_EQ(Copia.Obra, O.Obra);
    EXPECT_EQ(Copia.Bdi, O.Bdi);
}

} // namespace
