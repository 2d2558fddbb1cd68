// Ramo POSIX da plataforma: pastas do usuário, executável e gravação atômica com fsync.

#include "config/uPlataforma.h"
#include "config/uPlataformaInterno.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

// POSIX paths are plain bytes, so UTF-8 text passes through unconverted in both directions.
std::filesystem::path CaminhoDeUtf8(const std::string& Texto) {
    return std::filesystem::path(Texto);
}

std::string Utf8DeCaminho(const std::filesystem::path& Caminho) {
    return Caminho.string();
}

namespace {

std::string SemBarraFinal(std::string Pasta) {
    // The size check keeps the root folder "/" from becoming an empty string.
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
    // A variable that is set but empty fails this test too, as its first character is the
    // terminator.
    if (Xdg != nullptr && Xdg[0] == '/')
        return SemBarraFinal(Utf8DeCaminho(std::filesystem::path(Xdg).lexically_normal()));
    const char* Casa = std::getenv("HOME");
    std::string PastaCasa = (Casa != nullptr) ? Casa : "";
    if (PastaCasa.empty()) {
        // With HOME missing or empty, the user database supplies the folder. pw_dir is copied at
        // once because a later getpwuid call may overwrite its storage.
        if (const passwd* Usuario = getpwuid(getuid()); Usuario != nullptr && Usuario->pw_dir != nullptr)
            PastaCasa = Usuario->pw_dir;
    }
    if (PastaCasa.empty())
        return {};
    return SemBarraFinal(Utf8DeCaminho((std::filesystem::path(PastaCasa) / ".config").lexically_normal()));
}

std::string CaminhoExecutavel() {
    std::error_code Erro;
    // /proc/self/exe is a Linux link; where it can't be read, the result is empty instead of an
    // exception.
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
    // Taken before anything can fail, so a simulated failure is used up by this write even if it
    // stops earlier, and can't leak into the next one.
    const int64_t Limite = TomarFalhaSimulada();
    const std::string Nome = Utf8DeCaminho(Destino);
    auto Erro = [&](int Codigo) {
        return std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " + TextoErrno(Codigo));
    };

    // Permissões do arquivo antigo, quando existe; senão as de um arquivo novo (0666 menos a umask).
    mode_t Modo = 0666;
    struct stat Info {};
    const bool TinhaArquivo = ::stat(Destino.c_str(), &Info) == 0;
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type that
    // st_mode also carries.
    if (TinhaArquivo)
        Modo = Info.st_mode & 07777;
    if (SoDono)
        Modo = 0600;

    std::filesystem::path Temporario;
    int Descritor = -1;
    // O_EXCL refuses a name that already exists, for example one left by a crashed process with
    // the same number. Each retry takes a new counter value; other errors end the loop at once.
    for (int Tentativa = 0; Tentativa < 100 && Descritor < 0; ++Tentativa) {
        Temporario = Destino;
        // The suffix goes on the destination path itself, as in "x.cfg.tmp1234-1", because rename
        // is only possible within one file system.
        Temporario += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(ProximoTemporario());
        Descritor = ::open(Temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, SoDono ? 0600 : 0666);
        if (Descritor < 0 && errno != EEXIST)
            throw Erro(errno);
    }
    if (Descritor < 0)
        throw Erro(EEXIST);

    // Usable only while Descritor is open. The code arrives by value, so close and unlink can't
    // overwrite the errno being reported.
    auto Falhar = [&](int Codigo) {
        ::close(Descritor);
        ::unlink(Temporario.c_str());
        throw Erro(Codigo);
    };

    // The umask cuts the mode given to open: with 022 a new file gets 0644, so an old 0664 must be
    // set again here. A brand new public file skips this and keeps the umask's result.
    if ((TinhaArquivo || SoDono) && ::fchmod(Descritor, Modo) != 0)
        Falhar(errno);
    // Com a falha simulada, escreve só o começo e falha como um disco cheio no meio.
    const bool Simular = Limite >= 0;
    // With a limit of 10 and 25 bytes of content, Alvo is 10; with a limit of 100 it is 25, and
    // the write still fails below.
    const std::size_t Alvo =
        Simular ? std::min<std::size_t>(Conteudo.size(), static_cast<std::size_t>(Limite)) : Conteudo.size();
    std::size_t Escrito = 0;
    // write may accept only part of the data, so the loop continues from Escrito. EINTR means
    // nothing was written and the same piece is tried again.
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
    // close can still report a delayed write error. Falhar isn't used from here on, as it would
    // close the descriptor a second time.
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

// The empty file stays on disk to hold the name. The caller then owns it and must hand it to
// SubstituirPorTemporario or delete it.
std::filesystem::path CriarTemporarioAoLado(const std::filesystem::path& Destino) {
    const std::string Nome = Utf8DeCaminho(Destino);
    auto Erro = [&](int Codigo) {
        return std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " + TextoErrno(Codigo));
    };
    for (int Tentativa = 0; Tentativa < 100; ++Tentativa) {
        std::filesystem::path Temporario = Destino;
        Temporario += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(ProximoTemporario());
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
    // Unlike the lambda in GravarAtomicoPosix, this one doesn't close the descriptor. Each caller
    // closes it first and saves errno before that, since close can change it.
    auto Falhar = [&](int Codigo) {
        ::unlink(Temporario.c_str());
        throw std::runtime_error("Não foi possível gravar o arquivo " + Nome + ": " + TextoErrno(Codigo));
    };
    // fsync works on the file, not on the descriptor, so data written through another descriptor
    // is flushed too. The writer must have emptied its own buffers before this call.
    const int Descritor = ::open(Temporario.c_str(), O_WRONLY | O_CLOEXEC);
    if (Descritor < 0)
        Falhar(errno);
    struct stat Info {};
    // When no destination exists yet, the temporary keeps the permissions it was created with.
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
    // Best effort: the destination is already replaced, so an exception here would report a
    // failure that didn't happen.
    if (DescritorPasta >= 0) {
        ::fsync(DescritorPasta);
        ::close(DescritorPasta);
    }
}

void GravarArquivoPrivadoAtomico(const std::filesystem::path& Destino, const std::string& Conteudo) {
    GravarAtomicoPosix(Destino, Conteudo, true);
}

void IgnorarSinalPipe() {
    // The setting holds for the whole process; such a write then returns -1 with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
}
