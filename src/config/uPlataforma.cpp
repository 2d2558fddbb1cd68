#ifdef _WIN32
// winsock2.h antes de qualquer windows.h (que as bibliotecas padrão do mingw já incluem): senão entra o
// winsock.h antigo e as definições colidem.
#include <winsock2.h>
#endif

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
// winsock2.h antes de windows.h: senão entra o winsock.h antigo e as definições colidem.
#include <windows.h>
#include <winsock2.h>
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

// O texto do std::system_category() vem na página de código ANSI (1252 num Windows em português):
// "não" sairia como bytes que não são UTF-8. A versão larga da API dá o texto para converter.
std::string TextoErroWindows(DWORD Codigo) {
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
    const std::string Nome = Utf8DeCaminho(Destino);

    // O Windows reaproveita números de processo: o temporário que sobrou de uma queda pode ter o nome
    // do próximo. Como no ramo POSIX, tenta outros nomes.
    std::filesystem::path Temporario;
    HANDLE Arquivo = INVALID_HANDLE_VALUE;
    DWORD CodigoAbertura = ERROR_FILE_EXISTS;
    for (int Tentativa = 0; Tentativa < 100 && Arquivo == INVALID_HANDLE_VALUE; ++Tentativa) {
        Temporario = Destino;
        Temporario +=
            L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++ContadorTemporarios);
        Arquivo = CreateFileW(Temporario.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (Arquivo == INVALID_HANDLE_VALUE) {
            CodigoAbertura = GetLastError();
            if (CodigoAbertura != ERROR_FILE_EXISTS && CodigoAbertura != ERROR_ALREADY_EXISTS)
                break;
        }
    }
    if (Arquivo == INVALID_HANDLE_VALUE)
        throw std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " +
                                 TextoErroWindows(CodigoAbertura));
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

std::filesystem::path CriarTemporarioAoLado(const std::filesystem::path& Destino) {
    const std::string Nome = Utf8DeCaminho(Destino);
    for (int Tentativa = 0; Tentativa < 100; ++Tentativa) {
        std::filesystem::path Temporario = Destino;
        Temporario +=
            L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++ContadorTemporarios);
        HANDLE Arquivo = CreateFileW(Temporario.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (Arquivo != INVALID_HANDLE_VALUE) {
            CloseHandle(Arquivo);
            return Temporario;
        }
        const DWORD Codigo = GetLastError();
        if (Codigo != ERROR_FILE_EXISTS && Codigo != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " +
                                     TextoErroWindows(Codigo));
    }
    throw std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " +
                             TextoErroWindows(ERROR_FILE_EXISTS));
}

void SubstituirPorTemporario(const std::filesystem::path& Temporario, const std::filesystem::path& Destino) {
    const std::string Nome = Utf8DeCaminho(Destino);
    auto Falhar = [&](DWORD Codigo) {
        DeleteFileW(Temporario.c_str());
        throw std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " +
                                 TextoErroWindows(Codigo));
    };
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
    if (!MoveFileExW(Temporario.c_str(), Destino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Falhar(GetLastError());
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
    return TextoErroSistema(Codigo);
}

} // namespace

namespace {

// SoDono: o temporário nasce 0600 e o destino fica 0600, seja qual for a permissão do antigo.
void GravarAtomicoPosix(const std::filesystem::path& Destino, const std::string& Conteudo, bool SoDono) {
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
    if (SoDono)
        Modo = 0600;

    std::filesystem::path Temporario;
    int Descritor = -1;
    for (int Tentativa = 0; Tentativa < 100 && Descritor < 0; ++Tentativa) {
        Temporario = Destino;
        Temporario += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++ContadorTemporarios);
        Descritor = ::open(Temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, SoDono ? 0600 : 0666);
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

    if ((TinhaArquivo || SoDono) && ::fchmod(Descritor, Modo) != 0)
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

} // namespace

void GravarArquivoAtomico(const std::filesystem::path& Destino, const std::string& Conteudo) {
    GravarAtomicoPosix(Destino, Conteudo, false);
}

std::filesystem::path CriarTemporarioAoLado(const std::filesystem::path& Destino) {
    const std::string Nome = Utf8DeCaminho(Destino);
    auto Erro = [&](int Codigo) {
        return std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " + TextoErrno(Codigo));
    };
    for (int Tentativa = 0; Tentativa < 100; ++Tentativa) {
        std::filesystem::path Temporario = Destino;
        Temporario += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++ContadorTemporarios);
        const int Descritor = ::open(Temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Descritor >= 0) {
            ::close(Descritor);
            return Temporario;
        }
        if (errno != EEXIST)
            throw Erro(errno);
    }
    throw Erro(EEXIST);
}

void SubstituirPorTemporario(const std::filesystem::path& Temporario, const std::filesystem::path& Destino) {
    const std::string Nome = Utf8DeCaminho(Destino);
    auto Falhar = [&](int Codigo) {
        ::unlink(Temporario.c_str());
        throw std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " + TextoErrno(Codigo));
    };
    const int Descritor = ::open(Temporario.c_str(), O_WRONLY | O_CLOEXEC);
    if (Descritor < 0)
        Falhar(errno);
    struct stat Info {};
    if (::stat(Destino.c_str(), &Info) == 0 && ::fchmod(Descritor, Info.st_mode & 07777) != 0) {
        const int Codigo = errno;
        ::close(Descritor);
        Falhar(Codigo);
    }
    // Sem fsync o rename pode chegar ao disco antes dos dados e deixar um arquivo vazio numa queda.
    if (::fsync(Descritor) != 0) {
        const int Codigo = errno;
        ::close(Descritor);
        Falhar(Codigo);
    }
    if (::close(Descritor) != 0)
        Falhar(errno);
    if (::rename(Temporario.c_str(), Destino.c_str()) != 0)
        Falhar(errno);
    const auto Pasta = Destino.has_parent_path() ? Destino.parent_path() : std::filesystem::path(".");
    const int DescritorPasta = ::open(Pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DescritorPasta >= 0) {
        ::fsync(DescritorPasta);
        ::close(DescritorPasta);
    }
}

#endif

// ---- Arquivos só do dono e parada pedida pelo sistema ----

#include <functional>
#include <mutex>
#include <thread>

#ifdef _WIN32

void GravarArquivoPrivadoAtomico(const std::filesystem::path& Destino, const std::string& Conteudo) {
    GravarArquivoAtomico(Destino, Conteudo);
}

namespace {

std::mutex TravaParada;
std::function<void()> AoPararConsole;

BOOL WINAPI TratarEventoConsole(DWORD Evento) {
    switch (Evento) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
        std::function<void()> Ao;
        {
            std::lock_guard<std::mutex> G(TravaParada);
            Ao = AoPararConsole;
        }
        if (Ao)
            Ao();
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

struct TVigiaParada::TImpl {};

TVigiaParada::TVigiaParada(std::function<void()> AoPedirParada) : FImpl(std::make_unique<TImpl>()) {
    {
        std::lock_guard<std::mutex> G(TravaParada);
        AoPararConsole = std::move(AoPedirParada);
    }
    SetConsoleCtrlHandler(TratarEventoConsole, TRUE);
}

TVigiaParada::~TVigiaParada() {
    SetConsoleCtrlHandler(TratarEventoConsole, FALSE);
    std::lock_guard<std::mutex> G(TravaParada);
    AoPararConsole = nullptr;
}

#else

#include <csignal>
#include <pthread.h>

void GravarArquivoPrivadoAtomico(const std::filesystem::path& Destino, const std::string& Conteudo) {
    GravarAtomicoPosix(Destino, Conteudo, true);
}

struct TVigiaParada::TImpl {
    sigset_t Sinais{};
    sigset_t Anteriores{};
    std::atomic<bool> Encerrando{false};
    std::thread Linha;
};

TVigiaParada::TVigiaParada(std::function<void()> AoPedirParada) : FImpl(std::make_unique<TImpl>()) {
    // Bloqueados aqui, os sinais de parada ficam bloqueados em todas as linhas criadas depois; só a
    // vigia os recebe, por sigwait, e o tratamento roda fora de um tratador de sinal.
    sigemptyset(&FImpl->Sinais);
    sigaddset(&FImpl->Sinais, SIGINT);
    sigaddset(&FImpl->Sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &FImpl->Sinais, &FImpl->Anteriores);
    std::signal(SIGPIPE, SIG_IGN);
    FImpl->Linha = std::thread([Impl = FImpl.get(), Ao = std::move(AoPedirParada)] {
        for (;;) {
            int Sinal = 0;
            if (sigwait(&Impl->Sinais, &Sinal) != 0 || Impl->Encerrando.load())
                return;
            if (Ao)
                Ao();
        }
    });
}

TVigiaParada::~TVigiaParada() {
    // O SIGTERM dirigido à vigia só a acorda; com Encerrando ligado ela sai sem chamar ninguém.
    FImpl->Encerrando.store(true);
    pthread_kill(FImpl->Linha.native_handle(), SIGTERM);
    FImpl->Linha.join();
    pthread_sigmask(SIG_SETMASK, &FImpl->Anteriores, nullptr);
}

#endif

// ---- Socket de escuta ----

#ifdef _WIN32

void PrepararSocketEscuta(std::intptr_t Socket) {
    BOOL Um = TRUE;
    setsockopt(static_cast<SOCKET>(Socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
               reinterpret_cast<const char*>(&Um), sizeof Um);
}

bool PortaJaEmUso() {
    return WSAGetLastError() == WSAEADDRINUSE;
}

#else

#include <sys/socket.h>

void PrepararSocketEscuta(std::intptr_t Socket) {
    int Um = 1;
    setsockopt(static_cast<int>(Socket), SOL_SOCKET, SO_REUSEADDR, &Um, sizeof Um);
}

bool PortaJaEmUso() {
    return errno == EADDRINUSE;
}

#endif

#ifdef _WIN32
void IgnorarSinalPipe() {}
#else
void IgnorarSinalPipe() {
    std::signal(SIGPIPE, SIG_IGN);
}
#endif
