// Falhas de gravação de verdade, para o XLSX e o CSV: pasta sem permissão de escrita, disco cheio no
// meio (RLIMIT_FSIZE num processo filho, como nos testes de robustez) e pasta que sumiu. Em todas, o
// arquivo antigo fica idêntico byte a byte, não sobra temporário e a mensagem diz o motivo.

#include "TabelaExemplo.h"
#include "exportacao/uExportar.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string LerArquivo(const fs::path& Caminho) {
    std::ifstream Arquivo(Caminho, std::ios::binary);
    std::ostringstream Texto;
    Texto << Arquivo.rdbuf();
    return Texto.str();
}

// Roda Corpo num processo filho; devolve o texto que ele deixou no cano ("!" e o código quando saiu mal).
std::string NoFilho(const std::function<std::string()>& Corpo) {
    int Cano[2];
    if (pipe(Cano) != 0)
        return "!pipe";
    std::fflush(nullptr);
    const pid_t Pid = fork();
    if (Pid == 0) {
        close(Cano[0]);
        const std::string Texto = Corpo();
        const ssize_t Escrito = write(Cano[1], Texto.data(), Texto.size());
        _exit(Escrito == static_cast<ssize_t>(Texto.size()) ? 0 : 1);
    }
    close(Cano[1]);
    std::string Texto;
    char Pedaco[512];
    for (ssize_t Lido; (Lido = read(Cano[0], Pedaco, sizeof Pedaco)) > 0;)
        Texto.append(Pedaco, static_cast<std::size_t>(Lido));
    close(Cano[0]);
    int Situacao = 0;
    waitpid(Pid, &Situacao, 0);
    if (!WIFEXITED(Situacao) || WEXITSTATUS(Situacao) != 0)
        return "!saída " + std::to_string(Situacao);
    return Texto;
}

// Os dois formatos de arquivo, pela mesma porta: uma exportação que devolve a mensagem ("" no sucesso).
struct TFormato {
    const char* Extensao;
    std::function<bool(const TAba&, const std::string&, std::string&)> Exportar;
};

const TFormato Formatos[] = {
    {".xlsx", [](const TAba& Aba, const std::string& Arquivo,
                 std::string& Mensagem) { return ExportarXlsx(TPastaTrabalho{{Aba}}, Arquivo, Mensagem); }},
    {".csv", ExportarCsv},
};

// Uma tabela grande e variada, que a compressão do XLSX não reduz a poucos bytes.
TAba AbaGrande() {
    TAba Aba = AbaInsumosExemplo();
    for (int I = 0; I < 4000; ++I)
        Aba.Linhas.push_back({TCelula::DeTexto(std::to_string(I * 7919)),
                              TCelula::DeTexto("Descrição número " + std::to_string(I * 104729)), TCelula{},
                              TCelula::DeNumero(I * 1.37)});
    return Aba;
}

std::string Escrever(const TFormato& Formato, const TAba& Aba, const fs::path& Arquivo) {
    std::string Mensagem;
    if (Formato.Exportar(Aba, Arquivo.string(), Mensagem))
        return "gravou";
    return Mensagem;
}

class TesteGravacao : public ::testing::Test {
protected:
    void SetUp() override {
        FPasta = fs::temp_directory_path() / ("tarvelindaro-gravacao-" + std::to_string(::getpid()));
        fs::remove_all(FPasta);
        fs::create_directories(FPasta);
    }
    void TearDown() override {
        fs::permissions(FPasta, fs::perms::owner_all);
        fs::remove_all(FPasta);
    }
    // Grava o arquivo "antigo" de verdade e devolve seus bytes.
    std::string GravarAntigo(const TFormato& Formato, const fs::path& Arquivo) {
        TAba Antiga = AbaInsumosExemplo();
        Antiga.Linhas.resize(1);
        EXPECT_EQ(Escrever(Formato, Antiga, Arquivo), "gravou");
        return LerArquivo(Arquivo);
    }
    std::size_t ArquivosNaPasta() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(FPasta), fs::directory_iterator()));
    }
    fs::path FPasta;
};

TEST_F(TesteGravacao, DiscoCheioNoMeioDeixaOArquivoAntigo) {
    const TAba Grande = AbaGrande();
    for (const TFormato& Formato : Formatos) {
        SCOPED_TRACE(Formato.Extensao);
        const fs::path Arquivo = FPasta / (std::string("tabela") + Formato.Extensao);
        const std::string Antes = GravarAntigo(Formato, Arquivo);
        ASSERT_FALSE(Antes.empty());

        const std::string Mensagem = NoFilho([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit Limite{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &Limite);
            return Escrever(Formato, Grande, Arquivo);
        });
        EXPECT_EQ(Mensagem, "Não foi possível gravar o arquivo " + Arquivo.string() +
                                ": o arquivo passou do tamanho máximo permitido");
        EXPECT_EQ(LerArquivo(Arquivo), Antes);
        EXPECT_EQ(ArquivosNaPasta(), 1u);
        fs::remove(Arquivo);
    }
}

TEST_F(TesteGravacao, PastaSemPermissaoDeEscritaDeixaOArquivoAntigo) {
    // root passa por cima das permissões: o filho grava como "nobody", que só pode ler a pasta.
    for (const TFormato& Formato : Formatos) {
        SCOPED_TRACE(Formato.Extensao);
        const fs::path Arquivo = FPasta / (std::string("tabela") + Formato.Extensao);
        const std::string Antes = GravarAntigo(Formato, Arquivo);
        fs::permissions(FPasta, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

        const std::string Mensagem = NoFilho([&]() -> std::string {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                return "!sem-usuario";
            if (access(FPasta.c_str(), R_OK | X_OK) != 0)
                return "!sem-leitura";
            return Escrever(Formato, AbaInsumosExemplo(), Arquivo);
        });
        fs::permissions(FPasta, fs::perms::owner_all);
        if (Mensagem == "!sem-usuario" || Mensagem == "!sem-leitura")
            GTEST_SKIP() << "sem um usuário sem privilégios que leia a pasta temporária (" << Mensagem << ")";
        EXPECT_EQ(Mensagem, "Não foi possível gravar o arquivo " + Arquivo.string() +
                                ": sem permissão para gravar neste local");
        EXPECT_EQ(LerArquivo(Arquivo), Antes);
        EXPECT_EQ(ArquivosNaPasta(), 1u);
        fs::remove(Arquivo);
    }
}

TEST_F(TesteGravacao, PastaQueSumiuNaoCriaNada) {
    for (const TFormato& Formato : Formatos) {
        SCOPED_TRACE(Formato.Extensao);
        const fs::path Arquivo = FPasta / "sumiu" / (std::string("tabela") + Formato.Extensao);
        EXPECT_EQ(Escrever(Formato, AbaInsumosExemplo(), Arquivo),
                  "Não foi possível gravar o arquivo " + Arquivo.string() + ": a pasta não existe");
        EXPECT_EQ(ArquivosNaPasta(), 0u);
    }
}

} // namespace
