/*
 * Builds the cache messages out of integers and strings alone. The cleared-cache text takes its
 * size from the byte formatter, and the offline text rearranges pieces of a stored timestamp.
 */
#include "regras/uRegrasCache.h"

#include <cctype>

std::string TextoTamanhoBytes(uint64_t Bytes) {
    if (Bytes < 1024)
        return std::to_string(Bytes) + (Bytes == 1 ? " byte" : " bytes");
    static const char* const Unidades[] = {"KB", "MB", "GB", "TB"};
    // Décimos da unidade, arredondados, em inteiros: nada de vírgula flutuante no texto.
    uint64_t Divisor = 1024;
    int Unidade = 0;
    // Tests the rounded value, so "1024,0 KB" is never shown: 1048575 bytes round to 10240 tenths
    // of a KB, move up a unit and come out as "1,0 MB".
    while (Unidade < 3 && (Bytes * 10 + Divisor / 2) / Divisor >= 10240) {
        Divisor *= 1024;
        ++Unidade;
    }
    const uint64_t Decimos = (Bytes * 10 + Divisor / 2) / Divisor;
    return std::to_string(Decimos / 10) + "," + std::to_string(Decimos % 10) + " " + Unidades[Unidade];
}

std::string TextoCacheLimpo(uint64_t BytesLiberados) {
    return "Cache local limpo com sucesso.\r\n\r\nEspaço liberado: " + TextoTamanhoBytes(BytesLiberados) +
           ".";
}

std::string TextoSemConexao(const std::string& GuardadoEm) {
    const std::string Base = "Sem conexão: mostrando dados salvos";
    // aaaa-mm-dd hh:nn:ss
    const char* const Forma = "dddd-dd-dd dd:dd:dd";
    // The length must match before the loop, because Forma is read at each index of the text.
    if (GuardadoEm.size() != 19)
        return Base;
    for (std::size_t I = 0; I < GuardadoEm.size(); ++I) {
        const bool Digito = std::isdigit(static_cast<unsigned char>(GuardadoEm[I])) != 0;
        if (Forma[I] == 'd' ? !Digito : GuardadoEm[I] != Forma[I])
            return Base;
    }
    return Base + " em " + GuardadoEm.substr(8, 2) + "/" + GuardadoEm.substr(5, 2) + "/" +
           GuardadoEm.substr(0, 4) + " " + GuardadoEm.substr(11, 5);
}
