#pragma once
// Fotos de exemplo do catálogo, desenhadas em código e codificadas em JPEG pela libjpeg-turbo.

#include <cstdint>
#include <string>
#include <vector>

struct TImagemRgb {
    int Largura = 0;
    int Altura = 0;
    std::vector<uint8_t> Pixels; // R, G, B por pixel, linha a linha
};

// Qualidade de 1 a 100, como nas tabelas de quantização do padrão.
std::string CodificarJpeg(const TImagemRgb& Imagem, int Qualidade = 85);

// Foto sintética de 160 x 160 de um insumo: mesma semente, mesma imagem.
TImagemRgb DesenharFotoInsumo(uint64_t Semente, int Tipo);
