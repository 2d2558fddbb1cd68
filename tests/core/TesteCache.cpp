#include "cache/uCacheLocal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Segunda conexão, aberta pelo teste, para olhar e travar o arquivo por fora.
class TBancoTeste {
public:
    explicit TBancoTeste(const std::string& Arquivo) {
        EXPECT_EQ(sqlite3_open_v2(Arquivo.c_str(), &FBanco, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~TBancoTeste() { sqlite3_close_v2(FBanco); }
    TBancoTeste(const TBancoTeste&) = delete;
    TBancoTeste& operator=(const TBancoTeste&) = delete;

    void Executar(const std::string& Sql) {
        char* Erro = nullptr;
        EXPECT_EQ(sqlite3_exec(FBanco, Sql.c_str(), nullptr, nullptr, &Erro), SQLITE_OK)
            << (Erro ? Erro : "");
        sqlite3_free(Erro);
    }
    // Linhas do resultado, colunas separadas por "|" (NULL vira "<nulo>").
    std::vector<std::string> Linhas(const std::string& Sql) {
        std::vector<std::string> Resultado;
        sqlite3_stmt* Instrucao = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(FBanco, Sql.c_str(), -1, &Instrucao, nullptr), SQLITE_OK)
            << sqlite3_errmsg(FBanco);
        while (Instrucao != nullptr && sqlite3_step(Instrucao) == SQLITE_ROW) {
            std::string Linha;
            for (int Coluna = 0; Coluna < sqlite3_column_count(Instrucao); ++Coluna) {
                if (Coluna > 0)
                    Linha += "|";
                const auto* Texto = reinterpret_cast<const char*>(sqlite3_column_text(Instrucao, Coluna));
                Linha += Texto ? std::string(
                                     Texto, static_cast<std::size_t>(sqlite3_column_bytes(Instrucao, Coluna)))
                               : "<nulo>";
            }
            Resultado.push_back(Linha);
        }
        sqlite3_finalize(Instrucao);
        return Resultado;
    }

private:
    sqlite3* FBanco = nullptr;
};

std::string LerArquivo(const fs::path& Caminho) {
    std::ifstream Entrada(Caminho, std::ios::binary);
    std::ostringstream Texto;
    Texto << Entrada.rdbuf();
    return Texto.str();
}

void EscreverArquivo(const fs::path& Caminho, const std::string& Texto) {
    fs::create_directories(Caminho.parent_path());
    std::ofstream(Caminho, std::ios::binary) << Texto;
}

class Cache : public ::testing::Test {
protected:
    void SetUp() override {
        FinalizarCache();
        const char* Xdg = std::getenv("XDG_CONFIG_HOME");
        ASSERT_NE(Xdg, nullptr) << "o CTest define XDG_CONFIG_HOME";
        FPastaUsuario = Xdg;
        fs::create_directories(FPastaUsuario);
        for (const auto& Item : fs::directory_iterator(FPastaUsuario))
            fs::remove_all(Item.path());
        // Arquivo travado: falha logo em vez de esperar os 2 s do programa.
        DefinirEsperaOcupadoParaTestes(100);
        DefinirDataHoraCacheParaTestes("");
    }
    void TearDown() override {
        FinalizarCache();
        DefinirEsperaOcupadoParaTestes(0);
        DefinirDataHoraCacheParaTestes("");
    }

    fs::path FPastaUsuario;
    std::string FMensagem;
};

TEST_F(Cache, LocalDoArquivo) {
    EXPECT_EQ(fs::path(PastaCache()), FPastaUsuario / "testes_cache" / "TarvelindaroConsulta");
    EXPECT_EQ(fs::path(ArquivoCache()),
              FPastaUsuario / "testes_cache" / "TarvelindaroConsulta" / "cache_consultas.db");
    EXPECT_EQ(EsperaOcupadoCacheMs, 2000);
}

TEST_F(Cache, InicializarCriaPastaEEsquemaExatos) {
    EXPECT_FALSE(CacheInicializado);
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    EXPECT_EQ(FMensagem, "");
    EXPECT_TRUE(CacheInicializado);

    TBancoTeste Banco(ArquivoCache());
    // O SQLite guarda o texto da criação sem o "IF NOT EXISTS".
    EXPECT_EQ(
        Banco.Linhas("SELECT type, name, sql FROM sqlite_master WHERE name IN ('consultas_cache', "
                     "'idx_cache_tipo') ORDER BY type DESC"),
        (std::vector<std::string>{
            "table|consultas_cache|CREATE TABLE consultas_cache (id INTEGER PRIMARY KEY AUTOINCREMENT, tipo "
            "TEXT NOT NULL, chave TEXT NOT NULL, resposta TEXT NOT NULL, atualizado_em TEXT NOT NULL, "
            "UNIQUE(tipo, chave))",
            "index|idx_cache_tipo|CREATE INDEX idx_cache_tipo ON consultas_cache(tipo)"}));
    // Além delas, só o que o próprio SQLite cria: o índice do UNIQUE e a tabela do AUTOINCREMENT.
    EXPECT_EQ(Banco.Linhas("SELECT name FROM sqlite_master ORDER BY name"),
              (std::vector<std::string>{"consultas_cache", "idx_cache_tipo",
                                        "sqlite_autoindex_consultas_cache_1", "sqlite_sequence"}));
}

TEST_F(Cache, InicializarDuasVezesAbreUmaVez) {
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    // Sem a pasta, uma segunda abertura falharia ou a recriaria; a segunda chamada volta logo.
    fs::remove_all(PastaCache());
    EXPECT_TRUE(InicializarCache(FMensagem));
    EXPECT_EQ(FMensagem, "");
    EXPECT_FALSE(fs::exists(PastaCache()));
}

TEST_F(Cache, TextosVoltamByteAByte) {
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    const struct {
        std::string Tipo, Chave, Resposta;
    } Casos[] = {
        {"INSUMO", "cimento|SP|2024-03-01|20|1",
         R"({"pagina":1,"dados":[{"descricao":"Cimento Portland"}]})"},
        {"COMPOSICAO", "cimento|SP|2024-03-01|20|1", R"({"pagina":1,"dados":[]})"},
        {"insumo", "cimento|SP|2024-03-01|20|1", "caixa diferente, linha diferente"},
        {"INSUMO", "ação|BR|2024-03-01|50|2", "Ação, aço, ç, ã, é, ü, €, 😀 e \"aspas\" ' ; -- DROP TABLE"},
        {"INSUMO", "", "chave vazia também é chave"},
        {"INSUMO", "grande", std::string(300000, 'x') + "fim"},
        {"INSUMO", "linhas", "primeira\r\nsegunda\n\tterceira"},
    };
    for (const auto& Caso : Casos)
        ASSERT_TRUE(GravarCache(Caso.Tipo, Caso.Chave, Caso.Resposta, FMensagem)) << FMensagem;
    for (const auto& Caso : Casos) {
        std::string Resposta;
        EXPECT_TRUE(LerCache(Caso.Tipo, Caso.Chave, Resposta)) << Caso.Tipo << " " << Caso.Chave;
        EXPECT_EQ(Resposta, Caso.Resposta) << Caso.Tipo << " " << Caso.Chave;
    }
    std::string Resposta = "sobra";
    EXPECT_FALSE(LerCache("INSUMO", "nunca gravada", Resposta));
    EXPECT_EQ(Resposta, "");
    EXPECT_FALSE(LerCache("Insumo", "cimento|SP|2024-03-01|20|1", Resposta));
}

TEST_F(Cache, SegundaGravacaoTrocaALinha) {
    DefinirDataHoraCacheParaTestes("2024-03-05 14:07:09");
    ASSERT_TRUE(GravarCache("INSUMO", "k", "primeira", FMensagem)) << FMensagem;
    DefinirDataHoraCacheParaTestes("2024-03-05 14:07:10");
    ASSERT_TRUE(GravarCache("INSUMO", "k", "segunda", FMensagem)) << FMensagem;
    std::string Resposta;
    EXPECT_TRUE(LerCache("INSUMO", "k", Resposta));
    EXPECT_EQ(Resposta, "segunda");
    TBancoTeste Banco(ArquivoCache());
    EXPECT_EQ(Banco.Linhas("SELECT id, tipo, chave, resposta, atualizado_em FROM consultas_cache"),
              (std::vector<std::string>{"2|INSUMO|k|segunda|2024-03-05 14:07:10"}));
    // Tudo foi gravado como texto.
    EXPECT_EQ(Banco.Linhas("SELECT typeof(tipo), typeof(chave), typeof(resposta), typeof(atualizado_em) "
                           "FROM consultas_cache"),
              (std::vector<std::string>{"text|text|text|text"}));
}

TEST_F(Cache, AtualizadoEmNaHoraLocal) {
    auto Agora = [] {
        const std::time_t Instante = std::time(nullptr);
        char Texto[32] = {};
        std::strftime(Texto, sizeof Texto, "%Y-%m-%d %H:%M:%S", std::localtime(&Instante));
        return std::string(Texto);
    };
    const std::string Antes = Agora();
    ASSERT_TRUE(GravarCache("INSUMO", "k", "v", FMensagem)) << FMensagem;
    const std::string Depois = Agora();
    TBancoTeste Banco(ArquivoCache());
    const auto Linhas = Banco.Linhas("SELECT atualizado_em FROM consultas_cache");
    ASSERT_EQ(Linhas.size(), 1u);
    EXPECT_TRUE(std::regex_match(Linhas[0], std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
        << Linhas[0];
    EXPECT_GE(Linhas[0], Antes);
    EXPECT_LE(Linhas[0], Depois);
}

TEST_F(Cache, LerNuncaAbreOCacheSozinho) {
    ASSERT_TRUE(GravarCache("INSUMO", "k", "v", FMensagem)) << FMensagem;
    FinalizarCache();
    std::string Resposta = "sobra";
    EXPECT_FALSE(LerCache("INSUMO", "k", Resposta));
    EXPECT_EQ(Resposta, "");
    EXPECT_FALSE(CacheInicializado);
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    EXPECT_TRUE(LerCache("INSUMO", "k", Resposta));
    EXPECT_EQ(Resposta, "v");
}

TEST_F(Cache, GravarELimparAbremOCacheSozinhos) {
    ASSERT_TRUE(GravarCache("INSUMO", "k", "v", FMensagem)) << FMensagem;
    EXPECT_TRUE(CacheInicializado);
    ASSERT_TRUE(GravarCache("COMPOSICAO", "k", "w", FMensagem)) << FMensagem;
    FinalizarCache();

    ASSERT_TRUE(LimparCache(FMensagem)) << FMensagem;
    EXPECT_EQ(FMensagem, "");
    EXPECT_TRUE(CacheInicializado);
    std::string Resposta;
    EXPECT_FALSE(LerCache("INSUMO", "k", Resposta));
    EXPECT_FALSE(LerCache("COMPOSICAO", "k", Resposta));
    // Limpar de novo, vazio, também dá certo.
    EXPECT_TRUE(LimparCache(FMensagem)) << FMensagem;
}

TEST_F(Cache, RespostaVaziaNaoContaComoAcerto) {
    ASSERT_TRUE(GravarCache("INSUMO", "k", "", FMensagem)) << FMensagem;
    std::string Resposta = "sobra";
    EXPECT_FALSE(LerCache("INSUMO", "k", Resposta));
    EXPECT_EQ(Resposta, "");
}

// Um arquivo onde devia haver uma pasta barra a criação até para o root.
TEST_F(Cache, PastaQueNaoPodeSerCriada) {
    const fs::path Bloqueios[] = {fs::path(PastaCache()), fs::path(PastaCache()).parent_path()};
    for (const auto& Bloqueio : Bloqueios) {
        FinalizarCache();
        for (const auto& Item : fs::directory_iterator(FPastaUsuario))
            fs::remove_all(Item.path());
        EscreverArquivo(Bloqueio, "no caminho");
        EXPECT_FALSE(InicializarCache(FMensagem)) << Bloqueio;
        EXPECT_EQ(FMensagem, "Não foi possível criar a pasta do cache.");
        EXPECT_FALSE(CacheInicializado);
        EXPECT_FALSE(GravarCache("INSUMO", "k", "v", FMensagem));
        EXPECT_EQ(FMensagem, "Não foi possível criar a pasta do cache.");
        EXPECT_FALSE(LimparCache(FMensagem));
        EXPECT_EQ(FMensagem, "Não foi possível criar a pasta do cache.");
        std::string Resposta;
        EXPECT_FALSE(LerCache("INSUMO", "k", Resposta));
        EXPECT_EQ(LerArquivo(Bloqueio), "no caminho");
    }
}

TEST_F(Cache, ArquivoQueNaoPodeSerAberto) {
    // Uma pasta no lugar do arquivo: o SQLite não consegue abrir nem criar.
    fs::create_directories(ArquivoCache());
    EXPECT_FALSE(InicializarCache(FMensagem));
    EXPECT_EQ(FMensagem, "unable to open database file");
    EXPECT_FALSE(CacheInicializado);
    EXPECT_FALSE(GravarCache("INSUMO", "k", "v", FMensagem));
    EXPECT_EQ(FMensagem, "unable to open database file");
}

TEST_F(Cache, ArquivoQueNaoESQLite) {
    const std::string Lixo = "isto não é um banco SQLite\n" + std::string(5000, '#');
    EscreverArquivo(ArquivoCache(), Lixo);
    EXPECT_FALSE(InicializarCache(FMensagem));
    EXPECT_EQ(FMensagem, "file is not a database");
    EXPECT_FALSE(CacheInicializado);
    EXPECT_FALSE(GravarCache("INSUMO", "k", "v", FMensagem));
    EXPECT_EQ(FMensagem, "file is not a database");
    EXPECT_FALSE(LimparCache(FMensagem));
    std::string Resposta;
    EXPECT_FALSE(LerCache("INSUMO", "k", Resposta));
    // O arquivo do usuário não é apagado nem sobrescrito.
    EXPECT_EQ(LerArquivo(ArquivoCache()), Lixo);

    // Tirado o arquivo ruim, a próxima tentativa abre um cache novo.
    fs::remove(ArquivoCache());
    EXPECT_TRUE(GravarCache("INSUMO", "k", "v", FMensagem)) << FMensagem;
    EXPECT_TRUE(LerCache("INSUMO", "k", Resposta));
}

TEST_F(Cache, ArquivoTravadoPorOutraConexao) {
    ASSERT_TRUE(GravarCache("INSUMO", "nosso", "antes", FMensagem)) << FMensagem;
    TBancoTeste Outro(ArquivoCache());
    // Outro processo gravando no mesmo arquivo, entre duas gravações nossas: nada se perde.
    Outro.Executar("INSERT INTO consultas_cache (tipo, chave, resposta, atualizado_em) "
                   "VALUES ('INSUMO', 'dele', 'x', '2024-01-01 00:00:00')");
    ASSERT_TRUE(GravarCache("COMPOSICAO", "nosso", "depois", FMensagem)) << FMensagem;

    Outro.Executar("BEGIN EXCLUSIVE");
    EXPECT_FALSE(GravarCache("INSUMO", "nosso", "travado", FMensagem));
    EXPECT_EQ(FMensagem, "database is locked");
    std::string Resposta = "sobra";
    EXPECT_FALSE(LerCache("INSUMO", "nosso", Resposta));
    EXPECT_EQ(Resposta, "");
    EXPECT_FALSE(LimparCache(FMensagem));
    EXPECT_EQ(FMensagem, "database is locked");
    // Travado já na abertura.
    FinalizarCache();
    EXPECT_FALSE(InicializarCache(FMensagem));
    EXPECT_EQ(FMensagem, "database is locked");
    Outro.Executar("ROLLBACK");

    // Destravado, tudo volta, sem transação pendurada de antes.
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    EXPECT_TRUE(LerCache("INSUMO", "nosso", Resposta));
    EXPECT_EQ(Resposta, "antes");
    EXPECT_TRUE(GravarCache("INSUMO", "nosso", "destravado", FMensagem)) << FMensagem;
    EXPECT_EQ(
        Outro.Linhas("SELECT tipo, chave, resposta FROM consultas_cache ORDER BY id"),
        (std::vector<std::string>{"INSUMO|dele|x", "COMPOSICAO|nosso|depois", "INSUMO|nosso|destravado"}));
    EXPECT_EQ(Outro.Linhas("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
}

} // namespace
