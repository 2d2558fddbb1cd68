// Uma resposta de histórico qualquer vira pontos, variação do período e a geometria dos dois gráficos
// sem travar e sem converter valores não finitos em inteiros (o UBSan acusa).

#include "app/uGrafico.h"
#include "app/uHistorico.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Dados, size_t Tamanho) {
    if (Tamanho < 4)
        return 0;
    // Os dois primeiros bytes escolhem o tamanho da caixa de pintura.
    const int W = Dados[0] * 4;
    const int H = Dados[1] * 2;
    const TJson Resposta = TJson::parse(reinterpret_cast<const char*>(Dados) + 2,
                                        reinterpret_cast<const char*>(Dados) + Tamanho, nullptr, false);
    if (!Resposta.is_object())
        return 0;
    const auto It = Resposta.find("historico");
    if (It == Resposta.end() || !It->is_array())
        return 0;
    const auto Pontos = LerPontosHistorico(*It);
    for (const char* Regime : {"DESONERADO", "NAO_DESONERADO", "SEM_ENCARGOS"})
        (void)CalcularVariacaoPeriodo(Pontos, Regime);
    const TLarguraTexto Largura = [](const std::string& Texto, int TamanhoPt) {
        return static_cast<int>(Texto.size()) * TamanhoPt / 2;
    };
    for (const auto Variante : {TVarianteGrafico::Insumo, TVarianteGrafico::Composicao})
        (void)CalcularGrafico(Pontos, W, H, Variante, Largura, ".", ",");
    return 0;
}
