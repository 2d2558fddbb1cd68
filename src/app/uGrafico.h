#pragma once
// Geometria do gráfico do histórico de preços, sem Qt: dos pontos e do tamanho da caixa de pintura sai a
// lista ordenada de primitivas; a janela só as pinta. Serve às duas janelas de detalhe.

#include "app/uHistorico.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Cores por papel, as mesmas em todas as janelas e gráficos (a janela as converte para a paleta dela).
namespace Paleta {
inline constexpr TCorGrafico Branco = TCorGrafico::Rgb(255, 255, 255);
inline constexpr TCorGrafico FundoCabecalho = TCorGrafico::Rgb(250, 247, 245); // cabeçalho dos detalhes
inline constexpr TCorGrafico TextoSecundario = TCorGrafico::Rgb(96, 96, 96);   // classificação, rótulos
inline constexpr TCorGrafico TextoEscuro = TCorGrafico::Rgb(51, 51, 51);       // legenda, valores
inline constexpr TCorGrafico Descricao = TCorGrafico::Rgb(82, 70, 58);         // descrição do item
inline constexpr TCorGrafico TituloSecao = TCorGrafico::Rgb(85, 68, 51);       // "Descrição detalhada"
// Preço, queda, menor preço e a série desonerada.
inline constexpr TCorGrafico Verde = TCorGrafico::Rgb(82, 107, 65);
// Alta, maior preço e a mediana.
inline constexpr TCorGrafico Vermelho = TCorGrafico::Rgb(204, 0, 0);
// A série não desonerada e o estado de origem; a composição desenha a série num azul mais claro.
inline constexpr TCorGrafico Azul = TCorGrafico::Rgb(53, 120, 192);
inline constexpr TCorGrafico AzulComposicao = TCorGrafico::Rgb(53, 128, 208);
inline constexpr TCorGrafico GradeGrafico = TCorGrafico::Rgb(237, 234, 232);
inline constexpr TCorGrafico GradeComposicao = TCorGrafico::Rgb(229, 229, 229);
inline constexpr TCorGrafico EixoGrafico = TCorGrafico::Rgb(197, 190, 184);
} // namespace Paleta

// Gravador de gráfico: pincel, caneta e fonte correntes, como numa tela de desenho; cada chamada acrescenta
// uma primitiva com o estado do momento. Coordenadas que não cabem num int não viram primitiva.
class TTela {
public:
    explicit TTela(TLarguraTexto LarguraTexto = {}) : FLarguraTexto(std::move(LarguraTexto)) {}

    std::vector<TPrimitiva> Primitivas;
    TCorGrafico Pincel = Paleta::Branco;
    TCorGrafico Caneta = TCorGrafico::Rgb(0, 0, 0);
    int LarguraCaneta = 1;
    TCorGrafico CorFonte = TCorGrafico::Rgb(0, 0, 0);
    int TamanhoFonte = 8;
    bool FundoTransparente = false;

    void Preencher(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2);
    void Linha(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2);
    void Elipse(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2);
    void Texto(int64_t X, int64_t Y, const std::string& Texto);
    // Largura do texto na fonte corrente (0 sem medidor).
    int64_t Largura(const std::string& Texto) const;

private:
    TLarguraTexto FLarguraTexto;
    void Acrescentar(TTipoPrimitiva Tipo, int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, TCorGrafico Cor);
};

// Primitivas na ordem de desenho para uma caixa W × H. Os separadores regionais formatam os rótulos de
// valor ("#,##0.00"). Um elemento cuja conta não dá um número finito que caiba num int não é desenhado.
std::vector<TPrimitiva> CalcularGrafico(const std::vector<THistoricoPreco>& Pontos, int W, int H,
                                        TVarianteGrafico Variante, const TLarguraTexto& LarguraTexto,
                                        std::string_view SeparadorMilhar, std::string_view SeparadorDecimal);

// Rótulos de uma fileira do eixo x, cada um centrado no seu ponto (borda esquerda Centro − Largura div 2).
// Todo rótulo fica inteiro dentro de [Esquerda, Direita]: o que passaria de uma borda vai para dentro dela,
// e o que então chegaria a menos de Folga pixels de um vizinho fica de fora (o primeiro e o último têm a
// preferência; um mais largo que a faixa também fica de fora). Nunca um rótulo cortado pela borda.
struct TRotuloEixo {
    int64_t Centro = 0;
    int64_t Largura = 0;
};
// Borda esquerda de cada rótulo, na ordem dada (da esquerda para a direita); vazia: fica de fora.
std::vector<std::optional<int64_t>> DisporRotulosEixo(const std::vector<TRotuloEixo>& Rotulos,
                                                      int64_t Esquerda, int64_t Direita, int64_t Folga);

// Coordenadas são contadas em 64 bits e só viram int quando cabem: uma caixa enorme ou uma escala
// degenerada nunca estoura uma conversão. Servem também aos outros gráficos.
bool CabeEmInt(int64_t Valor);
// Arredonda meio-par; falso quando a conta não deu um número finito que caiba num int.
bool ArredondarCoordenada(double Valor, int64_t& Resultado);
