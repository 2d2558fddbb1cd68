#pragma once
// Um orçamento pequeno de duas etapas, com um item sem preço e um código com zeros à esquerda.

#include "orcamento/uOrcamento.h"

inline TOrcamento OrcamentoExemplo() {
    const TBasePreco Base{"SP", "DESONERADO", "2024-03-01"};
    TOrcamento O;
    O.Obra = "Escola Municipal — bloco \"A\"";
    O.Base = Base;
    O.Bdi = 2500;
    TEtapaOrcamento Servicos{"Serviços preliminares", {}};
    Servicos.Itens.push_back({"00001", TTipoItemOrcamento::Insumo, "Areia média", "M3", 15000, 10005, Base});
    Servicos.Itens.push_back(
        {"87316", TTipoItemOrcamento::Composicao, "Argamassa traço 1:3", "M3", 12345678, 45678, Base});
    TEtapaOrcamento Estrutura{"Estrutura", {}};
    Estrutura.Itens.push_back(
        {"92873", TTipoItemOrcamento::Composicao, "Lançamento de concreto", "M3", 10000, std::nullopt, Base});
    Estrutura.Itens.push_back(
        {"00002", TTipoItemOrcamento::Insumo, "Cimento CP-II", "KG", 2500000, 99, Base});
    O.Etapas = {Servicos, Estrutura};
    return O;
}
