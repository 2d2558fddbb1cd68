#pragma once
// Atalhos de teclado da janela principal: Ctrl+F, F5, Ctrl+PgDown/Ctrl+PgUp, Ctrl+Tab e F1 (a lista de
// todos os atalhos).

#include <QString>

class TfrmPrincipal;

// Cria os atalhos na janela; nenhum dispara enquanto uma consulta estiver em andamento.
void InstalarAtalhos(TfrmPrincipal* Janela);
// Lista dos atalhos, para a dica do botão de ajuda.
QString TextoAtalhos();
