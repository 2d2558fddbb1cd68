#pragma once
// Disposição de controles pela largura da janela, sem widget: cada regra põe os controles lado a lado de
// modo que nenhum par se sobreponha nem saia da janela, em qualquer largura a partir da mínima.

#include <vector>

struct TRetangulo {
    int X = 0;
    int Y = 0;
    int Largura = 0;
    int Altura = 0;
    int Direita() const { return X + Largura; }
};

struct TRodapeDetalhe {
    TRetangulo Status;
    TRetangulo Comparar;
    TRetangulo Exportar;
    TRetangulo Imprimir;
    TRetangulo Fechar;
};

// Da direita para a esquerda: Fechar a 25 pixels da borda, Imprimir..., Exportar... e Comparar
// estados..., 8 pixels entre eles; o status começa em 15 e vai até 8 pixels antes do primeiro botão, sem
// passar de LarguraStatus (a largura desenhada) e sem ficar negativo numa janela estreita demais.
TRodapeDetalhe DisporRodapeDetalhe(int LarguraJanela, int LarguraStatus);

// Um filtro da faixa da janela principal: rótulo e lista começam em X; a lista tem Largura.
struct TFiltroDesenhado {
    int X = 0;
    int Largura = 0;
};
// As posições desenhadas valem enquanto a última lista cabe com a margem esquerda também à direita; numa
// janela mais estreita as listas encolhem todas na mesma proporção, e a última termina nessa margem.
std::vector<TFiltroDesenhado> DisporFiltros(int LarguraJanela, const std::vector<TFiltroDesenhado>& Desenho);

// ---- Janela de detalhe aberta de outra ----
struct TPonto {
    int X = 0, Y = 0;
    bool operator==(const TPonto&) const = default;
};
// Passo fixo da cascata, para a direita e para baixo: a barra de título da dona fica à vista.
inline constexpr int PassoCascata = 32;
// Canto de uma janela de detalhe aberta de outra: o da dona deslocado de PassoCascata. Em cada eixo,
// quando assim a janela sai da área da tela (maior que a área: quando o canto passa da metade dela) ou
// começa antes dela, volta à borda da área e começa outra cascata.
TPonto PosicaoEmCascata(const TRetangulo& Dona, int Largura, int Altura, const TRetangulo& Tela);
