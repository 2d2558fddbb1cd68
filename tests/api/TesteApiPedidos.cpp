// O que sai no fio: método, caminho, cabeçalhos na ordem e o corpo byte a byte de cada operação;
// e as operações que não devem mandar nada.

#include "FixtureApi.h"

#include <cctype>
#include <functional>

namespace {

using TChamada = std::function<bool(TJson&, std::string&)>;

// Chamar wraps one client call with its arguments fixed, so a single test body can drive
// operations whose signatures differ; it returns the call's own bool. Nome also becomes the suffix
// of the GoogleTest name, so two rows need names that still differ once spaces and punctuation
// have turned into underscores.
struct TCasoPedido {
    const char* Nome;
    TChamada Chamar;
    const char* Caminho;
    const char* Corpo; // exato, como o servidor recebeu
};

// The token, message and address that AutenticarUsuario fills in are dropped here. The login test
// looks at the request the server recorded, so the bool is enough for it.
bool Login(const std::string& Email, const std::string& Senha) {
    std::string Token, Mensagem, Url;
    return AutenticarUsuario(Email, Senha, Token, Mensagem, Url);
}

// Bodies are compared as text, so the order of the JSON members counts as much as their values:
// swapping "estado" and "pagina" fails a row although the JSON means the same. An empty data_ref
// is sent as "", not left out.
const TCasoPedido CasosPedido[] = {
    {"referencias vazio", [](TJson& J, std::string& M) { return ObterReferencias(J, M); },
     "/api/desktop/referencias.php", "{}"},
    {"insumos codigo aparado vai como texto",
     [](TJson& J, std::string& M) {
         // Both the spaces and the tab are trimmed, and the code keeps its quotes: "codigo":"370".
         // The final false is what arrives as "detail".
         return ConsultarInsumos("  370\t", "SP", "TODOS", "2024-03-01", 1, 20, J, M, false);
     },
     "/api/desktop/insumos.php",
     R"({"codigo":"370","estado":"SP","pagina":1,"limite":20,"regime":"TODOS","detail":false,"data_ref":"2024-03-01"})"},
    {"insumos zeros a esquerda ficam",
     [](TJson& J, std::string& M) {
         // Sent as text, the code keeps its five characters. The same "00370" given to
         // ConsultarComposicoes below goes out as the number 370.
         return ConsultarInsumos("00370", "SP", "TODOS", "2024-03-01", 1, 20, J, M, false);
     },
     "/api/desktop/insumos.php",
     R"({"codigo":"00370","estado":"SP","pagina":1,"limite":20,"regime":"TODOS","detail":false,"data_ref":"2024-03-01"})"},
    {"insumos hexadecimal e codigo",
     [](TJson& J, std::string& M) { return ConsultarInsumos("0x1F", "BR", "TODOS", "", 2, 50, J, M, true); },
     "/api/desktop/insumos.php",
     R"({"codigo":"0x1F","estado":"BR","pagina":2,"limite":50,"regime":"TODOS","detail":true,"data_ref":""})"},
    {"insumos texto vazio vai como nome",
     [](TJson& J, std::string& M) { return ConsultarInsumos("   ", "SP", "TODOS", "", 0, 0, J, M, false); },
     "/api/desktop/insumos.php",
     R"({"nome":"","estado":"SP","pagina":1,"limite":20,"regime":"TODOS","detail":false,"data_ref":""})"},
    {"insumos negativo nao e codigo",
     [](TJson& J, std::string& M) {
         // For this operation a leading minus turns the text into a name search, while
         // ConsultarComposicoes takes " -5 " as a code. The limit of 500 comes down to 100, but
         // page 9999 passes untouched.
         return ConsultarInsumos("-5", "SP", "TODOS", "", 9999, 500, J, M, false);
     },
     "/api/desktop/insumos.php",
     R"({"nome":"-5","estado":"SP","pagina":9999,"limite":100,"regime":"TODOS","detail":false,"data_ref":""})"},
    {"insumos onze digitos e nome",
     [](TJson& J, std::string& M) {
         // Values below one fall back to defaults instead of being raised to one: page -3 becomes
         // 1 and limit -7 becomes 20.
         return ConsultarInsumos("12345678901", "SP", "TODOS", "", -3, -7, J, M, false);
     },
     "/api/desktop/insumos.php",
     R"({"nome":"12345678901","estado":"SP","pagina":1,"limite":20,"regime":"TODOS","detail":false,"data_ref":""})"},
    {"insumos palavra com acento em UTF-8",
     [](TJson& J, std::string& M) {
         return ConsultarInsumos("argamassa ção \"A\"", "SP", "TODOS", "", 1, 100, J, M, false);
     },
     "/api/desktop/insumos.php",
     "{\"nome\":\"argamassa \xC3\xA7\xC3\xA3o \\\"A\\\"\",\"estado\":\"SP\",\"pagina\":1,\"limite\":100,"
     "\"regime\":\"TODOS\",\"detail\":false,\"data_ref\":\"\"}"},
    {"composicoes codigo vai como numero",
     [](TJson& J, std::string& M) {
         // Here the code goes out as a JSON number, so the leading zeros vanish, and the body has
         // no "detail" member. The row with "$1F" shows a base prefix being read too: 1 * 16 + 15
         // = 31.
         return ConsultarComposicoes("00370", "SP", "TODOS", "2024-03-01", 1, 20, J, M);
     },
     "/api/desktop/composicoes.php",
     R"({"codigo":370,"estado":"SP","pagina":1,"limite":20,"regime":"TODOS","data_ref":"2024-03-01"})"},
    {"composicoes negativo e codigo",
     [](TJson& J, std::string& M) {
         // Trimming comes before the number is read, so " -5 " gives -5. The limit of 101 is one
         // past the edge and is cut to 100.
         return ConsultarComposicoes(" -5 ", "RJ", "DESONERADO", "", 1, 101, J, M);
     },
     "/api/desktop/composicoes.php",
     R"({"codigo":-5,"estado":"RJ","pagina":1,"limite":100,"regime":"DESONERADO","data_ref":""})"},
    {"composicoes prefixo de base",
     [](TJson& J, std::string& M) { return ConsultarComposicoes("$1F", "SP", "TODOS", "", 1, 1, J, M); },
     "/api/desktop/composicoes.php",
     R"({"codigo":31,"estado":"SP","pagina":1,"limite":1,"regime":"TODOS","data_ref":""})"},
    {"composicoes texto vazio sem membro de busca",
     [](TJson& J, std::string& M) { return ConsultarComposicoes("", "SP", "TODOS", "", 0, 0, J, M); },
     "/api/desktop/composicoes.php",
     R"({"estado":"SP","pagina":1,"limite":20,"regime":"TODOS","data_ref":""})"},
    {"composicoes palavra e nome",
     [](TJson& J, std::string& M) {
         // The name is trimmed as well. Text that is empty sends neither "codigo" nor "nome" here,
         // whereas ConsultarInsumos sends "nome":"" for blank text.
         return ConsultarComposicoes(" cimento ", "SP", "TODOS", "", 1, 20, J, M);
     },
     "/api/desktop/composicoes.php",
     R"({"nome":"cimento","estado":"SP","pagina":1,"limite":20,"regime":"TODOS","data_ref":""})"},
    {"composicoes onze digitos e nome",
     [](TJson& J, std::string& M) {
         // 12345678901 is above 2147483647, so a 32-bit integer could not hold it; the text goes
         // out whole as a name instead of a wrapped number.
         return ConsultarComposicoes("12345678901", "SP", "TODOS", "", 1, 20, J, M);
     },
     "/api/desktop/composicoes.php",
     R"({"nome":"12345678901","estado":"SP","pagina":1,"limite":20,"regime":"TODOS","data_ref":""})"},
    {"insumo por codigo com detalhe",
     [](TJson& J, std::string& M) { return ConsultarInsumo("00370", "SP", "2024-03-01", J, M); },
     "/api/desktop/insumos.php",
     R"({"codigo":"00370","estado":"SP","pagina":1,"limite":1,"regime":"TODOS","detail":true,"data_ref":"2024-03-01"})"},
    {"insumo sem codigo busca por nome",
     [](TJson& J, std::string& M) { return ConsultarInsumo("", "SP", "", J, M); }, "/api/desktop/insumos.php",
     R"({"nome":"","estado":"SP","pagina":1,"limite":1,"regime":"TODOS","detail":true,"data_ref":""})"},
    {"composicao codigo aparado como texto",
     [](TJson& J, std::string& M) {
         // The code is trimmed but stays text, so "0094" keeps its zeros. This body has no page or
         // limit.
         return ConsultarComposicao(" 0094 ", "SP", "DESONERADO", "2024-03-01", J, M);
     },
     "/api/desktop/composicao.php",
     R"({"codigo":"0094","estado":"SP","regime":"DESONERADO","data_ref":"2024-03-01"})"},
    {"explodida regime minusculo normalizado",
     [](TJson& J, std::string& M) {
         // The regime is put in upper case before it is sent. Letter case is forgiven but blanks
         // are not: " DESONERADO" is refused in the second table.
         return ConsultarComposicaoExplodida("94", "SP", "nao_desonerado", "2024-03-01", J, M);
     },
     "/api/desktop/composicao_explode.php",
     R"({"codigo":"94","estado":"SP","regime":"NAO_DESONERADO","data_ref":"2024-03-01"})"},
    {"explodida desonerado misto",
     [](TJson& J, std::string& M) {
         // Mixed case ends up the same as lower case, "Desonerado" becoming "DESONERADO".
         return ConsultarComposicaoExplodida("94", "BR", "Desonerado", "", J, M);
     },
     "/api/desktop/composicao_explode.php",
     R"({"codigo":"94","estado":"BR","regime":"DESONERADO","data_ref":""})"},
    {"historico tipo em minusculas",
     [](TJson& J, std::string& M) { return ConsultarHistorico(" 00370 ", "SP", "Composicao", "1y", J, M); },
     "/api/desktop/historico.php", R"({"codigo":"00370","estado":"SP","item":"composicao","periodo":"1y"})"},
    {"historico insumo",
     [](TJson& J, std::string& M) { return ConsultarHistorico("370", "BR", "INSUMO", "3m", J, M); },
     "/api/desktop/historico.php", R"({"codigo":"370","estado":"BR","item":"insumo","periodo":"3m"})"},
};

// TEST_P needs a fixture that also carries the parameter type. The server and session come from
// TApiTeste, which the TEST_F cases use directly.
class TPedidoTeste : public TApiTeste, public ::testing::WithParamInterface<TCasoPedido> {};

} // namespace

// Runs one row against the recording server and then compares the request line, body and headers
// with what the row expects.
TEST_P(TPedidoTeste, BytesECabecalhosNaOrdem) {
    const TCasoPedido& Caso = GetParam();
    // The default reply answers whatever path is asked for. A call to the wrong path therefore
    // still gets its 200, and the mistake shows up in the request line check below.
    Servidor.DefinirPadrao([](const TRequisicaoGravada&) {
        return TRespostaRoteirizada::Json(200, R"({"success":true,"referencias":[]})");
    });
    TJson Json;
    std::string Mensagem;
    // EXPECT lets the test go on when the call fails, so the recorded request is still compared
    // and helps to explain the failure.
    EXPECT_TRUE(Caso.Chamar(Json, Mensagem)) << Mensagem;

    // Declared with plain auto, Reqs is the test's own object, so the reference Req taken from it
    // stays valid until the end of the test.
    const auto Reqs = Servidor.Requisicoes();
    // This has to be an ASSERT: with an empty list, Reqs[0] would read outside the vector.
    ASSERT_EQ(Reqs.size(), 1u);
    const TRequisicaoGravada& Req = Reqs[0];
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that Bruto begins with this request line.
    EXPECT_EQ(Req.Bruto.rfind(std::string("POST ") + Caso.Caminho + " HTTP/1.1\r\n", 0), 0u) << Req.Bruto;
    EXPECT_EQ(Req.Corpo, Caso.Corpo);
    // Só os três do sistema, na ordem, entre os de transporte que o cliente HTTP põe.
    const std::vector<std::string> Esperados = {"Host", "Content-Type", "Accept", "Authorization",
                                                "Content-Length"};
    // Comparing the whole list catches a missing header, an extra one and a changed order in a
    // single check. A stray Cookie or User-Agent would fail here.
    EXPECT_EQ(NomesCabecalhos(Req), Esperados);
    EXPECT_EQ(Req.Cabecalho("Content-Type"), "application/json");
    EXPECT_EQ(Req.Cabecalho("Accept"), "application/json");
    EXPECT_EQ(Req.Cabecalho("Authorization"), "Bearer " + TokenTeste);
    // The length counts bytes, not letters. In the row with "ção", ç and ã count two each.
    EXPECT_EQ(Req.Cabecalho("Content-Length"), std::to_string(Req.Corpo.size()));
}

// GoogleTest accepts letters, digits and underscores in these names and refuses duplicates.
// "insumos zeros a esquerda ficam" becomes "insumos_zeros_a_esquerda_ficam".
INSTANTIATE_TEST_SUITE_P(Operacoes, TPedidoTeste, ::testing::ValuesIn(CasosPedido), [](const auto& Info) {
    std::string N;
    // The cast to unsigned char matters because isalnum is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    for (const char* P = Info.param.Nome; *P; ++P)
        N += (std::isalnum(static_cast<unsigned char>(*P)) ? *P : '_');
    return N;
});

// Login has to work before there is a session, so its header list differs from that of the other
// operations.
TEST_F(TApiTeste, LoginMandaUserAgentESemAutorizacao) {
    // With a token still in the session, an Authorization header could have somewhere to come
    // from; clearing it reproduces the state before login.
    Sessao.Token.clear();
    Servidor.Roteirizar("/api/desktop/login.php",
                        TRespostaRoteirizada::Json(200, R"({"success":true,"token":")" + TokenTeste + "\"}"));
    // The trailing space in the e-mail and the quotes in the password are deliberate: the first
    // must survive and the second must be escaped in the body.
    EXPECT_TRUE(Login("ana@exemplo.com.br ", "s3nh@ \"com\" aspas"));

    const auto Reqs = Servidor.Requisicoes();
    ASSERT_EQ(Reqs.size(), 1u);
    const TRequisicaoGravada& Req = Reqs[0];
    EXPECT_EQ(Req.Bruto.rfind("POST /api/desktop/login.php HTTP/1.1\r\n", 0), 0u);
    // E-mail e senha vão sem mudança: quem apara é a janela.
    EXPECT_EQ(Req.Corpo, R"({"email":"ana@exemplo.com.br ","senha":"s3nh@ \"com\" aspas","versao":"1.1.1"})");
    // User-Agent stands where the other operations send Authorization, and the list as a whole
    // rules out Authorization.
    const std::vector<std::string> Esperados = {"Host", "Content-Type", "Accept", "User-Agent",
                                                "Content-Length"};
    EXPECT_EQ(NomesCabecalhos(Req), Esperados);
    // The version appears both here and in the "versao" member of the body, so a new version
    // number means changing both expectations.
    EXPECT_EQ(Req.Cabecalho("User-Agent"), "TarvelindaroConsulta/1.1.1");
    EXPECT_FALSE(Req.TemCabecalho("Cookie"));
}

// Um corpo grande não faz o cliente HTTP acrescentar "Expect: 100-continue" nem esperar por ele.
TEST_F(TApiTeste, CorpoGrandeSemExpect) {
    Servidor.Roteirizar("/api/desktop/composicoes.php", TRespostaRoteirizada::Json(200, "{}"));
    // 1,048,576 + 1,000 = 1,049,576 letters, just over 1 MiB. Some HTTP clients add Expect only
    // above a size limit, so a small body would prove nothing. Plain letters go out as a name and
    // need no escaping.
    const std::string Termo((1u << 20) + 1000, 'a');
    TJson Json;
    std::string Mensagem;
    ASSERT_TRUE(ConsultarComposicoes(Termo, "SP", "TODOS", "", 1, 20, Json, Mensagem)) << Mensagem;
    const auto Reqs = Servidor.Requisicoes();
    ASSERT_EQ(Reqs.size(), 1u);
    const std::vector<std::string> Esperados = {"Host", "Content-Type", "Accept", "Authorization",
                                                "Content-Length"};
    // An Expect header would show up as one extra name in this list.
    EXPECT_EQ(NomesCabecalhos(Reqs[0]), Esperados);
    EXPECT_EQ(Reqs[0].Corpo, R"({"nome":")" + Termo +
                                 R"(","estado":"SP","pagina":1,"limite":20,"regime":"TODOS","data_ref":""})");
}

TEST_F(TApiTeste, NenhumCookieEntreChamadas) {
    auto R = TRespostaRoteirizada::Json(200, R"({"dados":[]})");
    // The server offers a cookie valid for every path. A client that kept cookies would send it
    // back on the next call.
    R.Cabecalhos = {{"Set-Cookie", "sessao=abc; Path=/"}};
    Servidor.Roteirizar("/api/desktop/insumos.php", R);
    TJson Json;
    std::string Mensagem;
    // The first request cannot carry the cookie yet; it is the second, identical call that would
    // give it away.
    ASSERT_TRUE(ConsultarInsumos("a", "SP", "TODOS", "", 1, 20, Json, Mensagem, false));
    ASSERT_TRUE(ConsultarInsumos("a", "SP", "TODOS", "", 1, 20, Json, Mensagem, false));
    for (const auto& Req : Servidor.Requisicoes())
        EXPECT_FALSE(Req.TemCabecalho("Cookie"));
    // Without this count the loop above would also pass on an empty list. It shows too that the
    // repeated call went out to the server again.
    EXPECT_EQ(Servidor.Requisicoes().size(), 2u);
}

// ---- Nada vai para o fio ----

namespace {

// ComSessao tells the test whether to keep the token. Keeping it shows that the argument alone
// stops the call; dropping it in a row that expects an argument message shows that the argument is
// checked before the session.
struct TCasoSemPedido {
    const char* Nome;
    TChamada Chamar;
    const char* Mensagem;
    bool ComSessao;
};

const char* const SemSessao = "Sessão não encontrada. Faça login novamente.";

// Rows with two bad inputs pin the order of the checks. An empty code with period "xx" must report
// the code, and type "item" with period "1Y" must report the type.
const TCasoSemPedido CasosSemPedido[] = {
    {"referencias sem sessao", [](TJson& J, std::string& M) { return ObterReferencias(J, M); }, SemSessao,
     false},
    {"insumos sem sessao",
     [](TJson& J, std::string& M) { return ConsultarInsumos("370", "SP", "TODOS", "", 1, 20, J, M, false); },
     SemSessao, false},
    {"composicoes sem sessao",
     [](TJson& J, std::string& M) { return ConsultarComposicoes("", "SP", "TODOS", "", 1, 20, J, M); },
     SemSessao, false},
    {"insumo sem sessao", [](TJson& J, std::string& M) { return ConsultarInsumo("370", "SP", "", J, M); },
     SemSessao, false},
    {"composicao sem sessao",
     [](TJson& J, std::string& M) { return ConsultarComposicao("94", "SP", "DESONERADO", "", J, M); },
     SemSessao, false},
    {"explodida sem sessao",
     [](TJson& J, std::string& M) {
         // Code and regime are both valid here, so the missing session is the one reason left to
         // refuse the call.
         return ConsultarComposicaoExplodida("94", "SP", "DESONERADO", "", J, M);
     },
     SemSessao, false},
    {"historico sem sessao",
     [](TJson& J, std::string& M) { return ConsultarHistorico("94", "SP", "insumo", "6m", J, M); }, SemSessao,
     false},
    // As checagens de argumento vêm antes da sessão.
    {"composicao codigo em branco sem sessao",
     [](TJson& J, std::string& M) { return ConsultarComposicao(" \t ", "SP", "DESONERADO", "", J, M); },
     "Código da composição não informado.", false},
    {"composicao codigo em branco",
     [](TJson& J, std::string& M) { return ConsultarComposicao("", "SP", "DESONERADO", "", J, M); },
     "Código da composição não informado.", true},
    {"explodida codigo vazio antes do regime",
     [](TJson& J, std::string& M) { return ConsultarComposicaoExplodida(" ", "SP", "TODOS", "", J, M); },
     "Código da composição não informado.", true},
    {"explodida sem encargos",
     [](TJson& J, std::string& M) {
         return ConsultarComposicaoExplodida("94", "SP", "SEM_ENCARGOS", "", J, M);
     },
     "Regime de preços inválido para a composição explodida.", true},
    {"explodida todos",
     [](TJson& J, std::string& M) { return ConsultarComposicaoExplodida("94", "SP", "TODOS", "", J, M); },
     "Regime de preços inválido para a composição explodida.", true},
    {"explodida regime vazio",
     [](TJson& J, std::string& M) { return ConsultarComposicaoExplodida("94", "SP", "", "", J, M); },
     "Regime de preços inválido para a composição explodida.", false},
    {"explodida regime com brancos",
     [](TJson& J, std::string& M) {
         // Unlike the code, the regime is not trimmed, so one leading space is enough to refuse
         // it.
         return ConsultarComposicaoExplodida("94", "SP", " DESONERADO", "", J, M);
     },
     "Regime de preços inválido para a composição explodida.", true},
    {"historico codigo antes do periodo",
     [](TJson& J, std::string& M) { return ConsultarHistorico("", "SP", "insumo", "xx", J, M); },
     "Código do insumo não informado.", true},
    {"historico codigo de composicao usa o mesmo texto",
     [](TJson& J, std::string& M) { return ConsultarHistorico(" ", "SP", "composicao", "1y", J, M); },
     "Código do insumo não informado.", false},
    {"historico tipo antes do periodo",
     [](TJson& J, std::string& M) { return ConsultarHistorico("1", "SP", "item", "1Y", J, M); },
     "Tipo de item inválido.", true},
    {"historico tipo com brancos",
     [](TJson& J, std::string& M) { return ConsultarHistorico("1", "SP", " insumo", "1y", J, M); },
     "Tipo de item inválido.", true},
    {"historico periodo maiusculo",
     [](TJson& J, std::string& M) { return ConsultarHistorico("1", "SP", "insumo", "1Y", J, M); },
     "Período de consulta inválido.", true},
    {"historico periodo 12m",
     [](TJson& J, std::string& M) { return ConsultarHistorico("1", "SP", "insumo", "12m", J, M); },
     "Período de consulta inválido.", true},
    {"historico periodo com branco",
     [](TJson& J, std::string& M) { return ConsultarHistorico("1", "SP", "insumo", "1y ", J, M); },
     "Período de consulta inválido.", true},
    {"historico periodo vazio sem sessao",
     [](TJson& J, std::string& M) { return ConsultarHistorico("1", "SP", "insumo", "", J, M); },
     "Período de consulta inválido.", false},
};

// A second class is needed because the parameter type is different; it also gives these cases
// their own suite name.
class TSemPedidoTeste : public TApiTeste, public ::testing::WithParamInterface<TCasoSemPedido> {};

} // namespace

// Checks that a refused call returns false with the exact message, clears its JSON output and
// leaves the server without a request.
TEST_P(TSemPedidoTeste, FalhaSemMandarNada) {
    const TCasoSemPedido& Caso = GetParam();
    if (!Caso.ComSessao)
        Sessao.Token.clear();
    // Both outputs start with old content, so the checks below show that a failure replaces the
    // message and resets the JSON, and does not leave them as they were.
    TJson Json = {{"velho", 1}};
    std::string Mensagem = "sobra";
    EXPECT_FALSE(Caso.Chamar(Json, Mensagem));
    EXPECT_EQ(Mensagem, Caso.Mensagem);
    EXPECT_TRUE(Json.is_null());
    EXPECT_TRUE(Servidor.Requisicoes().empty());
}

// The prefix "Operacoes" can be used twice because the suite names differ.
INSTANTIATE_TEST_SUITE_P(Operacoes, TSemPedidoTeste, ::testing::ValuesIn(CasosSemPedido),
                         [](const auto& Info) {
                             std::string N;
                             for (const char* P = Info.param.Nome; *P; ++P)
                                 N += (std::isalnum(static_cast<unsigned char>(*P)) ? *P : '_');
                             return N;
                         });

// The refused rows show that the period must match exactly; these are the values that do pass.
// "1y" is accepted while "1Y", "12m" and "1y " are not.
TEST_F(TApiTeste, PeriodosAceitos) {
    Servidor.DefinirPadrao(
        [](const TRequisicaoGravada&) { return TRespostaRoteirizada::Json(200, R"({"historico":[]})"); });
    for (const char* Periodo : {"1m", "2m", "3m", "6m", "1y", "2y"}) {
        TJson Json;
        std::string Mensagem;
        EXPECT_TRUE(ConsultarHistorico("370", "SP", "insumo", Periodo, Json, Mensagem))
            << Periodo << ": " << Mensagem;
    }
    // One request for each period in the list above, so the 6 has to change along with it.
    EXPECT_EQ(Servidor.Requisicoes().size(), 6u);
}
