/*
 * Keeps the fixed UF table, finds a code's position by scanning it, and rounds values to cents.
 */
#include "catalogo/FonteCatalogo.h"

#include <cmath>

const std::vector<std::string>& UFs() {
    static const std::vector<std::string> Lista = {"BR", "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                                   "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI", "RJ",
                                                   "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    return Lista;
}

std::optional<std::size_t> PosicaoUF(std::string_view UF) {
    const auto& L = UFs();
    // Exact, case-sensitive match: "AC" gives 1, "ac" gives null.
    for (std::size_t I = 0; I < L.size(); ++I)
        if (L[I] == UF)
            return I;
    return std::nullopt;
}

double Centavos(double Valor) {
    // Halves go away from zero: 0.125 becomes 12.5, then 13, then 0.13.
    return std::round(Valor * 100.0) / 100.0;
}
