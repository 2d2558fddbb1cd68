#include "api/uHttp.h"

#include "ConstrucaoConfig.h"
#include "api/uApiCliente.h"
#include "config/uPlataforma.h"

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

std::string CertificadosCAParaTestes;
bool TemCertificadosCAParaTestes = false;
int TempoParaTestesMs = 0;
std::size_t LimiteCorpoParaTestes = 0;
std::atomic<bool> ReusoConexoes{true};

// Intervalo entre consultas ao multi handle: define a precisão do relógio de ociosidade.
constexpr int PassoConsultaMs = 20;

using TRelogio = std::chrono::steady_clock;

// Estado de uma troca, visto pelos callbacks do libcurl.
struct TTroca {
    std::string* Corpo = nullptr;
    std::size_t Limite = 0;
    bool Estourou = false;
    TRelogio::duration Tempo{};
    TRelogio::time_point UltimaAtividade{};
    curl_off_t Baixados = 0;
    curl_off_t Enviados = 0;

    void Atividade() { UltimaAtividade = TRelogio::now(); }
    bool Ociosa() const { return TRelogio::now() - UltimaAtividade > Tempo; }
};

size_t ReceberCorpo(char* Dados, size_t Tamanho, size_t Quantidade, void* Usuario) {
    auto* T = static_cast<TTroca*>(Usuario);
    const size_t N = Tamanho * Quantidade;
    T->Atividade();
    // Um corpo gigante não pode esgotar a memória: passa do limite, a troca falha.
    if (T->Corpo->size() + N > T->Limite) {
        T->Estourou = true;
        return 0;
    }
    try {
        T->Corpo->append(Dados, N);
    } catch (...) {
        return 0;
    }
    return N;
}

size_t ReceberCabecalho(char*, size_t Tamanho, size_t Quantidade, void* Usuario) {
    static_cast<TTroca*>(Usuario)->Atividade();
    return Tamanho * Quantidade;
}

int Progresso(void* Usuario, curl_off_t, curl_off_t Baixados, curl_off_t, curl_off_t Enviados) {
    auto* T = static_cast<TTroca*>(Usuario);
    if (Baixados != T->Baixados || Enviados != T->Enviados) {
        T->Baixados = Baixados;
        T->Enviados = Enviados;
        T->Atividade();
    }
    return T->Ociosa() ? 1 : 0;
}

// Conexão e TLS prontos: a partir daqui conta a espera pela escrita do pedido e pela resposta.
int ConexaoPronta(void* Usuario, char*, char*, int, int) {
    static_cast<TTroca*>(Usuario)->Atividade();
    return CURL_PREREQFUNC_OK;
}

struct TLiberaEasy {
    void operator()(CURL* E) const { curl_easy_cleanup(E); }
};
struct TLiberaLista {
    void operator()(curl_slist* L) const { curl_slist_free_all(L); }
};

// Conexões do processo inteiro. O share do libcurl guarda as sessões TLS e o DNS, com uma trava por
// tipo de dado. As conexões mantidas ficam no cache de multi handles estacionados: cada chamada toma
// um emprestado só para si e o devolve no fim. O cache de conexões dentro do share não serve aqui: o
// libcurl 7.88 não o protege entre threads simultâneas (ele percorre conexões em uso por outra thread).
// Chamadas seguidas pegam o mesmo multi (o último devolvido) e, com ele, a conexão já aberta.
class TConexoes {
public:
    TConexoes() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        FShare = curl_share_init();
        if (!FShare)
            return;
        bool Ok = curl_share_setopt(FShare, CURLSHOPT_LOCKFUNC, Travar) == CURLSHE_OK &&
                  curl_share_setopt(FShare, CURLSHOPT_UNLOCKFUNC, Destravar) == CURLSHE_OK &&
                  curl_share_setopt(FShare, CURLSHOPT_USERDATA, static_cast<void*>(this)) == CURLSHE_OK &&
                  curl_share_setopt(FShare, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK &&
                  curl_share_setopt(FShare, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK;
        if (!Ok) {
            curl_share_cleanup(FShare);
            FShare = nullptr;
        }
    }
    ~TConexoes() {
        // Na saída, antes de liberar: toda troca ainda em curso noutra thread termina (cada uma acaba no
        // seu próprio tempo) e devolve o seu multi. Só então os estacionados, o share (com as sessões TLS)
        // e o libcurl são liberados, e nada de TLS fica para trás quando o processo acaba.
        std::unique_lock<std::mutex> G(FTravaEstacionados);
        FEncerrando = true;
        const bool Livre = FFimDasTrocas.wait_for(G, EsperaMaximaNaSaida, [this] { return FEmCurso == 0; });
        for (CURLM* M : FEstacionados)
            curl_multi_cleanup(M);
        FEstacionados.clear();
        // Uma troca presa além da espera fica com o que usa: vazar é melhor que liberar em uso.
        if (Livre && FShare && curl_share_cleanup(FShare) == CURLSHE_OK)
            curl_global_cleanup();
    }
    TConexoes(const TConexoes&) = delete;
    TConexoes& operator=(const TConexoes&) = delete;

    CURLSH* Share() const { return FShare; }

    // Uma troca começa (falso: o processo está saindo e nenhuma começa mais) e termina.
    bool Comecar() {
        std::lock_guard<std::mutex> G(FTravaEstacionados);
        if (FEncerrando)
            return false;
        ++FEmCurso;
        return true;
    }
    void Terminar() {
        {
            std::lock_guard<std::mutex> G(FTravaEstacionados);
            --FEmCurso;
        }
        FFimDasTrocas.notify_all();
    }

    CURLM* Tomar() {
        {
            std::lock_guard<std::mutex> G(FTravaEstacionados);
            if (!FEstacionados.empty()) {
                CURLM* M = FEstacionados.back();
                FEstacionados.pop_back();
                return M;
            }
        }
        CURLM* M = curl_multi_init();
        if (M)
            curl_multi_setopt(M, CURLMOPT_MAXCONNECTS, MaxConexoesPorMulti);
        return M;
    }

    void Devolver(CURLM* M) {
        {
            std::lock_guard<std::mutex> G(FTravaEstacionados);
            if (FEstacionados.size() < MaxEstacionados) {
                FEstacionados.push_back(M);
                return;
            }
        }
        curl_multi_cleanup(M);
    }

private:
    // Mais que as chamadas simultâneas que as janelas fazem; os excedentes fecham ao voltar.
    static constexpr std::size_t MaxEstacionados = 8;
    static constexpr long MaxConexoesPorMulti = 4;
    // Mais que o maior tempo de uma troca parada (o relógio de ociosidade de uma consulta).
    static constexpr std::chrono::milliseconds EsperaMaximaNaSaida{TempoConsultaMs + 5000};

    static void Travar(CURL*, curl_lock_data Dado, curl_lock_access, void* Usuario) {
        static_cast<TConexoes*>(Usuario)->Trava(Dado).lock();
    }
    static void Destravar(CURL*, curl_lock_data Dado, void* Usuario) {
        static_cast<TConexoes*>(Usuario)->Trava(Dado).unlock();
    }
    std::mutex& Trava(curl_lock_data Dado) {
        const auto I = static_cast<std::size_t>(Dado);
        return FTravas[I < FTravas.size() ? I : 0];
    }

    CURLSH* FShare = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> FTravas;
    std::mutex FTravaEstacionados;
    std::condition_variable FFimDasTrocas;
    std::vector<CURLM*> FEstacionados;
    int FEmCurso = 0;
    bool FEncerrando = false;
};

TConexoes& Conexoes();

// Marca uma troca em curso do começo (antes do primeiro handle) ao fim (depois de soltar o último).
class TTrocaEmCurso {
public:
    TTrocaEmCurso() : FComecou(Conexoes().Comecar()) {}
    ~TTrocaEmCurso() {
        if (FComecou)
            Conexoes().Terminar();
    }
    TTrocaEmCurso(const TTrocaEmCurso&) = delete;
    TTrocaEmCurso& operator=(const TTrocaEmCurso&) = delete;
    bool Comecou() const { return FComecou; }

private:
    bool FComecou;
};

TConexoes& Conexoes() {
    // Criado na primeira troca (de qualquer thread) e liberado na saída do programa.
    static TConexoes C;
    return C;
}

void IniciarCurl() {
    static std::once_flag Uma;
    std::call_once(Uma, [] {
        // Com CURLOPT_NOSIGNAL o libcurl não mexe em sinais: SIGPIPE é ignorado aqui, uma vez.
        IgnorarSinalPipe();
        Conexoes();
    });
}

// Um multi só desta troca: emprestado do estacionamento (reuso ligado) ou novo e descartado no fim.
class TMultiDaTroca {
public:
    explicit TMultiDaTroca(bool Reusar) : FReusar(Reusar) {
        FMulti = Reusar ? Conexoes().Tomar() : curl_multi_init();
    }
    ~TMultiDaTroca() {
        if (!FMulti)
            return;
        if (FEasy)
            curl_multi_remove_handle(FMulti, FEasy);
        if (FReusar)
            Conexoes().Devolver(FMulti);
        else
            curl_multi_cleanup(FMulti);
    }
    TMultiDaTroca(const TMultiDaTroca&) = delete;
    TMultiDaTroca& operator=(const TMultiDaTroca&) = delete;

    CURLM* get() const { return FMulti; }
    bool Acrescentar(CURL* E) {
        if (curl_multi_add_handle(FMulti, E) != CURLM_OK)
            return false;
        FEasy = E;
        return true;
    }
    // Tira o easy antes de ler o resultado: a conexão volta ao cache (ou fecha, se a troca falhou).
    void Retirar() {
        if (FEasy)
            curl_multi_remove_handle(FMulti, FEasy);
        FEasy = nullptr;
    }

private:
    bool FReusar;
    CURLM* FMulti = nullptr;
    CURL* FEasy = nullptr;
};

} // namespace

std::string CertificadosCA() {
    return TemCertificadosCAParaTestes ? CertificadosCAParaTestes : std::string(TARVELINDARO_CERTIFICADOS_CA);
}

std::size_t LimiteCorpoEmUso() {
    return LimiteCorpoParaTestes ? LimiteCorpoParaTestes : LimiteCorpoResposta;
}

int TempoEfetivoMs(int TempoMs) {
    return TempoParaTestesMs > 0 ? TempoParaTestesMs : TempoMs;
}

void DefinirCertificadosCAParaTestes(const std::string& ArquivoPem) {
    CertificadosCAParaTestes = ArquivoPem;
    TemCertificadosCAParaTestes = !ArquivoPem.empty();
}

void DefinirTempoParaTestes(int Milissegundos) {
    TempoParaTestesMs = Milissegundos > 0 ? Milissegundos : 0;
}

void DefinirLimiteCorpoParaTestes(std::size_t Bytes) {
    LimiteCorpoParaTestes = Bytes;
}

void DefinirReusoConexoesParaTestes(bool Ligado) {
    ReusoConexoes = Ligado;
}

void PrepararConexoes() {
    IniciarCurl();
}

bool FalhaSemConexao(int CodigoCurl) {
    switch (static_cast<CURLcode>(CodigoCurl)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return true;
    default:
        return false;
    }
}

bool ExecutarHttp(const TPedidoHttp& Pedido, TRespostaHttp& Resposta) {
    Resposta = TRespostaHttp{};
    IniciarCurl();
    // Declarada antes dos handles: só termina depois que o easy e o multi desta troca foram soltos.
    const TTrocaEmCurso EmCurso;
    if (!EmCurso.Comecou())
        return false;

    const bool Reusar = ReusoConexoes.load();
    // O easy é declarado antes do multi: o multi o solta (e volta ao estacionamento) antes da limpeza.
    std::unique_ptr<CURL, TLiberaEasy> Easy(curl_easy_init());
    TMultiDaTroca Multi(Reusar);
    if (!Easy || !Multi.get())
        return false;
    CURL* E = Easy.get();

    std::unique_ptr<curl_slist, TLiberaLista> Lista;
    for (const std::string& C : Pedido.Cabecalhos) {
        curl_slist* Nova = curl_slist_append(Lista.get(), C.c_str());
        if (!Nova)
            return false;
        Lista.release();
        Lista.reset(Nova);
    }
    // Cabeçalhos vazios tiram os que o libcurl poria sozinho ("Accept: */*", "Expect: 100-continue").
    for (const char* Vazio : {"Accept:", "Expect:"}) {
        bool JaTem = false;
        const std::string Nome(Vazio, std::char_traits<char>::length(Vazio) - 1);
        for (const std::string& C : Pedido.Cabecalhos)
            if (C.compare(0, Nome.size() + 1, Nome + ":") == 0)
                JaTem = true;
        if (JaTem)
            continue;
        curl_slist* Nova = curl_slist_append(Lista.get(), Vazio);
        if (!Nova)
            return false;
        Lista.release();
        Lista.reset(Nova);
    }

    TTroca Troca;
    Troca.Corpo = &Resposta.Corpo;
    Troca.Limite = LimiteCorpoEmUso();
    Troca.Tempo = std::chrono::milliseconds(Pedido.TempoMs);
    Troca.Atividade();

    bool Ok = true;
    auto Opcao = [&](CURLoption O, auto Valor) {
        if (curl_easy_setopt(E, O, Valor) != CURLE_OK)
            Ok = false;
    };
    Opcao(CURLOPT_URL, Pedido.Url.c_str());
    Opcao(CURLOPT_PROTOCOLS_STR, "https");
    Opcao(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    Opcao(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Trocas rodam em threads de trabalho: o libcurl não pode usar sinais (SIGPIPE já é ignorado).
    Opcao(CURLOPT_NOSIGNAL, 1L);
    if (Reusar && Conexoes().Share()) {
        Opcao(CURLOPT_SHARE, Conexoes().Share());
    } else {
        Opcao(CURLOPT_FORBID_REUSE, 1L);
        Opcao(CURLOPT_FRESH_CONNECT, 1L);
    }
    if (Pedido.Post) {
        Opcao(CURLOPT_POST, 1L);
        Opcao(CURLOPT_POSTFIELDS, Pedido.Corpo.data());
        Opcao(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Pedido.Corpo.size()));
    } else {
        Opcao(CURLOPT_HTTPGET, 1L);
    }
    Opcao(CURLOPT_HTTPHEADER, Lista.get());
    Opcao(CURLOPT_FOLLOWLOCATION, Pedido.SeguirRedirecionamentos ? 1L : 0L);
    Opcao(CURLOPT_MAXREDIRS, Pedido.SeguirRedirecionamentos ? MaxRedirecionamentos : 0L);
    Opcao(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Pedido.TempoMs));
    Opcao(CURLOPT_SSL_VERIFYPEER, 1L);
    Opcao(CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string Ca = CertificadosCA();
    if (!Ca.empty())
        Opcao(CURLOPT_CAINFO, Ca.c_str());
    Opcao(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Troca.Limite));
    Opcao(CURLOPT_WRITEFUNCTION, ReceberCorpo);
    Opcao(CURLOPT_WRITEDATA, static_cast<void*>(&Troca));
    Opcao(CURLOPT_HEADERFUNCTION, ReceberCabecalho);
    Opcao(CURLOPT_HEADERDATA, static_cast<void*>(&Troca));
    Opcao(CURLOPT_NOPROGRESS, 0L);
    Opcao(CURLOPT_XFERINFOFUNCTION, Progresso);
    Opcao(CURLOPT_XFERINFODATA, static_cast<void*>(&Troca));
    Opcao(CURLOPT_PREREQFUNCTION, ConexaoPronta);
    Opcao(CURLOPT_PREREQDATA, static_cast<void*>(&Troca));
    if (!Ok)
        return false;

    if (!Multi.Acrescentar(E))
        return false;
    CURLcode Resultado = CURLE_OK;
    bool Terminou = false;
    for (;;) {
        int Ativos = 0;
        if (curl_multi_perform(Multi.get(), &Ativos) != CURLM_OK)
            break;
        int Restam = 0;
        while (CURLMsg* Msg = curl_multi_info_read(Multi.get(), &Restam)) {
            if (Msg->msg == CURLMSG_DONE && Msg->easy_handle == E) {
                Resultado = Msg->data.result;
                Terminou = true;
            }
        }
        if (Terminou || Ativos == 0)
            break;
        // O relógio também é conferido aqui: o libcurl só chama o progresso quando é servido.
        if (Troca.Ociosa())
            break;
        if (curl_multi_poll(Multi.get(), nullptr, 0, PassoConsultaMs, nullptr) != CURLM_OK)
            break;
    }
    Multi.Retirar();
    if (!Terminou || Resultado != CURLE_OK || Troca.Estourou) {
        Resposta.Corpo.clear();
        // O relógio de ociosidade corta a troca pelo progresso (ABORTED_BY_CALLBACK) ou por aqui (sem fim):
        // os dois são tempo esgotado.
        Resposta.SemConexao = !Troca.Estourou && (!Terminou || Resultado == CURLE_ABORTED_BY_CALLBACK ||
                                                  FalhaSemConexao(Resultado));
        return false;
    }
    long Status = 0;
    if (curl_easy_getinfo(E, CURLINFO_RESPONSE_CODE, &Status) != CURLE_OK || Status <= 0) {
        Resposta.Corpo.clear();
        return false;
    }
    Resposta.Status = Status;
    return true;
}
