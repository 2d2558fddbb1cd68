// Fotos de exemplo do serviço de demonstração: codificadas pela libjpeg-turbo e conferidas
// decodificadas contra o desenho, pixel a pixel.

#include "DecodificarJpeg.h"
#include "fotos/Jpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace {

struct TCasoFoto {
    const char* Nome;
    uint64_t Semente;
    int Tipo; // 0 material (embalagem), 2 equipamento (com rodas)
};

class TFotos : public ::testing::TestWithParam<TCasoFoto> {};

TEST_P(TFotos, DecodificadaBateComODesenho) {
    const TImagemRgb Desenho = DesenharFotoInsumo(GetParam().Semente, GetParam().Tipo);
    const std::string Bytes = CodificarJpeg(Desenho);
    TImagemRgb Lida;
    ASSERT_TRUE(DecodificarJpeg(Bytes, Lida));
    ASSERT_EQ(Lida.Largura, 160);
    ASSERT_EQ(Lida.Altura, 160);

    // Diferença média por canal: o que a qualidade 85 perde, sem um bloco trocado ou cor invertida.
    long long Soma = 0;
    int Maior = 0;
    for (std::size_t I = 0; I < Desenho.Pixels.size(); ++I) {
        const int D = std::abs(int(Desenho.Pixels[I]) - int(Lida.Pixels[I]));
        Soma += D;
        Maior = std::max(Maior, D);
    }
    EXPECT_LT(double(Soma) / double(Desenho.Pixels.size()), 1.5);
    EXPECT_LT(Maior, 48);

    // Pontos do desenho longe das bordas: o pixel lido é o desenhado, a menos do arredondamento.
    const struct { int X, Y; } Pontos[] = {{4, 4}, {155, 4}, {4, 155}, {80, 138}, {80, 75}, {60, 100}};
    for (const auto& P : Pontos) {
        const TCor A = PixelEm(Desenho, P.X, P.Y), B = PixelEm(Lida, P.X, P.Y);
        EXPECT_NEAR(A.R, B.R, 4) << P.X << "," << P.Y;
        EXPECT_NEAR(A.G, B.G, 4) << P.X << "," << P.Y;
        EXPECT_NEAR(A.B, B.B, 4) << P.X << "," << P.Y;
    }
}

INSTANTIATE_TEST_SUITE_P(Tipos, TFotos,
                         ::testing::Values(TCasoFoto{"Material", 0x1234abcdULL, 0},
                                           TCasoFoto{"MaterialEscuro", 0, 0},
                                           TCasoFoto{"Equipamento", 0xfedcba9876ULL, 2}),
                         [](const auto& Info) { return std::string(Info.param.Nome); });

TEST(Fotos, ImagemIncoerenteRecusadaEBytesCortadosNaoDecodificam) {
    TImagemRgb Ruim;
    Ruim.Largura = Ruim.Altura = 8;
    Ruim.Pixels.resize(10);
    EXPECT_THROW(CodificarJpeg(Ruim), std::invalid_argument);

    const std::string Bytes = CodificarJpeg(DesenharFotoInsumo(7, 0));
    TImagemRgb Lida;
    EXPECT_FALSE(DecodificarJpeg(Bytes.substr(0, Bytes.size() / 2), Lida));
    EXPECT_FALSE(DecodificarJpeg("não é jpeg", Lida));
}

} // namespace
