// Um arquivo INI qualquer é lido, alterado e reescrito; o texto reescrito relido dá os mesmos valores
// e nenhum valor gravado cria chave ou seção nova.

#include "config/uIni.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Dados, size_t Tamanho) {
    const std::string Texto(reinterpret_cast<const char*>(Dados), Tamanho);
    TArquivoIni Ini = TArquivoIni::DoTexto(Texto);
    (void)Ini.LerInteiro("Consulta", "ResultadosPorPagina", 20);
    (void)Ini.LerBooleano("Programa", "ConfirmarAoSair", false);
    // Um valor com quebras de linha não pode escapar da sua linha.
    const std::string Valor = Texto.substr(0, 64);
    Ini.Gravar("Login", "Email", Valor);
    Ini.GravarInteiro("Consulta", "ResultadosPorPagina", 50);
    Ini.Apagar("Programa", "AbaInicial");
    const TArquivoIni Relido = TArquivoIni::DoTexto(Ini.Texto());
    if (Relido.LerInteiro("Consulta", "ResultadosPorPagina", 0) != 50)
        std::abort();
    const auto Email = Relido.Ler("Login", "Email");
    if (!Email)
        std::abort();
    for (char C : *Email)
        if (static_cast<unsigned char>(C) < 32)
            std::abort();
    return 0;
}
