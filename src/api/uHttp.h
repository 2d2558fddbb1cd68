#pragma once
// Camada HTTP do cliente: uma troca HTTPS por chamada, sobre libcurl, com um relógio de ociosidade
// que limita cada leitura e cada escrita ao tempo dado.

#include <cstddef>
#include <string>
#include <vector>

struct TPedidoHttp {
    bool Post = true; // POST com Corpo; falso: GET sem corpo
    std::string Url;
    std::vector<std::string> Cabecalhos; // "Nome: valor", nesta ordem
    std::string Corpo;
    int TempoMs = 0;                      // espera máxima de cada leitura/escrita e da conexão
    bool SeguirRedirecionamentos = false; // só https, no máximo MaxRedirecionamentos
};

struct TRespostaHttp {
    long Status = 0;
    std::string Corpo;
    // Na falha: verdadeiro quando o serviço não pôde ser alcançado (nome, conexão, TLS, tempo esgotado,
    // conexão caída no meio); falso quando algo chegou mas não serve (corpo acima do limite, redirecionamento
    // proibido) ou o pedido nem saiu.
    bool SemConexao = false;
};

inline constexpr long MaxRedirecionamentos = 5;

// Verdadeiro quando veio uma resposta HTTP completa (qualquer status). Falso em qualquer falha de
// transporte: nome não resolvido, recusa, TLS não verificado, tempo esgotado, conexão cortada, corpo
// acima do limite. O texto do erro não sai daqui: os chamadores mostram os seus.
bool ExecutarHttp(const TPedidoHttp& Pedido, TRespostaHttp& Resposta);

// Cria as conexões do processo (e inicia o libcurl) se ainda não existem. Quem for liberado na saída antes
// delas chama isto antes de se criar.
void PrepararConexoes();

// Classifica o código de erro do libcurl: verdadeiro para as falhas de alcançar o serviço.
bool FalhaSemConexao(int CodigoCurl);

// Arquivo PEM de autoridades extras em uso (vazio: só as do sistema).
std::string CertificadosCA();
// Limite do corpo em uso (o da construção, salvo troca por teste).
std::size_t LimiteCorpoEmUso();
// Tempo efetivo: o dado, salvo encurtamento por teste.
int TempoEfetivoMs(int TempoMs);
