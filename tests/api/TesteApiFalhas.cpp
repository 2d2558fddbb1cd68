// Falhas do transporte contra o servidor real: servidor calado, conexão cortada, gotejamento,
// certificados ruins, redirecionamentos, corpo grande demais; a imagem do insumo; e os segredos.

#include "FixtureApi.h"

#include "ConstrucaoConfig.h"

#include <chrono>
#include <functional>

namespace {

using TModo = TRespostaRoteirizada::TModo;
using TRelogio = std::chrono::steady_clock;

// Insumos ends in this same text for a timeout, a cut connection, a bad certificate and a body
// over the limit, so the tests need other evidence, such as elapsed time or the request log, to
// tell the causes apart.
const char* const ConexaoInsumos = "Erro ao consultar os insumos. Verifique sua conexão.";

// Uses a steady clock, so a change of the system time can't distort the result. The conversion
// drops the fraction: 350.9 ms counts as 350.
long long MsDesde(TRelogio::time_point Inicio) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(TRelogio::now() - Inicio).count();
}

// A query with valid arguments whose Json is thrown away. The arguments never cause a failure, so
// a false result comes from the session, the transport or the answer.
bool Insumos(std::string& Mensagem) {
    TJson Json;
    return ConsultarInsumos("cimento", "SP", "TODOS", "", 1, 20, Json, Mensagem, false);
}

// The default body is valid and the status is 200, so when a test expects failure the chosen mode
// is the sole cause. The interval is passed by the tests that drip the answer.
TRespostaRoteirizada ComModo(TModo Modo, std::string Corpo = R"({"dados":[1,2,3,4,5,6,7,8,9,10]})",
                             int IntervaloMs = 0) {
    auto R = TRespostaRoteirizada::Json(200, std::move(Corpo));
    R.Modo = Modo;
    R.IntervaloMs = IntervaloMs;
    return R;
}

} // namespace

// Pins values that users would notice if they changed by accident. It uses no server, because it
// reads just constants and the configured address.
TEST(ApiConstantes, TemposLimiteEVersao) {
    EXPECT_EQ(TempoLoginMs, 15000);
    EXPECT_EQ(TempoConsultaMs, 30000);
    EXPECT_EQ(TempoImagemMs, 5000);
    // 64 * 1024 * 1024 is 67108864 bytes.
    EXPECT_EQ(LimiteCorpoResposta, 64u * 1024u * 1024u);
    EXPECT_STREQ(VersaoPrograma, "1.1.1");
    // An earlier test in the same process may have set another address. The empty text drops that
    // override, so the next lines see the address fixed at build time.
    DefinirEnderecoServicoParaTestes("");
    EXPECT_EQ(EnderecoServico(), TARVELINDARO_ENDERECO_SERVICO);
    EXPECT_EQ(EnderecoServico().rfind("https://", 0), 0u);
    // The request paths begin with a slash, so an address ending in one would produce "//api/...".
    EXPECT_NE(EnderecoServico().back(), '/');
}

// ---- Servidor que aceita e não responde ----

TEST_F(TApiTeste, ServidorCaladoEsgotaOTempo) {
    // Replaces both the 15000 ms of the login and the 30000 ms of the queries, so one override
    // covers the two halves of this test and keeps it short.
    DefinirTempoParaTestes(400);
    Servidor.Roteirizar("/api/desktop/insumos.php", ComModo(TModo::Parar));
    Servidor.Roteirizar("/api/desktop/login.php", ComModo(TModo::Parar));

    auto Inicio = TRelogio::now();
    std::string Mensagem;
    EXPECT_FALSE(Insumos(Mensagem));
    auto Decorrido = MsDesde(Inicio);
    EXPECT_EQ(Mensagem, ConexaoInsumos);
    // The lower bound shows the client really waited, with 50 ms of slack under the 400. The upper
    // bound shows the override was used, since the shortest normal time for these two calls is
    // 15000 ms.
    EXPECT_GE(Decorrido, 350);
    EXPECT_LT(Decorrido, 3000);

    // The clock restarts so that the login is measured alone and not together with the query
    // before it.
    Inicio = TRelogio::now();
    std::string Token, Url;
    EXPECT_FALSE(AutenticarUsuario("a@b.com", "senha", Token, Mensagem, Url));
    Decorrido = MsDesde(Inicio);
    EXPECT_EQ(Mensagem, "Erro de comunicação com o Tarvelindaro.");
    EXPECT_GE(Decorrido, 350);
    EXPECT_LT(Decorrido, 3000);
    // O pedido chegou inteiro antes do silêncio.
    EXPECT_EQ(Servidor.Requisicoes().size(), 2u);
}

// Cada leitura espera no máximo o tempo: um gotejar mais rápido que ele passa, mesmo que a troca
// inteira dure mais; um mais lento falha.
TEST_F(TApiTeste, GotejarMedeCadaLeitura) {
    DefinirTempoParaTestes(300);
    // Pauses of 4 ms stay far below the 300 ms allowed for a read, yet the exchange as a whole
    // lasts longer than 300 ms. A limit on the total time would make this half fail.
    Servidor.Roteirizar("/api/desktop/insumos.php", ComModo(TModo::Gotejar, R"({"dados":[]})", 4));
    auto Inicio = TRelogio::now();
    std::string Mensagem;
    EXPECT_TRUE(Insumos(Mensagem)) << Mensagem;
    EXPECT_GT(MsDesde(Inicio), 300);

    Servidor.LimparRoteiros();
    // Now a single pause of 500 ms already exceeds the 300 ms, so the call must give up during the
    // wait and not collect the full answer.
    Servidor.Roteirizar("/api/desktop/insumos.php", ComModo(TModo::Gotejar, R"({"dados":[]})", 500));
    Inicio = TRelogio::now();
    EXPECT_FALSE(Insumos(Mensagem));
    EXPECT_EQ(Mensagem, ConexaoInsumos);
    EXPECT_LT(MsDesde(Inicio), 3000);
}

TEST_F(TApiTeste, ConexaoCortadaNoMeio) {
    DefinirTempoParaTestes(2000);
    // The two modes cut the exchange before and after the headers are complete. In the second the
    // client has already seen status 200, and a partial body must still count as a failure.
    for (TModo Modo : {TModo::FecharNosCabecalhos, TModo::FecharNoCorpo}) {
        Servidor.LimparRoteiros();
        Servidor.Roteirizar("/api/desktop/insumos.php", ComModo(Modo));
        // A non-null start value proves that the failed call resets the output and doesn't merely
        // leave it alone.
        TJson Json = {{"velho", 1}};
        std::string Mensagem;
        EXPECT_FALSE(ConsultarInsumos("a", "SP", "TODOS", "", 1, 20, Json, Mensagem, false));
        EXPECT_EQ(Mensagem, ConexaoInsumos);
        EXPECT_TRUE(Json.is_null());
    }
}

TEST_F(TApiTeste, SemServidorOuSemHttps) {
    // The port comes from a server that lives only inside the block. Once it is destroyed nothing
    // of this test listens there, which gives a refused connection without a hard-coded port
    // number.
    int PortaLivre = 0;
    {
        TServidorTeste Outro;
        PortaLivre = Outro.Porta();
    }
    DefinirTempoParaTestes(2000);
    std::string Mensagem;
    DefinirEnderecoServicoParaTestes("https://127.0.0.1:" + std::to_string(PortaLivre));
    EXPECT_FALSE(Insumos(Mensagem));
    EXPECT_EQ(Mensagem, ConexaoInsumos);

    // Só https: nem um endereço http chega a sair.
    DefinirEnderecoServicoParaTestes("http://127.0.0.1:" + std::to_string(Servidor.Porta()));
    EXPECT_FALSE(Insumos(Mensagem));
    EXPECT_EQ(Mensagem, ConexaoInsumos);
    // Checked after the http attempt, which was aimed at this server's own port, so the log would
    // be the place to show a request that got through.
    EXPECT_TRUE(Servidor.Requisicoes().empty());

    // The .invalid ending is reserved by standard and never resolves in public DNS, so this covers
    // a name lookup failure.
    DefinirEnderecoServicoParaTestes("https://nome-que-nao-existe.invalid");
    EXPECT_FALSE(Insumos(Mensagem));
    EXPECT_EQ(Mensagem, ConexaoInsumos);
}

// ---- Certificados ----

namespace {

// Pairs a label with the options that make a server present one kind of bad certificate.
struct TCasoCertificado {
    const char* Nome;
    TServidorTeste::TOpcoes Opcoes;
};

// The options are filled by position, with a single true per row, so that each handshake has one
// reason to fail. Reordering the fields of TOpcoes would silently change what these rows test.
const TCasoCertificado CasosCertificado[] = {
    {"expirado", {true, false, false}},
    {"outro nome de host", {false, true, false}},
    {"autoridade nao confiavel", {false, false, true}},
};

} // namespace

// Doesn't use the TApiTeste fixture, because each case needs a server with its own certificate.
// For that reason it sets the global overrides itself and has to undo them at the end.
TEST(ApiCertificados, CertificadoRuimNaoMandaNada) {
    // The test authority must be trusted first. Otherwise the expired and wrong-host certificates
    // would be rejected for their unknown issuer, and those two cases would prove nothing about
    // dates or names.
    DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
    DefinirTempoParaTestes(3000);
    // Without a token the query would stop before opening a connection, and the empty request log
    // would say nothing about the certificate.
    Sessao.Token = TokenTeste;
    for (const TCasoCertificado& Caso : CasosCertificado) {
        SCOPED_TRACE(Caso.Nome);
        TServidorTeste Ruim(Caso.Opcoes);
        // The server would answer in a way that satisfies both the query and the login, whose
        // token has the required 64 characters. If a bad certificate were accepted, the calls
        // would return true and the test would fail.
        Ruim.DefinirPadrao([](const TRequisicaoGravada&) {
            return TRespostaRoteirizada::Json(200,
                                              R"({"success":true,"token":")" + std::string(64, 'a') + "\"}");
        });
        DefinirEnderecoServicoParaTestes(Ruim.Endereco());
        std::string Mensagem;
        EXPECT_FALSE(Insumos(Mensagem));
        EXPECT_EQ(Mensagem, ConexaoInsumos);
        std::string Token, Url;
        EXPECT_FALSE(AutenticarUsuario("a@b.com", "senha", Token, Mensagem, Url));
        EXPECT_EQ(Mensagem, "Erro de comunicação com o Tarvelindaro.");
        std::string Bytes;
        EXPECT_FALSE(BaixarImagemInsumo("370", Bytes));
        // Covers the query, the login and the image together: neither the session token nor the
        // password left the client, because no request was received.
        EXPECT_TRUE(Ruim.Requisicoes().empty());
    }
    // Sem a autoridade de teste, o certificado bom também não passa: só as do sistema valem.
    TServidorTeste Bom;
    DefinirEnderecoServicoParaTestes(Bom.Endereco());
    DefinirCertificadosCAParaTestes("");
    std::string Mensagem;
    EXPECT_FALSE(Insumos(Mensagem));
    EXPECT_EQ(Mensagem, ConexaoInsumos);
    EXPECT_TRUE(Bom.Requisicoes().empty());
    // The counter-check on the same server and address: once the authority is trusted again the
    // query passes, so the failure just before was due to trust and nothing else.
    DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
    Bom.Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, "{}"));
    EXPECT_TRUE(Insumos(Mensagem)) << Mensagem;

    // These settings are global and outlive the test. If they stayed, later tests in this process
    // would point at a server that no longer exists.
    DefinirEnderecoServicoParaTestes("");
    DefinirCertificadosCAParaTestes("");
    DefinirTempoParaTestes(0);
    Sessao = TSessao{};
}

// ---- Redirecionamento não seguido ----

TEST_F(TApiTeste, RedirecionamentoParaOutroHostNaoESeguido) {
    // A second server that would answer 200 with a valid object, so following the redirect would
    // turn the expected failure into a success and also leave an entry in its log.
    TServidorTeste Destino;
    Destino.DefinirPadrao([](const TRequisicaoGravada&) { return TRespostaRoteirizada::Json(200, "{}"); });
    auto R = TRespostaRoteirizada::Json(302, "");
    R.Cabecalhos = {{"Location", Destino.Endereco() + "/api/desktop/insumos.php"}};
    Servidor.Roteirizar("/api/desktop/insumos.php", R);
    std::string Mensagem;
    EXPECT_FALSE(Insumos(Mensagem));
    EXPECT_EQ(Mensagem, ConexaoInsumos);
    EXPECT_TRUE(Destino.Requisicoes().empty());
}

// ---- Limite do corpo ----

TEST_F(TApiTeste, CorpoAcimaDoLimiteFalha) {
    // A limit of 1000 bytes lets the exact boundary be tested with small bodies.
    DefinirLimiteCorpoParaTestes(1000);
    // The text around the x's takes 12 characters, 10 before and 2 after, so 988 + 12 = 1000 is
    // still accepted and 989 + 12 = 1001 is one too many.
    const std::string Cabe = R"({"dados":")" + std::string(1000 - 12, 'x') + "\"}";
    const std::string Passa = R"({"dados":")" + std::string(1001 - 12, 'x') + "\"}";
    ASSERT_EQ(Cabe.size(), 1000u);
    // Two scripts on one path are served in the order they were added: the first call gets Cabe
    // and the second gets Passa. Swapping these lines would swap the expected results.
    Servidor.Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, Cabe));
    Servidor.Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, Passa));
    std::string Mensagem;
    EXPECT_TRUE(Insumos(Mensagem)) << Mensagem;
    EXPECT_FALSE(Insumos(Mensagem));
    EXPECT_EQ(Mensagem, ConexaoInsumos);

    // Sem tamanho anunciado o corte acontece durante a leitura.
    Servidor.LimparRoteiros();
    // Repeats the same pair in the same order, so the boundary must be identical whether or not
    // the length is known in advance.
    for (const std::string* Corpo : {&Cabe, &Passa}) {
        auto R = TRespostaRoteirizada::Json(200, *Corpo);
        R.SemTamanho = true;
        Servidor.Roteirizar("/api/desktop/insumos.php", R);
    }
    EXPECT_TRUE(Insumos(Mensagem)) << Mensagem;
    EXPECT_FALSE(Insumos(Mensagem));
    EXPECT_EQ(Mensagem, ConexaoInsumos);

    // Com o limite de verdade: um corpo de 64 MiB + 1 é recusado pelo tamanho anunciado.
    DefinirLimiteCorpoParaTestes(0);
    Servidor.LimparRoteiros();
    Servidor.Roteirizar("/api/desktop/insumos.php",
                        TRespostaRoteirizada::Json(200, std::string(LimiteCorpoResposta + 1, ' ')));
    const auto Inicio = TRelogio::now();
    EXPECT_FALSE(Insumos(Mensagem));
    EXPECT_EQ(Mensagem, ConexaoInsumos);
    EXPECT_LT(MsDesde(Inicio), 10000);
}

// ---- Imagem do insumo ----

namespace {

// The length is given explicitly because the data contains zero bytes. Built from the literal
// alone, the string would end at the first of them and hold 4 bytes instead of 14.
const std::string BytesJpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\xFF\xD9", 14);

// Reuses the Json builder for status and body and then replaces the content type, so the image
// answers differ from the API ones in little else.
TRespostaRoteirizada Imagem(int Status, std::string Corpo) {
    auto R = TRespostaRoteirizada::Json(Status, std::move(Corpo));
    R.TipoConteudo = "image/jpeg";
    return R;
}

} // namespace

TEST_F(TApiTeste, ImagemStatusERedirecionamentos) {
    Servidor.Roteirizar("/img/00370.jpg", Imagem(200, BytesJpeg));
    Servidor.Roteirizar("/img/404.jpg", Imagem(404, "nao achei"));
    // Sends perfectly good image bytes with status 500, so the test shows that the status decides
    // and the content can't rescue the answer.
    Servidor.Roteirizar("/img/500.jpg", Imagem(500, BytesJpeg));
    // The image download follows redirects, unlike the API operations. The three variants are a
    // relative address that works, one that points to itself, and one that leaves https.
    auto Redir = Imagem(302, "");
    Redir.Cabecalhos = {{"Location", "/img/00370.jpg"}};
    Servidor.Roteirizar("/img/movida.jpg", Redir);
    auto Laco = Imagem(302, "");
    Laco.Cabecalhos = {{"Location", "/img/laco.jpg"}};
    Servidor.Roteirizar("/img/laco.jpg", Laco);
    auto ParaHttp = Imagem(302, "");
    ParaHttp.Cabecalhos = {
        {"Location", "http://127.0.0.1:" + std::to_string(Servidor.Porta()) + "/img/00370.jpg"}};
    Servidor.Roteirizar("/img/http.jpg", ParaHttp);

    std::string Bytes = "sobra";
    // The spaces around the code are trimmed, but the leading zeros stay: the request goes to
    // 00370.jpg and not to 370.jpg.
    EXPECT_TRUE(BaixarImagemInsumo(" 00370 ", Bytes));
    EXPECT_EQ(Bytes, BytesJpeg);
    EXPECT_FALSE(BaixarImagemInsumo("404", Bytes));
    EXPECT_TRUE(Bytes.empty());
    // The previous failure left the string empty, so it is filled again. Otherwise the next check
    // would pass even if the call never cleared it.
    Bytes = "sobra";
    EXPECT_FALSE(BaixarImagemInsumo("500", Bytes));
    EXPECT_TRUE(Bytes.empty());
    EXPECT_TRUE(BaixarImagemInsumo("movida", Bytes));
    EXPECT_EQ(Bytes, BytesJpeg);
    EXPECT_FALSE(BaixarImagemInsumo("laco", Bytes));
    EXPECT_TRUE(Bytes.empty());
    EXPECT_FALSE(BaixarImagemInsumo("http", Bytes));

    // No máximo cinco redirecionamentos seguidos: o pedido original e mais cinco.
    EXPECT_EQ(Servidor.RequisicoesPara("/img/laco.jpg").size(), 6u);
    const auto Primeira = Servidor.RequisicoesPara("/img/404.jpg");
    ASSERT_EQ(Primeira.size(), 1u);
    EXPECT_EQ(Primeira[0].Metodo, "GET");
    // Comparing the full list of header names means that the session token doesn't travel with an
    // image request, nor does any other header the client might add by default.
    const std::vector<std::string> SoHost = {"Host"};
    EXPECT_EQ(NomesCabecalhos(Primeira[0]), SoHost);
}

TEST_F(TApiTeste, ImagemCodigoEUmSoSegmento) {
    struct TCaso {
        const char* Codigo;
        const char* Caminho;
    };
    // Whatever the code contains, it must stay one path segment. "12/34" becomes 12%2F34, and dots
    // are encoded too, so ".." can't climb a directory. Accented letters are encoded byte by byte
    // in UTF-8, so "ç" gives %C3%A7. Blanks at the ends are trimmed, while the inner one in "a b%"
    // becomes %20.
    const TCaso Casos[] = {
        {"12/34", "/img/12%2F34.jpg"},     {"a?b=1", "/img/a%3Fb%3D1.jpg"},
        {"..", "/img/%2E%2E.jpg"},         {"../../etc/passwd", "/img/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd.jpg"},
        {"#frag", "/img/%23frag.jpg"},     {"a b%", "/img/a%20b%25.jpg"},
        {"ção", "/img/%C3%A7%C3%A3o.jpg"}, {"\t00370\n", "/img/00370.jpg"},
    };
    // Answers any path with a good image, so a wrongly encoded path isn't hidden behind a 404 and
    // shows up in the comparison of paths.
    Servidor.DefinirPadrao([](const TRequisicaoGravada&) { return Imagem(200, BytesJpeg); });
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(Caso.Codigo);
        // Empties the log so that Reqs[0] belongs to the current code. The ASSERT on the size then
        // protects that index.
        Servidor.LimparRequisicoes();
        std::string Bytes;
        EXPECT_TRUE(BaixarImagemInsumo(Caso.Codigo, Bytes));
        const auto Reqs = Servidor.Requisicoes();
        ASSERT_EQ(Reqs.size(), 1u);
        EXPECT_EQ(Reqs[0].Caminho, Caso.Caminho);
    }
}

TEST_F(TApiTeste, ImagemServidorCalado) {
    // The images have a shorter normal time, 5000 ms, and the bound of 3000 below stays under it.
    // The test therefore fails if the override doesn't reach the image download.
    DefinirTempoParaTestes(300);
    auto R = Imagem(200, BytesJpeg);
    R.Modo = TModo::Parar;
    Servidor.Roteirizar("/img/1.jpg", R);
    const auto Inicio = TRelogio::now();
    std::string Bytes;
    EXPECT_FALSE(BaixarImagemInsumo("1", Bytes));
    EXPECT_LT(MsDesde(Inicio), 3000);
}

// ---- Segredos ----

TEST_F(TApiTeste, SenhaETokenNaoVaoParaASaida) {
    const std::string Senha = "SenhaSecreta-9f3a";
    // 32 + 32 = 64 characters, the length the login accepts, so the token really gets into the
    // session and the later requests.
    const std::string Token = std::string(32, 'Q') + std::string(32, 'Z');
    Sessao.Token.clear();
    Servidor.Roteirizar("/api/desktop/login.php",
                        TRespostaRoteirizada::Json(200, R"({"success":true,"token":")" + Token + "\"}"));
    // Everything but the login gets a 500 with an unreadable body, which sends the queries through
    // their error handling, where a diagnostic message would be most likely to appear.
    Servidor.DefinirPadrao(
        [](const TRequisicaoGravada&) { return TRespostaRoteirizada::Json(500, "<html>"); });

    // The capture starts before the login so that it covers the password as well as the later use
    // of the token.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::string Tok, Mensagem, Url;
    const bool Ok = AutenticarUsuario("a@b.com", Senha, Tok, Mensagem, Url);
    // The login doesn't fill the session, so the test does it here. Without this line the queries
    // would stop for lack of a token and have nothing to reveal.
    Sessao.Token = Tok;
    TJson Json;
    ObterReferencias(Json, Mensagem);
    ConsultarInsumos("x", "SP", "TODOS", "", 1, 20, Json, Mensagem, false);
    ConsultarHistorico("1", "SP", "insumo", "1y", Json, Mensagem);
    // Adds a timeout to the failures covered, shortened to 200 ms. It comes after the other calls,
    // so those still run with the time set before.
    DefinirTempoParaTestes(200);
    Servidor.Roteirizar("/api/desktop/composicao.php", ComModo(TModo::Parar));
    ConsultarComposicao("1", "SP", "DESONERADO", "", Json, Mensagem);
    // Fetching the output also ends the capture. It happens before the checks, so that
    // GoogleTest's own failure messages reach the console and don't end up in the text being
    // searched.
    const std::string Saida = testing::internal::GetCapturedStdout();
    const std::string Erros = testing::internal::GetCapturedStderr();

    // Guards the searches below: if the login had failed, the token would never have been in use
    // and its absence from the output would mean nothing.
    EXPECT_TRUE(Ok);
    EXPECT_EQ(Tok, Token);
    for (const std::string* S : {&Saida, &Erros}) {
        EXPECT_EQ(S->find(Senha), std::string::npos);
        EXPECT_EQ(S->find(Token), std::string::npos);
    }
    // O token só vai no cabeçalho de autorização, nunca no corpo.
    for (const auto& Req : Servidor.Requisicoes())
        EXPECT_EQ(Req.Corpo.find(Token), std::string::npos);
}

// ---- Sem conexão: só quando o serviço não foi alcançado ----

TEST_F(TApiTeste, SemConexaoSoQuandoOServicoNaoFoiAlcancado) {
    int PortaLivre = 0;
    {
        TServidorTeste Outro;
        PortaLivre = Outro.Porta();
    }
    TServidorTeste::TOpcoes OutraAutoridade;
    OutraAutoridade.AutoridadeNaoConfiavel = true;
    TServidorTeste NaoConfiavel(OutraAutoridade);
    const std::string Proprio = Servidor.Endereco();
    // Returns a function instead of setting the scripts at once, because each case clears the
    // server and must do so just before its turn. The answer is captured by value, since the
    // argument is gone when the function finally runs. Both paths get the same answer because the
    // loop calls both operations.
    auto Roteiro = [&](TRespostaRoteirizada R) {
        return [this, R] {
            Servidor.LimparRoteiros();
            Servidor.Roteirizar("/api/desktop/insumos.php", R);
            Servidor.Roteirizar("/api/desktop/referencias.php", R);
        };
    };
    auto Html = TRespostaRoteirizada::Json(500, "<html>erro</html>");
    Html.TipoConteudo = "text/html";
    auto Redirecionar = TRespostaRoteirizada::Json(302, "");
    Redirecionar.Cabecalhos = {{"Location", Proprio + "/outro"}};
    // The flag doesn't follow the message text. A 302 and a body over the limit produce the
    // connection error, yet the service did answer, so SemConexao is false. A timeout or a
    // connection cut in the body counts as true, even if part of the answer arrived.
    const struct {
        const char* Nome;
        std::string Endereco;
        std::function<void()> Preparar;
        bool SemConexao;
    } Casos[] = {
        {"porta fechada", "https://127.0.0.1:" + std::to_string(PortaLivre), [] {}, true},
        {"nome não resolvido", "https://nome-que-nao-existe.invalid", [] {}, true},
        {"TLS não verificado", NaoConfiavel.Endereco(), [] {}, true},
        {"tempo esgotado", Proprio, Roteiro(ComModo(TModo::Parar)), true},
        {"cortada no corpo", Proprio, Roteiro(ComModo(TModo::FecharNoCorpo)), true},
        {"401", Proprio, Roteiro(TRespostaRoteirizada::Json(401, R"({"message":"Sessão expirada."})")),
         false},
        {"403", Proprio, Roteiro(TRespostaRoteirizada::Json(403, "{}")), false},
        {"success falso", Proprio, Roteiro(TRespostaRoteirizada::Json(200, R"({"success":false})")), false},
        {"500 em HTML", Proprio, Roteiro(Html), false},
        {"302", Proprio, Roteiro(Redirecionar), false},
        {"corpo acima do limite", Proprio,
         Roteiro(TRespostaRoteirizada::Json(200, std::string(5000, ' ') + "{}")), false},
    };
    DefinirTempoParaTestes(500);
    // The oversized case sends 5000 + 2 = 5002 bytes, above this limit, while the other scripted
    // bodies fit well within it.
    DefinirLimiteCorpoParaTestes(1000);
    for (const auto& Caso : Casos) {
        // For the foreign addresses this does nothing, as those calls never get an answer from
        // this server.
        Caso.Preparar();
        DefinirEnderecoServicoParaTestes(Caso.Endereco);
        std::string Mensagem;
        TJson Json;
        // A lista de insumos não olha "success": só as referências recusam por ele.
        const bool Insumos = ConsultarInsumos("a", "SP", "TODOS", "", 1, 20, Json, Mensagem, false);
        // The name is turned into a std::string because comparing two const char* would compare
        // addresses and not the text.
        EXPECT_EQ(Insumos, std::string(Caso.Nome) == "success falso") << Caso.Nome;
        EXPECT_EQ(SemConexaoNaUltimaOperacao(), Caso.SemConexao) << Caso.Nome;
        EXPECT_FALSE(ObterReferencias(Json, Mensagem)) << Caso.Nome;
        EXPECT_EQ(SemConexaoNaUltimaOperacao(), Caso.SemConexao) << Caso.Nome;
        std::string Bytes;
        EXPECT_FALSE(BaixarImagemInsumo("1", Bytes)) << Caso.Nome;
        // On this server the cases script the two API paths and not the image, so its answer there
        // says nothing about the case. With the other addresses the image call meets the same
        // obstacle as the queries.
        if (Caso.Endereco != Proprio) {
            EXPECT_EQ(SemConexaoNaUltimaOperacao(), Caso.SemConexao) << Caso.Nome;
        }
    }
    // Uma resposta boa depois de uma falha limpa o dado.
    DefinirEnderecoServicoParaTestes(Proprio);
    Servidor.LimparRoteiros();
    Servidor.Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, R"({"dados":[]})"));
    // The good answer is already waiting on the real server while the address points to the closed
    // port. Only the address changes between the two calls, so the change of the flag comes from
    // reaching the service.
    DefinirEnderecoServicoParaTestes("https://127.0.0.1:" + std::to_string(PortaLivre));
    std::string Mensagem;
    TJson Json;
    EXPECT_FALSE(ConsultarInsumos("a", "SP", "TODOS", "", 1, 20, Json, Mensagem, false));
    EXPECT_TRUE(SemConexaoNaUltimaOperacao());
    DefinirEnderecoServicoParaTestes(Proprio);
    EXPECT_TRUE(ConsultarInsumos("a", "SP", "TODOS", "", 1, 20, Json, Mensagem, false)) << Mensagem;
    EXPECT_FALSE(SemConexaoNaUltimaOperacao());
    // Sem token nada sai: não é falta de conexão.
    Sessao.Token.clear();
    EXPECT_FALSE(ConsultarInsumos("a", "SP", "TODOS", "", 1, 20, Json, Mensagem, false));
    EXPECT_FALSE(SemConexaoNaUltimaOperacao());
}
