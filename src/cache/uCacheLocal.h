#pragma once
// Cache local das páginas de resultado, num arquivo SQLite. Nenhuma operação lança.

#include <string>

extern bool CacheInicializado;

// Pasta e arquivo do cache: <pasta do usuário>/<aplicação>/TarvelindaroConsulta/cache_consultas.db.
std::string PastaCache();
std::string ArquivoCache();

bool InicializarCache(std::string& Mensagem);
bool GravarCache(const std::string& Tipo, const std::string& Chave, const std::string& Resposta,
                 std::string& Mensagem);
bool LerCache(const std::string& Tipo, const std::string& Chave, std::string& Resposta);
bool LimparCache(std::string& Mensagem);

// Fecha a conexão e volta ao estado inicial (fim do processo; testes).
void FinalizarCache();

// Costuras para testes: espera máxima por um arquivo travado por outra conexão (0 volta ao padrão) e
// um texto fixo para atualizado_em (vazio volta à hora local).
inline constexpr int EsperaOcupadoCacheMs = 2000;
void DefinirEsperaOcupadoParaTestes(int Milissegundos);
void DefinirDataHoraCacheParaTestes(const std::string& DataHora);
