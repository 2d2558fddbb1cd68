// Leitura dos preços das respostas do serviço, a troca deles no orçamento e a lista de recentes.
#include "OrcamentoExemplo.h"
#include "orcamento/uArquivoOrcamento.h"
#include "orcamento/uItensDaTabela.h"
#include "orcamento/uPrecificacao.h"

#include "config/uConfiguracoes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

TEST(PrecificacaoOrcamento, PrecoLidoDoRegimeDaBase) {
    const TJson Insumo = TJson::parse(R"({"dados": [
        {"codigo": "00124", "nome": "OUTRO", "preco_desonerado": 1},
        {"codigo": "00123", "nome": "CIMENTO", "unidade": "SC", "preco_desonerado": 10.05,
         "preco_naodesonerado": "11.5", "preco_semencargos": null}]})");
    struct TCaso {
        TTipoItemOrcamento Tipo;
        const char* Codigo;
        const char* Regime;
        TJson Resposta;
        bool Encontrado;
        std::optional<int64_t> Custo;
    } Casos[] = {
        {TTipoItemOrcamento::Insumo, "00123", "DESONERADO", Insumo, true, 1005},
        {TTipoItemOrcamento::Insumo, "00123", "NAO_DESONERADO", Insumo, true, 1150},       // número em texto
        {TTipoItemOrcamento::Insumo, "00123", "SEM_ENCARGOS", Insumo, true, std::nullopt}, // nulo: sem preço
        {TTipoItemOrcamento::Insumo, "123", "DESONERADO", Insumo, false, std::nullopt},    // zeros contam
        {TTipoItemOrcamento::Composicao, "87316", "DESONERADO",
         TJson::parse(R"({"codigo": "87316", "preco_desonerado": 0.005})"), true, 1},
        {TTipoItemOrcamento::Composicao, "87316", "DESONERADO",
         TJson::parse(R"({"codigo": "87316", "preco_desonerado": -3})"), true, std::nullopt},
        {TTipoItemOrcamento::Composicao, "87316", "DESONERADO", TJson::parse("{}"), false, std::nullopt},
        // O teto é o que o arquivo aceita de volta: acima dele, sem preço (nunca um orçamento que não
        // reabre).
        {TTipoItemOrcamento::Composicao, "87316", "DESONERADO",
         TJson::parse(R"({"codigo": "87316", "preco_desonerado": 8000000})"), true, MaximoCustoUnitario},
        {TTipoItemOrcamento::Composicao, "87316", "DESONERADO",
         TJson::parse(R"({"codigo": "87316", "preco_desonerado": 8000000.01})"), true, std::nullopt},
    };
    for (const TCaso& C : Casos) {
        const TPrecoLido Lido = PrecoDaResposta(C.Tipo, C.Codigo, C.Regime, C.Resposta);
        EXPECT_EQ(Lido.Encontrado, C.Encontrado) << C.Codigo << " " << C.Regime;
        EXPECT_EQ(Lido.Custo, C.Custo) << C.Codigo << " " << C.Regime;
    }
}

TEST(PrecificacaoOrcamento, PrecosTrocadosComABaseNova) {
    TOrcamento O = OrcamentoExemplo();
    EXPECT_EQ(ChavesDoOrcamento(O), (std::vector<std::string>{"I:00001", "C:87316", "C:92873", "I:00002"}));
    const TBasePreco Rio{"RJ", "DESONERADO", "2024-04-01"};
    std::map<std::string, TPrecoLido> Precos;
    Precos["I:00001"] = {true, 2000, "x", "y"};
    Precos["C:92873"] = {true, 5000, "", ""};
    Precos["I:00002"] = {}; // não encontrado na base nova: fica sem preço, nunca com o preço antigo
    AplicarPrecos(O, Precos, Rio);
    EXPECT_EQ(O.Etapas[0].Itens[0].Custo, std::optional<int64_t>(2000));
    EXPECT_EQ(O.Etapas[0].Itens[0].Descricao, "Areia média"); // descrição existente fica
    EXPECT_EQ(O.Etapas[0].Itens[0].Base, Rio);
    EXPECT_EQ(O.Etapas[0].Itens[1].Base, OrcamentoExemplo().Base); // fora da lista: intocado
    EXPECT_EQ(O.Etapas[1].Itens[0].Custo, std::optional<int64_t>(5000));
    EXPECT_FALSE(O.Etapas[1].Itens[1].Custo);
    TTipoItemOrcamento Tipo{};
    std::string Codigo;
    EXPECT_TRUE(LerChavePreco("C:0087", Tipo, Codigo));
    EXPECT_EQ(Codigo, "0087");
    EXPECT_FALSE(LerChavePreco("X:1", Tipo, Codigo));
}

TEST(PrecificacaoOrcamento, RecentesSemRepetirAteCinco) {
    std::vector<std::string> L;
    for (const char* A : {"a", "b", "c", "d", "e", "f"})
        L = RecentesComNovo(L, A);
    EXPECT_EQ(L, (std::vector<std::string>{"f", "e", "d", "c", "b"}));
    EXPECT_EQ(RecentesComNovo(L, "c"), (std::vector<std::string>{"c", "f", "e", "d", "b"}));
}

// As outras seções do arquivo de preferências ficam como estavam (o XDG_CONFIG_HOME é do teste).
TEST(PrecificacaoOrcamento, RecentesNaSecaoPropriaDasPreferencias) {
    const std::string Arquivo = ArquivoConfiguracoes();
    std::filesystem::create_directories(std::filesystem::path(Arquivo).parent_path());
    {
        std::ofstream S(Arquivo, std::ios::binary);
        S << "; minhas notas\n[Login]\nEmail=a@b.c\n\n[Orcamentos]\nArquivo3=/velho.orcamento\n";
    }
    GravarOrcamentosRecentes({"/x/um.orcamento", "/x/dois.orcamento"});
    EXPECT_EQ(LerOrcamentosRecentes(), (std::vector<std::string>{"/x/um.orcamento", "/x/dois.orcamento"}));
    std::ifstream E(Arquivo, std::ios::binary);
    const std::string Texto{std::istreambuf_iterator<char>(E), std::istreambuf_iterator<char>()};
    EXPECT_EQ(Texto, "; minhas notas\n[Login]\nEmail=a@b.c\n\n[Orcamentos]\nArquivo1=/x/um.orcamento\n"
                     "Arquivo2=/x/dois.orcamento\n");
}

// As linhas selecionadas de uma grade viram itens pelos títulos das colunas.
TEST(PrecificacaoOrcamento, ItensDasLinhasDeUmaGrade) {
    TAba Itens;
    Itens.Colunas = {{"Tipo"}, {"Código"}, {"Descrição"}, {"Un."}, {"Coeficiente", TTipoColuna::Coeficiente}};
    Itens.Linhas = {{TCelula::DeTexto("INSUMO"), TCelula::DeTexto("00370"), TCelula::DeTexto("AREIA"),
                     TCelula::DeTexto("M3"), TCelula::DeNumero(1.5)},
                    {TCelula::DeTexto("COMPOSICAO"), TCelula::DeTexto(" 88309 "),
                     TCelula::DeTexto("PEDREIRO"), TCelula::DeTexto("H")},
                    {TCelula::DeTexto("INSUMO"), TCelula::DeTexto("")}}; // sem código: fora
    const auto Lidos = ItensDaTabela(Itens, std::nullopt);
    ASSERT_EQ(Lidos.size(), 2u);
    EXPECT_EQ(Lidos[0].Tipo, TTipoItemOrcamento::Insumo);
    EXPECT_EQ(Lidos[0].Codigo, "00370");
    EXPECT_EQ(Lidos[0].Unidade, "M3");
    EXPECT_EQ(Lidos[1].Tipo, TTipoItemOrcamento::Composicao);
    EXPECT_EQ(Lidos[1].Codigo, "88309");
    // Na grade de insumos da principal, "Tipo" é o tipo do insumo: o tipo do item vem de fora.
    EXPECT_EQ(ItensDaTabela(Itens, TTipoItemOrcamento::Insumo)[1].Tipo, TTipoItemOrcamento::Insumo);
}

} // namespace
