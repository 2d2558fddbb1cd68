#pragma once
// Decodificador real (libjpeg) para conferir as fotos do serviço de demonstração pixel a pixel.

#include "fotos/Jpeg.h"

#include <string>

// Falso quando os bytes não são um JPEG inteiro e sem avisos (corte no meio, marcador estranho...).
bool DecodificarJpeg(const std::string& Bytes, TImagemRgb& Imagem);

// Pixel RGB de uma imagem decodificada, para comparar com tolerância.
struct TCor {
    int R, G, B;
};
TCor PixelEm(const TImagemRgb& Imagem, int X, int Y);
