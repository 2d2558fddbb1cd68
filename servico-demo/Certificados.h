#pragma once
// Autoridade certificadora própria do serviço de demonstração e o certificado do servidor
// para 127.0.0.1 e localhost, criados na pasta de estado no primeiro início e reaproveitados depois.

#include <string>

struct TCertificados {
    std::string ArquivoCA;          // caminho absoluto de ca.pem
    std::string ArquivoCertificado; // servidor.pem
    std::string ArquivoChave;       // servidor-chave.pem
};

// Verdadeiro com os caminhos prontos; falso com o motivo em Erro.
bool PrepararCertificados(const std::string& Pasta, TCertificados& Certificados, std::string& Erro);
