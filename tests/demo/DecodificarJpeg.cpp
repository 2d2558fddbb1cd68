/*
 * Turns a JPEG held in memory into a packed 8-bit RGB buffer with libjpeg, and reads single pixels
 * back out of it. The public function empties the image and hands it to a helper that runs the
 * libjpeg sequence from create to destroy. A fatal library error jumps back into that helper,
 * which frees the decompressor and reports failure.
 */
#include "DecodificarJpeg.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// Base has to stay the first member: libjpeg only holds a pointer to it, and AoErrar casts that
// pointer back to reach Volta.
struct TErro {
    jpeg_error_mgr Base;
    std::jmp_buf Volta;
};

void AoErrar(j_common_ptr Info) {
    std::longjmp(reinterpret_cast<TErro*>(Info->err)->Volta, 1);
}

// Só objetos triviais entre o setjmp e o longjmp; a imagem é de quem chama.
bool Decodificar(const std::string& Bytes, TImagemRgb& Imagem) {
    // Zeroed so that the destroy after a jump is harmless even when jpeg_create_decompress itself
    // raised the error.
    jpeg_decompress_struct Info{};
    TErro Erro{};
    Info.err = jpeg_std_error(&Erro.Base);
    Erro.Base.error_exit = AoErrar;
    Erro.Base.output_message = [](j_common_ptr) {};
    if (setjmp(Erro.Volta)) {
        jpeg_destroy_decompress(&Info);
        return false;
    }
    jpeg_create_decompress(&Info);
    jpeg_mem_src(&Info, reinterpret_cast<const unsigned char*>(Bytes.data()),
                 static_cast<unsigned long>(Bytes.size()));
    if (jpeg_read_header(&Info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&Info);
        return false;
    }
    Info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&Info);
    Imagem.Largura = static_cast<int>(Info.output_width);
    Imagem.Altura = static_cast<int>(Info.output_height);
    Imagem.Pixels.assign(static_cast<std::size_t>(Imagem.Largura) * Imagem.Altura * 3, 0);
    while (Info.output_scanline < Info.output_height) {
        JSAMPROW Linha = &Imagem.Pixels[static_cast<std::size_t>(Info.output_scanline) * Imagem.Largura * 3];
        jpeg_read_scanlines(&Info, &Linha, 1);
    }
    jpeg_finish_decompress(&Info);
    // Dados cortados viram aviso, não erro, na libjpeg: aqui contam como falha.
    const bool SemAvisos = Erro.Base.num_warnings == 0;
    jpeg_destroy_decompress(&Info);
    return SemAvisos;
}

} // namespace

bool DecodificarJpeg(const std::string& Bytes, TImagemRgb& Imagem) {
    // After a failure the image may still hold a size and partly filled rows, so only the return
    // value tells whether it is usable.
    Imagem = TImagemRgb{};
    return Decodificar(Bytes, Imagem);
}

TCor PixelEm(const TImagemRgb& Imagem, int X, int Y) {
    // Three bytes per pixel, rows without padding: at width 160, (4, 155) starts at (155 * 160 +
    // 4) * 3 = 74412. X and Y are not checked, so the caller keeps them inside the image.
    const uint8_t* P = &Imagem.Pixels[(static_cast<std::size_t>(Y) * Imagem.Largura + X) * 3];
    return {P[0], P[1], P[2]};
}
