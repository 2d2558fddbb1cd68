/*
 * Runs a scriptable HTTPS server on the loopback address, with certificates issued at run time by
 * throwaway authorities. Construction prepares the TLS context and the listening socket, then
 * starts an accept thread that gives each connection its own thread. That thread reads a request,
 * records it, picks a scripted or computed response and sends it in the chosen mode, looping while
 * the connection is kept. Scripts, the default generator and recorded requests share one mutex;
 * counters and the connection mode are atomics. Blocking work is cut into short waits that watch
 * one stop flag, so destruction can join the threads before releasing the socket and context.
 */
#include "ServidorTeste.h"

#include "GeracaoCertificados.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Requisição gravada
// ---------------------------------------------------------------------------------------------

namespace {

// Sizes are compared first, so the loop can index both strings with one counter. The cast to
// unsigned char is required because std::tolower is undefined for negative values, which a plain
// char above 127 may hold.
bool IgualSemCaixaAscii(const std::string& A, const std::string& B) {
    if (A.size() != B.size())
        return false;
    for (std::size_t I = 0; I < A.size(); ++I) {
        if (std::tolower(static_cast<unsigned char>(A[I])) != std::tolower(static_cast<unsigned char>(B[I])))
            return false;
    }
    return true;
}

} // namespace

std::string TRequisicaoGravada::Cabecalho(const std::string& Nome) const {
    for (const auto& [N, V] : Cabecalhos)
        if (IgualSemCaixaAscii(N, Nome))
            return V;
    // An empty result can mean an absent header or one sent with no value; TemCabecalho tells the
    // two apart.
    return {};
}

bool TRequisicaoGravada::TemCabecalho(const std::string& Nome) const {
    for (const auto& [N, V] : Cabecalhos)
        if (IgualSemCaixaAscii(N, Nome))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Certificados gerados em tempo de teste
// ---------------------------------------------------------------------------------------------

namespace {

// Turns a failed setup step into an exception, so a server that could not be prepared surfaces in
// the constructor rather than as odd client errors later.
void Exigir(bool Ok, const char* Oque) {
    if (!Ok)
        throw std::runtime_error(std::string("servidor de teste: falha em ") + Oque);
}

fs::path PastaTemporaria() {
    // The lambda runs once, on first use, and later calls reuse the same path. The process id in
    // the name keeps test executables running at the same time out of each other's folder.
    static const fs::path Pasta = [] {
        fs::path P = fs::temp_directory_path() /
                     ("tarvelindaro-servidor-teste-" + std::to_string(static_cast<long>(::getpid())));
        fs::create_directories(P);
        return P;
    }();
    return Pasta;
}

TDadosCertificado DadosTeste(const std::string& NomeComum, bool Autoridade, long Inicio, long Fim) {
    return {.Organizacao = "Testes Tarvelindaro",
            .NomeComum = NomeComum,
            .Autoridade = Autoridade,
            .InicioSegundos = Inicio,
            .FimSegundos = Fim};
}

// An issuing authority: the key stays in memory to sign server certificates, while the file holds
// only the certificate in PEM form for clients to load.
struct TAutoridade {
    TChave Chave;
    TCertificado Cert;
    fs::path Arquivo;
};

TAutoridade CriarAutoridade(const std::string& Nome, const std::string& NomeArquivo) {
    TAutoridade A;
    A.Chave = GerarChave();
    // Valid from one day back to 3650 days ahead, so the window opens before that of a normal
    // server certificate, which starts one hour back.
    A.Cert = EmitirCertificado(A.Chave.get(), DadosTeste(Nome, true, -86400L, 86400L * 3650));
    A.Arquivo = PastaTemporaria() / NomeArquivo;
    std::ofstream F(A.Arquivo, std::ios::binary);
    F << PemCertificado(A.Cert.get());
    // The flush pushes buffered bytes out now, so a write error is noticed here and not lost in
    // the stream's destructor.
    Exigir(static_cast<bool>(F.flush()), "gravar a autoridade");
    return A;
}

// As autoridades vivem o processo inteiro; a pasta temporária some na saída.
struct TAutoridades {
    TAutoridade Confiavel;
    TAutoridade Estranha;
    TAutoridades()
        : Confiavel(CriarAutoridade("Autoridade de teste Tarvelindaro", "ca.pem")),
          Estranha(CriarAutoridade("Autoridade desconhecida", "ca-estranha.pem")) {}
    // PastaTemporaria's static path is first built while this object is being constructed, so it
    // is destroyed after it and is still valid here. The error_code overload keeps a failed
    // removal from throwing out of a destructor at process exit.
    ~TAutoridades() {
        std::error_code Erro;
        fs::remove_all(PastaTemporaria(), Erro);
    }
};

// Both authorities are created together on first use, whether by ArquivoCA or by a server being
// prepared. Initialisation of a local static is thread-safe, so concurrent first calls still
// produce one set.
TAutoridades& Autoridades() {
    static TAutoridades A;
    return A;
}

// ---------------------------------------------------------------------------------------------
// E/S não bloqueante com olho no pedido de parada
// ---------------------------------------------------------------------------------------------

constexpr int PassoEsperaMs = 20;

// Parar means the server is stopping, Erro that poll itself failed. A hang-up on the socket counts
// as Pronto, and the next TLS operation reports it.
enum class TEspera { Pronto, Parar, Erro };

// Espera o socket ficar pronto, acordando a cada passo para ver se o servidor vai parar.
TEspera Esperar(int Fd, short Eventos, const std::atomic<bool>& Parar) {
    while (!Parar.load()) {
        pollfd P{Fd, Eventos, 0};
        // The 20 ms timeout bounds how long a stop request can go unnoticed. A timeout returns 0
        // and an interrupted call gives EINTR; both go round again and recheck the flag.
        const int R = ::poll(&P, 1, PassoEsperaMs);
        if (R > 0)
            return TEspera::Pronto;
        if (R < 0 && errno != EINTR)
            return TEspera::Erro;
    }
    return TEspera::Parar;
}

// Repete a operação TLS enquanto ela pede mais E/S; falso em erro, fim da conexão ou parada.
template <typename F>
bool OperarTls(SSL* Ssl, int Fd, const std::atomic<bool>& Parar, F Operacao, int& Resultado) {
    for (;;) {
        // SSL_get_error also looks at the thread's error queue, so a leftover from an earlier
        // operation could make a simple request for more I/O look like a fatal error.
        ERR_clear_error();
        Resultado = Operacao();
        if (Resultado > 0)
            return true;
        const int Erro = SSL_get_error(Ssl, Resultado);
        short Eventos = 0;
        // The direction comes from OpenSSL, not from the operation: a read may need to write
        // first, and the reverse, for example during a handshake.
        if (Erro == SSL_ERROR_WANT_READ)
            Eventos = POLLIN;
        else if (Erro == SSL_ERROR_WANT_WRITE)
            Eventos = POLLOUT;
        else
            return false;
        if (Esperar(Fd, Eventos, Parar) != TEspera::Pronto)
            return false;
    }
}

bool EnviarTudo(SSL* Ssl, int Fd, const std::atomic<bool>& Parar, const char* Dados, std::size_t Tamanho) {
    std::size_t Enviado = 0;
    while (Enviado < Tamanho) {
        // Caps each write at 1 MiB, which keeps the conversion to int in range. A body of 2.5 MiB
        // therefore takes at least three turns.
        const int Parte = static_cast<int>(std::min<std::size_t>(Tamanho - Enviado, 1u << 20));
        int R = 0;
        if (!OperarTls(
                Ssl, Fd, Parar, [&] { return SSL_write(Ssl, Dados + Enviado, Parte); }, R))
            return false;
        // Partial writes are enabled on the context, so R can be smaller than Parte and the next
        // turn resumes from the real offset. With Tamanho zero the loop never runs, which avoids a
        // zero-length SSL_write and still reports success.
        Enviado += static_cast<std::size_t>(R);
    }
    return true;
}

std::string TextoStatus(int Status) {
    switch (Status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 418:
        return "I'm a teapot";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    // Codes outside the table still give a well-formed status line; clients go by the number.
    default:
        return "Status";
    }
}

std::string Aparado(const std::string& T) {
    std::size_t I = 0, F = T.size();
    while (I < F && (T[I] == ' ' || T[I] == '\t'))
        ++I;
    while (F > I && (T[F - 1] == ' ' || T[F - 1] == '\t'))
        --F;
    return T.substr(I, F - I);
}

// Separa a linha de requisição e os cabeçalhos do bloco que vai até a linha em branco.
void AnalisarCabecalhos(const std::string& Bloco, TRequisicaoGravada& Req) {
    std::size_t Pos = 0;
    bool Primeira = true;
    while (Pos < Bloco.size()) {
        std::size_t Fim = Bloco.find("\r\n", Pos);
        if (Fim == std::string::npos)
            Fim = Bloco.size();
        const std::string Linha = Bloco.substr(Pos, Fim - Pos);
        // Skips the CRLF. After a last line without one, Pos passes the end of the block and the
        // loop stops.
        Pos = Fim + 2;
        if (Primeira) {
            Primeira = false;
            const std::size_t E1 = Linha.find(' ');
            // For "GET /x HTTP/1.1" the spaces are at 3 and 6, so the method is "GET" and the path
            // is the 6-3-1 = 2 characters "/x". Without a second space the path runs to the end of
            // the line; without any space both fields stay empty.
            const std::size_t E2 = Linha.find(' ', E1 == std::string::npos ? 0 : E1 + 1);
            if (E1 != std::string::npos) {
                Req.Metodo = Linha.substr(0, E1);
                Req.Caminho = Linha.substr(E1 + 1, E2 == std::string::npos ? std::string::npos : E2 - E1 - 1);
            }
            continue;
        }
        if (Linha.empty())
            break;
        const std::size_t DoisPontos = Linha.find(':');
        if (DoisPontos == std::string::npos) {
            Req.Cabecalhos.emplace_back(Linha, "");
        } else {
            Req.Cabecalhos.emplace_back(Linha.substr(0, DoisPontos), Aparado(Linha.substr(DoisPontos + 1)));
        }
    }
}

// Conta mais um aberto e guarda o maior valor já visto.
void Subir(std::atomic<int>& Abertos, std::atomic<int>& Maximo) {
    const int Agora = ++Abertos;
    int Visto = Maximo.load();
    // A failed exchange reloads Visto with the current maximum, so the loop ends either when this
    // value is stored or when another thread has already stored one at least as large.
    while (Agora > Visto && !Maximo.compare_exchange_weak(Visto, Agora)) {
    }
}

} // namespace

std::string TServidorTeste::ArquivoCA() {
    return Autoridades().Confiavel.Arquivo.string();
}

// ---------------------------------------------------------------------------------------------
// Servidor
// ---------------------------------------------------------------------------------------------

struct TServidorTeste::TImpl {
    // Opcoes, Ctx, Escuta and PortaEscuta are filled in before the accept thread starts and then
    // only read until shutdown, which is why they need no lock.
    TOpcoes Opcoes;
    SSL_CTX* Ctx = nullptr;
    int Escuta = -1;
    int PortaEscuta = 0;
    std::atomic<bool> Parar{false};
    std::thread Linha;
    std::atomic<TConexao> ModoConexao{TConexao::Fechar};

    // Uma thread por conexão; as que terminaram são recolhidas a cada nova conexão e no fim.
    struct TAtendimento {
        std::thread Linha;
        std::atomic<bool> Terminou{false};
    };
    // Touched only by the accept thread, so it has no lock. It must be a list: each running thread
    // holds a reference to its own element, which has to survive insertions and removals around
    // it.
    std::list<TAtendimento> Atendimentos;

    std::atomic<int> Aceitas{0};
    std::atomic<int> ConexoesAbertas{0};
    std::atomic<int> MaxConexoes{0};
    std::atomic<int> RequisicoesAbertas{0};
    std::atomic<int> MaxRequisicoes{0};
    std::atomic<int> Completas{0};

    // Guards Roteiros, Padrao and Gravadas, which test threads and connection threads both use.
    mutable std::mutex Trava;
    std::map<std::string, std::deque<TRespostaRoteirizada>> Roteiros;
    std::function<TRespostaRoteirizada(const TRequisicaoGravada&)> Padrao;
    std::vector<TRequisicaoGravada> Gravadas;

    void Preparar();
    void Laco();
    void Atender(int Fd);
    bool LerRequisicao(SSL* Ssl, int Fd, TRequisicaoGravada& Req);
    TRespostaRoteirizada Escolher(const TRequisicaoGravada& Req);
    bool Responder(SSL* Ssl, int Fd, const TRespostaRoteirizada& R);
    void RecolherAtendimentos(bool Todos);
    void EsperarFimDoCliente(SSL* Ssl, int Fd);
};

void TServidorTeste::TImpl::Preparar() {
    // Um cliente que desiste no meio da resposta não pode derrubar o processo de teste.
    std::signal(SIGPIPE, SIG_IGN);

    TAutoridade& Emissora = Opcoes.AutoridadeNaoConfiavel ? Autoridades().Estranha : Autoridades().Confiavel;
    TChave Chave = GerarChave();
    // The dates are offsets in seconds: an expired certificate ran from 30 days ago to one day
    // ago, a normal one from an hour ago to 30 days ahead.
    TDadosCertificado Dados = DadosTeste(Opcoes.OutroNomeHost ? "outro.exemplo" : "127.0.0.1", false,
                                         Opcoes.CertificadoExpirado ? -86400L * 30 : -3600L,
                                         Opcoes.CertificadoExpirado ? -86400L : 86400L * 30);
    Dados.NomesAlternativos = Opcoes.OutroNomeHost ? "DNS:outro.exemplo" : "DNS:localhost,IP:127.0.0.1";
    TCertificado Cert = EmitirCertificado(Chave.get(), Dados, Emissora.Cert.get(), Emissora.Chave.get());

    Ctx = SSL_CTX_new(TLS_server_method());
    Exigir(Ctx != nullptr, "SSL_CTX_new");
    SSL_CTX_set_min_proto_version(Ctx, TLS1_2_VERSION);
    Exigir(SSL_CTX_use_certificate(Ctx, Cert.get()) == 1, "SSL_CTX_use_certificate");
    // The add1 form takes its own reference, so the shared authority keeps its certificate after
    // this context is freed.
    Exigir(SSL_CTX_add1_chain_cert(Ctx, Emissora.Cert.get()) == 1, "SSL_CTX_add1_chain_cert");
    // Set after the certificate so that OpenSSL checks that the two match and fails here if they
    // do not.
    Exigir(SSL_CTX_use_PrivateKey(Ctx, Chave.get()) == 1, "SSL_CTX_use_PrivateKey");
    SSL_CTX_set_mode(Ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);

    Escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Exigir(Escuta >= 0, "socket");
    // Address reuse lets a server restarted on a fixed port bind while connections of the previous
    // one still linger in TIME_WAIT.
    int Um = 1;
    ::setsockopt(Escuta, SOL_SOCKET, SO_REUSEADDR, &Um, sizeof Um);
    // Sem Nagle (as conexões aceitas herdam): numa conexão mantida, a resposta em mais de uma escrita
    // esperaria o ACK atrasado do cliente.
    ::setsockopt(Escuta, IPPROTO_TCP, TCP_NODELAY, &Um, sizeof Um);
    sockaddr_in End{};
    End.sin_family = AF_INET;
    End.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    End.sin_port = htons(static_cast<uint16_t>(Opcoes.Porta));
    Exigir(::bind(Escuta, reinterpret_cast<sockaddr*>(&End), sizeof End) == 0, "bind");
    Exigir(::listen(Escuta, 16) == 0, "listen");
    // With port 0 the system picks a free one at bind, so the real number has to be read back
    // before Porta or Endereco can report it.
    socklen_t Tam = sizeof End;
    Exigir(::getsockname(Escuta, reinterpret_cast<sockaddr*>(&End), &Tam) == 0, "getsockname");
    PortaEscuta = ntohs(End.sin_port);
    ::fcntl(Escuta, F_SETFL, ::fcntl(Escuta, F_GETFL) | O_NONBLOCK);
}

void TServidorTeste::TImpl::Laco() {
    while (!Parar.load()) {
        if (Esperar(Escuta, POLLIN, Parar) != TEspera::Pronto)
            continue;
        // The listening socket is non-blocking, so if the client vanishes between poll and accept
        // this returns an error instead of hanging out of reach of the stop flag. The accepted
        // socket needs its own flag because Linux does not inherit it.
        const int Fd = ::accept4(Escuta, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (Fd < 0)
            continue;
        RecolherAtendimentos(false);
        ++Aceitas;
        Subir(ConexoesAbertas, MaxConexoes);
        TAtendimento& A = Atendimentos.emplace_back();
        A.Linha = std::thread([this, Fd, &A] {
            Atender(Fd);
            ::close(Fd);
            --ConexoesAbertas;
            // Must stay the last step: once it is true, the accept thread may join this thread and
            // erase the element A refers to.
            A.Terminou.store(true);
        });
    }
    // The connection threads use this object, so the accept thread does not end until they have;
    // they leave their waits through the same stop flag.
    RecolherAtendimentos(true);
}

void TServidorTeste::TImpl::RecolherAtendimentos(bool Todos) {
    for (auto It = Atendimentos.begin(); It != Atendimentos.end();) {
        if (Todos || It->Terminou.load()) {
            It->Linha.join();
            It = Atendimentos.erase(It);
        } else {
            ++It;
        }
    }
}

bool TServidorTeste::TImpl::LerRequisicao(SSL* Ssl, int Fd, TRequisicaoGravada& Req) {
    std::string Bruto;
    char Buf[16384];
    std::size_t FimCabecalhos = std::string::npos;
    // The terminator may arrive split over several reads, so the whole accumulated text is
    // searched again after each one.
    while ((FimCabecalhos = Bruto.find("\r\n\r\n")) == std::string::npos) {
        int R = 0;
        if (!OperarTls(
                Ssl, Fd, Parar, [&] { return SSL_read(Ssl, Buf, sizeof Buf); }, R))
            return false;
        Bruto.append(Buf, static_cast<std::size_t>(R));
    }
    AnalisarCabecalhos(Bruto.substr(0, FimCabecalhos), Req);
    std::size_t Comprimento = 0;
    const std::string Cl = Req.Cabecalho("Content-Length");
    if (!Cl.empty())
        Comprimento = static_cast<std::size_t>(std::stoull(Cl));
    const std::size_t InicioCorpo = FimCabecalhos + 4;
    // Part of the body may have come with the headers. If they end at offset 50 and the length is
    // 10, the body starts at 54 and reading goes on until 64 bytes are held.
    while (Bruto.size() < InicioCorpo + Comprimento) {
        int R = 0;
        if (!OperarTls(
                Ssl, Fd, Parar, [&] { return SSL_read(Ssl, Buf, sizeof Buf); }, R))
            return false;
        Bruto.append(Buf, static_cast<std::size_t>(R));
    }
    Req.Corpo = Bruto.substr(InicioCorpo, Comprimento);
    Req.Bruto = std::move(Bruto);
    return true;
}

TRespostaRoteirizada TServidorTeste::TImpl::Escolher(const TRequisicaoGravada& Req) {
    std::function<TRespostaRoteirizada(const TRequisicaoGravada&)> Gerador;
    {
        std::lock_guard<std::mutex> G(Trava);
        auto It = Roteiros.find(Req.Caminho);
        // An exact match including the query string wins; otherwise the script for the bare path
        // is tried, so "/a?x=1" falls back to "/a". Without a "?" the second lookup repeats the
        // same key.
        if (It == Roteiros.end())
            It = Roteiros.find(Req.Caminho.substr(0, Req.Caminho.find('?')));
        if (It != Roteiros.end() && !It->second.empty()) {
            TRespostaRoteirizada R = It->second.front();
            // The last response stays in the queue: with A and B scripted, successive requests get
            // A, B, B and so on.
            if (It->second.size() > 1)
                It->second.pop_front();
            return R;
        }
        // The generator is copied and called after the lock is released, so it may itself call
        // methods such as Requisicoes without deadlocking, and a slow one does not block other
        // connections.
        Gerador = Padrao;
    }
    if (Gerador)
        return Gerador(Req);
    return TRespostaRoteirizada::Json(404, "{}");
}

// Reads and discards whatever arrives until the client closes, an error occurs or the server
// stops.
void TServidorTeste::TImpl::EsperarFimDoCliente(SSL* Ssl, int Fd) {
    char Buf[4096];
    int R = 0;
    while (OperarTls(
        Ssl, Fd, Parar, [&] { return SSL_read(Ssl, Buf, sizeof Buf); }, R)) {
    }
}

// Verdadeiro quando a conexão continua aberta à espera da próxima requisição.
bool TServidorTeste::TImpl::Responder(SSL* Ssl, int Fd, const TRespostaRoteirizada& R) {
    using TModo = TRespostaRoteirizada::TModo;
    if (R.Modo == TModo::Parar) {
        // Fica calado até o cliente desistir ou o servidor parar.
        EsperarFimDoCliente(Ssl, Fd);
        return false;
    }
    // Read once, so the headers sent and the decision to keep the connection agree even if
    // DefinirConexao is called meanwhile.
    const TConexao Conexao = ModoConexao.load();
    // Sem Content-Length o fim do corpo é o fim da conexão: ela não pode continuar.
    const bool Manter = Conexao == TConexao::Manter && !R.SemTamanho;
    std::string Cabecalhos = "HTTP/1.1 " + std::to_string(R.Status) + " " + TextoStatus(R.Status) + "\r\n";
    if (!R.TipoConteudo.empty())
        Cabecalhos += "Content-Type: " + R.TipoConteudo + "\r\n";
    if (!R.SemTamanho)
        Cabecalhos += "Content-Length: " + std::to_string(R.Corpo.size()) + "\r\n";
    for (const auto& [N, V] : R.Cabecalhos)
        Cabecalhos += N + ": " + V + "\r\n";
    // FecharSemAviso gets no such header, yet Manter is false for it, so the client meets an
    // unannounced close.
    if (Conexao == TConexao::Fechar || R.SemTamanho)
        Cabecalhos += "Connection: close\r\n";
    Cabecalhos += "\r\n";

    switch (R.Modo) {
    // Both cut modes return before Completas is raised and without close_notify, so the client
    // sees a truncated stream. A 10-byte body yields 5 bytes sent.
    case TModo::FecharNosCabecalhos:
        EnviarTudo(Ssl, Fd, Parar, Cabecalhos.data(), Cabecalhos.size() / 2);
        return false;
    case TModo::FecharNoCorpo: {
        if (!EnviarTudo(Ssl, Fd, Parar, Cabecalhos.data(), Cabecalhos.size()))
            return false;
        EnviarTudo(Ssl, Fd, Parar, R.Corpo.data(), R.Corpo.size() / 2);
        return false;
    }
    case TModo::Gotejar: {
        const std::string Tudo = Cabecalhos + R.Corpo;
        for (std::size_t I = 0; I < Tudo.size() && !Parar.load(); ++I) {
            if (!EnviarTudo(Ssl, Fd, Parar, Tudo.data() + I, 1))
                return false;
            const auto Ate = std::chrono::steady_clock::now() + std::chrono::milliseconds(R.IntervaloMs);
            // The pause is sliced so that a stop is noticed soon: for 50 ms it sleeps in steps of
            // 20 ms until the deadline passes. An interval of 0 does not sleep at all.
            while (!Parar.load() && std::chrono::steady_clock::now() < Ate)
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::min(R.IntervaloMs, PassoEsperaMs)));
        }
        if (Parar.load())
            return false;
        break;
    }
    default:
        if (!EnviarTudo(Ssl, Fd, Parar, Cabecalhos.data(), Cabecalhos.size()))
            return false;
        if (!EnviarTudo(Ssl, Fd, Parar, R.Corpo.data(), R.Corpo.size()))
            return false;
        break;
    }
    // Counted before the close, so a client that waits for the end of the connection finds the
    // response already included.
    ++Completas;
    if (Manter)
        return true;
    // Fecha com close_notify, como um servidor bem-comportado.
    int Ignorado = 0;
    OperarTls(
        Ssl, Fd, Parar, [&] { return SSL_shutdown(Ssl); }, Ignorado);
    return false;
}

void TServidorTeste::TImpl::Atender(int Fd) {
    SSL* Ssl = SSL_new(Ctx);
    // Returning without closing Fd is right here: the lambda in Laco that called this owns the
    // descriptor and closes it afterwards.
    if (!Ssl)
        return;
    SSL_set_fd(Ssl, Fd);
    int R = 0;
    // Um pedido malformado só encerra esta conexão, nunca o thread do servidor.
    try {
        if (OperarTls(
                Ssl, Fd, Parar, [&] { return SSL_accept(Ssl); }, R)) {
            // Em keep-alive, as requisições seguem na mesma conexão até o cliente fechar.
            for (bool Continuar = true; Continuar;) {
                TRequisicaoGravada Req;
                if (!LerRequisicao(Ssl, Fd, Req))
                    break;
                // Raised only once the request has been read in full, so idle kept connections and
                // half-sent requests do not count as open requests.
                Subir(RequisicoesAbertas, MaxRequisicoes);
                {
                    std::lock_guard<std::mutex> G(Trava);
                    // Recorded before the response is chosen, so a generator that queries the
                    // server already finds the current request.
                    Gravadas.push_back(Req);
                }
                TRespostaRoteirizada Resposta;
                try {
                    Resposta = Escolher(Req);
                } catch (...) {
                    // A throwing generator shows up to the client as a 500. Catching here and
                    // around Responder lets execution reach the decrement below, without which the
                    // open count would stay too high.
                    Resposta = TRespostaRoteirizada::Json(500, "{}");
                }
                try {
                    Continuar = Responder(Ssl, Fd, Resposta);
                } catch (...) {
                    Continuar = false;
                }
                --RequisicoesAbertas;
            }
        }
    } catch (...) {
    }
    // SSL_set_fd does not hand over the descriptor, so this frees the session and leaves the
    // socket open for the caller to close.
    SSL_free(Ssl);
    ERR_clear_error();
}

TServidorTeste::TServidorTeste() : TServidorTeste(TOpcoes{}) {}

TServidorTeste::TServidorTeste(TOpcoes Opcoes) : Impl(std::make_unique<TImpl>()) {
    Impl->Opcoes = Opcoes;
    // Has to finish before the thread starts, since Laco uses the listening socket. It also means
    // the port is known and connections can queue as soon as the constructor returns.
    Impl->Preparar();
    Impl->Linha = std::thread([this] { Impl->Laco(); });
}

// The order matters: raise the flag, join the accept thread, which first joins the connection
// threads, and only then release the socket and the context they were using.
TServidorTeste::~TServidorTeste() {
    Impl->Parar.store(true);
    if (Impl->Linha.joinable())
        Impl->Linha.join();
    if (Impl->Escuta >= 0)
        ::close(Impl->Escuta);
    if (Impl->Ctx)
        SSL_CTX_free(Impl->Ctx);
}

int TServidorTeste::Porta() const {
    return Impl->PortaEscuta;
}

std::string TServidorTeste::Endereco() const {
    return "https://127.0.0.1:" + std::to_string(Impl->PortaEscuta);
}

void TServidorTeste::Roteirizar(const std::string& Caminho, TRespostaRoteirizada Resposta) {
    std::lock_guard<std::mutex> G(Impl->Trava);
    Impl->Roteiros[Caminho].push_back(std::move(Resposta));
}

void TServidorTeste::DefinirPadrao(std::function<TRespostaRoteirizada(const TRequisicaoGravada&)> Gerador) {
    std::lock_guard<std::mutex> G(Impl->Trava);
    Impl->Padrao = std::move(Gerador);
}

void TServidorTeste::LimparRoteiros() {
    std::lock_guard<std::mutex> G(Impl->Trava);
    Impl->Roteiros.clear();
    Impl->Padrao = nullptr;
}

void TServidorTeste::DefinirConexao(TConexao Modo) {
    Impl->ModoConexao.store(Modo);
}

int TServidorTeste::ConexoesAceitas() const {
    return Impl->Aceitas.load();
}

int TServidorTeste::MaximoConexoesSimultaneas() const {
    return Impl->MaxConexoes.load();
}

int TServidorTeste::MaximoRequisicoesSimultaneas() const {
    return Impl->MaxRequisicoes.load();
}

int TServidorTeste::RespostasCompletas() const {
    return Impl->Completas.load();
}

void TServidorTeste::ZerarContagens() {
    Impl->Aceitas.store(0);
    Impl->Completas.store(0);
    // The maxima restart from what is open now, not from zero: with two kept connections still
    // alive, the new maximum begins at 2.
    Impl->MaxConexoes.store(Impl->ConexoesAbertas.load());
    Impl->MaxRequisicoes.store(Impl->RequisicoesAbertas.load());
}

// Returns a copy made under the lock, so the test can walk it while connection threads go on
// recording.
std::vector<TRequisicaoGravada> TServidorTeste::Requisicoes() const {
    std::lock_guard<std::mutex> G(Impl->Trava);
    return Impl->Gravadas;
}

std::vector<TRequisicaoGravada> TServidorTeste::RequisicoesPara(const std::string& Caminho) const {
    std::lock_guard<std::mutex> G(Impl->Trava);
    std::vector<TRequisicaoGravada> R;
    // Compares the whole request target, unlike the lookup in Escolher: asking for "/a" does not
    // return a request made to "/a?x=1".
    for (const auto& Req : Impl->Gravadas)
        if (Req.Caminho == Caminho)
            R.push_back(Req);
    return R;
}

void TServidorTeste::LimparRequisicoes() {
    std::lock_guard<std::mutex> G(Impl->Trava);
    Impl->Gravadas.clear();
}
