#pragma once
// Rotas HTTP do serviço de demonstração: login, consultas do catálogo, imagens e páginas web.

#include "catalogo/Busca.h"
#include "catalogo/FonteCatalogo.h"

#include <httplib.h>

#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

struct TConfiguracaoServico {
    std::string Email = "demo@tarvelindaro.com.br";
    std::string Senha = "demo1234";
    std::string VersaoMinima = "1.0.0";
    std::string Endereco = "127.0.0.1";
    int Porta = 8443; // a porta real, depois de ligar o soquete
};

// Sessões abertas pelo login. Guarda só o resumo SHA-256 de cada token, nunca o token.
class TSessoes {
public:
    std::string NovoToken();
    bool Valido(std::string_view Token) const;

private:
    mutable std::mutex FTrava;
    std::set<std::string> FResumos;
    std::deque<std::string> FOrdem; // para descartar as mais antigas acima do limite
};

// Compara versões "a.b.c" parte a parte, como números: Resultado negativo, zero ou positivo.
// Falso quando alguma das duas não é uma versão (partes só de dígitos, separadas por ponto).
bool CompararVersoes(std::string_view A, std::string_view B, int& Resultado);

void RegistrarRotas(httplib::Server& Servidor, const TFonteCatalogo& Catalogo, TSessoes& Sessoes,
                    const TConfiguracaoServico& Config);
