#pragma once
// Cache local das respostas do serviço, num arquivo SQLite. Nenhuma operação lança.
//
// As páginas de resultado ficam na tabela consultas_cache (tipo e chave montados por quem chama); as
// demais respostas (detalhes, itens, listas explodidas, históricos, fotos) ficam em respostas_cache,
// com uma chave por tudo o que escolhe a resposta. O arquivo tem versão de esquema e é migrado no lugar;
// o total guardado tem limite e, acima dele, sai primeiro o que foi usado há mais tempo. Como as páginas,
// tudo roda na thread da interface (uma conexão só, sem travas); outro processo no mesmo arquivo é seguro
// (diário WAL, espera por arquivo ocupado).

#include <cstdint>
#include <string>

extern bool CacheInicializado;

// Pasta e arquivo do cache: <pasta do usuário>/<aplicação>/TarvelindaroConsulta/cache_consultas.db.
std::string PastaCache();
std::string ArquivoCache();

// Versão do esquema que este programa escreve (PRAGMA user_version). A 1 é a tabela só de páginas.
inline constexpr int VersaoEsquemaCache = 2;

bool InicializarCache(std::string& Mensagem);
bool GravarCache(const std::string& Tipo, const std::string& Chave, const std::string& Resposta,
                 std::string& Mensagem);
bool LerCache(const std::string& Tipo, const std::string& Chave, std::string& Resposta);
// Como LerCache, dando também a hora local em que a página foi guardada ("aaaa-mm-dd hh:nn:ss").
bool LerCache(const std::string& Tipo, const std::string& Chave, std::string& Resposta,
              std::string& GuardadoEm);
bool LimparCache(std::string& Mensagem);
// Esvazia tudo e diz quantos bytes de respostas saíram.
bool LimparCache(std::string& Mensagem, uint64_t& BytesLiberados);

// Operações das respostas guardadas além das páginas.
inline constexpr const char* OperacaoInsumo = "INSUMO";                    // detalhe de um insumo
inline constexpr const char* OperacaoFoto = "FOTO";                        // bytes da foto de um insumo
inline constexpr const char* OperacaoComposicao = "COMPOSICAO";            // composição e seus itens
inline constexpr const char* OperacaoExplodida = "EXPLODIDA";              // lista explodida
inline constexpr const char* OperacaoHistoricoInsumo = "HISTORICO_INSUMO"; // histórico de um insumo
inline constexpr const char* OperacaoHistoricoComposicao =
    "HISTORICO_COMPOSICAO"; // histórico de uma composição

// Tudo o que escolhe uma resposta do serviço; o que a operação não usa fica vazio.
struct TChaveResposta {
    std::string Operacao;
    std::string Codigo;
    std::string Estado;
    std::string Regime;
    std::string Mes;
    std::string Periodo;
};

// Guarda (ou troca) uma resposta bem-sucedida. As operações JSON só aceitam um objeto JSON; a foto, bytes
// não vazios. Falso com Mensagem quando a resposta é rejeitada ou o arquivo falha.
bool GravarResposta(const TChaveResposta& Chave, const std::string& Resposta, std::string& Mensagem);
// Verdadeiro com a resposta e a hora local em que foi guardada ("aaaa-mm-dd hh:nn:ss").
bool LerResposta(const TChaveResposta& Chave, std::string& Resposta, std::string& GuardadoEm);
// Resposta guardada há menos de ValidadeHoras (0: nunca vale, sempre perguntar ao serviço), pelo relógio
// do cache. Para o trabalho em massa: o que vale aqui não precisa ir ao serviço.
bool LerRespostaValida(const TChaveResposta& Chave, int ValidadeHoras, std::string& Resposta);
// Validade das preferências ([Cache] ValidadeHoras), lida na abertura do cache.
int ValidadeCacheHoras();

// Limite do total guardado, em bytes (das preferências [Cache] LimiteMB, lido na abertura).
uint64_t LimiteCacheBytes();
// Total de bytes das respostas guardadas (páginas e demais; fotos pelos seus bytes).
uint64_t TamanhoCacheBytes();

// Fecha a conexão e volta ao estado inicial (fim do processo; testes).
void FinalizarCache();

// Costuras para testes: espera máxima por um arquivo travado por outra conexão (0 volta ao padrão), um
// texto fixo para atualizado_em (vazio volta à hora local), um relógio fixo em milissegundos desde 1970
// (0 volta ao real), outro limite de tamanho (0 volta ao das preferências) e outra pasta (vazio volta à
// do usuário).
inline constexpr int EsperaOcupadoCacheMs = 2000;
void DefinirEsperaOcupadoParaTestes(int Milissegundos);
void DefinirDataHoraCacheParaTestes(const std::string& DataHora);
void DefinirRelogioCacheParaTestes(int64_t MilissegundosDesde1970);
void DefinirLimiteCacheParaTestes(uint64_t Bytes);
void DefinirPastaCacheParaTestes(const std::string& Pasta);
