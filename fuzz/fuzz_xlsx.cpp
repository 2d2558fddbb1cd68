// O leitor de XLSX sobre bytes quaisquer: ou o zip inteiro vem da entrada, ou a entrada vira a aba e os
// textos compartilhados de um pacote bem formado (assim o XML é exercitado sem passar pelo CRC do zip).
// Nada pode travar, estourar memória ou ler fora dos limites; erros só como mensagem. As sementes incluem as
// formas de fuzz/gerar_planilhas_hostis.py, e nenhuma entrada pode custar mais de um segundo.

#include "LeitorXlsx.h"
#include "PacoteZip.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>

namespace {

// Destino da cópia que só conta os bytes: a cópia de uma entrada também tem de parar no limite.
class TDescarte : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize N) override { return N; }
    int_type overflow(int_type C) override { return traits_type::not_eof(C); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Dados, size_t Tamanho) {
    if (Tamanho == 0)
        return 0;
    const std::string Resto(reinterpret_cast<const char*>(Dados) + 1, Tamanho - 1);
    TLeitorXlsx Leitor;
    std::string Erro;
    bool Aberto = false;
    if (Dados[0] % 2 == 0) {
        Aberto = Leitor.AbrirMemoria(Resto, Erro);
    } else {
        const auto Meio = Resto.find("\n====\n");
        const std::string Aba = Resto.substr(0, Meio);
        const std::string Textos = Meio == std::string::npos ? std::string() : Resto.substr(Meio + 6);
        Aberto = Leitor.AbrirMemoria(PacoteNaMemoria(PartesPlanilha(Aba, Textos)), Erro);
    }
    if (!Aberto)
        return 0;
    if (!Leitor.EhPlanilha()) {
        TDescarte Descarte;
        std::ostream Saida(&Descarte);
        for (const auto& Entrada : Leitor.Entradas())
            (void)Leitor.CopiarEntrada(Entrada, Saida, Erro);
        return 0;
    }
    for (const auto& Aba : Leitor.Abas()) {
        std::size_t Celulas = 0;
        (void)Leitor.LerAba(
            Aba,
            [&](const TLinhaXlsx& L) {
                Celulas += L.Celulas.size();
                return Celulas < 10000000;
            },
            Erro, 64);
    }
    return 0;
}
