// Consultas ao serviço de demonstração pelas operações reais do cliente da API.

#include "DecodificarJpeg.h"
#include "FixtureDemo.h"
#include "app/uHistorico.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

// ---- Login e sessão ----

TEST_F(TDemo, LoginDevolveTokenNovoACadaVezESenhaErradaRecebeMensagem) {
    std::string T1, T2, Msg, Url;
    ASSERT_TRUE(AutenticarUsuario(EmailPadrao, SenhaPadrao, T1, Msg, Url)) << Msg;
    // The e-mail is matched without regard to case, while "Demo1234" below shows that the password
    // is not. A second login must also yield a token different from the first.
    ASSERT_TRUE(AutenticarUsuario("DEMO@Tarvelindaro.com.br", SenhaPadrao, T2, Msg, Url)) << Msg;
    EXPECT_NE(T1, T2);
    for (const std::string& T : {T1, T2})
        EXPECT_TRUE(std::regex_match(T, std::regex("[0-9a-f]{64}"))) << T;

    // One character too many, a different case, and nothing at all. These get the very same
    // message as the unknown e-mail further down.
    for (const std::string& Senha : {std::string("demo12345"), std::string("Demo1234"), std::string("")}) {
        // Both start out filled, so the checks for empty prove that a failed login clears its
        // outputs and does not merely leave them alone.
        std::string Token = "x", Url2 = "x";
        EXPECT_FALSE(AutenticarUsuario(EmailPadrao, Senha, Token, Msg, Url2)) << Senha;
        EXPECT_EQ(Msg, "E-mail ou senha inválidos.");
        EXPECT_TRUE(Token.empty());
        EXPECT_TRUE(Url2.empty());
    }
    EXPECT_FALSE(AutenticarUsuario("outro@tarvelindaro.com.br", SenhaPadrao, T1, Msg, Url));
    EXPECT_EQ(Msg, "E-mail ou senha inválidos.");
}

TEST_F(TDemo, TokenAusenteOuDesconhecidoRecebe401ComMensagem) {
    // Overwrites the token SetUp stored. TearDown resets Sessao and the next SetUp logs in again,
    // so the change stays within this test.
    Sessao.Token = std::string(64, '0');
    TJson J;
    std::string Msg;
    EXPECT_FALSE(ObterReferencias(J, Msg));
    EXPECT_EQ(Msg, "Sessão inválida ou expirada. Faça login novamente.");
    EXPECT_FALSE(ConsultarHistorico("00005", "SP", "insumo", "1y", J, Msg));
    EXPECT_EQ(Msg, "Sessão inválida ou expirada. Faça login novamente.");

    // With a valid token, "{}" sent to insumos.php is a 400 (see the bad requests test). Expecting
    // 401 here therefore also fixes the order of the checks: token first, body afterwards. The
    // wording differs from that for an unknown token.
    for (const char* Caminho : {"/api/desktop/referencias.php", "/api/desktop/insumos.php",
                                "/api/desktop/composicoes.php", "/api/desktop/composicao.php",
                                "/api/desktop/composicao_explode.php", "/api/desktop/historico.php"}) {
        TRespostaCrua R = PedidoCru(*Servico, "POST", Caminho, "{}", "");
        EXPECT_EQ(R.Status, 401) << Caminho;
        EXPECT_EQ(LerTextoJSON(R.Corpo, "message"), "Token de acesso não informado. Faça login novamente.")
            << Caminho;
    }
}

// ---- Referências ----

TEST_F(TDemo, ReferenciasVemDoMesMaisNovoAoMaisAntigo) {
    TJson Refs = Referencias();
    ASSERT_TRUE(Refs.is_array());
    // The "2y" history test reads back 24 months, so the list must be at least that long.
    ASSERT_GE(Refs.size(), 24u);
    // The expected newest month is a constant and does not follow the clock, so the result is the
    // same on whatever day the tests run.
    EXPECT_EQ(Refs[0], "2026-11-01");
    for (std::size_t I = 0; I < Refs.size(); ++I) {
        EXPECT_TRUE(ReferenciaValida(Refs[I].get<std::string>())) << Refs[I];
        if (I > 0) {
            // Year-month-day strings with fixed widths sort like dates, so a plain string
            // comparison is enough.
            EXPECT_LT(Refs[I].get<std::string>(), Refs[I - 1].get<std::string>());
            int A1, M1, A2, M2;
            ASSERT_TRUE(LerReferencia(Refs[I].get<std::string>(), A1, M1));
            ASSERT_TRUE(LerReferencia(Refs[I - 1].get<std::string>(), A2, M2));
            // Counting months as year * 12 + month makes the step across a year end come out as 1
            // too: 2026-01 gives 24313 and 2025-12 gives 24312.
            EXPECT_EQ(A2 * 12 + M2 - (A1 * 12 + M1), 1) << "meses seguidos, sem buracos";
        }
    }
}

// ---- Insumos ----

TEST_F(TDemo, InsumoPorCodigoComZerosAEsquerdaSignificativos) {
    // Looks for a suitable code in the first 100 inputs, so the test does not depend on one
    // particular catalogue entry.
    TJson Todos = Insumos("", "SP", 1, 100);
    ASSERT_TRUE(Todos.is_object());
    std::string Codigo;
    for (const auto& L : Todos["dados"])
        if (LerTextoJSON(L, "codigo").rfind("00", 0) == 0) {
            Codigo = LerTextoJSON(L, "codigo");
            break;
        }
    // Also stops the test when the loop found nothing: Codigo is then empty, and std::stoi further
    // down would throw on it.
    ASSERT_EQ(Codigo.size(), 5u) << "o catálogo tem códigos de insumo com zeros à esquerda";

    // Blanks around the code must be ignored, and the hit must be exact: one result on one page.
    TJson J = Insumos("  " + Codigo + " ");
    ASSERT_TRUE(J.is_object());
    EXPECT_EQ(J["total_resultados"], 1);
    EXPECT_EQ(J["total_paginas"], 1);
    ASSERT_EQ(J["dados"].size(), 1u);
    EXPECT_EQ(J["dados"][0]["codigo"], Codigo);
    EXPECT_TRUE(J["dados"][0]["codigo"].is_string());

    // Sem os zeros à esquerda acha o mesmo código ("215" acha 00215).
    const std::string SemZeros = std::to_string(std::stoi(Codigo));
    // Converting to a number and back drops the zeros, yet the answer must still carry the full
    // five-character code.
    TJson SemOsZeros = Insumos(SemZeros);
    ASSERT_TRUE(SemOsZeros.is_object());
    EXPECT_EQ(SemOsZeros["total_resultados"], 1);
    ASSERT_EQ(SemOsZeros["dados"].size(), 1u);
    EXPECT_EQ(SemOsZeros["dados"][0]["codigo"], Codigo);

    // An unknown code is a successful search with zero results, zero pages and an empty array, not
    // an error.
    TJson Nenhum = Insumos("99999999");
    ASSERT_TRUE(Nenhum.is_object());
    EXPECT_EQ(Nenhum["total_resultados"], 0);
    EXPECT_EQ(Nenhum["total_paginas"], 0);
    EXPECT_TRUE(Nenhum["dados"].is_array() && Nenhum["dados"].empty());
}

TEST_F(TDemo, InsumoPorNomeIgnoraCaixaEAcentos) {
    struct TCaso {
        const char* Busca;
        // Null means only that the search has to succeed; the number of hits and the names are
        // then left unchecked.
        const char* NoNome; // como aparece no catálogo
    };
    const TCaso Casos[] = {{"cerâmico", "CERÂMICO"},
                           {"CERAMICO", "CERÂMICO"},
                           {"Cerâmico", "CERÂMICO"},
                           {"mao de obra", nullptr},
                           {"cimento portland", "CIMENTO PORTLAND"},
                           {"AÇO CA-50", "AÇO CA-50"},
                           {"aco ca-50", "AÇO CA-50"}};
    // Total of the first "cerâmico" spelling, with -1 for not seen yet. The other spellings must
    // reach the same number, which shows that none of them finds fewer or more inputs.
    long long TotalCeramico = -1;
    for (const auto& C : Casos) {
        TJson J = Insumos(C.Busca, "SP", 1, 100);
        ASSERT_TRUE(J.is_object()) << C.Busca;
        if (!C.NoNome)
            continue;
        EXPECT_GT(J["total_resultados"].get<long long>(), 0) << C.Busca;
        // Checks the names on the first page only, up to 100 rows; the total compared below covers
        // the rest.
        for (const auto& L : J["dados"])
            EXPECT_NE(LerTextoJSON(L, "nome").find(C.NoNome), std::string::npos)
                << C.Busca << ": " << L["nome"];
        if (std::string(C.NoNome) == "CERÂMICO") {
            if (TotalCeramico < 0)
                TotalCeramico = J["total_resultados"];
            EXPECT_EQ(J["total_resultados"], TotalCeramico) << C.Busca;
        }
    }
    // Todas as palavras, em qualquer ordem, sem caixa e sem acento.
    TJson EmOrdem = Insumos("cimento portland", "SP", 1, 100);
    // Reversed order, extra blanks, a stray accent and shortened words such as "port cim" must
    // find as many inputs as the plain search.
    for (const char* Busca : {"portland cimento", "  PORTLAND   címento ", "port cim"}) {
        TJson J = Insumos(Busca, "SP", 1, 100);
        ASSERT_TRUE(J.is_object()) << Busca;
        EXPECT_EQ(J["total_resultados"], EmOrdem["total_resultados"]) << Busca;
    }
    // Both words have to occur in the same name. The loop passes on an empty result as well, since
    // the catalogue need not hold such an input.
    TJson Mistura = Insumos("cimento cerâmico", "SP", 1, 100);
    ASSERT_TRUE(Mistura.is_object());
    for (const auto& L : Mistura["dados"]) {
        const std::string Nome = LerTextoJSON(L, "nome");
        EXPECT_TRUE(Nome.find("CIMENTO") != std::string::npos && Nome.find("CERÂMICO") != std::string::npos)
            << Nome;
    }

    TJson Nada = Insumos("nenhum insumo tem este nome");
    ASSERT_TRUE(Nada.is_object());
    EXPECT_EQ(Nada["total_resultados"], 0);
}

TEST_F(TDemo, PaginacaoPercorreTodosOsInsumosAteAUltimaPagina) {
    const int32_t Limite = 50;
    TJson Primeira = Insumos("", "SP", 1, Limite);
    ASSERT_TRUE(Primeira.is_object());
    const long long Total = Primeira["total_resultados"], Paginas = Primeira["total_paginas"];
    ASSERT_GE(Total, 400);
    // Rounds up: with 430 inputs and 50 per page, (430 + 49) / 50 gives 9 pages.
    EXPECT_EQ(Paginas, (Total + Limite - 1) / Limite);

    // The set collects the distinct codes across pages. Its size must equal the total at the end,
    // so an input repeated on two pages or skipped between them shows up.
    std::set<std::string> Codigos;
    std::string Anterior;
    for (int32_t P = 1; P <= Paginas; ++P) {
        TJson J = Insumos("", "SP", P, Limite);
        ASSERT_TRUE(J.is_object());
        EXPECT_EQ(J["pagina"], P);
        EXPECT_EQ(J["total_resultados"], Total);
        // Full pages except for the last, which holds the remainder: with 430 inputs, page 9 has
        // 430 - 8 * 50 = 30.
        const std::size_t Esperado =
            P < Paginas ? Limite : static_cast<std::size_t>(Total - (Paginas - 1) * Limite);
        ASSERT_EQ(J["dados"].size(), Esperado) << "página " << P;
        for (const auto& L : J["dados"]) {
            std::string C = LerTextoJSON(L, "codigo");
            // Anterior is kept across pages, so the order is checked at page borders too. It
            // starts out empty, which sorts before any code.
            EXPECT_LT(Anterior, C) << "códigos em ordem crescente";
            Anterior = C;
            Codigos.insert(C);
        }
    }
    EXPECT_EQ(static_cast<long long>(Codigos.size()), Total);

    // Além da última: página vazia, com o número pedido e os mesmos totais.
    TJson Alem = Insumos("", "SP", static_cast<int32_t>(Paginas + 1), Limite);
    // Asking for a page that does not exist is still a successful query.
    ASSERT_TRUE(Alem.is_object());
    EXPECT_TRUE(Alem["dados"].empty());
    EXPECT_EQ(Alem["pagina"], Paginas + 1);
    EXPECT_EQ(Alem["total_paginas"], Paginas);
}

TEST_F(TDemo, RegimeEscolheOsPrecosDevolvidosETodosTrazOsTres) {
    // The three flags say which price members a row must have under that regime. The loop compares
    // them with contains(), so an unwanted price has to be absent, not merely null.
    struct TCaso {
        const char* Regime;
        bool Des, Nao, Sem;
    };
    const TCaso Casos[] = {{"TODOS", true, true, true},
                           {"DESONERADO", true, false, false},
                           {"NAO_DESONERADO", false, true, false},
                           {"SEM_ENCARGOS", false, false, true}};
    for (const auto& C : Casos) {
        TJson J = Insumos("pedreiro", "BA", 1, 20, C.Regime);
        ASSERT_TRUE(J.is_object());
        // Without this an empty result would skip the loop below and pass with nothing checked.
        ASSERT_FALSE(J["dados"].empty());
        for (const auto& L : J["dados"]) {
            EXPECT_EQ(L.contains("preco_desonerado"), C.Des) << C.Regime;
            EXPECT_EQ(L.contains("preco_naodesonerado"), C.Nao) << C.Regime;
            EXPECT_EQ(L.contains("preco_semencargos"), C.Sem) << C.Regime;
        }
    }
    // Mão de obra: os encargos sociais separam os três regimes.
    TJson J = Insumos("pedreiro", "BA");
    ASSERT_TRUE(J.is_object());
    // Relies on the first hit for "pedreiro" being labour, which the next check confirms before
    // the prices are compared.
    const TJson& L = J["dados"][0];
    EXPECT_EQ(L["tipo"], "MÃO DE OBRA");
    // The expected order is NAO_DESONERADO above DESONERADO above SEM_ENCARGOS, each strictly, so
    // two regimes sharing one price would fail.
    EXPECT_GT(L["preco_naodesonerado"].get<double>(), L["preco_desonerado"].get<double>());
    EXPECT_GT(L["preco_desonerado"].get<double>(), L["preco_semencargos"].get<double>());
}

TEST_F(TDemo, DetalheDoInsumoTrazOsMembrosDaJanelaEAVariacaoMensal) {
    TJson Refs = Referencias();
    ASSERT_TRUE(Refs.is_array());
    TJson J;
    std::string Msg;
    // ConsultarInsumo is called directly because the Insumos shortcut leaves Detalhe off by
    // default, and this test needs the detail members.
    ASSERT_TRUE(ConsultarInsumo("00005", "RJ", "", J, Msg)) << Msg;
    EXPECT_EQ(J["estado"], "RJ");
    ASSERT_EQ(J["dados"].size(), 1u);
    const TJson& I = J["dados"][0];
    for (const char* M : {"codigo", "nome", "unidade", "tipo", "familia", "descricao_detalhada",
                          "origem_preco", "data_referencia", "data_referencia_anterior"})
        EXPECT_TRUE(I.contains(M) && I[M].is_string() && !I[M].get<std::string>().empty()) << M;
    EXPECT_TRUE(I["representativo"].is_boolean());
    // An empty month in the request means the newest reference, and the one before it is the next
    // in the list, which runs from newest to oldest.
    EXPECT_EQ(I["data_referencia"], Refs[0]);
    EXPECT_EQ(I["data_referencia_anterior"], Refs[1]);

    // A variação confere com os preços do mês anterior.
    TJson Anterior = Insumos("00005", "RJ", 1, 20, "TODOS", Refs[1].get<std::string>());
    ASSERT_TRUE(Anterior.is_object());
    for (const auto& [Preco, Variacao] :
         {std::pair{"preco_desonerado", "variacao_preco_percentual_desonerado"},
          std::pair{"preco_naodesonerado", "variacao_preco_percentual_naodesonerado"}}) {
        // Recomputes the change from two separate queries: a price going from 100 to 110 must be
        // reported as 10. The tolerance of 0.006 is just enough for a percentage rounded to two
        // decimals, which can be off by 0.005.
        double Agora = I[Preco], Antes = Anterior["dados"][0][Preco];
        ASSERT_TRUE(I[Variacao].is_number()) << Variacao;
        EXPECT_NEAR(I[Variacao].get<double>(), (Agora / Antes - 1.0) * 100.0, 0.006) << Variacao;
    }

    // No mês mais antigo não há anterior; sem "detail" não há membros de detalhe.
    ASSERT_TRUE(ConsultarInsumo("00005", "RJ", Refs.back().get<std::string>(), J, Msg)) << Msg;
    // Null, not zero: zero would claim that the price did not change.
    EXPECT_TRUE(J["dados"][0]["variacao_preco_percentual_desonerado"].is_null());
    EXPECT_TRUE(J["dados"][0]["data_referencia_anterior"].is_null());
    TJson Simples = Insumos("00005", "RJ");
    ASSERT_TRUE(Simples.is_object());
    EXPECT_FALSE(Simples["dados"][0].contains("familia"));
    EXPECT_FALSE(Simples["dados"][0].contains("descricao_detalhada"));
}

TEST_F(TDemo, MesDeReferenciaVazioEhOMaisNovoEMesInexistenteRecebeMensagem) {
    TJson Refs = Referencias();
    ASSERT_TRUE(Refs.is_array());
    struct TCaso {
        std::string Pedido, Esperado;
    };
    // The default, one month from inside the list and the oldest one, so both ends of the range
    // are asked for explicitly or by default.
    const TCaso Casos[] = {{"", Refs[0]}, {Refs[3], Refs[3]}, {Refs.back(), Refs.back()}};
    for (const auto& C : Casos) {
        TJson J = Insumos("cimento", "BR", 1, 20, "TODOS", C.Pedido);
        ASSERT_TRUE(J.is_object());
        EXPECT_EQ(J["data_referencia"], C.Esperado);
        for (const auto& L : J["dados"])
            EXPECT_EQ(L["data_referencia"], C.Esperado);
        // Composition searches must follow the same month rule as input searches.
        TJson K = Composicoes("alvenaria", 1, 5, "SP", C.Pedido);
        ASSERT_TRUE(K.is_object());
        EXPECT_EQ(K["dados"][0]["data_referencia"], C.Esperado);
    }
    TJson J;
    std::string Msg;
    // Calls the client itself: the Insumos shortcut would record the expected refusal as a test
    // failure.
    EXPECT_FALSE(ConsultarInsumos("cimento", "SP", "TODOS", "2019-01-01", 1, 20, J, Msg, false));
    EXPECT_EQ(Msg, "Não há preços para a referência 2019-01-01.");
}

// ---- Composições ----

TEST_F(TDemo, ComposicoesPorNomeEPorCodigoNumerico) {
    TJson Todas = Composicoes("", 1, 100);
    ASSERT_TRUE(Todas.is_object());
    EXPECT_GE(Todas["total_resultados"].get<long long>(), 120);

    TJson J = Composicoes("Alvenária", 1, 100); // acento e caixa não importam
    ASSERT_TRUE(J.is_object());
    ASSERT_GT(J["total_resultados"].get<long long>(), 0);
    for (const auto& L : J["dados"]) {
        EXPECT_NE(LerTextoJSON(L, "descricao").find("ALVENARIA"), std::string::npos) << L["descricao"];
        // Composition codes travel as JSON integers, whereas input codes are strings because their
        // leading zeros matter.
        EXPECT_TRUE(L["codigo"].is_number_integer());
        for (const char* M : {"unidade", "grupo", "classe", "data_referencia"})
            EXPECT_FALSE(LerTextoJSON(L, M).empty()) << M;
        for (const char* M : {"preco_desonerado", "preco_naodesonerado", "preco_semencargos"})
            EXPECT_GT(L[M].get<double>(), 0) << M;
        // Strictly between 0 and 100: these compositions contain some labour, but never labour
        // alone.
        for (const char* M : {"percentual_mao_obra_desonerado", "percentual_mao_obra_naodesonerado"}) {
            EXPECT_GT(L[M].get<double>(), 0) << M;
            EXPECT_LT(L[M].get<double>(), 100) << M;
        }
    }

    const long long Codigo = J["dados"][0]["codigo"];
    // The search term is text even though the code is a number, so "000" in front of it must make
    // no difference.
    for (const std::string& Termo : {std::to_string(Codigo), "000" + std::to_string(Codigo)}) {
        TJson K = Composicoes(Termo);
        ASSERT_TRUE(K.is_object());
        ASSERT_EQ(K["total_resultados"], 1) << Termo;
        EXPECT_EQ(K["dados"][0]["codigo"], Codigo);
    }
    // Searching for an unknown code gives an empty list, while asking for that same composition
    // directly is an error; the next test covers the latter.
    TJson Nenhuma = Composicoes("1");
    ASSERT_TRUE(Nenhuma.is_object());
    EXPECT_EQ(Nenhuma["total_resultados"], 0);
}

TEST_F(TDemo, ComposicaoTrazItensComSubComposicoesEPrecoCoerente) {
    // This composition is picked because it contains sub-compositions, which the TemSub check at
    // the end insists on.
    const std::string Codigo = CodigoComposicao("revestida e pintada");
    ASSERT_FALSE(Codigo.empty());
    TJson J = Composicao(Codigo);
    ASSERT_TRUE(J.is_object());
    // LerTextoJSON yields the numeric code as text, so it can be compared with the string used in
    // the request.
    EXPECT_EQ(LerTextoJSON(J, "codigo"), Codigo);
    EXPECT_EQ(J["estado"], "SP");
    for (const char* M : {"nome", "grupo", "classe", "unidade", "data_referencia"})
        EXPECT_FALSE(LerTextoJSON(J, M).empty()) << M;
    ASSERT_TRUE(J["itens"].is_array());
    ASSERT_FALSE(J["itens"].empty());
    bool TemSub = false;
    for (const char* Regime : {"preco_desonerado", "preco_naodesonerado"}) {
        // Adds quantity times unit price over the direct items only: 2 x 10.00 plus 0.5 x 30.00
        // gives 35.00. The tolerance grows with the price, here 0.02 + 0.002 * 35 = 0.09.
        double Soma = 0;
        for (const auto& Item : J["itens"]) {
            const std::string Tipo = Item["tipo"];
            EXPECT_TRUE(Tipo == "INSUMO" || Tipo == "COMPOSICAO") << Tipo;
            TemSub = TemSub || Tipo == "COMPOSICAO";
            for (const char* M : {"codigo", "nome", "unidade"})
                EXPECT_FALSE(LerTextoJSON(Item, M).empty()) << M;
            EXPECT_GT(Item["quantidade"].get<double>(), 0);
            Soma += Item["quantidade"].get<double>() * Item[Regime].get<double>();
        }
        // O preço é a soma dos custos parciais, a menos do arredondamento dos preços das sub-composições.
        EXPECT_NEAR(Soma, J[Regime].get<double>(), 0.02 + 0.002 * J[Regime].get<double>()) << Regime;
    }
    EXPECT_TRUE(TemSub);

    TJson Vazio;
    std::string Msg;
    // Goes straight to the client for the same reason as elsewhere: the shortcut would turn this
    // expected failure into a recorded one.
    EXPECT_FALSE(ConsultarComposicao("1", "SP", "TODOS", "", Vazio, Msg));
    EXPECT_EQ(Msg, "Composição não encontrada: 1.");
}

namespace {

// Explosão feita aqui, composição por composição, pelo endpoint dos itens (cada uma consultada uma vez).
void Explodir(const std::string& Codigo, double Fator, std::map<std::string, double>& Total,
              std::map<std::string, TJson>& Consultadas, int Profundidade) {
    // Levels 0 to 9 are allowed, so a cycle ends in a failure instead of endless recursion. A
    // fatal assertion leaves only the current call; the callers go on with their remaining items.
    ASSERT_LT(Profundidade, 10) << "ciclo de sub-composições";
    auto It = Consultadas.find(Codigo);
    if (It == Consultadas.end()) {
        TJson J;
        std::string Msg;
        ASSERT_TRUE(ConsultarComposicao(Codigo, "SP", "TODOS", "", J, Msg)) << Msg;
        // std::map keeps iterators valid on insertion. That matters because the recursion below
        // adds entries while this call is still walking the items of It->second.
        It = Consultadas.emplace(Codigo, std::move(J)).first;
    }
    for (const auto& Item : It->second["itens"]) {
        // Fator is how much of the current composition the root needs. If the root uses 2 of a
        // sub-composition that takes 0.5 of an input, then Q is 2 and later 1.0 is added for the
        // input. An input reached by several paths has its amounts summed.
        const double Q = Fator * Item["quantidade"].get<double>();
        if (Item["tipo"] == "COMPOSICAO")
            Explodir(LerTextoJSON(Item, "codigo"), Q, Total, Consultadas, Profundidade + 1);
        else
            Total[LerTextoJSON(Item, "codigo")] += Q;
    }
}

} // namespace

// The parameter is the regime name, passed on unchanged to the explosion query; the service and
// the login come from TDemo.
class TDemoExplodida : public TDemo, public ::testing::WithParamInterface<const char*> {};

TEST_P(TDemoExplodida, QuantidadesMultiplicadasTotaisPorInsumoEValorTotal) {
    for (const char* Nome :
         {"revestida e pintada", "ponto de tomada", "laje maciça", "argamassa traço 1:3"}) {
        const std::string Codigo = CodigoComposicao(Nome);
        ASSERT_FALSE(Codigo.empty());
        // Computes the expected quantities locally through the item endpoint, to be compared with
        // the explosion done by the service. A fatal failure inside Explodir does not end this
        // test, which goes on to the comparisons.
        std::map<std::string, double> Esperado;
        std::map<std::string, TJson> Consultadas;
        Explodir(Codigo, 1.0, Esperado, Consultadas, 0);

        TJson J;
        std::string Msg;
        ASSERT_TRUE(ConsultarComposicaoExplodida(Codigo, "SP", GetParam(), "", J, Msg)) << Msg;
        ASSERT_TRUE(J["insumos"].is_array());
        // The loop below looks only at lines that came back, so this count is what notices an
        // input missing from the answer.
        ASSERT_EQ(J["insumos"].size(), Esperado.size()) << Nome << ": um elemento por insumo";
        double SomaLinhas = 0;
        for (const auto& L : J["insumos"]) {
            const std::string C = LerTextoJSON(L, "codigo");
            // Has to stop the test before Esperado[C] is used: operator[] would insert a zero for
            // an unknown code.
            ASSERT_TRUE(Esperado.count(C)) << Nome << ": insumo inesperado " << C;
            // Relative for large amounts, absolute for small ones: 250 allows 2.5e-7, while 0.01
            // allows 1e-9. The products are multiplied and summed in floating point, so exact
            // equality cannot be expected.
            EXPECT_NEAR(L["quantidade"].get<double>(), Esperado[C], 1e-9 * std::max(1.0, Esperado[C]))
                << Nome << " " << C;
            EXPECT_EQ(L["tipo"], "INSUMO");
            for (const char* M : {"nome", "unidade"})
                EXPECT_FALSE(LerTextoJSON(L, M).empty()) << M;
            const double Q = L["quantidade"], P = L["preco_unitario"], V = L["valor_total"];
            // Allows for a value rounded to cents: 0.333 x 10.01 = 3.33333 may come back as 3.33.
            // The extra 1e-9 absorbs floating-point noise right at the half cent.
            EXPECT_NEAR(V, Q * P, 0.005 + 1e-9) << Nome << " " << C;
            SomaLinhas += V;
        }
        // Two outcomes are enough because the suite is instantiated with just these two regimes.
        const std::string Membro =
            std::string(GetParam()) == "DESONERADO" ? "preco_desonerado" : "preco_naodesonerado";
        TJson Comp = Composicao(Codigo);
        ASSERT_TRUE(Comp.is_object());
        // The total must be the composition's own price, not the sum of the rounded lines, so it
        // is compared as equal.
        EXPECT_DOUBLE_EQ(J["valor_total"].get<double>(), Comp[Membro].get<double>()) << Nome;
        // The lines may drift from that total by up to half a cent each: with 12 inputs the
        // allowance is 0.06.
        EXPECT_NEAR(SomaLinhas, J["valor_total"].get<double>(),
                    0.005 * static_cast<double>(Esperado.size()) + 1e-9)
            << Nome;
    }
}

INSTANTIATE_TEST_SUITE_P(Regimes, TDemoExplodida, ::testing::Values("DESONERADO", "NAO_DESONERADO"));

// ---- Histórico ----

struct TPeriodo {
    // Period as the history query expects it; the comparison is case-sensitive, as the refused
    // "1Y" further down shows.
    const char* Codigo;
    // How many monthly points the answer must contain, the newest month included: "1y" means 12.
    std::size_t Meses;
};

// Runs the same test once per period, on the service and login that TDemo provides.
class TDemoHistorico : public TDemo, public ::testing::WithParamInterface<TPeriodo> {};

TEST_P(TDemoHistorico, UmPontoPorMesTerminandoNoMaisNovo) {
    TJson Refs = Referencias();
    ASSERT_TRUE(Refs.is_array());
    TJson Insumo;
    std::string Msg;
    // The current input and composition are fetched first, in the same state as the history, to
    // serve as the reference for its last point.
    ASSERT_TRUE(ConsultarInsumo("00005", "MG", "", Insumo, Msg)) << Msg;
    const std::string Comp = CodigoComposicao("alvenaria");
    ASSERT_FALSE(Comp.empty());
    // The trailing underscore keeps the variable from hiding the Composicao shortcut that
    // initializes it.
    TJson Composicao_ = Composicao(Comp, "MG");
    ASSERT_TRUE(Composicao_.is_object());

    struct TItem {
        std::string Codigo, Tipo;
        // A reference into Insumo or Composicao_, both of which outlive the loop; no copy of the
        // JSON is made.
        const TJson& Atual;
    };
    for (const TItem& Item :
         {TItem{"00005", "insumo", Insumo["dados"][0]}, TItem{Comp, "composicao", Composicao_}}) {
        TJson J;
        ASSERT_TRUE(ConsultarHistorico(Item.Codigo, "MG", Item.Tipo, GetParam().Codigo, J, Msg)) << Msg;
        const std::vector<THistoricoPreco> Pontos = LerPontosHistorico(J["historico"]);
        ASSERT_EQ(Pontos.size(), GetParam().Meses) << Item.Tipo;
        // The history runs forwards and Refs backwards, so the indexes mirror each other: with 3
        // points, point 0 matches Refs[2] and point 2 matches Refs[0].
        for (std::size_t I = 0; I < Pontos.size(); ++I) {
            // Do mais antigo ao mais novo: o último ponto é o mês mais novo.
            EXPECT_EQ(Pontos[I].Data, Refs[Pontos.size() - 1 - I]) << Item.Tipo << " ponto " << I;
            EXPECT_TRUE(Pontos[I].TemDesonerado && Pontos[I].TemNaoDesonerado) << Item.Tipo << " ponto " << I;
            EXPECT_GT(Pontos[I].PrecoDesonerado, 0);
        }
        // The newest point and the current price must agree exactly, with no rounding difference
        // between the two endpoints.
        EXPECT_DOUBLE_EQ(Pontos.back().PrecoDesonerado, Item.Atual["preco_desonerado"].get<double>())
            << Item.Tipo;
        EXPECT_DOUBLE_EQ(Pontos.back().PrecoNaoDesonerado, Item.Atual["preco_naodesonerado"].get<double>())
            << Item.Tipo;
    }
}

// The last argument names the cases, giving PeriodosP1y-like suffixes such as "P1y" instead of
// bare indexes; GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Periodos, TDemoHistorico,
                         ::testing::Values(TPeriodo{"1m", 1}, TPeriodo{"2m", 2}, TPeriodo{"3m", 3},
                                           TPeriodo{"6m", 6}, TPeriodo{"1y", 12}, TPeriodo{"2y", 24}),
                         [](const auto& Info) { return std::string("P") + Info.param.Codigo; });

// ---- Imagens ----

TEST_F(TDemo, ImagensJpegParaParteDosInsumosE404ParaOResto) {
    // A sample of the first 40 inputs has to contain both kinds, with and without a photo.
    TJson J = Insumos("", "SP", 1, 40);
    ASSERT_TRUE(J.is_object());
    int Com = 0, Sem = 0;
    std::string Primeira, CodigoPrimeira;
    for (const auto& L : J["dados"]) {
        std::string Bytes;
        // A refused download must leave Bytes empty, so no part of an error body passes for an
        // image.
        if (!BaixarImagemInsumo(LerTextoJSON(L, "codigo"), Bytes)) {
            EXPECT_TRUE(Bytes.empty());
            ++Sem;
            continue;
        }
        ++Com;
        // Um JPEG inteiro de 160 x 160, com o fundo claro em degradê e a sombra do desenho.
        TImagemRgb Foto;
        ASSERT_TRUE(DecodificarJpeg(Bytes, Foto)) << LerTextoJSON(L, "codigo");
        EXPECT_EQ(Foto.Largura, 160);
        EXPECT_EQ(Foto.Altura, 160);
        // Two points near the left edge, at the top and the bottom, show the background darkening
        // from 244 to 206; the third lies in the shadow. JPEG is lossy, hence the margin of 3 per
        // channel.
        const struct {
            int X, Y;
            TCor Cor;
        } Pontos[] = {{4, 4, {244, 244, 248}}, {4, 155, {206, 206, 210}}, {80, 138, {150, 150, 158}}};
        for (const auto& P : Pontos) {
            const TCor C = PixelEm(Foto, P.X, P.Y);
            EXPECT_NEAR(C.R, P.Cor.R, 3) << P.X << "," << P.Y;
            EXPECT_NEAR(C.G, P.Cor.G, 3) << P.X << "," << P.Y;
            EXPECT_NEAR(C.B, P.Cor.B, 3) << P.X << "," << P.Y;
        }
        // Keeps the first photo and its code so that the same image can be requested again below.
        if (Primeira.empty()) {
            Primeira = Bytes;
            CodigoPrimeira = LerTextoJSON(L, "codigo");
        }
    }
    // More than five of each, so that neither an answer for everything nor an answer for nothing
    // passes.
    EXPECT_GT(Com, 5);
    EXPECT_GT(Sem, 5);
    std::string DeNovo;
    ASSERT_TRUE(BaixarImagemInsumo(CodigoPrimeira, DeNovo));
    // Compared byte by byte, so the image has to be encoded identically on each request.
    EXPECT_EQ(DeNovo, Primeira) << "a mesma foto a cada pedido";

    TJson Pedreiro = Insumos("pedreiro");
    ASSERT_TRUE(Pedreiro.is_object());
    std::string Bytes;
    EXPECT_FALSE(BaixarImagemInsumo(LerTextoJSON(Pedreiro["dados"][0], "codigo"), Bytes))
        << "mão de obra não tem foto";
    EXPECT_FALSE(BaixarImagemInsumo("99999", Bytes));
    // Sent raw because the client reports only success or failure, while here the status and the
    // JSON message count. There is no token either, yet 404 and not 401 is expected.
    TRespostaCrua R = PedidoCru(*Servico, "GET", "/img/99999.jpg", "", "");
    EXPECT_EQ(R.Status, 404);
    EXPECT_FALSE(LerTextoJSON(R.Corpo, "message").empty());
}

// ---- Requisições ruins ----

TEST_F(TDemo, RequisicoesRuinsRecebem400Ou405ComMensagemESeguemAtendidas) {
    // Valid values for the remaining search fields. The cases that use it differ only in "nome"
    // and "codigo": having neither is refused, and so is having both.
    const std::string Busca =
        R"("estado":"SP","pagina":1,"limite":20,"regime":"TODOS","detail":false,"data_ref":"")";
    struct TCaso {
        const char* Metodo;
        const char* Caminho;
        std::string Corpo;
        int Status;
    };
    const TCaso Casos[] = {
        {"POST", "/api/desktop/insumos.php", "isto não é JSON", 400},
        {"POST", "/api/desktop/insumos.php", "", 400},
        {"POST", "/api/desktop/insumos.php", "[1, 2]", 400},
        {"POST", "/api/desktop/insumos.php", "{\"nome\":\"cimento\"", 400},
        {"POST", "/api/desktop/insumos.php", "{}", 400},
        {"POST", "/api/desktop/insumos.php", "{" + Busca + "}", 400}, // sem "codigo" nem "nome"
        {"POST", "/api/desktop/insumos.php", R"({"nome":"a","codigo":"1",)" + Busca + "}", 400},
        {"POST", "/api/desktop/insumos.php",
         R"({"nome":"a","estado":"XX","pagina":1,"limite":20,"regime":"TODOS","detail":false,"data_ref":""})",
         400},
        {"POST", "/api/desktop/insumos.php",
         R"({"nome":"a","estado":"SP","pagina":"1","limite":20,"regime":"TODOS","detail":false,"data_ref":""})",
         400},
        {"POST", "/api/desktop/insumos.php",
         R"({"nome":"a","estado":"SP","pagina":1,"limite":20,"regime":"OUTRO","detail":false,"data_ref":""})",
         400},
        {"POST", "/api/desktop/insumos.php",
         R"({"nome":"a","estado":"SP","pagina":1,"limite":20,"regime":"TODOS","detail":false,"data_ref":"março"})",
         400},
        {"POST", "/api/desktop/insumos.php",
         R"({"nome":"a","estado":"SP","pagina":1,"limite":20,"regime":"TODOS","data_ref":""})", 400},
        {"POST", "/api/desktop/composicoes.php",
         R"({"codigo":"abc","estado":"SP","pagina":1,"limite":20,"regime":"TODOS","data_ref":""})", 400},
        {"POST", "/api/desktop/composicao.php",
         R"({"codigo":"12a","estado":"SP","regime":"TODOS","data_ref":""})", 400},
        {"POST", "/api/desktop/composicao.php", R"({"estado":"SP","regime":"TODOS","data_ref":""})", 400},
        {"POST", "/api/desktop/composicao_explode.php",
         R"({"codigo":"87300","estado":"SP","regime":"TODOS","data_ref":""})", 400},
        {"POST", "/api/desktop/historico.php",
         R"({"codigo":"00005","estado":"SP","item":"insumo","periodo":"5m"})", 400},
        {"POST", "/api/desktop/historico.php",
         R"({"codigo":"00005","estado":"SP","item":"insumo","periodo":"1Y"})", 400},
        {"POST", "/api/desktop/historico.php",
         R"({"codigo":"00005","estado":"SP","item":"servico","periodo":"1y"})", 400},
        {"POST", "/api/desktop/historico.php", R"({"codigo":"00005","estado":"SP","item":"insumo"})", 400},
        {"POST", "/api/desktop/historico.php",
         R"({"codigo":"00001","estado":"SP","item":"insumo","periodo":"1y"})", 404},
        {"POST", "/api/desktop/login.php", "lixo", 400},
        {"POST", "/api/desktop/login.php", R"({"email":"demo@tarvelindaro.com.br","senha":"demo1234"})", 400},
        {"POST", "/api/desktop/login.php", R"({"email":1,"senha":"demo1234","versao":"1.1.1"})", 400},
        {"POST", "/api/desktop/inexistente.php", "{}", 404},
        {"GET", "/api/desktop/insumos.php", "", 405},
        {"PUT", "/api/desktop/login.php", "{}", 405},
        {"DELETE", "/api/desktop/referencias.php", "{}", 405},
        {"POST", "/img/00005.jpg", "", 405},
    };
    for (const auto& C : Casos) {
        // Sends the valid token from SetUp, as otherwise a 401 could hide the status under test.
        TRespostaCrua R = PedidoCru(*Servico, C.Metodo, C.Caminho, C.Corpo, Sessao.Token);
        EXPECT_EQ(R.Status, C.Status) << C.Metodo << " " << C.Caminho << " " << C.Corpo.substr(0, 80);
        // Errors must be JSON objects with a message too, whatever the status; the output is cut
        // short to keep failure reports readable.
        EXPECT_TRUE(R.Corpo.is_object()) << C.Caminho << ": " << R.Texto.substr(0, 200);
        EXPECT_FALSE(LerTextoJSON(R.Corpo, "message").empty()) << C.Caminho << " " << C.Corpo.substr(0, 80);
    }
    // Depois de tudo isso o serviço continua atendendo.
    EXPECT_TRUE(Referencias().is_array());
}

TEST_F(TDemo, RegistroTemUmaLinhaPorRequisicaoSemSenhaNemToken) {
    // Guarantees one search in the log after the login SetUp has made, whichever tests ran before.
    TJson J = Insumos("cimento");
    ASSERT_TRUE(J.is_object());
    // Read while the service is still running, and covering the whole suite so far, so requests
    // from earlier tests are checked too.
    const std::string Registro = Servico->Registro();
    EXPECT_NE(Registro.find("POST /api/desktop/login.php 200 "), std::string::npos)
        << Registro.substr(0, 500);
    EXPECT_NE(Registro.find("POST /api/desktop/insumos.php 200 "), std::string::npos);
    // Searches the entire log text, so neither secret may appear in any line, not even within a
    // path.
    EXPECT_EQ(Registro.find(SenhaPadrao), std::string::npos);
    EXPECT_EQ(Registro.find(Sessao.Token), std::string::npos);
    // Method, path, status and duration, as in "POST /api/desktop/login.php 200 12 ms".
    // regex_match demands the whole line, so nothing extra can follow.
    const std::regex Linha(R"([A-Z]+ /\S* \d{3} \d+ ms)");
    std::size_t Inicio = 0, Linhas = 0;
    while (Inicio < Registro.size()) {
        std::size_t Fim = Registro.find('\n', Inicio);
        // Text after the last newline may be a line still being written, so it is not checked.
        if (Fim == std::string::npos)
            break;
        EXPECT_TRUE(std::regex_match(Registro.substr(Inicio, Fim - Inicio), Linha))
            << Registro.substr(Inicio, Fim - Inicio);
        Inicio = Fim + 1;
        ++Linhas;
    }
    // The login and the search above account for at least two lines.
    EXPECT_GE(Linhas, 2u);
}
