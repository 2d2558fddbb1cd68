/*
 * Keeps a local certificate authority and a localhost server certificate on disk as PEM files,
 * reusing what still works and reissuing the rest. The authority is settled first because the
 * server certificate is checked against it and signed by its key, so a new authority forces a new
 * server pair. Exceptions from any step end as a false return with the message in Erro.
 */
#include "Certificados.h"

#include "GeracaoCertificados.h"
#include "config/uPlataforma.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

const char* const Organizacao = "Tarvelindaro (demonstração)";

// Texto inteiro do arquivo; vazio quando não existe ou não dá para ler.
std::string LerArquivo(const fs::path& Arquivo) {
    std::ifstream F(Arquivo, std::ios::binary);
    std::ostringstream Texto;
    Texto << F.rdbuf();
    // A failed open leaves F in a failed state, so a missing file yields an empty string instead
    // of an exception.
    return F ? Texto.str() : std::string();
}

// Ainda vale por pelo menos um dia?
bool Vigente(X509* C) {
    // The one-day margin renews early: a certificate with 23 hours left is rejected, one with 25
    // hours left passes.
    std::time_t Amanha = std::time(nullptr) + 86400;
    // X509_cmp_time returns 0 on an unreadable date, so the strict comparisons reject that case
    // too.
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
        // canonical throws if the path does not exist, so it has to follow the creation above.
        Dir = fs::canonical(Dir);
        const fs::path Ca = Dir / "ca.pem", CaChave = Dir / "ca-chave.pem";
        const fs::path Servidor = Dir / "servidor.pem", ServidorChave = Dir / "servidor-chave.pem";

        TCertificado CertCa = LerCertificadoPem(LerArquivo(Ca));
        TChave ChaveCa = LerChavePem(LerArquivo(CaChave));
        bool NovaCa = false;
        // The null tests come first so that the OpenSSL calls only get loaded objects.
        if (!CertCa || !ChaveCa || X509_check_private_key(CertCa.get(), ChaveCa.get()) != 1 ||
            !Vigente(CertCa.get())) {
            ChaveCa = GerarChave();
            TDadosCertificado Dados;
            Dados.Organizacao = Organizacao;
            Dados.NomeComum = "Tarvelindaro Demonstração - Autoridade Certificadora";
            Dados.Autoridade = true;
            Dados.FimSegundos = 10L * 365 * 86400;
            CertCa = EmitirCertificado(ChaveCa.get(), Dados);
            // If the run stops between these two writes, the new key no longer matches the old
            // certificate and the next run issues both again.
            GravarArquivoPrivadoAtomico(CaChave, PemChave(ChaveCa.get()));
            GravarArquivoAtomico(Ca, PemCertificado(CertCa.get()));
            NovaCa = true;
        }
        // Failed reads and checks can leave entries in OpenSSL's per-thread error queue, which
        // later calls could mistake for their own.
        ERR_clear_error();

        TCertificado CertServ = LerCertificadoPem(LerArquivo(Servidor));
        TChave ChaveServ = LerChavePem(LerArquivo(ServidorChave));
        TChave PublicaCa(X509_get_pubkey(CertCa.get()));
        // X509_verify checks only the signature, so dates and names are tested separately. The
        // host and IP checks can return negative values on error, hence the comparison with 1.
        bool Reaproveita = !NovaCa && CertServ && ChaveServ &&
                           X509_check_private_key(CertServ.get(), ChaveServ.get()) == 1 &&
                           X509_verify(CertServ.get(), PublicaCa.get()) == 1 && Vigente(CertServ.get()) &&
                           X509_check_ip_asc(CertServ.get(), "127.0.0.1", 0) == 1 &&
                           X509_check_host(CertServ.get(), "localhost", 0, 0, nullptr) == 1;
        ERR_clear_error();
        if (!Reaproveita) {
            ChaveServ = GerarChave();
            TDadosCertificado Dados;
            Dados.Organizacao = Organizacao;
            Dados.NomeComum = "localhost";
            Dados.NomesAlternativos = "IP:127.0.0.1,DNS:localhost";
            Dados.FimSegundos = 2L * 365 * 86400;
            CertServ = EmitirCertificado(ChaveServ.get(), Dados, CertCa.get(), ChaveCa.get());
            GravarArquivoPrivadoAtomico(ServidorChave, PemChave(ChaveServ.get()));
            GravarArquivoAtomico(Servidor, PemCertificado(CertServ.get()));
        }
        // Chaves reaproveitadas também ficam só para o dono, mesmo que alguém tenha mudado a permissão.
        fs::permissions(CaChave, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        fs::permissions(ServidorChave, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
        // Filled in only after the files and permissions are settled; the authority's key path is
        // not handed out.
        Certificados.ArquivoCA = Ca.string();
        Certificados.ArquivoCertificado = Servidor.string();
        Certificados.ArquivoChave = ServidorChave.string();
        return true;
    } catch (const std::exception& E) {
        Erro = E.what();
        return false;
    }
}
