#pragma once
// Os atalhos do teclado de todas as janelas, na ordem em que a janela "Atalhos do teclado" os mostra.

#include <string>
#include <vector>

struct TAtalhoTeclado {
    std::string Janela;    // "Janela principal", "Detalhe do insumo", ...
    std::string Teclas;    // "Ctrl+F", "Ctrl+PgDown", "Esc"; várias separadas por " ou "
    std::string Descricao; // o que faz, em minúsculas, sem ponto final
};

const std::vector<TAtalhoTeclado>& AtalhosDoTeclado();
