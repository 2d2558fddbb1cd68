/*
 * Draws 160 x 160 sample pictures and compresses RGB pixels into JPEG bytes held in memory.
 * CodificarJpeg checks the image and owns the output string and message buffer, while Codificar
 * drives libjpeg, whose callbacks append each block to that string. A library error jumps back
 * into Codificar, comes out as false, and CodificarJpeg turns it into an exception.
 * DesenharFotoInsumo needs none of this: it returns pixels whose size already fits what
 * CodificarJpeg requires.
 */
#include "fotos/Jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>

namespace {

// O tratador padrão da libjpeg encerra o processo; este volta ao ponto de chamada com a mensagem.
struct TErroJpeg {
    // Must stay the first member: AoErrarJpeg receives a pointer to this base and casts it to the
    // whole struct.
    jpeg_error_mgr Base;
    std::jmp_buf Volta;
    char Mensagem[JMSG_LENGTH_MAX];
};

void AoErrarJpeg(j_common_ptr Info) {
    auto* Erro = reinterpret_cast<TErroJpeg*>(Info->err);
    Erro->Base.format_message(Info, Erro->Mensagem);
    // libjpeg does not expect error_exit to return, so control leaves through the jump, after the
    // text has been formatted.
    std::longjmp(Erro->Volta, 1);
}

// Destino que junta os bytes num std::string de quem chamou, um bloco por vez.
struct TDestinoJpeg {
    // First member for the same reason as in TErroJpeg: the three callbacks cast Info->dest back
    // to TDestinoJpeg.
    jpeg_destination_mgr Base;
    std::string* Saida;
    JOCTET Bloco[4096];
};

void IniciarDestino(j_compress_ptr Info) {
    auto* D = reinterpret_cast<TDestinoJpeg*>(Info->dest);
    D->Base.next_output_byte = D->Bloco;
    D->Base.free_in_buffer = sizeof D->Bloco;
}

boolean EsvaziarDestino(j_compress_ptr Info) {
    auto* D = reinterpret_cast<TDestinoJpeg*>(Info->dest);
    // libjpeg calls this when the block is full, so all 4096 bytes are taken, without consulting
    // free_in_buffer. The block is then reset for reuse.
    D->Saida->append(reinterpret_cast<const char*>(D->Bloco), sizeof D->Bloco);
    IniciarDestino(Info);
    return TRUE;
}

void TerminarDestino(j_compress_ptr Info) {
    auto* D = reinterpret_cast<TDestinoJpeg*>(Info->dest);
    // The last block is usually partial: with 4000 bytes still free, only the first 96 are
    // appended.
    D->Saida->append(reinterpret_cast<const char*>(D->Bloco), sizeof D->Bloco - D->Base.free_in_buffer);
}

// Entre o setjmp e um longjmp só vivem objetos triviais (a saída é de quem chama): o salto não pula
// nenhum destrutor. Falso com a mensagem da biblioteca.
bool Codificar(const TImagemRgb& Imagem, int Qualidade, std::string& Saida,
               char (&Mensagem)[JMSG_LENGTH_MAX]) {
    jpeg_compress_struct Info{};
    TErroJpeg Erro{};
    TDestinoJpeg Destino{};
    // The error handler is installed before jpeg_create_compress, because creation itself can
    // report an error. The zeroed Info lets jpeg_destroy_compress run even then.
    Info.err = jpeg_std_error(&Erro.Base);
    Erro.Base.error_exit = AoErrarJpeg;
    if (setjmp(Erro.Volta)) {
        jpeg_destroy_compress(&Info);
        // Saida may already hold some blocks here; CodificarJpeg throws and never returns them.
        std::snprintf(Mensagem, sizeof Mensagem, "%s", Erro.Mensagem);
        return false;
    }
    jpeg_create_compress(&Info);
    Destino.Base.init_destination = IniciarDestino;
    Destino.Base.empty_output_buffer = EsvaziarDestino;
    Destino.Base.term_destination = TerminarDestino;
    Destino.Saida = &Saida;
    Info.dest = &Destino.Base;
    Info.image_width = static_cast<JDIMENSION>(Imagem.Largura);
    Info.image_height = static_cast<JDIMENSION>(Imagem.Altura);
    Info.input_components = 3;
    Info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; quality and sampling
    // come afterwards, or this call would overwrite them.
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, Qualidade, TRUE);
    // Sem subamostragem de cor (4:4:4): as bordas finas das fotos ficam nítidas.
    for (int C = 0; C < Info.num_components; ++C)
        Info.comp_info[C].h_samp_factor = Info.comp_info[C].v_samp_factor = 1;
    jpeg_start_compress(&Info, TRUE);
    const std::size_t Passo = static_cast<std::size_t>(Imagem.Largura) * 3;
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the row.
    // At width 160 a row takes 480 bytes, so row 2 starts at byte 960.
    while (Info.next_scanline < Info.image_height) {
        // A libjpeg só lê a linha, mas a assinatura pede ponteiro sem const.
        JSAMPROW Linha = const_cast<JSAMPLE*>(&Imagem.Pixels[Info.next_scanline * Passo]);
        jpeg_write_scanlines(&Info, &Linha, 1);
    }
    jpeg_finish_compress(&Info);
    jpeg_destroy_compress(&Info);
    return true;
}

} // namespace

std::string CodificarJpeg(const TImagemRgb& Imagem, int Qualidade) {
    // The sign tests come first, since a negative side cast to size_t would become huge. A 160 x
    // 160 image must have exactly 76800 bytes.
    if (Imagem.Largura <= 0 || Imagem.Altura <= 0 ||
        Imagem.Pixels.size() != static_cast<std::size_t>(Imagem.Largura) * Imagem.Altura * 3)
        throw std::invalid_argument("imagem RGB com tamanho incoerente");
    std::string Saida;
    char Mensagem[JMSG_LENGTH_MAX] = "";
    if (!Codificar(Imagem, std::clamp(Qualidade, 1, 100), Saida, Mensagem))
        throw std::runtime_error(std::string("codificação JPEG: ") + Mensagem);
    return Saida;
}

TImagemRgb DesenharFotoInsumo(uint64_t Semente, int Tipo) {
    TImagemRgb Img;
    Img.Largura = Img.Altura = 160;
    Img.Pixels.resize(160 * 160 * 3);
    auto Canal = [&](int Deslocamento) { return static_cast<int>((Semente >> Deslocamento) & 0xFF); };
    // Each channel takes one byte of the seed and lands between 80 and 229: a byte of 200 gives 80
    // + 50 = 130.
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
                // so the flags are cleared to keep the body colour from painting over them.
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
                // Light falls from left to right: 1.0 at X = 40 and about 0.77 at X = 119.
                float Luz = 1.0f - 0.35f * static_cast<float>(X - 40) / 120.0f;
                R = static_cast<float>(Cor[0]) * Luz;
                G = static_cast<float>(Cor[1]) * Luz;
                B = static_cast<float>(Cor[2]) * Luz;
                if (Faixa) {
                    R = 250 - R / 4;
                    G = 250 - G / 4;
                    B = 250 - B / 4;
                }
                // Applied after the band, so where the label reaches the package's edge its
                // lightened colour is halved too.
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
