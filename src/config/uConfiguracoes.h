#pragma once
// Preferências do usuário e seu arquivo INI (o mesmo arquivo guarda a seção do login).

#include <cstdint>
#include <string>

struct TConfiguracoes {
    std::string Estado = "BR";
    int32_t ResultadosPorPagina = 20;
    std::string Regime = "DESONERADO";
    std::string Referencia = "AUTOMATICA";
    std::string AbaInicial = "INSUMOS";
    bool CarregarInsumosAoIniciar = true;
    bool ConfirmarAoSair = false;
};

// Nome da aplicação: o nome do executável sem extensão.
std::string NomeAplicacao();
// Pasta por usuário: %LOCALAPPDATA% no Windows; $XDG_CONFIG_HOME ou ~/.config nos demais.
std::string PastaUsuario();
// <pasta do usuário>/<aplicação>/<aplicação>.cfg
std::string ArquivoConfiguracoes();

TConfiguracoes CarregarConfiguracoes();
// Grava as sete chaves; lança std::runtime_error (com o texto do erro) quando não consegue gravar.
void SalvarConfiguracoes(const TConfiguracoes& Config);

// Seção "Cache": limite de tamanho do cache local e validade das respostas guardadas para o trabalho em
// massa (0 hora = sempre perguntar ao serviço). Ausente ou inválido dá o padrão.
struct TPreferenciasCache {
    int32_t LimiteMB = 256;
    int32_t ValidadeHoras = 24;
};
TPreferenciasCache CarregarPreferenciasCache();
// Grava as duas chaves, mantendo o resto do arquivo; lança no erro.
void SalvarPreferenciasCache(const TPreferenciasCache& Preferencias);

// Seção "Login" (janela de login).
struct TLoginLembrado {
    std::string Email;
    bool LembrarEmail = false;
};
TLoginLembrado CarregarLoginLembrado();
// Marcado: grava "Email" e LembrarEmail=1; desmarcado: apaga "Email" e grava LembrarEmail=0. Lança no erro.
void SalvarLoginLembrado(bool Lembrar, const std::string& Email);
