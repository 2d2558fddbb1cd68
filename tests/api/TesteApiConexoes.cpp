// Conexões reaproveitadas: quantas conexões TCP o servidor aceitou, que cada pedido chegou uma vez só,
// que o pedido numa conexão reaproveitada é o mesmo byte a byte, que o tempo e o TLS continuam valendo,
// e que chamadas de várias threads ao mesmo tempo não se atrapalham.

#include "FixtureApi.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using TConexao = TServidorTeste::TConexao;
using TRelogio = std::chrono::steady_clock;

const char* const ConexaoInsumos = "Erro ao consultar os insumos. Verifique sua conexão.";

long long MsDesde(TRelogio::time_point Inicio) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(TRelogio::now() - Inicio).count();
}

// Página N: o corpo do pedido diz qual é, para contar cada pedido no servidor.
bool Pagina(int32_t N, std::string& Mensagem) {
    TJson Json;
    return ConsultarInsumos("cimento", "SP", "TODOS", "2024-03-01", N, 20, Json, Mensagem, false);
}

void RoteirizarTudo(TServidorTeste& S) {
    S.DefinirPadrao([](const TRequisicaoGravada& Req) {
        if (Req.Caminho == "/api/desktop/login.php")
            return TRespostaRoteirizada::Json(200, R"({"success":true,"token":")" + TokenTeste + "\"}");
        if (Req.Caminho == "/api/desktop/referencias.php")
            return TRespostaRoteirizada::Json(200, R"({"success":true,"referencias":[]})");
        if (Req.Caminho.rfind("/img/", 0) == 0) {
            TRespostaRoteirizada R = TRespostaRoteirizada::Json(200, "\xFF\xD8\xFF\xD9");
            R.TipoConteudo = "image/jpeg";
            return R;
        }
        return TRespostaRoteirizada::Json(200, R"({"dados":[]})");
    });
}

struct TCasoConexao {
    const char* Nome;
    TConexao Modo;
    int ConexoesEsperadas; // para dez operações seguidas
};

const TCasoConexao CasosConexao[] = {
    {"keep-alive usa uma conexao", TConexao::Manter, 1},
    {"fecha com aviso apos cada resposta", TConexao::Fechar, 10},
    {"fecha sem aviso apos cada resposta", TConexao::FecharSemAviso, 10},
};

} // namespace

// Dez operações seguidas: com keep-alive, uma conexão; com um servidor que fecha depois de cada resposta
// (avisando ou não), todas passam numa conexão nova cada, e cada pedido chega ao servidor uma vez só.
TEST_F(TApiTeste, DezOperacoesSeguidas) {
    for (const TCasoConexao& Caso : CasosConexao) {
        SCOPED_TRACE(Caso.Nome);
        TServidorTeste Proprio;
        RoteirizarTudo(Proprio);
        Proprio.DefinirConexao(Caso.Modo);
        DefinirEnderecoServicoParaTestes(Proprio.Endereco());
        std::string Mensagem;
        for (int32_t N = 1; N <= 10; ++N)
            EXPECT_TRUE(Pagina(N, Mensagem)) << "página " << N << ": " << Mensagem;
        const auto Reqs = Proprio.Requisicoes();
        ASSERT_EQ(Reqs.size(), 10u);
        std::multiset<std::string> Corpos;
        for (const auto& R : Reqs)
            Corpos.insert(R.Corpo);
        for (int32_t N = 1; N <= 10; ++N) {
            const std::string Corpo =
                R"({"nome":"cimento","estado":"SP","pagina":)" + std::to_string(N) +
                R"(,"limite":20,"regime":"TODOS","detail":false,"data_ref":"2024-03-01"})";
            EXPECT_EQ(Corpos.count(Corpo), 1u) << "página " << N;
        }
        EXPECT_EQ(Proprio.ConexoesAceitas(), Caso.ConexoesEsperadas);
    }
}

// Operações diferentes na mesma conexão: cada pedido sai com os mesmos cabeçalhos, na mesma ordem e com os
// mesmos bytes que numa conexão nova.
TEST_F(TApiTeste, PedidoNaConexaoReaproveitadaEIgual) {
    RoteirizarTudo(Servidor);
    Servidor.DefinirConexao(TConexao::Manter);
    const std::function<bool()> Operacoes[] = {
        [] {
            std::string T, M, U;
            return AutenticarUsuario("a@b.com", "senha", T, M, U);
        },
        [] {
            TJson J;
            std::string M;
            return ObterReferencias(J, M);
        },
        [] {
            std::string M;
            return Pagina(1, M);
        },
        [] {
            TJson J;
            std::string M;
            return ConsultarComposicoes("", "SP", "DESONERADO", "", 1, 20, J, M);
        },
        [] {
            TJson J;
            std::string M;
            return ConsultarInsumo("370", "SP", "", J, M);
        },
        [] {
            std::string B;
            return BaixarImagemInsumo("370", B);
        },
        [] {
            TJson J;
            std::string M;
            return ConsultarHistorico("370", "SP", "insumo", "1y", J, M);
        },
    };
    // Primeiro cada operação numa conexão nova, depois todas na mesma conexão.
    std::vector<std::string> Novas;
    DefinirReusoConexoesParaTestes(false);
    for (const auto& Op : Operacoes)
        EXPECT_TRUE(Op());
    for (const auto& R : Servidor.Requisicoes())
        Novas.push_back(R.Bruto);
    DefinirReusoConexoesParaTestes(true);
    Servidor.LimparRequisicoes();
    Servidor.ZerarContagens();
    Servidor.ZerarContagens();
    for (const auto& Op : Operacoes)
        EXPECT_TRUE(Op());
    const auto Reusadas = Servidor.Requisicoes();
    ASSERT_EQ(Reusadas.size(), Novas.size());
    for (std::size_t I = 0; I < Novas.size(); ++I)
        EXPECT_EQ(Reusadas[I].Bruto, Novas[I]) << "operação " << I;
    EXPECT_EQ(Servidor.ConexoesAceitas(), 1);
}

// Um servidor que para de responder numa conexão reaproveitada: a chamada termina no tempo com o texto
// de conexão, e a seguinte passa numa conexão nova.
TEST_F(TApiTeste, ParadaNaConexaoReaproveitada) {
    Servidor.DefinirConexao(TConexao::Manter);
    auto Parada = TRespostaRoteirizada::Json(200, "{}");
    Parada.Modo = TRespostaRoteirizada::TModo::Parar;
    Servidor.Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, "{}"));
    Servidor.Roteirizar("/api/desktop/insumos.php", Parada);
    Servidor.Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, "{}"));
    DefinirTempoParaTestes(400);

    std::string Mensagem;
    EXPECT_TRUE(Pagina(1, Mensagem)) << Mensagem;
    EXPECT_EQ(Servidor.ConexoesAceitas(), 1);

    const auto Inicio = TRelogio::now();
    EXPECT_FALSE(Pagina(2, Mensagem));
    const auto Decorrido = MsDesde(Inicio);
    EXPECT_EQ(Mensagem, ConexaoInsumos);
    EXPECT_GE(Decorrido, 350);
    EXPECT_LT(Decorrido, 3000);
    // A parada foi na conexão reaproveitada, e o pedido não foi repetido.
    EXPECT_EQ(Servidor.ConexoesAceitas(), 1);
    EXPECT_EQ(Servidor.Requisicoes().size(), 2u);

    EXPECT_TRUE(Pagina(3, Mensagem)) << Mensagem;
    EXPECT_EQ(Servidor.ConexoesAceitas(), 2);
    EXPECT_EQ(Servidor.Requisicoes().size(), 3u);
}

// Conexões e sessões TLS guardadas não afrouxam a verificação: sem a autoridade de teste, o mesmo servidor
// (com conexão mantida e sessão guardada) é recusado; nome de host errado e autoridade estranha também.
TEST_F(TApiTeste, TlsContinuaVerificadoComReuso) {
    Servidor.DefinirConexao(TConexao::Manter);
    Servidor.Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, "{}"));
    DefinirTempoParaTestes(3000);
    std::string Mensagem;
    EXPECT_TRUE(Pagina(1, Mensagem)) << Mensagem;
    EXPECT_TRUE(Pagina(2, Mensagem)) << Mensagem;

    DefinirCertificadosCAParaTestes("");
    EXPECT_FALSE(Pagina(3, Mensagem));
    EXPECT_EQ(Mensagem, ConexaoInsumos);
    EXPECT_EQ(Servidor.Requisicoes().size(), 2u);
    DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());

    for (const TServidorTeste::TOpcoes Opcoes :
         {TServidorTeste::TOpcoes{false, true, false}, TServidorTeste::TOpcoes{false, false, true}}) {
        TServidorTeste Ruim(Opcoes);
        Ruim.DefinirConexao(TConexao::Manter);
        Ruim.DefinirPadrao([](const TRequisicaoGravada&) { return TRespostaRoteirizada::Json(200, "{}"); });
        DefinirEnderecoServicoParaTestes(Ruim.Endereco());
        for (int I = 0; I < 2; ++I) {
            EXPECT_FALSE(Pagina(1, Mensagem));
            EXPECT_EQ(Mensagem, ConexaoInsumos);
            std::string Bytes;
            EXPECT_FALSE(BaixarImagemInsumo("370", Bytes));
        }
        EXPECT_TRUE(Ruim.Requisicoes().empty());
    }

    // O servidor bom continua aceito, na conexão que ficou.
    DefinirEnderecoServicoParaTestes(Servidor.Endereco());
    EXPECT_TRUE(Pagina(4, Mensagem)) << Mensagem;
    EXPECT_EQ(Servidor.Requisicoes().size(), 3u);
}

// Um servidor que reinicia na mesma porta com um certificado de uma autoridade estranha: a conexão e a sessão
// TLS guardadas do anterior não o fazem aceito; a próxima chamada falha sem mandar nada. Reiniciado de novo
// com um certificado bom, a chamada volta a passar: o que recusou foi o certificado, não a porta.
TEST_F(TApiTeste, ReinicioNaMesmaPortaComCertificadoEstranhoFalha) {
    DefinirTempoParaTestes(3000);
    auto Responde = [](const TRequisicaoGravada&) {
        return TRespostaRoteirizada::Json(200, R"({"dados":[]})");
    };
    std::string Mensagem;
    int Porta = 0;
    {
        TServidorTeste Anterior;
        Anterior.DefinirConexao(TConexao::Manter);
        Anterior.DefinirPadrao(Responde);
        Porta = Anterior.Porta();
        DefinirEnderecoServicoParaTestes(Anterior.Endereco());
        EXPECT_TRUE(Pagina(1, Mensagem)) << Mensagem;
        EXPECT_TRUE(Pagina(2, Mensagem)) << Mensagem;
        // A segunda foi na conexão mantida: há conexão e sessão guardadas para esta porta.
        EXPECT_EQ(Anterior.ConexoesAceitas(), 1);
    }

    TServidorTeste::TOpcoes Estranho;
    Estranho.AutoridadeNaoConfiavel = true;
    Estranho.Porta = Porta;
    {
        TServidorTeste Reiniciado(Estranho);
        ASSERT_EQ(Reiniciado.Porta(), Porta);
        Reiniciado.DefinirConexao(TConexao::Manter);
        Reiniciado.DefinirPadrao(Responde);
        for (int I = 0; I < 2; ++I) {
            EXPECT_FALSE(Pagina(3, Mensagem));
            EXPECT_EQ(Mensagem, ConexaoInsumos);
            std::string Bytes;
            EXPECT_FALSE(BaixarImagemInsumo("370", Bytes));
        }
        EXPECT_TRUE(Reiniciado.Requisicoes().empty());
    }

    TServidorTeste::TOpcoes Bom;
    Bom.Porta = Porta;
    TServidorTeste DeVolta(Bom);
    DeVolta.DefinirPadrao(Responde);
    EXPECT_TRUE(Pagina(4, Mensagem)) << Mensagem;
    EXPECT_EQ(DeVolta.Requisicoes().size(), 1u);
}

// Um processo que sai de main com uma troca ainda em curso noutra thread (solta ou de trabalho): a saída
// espera a troca terminar (a resposta inteira chega), as threads de trabalho param, e só então os multi
// estacionados e o share são liberados, sem nada de TLS vazado nem liberado em uso (o processo auxiliar
// roda com os mesmos sanitizadores).
TEST_F(TApiTeste, SaidaEsperaATrocaEmCursoELiberaTudo) {
    for (const char* Onde : {"solta", "trabalhadores"}) {
        SCOPED_TRACE(Onde);
        Servidor.LimparRequisicoes();
        Servidor.ZerarContagens();
        Servidor.DefinirPadrao([](const TRequisicaoGravada&) {
            return TRespostaRoteirizada::JsonGotejado(200, R"({"dados":[)" + std::string(90, ' ') + "]}", 6);
        });
        const std::filesystem::path Erros = std::filesystem::temp_directory_path() /
                                            ("auxiliar-saida-" + std::to_string(::getpid()) + ".txt");
        posix_spawn_file_actions_t Acoes;
        posix_spawn_file_actions_init(&Acoes);
        posix_spawn_file_actions_addopen(&Acoes, 2, Erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string Endereco = Servidor.Endereco();
        const std::string Ca = TServidorTeste::ArquivoCA();
        std::string Programa = TARVELINDARO_AUXILIAR_SAIDA;
        char* Argumentos[] = {Programa.data(), const_cast<char*>(Endereco.c_str()),
                              const_cast<char*>(Ca.c_str()), const_cast<char*>(Onde), nullptr};
        pid_t Filho = 0;
        ASSERT_EQ(posix_spawn(&Filho, Programa.c_str(), &Acoes, nullptr, Argumentos, environ), 0);
        posix_spawn_file_actions_destroy(&Acoes);
        int Status = 0;
        ASSERT_EQ(::waitpid(Filho, &Status, 0), Filho);
        std::ifstream Arquivo(Erros);
        const std::string Saida((std::istreambuf_iterator<char>(Arquivo)), std::istreambuf_iterator<char>());
        std::filesystem::remove(Erros);

        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Saida;
        EXPECT_EQ(Saida.find("Sanitizer"), std::string::npos) << Saida;
        EXPECT_EQ(Servidor.Requisicoes().size(), 1u);
        // A resposta foi lida até o fim: o processo não acabou no meio dela.
        EXPECT_EQ(Servidor.RespostasCompletas(), 1);
    }
}

// Seis threads chamando ao mesmo tempo: todas as chamadas passam, cada pedido chega uma vez, e nunca há
// mais conexões que threads (cada conexão serve a uma chamada por vez).
TEST_F(TApiTeste, VariasThreadsAoMesmoTempo) {
    constexpr int Threads = 6;
    constexpr int PorThread = 8;
    Servidor.DefinirConexao(TConexao::Manter);
    Servidor.DefinirPadrao([](const TRequisicaoGravada&) {
        // Uma pequena demora deixa as chamadas de fato simultâneas.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return TRespostaRoteirizada::Json(200, R"({"dados":[]})");
    });
    std::atomic<int> Sucessos{0};
    std::vector<std::thread> Linhas;
    for (int T = 0; T < Threads; ++T) {
        Linhas.emplace_back([T, &Sucessos] {
            for (int I = 0; I < PorThread; ++I) {
                std::string Mensagem;
                if (Pagina(T * 100 + I + 1, Mensagem))
                    ++Sucessos;
            }
        });
    }
    for (auto& L : Linhas)
        L.join();
    EXPECT_EQ(Sucessos.load(), Threads * PorThread);
    const auto Reqs = Servidor.Requisicoes();
    EXPECT_EQ(Reqs.size(), static_cast<std::size_t>(Threads * PorThread));
    std::set<std::string> Corpos;
    for (const auto& R : Reqs)
        Corpos.insert(R.Corpo);
    EXPECT_EQ(Corpos.size(), Reqs.size());
    EXPECT_LE(Servidor.ConexoesAceitas(), Threads);
    EXPECT_LE(Servidor.MaximoRequisicoesSimultaneas(), Threads);
    EXPECT_GE(Servidor.MaximoRequisicoesSimultaneas(), 2);
}
