#pragma once
// Atalhos de teclado da janela principal: Ctrl+F, F5, Ctrl+PgDown/Ctrl+PgUp e Ctrl+Tab.

#include <QString>

class TfrmPrincipal;

// Cria os atalhos na janela; nenhum dispara enquanto uma consulta estiver em andamento.
void InstalarAtalhos(TfrmPrincipal* Janela);
// Lista dos atalhos, para a dica do botão de ajuda.
QString TextoAtalhos();
