#pragma once
// Textos inteiros: a dica mostra o texto todo de uma célula de grade ou de um rótulo de tamanho fixo,
// só quando ele não cabe no espaço desenhado, e o rótulo de uma linha que não cabe aparece com "…" no fim
// em vez de cortado a seco (o texto dele continua o inteiro). A mesma medida lista o que não cabe (teste
// de ajuste).

#include <QStringList>

class QLabel;
class QWidget;

// Liga as dicas a todos os rótulos, grades e títulos de coluna da janela e as reticências aos rótulos
// (chamar depois de montá-la).
void InstalarDicasTextoCortado(QWidget* Janela);
// O texto que o rótulo pinta: o inteiro, ou o começo dele com "…" quando não cabe e tem reticências.
QString TextoMostrado(const QLabel* Rotulo);
// Rótulos à vista cortados a seco: não cabem e não ganham reticências (sem as dicas instaladas, com
// quebra de linha, várias linhas ou HTML), como "nomeDoControle: texto".
QStringList RotulosCortadosASeco(const QWidget* Janela);
// Os textos de rótulos, botões, caixas de marcar e títulos de coluna da janela que não cabem na largura
// (ou, com quebra de linha, na altura) desenhada, como "nomeDoControle: texto". Células não entram.
QStringList TextosQueNaoCabem(const QWidget* Janela);
