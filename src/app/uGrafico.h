#pragma once
// Geometria do gráfico do histórico de preços, sem Qt: dos pontos e do tamanho da caixa de pintura sai a
// lista ordenada de primitivas; a janela só as pinta. Serve às duas janelas de detalhe.

#include "app/uHistorico.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Insumo: eixos, rótulos "R$" à esquerda, legenda no alto. Composição: sem eixos, legenda embaixo.
enum class TVarianteGrafico { Insumo, Composicao };

struct TCorGrafico {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    // Marca especial: o cinza de texto do sistema (a janela resolve pela paleta); R, G, B não valem.
    bool CinzaSistema = false;

    static constexpr TCorGrafico Rgb(uint8_t R_, uint8_t G_, uint8_t B_) { return {R_, G_, B_, false}; }
    static constexpr TCorGrafico Cinza() { return {0, 0, 0, true}; }
    friend bool operator==(const TCorGrafico&, const TCorGrafico&) = default;
};

enum class TTipoPrimitiva {
    PreencherRetangulo, // retângulo (X1, Y1)-(X2, Y2), direita e fundo exclusivos, cheio com Cor
    Linha,              // de (X1, Y1) a (X2, Y2), caneta Cor com LarguraCaneta
    Elipse, // elipse inscrita em (X1, Y1)-(X2, Y2): contorno Cor (caneta LarguraCaneta), cheia com CorFundo
    Texto   // Texto com o canto superior esquerdo em (X1, Y1), fonte Cor e TamanhoFonte pt
};

struct TPrimitiva {
    TTipoPrimitiva Tipo = TTipoPrimitiva::Linha;
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
    TCorGrafico Cor;
    int LarguraCaneta = 1;
    // Só para Texto.
    std::string Texto;
    int TamanhoFonte = 8;
    bool FundoTransparente = false;
    TCorGrafico CorFundo = TCorGrafico::Rgb(255, 255, 255); // pincel em uso quando o fundo é opaco
};

// Largura em pixels de um texto UTF-8 na fonte "Segoe UI" do tamanho dado em pontos.
using TLarguraTexto = std::function<int(const std::string& Texto, int TamanhoPt)>;

// Primitivas na ordem de desenho para uma caixa W × H. Os separadores regionais formatam os rótulos de
// valor ("#,##0.00"). Um elemento cuja conta não dá um número finito que caiba num int não é desenhado.
std::vector<TPrimitiva> CalcularGrafico(const std::vector<THistoricoPreco>& Pontos, int W, int H,
                                        TVarianteGrafico Variante, const TLarguraTexto& LarguraTexto,
                                        std::string_view SeparadorMilhar, std::string_view SeparadorDecimal);

// Coordenadas são contadas em 64 bits e só viram int quando cabem: uma caixa enorme ou uma escala
// degenerada nunca estoura uma conversão. Servem também aos outros gráficos.
bool CabeEmInt(int64_t Valor);
// Arredonda meio-par; falso quando a conta não deu um número finito que caiba num int.
bool ArredondarCoordenada(double Valor, int64_t& Resultado);
