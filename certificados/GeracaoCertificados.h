#pragma once
// Chaves EC P-256 e certificados X.509 gerados em código: a autoridade e o certificado de servidor do
// serviço de demonstração e os dos servidores de teste. Falhas lançam std::runtime_error com o motivo.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

struct TLiberaChave {
    void operator()(EVP_PKEY* P) const { EVP_PKEY_free(P); }
};
struct TLiberaX509 {
    void operator()(X509* P) const { X509_free(P); }
};
using TChave = std::unique_ptr<EVP_PKEY, TLiberaChave>;
using TCertificado = std::unique_ptr<X509, TLiberaX509>;

// O que muda de um certificado para outro.
struct TDadosCertificado {
    std::string Organizacao;
    std::string NomeComum;
    bool Autoridade = false;       // autoridade (assina só certificados finais) ou certificado de servidor
    std::string NomesAlternativos; // só servidor: p.ex. "IP:127.0.0.1,DNS:localhost"
    long InicioSegundos = -3600;   // validade relativa a agora; negativo é no passado
    long FimSegundos = 86400;
};

TChave GerarChave();

// Autoassinado quando Emissor é nulo; senão assinado pela ChaveEmissor.
TCertificado EmitirCertificado(EVP_PKEY* Chave, const TDadosCertificado& Dados, X509* Emissor = nullptr,
                               EVP_PKEY* ChaveEmissor = nullptr);

// PEM em memória, nos dois sentidos; a leitura devolve nulo quando o texto não serve.
std::string PemCertificado(X509* Certificado);
std::string PemChave(EVP_PKEY* Chave);
TCertificado LerCertificadoPem(const std::string& Pem);
TChave LerChavePem(const std::string& Pem);
