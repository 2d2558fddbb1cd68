/*
 * Builds P-256 keys and X.509 v3 certificates with OpenSSL and moves both to and from PEM text
 * held in memory. A chain starts with a self-signed authority, whose certificate and key are then
 * passed as issuer to EmitirCertificado for each server certificate. Generation and writing errors
 * go through Falhar, which throws, while unreadable PEM gives a null pointer that the caller must
 * check.
 */
#include "GeracaoCertificados.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace {

struct TLiberaBio {
    void operator()(BIO* P) const { BIO_free(P); }
};
using TBio = std::unique_ptr<BIO, TLiberaBio>;

// Reports the oldest queued OpenSSL error, then empties the queue so leftovers don't surface in a
// later, unrelated failure. With nothing queued the message is just Onde.
[[noreturn]] void Falhar(const std::string& Onde) {
    const unsigned long Codigo = ERR_get_error();
    char Texto[256] = "";
    if (Codigo)
        ERR_error_string_n(Codigo, Texto, sizeof Texto);
    ERR_clear_error();
    throw std::runtime_error(Onde + (Codigo ? std::string(": ") + Texto : std::string()));
}

void Extensao(X509* Certificado, X509* Emissor, int Nid, const char* Valor) {
    X509V3_CTX Ctx;
    X509V3_set_ctx_nodb(&Ctx);
    // The context needs both certificates: "hash" reads the subject's public key and
    // "keyid:always" reads the issuer's key identifier.
    X509V3_set_ctx(&Ctx, Emissor, Certificado, nullptr, nullptr, 0);
    X509_EXTENSION* Ext = X509V3_EXT_conf_nid(nullptr, &Ctx, Nid, Valor);
    if (!Ext)
        Falhar("extensão do certificado");
    const int Ok = X509_add_ext(Certificado, Ext, -1);
    // X509_add_ext stores a copy, so Ext is freed here whether or not adding it worked, before
    // Falhar can throw.
    X509_EXTENSION_free(Ext);
    if (Ok != 1)
        Falhar("extensão do certificado");
}

void NomeDoCertificado(X509_NAME* Nome, const char* Campo, const std::string& Valor) {
    if (X509_NAME_add_entry_by_txt(Nome, Campo, MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(Valor.c_str()), -1, -1, 0) != 1)
        Falhar("nome do certificado");
}

std::string TextoDoBio(BIO* Bio) {
    char* Dados = nullptr;
    // The pointer belongs to the BIO, so the bytes are copied out before the caller's TBio is
    // destroyed.
    const long Tamanho = BIO_get_mem_data(Bio, &Dados);
    return std::string(Dados, static_cast<std::size_t>(Tamanho));
}

TBio BioDoTexto(const std::string& Texto) {
    // The BIO reads Texto in place without copying, so the string must outlive it.
    TBio Bio(BIO_new_mem_buf(Texto.data(), static_cast<int>(Texto.size())));
    if (!Bio)
        Falhar("memória para o PEM");
    return Bio;
}

} // namespace

TChave GerarChave() {
    TChave K(EVP_EC_gen("P-256"));
    if (!K)
        Falhar("geração da chave");
    return K;
}

TCertificado EmitirCertificado(EVP_PKEY* Chave, const TDadosCertificado& Dados, X509* Emissor,
                               EVP_PKEY* ChaveEmissor) {
    TCertificado C(X509_new());
    if (!C)
        Falhar("certificado");
    // The version field counts from zero: 2 means v3, which extensions require.
    X509_set_version(C.get(), 2);
    // Número de série aleatório e positivo: dois certificados nunca se confundem num cliente.
    unsigned char Serie[16];
    if (RAND_bytes(Serie, sizeof Serie) != 1)
        Falhar("número de série");
    // Clearing the top bit keeps the sign positive: a first byte of 0xFF becomes 0x7F, leaving 127
    // random bits.
    Serie[0] &= 0x7F;
    BIGNUM* Bn = BN_bin2bn(Serie, sizeof Serie, nullptr);
    const bool SerieOk = Bn && BN_to_ASN1_INTEGER(Bn, X509_get_serialNumber(C.get()));
    BN_free(Bn);
    if (!SerieOk)
        Falhar("número de série");
    X509_gmtime_adj(X509_getm_notBefore(C.get()), Dados.InicioSegundos);
    X509_gmtime_adj(X509_getm_notAfter(C.get()), Dados.FimSegundos);
    if (X509_set_pubkey(C.get(), Chave) != 1)
        Falhar("chave pública do certificado");
    X509_NAME* Nome = X509_get_subject_name(C.get());
    NomeDoCertificado(Nome, "O", Dados.Organizacao);
    NomeDoCertificado(Nome, "CN", Dados.NomeComum);
    // The subject must be complete by now, because a self-signed certificate copies it as its own
    // issuer name.
    X509* Assinante = Emissor ? Emissor : C.get();
    X509_set_issuer_name(C.get(), X509_get_subject_name(Assinante));
    if (Dados.Autoridade) {
        Extensao(C.get(), Assinante, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        Extensao(C.get(), Assinante, NID_key_usage, "critical,keyCertSign,cRLSign");
        Extensao(C.get(), Assinante, NID_subject_key_identifier, "hash");
    } else {
        Extensao(C.get(), Assinante, NID_basic_constraints, "critical,CA:FALSE");
        Extensao(C.get(), Assinante, NID_key_usage, "critical,digitalSignature");
        Extensao(C.get(), Assinante, NID_ext_key_usage, "serverAuth");
        Extensao(C.get(), Assinante, NID_subject_alt_name, Dados.NomesAlternativos.c_str());
        Extensao(C.get(), Assinante, NID_subject_key_identifier, "hash");
        // This copies the issuer's subject key identifier and fails if there is none; when
        // self-signed, that is the one added just above.
        Extensao(C.get(), Assinante, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last because the signature covers every field set before it. Success returns
    // the signature's length, hence the test for <= 0.
    if (X509_sign(C.get(), ChaveEmissor ? ChaveEmissor : Chave, EVP_sha256()) <= 0)
        Falhar("assinatura do certificado");
    return C;
}

std::string PemCertificado(X509* Certificado) {
    TBio Bio(BIO_new(BIO_s_mem()));
    if (!Bio || PEM_write_bio_X509(Bio.get(), Certificado) != 1)
        Falhar("PEM do certificado");
    return TextoDoBio(Bio.get());
}

std::string PemChave(EVP_PKEY* Chave) {
    TBio Bio(BIO_new(BIO_s_mem()));
    // With no cipher or passphrase given, the PEM holds the key unencrypted.
    if (!Bio || PEM_write_bio_PrivateKey(Bio.get(), Chave, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        Falhar("PEM da chave");
    return TextoDoBio(Bio.get());
}

TCertificado LerCertificadoPem(const std::string& Pem) {
    TBio Bio = BioDoTexto(Pem);
    TCertificado C(PEM_read_bio_X509(Bio.get(), nullptr, nullptr, nullptr));
    // A failed parse leaves errors queued; clearing them keeps Falhar from blaming a later
    // operation for this text.
    ERR_clear_error();
    return C;
}

TChave LerChavePem(const std::string& Pem) {
    TBio Bio = BioDoTexto(Pem);
    TChave K(PEM_read_bio_PrivateKey(Bio.get(), nullptr, nullptr, nullptr));
    ERR_clear_error();
    return K;
}
