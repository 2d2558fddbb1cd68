// Regras da janela da curva ABC: leitura das listas explodidas, as guardadas antes do serviço e a
// geometria do gráfico de Pareto.
#include "regras/uRegrasCurvaAbc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Exercises the steps from a service answer to the drawn curve, without network or window.
// ListaExplodidaDaResposta turns a JSON answer into a list of inputs, and PlanejarListas uses
// stored answers of that kind to decide which compositions still have to be requested. The texts
// of the window are compared with exact strings. CalcularGraficoPareto returns a list of
// primitives instead of painting, so the chart tests pick primitives by kind, colour or position
// and compare their pixel coordinates.
TEST(ListaExplodidaDaResposta, LinhasPrecosAusentesEFalhas) {
    const TJson Resposta = TJson::parse(R"({"insumos": [
        {"tipo": "MATERIAL", "codigo": "00367", "nome": "Areia", "unidade": "M3", "quantidade": 0.0123,
         "preco_unitario": 12.34, "valor_total": 0.15},
        {"tipo": "MAO_DE_OBRA", "codigo": "88309", "nome": "Pedreiro", "unidade": "H", "quantidade": 2,
         "preco_unitario": null},
        "não é objeto",
        {"tipo": "MATERIAL", "codigo": "1", "nome": "Sem membro de preço", "unidade": "UN", "quantidade": "0.5"},
        {"tipo": "MATERIAL", "codigo": "2", "nome": "Preço em texto", "unidade": "UN", "quantidade": 1,
         "preco_unitario": "7.5"},
        {"tipo": "MATERIAL", "codigo": "3", "nome": "Preço ilegível", "unidade": "UN", "quantidade": 1,
         "preco_unitario": "abc"},
        {"tipo": "MATERIAL", "codigo": "4", "nome": "Preço negativo", "unidade": "UN", "quantidade": 1,
         "preco_unitario": -2}
    ], "valor_total": 1})");
    std::vector<TInsumoExplodidoAbc> Lista;
    // Starts with an old text to show that success clears the message.
    std::string Mensagem = "antiga";
    ASSERT_TRUE(ListaExplodidaDaResposta("87316", Resposta, Lista, Mensagem));
    EXPECT_EQ(Mensagem, "");
    // Seven elements go in and six come out, because the one that isn't an object is skipped. From
    // there on the indexes shift: Lista[2] is the fourth element, code 1.
    ASSERT_EQ(Lista.size(), 6u);
    EXPECT_EQ(Lista[0].Codigo, "00367");
    EXPECT_EQ(Lista[0].Tipo, "MATERIAL");
    EXPECT_EQ(Lista[0].Descricao, "Areia");
    EXPECT_EQ(Lista[0].Unidade, "M3");
    // The coefficient is kept with ten decimal places: 0.0123 × 10^10 = 123000000.
    EXPECT_EQ(Lista[0].Coeficiente, 123000000);
    EXPECT_EQ(Lista[0].PrecoCentavos, 1234);
    EXPECT_EQ(Lista[1].Coeficiente, 2 * EscalaCoeficiente);
    EXPECT_FALSE(Lista[1].PrecoCentavos) << "nulo é sem preço, não zero";
    // This quantity came as the text "0.5", which is accepted like a number.
    EXPECT_EQ(Lista[2].Coeficiente, EscalaCoeficiente / 2);
    EXPECT_FALSE(Lista[2].PrecoCentavos);
    EXPECT_EQ(Lista[3].PrecoCentavos, 750);
    // A price that is unreadable or negative leaves the input without a price but keeps its line.
    // An unreadable coefficient, in the cases below, rejects the whole list instead.
    EXPECT_FALSE(Lista[4].PrecoCentavos);
    EXPECT_FALSE(Lista[5].PrecoCentavos);

    const struct {
        const char* Nome;
        const char* Json;
        const char* Mensagem;
    } Falhas[] = {
        {"sem insumos", R"({"valor_total": 1})", "A API não retornou a lista de insumos."},
        {"insumos não é array", R"({"insumos": {}})", "A API não retornou a lista de insumos."},
        {"resposta não é objeto", R"([1, 2])", "A API não retornou a lista de insumos."},
        {"coeficiente ausente", R"({"insumos": [{"codigo": "1", "preco_unitario": 1}]})",
         "A lista explodida da composição 87316 tem um coeficiente ilegível."},
        {"coeficiente em texto ilegível", R"({"insumos": [{"codigo": "1", "quantidade": "1,5"}]})",
         "A lista explodida da composição 87316 tem um coeficiente ilegível."},
    };
    for (const auto& F : Falhas) {
        // Lista is filled before each call, so finding it empty afterwards proves that the
        // function cleared it and that no part of a rejected answer stays.
        Lista = {TInsumoExplodidoAbc{}};
        EXPECT_FALSE(ListaExplodidaDaResposta("87316", TJson::parse(F.Json), Lista, Mensagem)) << F.Nome;
        EXPECT_EQ(Mensagem, F.Mensagem) << F.Nome;
        EXPECT_TRUE(Lista.empty()) << F.Nome;
    }
}

TEST(PlanejarListas, GuardadasPrimeiroSoOQueFaltaVaiAoServico) {
    const std::vector<TItemAbc> Itens = {
        {"A", TTipoItemAbc::Composicao, "", "", 1, 1}, {"I", TTipoItemAbc::Insumo, "", "", 1, 1},
        {"B", TTipoItemAbc::Composicao, "", "", 1, 1}, {"A", TTipoItemAbc::Composicao, "", "", 1, 1},
        {"C", TTipoItemAbc::Composicao, "", "", 1, 1},
    };
    const auto Composicoes = ComposicoesDosItens(Itens);
    EXPECT_EQ(Composicoes, (std::vector<std::string>{"A", "B", "C"}));

    const std::map<std::string, std::string> Guardadas = {
        {"A", R"({"insumos": [{"codigo": "X", "quantidade": 1, "preco_unitario": 2}]})"},
        {"B", R"({"mensagem": "guardada estragada"})"},
    };
    std::vector<std::string> Lidas;
    // The reader returns false when nothing is stored for the code; otherwise it fills Resposta
    // and returns true. Lidas records the calls, to show that each composition is looked up once
    // and in order.
    const TPlanoListas Plano = PlanejarListas(Composicoes, [&](const std::string& Codigo, TJson& Resposta) {
        Lidas.push_back(Codigo);
        const auto It = Guardadas.find(Codigo);
        if (It == Guardadas.end())
            return false;
        Resposta = TJson::parse(It->second);
        return true;
    });
    EXPECT_EQ(Lidas, Composicoes);
    ASSERT_EQ(Plano.Prontas.size(), 1u);
    EXPECT_EQ(Plano.Prontas.at("A").at(0).Codigo, "X");
    // B has a stored answer, but without the insumos list it can't be used, so B is requested just
    // like C, which has none.
    EXPECT_EQ(Plano.Pedir, (std::vector<std::string>{"B", "C"}));
    // Sem leitor de guardadas, tudo vai ao serviço.
    EXPECT_EQ(PlanejarListas(Composicoes, {}).Pedir, Composicoes);
    EXPECT_EQ(TextoProgressoListas(3, 10), "Listas explodidas: 3 de 10");
}

TEST(TextosDaJanela, CelulasResumoERegime) {
    const struct {
        TColuna Coluna;
        TCelula Celula;
        const char* Texto;
    } Casos[] = {
        {{"Total", TTipoColuna::Dinheiro, 2}, TCelula::DeNumero(1234.5), "R$ 1.234,50"},
        {{"%", TTipoColuna::Percentual, 2}, TCelula::DeNumero(52.1), "52,10%"},
        {{"Quant.", TTipoColuna::Coeficiente, 4}, TCelula::DeNumero(1234.5), "1.234,5000"},
        {{"Posição", TTipoColuna::Coeficiente, 0}, TCelula::DeNumero(3), "3"},
        {{"Código", TTipoColuna::Texto, 0}, TCelula::DeTexto("00123"), "00123"},
        {{"Total", TTipoColuna::Dinheiro, 2}, TCelula{}, ""},
    };
    for (const auto& C : Casos)
        EXPECT_EQ(TextoNaGrade(C.Coluna, C.Celula), C.Texto) << C.Texto;

    std::vector<TItemAbc> Itens = {{"1", TTipoItemAbc::Composicao, "", "", EscalaQuantidade, 50000},
                                   {"2", TTipoItemAbc::Composicao, "", "", EscalaQuantidade, 30000},
                                   {"3", TTipoItemAbc::Composicao, "", "", EscalaQuantidade, 20000}};
    EXPECT_EQ(TextoResumoCurva(CurvaAbcServicos(Itens, {})),
              "Classe A: 1 item, R$ 500,00 (50,00%)   |   Classe B: 1 item, R$ 300,00 (30,00%)   |   "
              "Classe C: 1 item, R$ 200,00 (20,00%)   |   Total: R$ 1.000,00");
    Itens.push_back({"4", TTipoItemAbc::Composicao, "", "", 1, std::nullopt});
    Itens.push_back({"5", TTipoItemAbc::Composicao, "", "", 1, std::nullopt});
    // With nothing but unpriced items the total is zero, and the percentages come out as 0,00%
    // rather than as a division by zero. The last part of the text, absent from the summary above,
    // appears because there are items without a price.
    EXPECT_EQ(
        TextoResumoCurva(CurvaAbcServicos({Itens[3], Itens[4]}, {})),
        "Classe A: 0 itens, R$ 0,00 (0,00%)   |   Classe B: 0 itens, R$ 0,00 (0,00%)   |   "
        "Classe C: 0 itens, R$ 0,00 (0,00%)   |   Total: R$ 0,00   |   Sem preço: 2 itens, fora da curva");

    EXPECT_EQ(RegimeDaExplodida("NAO_DESONERADO"), "NAO_DESONERADO");
    EXPECT_EQ(RegimeDaExplodida("DESONERADO"), "DESONERADO");
    // The one regime of the three that changes: it is mapped to DESONERADO, while the other two
    // come back as they are.
    EXPECT_EQ(RegimeDaExplodida("SEM_ENCARGOS"), "DESONERADO");
}

// Curva de quatro serviços: 50 %, 30 %, 15 % e 5 %.
TCurvaAbc CurvaExemplo() {
    // The prices add up to 10000 centavos, so each price is also its share in hundredths of a
    // point. The accumulated values are 5000, 8000, 9500 and 10000, which gives classes A, B, C
    // and C.
    std::vector<TItemAbc> Itens;
    for (const auto& [Codigo, Preco] :
         std::vector<std::pair<std::string, int64_t>>{{"1", 5000}, {"2", 3000}, {"3", 1500}, {"4", 500}})
        Itens.push_back({Codigo, TTipoItemAbc::Composicao, "", "", EscalaQuantidade, Preco});
    return CurvaAbcServicos(Itens, {});
}

// Picks the primitives of one kind and colour and keeps their order, on which indexed checks such
// as Acumulado[3] and Faixas[1] rely.
std::vector<TPrimitiva> Do(const std::vector<TPrimitiva>& P, TTipoPrimitiva Tipo, TCorGrafico Cor) {
    std::vector<TPrimitiva> R;
    std::copy_if(P.begin(), P.end(), std::back_inserter(R),
                 [&](const TPrimitiva& X) { return X.Tipo == Tipo && X.Cor == Cor; });
    return R;
}

// Counts 6 pixels per byte and ignores the second argument, so the layout doesn't depend on the
// fonts of the machine. size() counts bytes, so an accented letter in UTF-8 takes 12 pixels.
const TLarguraTexto SeisPorLetra = [](const std::string& Texto, int) {
    return static_cast<int>(Texto.size()) * 6;
};

TEST(CalcularGraficoPareto, BarrasPorClasseAcumuladoEFaixas) {
    const TCurvaAbc Curva = CurvaExemplo();
    const auto P = CalcularGraficoPareto(Curva, 400, 300, SeisPorLetra);
    ASSERT_FALSE(P.empty());
    EXPECT_EQ(P.front().Tipo, TTipoPrimitiva::PreencherRetangulo);
    EXPECT_EQ(P.front().X2, 400);
    EXPECT_EQ(P.front().Y2, 300);

    // Área do gráfico: L = 10 + 30 + 6 = 46, R = 400 − 10 − 30 − 6 = 354, T = 34, B = 288.
    constexpr int L = 46, R = 354, T = 34, B = 288;
    // 288 − 34 = 254 pixels stand for 100 %; the width, 354 − 46, is 308.
    const int PH = B - T;
    // Barras abaixo da legenda (que fica em y 10..20), uma por item, da cor da classe.
    std::vector<TPrimitiva> Barras;
    // The background is a filled rectangle too, but it ends at 300 and not at the base line, 288,
    // so the test on Y2 leaves it out.
    for (const auto& X : P)
        if (X.Tipo == TTipoPrimitiva::PreencherRetangulo && X.Y2 == B)
            Barras.push_back(X);
    ASSERT_EQ(Barras.size(), 4u);
    const TClasseAbc Classes[] = {TClasseAbc::A, TClasseAbc::B, TClasseAbc::C, TClasseAbc::C};
    const int Percentuais[] = {5000, 3000, 1500, 500};
    for (std::size_t I = 0; I < 4; ++I) {
        EXPECT_EQ(Barras[I].Cor, CorClasseAbc(Classes[I])) << I;
        EXPECT_EQ(Barras[I].X1, L + static_cast<int>(I) * 77) << I; // 308 / 4
        // The first bar goes from 46 to 122 and the second starts at 123.
        EXPECT_EQ(Barras[I].X2, L + static_cast<int>(I + 1) * 77 - 1) << "um pixel entre as barras";
        // Heights are rounded to whole pixels: 30 % of 254 is 76.2, hence the tolerance of half a
        // pixel.
        EXPECT_NEAR(B - Barras[I].Y1, PH * Percentuais[I] / 10000.0, 0.5) << I;
    }

    // Linha do acumulado: da origem ao meio do topo de cada barra, terminando em 100 %.
    const auto Acumulado = Do(P, TTipoPrimitiva::Linha, TCorGrafico::Rgb(53, 120, 192));
    ASSERT_EQ(Acumulado.size(), 5u); // 4 segmentos e o traço da legenda
    EXPECT_EQ(Acumulado[0].X1, L);
    EXPECT_EQ(Acumulado[0].Y1, B);
    // The fourth segment ends at the top edge because the accumulated share closes at exactly 100
    // %.
    EXPECT_EQ(Acumulado[3].Y2, T);
    EXPECT_EQ(Acumulado[1].Y2, B - 203); // 80 % de 254
    EXPECT_EQ(Do(P, TTipoPrimitiva::Elipse, TCorGrafico::Rgb(53, 120, 192)).size(), 4u);

    // Fronteiras em 50 % e 80 %, com os nomes à direita.
    const auto Faixas = Do(P, TTipoPrimitiva::Linha, TCorGrafico::Rgb(204, 0, 0));
    ASSERT_EQ(Faixas.size(), 2u);
    // 50 % of 254. The boundary at 80 % below falls at the same height as the second point of the
    // accumulated line, since the first two items add up to 80 %.
    EXPECT_EQ(Faixas[0].Y1, B - 127);
    EXPECT_EQ(Faixas[1].Y1, B - 203);
    EXPECT_EQ(Faixas[0].X1, L);
    EXPECT_EQ(Faixas[0].X2, R);
    const auto Nomes = Do(P, TTipoPrimitiva::Texto, TCorGrafico::Rgb(204, 0, 0));
    ASSERT_EQ(Nomes.size(), 2u);
    EXPECT_EQ(Nomes[0].Texto, "A | B");
    EXPECT_EQ(Nomes[1].Texto, "B | C");

    std::vector<std::string> Textos;
    for (const auto& X : P)
        if (X.Tipo == TTipoPrimitiva::Texto && X.Cor.CinzaSistema)
            Textos.push_back(X.Texto);
    // The order is that of the list: the scale first, then the legend. The red names of the
    // boundaries are not among the grey texts.
    EXPECT_EQ(Textos, (std::vector<std::string>{"0 %", "25 %", "50 %", "75 %", "100 %", "Classe A",
                                                "Classe B", "Classe C", "% acumulado"}));
}

TEST(CalcularGraficoPareto, MuitosItensCurvaVaziaECaixaPequena) {
    // 1000 itens em 308 pixels: toda barra tem ao menos um pixel e nenhuma tem ponto.
    std::vector<TItemAbc> Itens;
    // Prices from 1000 to 1999, all above zero. Each item gets about 0.3 pixel (308 / 1000), so
    // without a minimum width many bars would have X1 equal to X2 and vanish.
    for (int I = 0; I < 1000; ++I)
        Itens.push_back({std::to_string(I), TTipoItemAbc::Composicao, "", "", EscalaQuantidade, 1000 + I});
    const auto P = CalcularGraficoPareto(CurvaAbcServicos(Itens, {}), 400, 300, SeisPorLetra);
    int Barras = 0;
    for (const auto& X : P)
        if (X.Tipo == TTipoPrimitiva::PreencherRetangulo && X.Y2 == 288) {
            ++Barras;
            EXPECT_GT(X.X2, X.X1);
        }
    EXPECT_EQ(Barras, 1000);
    EXPECT_TRUE(Do(P, TTipoPrimitiva::Elipse, TCorGrafico::Rgb(53, 120, 192)).empty());

    const auto Vazia = CalcularGraficoPareto(TCurvaAbc{}, 400, 300, SeisPorLetra);
    // The background and the message, with no axes or legend.
    ASSERT_EQ(Vazia.size(), 2u);
    EXPECT_EQ(Vazia[1].Texto, "Não há itens com preço para desenhar a curva.");

    // The margins alone take 46 pixels on each side, 92 in a box 60 wide, so no area is left for
    // the chart.
    EXPECT_EQ(CalcularGraficoPareto(CurvaExemplo(), 60, 40, SeisPorLetra).size(), 1u) << "só o fundo";
}

} // namespace
