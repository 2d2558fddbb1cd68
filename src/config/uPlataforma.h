#pragma once
// As poucas chamadas que dependem do sistema operacional: pastas, executável e gravação segura de arquivos.
// Todo o resto do núcleo usa só C++ padrão. Cada sistema tem o seu fonte (uPlataformaPosix.cpp,
// uPlataformaWindows.cpp), escolhido pelo CMake.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

// Caminho em UTF-8 <-> std::filesystem::path (no Windows o std::string estreito não é UTF-8).
std::filesystem::path CaminhoDeUtf8(const std::string& Texto);
std::string Utf8DeCaminho(const std::filesystem::path& Caminho);

// Pasta por usuário, sem barra final: %LOCALAPPDATA% no Windows; $XDG_CONFIG_HOME (absoluto) ou
// ~/.config nos demais. Vazio quando nada disso existe.
std::string PastaUsuarioPlataforma();

// Caminho completo do executável em execução (vazio quando não dá para saber).
std::string CaminhoExecutavel();

// Hora local de um instante (localtime_r / localtime_s); falso quando o sistema não converte.
bool HoraLocal(std::time_t Instante, std::tm& Hora);

// Grava o texto inteiro num arquivo temporário da mesma pasta, descarrega no disco e o renomeia por
// cima do destino: quem lê vê o arquivo antigo ou o novo, nunca um pedaço. Lança std::runtime_error
// com o texto do erro; na falha o arquivo antigo fica como estava e o temporário é apagado.
void GravarArquivoAtomico(const std::filesystem::path& Destino, const std::string& Conteudo);

// Reserva, vazio e exclusivo, um arquivo temporário na pasta do destino, para quem precisa escrever por
// caminho (uma biblioteca que abre o arquivo sozinha). Lança std::runtime_error como GravarArquivoAtomico.
std::filesystem::path CriarTemporarioAoLado(const std::filesystem::path& Destino);

// Leva ao disco o temporário já escrito, dá a ele as permissões do arquivo antigo e o renomeia por cima do
// destino. Na falha apaga o temporário, deixa o destino como estava e lança std::runtime_error.
void SubstituirPorTemporario(const std::filesystem::path& Temporario, const std::filesystem::path& Destino);

// Motivo de um erro do sistema (errno) em português para as falhas comuns de gravação.
std::string TextoErroSistema(int Codigo);

// Costura de testes: a próxima gravação para depois de BytesAntesDaFalha bytes com erro de E/S
// (negativo desliga). Vale para uma gravação só.
void DefinirFalhaGravacaoParaTestes(int64_t BytesAntesDaFalha);

// Como GravarArquivoAtomico, mas o arquivo fica só para o dono (0600) desde o primeiro byte, mesmo
// por cima de um antigo com outras permissões: para chaves privadas. No Windows é a gravação atômica
// comum; o acesso vem da pasta (ACL herdada).
void GravarArquivoPrivadoAtomico(const std::filesystem::path& Destino, const std::string& Conteudo);

// Escrever num socket que o outro lado fechou devolve erro em vez de encerrar o processo (SIGPIPE
// ignorado). Chamada uma vez no início; nada faz onde não há SIGPIPE.
void IgnorarSinalPipe();
