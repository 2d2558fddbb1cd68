#pragma once
// O que os dois ramos de sistema (uPlataformaPosix.cpp, uPlataformaWindows.cpp) dividem.

#include <cstdint>

// Consome a falha simulada: devolve o limite de bytes desta gravação (negativo: sem falha).
int64_t TomarFalhaSimulada();
// Número para o próximo nome de temporário deste processo.
unsigned ProximoTemporario();
