// O serviço de demonstração como processo: opções da linha de comando, certificados e parada.

#include "FixtureDemo.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test starts the demo service as a separate process with chosen command-line options and
// requires Pronto before going on. It then points the shared client at the service, calls the real
// client functions, and judges the outcome from replies, files in the state folder, the exit code
// from Parar and the text from Registro. The session is shared state: a token obtained by login is
// copied into Sessao before the data queries run.
std::string LerArquivo(const fs::path& Caminho) {
    std::ifstream F(Caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(F), {});
}

fs::perms Permissoes(const fs::path& Caminho) {
    // Masking with perms::all keeps only the nine read, write and execute bits, so set-id and
    // sticky bits can't upset an exact comparison.
    return fs::status(Caminho).permissions() & fs::perms::all;
}

// Primeira página de insumos com detalhe e uma composição explodida, como texto JSON.
std::string Amostra() {
    // Needs the client pointed at a running service and a token already in Sessao. Failures are
    // recorded with EXPECT because ASSERT can't be used in a function that returns a value.
    TJson A, B;
    std::string Msg;
    EXPECT_TRUE(ConsultarInsumos("", "PE", "TODOS", "", 3, 100, A, Msg, true)) << Msg;
    EXPECT_TRUE(ConsultarComposicaoExplodida("87300", "PE", "NAO_DESONERADO", "2025-06-01", B, Msg)) << Msg;
    return A.dump() + B.dump();
}

class TDemoProcesso : public ::testing::Test {
protected:
    // Runs after the test body, also when an ASSERT left it early; by then the local service
    // objects are already destroyed.
    void TearDown() override { SoltarCliente(); }
};

} // namespace

TEST_F(TDemoProcesso, VersaoAbaixoDaMinimaRecebe403ComEnderecoDeDownload) {
    // The client reports 1.1.1, so a minimum of 9.0.0 refuses it even with the correct default
    // account.
    TServicoDemo S({"--versao-minima", "9.0.0"});
    ASSERT_TRUE(S.Pronto()) << S.Saida();
    ApontarCliente(S);
    std::string Token, Msg, Url;
    EXPECT_FALSE(AutenticarUsuario(EmailPadrao, SenhaPadrao, Token, Msg, Url));
    EXPECT_TRUE(Token.empty());
    EXPECT_NE(Msg.find("1.1.1"), std::string::npos) << Msg;
    EXPECT_NE(Msg.find("9.0.0"), std::string::npos) << Msg;
    EXPECT_EQ(Url, S.Endereco() + "/download.php");
    // Fetches the page directly, to prove that the address handed to the refused user is really
    // served.
    TRespostaCrua Pagina = PedidoCru(S, "GET", "/download.php", "", "");
    EXPECT_EQ(Pagina.Status, 200);

    // A versão mínima é comparada parte a parte: 1.1.1 passa por 1.0.9 e 1.1.1, não por 1.10.
    for (const auto& [Minima, Aceita] :
         {std::pair{"1.0.9", true}, std::pair{"1.1.1", true}, std::pair{"1.10", false}}) {
        // Each minimum gets its own process. For 1.10 the second parts decide: 1 is below 10, so
        // login must fail.
        TServicoDemo Outro({"--versao-minima", Minima});
        ASSERT_TRUE(Outro.Pronto()) << Outro.Saida();
        ApontarCliente(Outro);
        EXPECT_EQ(AutenticarUsuario(EmailPadrao, SenhaPadrao, Token, Msg, Url), Aceita)
            << Minima << ": " << Msg;
    }
}

TEST_F(TDemoProcesso, ContaVemDasOpcoesEORegistroNaoMostraSenhaNemToken) {
    const std::string Email = "outra.pessoa@exemplo.com.br", Senha = "s3nh@ Forte!";
    TServicoDemo S({"--email", Email, "--senha", Senha});
    ASSERT_TRUE(S.Pronto()) << S.Saida();
    ApontarCliente(S);
    std::string Token, Msg, Url;
    // The default account must stop working once the options name another. This refusal also
    // produces the 401 line looked for in the log below.
    EXPECT_FALSE(AutenticarUsuario(EmailPadrao, SenhaPadrao, Token, Msg, Url));
    EXPECT_EQ(Msg, "E-mail ou senha inválidos.");
    ASSERT_TRUE(AutenticarUsuario(Email, Senha, Token, Msg, Url)) << Msg;
    Sessao.Token = Token;
    TJson J;
    ASSERT_TRUE(ObterReferencias(J, Msg)) << Msg;
    // Stop first, then read the log, so that nothing more can be written to it after the checks
    // begin.
    EXPECT_EQ(S.Parar(), 0);
    const std::string Registro = S.Registro();
    // The space after the status makes the match cover the whole number.
    EXPECT_NE(Registro.find("POST /api/desktop/login.php 401 "), std::string::npos) << Registro;
    EXPECT_NE(Registro.find("POST /api/desktop/referencias.php 200 "), std::string::npos) << Registro;
    EXPECT_EQ(Registro.find(Senha), std::string::npos);
    EXPECT_EQ(Registro.find(Token), std::string::npos);
    EXPECT_EQ(Registro.find(Email), std::string::npos);
}

TEST_F(TDemoProcesso, CertificadosCriadosUmaVezReaproveitadosEMesmosDadosACadaExecucao) {
    TServicoDemo Base; // só pela pasta temporária, apagada no fim
    // Only the process ends here. Base must stay in scope, since its folder holds the state used
    // by both runs below.
    Base.Parar();
    const fs::path Estado = fs::path(Base.Pasta()) / "reaproveitado";

    std::string Ca, Certificado, Primeira;
    {
        TServicoDemo S({}, Estado.string());
        ASSERT_TRUE(S.Pronto()) << S.Saida();
        // canonical resolves symbolic links and throws if the file doesn't exist, so this also
        // proves that the CA was written.
        EXPECT_EQ(fs::path(S.ArquivoCA()), fs::canonical(Estado / "estado" / "ca.pem"));
        EXPECT_TRUE(fs::path(S.ArquivoCA()).is_absolute());
        for (const char* Chave : {"ca-chave.pem", "servidor-chave.pem"})
            EXPECT_EQ(Permissoes(Estado / "estado" / Chave), fs::perms::owner_read | fs::perms::owner_write)
                << Chave;
        Ca = LerArquivo(Estado / "estado" / "ca.pem");
        Certificado = LerArquivo(Estado / "estado" / "servidor.pem");
        ASSERT_NE(Ca.find("BEGIN CERTIFICATE"), std::string::npos);

        // O certificado vale para localhost também.
        const std::string Porta = S.Endereco().substr(S.Endereco().rfind(':'));
        for (const std::string& Endereco : {S.Endereco(), "https://localhost" + Porta}) {
            DefinirEnderecoServicoParaTestes(Endereco);
            DefinirCertificadosCAParaTestes(S.ArquivoCA());
            std::string Token, Msg, Url;
            ASSERT_TRUE(AutenticarUsuario(EmailPadrao, SenhaPadrao, Token, Msg, Url))
                << Endereco << ": " << Msg;
            Sessao.Token = Token;
        }
        // Taken with the token of the last login, and kept outside this block for comparison with
        // the second run.
        Primeira = Amostra();
        EXPECT_EQ(S.Parar(), 0) << "SIGTERM encerra limpo";
    }
    // Alguém abriu a chave para todos: o serviço volta a fechá-la.
    fs::permissions(Estado / "estado" / "servidor-chave.pem", fs::perms::all);
    {
        // The first process is gone at the end of the block above, so this one starts alone on the
        // same folder.
        TServicoDemo S({}, Estado.string());
        ASSERT_TRUE(S.Pronto()) << S.Saida();
        // Equal bytes show that the files were reused; a newly generated certificate would differ.
        EXPECT_EQ(LerArquivo(Estado / "estado" / "ca.pem"), Ca);
        EXPECT_EQ(LerArquivo(Estado / "estado" / "servidor.pem"), Certificado);
        EXPECT_EQ(Permissoes(Estado / "estado" / "servidor-chave.pem"),
                  fs::perms::owner_read | fs::perms::owner_write);
        ApontarCliente(S);
        std::string Token, Msg, Url;
        ASSERT_TRUE(AutenticarUsuario(EmailPadrao, SenhaPadrao, Token, Msg, Url)) << Msg;
        // The token comes from a login to this second process, not from the first run.
        Sessao.Token = Token;
        EXPECT_EQ(Amostra(), Primeira) << "o catálogo é o mesmo em toda execução";
    }
}

TEST_F(TDemoProcesso, SigintEncerraLimpoEOpcaoInvalidaSaiComErro) {
    TServicoDemo S;
    ASSERT_TRUE(S.Pronto()) << S.Saida();
    EXPECT_EQ(S.Parar(SIGINT), 0);

    for (const std::vector<std::string>& Opcoes :
         {std::vector<std::string>{"--porta", "abc"}, std::vector<std::string>{"--nada", "1"},
          std::vector<std::string>{"--versao-minima", "um.dois"}, std::vector<std::string>{"--senha"}}) {
        // The cases are a port that isn't a number, an unknown option, a version with non-numeric
        // parts and an option missing its value.
        TServicoDemo Ruim(Opcoes);
        EXPECT_FALSE(Ruim.Pronto());
        // The process has ended by itself, so Parar reports its own exit code: 2 for wrong usage,
        // against 3 for a busy port.
        EXPECT_EQ(Ruim.Parar(), 2) << Opcoes[0];
        EXPECT_NE(Ruim.Registro().find("Uso: servico-demo"), std::string::npos) << Ruim.Registro();
    }
}

// Um Ctrl+C logo depois de "Ouvindo em" chegava antes de o servidor rodar e se perdia: o serviço não parava
// mais. A janela é pequena; muitas partidas ao mesmo tempo a alcançam.
TEST_F(TDemoProcesso, SigintLogoNoInicioSempreEncerra) {
    TServicoDemo Base; // só pela pasta temporária, apagada no fim
    Base.Parar();
    constexpr int Linhas = 6, Partidas = 8;
    // One counter per thread: each thread writes only its own index, so no lock is needed, and the
    // results are checked in the main thread.
    std::vector<int> Travadas(Linhas, 0), Falhas(Linhas, 0);
    std::vector<std::thread> Trabalho;
    for (int L = 0; L < Linhas; ++L)
        Trabalho.emplace_back([&, L] {
            // Threads don't share a state folder, but the eight starts within a thread do. In all,
            // 6 x 8 = 48 starts are tried.
            const std::string Pasta = (fs::path(Base.Pasta()) / ("partidas" + std::to_string(L))).string();
            for (int I = 0; I < Partidas; ++I) {
                TServicoDemo S({}, Pasta);
                if (!S.Pronto())
                    ++Falhas[L];
                else if (S.Parar(SIGINT) != 0)
                    ++Travadas[L];
            }
        });
    // Joining comes before the counters are read and before Base, which the threads use by
    // reference, goes out of scope.
    for (auto& T : Trabalho)
        T.join();
    for (int L = 0; L < Linhas; ++L) {
        EXPECT_EQ(Falhas[L], 0) << "linha " << L;
        EXPECT_EQ(Travadas[L], 0) << "linha " << L;
    }
}

TEST_F(TDemoProcesso, PortaOcupadaRecusaIniciarSemSegundoOuvinte) {
    // Port 0 lets the system pick a free port; the real number is then read from the announced
    // address.
    TServicoDemo Primeiro({"--porta", "0"});
    ASSERT_TRUE(Primeiro.Pronto()) << Primeiro.Saida();
    const std::string Porta = Primeiro.Endereco().substr(Primeiro.Endereco().rfind(':') + 1);

    TServicoDemo Segundo({"--porta", Porta});
    EXPECT_FALSE(Segundo.Pronto()) << Segundo.Saida();
    EXPECT_EQ(Segundo.Parar(), 3);
    EXPECT_NE(Segundo.Registro().find("a porta já está em uso por outro programa"), std::string::npos)
        << Segundo.Registro();

    // O primeiro continua sendo o único a atender.
    ApontarCliente(Primeiro);
    std::string Token, Msg, Url;
    // Repeated because, with two listeners sharing the port, a single login could reach the first
    // one by chance.
    for (int I = 0; I < 4; ++I)
        EXPECT_TRUE(AutenticarUsuario(EmailPadrao, SenhaPadrao, Token, Msg, Url)) << Msg;
}
