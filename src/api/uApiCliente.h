#pragma once
// Cliente da API do serviço: uma chamada bloqueante por operação, sobre libcurl.
// As operações nunca lançam: devolvem um indicador e, na falha, um texto pronto para mostrar.

#include "app/uDominio.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct TSessao {
    std::string Token;
    std::string Email;
};
extern TSessao Sessao;

// Versão do programa enviada no login e no User-Agent.
extern const char* const VersaoPrograma; // "1.1.1"

// Endereço-base (https://host, sem barra final) em uso: o da construção, salvo troca por teste.
std::string EnderecoServico();

bool AutenticarUsuario(const std::string& Email, const std::string& Senha, std::string& Token,
                       std::string& Mensagem, std::string& DownloadUrl);
bool ObterReferencias(TJson& Json, std::string& Mensagem);
bool ConsultarInsumos(const std::string& Termo, const std::string& Estado, const std::string& Regime,
                      const std::string& DataRef, int32_t Pagina, int32_t Limite, TJson& Json,
                      std::string& Mensagem, bool Detalhe);
bool ConsultarComposicoes(const std::string& Termo, const std::string& Estado, const std::string& Regime,
                          const std::string& DataRef, int32_t Pagina, int32_t Limite, TJson& Json,
                          std::string& Mensagem);
bool ConsultarInsumo(const std::string& Codigo, const std::string& Estado, const std::string& DataRef,
                     TJson& Json, std::string& Mensagem);
bool ConsultarComposicao(const std::string& Codigo, const std::string& Estado, const std::string& Regime,
                         const std::string& DataRef, TJson& Json, std::string& Mensagem);
bool ConsultarComposicaoExplodida(const std::string& Codigo, const std::string& Estado,
                                  const std::string& Regime, const std::string& DataRef, TJson& Json,
                                  std::string& Mensagem);
bool ConsultarHistorico(const std::string& Codigo, const std::string& Estado, const std::string& Tipo,
                        const std::string& Periodo, TJson& Json, std::string& Mensagem);

// Verdadeiro quando a última operação autorizada chamada nesta thread recebeu 401: o serviço recusou a
// sessão. Um dado por thread, ao lado das saídas, para não mudar as assinaturas; as operações nunca
// limpam o token: quem chamou decide se pede um novo acesso.
bool SessaoRecusadaNaUltimaOperacao();
// Verdadeiro quando a última operação chamada nesta thread (as autorizadas e a imagem) falhou por não
// alcançar o serviço: conexão, nome, TLS ou tempo esgotado. Nunca para uma resposta que chegou (401, 403,
// "success" falso, corpo ilegível): nesses casos o serviço respondeu.
bool SemConexaoNaUltimaOperacao();

// Imagem de um insumo: GET de EnderecoServico() + "/img/" + código (um único segmento de caminho,
// codificado) + ".jpg"; segue redirecionamentos https; 5 000 ms; aceita 200 e 404.
// Verdadeiro com os bytes em 200; falso em 404 e em qualquer erro (Bytes vazio).
bool BaixarImagemInsumo(const std::string& Codigo, std::string& Bytes);

// Tempos das operações, em milissegundos.
inline constexpr int TempoLoginMs = 15000;
inline constexpr int TempoConsultaMs = 30000;
inline constexpr int TempoImagemMs = 5000;
// Limite do corpo lido de uma resposta; acima dele a troca falha como falha de conexão.
inline constexpr std::size_t LimiteCorpoResposta = 64u * 1024u * 1024u;

// Costuras para testes: trocam o endereço, o arquivo de autoridades extras e encurtam os tempos.
// Um valor vazio (ou 0) volta ao da construção.
void DefinirEnderecoServicoParaTestes(const std::string& Endereco);
void DefinirCertificadosCAParaTestes(const std::string& ArquivoPem);
void DefinirTempoParaTestes(int Milissegundos);
// Troca o limite do corpo lido (0 volta a LimiteCorpoResposta), para provar o corte sem gerar 64 MiB.
void DefinirLimiteCorpoParaTestes(std::size_t Bytes);
// Liga (padrão) ou desliga o reuso de conexões e sessões TLS; desligado, cada chamada abre conexão e
// handshake novos. Só para medir o ganho lado a lado.
void DefinirReusoConexoesParaTestes(bool Ligado);
