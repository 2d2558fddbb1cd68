#pragma once
// As poucas chamadas que dependem do sistema operacional: pastas, executável e gravação segura de arquivos.
// Todo o resto do núcleo usa só C++ padrão.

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

// Costura de testes: a próxima gravação para depois de BytesAntesDaFalha bytes com erro de E/S
// (negativo desliga). Vale para uma gravação só.
void DefinirFalhaGravacaoParaTestes(int64_t BytesAntesDaFalha);

// Escrever num socket que o outro lado fechou devolve erro em vez de encerrar o processo (SIGPIPE
// ignorado). Chamada uma vez no início; nada faz onde não há SIGPIPE.
void IgnorarSinalPipe();
