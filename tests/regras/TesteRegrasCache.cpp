/*
 * Checks the texts that show sizes and the age of stored data, the running of calls in parallel,
 * and the reuse of stored detail responses. The detail tests run against a real cache file,
 * recreated for each test, with a clock they can set. They write through GravarResposta or
 * GuardarOuRecuperar and read back by the same key, so the key decides what can be reused. Two
 * policies are covered: after a failed request, stored data is used only if the service could not
 * be reached, while bulk work takes it without asking, as long as it is recent enough.
 */
#include "regras/uRegrasCache.h"

#include <gtest/gtest.h>

namespace {

TEST(RegrasCache, TamanhoEmBytes) {
    // Units step by 1024 and show one decimal with a comma, while plain bytes have none and "byte"
    // is singular only for 1. The unit is chosen after rounding, so "1024,0 KB" never appears. In
    // the 12 MB case, 314573 / 1048576 is 0.3, which gives 12,3.
    const struct {
        uint64_t Bytes;
        const char* Texto;
    } Casos[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {1023, "1023 bytes"},
        {1024, "1,0 KB"},
        {1536, "1,5 KB"},
        {1048575, "1,0 MB"}, // 1023,99... KB arredonda para 1024,0: sobe de unidade
        {12u * 1048576u + 314573u, "12,3 MB"},
        {268435456, "256,0 MB"},
        {1288490189, "1,2 GB"},
    };
    for (const auto& Caso : Casos)
        EXPECT_EQ(TextoTamanhoBytes(Caso.Bytes), Caso.Texto) << Caso.Bytes;
    EXPECT_EQ(TextoCacheLimpo(1536), "Cache local limpo com sucesso.\r\n\r\nEspaço liberado: 1,5 KB.");
}

TEST(RegrasCache, TextoSemConexao) {
    // Only the full form with a space and seconds is turned into day/month/year, and the seconds
    // are dropped, not rounded: 23:59:59 shows 23:59. Anything else, such as a T separator, no
    // seconds or a letter among the digits, gives the sentence without a date.
    const struct {
        const char* GuardadoEm;
        const char* Texto;
    } Casos[] = {
        {"2024-03-05 14:07:09", "Sem conexão: mostrando dados salvos em 05/03/2024 14:07"},
        {"1999-12-31 23:59:59", "Sem conexão: mostrando dados salvos em 31/12/1999 23:59"},
        {"", "Sem conexão: mostrando dados salvos"},
        {"2024-03-05T14:07:09", "Sem conexão: mostrando dados salvos"},
        {"2024-03-05 14:07", "Sem conexão: mostrando dados salvos"},
        {"2024-0a-05 14:07:09", "Sem conexão: mostrando dados salvos"},
    };
    for (const auto& Caso : Casos)
        EXPECT_EQ(TextoSemConexao(Caso.GuardadoEm), Caso.Texto) << Caso.GuardadoEm;
}

} // namespace

#include "regras/uChamadasJuntas.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Chamadas que se esperam umas às outras só terminam se estiverem mesmo ao mesmo tempo.
TEST(ChamadasJuntas, TodasAoMesmoTempoAteOLimite) {
    // Covers one call, fewer than the limit, exactly the limit and more than it. With 9, the first
    // six hold each other until the peak is 6; the other three find it already reached and pass
    // straight through.
    for (const int Quantidade : {1, 3, 6, 9}) {
        std::atomic<int> Abertas{0}, Maximo{0}, Feitas{0};
        std::vector<std::function<void()>> Chamadas;
        for (int I = 0; I < Quantidade; ++I)
            Chamadas.push_back([&] {
                const int Agora = ++Abertas;
                int Visto = Maximo.load();
                // Raises the maximum without a lock. When another thread changes it first, the
                // exchange fails and reloads Visto, and the loop ends as soon as the stored value
                // is no longer smaller.
                while (Agora > Visto && !Maximo.compare_exchange_weak(Visto, Agora)) {
                }
                // Espera as outras da mesma leva chegarem (com um teto, para nunca travar o teste).
                const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                // Waits on the peak rather than on Abertas, because Abertas falls again as calls
                // finish and a slow thread could miss the moment. If the calls ran one after
                // another, the deadline would pass and the check on Maximo would fail.
                while (Maximo.load() < std::min(Quantidade, MaximoConsultasEmVoo) &&
                       std::chrono::steady_clock::now() < Limite)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                --Abertas;
                // Both counters are updated before the throw, so a call that throws still counts
                // as done and Feitas can reach Quantidade.
                ++Feitas;
                if (Feitas == 2)
                    throw 1; // uma que lança não impede as demais
            });
        // The calls hold references to the counters of this loop turn, so Esperar must not return
        // before all of them have ended.
        TLevaDeChamadas(Chamadas).Esperar();
        EXPECT_EQ(Feitas.load(), Quantidade);
        EXPECT_EQ(Maximo.load(), std::min(Quantidade, MaximoConsultasEmVoo)) << Quantidade;
    }
    EXPECT_EQ(MaximoConsultasEmVoo, 6);
    // An empty batch has nothing to wait for and must return instead of blocking.
    TLevaDeChamadas({}).Esperar();
}

} // namespace

#include "regras/uRegrasDetalheCache.h"

#include <cstdlib>
#include <filesystem>

namespace {

class DetalheCache : public ::testing::Test {
protected:
    void SetUp() override {
        // Closes whatever an earlier test left open before the files are removed.
        FinalizarCache();
        const char* Xdg = std::getenv("XDG_CONFIG_HOME");
        ASSERT_NE(Xdg, nullptr) << "o CTest define XDG_CONFIG_HOME";
        std::filesystem::create_directories(Xdg);
        for (const auto& Item : std::filesystem::directory_iterator(Xdg))
            std::filesystem::remove_all(Item.path());
        std::string Mensagem;
        ASSERT_TRUE(InicializarCache(Mensagem)) << Mensagem;
    }
    void TearDown() override {
        FinalizarCache();
        // The clock belongs to the cache and not to the fixture, so a time set by one test would
        // otherwise carry over to the next.
        DefinirRelogioCacheParaTestes(0);
    }
};

TEST_F(DetalheCache, ChavesSeparamOQueEscolheAResposta) {
    // Neighbouring keys differ in little: the UF, the date, the regime, the period, or only the
    // kind of response for the same code.
    const TChaveResposta Chaves[] = {
        ChaveInsumo(" 00370 ", "SP", "2024-03-01"),
        ChaveInsumo("00370", "RJ", "2024-03-01"),
        ChaveInsumo("00370", "SP", "2024-02-01"),
        ChaveFoto("00370"),
        ChaveComposicao("00370", "SP", "2024-03-01"),
        ChaveExplodida("00370", "SP", "DESONERADO", "2024-03-01"),
        ChaveExplodida("00370", "SP", "NAO_DESONERADO", "2024-03-01"),
        ChaveHistorico("insumo", "00370", "SP", "1y"),
        ChaveHistorico("COMPOSICAO", "00370", "SP", "1y"),
        ChaveHistorico("insumo", "00370", "SP", "3m"),
    };
    std::string Mensagem;
    // All are written before any is read. If two keys were the same, the later write would replace
    // the earlier one and the number read back would be wrong.
    for (std::size_t I = 0; I < std::size(Chaves); ++I)
        ASSERT_TRUE(GravarResposta(Chaves[I], "{\"n\":" + std::to_string(I) + "}", Mensagem)) << Mensagem;
    for (std::size_t I = 0; I < std::size(Chaves); ++I) {
        std::string Lida, Em;
        ASSERT_TRUE(LerResposta(Chaves[I], Lida, Em)) << I;
        EXPECT_EQ(Lida, "{\"n\":" + std::to_string(I) + "}");
    }
    EXPECT_EQ(ChaveInsumo(" 00370 ", "SP", "").Codigo, "00370");
    EXPECT_EQ(ChaveComposicao("1", "SP", "").Regime, "TODOS");
}

TEST_F(DetalheCache, GuardaOBomEMostraOGuardadoSoSemConexao) {
    const TChaveResposta Chave = ChaveHistorico("insumo", "00370", "SP", "1y");
    // Decides whether a response deserves to be stored. Valid JSON is not enough: it needs a
    // "historico" that is an array.
    const TRespostaBemFormada ComHistorico = [](const TJson& J) {
        return J.contains("historico") && J["historico"].is_array();
    };
    auto Sucesso = [](const char* Texto) {
        TRespostaDetalhe R;
        R.Sucesso = true;
        R.Json = TJson::parse(Texto);
        return R;
    };
    // The two flags are set separately because both can be on together, and the result then has to
    // be decided between them.
    auto Falha = [](bool SemConexao, bool Recusada) {
        TRespostaDetalhe R;
        R.Mensagem = "Erro ao consultar o histórico de preços. Verifique sua conexão.";
        R.SemConexao = SemConexao;
        R.SessaoRecusada = Recusada;
        return R;
    };

    // Sem nada guardado, a falha sem conexão fica como veio.
    TRespostaDetalhe R = Falha(true, false);
    GuardarOuRecuperar(Chave, R, ComHistorico);
    EXPECT_FALSE(R.Sucesso);
    EXPECT_FALSE(R.DoCache);
    EXPECT_EQ(R.Mensagem, "Erro ao consultar o histórico de preços. Verifique sua conexão.");

    // Malformada não entra.
    R = Sucesso(R"({"success":true})");
    GuardarOuRecuperar(Chave, R, ComHistorico);
    std::string Lida, Em;
    EXPECT_FALSE(LerResposta(Chave, Lida, Em));

    // A fixed time in milliseconds for the entry about to be stored.
    DefinirRelogioCacheParaTestes(1709647629000);
    R = Sucesso(R"({"historico":[{"data":"2024-03-01"}]})");
    GuardarOuRecuperar(Chave, R, ComHistorico);
    EXPECT_TRUE(R.Sucesso);
    EXPECT_FALSE(R.DoCache);
    ASSERT_TRUE(LerResposta(Chave, Lida, Em));
    // Compared as text: this compact JSON with a single key comes back exactly as it was written.
    EXPECT_EQ(Lida, R"({"historico":[{"data":"2024-03-01"}]})");

    // O serviço respondeu (recusa, 401): o guardado não entra no lugar.
    for (const bool Recusada : {false, true}) {
        // The first turn is a plain refusal with the service reachable. The second sets both
        // flags, so a refused session must win over the lack of connection; otherwise old data
        // would hide the need to sign in again.
        R = Falha(Recusada, Recusada);
        GuardarOuRecuperar(Chave, R, ComHistorico);
        EXPECT_FALSE(R.Sucesso) << Recusada;
        EXPECT_FALSE(R.DoCache) << Recusada;
    }
    R = Falha(true, false);
    GuardarOuRecuperar(Chave, R, ComHistorico);
    // The failed response is turned into a success: the error message is cleared, and DoCache is
    // the only flag telling it apart from a fresh answer.
    EXPECT_TRUE(R.Sucesso);
    EXPECT_TRUE(R.DoCache);
    EXPECT_EQ(R.Mensagem, "");
    EXPECT_EQ(R.Json, TJson::parse(R"({"historico":[{"data":"2024-03-01"}]})"));
    EXPECT_EQ(R.GuardadaEm, Em);

    // Foto: os bytes, como vieram.
    const std::string Bytes("\xFF\xD8\x00\xFF\xD9", 5);
    // Starts from an empty response, since R still holds the JSON and cache marks of the previous
    // step. No check of form is passed for a photo.
    R = TRespostaDetalhe{};
    R.Sucesso = true;
    R.Bytes = Bytes;
    GuardarOuRecuperar(ChaveFoto("00370"), R);
    R = Falha(true, false);
    GuardarOuRecuperar(ChaveFoto("00370"), R);
    EXPECT_TRUE(R.DoCache);
    // The photo has a zero byte in the middle. Storage that treated it as C text would return only
    // the first two bytes and fail here.
    EXPECT_EQ(R.Bytes, Bytes);
}

// O orçamento precificando 200 composições já guardadas não pergunta nada ao serviço; passada a validade,
// pergunta todas.
TEST_F(DetalheCache, TrabalhoEmMassaUsaOGuardadoDentroDaValidade) {
    const int64_t Inicio = 1709647629000;
    DefinirRelogioCacheParaTestes(Inicio);
    std::string Mensagem;
    for (int I = 0; I < 200; ++I)
        ASSERT_TRUE(GravarResposta(ChaveComposicao(std::to_string(80000 + I), "SP", "2024-03-01"),
                                   R"({"codigo":")" + std::to_string(80000 + I) + R"(","itens":[]})",
                                   Mensagem));
    // Counts the keys with no valid stored answer, which are those that would go to the service.
    // For the others it also checks that the answer belongs to the code requested.
    auto Perguntas = [] {
        int Servico = 0;
        for (int I = 0; I < 200; ++I) {
            TJson Json;
            if (!RespostaGuardadaValida(ChaveComposicao(std::to_string(80000 + I), "SP", "2024-03-01"), Json))
                ++Servico;
            else
                EXPECT_EQ(Json.value("codigo", ""), std::to_string(80000 + I));
        }
        return Servico;
    };
    // Validity is counted from the time of writing, and its limit is exclusive: at 23 hours all
    // 200 still serve, and at exactly 24 hours none does.
    DefinirRelogioCacheParaTestes(Inicio + 23 * 3600 * 1000LL);
    EXPECT_EQ(Perguntas(), 0);
    DefinirRelogioCacheParaTestes(Inicio + 24 * 3600 * 1000LL);
    EXPECT_EQ(Perguntas(), 200);
    TJson Json;
    // A key that was never stored is refused in the same way as an expired one, and Json stays
    // null, so the caller has no partial data to use.
    EXPECT_FALSE(RespostaGuardadaValida(ChaveComposicao("1", "RJ", "2024-03-01"), Json));
    EXPECT_TRUE(Json.is_null());
}

} // namespace
