#pragma once
// Textos inteiros: a dica mostra o texto todo de uma célula de grade ou de um rótulo de tamanho fixo,
// só quando ele não cabe no espaço desenhado. A mesma medida lista o que não cabe (teste de ajuste).

#include <QStringList>

class QWidget;

// Liga as dicas a todos os rótulos, grades e títulos de coluna da janela (chamar depois de montá-la).
void InstalarDicasTextoCortado(QWidget* Janela);
// Os textos de rótulos, botões, caixas de marcar e títulos de coluna da janela que não cabem na largura
// (ou, com quebra de linha, na altura) desenhada, como "nomeDoControle: texto". Células não entram.
QStringList TextosQueNaoCabem(const QWidget* Janela);
