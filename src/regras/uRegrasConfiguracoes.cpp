/*
 * Converts between what a settings list shows (a position and a label) and the value that gets
 * stored, mostly through pairs of functions that undo each other. The fixed lists are built on
 * first use, kept in function statics and returned by reference. The reference list is rebuilt
 * from JSON on each call, with the automatic entry in front. Lookups by value fall back to
 * position 0, so the first entry of each list acts as its default.
 */
#include "regras/uRegrasConfiguracoes.h"

const char* const ReferenciaAutomatica = "AUTOMATICA";

const std::vector<std::string>& RotulosEstadosConfiguracoes() {
    // Só a primeira entrada difere da lista da janela principal.
    static const std::vector<std::string> Rotulos = [] {
        // Works on a copy, so the shared list keeps its own first label. front() needs that list
        // to have at least one entry.
        std::vector<std::string> R = RotulosEstados();
        R.front() = "BR - Média nacional";
        return R;
    }();
    return Rotulos;
}

int PosicaoEstadoConfiguracoes(std::string_view UF) {
    const auto& Rotulos = RotulosEstadosConfiguracoes();
    // "SP" matches a label starting with "SP"; "sp" matches nothing and ends at 0, the national
    // entry. A caller can't tell "BR" from an unknown state by the result.
    for (std::size_t I = 0; I < Rotulos.size(); ++I)
        if (std::string_view(Rotulos[I]).substr(0, 2) == UF)
            return static_cast<int>(I);
    return 0;
}

std::string EstadoDaPosicaoConfiguracoes(int Posicao) {
    const auto& Rotulos = RotulosEstadosConfiguracoes();
    if (Posicao < 0 || Posicao >= static_cast<int>(Rotulos.size()))
        return {};
    return Rotulos[static_cast<std::size_t>(Posicao)].substr(0, 2);
}

const std::vector<std::string>& RotulosResultados() {
    static const std::vector<std::string> Rotulos = {"20 resultados", "50 resultados", "100 resultados"};
    return Rotulos;
}

int ResultadosDaPosicao(int Posicao) {
    switch (Posicao) {
    case 1:
        return 50;
    case 2:
        return 100;
    default:
        return 20;
    }
}

int PosicaoDosResultados(int Resultados) {
    switch (Resultados) {
    case 50:
        return 1;
    case 100:
        return 2;
    default:
        return 0;
    }
}

const std::vector<std::string>& RotulosAbas() {
    static const std::vector<std::string> Rotulos = {"Insumos", "Composições"};
    return Rotulos;
}

std::string AbaDaPosicao(int Posicao) {
    return Posicao == 1 ? "COMPOSICOES" : "INSUMOS";
}

int PosicaoDaAba(std::string_view Aba) {
    return Aba == "COMPOSICOES" ? 1 : 0;
}

std::string RotuloReferenciaConfiguracoes(std::string_view Data) {
    int Ano = 0;
    int Mes = 0;
    // The empty result is the signal MontarListaReferencias uses to drop an element.
    if (!LerReferencia(Data, Ano, Mes))
        return {};
    // Os nomes dos meses só têm maiúscula ASCII na inicial ("Março" -> "março").
    return MinusculasAscii(NomeMes(Mes)) + "/" + std::to_string(Ano);
}

std::vector<TReferenciaLista> MontarListaReferencias(const TJson& Referencias) {
    std::vector<TReferenciaLista> Lista{{ReferenciaAutomatica, "Automática"}};
    if (!Referencias.is_array())
        return Lista;
    for (const auto& Elemento : Referencias) {
        std::string Data = TextoDoValorJSON(Elemento);
        std::string Rotulo = RotuloReferenciaConfiguracoes(Data);
        if (Rotulo.empty())
            continue;
        // The label was computed from Data before this move; swapping the two would build it from
        // a moved-from string.
        Lista.push_back({std::move(Data), std::move(Rotulo)});
    }
    return Lista;
}

std::string ReferenciaDaPosicao(const std::vector<std::string>& Valores, int Posicao) {
    if (Posicao < 0 || Posicao >= static_cast<int>(Valores.size()))
        return ReferenciaAutomatica;
    return Valores[static_cast<std::size_t>(Posicao)];
}

int PosicaoDaReferencia(const std::vector<std::string>& Valores, std::string_view Referencia) {
    for (std::size_t I = 0; I < Valores.size(); ++I)
        if (Valores[I] == Referencia)
            return static_cast<int>(I);
    return 0;
}
