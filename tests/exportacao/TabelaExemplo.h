#pragma once
// A tabela que os testes exportam: códigos com zeros à esquerda, acentos, um texto que começa com "=",
// um preço de 1234,5, um negativo e uma célula vazia.

#include "exportacao/uTabela.h"

inline TAba AbaInsumosExemplo() {
    TAba Aba;
    Aba.Nome = "Insumos";
    Aba.Bloco.Titulo = "Insumos: pesquisa \"cimento\"";
    Aba.Bloco.Estado = "SP - São Paulo";
    Aba.Bloco.Regime = "Desonerado";
    Aba.Bloco.Referencia = "2024-03-01";
    Aba.Bloco.Exportacao = {2024, 4, 5, 14, 32};
    Aba.Colunas = {{"Código", TTipoColuna::Texto, 0},           {"Descrição", TTipoColuna::Texto, 0},
                   {"Unidade", TTipoColuna::Texto, 0},          {"Preço", TTipoColuna::Dinheiro, 2},
                   {"Mão de obra", TTipoColuna::Percentual, 2}, {"Coeficiente", TTipoColuna::Coeficiente, 4},
                   {"Referência", TTipoColuna::Mes, 0}};
    auto T = TCelula::DeTexto;
    auto N = TCelula::DeNumero;
    Aba.Linhas = {
        {T("00123"), T("Cimento Portland CP-II – saco 50 kg, ação"), T("SC"), N(1234.5), N(45.3), N(0.1234),
         T("2024-03-01")},
        {T("4567"), T("=HYPERLINK(\"http://x\",\"y\")"), T("UN"), N(-12.5), TCelula{}, N(2), T("2024-02-01")},
        {T("0099"), T("Areia; média \"lavada\"\nsegunda linha"), T("M3"), N(1234567.891), N(100), N(0.00006)},
    };
    return Aba;
}
