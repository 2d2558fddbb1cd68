#pragma once
// A janelinha "Atalhos do teclado": todos os atalhos de todas as janelas, agrupados por janela. F1 a abre
// de qualquer janela ligada.

class QWidget;

// Mostra a lista, modal, sobre a janela dada.
void MostrarAtalhosTeclado(QWidget* Dono);
// F1 na janela abre a lista (atalho "atalhoAjudaTeclado").
void LigarAjudaTeclado(QWidget* Janela);
