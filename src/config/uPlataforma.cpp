// A parte da plataforma que não depende do sistema: textos de erro e a costura de falha simulada.
// O resto está em uPlataformaPosix.cpp e uPlataformaWindows.cpp; o CMake escolhe um dos dois.

#include "config/uPlataforma.h"
#include "config/uPlataformaInterno.h"

#include <atomic>
#include <cerrno>
#include <system_error>

namespace {

std::atomic<int64_t> FalhaSimulada{-1};
std::atomic<unsigned> ContadorTemporarios{0};

} // namespace

int64_t TomarFalhaSimulada() {
    return FalhaSimulada.exchange(-1);
}

unsigned ProximoTemporario() {
    return ++ContadorTemporarios;
}

void DefinirFalhaGravacaoParaTestes(int64_t BytesAntesDaFalha) {
    FalhaSimulada = BytesAntesDaFalha;
}

std::string TextoErroSistema(int Codigo) {
    // Quem lê a mensagem é quem grava o arquivo: o motivo vai na língua do programa.
    switch (Codigo) {
    case ENOSPC:
        return "não há espaço livre no disco";
#ifdef EDQUOT
    case EDQUOT:
        return "a cota de disco do usuário acabou";
#endif
    case EFBIG:
        return "o arquivo passou do tamanho máximo permitido";
    case EACCES:
    case EPERM:
        return "sem permissão para gravar neste local";
    case EROFS:
        return "o disco é somente leitura";
    case ENOENT:
        return "a pasta não existe";
    case ENOTDIR:
        return "uma parte do caminho não é uma pasta";
    case EISDIR:
        return "o destino é uma pasta";
    case EBUSY:
    case ETXTBSY:
        return "o arquivo está em uso por outro programa";
    case EIO:
        return "erro de entrada e saída no disco";
    case ENAMETOOLONG:
        return "o nome do arquivo é longo demais";
    default:
        return std::generic_category().message(Codigo);
    }
}
