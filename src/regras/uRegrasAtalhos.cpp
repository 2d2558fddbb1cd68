/*
 * Supplies the fixed table of keyboard shortcuts as display text, one row per window and key
 * combination. It binds no keys: changing a row changes only what is shown, not what a key does.
 */
#include "regras/uRegrasAtalhos.h"

// Returns a reference to the single shared list, so callers read it without copying and cannot
// alter it.
const std::vector<TAtalhoTeclado>& AtalhosDoTeclado() {
    // Built on the first call and reused afterwards; the language guarantees one initialization
    // even if threads arrive together. Row order is display order, so a new row belongs beside the
    // others of its window. The three texts fill Janela, Teclas and Descricao by position, and
    // swapping two of them would still compile.
    static const std::vector<TAtalhoTeclado> Lista = {
        {"Todas as janelas", "F1", "mostrar estes atalhos"},
        {"Janela principal", "Ctrl+F", "ir para a pesquisa da aba atual"},
        {"Janela principal", "Enter", "na pesquisa: pesquisar; na grade: ver os detalhes da linha"},
        {"Janela principal", "F5", "atualizar a consulta da aba atual"},
        {"Janela principal", "Ctrl+PgDown", "próxima página"},
        {"Janela principal", "Ctrl+PgUp", "página anterior"},
        {"Janela principal", "Ctrl+Tab ou Ctrl+Shift+Tab", "trocar de aba"},
        {"Janela principal", "Ctrl+K", "comparar o item selecionado entre os estados"},
        {"Janela principal", "Ctrl+E", "exportar a consulta"},
        {"Janela principal", "Ctrl+P", "imprimir a consulta"},
        {"Detalhe do insumo", "Ctrl+K", "comparar o insumo entre os estados"},
        {"Detalhe do insumo", "Ctrl+E", "exportar"},
        {"Detalhe do insumo", "Ctrl+P", "imprimir"},
        {"Detalhe do insumo", "Esc", "fechar"},
        {"Detalhe da composição", "Enter", "nos itens: abrir o insumo ou a sub-composição"},
        {"Detalhe da composição", "Ctrl+K", "comparar a composição entre os estados"},
        {"Detalhe da composição", "Ctrl+E", "exportar"},
        {"Detalhe da composição", "Ctrl+P", "imprimir"},
        {"Detalhe da composição", "Esc", "fechar"},
        {"Comparação entre estados", "Ctrl+E", "exportar a comparação"},
        {"Comparação entre estados", "Esc", "fechar"},
        {"Todas as grades", "Ctrl+C", "copiar as linhas selecionadas, com os títulos"},
        {"Todas as grades", "Ctrl+A", "selecionar todas as linhas"},
        {"Todas as grades", "Shift+clique ou Ctrl+clique", "selecionar várias linhas"},
        {"Todas as grades", "Duplo clique", "abrir os detalhes da linha"},
        {"Todas as grades", "Botão direito", "copiar, copiar código, exportar e imprimir"},
        {"Acesso", "Enter", "entrar"},
    };
    return Lista;
}
