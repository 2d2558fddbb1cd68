#include "regras/uRegrasDisposicao.h"

#include <algorithm>

namespace {

constexpr int Topo = 8;
constexpr int AlturaBotao = 30;
constexpr int Espaco = 8;
constexpr int MargemDireita = 25;

} // namespace

TRodapeDetalhe DisporRodapeDetalhe(int LarguraJanela, int LarguraStatus) {
    TRodapeDetalhe R;
    // Cada botão encosta no da direita com o espaço entre eles.
    int Direita = LarguraJanela - MargemDireita;
    const auto Botao = [&Direita](int Largura) {
        const TRetangulo B{Direita - Largura, Topo, Largura, AlturaBotao};
        Direita = B.X - Espaco;
        return B;
    };
    R.Fechar = Botao(100);
    R.Imprimir = Botao(100);
    R.Exportar = Botao(100);
    R.Comparar = Botao(150);
    R.Status = {15, 15, std::clamp(Direita - 15, 0, std::max(0, LarguraStatus)), 20};
    return R;
}

std::vector<TFiltroDesenhado> DisporFiltros(int LarguraJanela, const std::vector<TFiltroDesenhado>& Desenho) {
    if (Desenho.empty())
        return {};
    const int Margem = Desenho.front().X;
    const int Inicio = Margem;
    const int FimDesenhado = Desenho.back().X + Desenho.back().Largura;
    const int FimPossivel = LarguraJanela - Margem;
    if (FimDesenhado <= FimPossivel || FimDesenhado <= Inicio)
        return Desenho;
    // Tudo medido a partir da margem: posições e larguras na razão entre o que cabe e o desenho.
    const long long Cabe = std::max(0, FimPossivel - Inicio);
    const long long Desenhado = FimDesenhado - Inicio;
    const auto Escalar = [&](int Medida) { return static_cast<int>(Medida * Cabe / Desenhado); };
    std::vector<TFiltroDesenhado> R;
    for (const TFiltroDesenhado& F : Desenho) {
        const int X = Inicio + Escalar(F.X - Inicio);
        // O fim também é escalado: o espaço entre as listas encolhe junto, sem que elas se toquem.
        const int Fim = Inicio + Escalar(F.X + F.Largura - Inicio);
        R.push_back({X, std::max(0, Fim - X)});
    }
    return R;
}

namespace {

// Uma coordenada da cascata: Inicio e Tamanho da área, Extensao da janela.
int PassoNoEixo(int Dona, int Extensao, int Inicio, int Tamanho) {
    const long long Nova = static_cast<long long>(Dona) + PassoCascata;
    const bool Cabe = Extensao <= Tamanho ? Nova + Extensao <= static_cast<long long>(Inicio) + Tamanho
                                          : Nova < static_cast<long long>(Inicio) + Tamanho / 2;
    return Nova >= Inicio && Cabe ? static_cast<int>(Nova) : Inicio;
}

} // namespace

TPonto PosicaoEmCascata(const TRetangulo& Dona, int Largura, int Altura, const TRetangulo& Tela) {
    return {PassoNoEixo(Dona.X, Largura, Tela.X, Tela.Largura),
            PassoNoEixo(Dona.Y, Altura, Tela.Y, Tela.Altura)};
}
