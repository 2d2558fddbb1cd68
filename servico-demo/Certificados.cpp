#include "Certificados.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct TLiberaChave {
    void operator()(EVP_PKEY* P) const { EVP_PKEY_free(P); }
};
struct TLiberaX509 {
    void operator()(X509* P) const { X509_free(P); }
};
using TChave = std::unique_ptr<EVP_PKEY, TLiberaChave>;
using TX509 = std::unique_ptr<X509, TLiberaX509>;

[[noreturn]] void Falhar(const std::string& Onde) {
    unsigned long Codigo = ERR_get_error();
    char Texto[256] = "";
    if (Codigo)
        ERR_error_string_n(Codigo, Texto, sizeof Texto);
    ERR_clear_error();
    throw std::runtime_error(Onde + (Codigo ? std::string(": ") + Texto : std::string()));
}

TChave NovaChave() {
    TChave K(EVP_EC_gen("P-256"));
    if (!K)
        Falhar("geração da chave");
    return K;
}

void Extensao(X509* Certificado, X509* Emissor, int Nid, const char* Valor) {
    X509V3_CTX Ctx;
    X509V3_set_ctx_nodb(&Ctx);
    X509V3_set_ctx(&Ctx, Emissor, Certificado, nullptr, nullptr, 0);
    X509_EXTENSION* Ext = X509V3_EXT_conf_nid(nullptr, &Ctx, Nid, Valor);
    if (!Ext)
        Falhar("extensão do certificado");
    X509_add_ext(Certificado, Ext, -1);
    X509_EXTENSION_free(Ext);
}

TX509 NovoCertificado(EVP_PKEY* Chave, const char* Nome, long SegundosValidade) {
    TX509 C(X509_new());
    if (!C)
        Falhar("certificado");
    X509_set_version(C.get(), 2);
    // Número de série aleatório e positivo.
    unsigned char Serie[16];
    if (RAND_bytes(Serie, sizeof Serie) != 1)
        Falhar("número de série");
    Serie[0] &= 0x7F;
    BIGNUM* Bn = BN_bin2bn(Serie, sizeof Serie, nullptr);
    BN_to_ASN1_INTEGER(Bn, X509_get_serialNumber(C.get()));
    BN_free(Bn);
    X509_gmtime_adj(X509_getm_notBefore(C.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(C.get()), SegundosValidade);
    X509_set_pubkey(C.get(), Chave);
    X509_NAME* N = X509_get_subject_name(C.get());
    X509_NAME_add_entry_by_txt(N, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Tarvelindaro (demonstração)"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(N, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(Nome), -1, -1,
                               0);
    return C;
}

// Grava por arquivo temporário e troca de nome: nunca fica um PEM pela metade.
template <class Escrever> void GravarPem(const fs::path& Destino, mode_t Permissao, Escrever&& Escreve) {
    fs::path Temporario = Destino;
    Temporario += ".tmp";
    ::unlink(Temporario.c_str());
    int Fd = ::open(Temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Permissao);
    if (Fd < 0)
        throw std::runtime_error("não foi possível criar " + Temporario.string());
    ::fchmod(Fd, Permissao);
    FILE* F = ::fdopen(Fd, "w");
    if (!F) {
        ::close(Fd);
        throw std::runtime_error("não foi possível abrir " + Temporario.string());
    }
    bool Ok = Escreve(F) == 1;
    Ok = (std::fflush(F) == 0) && Ok;
    Ok = (::fsync(::fileno(F)) == 0) && Ok;
    Ok = (std::fclose(F) == 0) && Ok;
    if (!Ok || std::rename(Temporario.c_str(), Destino.c_str()) != 0) {
        ::unlink(Temporario.c_str());
        throw std::runtime_error("não foi possível gravar " + Destino.string());
    }
}

void GravarChave(const fs::path& Destino, EVP_PKEY* Chave) {
    GravarPem(Destino, 0600,
              [&](FILE* F) { return PEM_write_PrivateKey(F, Chave, nullptr, nullptr, 0, nullptr, nullptr); });
}

void GravarCertificado(const fs::path& Destino, X509* C) {
    GravarPem(Destino, 0644, [&](FILE* F) { return PEM_write_X509(F, C); });
}

TChave LerChave(const fs::path& Arquivo) {
    FILE* F = std::fopen(Arquivo.c_str(), "r");
    if (!F)
        return nullptr;
    TChave K(PEM_read_PrivateKey(F, nullptr, nullptr, nullptr));
    std::fclose(F);
    ERR_clear_error();
    return K;
}

TX509 LerCertificado(const fs::path& Arquivo) {
    FILE* F = std::fopen(Arquivo.c_str(), "r");
    if (!F)
        return nullptr;
    TX509 C(PEM_read_X509(F, nullptr, nullptr, nullptr));
    std::fclose(F);
    ERR_clear_error();
    return C;
}

// Ainda vale por pelo menos um dia?
bool Vigente(X509* C) {
    std::time_t Amanha = std::time(nullptr) + 86400;
    return X509_cmp_time(X509_get0_notAfter(C), &Amanha) > 0 &&
           X509_cmp_current_time(X509_get0_notBefore(C)) < 0;
}

} // namespace

bool PrepararCertificados(const std::string& Pasta, TCertificados& Certificados, std::string& Erro) {
    try {
        fs::path Dir = fs::absolute(Pasta);
        if (!fs::exists(Dir)) {
            fs::create_directories(Dir);
            fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::replace);
        }
        Dir = fs::canonical(Dir);
        const fs::path Ca = Dir / "ca.pem", CaChave = Dir / "ca-chave.pem";
        const fs::path Servidor = Dir / "servidor.pem", ServidorChave = Dir / "servidor-chave.pem";

        TX509 CertCa = LerCertificado(Ca);
        TChave ChaveCa = LerChave(CaChave);
        bool NovaCa = false;
        if (!CertCa || !ChaveCa || X509_check_private_key(CertCa.get(), ChaveCa.get()) != 1 ||
            !Vigente(CertCa.get())) {
            ChaveCa = NovaChave();
            CertCa = NovoCertificado(ChaveCa.get(), "Tarvelindaro Demonstração - Autoridade Certificadora",
                                     10L * 365 * 86400);
            X509_set_issuer_name(CertCa.get(), X509_get_subject_name(CertCa.get()));
            Extensao(CertCa.get(), CertCa.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
            Extensao(CertCa.get(), CertCa.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
            Extensao(CertCa.get(), CertCa.get(), NID_subject_key_identifier, "hash");
            if (X509_sign(CertCa.get(), ChaveCa.get(), EVP_sha256()) <= 0)
                Falhar("assinatura da autoridade");
            GravarChave(CaChave, ChaveCa.get());
            GravarCertificado(Ca, CertCa.get());
            NovaCa = true;
        }
        ERR_clear_error();

        TX509 CertServ = LerCertificado(Servidor);
        TChave ChaveServ = LerChave(ServidorChave);
        TChave PublicaCa(X509_get_pubkey(CertCa.get()));
        bool Reaproveita = !NovaCa && CertServ && ChaveServ &&
                           X509_check_private_key(CertServ.get(), ChaveServ.get()) == 1 &&
                           X509_verify(CertServ.get(), PublicaCa.get()) == 1 && Vigente(CertServ.get()) &&
                           X509_check_ip_asc(CertServ.get(), "127.0.0.1", 0) == 1 &&
                           X509_check_host(CertServ.get(), "localhost", 0, 0, nullptr) == 1;
        ERR_clear_error();
        if (!Reaproveita) {
            ChaveServ = NovaChave();
            CertServ = NovoCertificado(ChaveServ.get(), "localhost", 2L * 365 * 86400);
            X509_set_issuer_name(CertServ.get(), X509_get_subject_name(CertCa.get()));
            Extensao(CertServ.get(), CertCa.get(), NID_basic_constraints, "critical,CA:FALSE");
            Extensao(CertServ.get(), CertCa.get(), NID_key_usage,
                     "critical,digitalSignature,keyEncipherment");
            Extensao(CertServ.get(), CertCa.get(), NID_ext_key_usage, "serverAuth");
            Extensao(CertServ.get(), CertCa.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
            Extensao(CertServ.get(), CertCa.get(), NID_subject_key_identifier, "hash");
            Extensao(CertServ.get(), CertCa.get(), NID_authority_key_identifier, "keyid:always");
            if (X509_sign(CertServ.get(), ChaveCa.get(), EVP_sha256()) <= 0)
                Falhar("assinatura do certificado do servidor");
            GravarChave(ServidorChave, ChaveServ.get());
            GravarCertificado(Servidor, CertServ.get());
        }
        // Chaves reaproveitadas também ficam só para o dono, mesmo que alguém tenha mudado a permissão.
        fs::permissions(CaChave, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        fs::permissions(ServidorChave, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
        Certificados.ArquivoCA = Ca.string();
        Certificados.ArquivoCertificado = Servidor.string();
        Certificados.ArquivoChave = ServidorChave.string();
        return true;
    } catch (const std::exception& E) {
        Erro = E.what();
        return false;
    }
}
