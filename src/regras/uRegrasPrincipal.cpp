/*
 * Supplies what the main window's grids and paging controls display, computed from JSON rows and
 * the state of a query. The column lists set the contract: titles, widths and row texts share one
 * order, with the description at index 1 and the price at index 4 in both catalogues.
 * LerTotaisResposta must run before CalcularPaginacao, which derives the page list, label and
 * buttons from the totals it stored. Nothing here holds changing state; the static lists are fixed
 * once built.
 */
#include "regras/uRegrasPrincipal.h"

#include "regras/uRegrasNavegacao.h"

#include <algorithm>
#include <limits>

// These words are part of how stored pages are looked up, so changing one makes existing cache
// entries unreachable.
std::string TipoCache(TTipoCatalogo Tipo) {
    return Tipo == TTipoCatalogo::Insumos ? "INSUMO" : "COMPOSICAO";
}

// Texto "cimento", UF "SP", reference "2024-03-01", limit 50 and page 2 give
// "cimento|SP|2024-03-01|50|2". The limit belongs in the key because another page size puts
// different rows on the same page number.
std::string ChaveCache(const ConsultaPagina& Consulta, const std::string& DataReferencia, int32_t Limite) {
    // O regime fica de fora: uma página guardada serve aos três regimes.
    return Consulta.Texto + "|" + Consulta.UF + "|" + DataReferencia + "|" + std::to_string(Limite) + "|" +
           std::to_string(Consulta.Pagina);
}

const std::vector<std::string>& TitulosColunas(TTipoCatalogo Tipo) {
    static const std::vector<std::string> Insumos = {"Código", "Descrição",      "Unidade",
                                                     "Tipo",   "Preço unitário", "Referência"};
    static const std::vector<std::string> Composicoes = {"Código",         "Descrição", "Unidade",   "Grupo",
                                                         "Preço unitário", "M.O. (%)",  "Referência"};
    return Tipo == TTipoCatalogo::Insumos ? Insumos : Composicoes;
}

// Index by index these match TitulosColunas; adding a column means changing both, plus
// TextosLinha.
const std::vector<int>& LargurasColunas(TTipoCatalogo Tipo) {
    static const std::vector<int> Insumos = {85, 380, 75, 90, 125, 110};
    static const std::vector<int> Composicoes = {85, 380, 75, 100, 125, 90, 110};
    return Tipo == TTipoCatalogo::Insumos ? Insumos : Composicoes;
}

int ColunaReferencia(TTipoCatalogo Tipo) {
    return Tipo == TTipoCatalogo::Insumos ? 5 : 6;
}

std::string PrecoDoRegime(const TJson& Linha, const std::string& Regime) {
    if (!Linha.is_object())
        return {};
    return LerMoedaJSON(Linha, CampoPrecoDoRegime(Regime));
}

std::vector<std::string> TextosLinha(TTipoCatalogo Tipo, const TJson& Linha, const std::string& Regime) {
    // The title count sizes the blank row, so a malformed element still fills every column.
    const auto Colunas = TitulosColunas(Tipo).size();
    if (!Linha.is_object())
        return std::vector<std::string>(Colunas);
    const std::string Referencia = FormatarReferencia(LerTextoJSON(Linha, "data_referencia"));
    if (Tipo == TTipoCatalogo::Insumos)
        return {LerTextoJSON(Linha, "codigo"), LerTextoJSON(Linha, "nome"),  LerTextoJSON(Linha, "unidade"),
                LerTextoJSON(Linha, "tipo"),   PrecoDoRegime(Linha, Regime), Referencia};
    // "Sem encargos" não tem percentual de mão de obra.
    const std::string CampoMaoObra = CampoMaoObraDoRegime(Regime);
    const std::string MaoObra = CampoMaoObra.empty() ? "-" : LerTextoJSON(Linha, CampoMaoObra);
    return {LerTextoJSON(Linha, "codigo"),
            LerTextoJSON(Linha, "descricao"),
            LerTextoJSON(Linha, "unidade"),
            LerTextoJSON(Linha, "grupo"),
            PrecoDoRegime(Linha, Regime),
            MaoObra,
            Referencia};
}

namespace {

// Reads a member that fits in 32 bits. On false Valor is untouched, which lets the caller keep the
// requested page when "pagina" is missing.
bool LerInteiroMembro(const TJson& Objeto, const char* Membro, int32_t& Valor) {
    const auto It = Objeto.find(Membro);
    if (It == Objeto.end())
        return false;
    if (It->is_number_unsigned()) {
        const auto V = It->get<uint64_t>();
        if (V > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return false;
        Valor = static_cast<int32_t>(V);
        return true;
    }
    if (It->is_number_integer()) {
        const auto V = It->get<int64_t>();
        if (V < std::numeric_limits<int32_t>::min() || V > std::numeric_limits<int32_t>::max())
            return false;
        Valor = static_cast<int32_t>(V);
        return true;
    }
    return false;
}

} // namespace

void LerTotaisResposta(const TJson& Resposta, ConsultaPagina& Consulta) {
    if (!Resposta.is_object()) {
        // A response that is no object clears the totals but leaves Pagina as requested.
        Consulta.TotalPaginas = 0;
        Consulta.TotalResultados = 0;
        return;
    }
    // Sem "pagina" legível fica a página pedida; totais ilegíveis contam como nenhum resultado,
    // para não paginar com números de outra consulta.
    LerInteiroMembro(Resposta, "pagina", Consulta.Pagina);
    if (!LerInteiroMembro(Resposta, "total_paginas", Consulta.TotalPaginas))
        Consulta.TotalPaginas = 0;
    if (!LerInteiroMembro(Resposta, "total_resultados", Consulta.TotalResultados))
        Consulta.TotalResultados = 0;
}

// Page 3 of 5 with results lists "1" to "5", selects position 2 and enables both buttons. With
// zero results the buttons keep their default of disabled.
TEstadoPaginacao CalcularPaginacao(const ConsultaPagina& Consulta) {
    TEstadoPaginacao E;
    // A lista nunca passa do maior total aceito de uma resposta: um total hostil (até 2^31 - 1) não vira
    // uma string por página. Dentro do limite, "1" até o total, como sempre.
    const int32_t Listadas =
        static_cast<int32_t>(std::clamp<long long>(Consulta.TotalPaginas, 0, MaximoTotalPaginas));
    E.Paginas.reserve(static_cast<std::size_t>(Listadas));
    for (int32_t P = 1; P <= Listadas; ++P)
        E.Paginas.push_back(std::to_string(P));
    if (Consulta.TotalPaginas >= 1) {
        const int32_t Posicao = Consulta.Pagina - 1;
        // A page outside the list selects nothing instead of pointing past its end.
        E.Selecionada = (Posicao >= 0 && Posicao < Listadas) ? Posicao : -1;
        E.ListaHabilitada = true;
    }
    if (Consulta.TotalResultados != 0) {
        E.Rotulo = "Página " + std::to_string(Consulta.Pagina) + " de " +
                   std::to_string(Consulta.TotalPaginas) + " | " + std::to_string(Consulta.TotalResultados) +
                   " resultados";
        E.AnteriorHabilitado = Consulta.Pagina > 1;
        E.ProximaHabilitado = Consulta.Pagina < Consulta.TotalPaginas;
    } else {
        E.Rotulo = "Nenhum resultado encontrado";
    }
    return E;
}

// With the insumo widths the other columns add up to 485, so a usable width of 1000 leaves 1000 -
// 485 - 24 = 491; 700 would leave 191 and is raised to 250. The 64-bit sum keeps large widths from
// overflowing.
int LarguraDescricao(int LarguraUtil, const std::vector<int>& Larguras) {
    int64_t Outras = 0;
    for (std::size_t I = 0; I < Larguras.size(); ++I)
        if (I != 1)
            Outras += Larguras[I];
    const int64_t Largura = static_cast<int64_t>(LarguraUtil) - Outras - 24;
    return Largura < 250 ? 250 : static_cast<int>(Largura);
}

// The title row is settled before selection is looked at, so it keeps its own colours even when
// Selecionada is true. A selected data row returns with Alterar false.
TAparenciaCelula AparenciaCelula(TTipoCatalogo Tipo, int Coluna, int Linha, bool Selecionada) {
    TAparenciaCelula A;
    if (Linha == 0) {
        A.Alterar = true;
        A.Fundo = {243, 238, 233};
        A.Texto = {85, 68, 51};
        A.Negrito = true;
        return A;
    }
    if (Selecionada)
        return A;
    A.Alterar = true;
    A.Fundo = (Linha % 2 == 1) ? TCor{255, 255, 255} : TCor{251, 249, 247};
    A.Texto = {51, 51, 51};
    A.Negrito = false;
    if (Coluna == ColunaPreco) {
        A.Texto = {69, 95, 48};
        A.Negrito = true;
    }
    if (Coluna == ColunaReferencia(Tipo))
        A.Texto = {119, 119, 119};
    return A;
}
