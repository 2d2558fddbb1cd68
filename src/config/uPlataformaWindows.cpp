// Ramo Windows da plataforma: caminhos em UTF-16, pastas do usuário e gravação atômica.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "config/uPlataforma.h"
#include "config/uPlataformaInterno.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace {

// The first call only measures and the second converts. The length is passed explicitly, so no
// terminator is counted: "é" takes two bytes and gives one wide character.
std::wstring Largo(const std::string& Texto) {
    if (Texto.empty())
        return {};
    const int Tamanho =
        MultiByteToWideChar(CP_UTF8, 0, Texto.data(), static_cast<int>(Texto.size()), nullptr, 0);
    std::wstring Resultado(static_cast<std::size_t>(Tamanho), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Texto.data(), static_cast<int>(Texto.size()), Resultado.data(), Tamanho);
    return Resultado;
}

std::string Estreito(const std::wstring& Texto) {
    if (Texto.empty())
        return {};
    // For CP_UTF8 the last two arguments, default character and its flag, must be null or the call
    // fails.
    const int Tamanho = WideCharToMultiByte(CP_UTF8, 0, Texto.data(), static_cast<int>(Texto.size()), nullptr,
                                            0, nullptr, nullptr);
    std::string Resultado(static_cast<std::size_t>(Tamanho), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Texto.data(), static_cast<int>(Texto.size()), Resultado.data(), Tamanho,
                        nullptr, nullptr);
    return Resultado;
}

// O texto do std::system_category() vem na página de código ANSI (1252 num Windows em português):
// "não" sairia como bytes que não são UTF-8. A versão larga da API dá o texto para converter.
std::string TextoErroWindows(DWORD Codigo) {
    // Common codes are mapped to errno values so that both systems show the same Portuguese text.
    // Codes not listed here get the system's own message.
    switch (Codigo) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return TextoErroSistema(ENOSPC);
    case ERROR_ACCESS_DENIED:
        return TextoErroSistema(EACCES);
    case ERROR_WRITE_PROTECT:
        return TextoErroSistema(EROFS);
    case ERROR_PATH_NOT_FOUND:
        return TextoErroSistema(ENOENT);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return "o arquivo está aberto em outro programa";
    default:
        break;
    }
    wchar_t* Buffer = nullptr;
    // With ALLOCATE_BUFFER the function stores a pointer in Buffer, hence the cast, and the memory
    // must go back through LocalFree. IGNORE_INSERTS leaves marks such as %1 alone, since no
    // arguments are supplied.
    const DWORD Tamanho = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                             FORMAT_MESSAGE_IGNORE_INSERTS,
                                         nullptr, Codigo, 0, reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
    std::wstring Texto = (Tamanho > 0 && Buffer != nullptr) ? std::wstring(Buffer, Tamanho) : std::wstring();
    if (Buffer != nullptr)
        LocalFree(Buffer);
    // Como o texto do errno: sem o ponto final e sem a quebra de linha que o sistema acrescenta.
    while (!Texto.empty() &&
           (Texto.back() == L'\r' || Texto.back() == L'\n' || Texto.back() == L' ' || Texto.back() == L'.'))
        Texto.pop_back();
    // Codes the system has no text for still give something to search for, such as "erro 1234".
    if (Texto.empty())
        return "erro " + std::to_string(Codigo);
    return Estreito(Texto);
}

} // namespace

std::filesystem::path CaminhoDeUtf8(const std::string& Texto) {
    return std::filesystem::path(Largo(Texto));
}

std::string Utf8DeCaminho(const std::filesystem::path& Caminho) {
    return Estreito(Caminho.wstring());
}

bool HoraLocal(std::time_t Instante, std::tm& Hora) {
    // The arguments come in the opposite order to localtime_r, and success is zero.
    return localtime_s(&Hora, &Instante) == 0;
}

std::string PastaUsuarioPlataforma() {
    // The measuring call counts the terminator, so 0 means the variable is missing and 1 means it
    // is empty.
    const DWORD Tamanho = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (Tamanho <= 1)
        return {};
    std::wstring Local(Tamanho, L'\0');
    // On success this call leaves the terminator out: for "C:\X" the first returns 5 and this one
    // 4. A result of Tamanho or more means the value grew between the two calls.
    const DWORD Lido = GetEnvironmentVariableW(L"LOCALAPPDATA", Local.data(), Tamanho);
    if (Lido == 0 || Lido >= Tamanho)
        return {};
    Local.resize(Lido);
    while (!Local.empty() && (Local.back() == L'\\' || Local.back() == L'/'))
        Local.pop_back();
    return Estreito(Local);
}

std::string CaminhoExecutavel() {
    std::wstring Buffer(MAX_PATH, L'\0');
    for (;;) {
        // A path that doesn't fit is cut and the return equals the buffer size. Only a smaller
        // result is complete; otherwise the buffer doubles, from 260 to 520 and so on.
        const DWORD Lido = GetModuleFileNameW(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
        if (Lido == 0)
            return {};
        if (Lido < Buffer.size()) {
            Buffer.resize(Lido);
            return Estreito(Buffer);
        }
        Buffer.resize(Buffer.size() * 2);
    }
}

void GravarArquivoAtomico(const std::filesystem::path& Destino, const std::string& Conteudo) {
    // Consumed first, so the simulated failure belongs to this write even when opening the
    // temporary fails.
    const int64_t Limite = TomarFalhaSimulada();
    const std::string Nome = Utf8DeCaminho(Destino);

    // O Windows reaproveita números de processo: o temporário que sobrou de uma queda pode ter o nome
    // do próximo. Como no ramo POSIX, tenta outros nomes.
    std::filesystem::path Temporario;
    HANDLE Arquivo = INVALID_HANDLE_VALUE;
    DWORD CodigoAbertura = ERROR_FILE_EXISTS;
    for (int Tentativa = 0; Tentativa < 100 && Arquivo == INVALID_HANDLE_VALUE; ++Tentativa) {
        Temporario = Destino;
        Temporario +=
            L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(ProximoTemporario());
        // CREATE_NEW fails on an existing name, which is what drives the retries. Share mode 0
        // keeps others from opening the file while it is half written.
        Arquivo = CreateFileW(Temporario.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (Arquivo == INVALID_HANDLE_VALUE) {
            CodigoAbertura = GetLastError();
            // Only a taken name is worth another try; a missing folder or denied access would fail
            // the same way 100 times.
            if (CodigoAbertura != ERROR_FILE_EXISTS && CodigoAbertura != ERROR_ALREADY_EXISTS)
                break;
        }
    }
    if (Arquivo == INVALID_HANDLE_VALUE)
        throw std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " +
                                 TextoErroWindows(CodigoAbertura));
    // Takes finished text, so GetLastError is read before CloseHandle and DeleteFileW can change
    // it. The handle is closed first because a file opened without sharing can't be deleted while
    // open.
    auto Falhar = [&](const std::string& Texto) {
        CloseHandle(Arquivo);
        DeleteFileW(Temporario.c_str());
        throw std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " + Texto);
    };
    // Com a falha simulada, escreve só o começo e falha como um disco cheio no meio.
    const bool Simular = Limite >= 0;
    const std::size_t Alvo =
        Simular ? std::min<std::size_t>(Conteudo.size(), static_cast<std::size_t>(Limite)) : Conteudo.size();
    std::size_t Escrito = 0;
    while (Escrito < Alvo) {
        DWORD Feito = 0;
        // WriteFile takes a 32-bit count, so the data goes in pieces of at most 1 MiB: 2.5 MiB is
        // sent as 1, 1 and 0.5.
        const DWORD Pedir = static_cast<DWORD>(std::min<std::size_t>(Alvo - Escrito, 1u << 20));
        if (!WriteFile(Arquivo, Conteudo.data() + Escrito, Pedir, &Feito, nullptr))
            Falhar(TextoErroWindows(GetLastError()));
        // A successful write of zero bytes would leave Escrito where it was and the loop would
        // never end.
        if (Feito == 0)
            Falhar(TextoErroWindows(ERROR_WRITE_FAULT));
        Escrito += Feito;
    }
    // Fails even when the limit covered the whole content, and before the move, so the destination
    // is untouched.
    if (Simular)
        Falhar(TextoErroWindows(ERROR_WRITE_FAULT));
    // The data must be on disk before the rename, or a power cut could leave the new name pointing
    // at missing content.
    if (!FlushFileBuffers(Arquivo))
        Falhar(TextoErroWindows(GetLastError()));
    // The handle was opened without sharing, so the move below would fail while it is open.
    CloseHandle(Arquivo);
    // WRITE_THROUGH makes the call return only once the move has reached the disk. The temporary
    // sits in the destination's folder, so no copy between volumes is needed.
    if (!MoveFileExW(Temporario.c_str(), Destino.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD Codigo = GetLastError();
        DeleteFileW(Temporario.c_str());
        throw std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " +
                                 TextoErroWindows(Codigo));
    }
}

std::filesystem::path CriarTemporarioAoLado(const std::filesystem::path& Destino) {
    const std::string Nome = Utf8DeCaminho(Destino);
    for (int Tentativa = 0; Tentativa < 100; ++Tentativa) {
        std::filesystem::path Temporario = Destino;
        Temporario +=
            L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(ProximoTemporario());
        HANDLE Arquivo = CreateFileW(Temporario.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (Arquivo != INVALID_HANDLE_VALUE) {
            // Closed at once so that the caller, or a library it uses, can open the file by its
            // path. The empty file stays to hold the name and the caller must replace or delete
            // it.
            CloseHandle(Arquivo);
            return Temporario;
        }
        const DWORD Codigo = GetLastError();
        if (Codigo != ERROR_FILE_EXISTS && Codigo != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " +
                                     TextoErroWindows(Codigo));
    }
    // Reached only when all 100 names were taken; any other error has already been thrown inside
    // the loop.
    throw std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " +
                             TextoErroWindows(ERROR_FILE_EXISTS));
}

void SubstituirPorTemporario(const std::filesystem::path& Temporario, const std::filesystem::path& Destino) {
    const std::string Nome = Utf8DeCaminho(Destino);
    // The code is passed by value, so it survives DeleteFileW. The handle must already be closed
    // here, or the temporary could not be deleted.
    auto Falhar = [&](DWORD Codigo) {
        DeleteFileW(Temporario.c_str());
        throw std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " +
                                 TextoErroWindows(Codigo));
    };
    // FlushFileBuffers needs write access. With share mode 0 this open fails if the writer still
    // holds the file, so it must be closed before this call.
    HANDLE Arquivo = CreateFileW(Temporario.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Arquivo == INVALID_HANDLE_VALUE)
        Falhar(GetLastError());
    if (!FlushFileBuffers(Arquivo)) {
        const DWORD Codigo = GetLastError();
        CloseHandle(Arquivo);
        Falhar(Codigo);
    }
    CloseHandle(Arquivo);
    // Runs after CloseHandle for the same reason as in GravarArquivoAtomico: an open handle
    // without sharing blocks the move.
    if (!MoveFileExW(Temporario.c_str(), Destino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Falhar(GetLastError());
}

void GravarArquivoPrivadoAtomico(const std::filesystem::path& Destino, const std::string& Conteudo) {
    GravarArquivoAtomico(Destino, Conteudo);
}

void IgnorarSinalPipe() {}
