#include "api/uHttp.h"

#include "ConstrucaoConfig.h"
#include "api/uApiCliente.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace {

std::string CertificadosCAParaTestes;
bool TemCertificadosCAParaTestes = false;
int TempoParaTestesMs = 0;
std::size_t LimiteCorpoParaTestes = 0;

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
struct TLiberaMulti {
    void operator()(CURLM* M) const { curl_multi_cleanup(M); }
};
struct TLiberaLista {
    void operator()(curl_slist* L) const { curl_slist_free_all(L); }
};

void IniciarCurl() {
    static std::once_flag Uma;
    std::call_once(Uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

bool ExecutarHttp(const TPedidoHttp& Pedido, TRespostaHttp& Resposta) {
    Resposta = TRespostaHttp{};
    IniciarCurl();

    std::unique_ptr<CURL, TLiberaEasy> Easy(curl_easy_init());
    std::unique_ptr<CURLM, TLiberaMulti> Multi(curl_multi_init());
    if (!Easy || !Multi)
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
    // Sem CURLOPT_NOSIGNAL: assim o libcurl ignora SIGPIPE durante a troca e um servidor que fecha
    // no meio da escrita não derruba o programa.
    Opcao(CURLOPT_FORBID_REUSE, 1L);
    Opcao(CURLOPT_FRESH_CONNECT, 1L);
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

    if (curl_multi_add_handle(Multi.get(), E) != CURLM_OK)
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
    curl_multi_remove_handle(Multi.get(), E);
    if (!Terminou || Resultado != CURLE_OK || Troca.Estourou) {
        Resposta.Corpo.clear();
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
