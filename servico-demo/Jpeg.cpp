/*
 * Builds a baseline JPEG in memory and draws the synthetic item pictures that can be fed to it.
 * CodificarJpeg writes the header segments straight into the output string, then sends each 8x8
 * block of Y, Cb and Cr through CodificarBloco, which transforms, quantizes and Huffman-codes it.
 * TEscritorBits appends those codes to the same string, so segments and bit data must be written
 * strictly in order. The tables written in the headers are the same ones used for coding, and a
 * decoder depends on that match.
 */
#include "Jpeg.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Maps the position in the coded sequence to the row-major index in the block: ZigZag[2] = 8 is
// row 1, column 0. It orders both the written quantization tables and the coefficients.
const uint8_t ZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                            12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                            35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                            58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Row-major base divisors, used unchanged at quality 50 and rescaled by Escalar for other
// qualities.
const uint8_t QuantLuma[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                               14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                               18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                               49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

const uint8_t QuantCroma[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Tabelas de Huffman típicas do padrão JPEG (quantidade de códigos por comprimento, depois os símbolos).
const uint8_t DcLumaBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
const uint8_t DcCromaBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
const uint8_t DcValores[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The 16 counts add up to 162, the length of the symbol list below; MontarTabela reads exactly
// that many symbols, so counts and list must change together.
const uint8_t AcLumaBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
const uint8_t AcLumaValores[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
    0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33,
    0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
    0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
    0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76,
    0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
    0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4,
    0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
const uint8_t AcCromaBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
const uint8_t AcCromaValores[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
    0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62,
    0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29,
    0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54,
    0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94,
    0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3,
    0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2,
    0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// A Tamanho of 0 marks a symbol that has no code; writing it emits no bits.
struct TCodigo {
    uint16_t Bits = 0;
    uint8_t Tamanho = 0;
};
using TTabela = std::array<TCodigo, 256>;

// Assigns canonical codes: consecutive within a length, shifted left one bit when moving to the
// next length. For DcLumaBits, symbol 0 gets 00; the counter goes from 1 to 2, so symbols 1 to 5
// get 010 to 110; then 7 becomes 14 and symbol 6 gets 1110. The result is indexed by symbol, not
// by code.
TTabela MontarTabela(const uint8_t* Bits, const uint8_t* Valores) {
    TTabela T{};
    uint16_t Codigo = 0;
    int K = 0;
    for (int Tamanho = 1; Tamanho <= 16; ++Tamanho) {
        for (int I = 0; I < Bits[Tamanho - 1]; ++I)
            T[Valores[K++]] = {Codigo++, static_cast<uint8_t>(Tamanho)};
        Codigo = static_cast<uint16_t>(Codigo << 1);
    }
    return T;
}

// Packs codes of varying length into bytes. It holds a reference to the output string, so nothing
// else may append there between the first Escrever and Completar, or the pending bits would land
// after it.
class TEscritorBits {
public:
    explicit TEscritorBits(std::string& Saida) : FSaida(Saida) {}
    // Takes the lowest Tamanho bits, highest first; a Tamanho of 0 writes nothing.
    void Escrever(uint32_t Bits, int Tamanho) {
        for (int I = Tamanho - 1; I >= 0; --I) {
            FByte = static_cast<uint8_t>((FByte << 1) | ((Bits >> I) & 1u));
            if (++FContagem == 8)
                Despejar();
        }
    }
    // Must run before the end marker, otherwise up to seven pending bits would be lost. It adds
    // nothing when the data already ends on a byte boundary.
    void Completar() {
        // O último byte se completa com bits 1, como pede o formato.
        while (FContagem != 0)
            Escrever(1, 1);
    }

private:
    void Despejar() {
        FSaida += static_cast<char>(FByte);
        if (FByte == 0xFF)
            FSaida += '\0'; // byte 0xFF nos dados leva um 0x00 para não parecer marcador
        FByte = 0;
        FContagem = 0;
    }
    std::string& FSaida;
    uint8_t FByte = 0;
    int FContagem = 0;
};

// Goes directly to the string because a marker needs a bare 0xFF, without the zero byte that
// Despejar inserts.
void Marcador(std::string& S, uint8_t Codigo) {
    S += static_cast<char>(0xFF);
    S += static_cast<char>(Codigo);
}
// High byte first, as JPEG requires: 160 becomes 00 A0.
void Palavra(std::string& S, int Valor) {
    S += static_cast<char>((Valor >> 8) & 0xFF);
    S += static_cast<char>(Valor & 0xFF);
}

// Number of bits needed for the magnitude: 0 gives 0, 1 gives 1, and both 5 and -5 give 3.
int Categoria(int Valor) {
    int A = Valor < 0 ? -Valor : Valor, N = 0;
    while (A) {
        ++N;
        A >>= 1;
    }
    return N;
}

// DcAnterior is read and then updated here, so each colour component needs its own variable, and
// blocks must arrive in the order in which they are stored.
void CodificarBloco(TEscritorBits& Bits, const float (&Bloco)[64], const std::array<float, 64>& Divisores,
                    int& DcAnterior, const TTabela& Dc, const TTabela& Ac) {
    // Computed once, on the first call; C[X * 8 + U] is the weight of sample X in frequency U.
    static const auto Cossenos = [] {
        std::array<float, 64> C{};
        for (int X = 0; X < 8; ++X)
            for (int U = 0; U < 8; ++U)
                C[X * 8 + U] = static_cast<float>(std::cos((2 * X + 1) * U * 3.14159265358979 / 16.0));
        return C;
    }();
    // DCT separável: primeiro as linhas, depois as colunas.
    float Linhas[64];
    // Two passes of 512 products replace the 4096 of the direct two-dimensional sum.
    for (int Y = 0; Y < 8; ++Y)
        for (int U = 0; U < 8; ++U) {
            float Soma = 0;
            for (int X = 0; X < 8; ++X)
                Soma += Bloco[Y * 8 + X] * Cossenos[X * 8 + U];
            Linhas[Y * 8 + U] = Soma;
        }
    int Coef[64];
    for (int V = 0; V < 8; ++V) {
        for (int U = 0; U < 8; ++U) {
            float Soma = 0;
            for (int Y = 0; Y < 8; ++Y)
                Soma += Linhas[Y * 8 + U] * Cossenos[Y * 8 + V];
            // The scale for frequency 0 makes the DC term eight times the block mean: a flat block
            // of 100 gives 800, which a divisor of 16 turns into 50.
            float Cu = U == 0 ? 0.70710678f : 1.0f, Cv = V == 0 ? 0.70710678f : 1.0f;
            float F = 0.25f * Cu * Cv * Soma;
            Coef[V * 8 + U] = static_cast<int>(std::lround(F / Divisores[V * 8 + U]));
        }
    }
    // Only the change from the previous block is coded: after 50, a value of 47 is sent as -3.
    int Diferenca = Coef[0] - DcAnterior;
    DcAnterior = Coef[0];
    int Cat = Categoria(Diferenca);
    Bits.Escrever(Dc[Cat].Bits, Dc[Cat].Tamanho);
    // A negative value is sent as value - 1 cut to Cat bits, so its first bit is 0: -3 becomes 00,
    // while 3 is 11. A difference of 0 needs no extra bits.
    if (Cat)
        Bits.Escrever(static_cast<uint32_t>(Diferenca < 0 ? Diferenca - 1 : Diferenca) & ((1u << Cat) - 1),
                      Cat);
    int Zeros = 0;
    for (int K = 1; K < 64; ++K) {
        int C = Coef[ZigZag[K]];
        if (C == 0) {
            ++Zeros;
            continue;
        }
        // The symbol has four bits for the run, so longer runs are split. Twenty zeros before a 5
        // give one 0xF0, then symbol 0x43 (four zeros, three bits) and the bits 101.
        while (Zeros >= 16) {
            Bits.Escrever(Ac[0xF0].Bits, Ac[0xF0].Tamanho);
            Zeros -= 16;
        }
        int CatAc = Categoria(C);
        int Simbolo = (Zeros << 4) | CatAc;
        Bits.Escrever(Ac[Simbolo].Bits, Ac[Simbolo].Tamanho);
        Bits.Escrever(static_cast<uint32_t>(C < 0 ? C - 1 : C) & ((1u << CatAc) - 1), CatAc);
        Zeros = 0;
    }
    // Trailing zeros collapse into one end-of-block code. It is omitted when the last coefficient
    // is nonzero, since the block is then already full.
    if (Zeros > 0)
        Bits.Escrever(Ac[0x00].Bits, Ac[0x00].Tamanho);
}

// Qualidade must be at least 1 because it is a divisor. A base of 16 becomes 32 at quality 25, 8
// at 75 and 1 at 100; the lower clamp avoids a zero divisor and the upper one keeps the entry in
// one byte.
std::array<uint8_t, 64> Escalar(const uint8_t (&Base)[64], int Qualidade) {
    int Escala = Qualidade < 50 ? 5000 / Qualidade : 200 - 2 * Qualidade;
    std::array<uint8_t, 64> R{};
    for (int I = 0; I < 64; ++I)
        R[I] = static_cast<uint8_t>(std::clamp((Base[I] * Escala + 50) / 100, 1, 255));
    return R;
}

// The high digit of Classe selects DC (0) or AC (1) and the low digit the table number. The length
// counts its own two bytes but not the marker: 31 for 12 symbols.
void TabelaHuffman(std::string& S, int Classe, const uint8_t* Bits, const uint8_t* Valores, int Quantidade) {
    Marcador(S, 0xC4);
    Palavra(S, 2 + 1 + 16 + Quantidade);
    S += static_cast<char>(Classe);
    S.append(reinterpret_cast<const char*>(Bits), 16);
    S.append(reinterpret_cast<const char*>(Valores), static_cast<std::size_t>(Quantidade));
}

} // namespace

// Pixels must hold Largura x Altura x 3 bytes, in R, G, B order by rows. Qualidade outside 1 to
// 100 is clamped.
std::string CodificarJpeg(const TImagemRgb& Imagem, int Qualidade) {
    Qualidade = std::clamp(Qualidade, 1, 100);
    const auto QL = Escalar(QuantLuma, Qualidade), QC = Escalar(QuantCroma, Qualidade);
    std::string S;
    Marcador(S, 0xD8);
    // JFIF 1.01, sem miniatura.
    Marcador(S, 0xE0);
    Palavra(S, 16);
    // The explicit length keeps the terminating zero, which belongs to the identifier.
    S.append("JFIF\0", 5);
    S += '\x01';
    S += '\x01';
    S += '\0';
    Palavra(S, 1);
    Palavra(S, 1);
    S += '\0';
    S += '\0';
    for (int Tabela = 0; Tabela < 2; ++Tabela) {
        const auto& Q = Tabela == 0 ? QL : QC;
        Marcador(S, 0xDB);
        Palavra(S, 67);
        S += static_cast<char>(Tabela);
        // Stored in zigzag order, although Escalar and the divisors work in row-major order.
        for (int K = 0; K < 64; ++K)
            S += static_cast<char>(Q[ZigZag[K]]);
    }
    Marcador(S, 0xC0);
    Palavra(S, 17);
    S += '\x08';
    Palavra(S, Imagem.Altura);
    Palavra(S, Imagem.Largura);
    S += '\x03';
    for (int C = 1; C <= 3; ++C) {
        S += static_cast<char>(C);
        // One-to-one sampling for each component, so each step of the scan holds exactly one Y,
        // one Cb and one Cr block.
        S += '\x11';
        S += static_cast<char>(C == 1 ? 0 : 1);
    }
    TabelaHuffman(S, 0x00, DcLumaBits, DcValores, 12);
    TabelaHuffman(S, 0x10, AcLumaBits, AcLumaValores, 162);
    TabelaHuffman(S, 0x01, DcCromaBits, DcValores, 12);
    TabelaHuffman(S, 0x11, AcCromaBits, AcCromaValores, 162);
    Marcador(S, 0xDA);
    Palavra(S, 12);
    S += '\x03';
    // Pairs of component and table numbers: Y uses tables 0, Cb and Cr use tables 1, matching the
    // classes passed to TabelaHuffman above.
    S.append("\x01\x00\x02\x11\x03\x11", 6);
    S.append("\x00\x3f\x00", 3);

    static const TTabela DcL = MontarTabela(DcLumaBits, DcValores),
                         DcC = MontarTabela(DcCromaBits, DcValores),
                         AcL = MontarTabela(AcLumaBits, AcLumaValores),
                         AcC = MontarTabela(AcCromaBits, AcCromaValores);
    std::array<float, 64> DivL{}, DivC{};
    for (int I = 0; I < 64; ++I) {
        DivL[I] = QL[I];
        DivC[I] = QC[I];
    }
    TEscritorBits Bits(S);
    int Dc[3] = {0, 0, 0};
    for (int By = 0; By < Imagem.Altura; By += 8) {
        for (int Bx = 0; Bx < Imagem.Largura; Bx += 8) {
            float Y[64], Cb[64], Cr[64];
            for (int J = 0; J < 8; ++J) {
                for (int I = 0; I < 8; ++I) {
                    // Bordas que não completam um bloco repetem o último pixel.
                    int X = std::min(Bx + I, Imagem.Largura - 1), Lin = std::min(By + J, Imagem.Altura - 1);
                    const uint8_t* P =
                        &Imagem.Pixels[(static_cast<std::size_t>(Lin) * Imagem.Largura + X) * 3];
                    float R = P[0], G = P[1], B = P[2];
                    // Subtracting 128 centres Y around zero. Cb and Cr need no shift because their
                    // weights add up to zero, so any grey gives about 0.
                    Y[J * 8 + I] = 0.299f * R + 0.587f * G + 0.114f * B - 128.0f;
                    Cb[J * 8 + I] = -0.168736f * R - 0.331264f * G + 0.5f * B;
                    Cr[J * 8 + I] = 0.5f * R - 0.418688f * G - 0.081312f * B;
                }
            }
            CodificarBloco(Bits, Y, DivL, Dc[0], DcL, AcL);
            CodificarBloco(Bits, Cb, DivC, Dc[1], DcC, AcC);
            CodificarBloco(Bits, Cr, DivC, Dc[2], DcC, AcC);
        }
    }
    Bits.Completar();
    Marcador(S, 0xD9);
    return S;
}

// The same Semente and Tipo give the same 160x160 picture, which is what allows the encoded result
// to be cached.
TImagemRgb DesenharFotoInsumo(uint64_t Semente, int Tipo) {
    TImagemRgb Img;
    Img.Largura = Img.Altura = 160;
    Img.Pixels.resize(160 * 160 * 3);
    auto Canal = [&](int Deslocamento) { return static_cast<int>((Semente >> Deslocamento) & 0xFF); };
    // Each channel falls between 80 and 229: a seed byte of 200 gives 80 + 50 = 130.
    const int Cor[3] = {80 + Canal(0) % 150, 80 + Canal(8) % 150, 80 + Canal(16) % 150};
    const bool Equipamento = Tipo == 2;
    for (int Y = 0; Y < 160; ++Y) {
        for (int X = 0; X < 160; ++X) {
            // Fundo claro em degradê, sombra elíptica no chão e o objeto na cor do insumo.
            float Fundo = 245.0f - 0.25f * static_cast<float>(Y);
            float R = Fundo, G = Fundo, B = Fundo + 4;
            float Dx = (X - 80) / 62.0f, Dy = (Y - 138) / 10.0f;
            if (Dx * Dx + Dy * Dy < 1.0f) {
                R -= 60;
                G -= 60;
                B -= 56;
            }
            bool Corpo, Borda, Faixa;
            if (Equipamento) {
                Corpo = X >= 28 && X < 132 && Y >= 50 && Y < 112;
                Borda = Corpo && (X < 31 || X >= 129 || Y < 53 || Y >= 109);
                Faixa = Corpo && X >= 90 && X < 124 && Y >= 58 && Y < 80; // cabine
                // Wheels of radius 14 with a hub of radius 6. They overlap the bottom of the body,
                // so the flags are cleared there; otherwise the body colour below would paint over
                // them.
                for (int Roda : {52, 108}) {
                    float Rx = static_cast<float>(X - Roda), Ry = static_cast<float>(Y - 118);
                    float D = Rx * Rx + Ry * Ry;
                    if (D < 196.0f) {
                        R = G = B = D < 36.0f ? 170.0f : 40.0f;
                        Corpo = Borda = Faixa = false;
                    }
                }
            } else {
                Corpo = X >= 40 && X < 120 && Y >= 30 && Y < 130;
                Borda = Corpo && (X < 43 || X >= 117 || Y < 33 || Y >= 127);
                Faixa = Corpo && Y >= 62 && Y < 88; // rótulo da embalagem
            }
            if (Corpo) {
                // Darkens from left to right: 1.0 at column 40, 0.825 at column 100.
                float Luz = 1.0f - 0.35f * static_cast<float>(X - 40) / 120.0f;
                R = static_cast<float>(Cor[0]) * Luz;
                G = static_cast<float>(Cor[1]) * Luz;
                B = static_cast<float>(Cor[2]) * Luz;
                if (Faixa) {
                    R = 250 - R / 4;
                    G = 250 - G / 4;
                    B = 250 - B / 4;
                }
                // Applied after the band, so the outline also darkens the ends of the package
                // label.
                if (Borda)
                    R = R / 2, G = G / 2, B = B / 2;
            }
            uint8_t* P = &Img.Pixels[(static_cast<std::size_t>(Y) * 160 + X) * 3];
            P[0] = static_cast<uint8_t>(std::clamp(R, 0.0f, 255.0f));
            P[1] = static_cast<uint8_t>(std::clamp(G, 0.0f, 255.0f));
            P[2] = static_cast<uint8_t>(std::clamp(B, 0.0f, 255.0f));
        }
    }
    return Img;
}
