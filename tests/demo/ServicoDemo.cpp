/*
 * Runs the demo service as a child process and owns it from start to cleanup. The constructor
 * forks, then reads the child's standard output through a pipe until the CA path and the listening
 * address have arrived; on any failure the address stays empty, which is what Pronto() tests. FPid
 * is positive exactly while there is a child still to be reaped, so stopping twice is harmless.
 * The destructor stops the child before deleting its files.
 */
#include "ServicoDemo.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::string PastaTemporaria() {
    std::string Modelo = (std::filesystem::temp_directory_path() / "servico-demo-teste.XXXXXX").string();
    if (!::mkdtemp(Modelo.data()))
        return {};
    return Modelo;
}

} // namespace

TServicoDemo::TServicoDemo(std::vector<std::string> Argumentos, std::string Pasta) {
    FPastaPropria = Pasta.empty();
    FPasta = FPastaPropria ? PastaTemporaria() : Pasta;
    if (FPasta.empty())
        return;
    // The log sits beside the state folder, not in it, so the destructor removes it separately,
    // even when the folder belongs to the caller.
    FArquivoRegistro = FPasta + ".registro";
    // Port 0 lets the system pick a free port; the real one comes back in the "Ouvindo em" line.
    std::vector<std::string> Linha = {TARVELINDARO_SERVICO_DEMO_EXE, "--porta", "0", "--estado",
                                      FPasta + "/estado"};
    Linha.insert(Linha.end(), Argumentos.begin(), Argumentos.end());
    // Points into the strings of Linha, which must not change from here on. Building it before the
    // fork spares the child any allocation.
    std::vector<char*> Argv;
    for (auto& A : Linha)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);

    int Cano[2];
    // Both ends close on exec, but the dup2 copy on descriptor 1 does not, so the child keeps only
    // its standard output and its death shows up as end of file.
    if (::pipe2(Cano, O_CLOEXEC) != 0)
        return;
    // Taken before the fork so the child can notice a parent that died before prctl took effect.
    const pid_t Pai = ::getpid();
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        // Filho: morre junto se o teste cair, para não sobrar serviço ouvindo.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != Pai)
            ::_exit(127);
        ::dup2(Cano[1], 1);
        int Registro = ::open(FArquivoRegistro.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (Registro >= 0)
            ::dup2(Registro, 2);
        ::execve(Argv[0], Argv.data(), environ);
        ::_exit(127);
    }
    ::close(Cano[1]);
    if (Pid < 0) {
        ::close(Cano[0]);
        return;
    }
    FPid = Pid;

    // Espera as duas linhas por até 60 s (com os sanitizadores o início é mais lento).
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string Ca, Ouvindo;
    while (std::chrono::steady_clock::now() < Limite && Ouvindo.empty()) {
        // Waits in slices of 200 ms so that the overall deadline is checked again even when the
        // child stays silent.
        pollfd P{Cano[0], POLLIN, 0};
        if (::poll(&P, 1, 200) <= 0)
            continue;
        char Bloco[512];
        ssize_t N = ::read(Cano[0], Bloco, sizeof Bloco);
        if (N <= 0)
            break;
        FSaida.append(Bloco, static_cast<std::size_t>(N));
        // A read may end in the middle of a line, so the whole output is parsed again each time.
        // good() is false when the last line has no newline yet, which keeps an address with half
        // a port number from being accepted.
        std::istringstream Linhas(FSaida);
        std::string L;
        while (std::getline(Linhas, L)) {
            if (L.rfind("CA: ", 0) == 0)
                Ca = L.substr(4);
            else if (L.rfind("Ouvindo em ", 0) == 0 && Linhas.good())
                Ouvindo = L.substr(11);
        }
    }
    ::close(Cano[0]);
    if (!Ca.empty() && !Ouvindo.empty()) {
        FArquivoCA = Ca;
        FEndereco = Ouvindo;
    }
}

std::string TServicoDemo::Registro() const {
    std::ifstream F(FArquivoRegistro, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(F), {});
}

int TServicoDemo::Parar(int Sinal) {
    if (FPid <= 0)
        return FCodigoSaida;
    ::kill(FPid, Sinal);
    int Estado = 0;
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pid_t R = 0;
    // Polls every 20 ms for up to 20 s; a child that outlasts that is killed and then reaped with
    // a blocking wait, leaving the code at -1.
    while ((R = ::waitpid(FPid, &Estado, WNOHANG)) == 0 && std::chrono::steady_clock::now() < Limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int Codigo = -1;
    if (R == FPid) {
        Codigo = WIFEXITED(Estado) ? WEXITSTATUS(Estado) : -1;
    } else {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, &Estado, 0);
    }
    FPid = -1;
    FCodigoSaida = Codigo;
    return Codigo;
}

TServicoDemo::~TServicoDemo() {
    Parar();
    std::error_code E;
    if (!FArquivoRegistro.empty())
        std::filesystem::remove(FArquivoRegistro, E);
    if (FPastaPropria && !FPasta.empty())
        std::filesystem::remove_all(FPasta, E);
}
