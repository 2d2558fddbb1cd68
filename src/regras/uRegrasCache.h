#pragma once
// Textos do cache local que as janelas mostram: o espaço liberado e a origem dos dados sem conexão.

#include <cstdint>
#include <string>

// Tamanho em bytes para ler: "0 bytes", "1 byte", "900 bytes", "1,5 KB", "12,3 MB", "1,2 GB" (base 1024,
// uma casa decimal com vírgula, seja qual for a região do computador).
std::string TextoTamanhoBytes(uint64_t Bytes);
// "Cache local limpo com sucesso." e, depois de uma linha em branco, "Espaço liberado: <tamanho>.".
std::string TextoCacheLimpo(uint64_t BytesLiberados);
// De "aaaa-mm-dd hh:nn:ss" (a hora em que a resposta foi guardada) para
// "Sem conexão: mostrando dados salvos em dd/mm/aaaa hh:mm"; uma hora ilegível fica de fora do texto.
std::string TextoSemConexao(const std::string& GuardadoEm);
