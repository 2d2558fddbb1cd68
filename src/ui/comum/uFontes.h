#pragma once
// Fonte substituta da "Segoe UI" (para a qual os tamanhos fixos das janelas foram desenhados).

#include <QString>

// Família empacotada mais próxima nas medidas, escolhida pela contagem de textos cortados.
QString FamiliaSubstituta();
// Sem a "Segoe UI" no sistema, registra a substituta para ela e para a "Segoe UI Semibold".
void RegistrarFonteSubstituta();
