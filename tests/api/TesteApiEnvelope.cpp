// Leitura da resposta: listas de status aceitos, "message", objeto de 200, checagens das referências
// e o login com todos os seus textos.

#include "FixtureApi.h"

#include <cctype>
#include <functional>
#include <string>
#include <thread>

namespace {

using TChamada = std::function<bool(TJson&, std::string&)>;

// One row holds what a single operation needs to run in the shared loop. The functions take
// different arguments, so a lambda fixes them and leaves just the two outputs, Json and message,
// which gives all rows the same call form.
struct TOperacaoTeste {
    const char* Nome;
    const char* Caminho;
    TChamada Chamar;
    // Expected when the status is on the accepted list and the body is readable JSON that offers
    // no usable message, for example 404 with {} or with an empty "message".
    const char* Recusa;
    // Expected when the answer can't be used at all: a status outside the list, a body that isn't
    // JSON, or a "message" that is null, an array or an object.
    const char* Conexao;
};

// ConsultarInsumos and ConsultarInsumo share one path and the same texts, so the path alone
// doesn't identify a row. The length of this table is also the number of requests CadaOperacao
// expects, so a new row must send exactly one request.
const TOperacaoTeste Operacoes[] = {
    {"ObterReferencias", "/api/desktop/referencias.php",
     [](TJson& J, std::string& M) { return ObterReferencias(J, M); },
     "Não foi possível carregar as referências.", "Erro ao carregar as referências. Verifique sua conexão."},
    {"ConsultarInsumos", "/api/desktop/insumos.php",
     [](TJson& J, std::string& M) {
         return ConsultarInsumos("cimento", "SP", "TODOS", "", 1, 20, J, M, false);
     },
     "Não foi possível consultar os insumos.", "Erro ao consultar os insumos. Verifique sua conexão."},
    {"ConsultarInsumo", "/api/desktop/insumos.php",
     [](TJson& J, std::string& M) { return ConsultarInsumo("00370", "SP", "", J, M); },
     "Não foi possível consultar os insumos.", "Erro ao consultar os insumos. Verifique sua conexão."},
    {"ConsultarComposicoes", "/api/desktop/composicoes.php",
     [](TJson& J, std::string& M) { return ConsultarComposicoes("94", "SP", "TODOS", "", 1, 20, J, M); },
     "Não foi possível consultar as composições.",
     "Erro ao consultar as composições. Verifique sua conexão."},
    {"ConsultarComposicao", "/api/desktop/composicao.php",
     [](TJson& J, std::string& M) { return ConsultarComposicao("94", "SP", "DESONERADO", "", J, M); },
     "Não foi possível consultar a composição.", "Erro ao consultar a composição. Verifique sua conexão."},
    {"ConsultarComposicaoExplodida", "/api/desktop/composicao_explode.php",
     [](TJson& J, std::string& M) {
         return ConsultarComposicaoExplodida("94", "SP", "DESONERADO", "", J, M);
     },
     "Não foi possível consultar a composição explodida.",
     "Erro ao consultar a composição explodida. Verifique sua conexão."},
    {"ConsultarHistorico", "/api/desktop/historico.php",
     [](TJson& J, std::string& M) { return ConsultarHistorico("94", "SP", "composicao", "1y", J, M); },
     "Não foi possível consultar o histórico de preços.",
     "Erro ao consultar o histórico de preços. Verifique sua conexão."},
};

// Says where the expected message comes from: Texto takes it from the case, Recusa and Conexao
// take it from the operation's row, Sucesso wants it empty, and Invalida is one fixed text shared
// by the operations.
enum class TEsperado { Sucesso, Texto, Recusa, Conexao, Invalida };

// A case describes one server answer and is independent of the operation, so every case is run
// against the whole Operacoes table.
struct TCasoEnvelope {
    const char* Nome;
    int Status;
    const char* Corpo;
    TEsperado Esperado;
    const char* Texto = ""; // com TEsperado::Texto
};

// Um corpo de 200 que as checagens das referências também aceitam.
const char* const CorpoBom = R"({"success":true,"referencias":["2024-03-01"],"dados":[]})";

// The status is judged before the body: 201 carries the same good body as the first row and still
// ends in the connection text. Within the list, numbers and booleans in "message" become text, so
// 42 gives "42" and true gives "True" with a capital letter. A body of "[]" is a refusal on 404
// but an invalid answer on 200.
const TCasoEnvelope CasosEnvelope[] = {
    {"200 objeto", 200, CorpoBom, TEsperado::Sucesso},
    {"200 array", 200, "[1,2]", TEsperado::Invalida},
    {"200 texto JSON", 200, "\"ok\"", TEsperado::Invalida},
    {"200 corpo vazio", 200, "", TEsperado::Conexao},
    {"200 HTML", 200, "<html>ok</html>", TEsperado::Conexao},
    {"400 message texto", 400, R"({"message":"Parâmetros inválidos."})", TEsperado::Texto,
     "Parâmetros inválidos."},
    {"400 message numero", 400, R"({"message":42})", TEsperado::Texto, "42"},
    {"400 message negativo", 400, R"({"message":-7})", TEsperado::Texto, "-7"},
    {"400 message verdadeiro", 400, R"({"message":true})", TEsperado::Texto, "True"},
    {"400 message falso", 400, R"({"message":false})", TEsperado::Texto, "False"},
    {"400 message nulo", 400, R"({"message":null})", TEsperado::Conexao},
    {"400 message array", 400, R"({"message":["a"]})", TEsperado::Conexao},
    {"400 message objeto", 400, R"({"message":{"a":1}})", TEsperado::Conexao},
    {"404 message vazio", 404, R"({"message":""})", TEsperado::Recusa},
    {"404 objeto vazio", 404, "{}", TEsperado::Recusa},
    {"404 array", 404, "[]", TEsperado::Recusa},
    {"404 HTML", 404, "<html><body>404</body></html>", TEsperado::Conexao},
    {"404 vazio", 404, "", TEsperado::Conexao},
    {"401 message", 401, R"({"message":"Token expirado."})", TEsperado::Texto, "Token expirado."},
    {"403 message", 403, R"({"message":"Sem acesso."})", TEsperado::Texto, "Sem acesso."},
    {"405 message", 405, R"({"message":"Método."})", TEsperado::Texto, "Método."},
    {"422 message", 422, R"({"message":"Não processável."})", TEsperado::Texto, "Não processável."},
    {"429 message", 429, R"({"message":"Calma."})", TEsperado::Texto, "Calma."},
    {"500 message", 500, R"({"message":"Falhou."})", TEsperado::Texto, "Falhou."},
    {"502 message", 502, R"({"message":"Gateway."})", TEsperado::Texto, "Gateway."},
    {"503 message", 503, R"({"message":"Manutenção."})", TEsperado::Texto, "Manutenção."},
    {"504 objeto vazio", 504, "{}", TEsperado::Recusa},
    {"201 fora da lista", 201, CorpoBom, TEsperado::Conexao},
    {"301 nao seguido", 301, R"({"message":"mudou"})", TEsperado::Conexao},
    {"302 nao seguido", 302, R"({"message":"mudou"})", TEsperado::Conexao},
    {"307 nao seguido", 307, R"({"message":"mudou"})", TEsperado::Conexao},
    {"418 fora da lista", 418, R"({"message":"bule"})", TEsperado::Conexao},
    {"501 fora da lista", 501, R"({"message":"nada"})", TEsperado::Conexao},
};

// Joins the server fixture with the case parameter. The request count at the end of the test
// relies on the fixture starting with an empty request log.
class TEnvelopeTeste : public TApiTeste, public ::testing::WithParamInterface<TCasoEnvelope> {};

} // namespace

// Runs one answer through all the operations and compares the return value, the message, the Json
// and the session flag. A failure names the operation through SCOPED_TRACE, because the test name
// carries just the case.
TEST_P(TEnvelopeTeste, CadaOperacao) {
    const TCasoEnvelope& Caso = GetParam();
    for (const TOperacaoTeste& Op : Operacoes) {
        SCOPED_TRACE(Op.Nome);
        // Removes the previous operation's answer, which matters where two rows use the same path.
        // The request log is not cleared here: the count after the loop adds up the whole run.
        Servidor.LimparRoteiros();
        auto Resposta = TRespostaRoteirizada::Json(Caso.Status, Caso.Corpo);
        // Integer division picks the 3xx group, as in 307 / 100 = 3. The target is on the same
        // server, so a client that followed the redirect would leave a request under /outro.
        if (Caso.Status / 100 == 3)
            Resposta.Cabecalhos = {{"Location", Servidor.Endereco() + "/outro"}};
        Servidor.Roteirizar(Op.Caminho, Resposta);
        // Both outputs start dirty on purpose. An operation that returned early without touching
        // them would leave "velho" or "sobra" behind and fail the checks below.
        TJson Json = {{"velho", true}};
        std::string Mensagem = "sobra";
        const bool Ok = Op.Chamar(Json, Mensagem);
        // Só o 401 conta como sessão recusada, qualquer que seja o corpo.
        EXPECT_EQ(SessaoRecusadaNaUltimaOperacao(), Caso.Status == 401);
        switch (Caso.Esperado) {
        case TEsperado::Sucesso:
            // Success must also empty the message, so a caller never sees text from an earlier
            // failure next to good data.
            EXPECT_TRUE(Ok);
            EXPECT_EQ(Mensagem, "");
            // O objeto inteiro, na ordem em que veio.
            EXPECT_EQ(Json.dump(), TJson::parse(Caso.Corpo).dump());
            break;
        case TEsperado::Texto:
            EXPECT_EQ(Mensagem, Caso.Texto);
            break;
        case TEsperado::Recusa:
            EXPECT_EQ(Mensagem, Op.Recusa);
            break;
        case TEsperado::Conexao:
            EXPECT_EQ(Mensagem, Op.Conexao);
            break;
        case TEsperado::Invalida:
            EXPECT_EQ(Mensagem, "Resposta inválida da API.");
            break;
        }
        // Holds for the four failing outcomes alike. Even when the body was parsed to extract its
        // "message", as with 400 and 42, the caller gets a null Json and not the error object.
        if (Caso.Esperado != TEsperado::Sucesso) {
            EXPECT_FALSE(Ok);
            EXPECT_TRUE(Json.is_null());
        }
    }
    // Um pedido por operação e nenhum ao destino de um redirecionamento.
    EXPECT_EQ(Servidor.Requisicoes().size(), std::size(Operacoes));
    EXPECT_TRUE(Servidor.RequisicoesPara("/outro").empty());
    // 401 e 403 não derrubam a sessão.
    EXPECT_EQ(Sessao.Token, TokenTeste);
}

// GoogleTest accepts only ASCII letters, digits and underscores in a parameter name and needs the
// names to be unique. "200 corpo vazio" becomes "200_corpo_vazio", so two cases must not differ
// just in punctuation.
INSTANTIATE_TEST_SUITE_P(Status, TEnvelopeTeste, ::testing::ValuesIn(CasosEnvelope), [](const auto& Info) {
    std::string N;
    // The cast to unsigned char is needed because isalnum has undefined behaviour for negative
    // values, which a plain char holding a non-ASCII byte can have.
    for (const char* P = Info.param.Nome; *P; ++P)
        N += (std::isalnum(static_cast<unsigned char>(*P)) ? *P : '_');
    return N;
});

// A recusa de sessão é da thread que chamou e vale só até a próxima operação, mesmo uma que nem
// chega ao serviço.
TEST_F(TApiTeste, RecusaDeSessaoPorThreadEAteAProximaOperacao) {
    // This one script has to answer the three ObterReferencias calls below, one from the other
    // thread and two from this one.
    Servidor.Roteirizar("/api/desktop/referencias.php",
                        TRespostaRoteirizada::Json(401, R"({"message":"Token expirado."})"));
    TJson Json;
    std::string Mensagem;
    bool RecusadaNaOutra = true;
    // The thread uses its own Json and message. RecusadaNaOutra is the one variable it shares with
    // the test, and it is read only after join, which orders the write before the read.
    std::thread Outra([&] {
        TJson J;
        std::string M;
        EXPECT_FALSE(ObterReferencias(J, M));
        RecusadaNaOutra = SessaoRecusadaNaUltimaOperacao();
    });
    Outra.join();
    EXPECT_TRUE(RecusadaNaOutra);
    // This thread hasn't called an operation in this test yet, so it must not see the refusal
    // recorded by the other one. A flag shared by the process would fail here.
    EXPECT_FALSE(SessaoRecusadaNaUltimaOperacao());

    EXPECT_FALSE(ObterReferencias(Json, Mensagem));
    EXPECT_TRUE(SessaoRecusadaNaUltimaOperacao());
    // An empty code is rejected before a request is made. The flag set by the 401 just above must
    // still drop, so clearing it has to come before the argument checks.
    EXPECT_FALSE(ConsultarComposicao("", "SP", "TODOS", "", Json, Mensagem));
    EXPECT_EQ(Mensagem, "Código da composição não informado.");
    EXPECT_FALSE(SessaoRecusadaNaUltimaOperacao());

    // Raises the flag again. Without this call it would already be false, and the check after the
    // missing-token case would prove nothing.
    EXPECT_FALSE(ObterReferencias(Json, Mensagem));
    // With no token the next operation stops on its own with the session message. That is a local
    // failure and doesn't count as a refusal by the service.
    Sessao.Token.clear();
    EXPECT_FALSE(ConsultarHistorico("1", "SP", "insumo", "6m", Json, Mensagem));
    EXPECT_EQ(Mensagem, "Sessão não encontrada. Faça login novamente.");
    EXPECT_FALSE(SessaoRecusadaNaUltimaOperacao());
}

// Both searches return true for a body with "success":false, unlike ObterReferencias, which
// refuses it. Callers of the searches have to look at that field themselves if it matters to them.
TEST_F(TApiTeste, BuscasEntreganObjetoSemOlharSuccess) {
    // "zeta" comes before "alfa" so that the comparison with dump() fails if the keys are sorted.
    // The text has no spaces because dump() writes the compact form.
    const std::string Corpo = R"({"success":false,"zeta":1,"alfa":[],"pagina":1})";
    Servidor.Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, Corpo));
    Servidor.Roteirizar("/api/desktop/composicoes.php", TRespostaRoteirizada::Json(200, Corpo));
    TJson Json;
    std::string Mensagem;
    ASSERT_TRUE(ConsultarInsumos("x", "SP", "TODOS", "", 1, 20, Json, Mensagem, false));
    EXPECT_EQ(Json.dump(), Corpo);
    ASSERT_TRUE(ConsultarComposicoes("x", "SP", "TODOS", "", 1, 20, Json, Mensagem));
    EXPECT_EQ(Json.dump(), Corpo);
}

// ---- Referências ----

namespace {

// These cases vary just the body. The status is 200 throughout, since they exercise the checks
// made after the answer was accepted.
struct TCasoReferencias {
    const char* Corpo;
    bool Ok;
    const char* Mensagem;
};

const char* const RefRecusa = "Não foi possível carregar as referências.";
const char* const RefSemLista = "O servidor não retornou a lista de referências.";
const char* const RefConexao = "Erro ao carregar as referências. Verifique sua conexão.";

// "success" is checked before the list: a body with a valid list and no "success" gives RefRecusa,
// not RefSemLista. Booleans, the number 1 and the text "TRUE" count as true. The list must be an
// array, but its elements aren't inspected, so [{"qualquer":1}] passes. An absent or empty
// "message" gives RefRecusa, while a null one gives RefConexao.
const TCasoReferencias CasosReferencias[] = {
    {R"({"success":true,"referencias":["2024-03-01","2024-02-01"]})", true, ""},
    {R"({"success":"TRUE","referencias":[]})", true, ""},
    {R"({"success":1,"referencias":[{"qualquer":1}]})", true, ""},
    {R"({"success":true})", false, RefSemLista},
    {R"({"success":true,"referencias":{"a":1}})", false, RefSemLista},
    {R"({"success":true,"referencias":"2024-03-01"})", false, RefSemLista},
    {R"({"success":false,"message":"Sem referências agora."})", false, "Sem referências agora."},
    {R"({"success":"0","message":7})", false, "7"},
    {R"({"success":false})", false, RefRecusa},
    {R"({"referencias":[]})", false, RefRecusa},
    {R"({"success":null,"referencias":[]})", false, RefRecusa},
    {R"({"success":false,"message":""})", false, RefRecusa},
    {R"({"success":false,"message":null})", false, RefConexao},
};

} // namespace

// Feeds each body to ObterReferencias through a fresh script and compares the three outputs. The
// body itself serves as the trace label, since these cases have no name.
TEST_F(TApiTeste, ReferenciasChecamSuccessELista) {
    for (const TCasoReferencias& Caso : CasosReferencias) {
        SCOPED_TRACE(Caso.Corpo);
        Servidor.LimparRoteiros();
        Servidor.Roteirizar("/api/desktop/referencias.php", TRespostaRoteirizada::Json(200, Caso.Corpo));
        TJson Json;
        std::string Mensagem;
        EXPECT_EQ(ObterReferencias(Json, Mensagem), Caso.Ok);
        EXPECT_EQ(Mensagem, Caso.Mensagem);
        // On success the whole object comes back, not just the list. On failure the Json is null
        // even though the body was valid JSON.
        if (Caso.Ok)
            EXPECT_EQ(Json.dump(), TJson::parse(Caso.Corpo).dump());
        else
            EXPECT_TRUE(Json.is_null());
    }
}

// ---- Login ----

namespace {

// Body, message, address and token are std::string because many rows are assembled at run time
// from a token of a chosen length, which a const char* could not own.
struct TCasoLogin {
    const char* Nome;
    int Status;
    std::string Corpo;
    bool Ok;
    std::string Mensagem;
    std::string DownloadUrl;
    std::string Token;
};

// Sixty-four characters is the one length the login accepts in these cases. The rows of 63 and 65
// sit on either side of it.
const std::string Token64(64, 'T');
const std::string ConexaoLogin = "Erro de comunicação com o Tarvelindaro.";

// Built in a function so that the rows can use local strings. The login has its own rules: 404,
// 502, 503 and 504 give the connection text here, although the other operations accept them. An
// empty "message" stays empty on 200 but turns into the HTTP code text on 400. The download
// address is reported for listed error statuses and ignored on 200.
std::vector<TCasoLogin> CasosLogin() {
    const std::string T63(63, 'a'), T65(65, 'a');
    // The two rows with bad characters have the right length, so only a character check can reject
    // them. In the line break row the raw string keeps \r\n as JSON escapes, which decode to two
    // characters: 30 + 2 + 13 + 19 = 64. The row with a space has 63 + 1 = 64.
    return {
        {"sucesso", 200, R"({"success":true,"token":")" + Token64 + R"("})", true, "", "", Token64},
        {"sucesso numero 1", 200, R"({"success":1,"token":")" + Token64 + R"("})", true, "", "", Token64},
        {"sucesso texto True", 200, R"({"success":"True","token":")" + Token64 + R"("})", true, "", "",
         Token64},
        {"download em 200 ignorado", 200,
         R"({"success":false,"message":"Atualize.","download_url":"https://baixar.exemplo/novo"})", false,
         "Atualize.", "", ""},
        {"token 63", 200, R"({"success":true,"token":")" + T63 + R"("})", false,
         "Token de autenticação inválido.", "", ""},
        {"token 65", 200, R"({"success":true,"token":")" + T65 + R"("})", false,
         "Token de autenticação inválido.", "", ""},
        // O token vai para um cabeçalho: uma quebra de linha nele injetaria outros cabeçalhos.
        {"token com quebra de linha", 200,
         R"({"success":true,"token":")" + std::string(30, 'a') + R"(\r\nX-Injetado: 1)" +
             std::string(19, 'a') + R"("})",
         false, "Token de autenticação inválido.", "", ""},
        {"token com espaco", 200, R"({"success":true,"token":")" + std::string(63, 'a') + R"( "})", false,
         "Token de autenticação inválido.", "", ""},
        {"sem token", 200, R"({"success":true})", false, "O servidor não retornou o token.", "", ""},
        {"token nulo", 200, R"({"success":true,"token":null})", false, ConexaoLogin, "", ""},
        {"falso sem message", 200, R"({"success":false})", false, "Não foi possível autenticar.", "", ""},
        {"sem success", 200, R"({"token":")" + Token64 + R"("})", false, "Não foi possível autenticar.", "",
         ""},
        {"success zero texto", 200, R"({"success":"0","message":"Senha incorreta."})", false,
         "Senha incorreta.", "", ""},
        {"message vazio fica vazio", 200, R"({"success":false,"message":""})", false, "", "", ""},
        {"message nulo", 200, R"({"success":false,"message":null})", false, ConexaoLogin, "", ""},
        {"success nulo", 200, R"({"success":null,"token":")" + Token64 + R"("})", false, ConexaoLogin, "",
         ""},
        {"success texto qualquer", 200, R"({"success":"sim"})", false, ConexaoLogin, "", ""},
        {"200 array", 200, "[]", false, "Resposta inválida do servidor.", "", ""},
        {"200 vazio", 200, "", false, ConexaoLogin, "", ""},
        {"200 HTML", 200, "<html></html>", false, ConexaoLogin, "", ""},
        {"401 message", 401, R"({"message":"E-mail ou senha inválidos."})", false,
         "E-mail ou senha inválidos.", "", ""},
        {"403 message e download", 403,
         R"({"message":"Versão desatualizada.","download_url":"https://baixar.exemplo/novo"})", false,
         "Versão desatualizada.", "https://baixar.exemplo/novo", ""},
        {"400 message vazio", 400, R"({"message":""})", false, "Erro na comunicação. Código HTTP: 400", "",
         ""},
        {"405 message numero", 405, R"({"message":3})", false, "3", "", ""},
        {"422 so download", 422, R"({"download_url":"https://baixar.exemplo/x"})", false,
         "Erro na comunicação. Código HTTP: 422", "https://baixar.exemplo/x", ""},
        {"429 objeto vazio", 429, "{}", false, "Erro na comunicação. Código HTTP: 429", "", ""},
        {"500 HTML", 500, "<html>erro</html>", false, "Erro na comunicação. Código HTTP: 500", "", ""},
        {"400 download ilegivel engole tudo", 400, R"({"message":"Lido.","download_url":[1]})", false,
         "Erro na comunicação. Código HTTP: 400", "", ""},
        {"403 message nulo engolido", 403, R"({"message":null,"download_url":"https://b.exemplo"})", false,
         "Erro na comunicação. Código HTTP: 403", "", ""},
        {"404 fora da lista", 404, R"({"message":"x"})", false, ConexaoLogin, "", ""},
        {"502 fora da lista", 502, R"({"message":"x"})", false, ConexaoLogin, "", ""},
        {"503 fora da lista", 503, R"({"message":"x"})", false, ConexaoLogin, "", ""},
        {"504 fora da lista", 504, R"({"message":"x"})", false, ConexaoLogin, "", ""},
        {"302 nao seguido", 302, R"({"message":"x"})", false, ConexaoLogin, "", ""},
        {"418 fora da lista", 418, R"({"message":"x"})", false, ConexaoLogin, "", ""},
    };
}

} // namespace

// Goes through the login table on one server, comparing the result and the three output strings
// for each answer.
TEST_F(TApiTeste, LoginTextosDeCadaResposta) {
    // Starts from an empty session, which shows that a login needs no token and makes the two
    // final checks on Sessao meaningful.
    Sessao = TSessao{};
    for (const TCasoLogin& Caso : CasosLogin()) {
        SCOPED_TRACE(Caso.Nome);
        Servidor.LimparRoteiros();
        auto Resposta = TRespostaRoteirizada::Json(Caso.Status, Caso.Corpo);
        // 302 is the one redirect status in this table, so no other row needs a Location header.
        if (Caso.Status == 302)
            Resposta.Cabecalhos = {{"Location", Servidor.Endereco() + "/outro"}};
        Servidor.Roteirizar("/api/desktop/login.php", Resposta);
        // The three outputs start as "x" so that an untouched one is noticed. The case "message
        // vazio fica vazio" depends on it: the expected message is empty, and it must have been
        // written.
        std::string Token = "x", Mensagem = "x", Url = "x";
        EXPECT_EQ(AutenticarUsuario("a@b.com", "senha", Token, Mensagem, Url), Caso.Ok);
        EXPECT_EQ(Mensagem, Caso.Mensagem);
        EXPECT_EQ(Url, Caso.DownloadUrl);
        EXPECT_EQ(Token, Caso.Token);
    }
    EXPECT_TRUE(Servidor.RequisicoesPara("/outro").empty());
    // O login não mexe na sessão: quem a preenche é a janela.
    EXPECT_TRUE(Sessao.Token.empty());
    EXPECT_TRUE(Sessao.Email.empty());
}
