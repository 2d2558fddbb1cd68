#pragma once
// Os primeiros itens do catálogo de demonstração (composições, depois insumos), como os benchmarks do
// orçamento os pedem ao serviço já apontado e com sessão.

#include "api/uApiCliente.h"
#include "orcamento/uOrcamento.h"

#include <string>
#include <vector>

// Até Quantos itens distintos; Mes recebe o mês de referência da primeira linha.
inline std::vector<TItemParaOrcamento> ItensDoCatalogo(std::size_t Quantos, std::string& Mes) {
    std::vector<TItemParaOrcamento> Itens;
    std::string Mensagem;
    for (const auto Tipo : {TTipoItemOrcamento::Composicao, TTipoItemOrcamento::Insumo})
        for (int Pagina = 1; Itens.size() < Quantos && Pagina <= 20; ++Pagina) {
            TJson Json;
            const bool Ok =
                Tipo == TTipoItemOrcamento::Composicao
                    ? ConsultarComposicoes("", "SP", "DESONERADO", "", Pagina, 100, Json, Mensagem)
                    : ConsultarInsumos("", "SP", "DESONERADO", "", Pagina, 100, Json, Mensagem, false);
            const TJson* Dados = Ok ? MembroArrayJSON(Json, "dados") : nullptr;
            if (Dados == nullptr || Dados->empty())
                break;
            for (const auto& Linha : *Dados) {
                if (Itens.size() < Quantos)
                    Itens.push_back({Tipo, LerTextoJSON(Linha, "codigo"), "ITEM", "UN"});
                if (Mes.empty())
                    Mes = LerTextoJSON(Linha, "data_referencia");
            }
        }
    return Itens;
}
