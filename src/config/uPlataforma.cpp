#include "config/uPlataforma.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::atomic<int64_t> FalhaSimulada{-1};

// Consome a falha simulada: devolve o limite de bytes desta gravação (negativo: sem falha).
int64_t TomarFalhaSimulada() {
    return FalhaSimulada.exchange(-1);
}

std::atomic<unsigned> ContadorTemporarios{0};

} // namespace

void DefinirFalhaGravacaoParaTestes(int64_t BytesAntesDaFalha) {
    FalhaSimulada = BytesAntesDaFalha;
}

#ifdef _WIN32

namespace {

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
    const int Tamanho = WideCharToMultiByte(CP_UTF8, 0, Texto.data(), static_cast<int>(Texto.size()), nullptr,
                                            0, nullptr, nullptr);
    std::string Resultado(static_cast<std::size_t>(Tamanho), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Texto.data(), static_cast<int>(Texto.size()), Resultado.data(), Tamanho,
                        nullptr, nullptr);
    return Resultado;
}

std::string TextoErroWindows(DWORD Codigo) {
    return std::system_category().message(static_cast<int>(Codigo));
}

} // namespace

std::filesystem::path CaminhoDeUtf8(const std::string& Texto) {
    return std::filesystem::path(Largo(Texto));
}

std::string Utf8DeCaminho(const std::filesystem::path& Caminho) {
    return Estreito(Caminho.wstring());
}

bool HoraLocal(std::time_t Instante, std::tm& Hora) {
    return localtime_s(&Hora, &Instante) == 0;
}

std::string PastaUsuarioPlataforma() {
    const DWORD Tamanho = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (Tamanho <= 1)
        return {};
    std::wstring Local(Tamanho, L'\0');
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
    const int64_t Limite = TomarFalhaSimulada();
    std::filesystem::path Temporario = Destino;
    Temporario +=
        L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++ContadorTemporarios);
    const std::string Nome = Utf8DeCaminho(Destino);

    HANDLE Arquivo = CreateFileW(Temporario.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Arquivo == INVALID_HANDLE_VALUE)
        throw std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " +
                                 TextoErroWindows(GetLastError()));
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
        const DWORD Pedir = static_cast<DWORD>(std::min<std::size_t>(Alvo - Escrito, 1u << 20));
        if (!WriteFile(Arquivo, Conteudo.data() + Escrito, Pedir, &Feito, nullptr))
            Falhar(TextoErroWindows(GetLastError()));
        if (Feito == 0)
            Falhar(TextoErroWindows(ERROR_WRITE_FAULT));
        Escrito += Feito;
    }
    if (Simular)
        Falhar(TextoErroWindows(ERROR_WRITE_FAULT));
    if (!FlushFileBuffers(Arquivo))
        Falhar(TextoErroWindows(GetLastError()));
    CloseHandle(Arquivo);
    if (!MoveFileExW(Temporario.c_str(), Destino.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD Codigo = GetLastError();
        DeleteFileW(Temporario.c_str());
        throw std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " +
                                 TextoErroWindows(Codigo));
    }
}

#else

std::filesystem::path CaminhoDeUtf8(const std::string& Texto) {
    return std::filesystem::path(Texto);
}

std::string Utf8DeCaminho(const std::filesystem::path& Caminho) {
    return Caminho.string();
}

namespace {

std::string SemBarraFinal(std::string Pasta) {
    while (Pasta.size() > 1 && Pasta.back() == '/')
        Pasta.pop_back();
    return Pasta;
}

} // namespace

bool HoraLocal(std::time_t Instante, std::tm& Hora) {
    return ::localtime_r(&Instante, &Hora) != nullptr;
}

std::string PastaUsuarioPlataforma() {
    // Um XDG_CONFIG_HOME relativo não vale, pela própria convenção do XDG.
    const char* Xdg = std::getenv("XDG_CONFIG_HOME");
    if (Xdg != nullptr && Xdg[0] == '/')
        return SemBarraFinal(Utf8DeCaminho(std::filesystem::path(Xdg).lexically_normal()));
    const char* Casa = std::getenv("HOME");
    std::string PastaCasa = (Casa != nullptr) ? Casa : "";
    if (PastaCasa.empty()) {
        if (const passwd* Usuario = getpwuid(getuid()); Usuario != nullptr && Usuario->pw_dir != nullptr)
            PastaCasa = Usuario->pw_dir;
    }
    if (PastaCasa.empty())
        return {};
    return SemBarraFinal(Utf8DeCaminho((std::filesystem::path(PastaCasa) / ".config").lexically_normal()));
}

std::string CaminhoExecutavel() {
    std::error_code Erro;
    const auto Caminho = std::filesystem::read_symlink("/proc/self/exe", Erro);
    if (Erro)
        return {};
    return Utf8DeCaminho(Caminho);
}

namespace {

std::string TextoErrno(int Codigo) {
    return std::generic_category().message(Codigo);
}

} // namespace

void GravarArquivoAtomico(const std::filesystem::path& Destino, const std::string& Conteudo) {
    const int64_t Limite = TomarFalhaSimulada();
    const std::string Nome = Utf8DeCaminho(Destino);
    auto Erro = [&](int Codigo) {
        return std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " + TextoErrno(Codigo));
    };

    // Permissões do arquivo antigo, quando existe; senão as de um arquivo novo (0666 menos a umask).
    mode_t Modo = 0666;
    struct stat Info {};
    const bool TinhaArquivo = ::stat(Destino.c_str(), &Info) == 0;
    if (TinhaArquivo)
        Modo = Info.st_mode & 07777;

    std::filesystem::path Temporario;
    int Descritor = -1;
    for (int Tentativa = 0; Tentativa < 100 && Descritor < 0; ++Tentativa) {
        Temporario = Destino;
        Temporario += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++ContadorTemporarios);
        Descritor = ::open(Temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Descritor < 0 && errno != EEXIST)
            throw Erro(errno);
    }
    if (Descritor < 0)
        throw Erro(EEXIST);

    auto Falhar = [&](int Codigo) {
        ::close(Descritor);
        ::unlink(Temporario.c_str());
        throw Erro(Codigo);
    };

    if (TinhaArquivo && ::fchmod(Descritor, Modo) != 0)
        Falhar(errno);
    // Com a falha simulada, escreve só o começo e falha como um disco cheio no meio.
    const bool Simular = Limite >= 0;
    const std::size_t Alvo =
        Simular ? std::min<std::size_t>(Conteudo.size(), static_cast<std::size_t>(Limite)) : Conteudo.size();
    std::size_t Escrito = 0;
    while (Escrito < Alvo) {
        const ssize_t Feito = ::write(Descritor, Conteudo.data() + Escrito, Alvo - Escrito);
        if (Feito < 0) {
            if (errno == EINTR)
                continue;
            Falhar(errno);
        }
        Escrito += static_cast<std::size_t>(Feito);
    }
    if (Simular)
        Falhar(EIO);
    // Sem fsync o rename pode chegar ao disco antes dos dados e deixar um arquivo vazio numa queda.
    if (::fsync(Descritor) != 0)
        Falhar(errno);
    if (::close(Descritor) != 0) {
        const int Codigo = errno;
        ::unlink(Temporario.c_str());
        throw Erro(Codigo);
    }
    if (::rename(Temporario.c_str(), Destino.c_str()) != 0) {
        const int Codigo = errno;
        ::unlink(Temporario.c_str());
        throw Erro(Codigo);
    }
    // A troca de nome também precisa chegar ao disco; falhar aqui não desfaz nada, então só tentamos.
    const auto Pasta = Destino.has_parent_path() ? Destino.parent_path() : std::filesystem::path(".");
    const int DescritorPasta = ::open(Pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DescritorPasta >= 0) {
        ::fsync(DescritorPasta);
        ::close(DescritorPasta);
    }
}

#endif

#ifdef _WIN32
void IgnorarSinalPipe() {}
#else
void IgnorarSinalPipe() {
    std::signal(SIGPIPE, SIG_IGN);
}
#endif
