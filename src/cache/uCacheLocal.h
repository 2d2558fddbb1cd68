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
