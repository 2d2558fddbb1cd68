#pragma once
// Pintor único dos gráficos desenhados por nós (histórico de preços e comparação entre estados): mede os
// textos na fonte dos gráficos, pinta a lista de primitivas que o núcleo calculou e captura o gráfico como
// imagem para o papel.

#include "app/uGrafico.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <vector>

class QPainter;
class QWidget;

// Fonte dos textos dos gráficos: "Segoe UI" no tamanho dado em pontos (8 quando não vem).
QFont FonteGrafico(int TamanhoPt);

// Medidor de textos para o cálculo da geometria, com as métricas do controle; guarda uma medida por
// tamanho de fonte (montar QFontMetrics a cada texto dominava o tempo da pintura).
TLarguraTexto MedidorTextoGrafico(const QWidget* Controle);

// Como as linhas são pintadas. Suave: séries e pontos com suavização, linhas de 1 pixel nítidas.
// Nitida: nada suavizado, e linha grossa vertical ou horizontal como retângulo da largura exata.
enum class TTracoGrafico { Suave, Nitido };

// Pinta as primitivas na ordem. O cinza de texto do sistema vem da paleta do controle.
void PintarPrimitivas(QPainter& Pintor, const QWidget* Controle, const std::vector<TPrimitiva>& Primitivas,
                      TTracoGrafico Traco);

// O gráfico como está na tela, sobre fundo branco.
QImage ImagemDoGrafico(QWidget* Grafico);
