/*
 * Drives the local SQLite cache through its public functions and checks the outcome through a
 * second connection to the same file. Pages are stored by type and key, other answers by a
 * structured key; both kinds share one size total and one order of eviction. The fixture closes
 * the cache and empties the configuration folder before each test, then puts the clock, date, busy
 * wait and limit back afterwards. Since that state belongs to the process and the folder is wiped,
 * two tests must not run at once on the same XDG_CONFIG_HOME.
 */
#include "cache/uCacheLocal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Segunda conexão, aberta pelo teste, para olhar e travar o arquivo por fora.
class TBancoTeste {
public:
    // Opened without the create flag, so a missing file is an error and not a new empty database.
    // The cache, or the test itself, must have created the file first.
    explicit TBancoTeste(const std::string& Arquivo) {
        EXPECT_EQ(sqlite3_open_v2(Arquivo.c_str(), &FBanco, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~TBancoTeste() { sqlite3_close_v2(FBanco); }
    // The object owns the connection. A copy would close the same handle a second time.
    TBancoTeste(const TBancoTeste&) = delete;
    TBancoTeste& operator=(const TBancoTeste&) = delete;

    // A transaction begun here stays open between calls, because the connection lives as long as
    // the object. The locking test relies on that to hold BEGIN EXCLUSIVE until its ROLLBACK.
    void Executar(const std::string& Sql) {
        char* Erro = nullptr;
        EXPECT_EQ(sqlite3_exec(FBanco, Sql.c_str(), nullptr, nullptr, &Erro), SQLITE_OK)
            << (Erro ? Erro : "");
        // SQLite allocates the error text and the caller must give it back; freeing null does
        // nothing.
        sqlite3_free(Erro);
    }
    // Linhas do resultado, colunas separadas por "|" (NULL vira "<nulo>").
    std::vector<std::string> Linhas(const std::string& Sql) {
        std::vector<std::string> Resultado;
        sqlite3_stmt* Instrucao = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(FBanco, Sql.c_str(), -1, &Instrucao, nullptr), SQLITE_OK)
            << sqlite3_errmsg(FBanco);
        // A failed prepare leaves the statement null, and the loop is then skipped with an empty
        // result.
        while (Instrucao != nullptr && sqlite3_step(Instrucao) == SQLITE_ROW) {
            std::string Linha;
            for (int Coluna = 0; Coluna < sqlite3_column_count(Instrucao); ++Coluna) {
                if (Coluna > 0)
                    Linha += "|";
                // The text must be fetched before its size is asked for: sqlite3_column_bytes then
                // gives the length of that same UTF-8 text. Passing the length also keeps null
                // bytes inside the value.
                const auto* Texto = reinterpret_cast<const char*>(sqlite3_column_text(Instrucao, Coluna));
                Linha += Texto ? std::string(
                                     Texto, static_cast<std::size_t>(sqlite3_column_bytes(Instrucao, Coluna)))
                               : "<nulo>";
            }
            Resultado.push_back(Linha);
        }
        // An unfinished statement would keep its read open on the file and could get in the way of
        // later steps. Finalizing null is harmless.
        sqlite3_finalize(Instrucao);
        return Resultado;
    }

private:
    sqlite3* FBanco = nullptr;
};

// Reads in binary so that the comparison is byte for byte. A missing file comes back as an empty
// string.
std::string LerArquivo(const fs::path& Caminho) {
    std::ifstream Entrada(Caminho, std::ios::binary);
    std::ostringstream Texto;
    Texto << Entrada.rdbuf();
    return Texto.str();
}

// Creates the parent folders first and replaces whatever the file held before.
void EscreverArquivo(const fs::path& Caminho, const std::string& Texto) {
    fs::create_directories(Caminho.parent_path());
    std::ofstream(Caminho, std::ios::binary) << Texto;
}

// Gives each test a closed cache and an empty user folder, whatever the previous test left behind.
class Cache : public ::testing::Test {
protected:
    void SetUp() override {
        // Closing comes before the deletion below, so an old connection does not stay attached to
        // files that are about to go.
        FinalizarCache();
        const char* Xdg = std::getenv("XDG_CONFIG_HOME");
        // A fatal failure in SetUp makes GoogleTest skip the test body. It also stops here before
        // a null pointer reaches the path and the deletion.
        ASSERT_NE(Xdg, nullptr) << "o CTest define XDG_CONFIG_HOME";
        FPastaUsuario = Xdg;
        fs::create_directories(FPastaUsuario);
        // Everything directly under XDG_CONFIG_HOME is removed, so the variable must point to a
        // folder made for the tests and never to a real configuration folder.
        for (const auto& Item : fs::directory_iterator(FPastaUsuario))
            fs::remove_all(Item.path());
        // Arquivo travado: falha logo em vez de esperar os 2 s do programa.
        DefinirEsperaOcupadoParaTestes(100);
        DefinirDataHoraCacheParaTestes("");
    }
    // These settings live outside the fixture object, so a value left in place would carry over
    // into the next test in the same process.
    void TearDown() override {
        FinalizarCache();
        DefinirEsperaOcupadoParaTestes(0);
        DefinirDataHoraCacheParaTestes("");
        DefinirRelogioCacheParaTestes(0);
        DefinirLimiteCacheParaTestes(0);
    }

    fs::path FPastaUsuario;
    std::string FMensagem;
};

TEST_F(Cache, LocalDoArquivo) {
    EXPECT_EQ(fs::path(PastaCache()), FPastaUsuario / "testes_cache" / "TarvelindaroConsulta");
    EXPECT_EQ(fs::path(ArquivoCache()),
              FPastaUsuario / "testes_cache" / "TarvelindaroConsulta" / "cache_consultas.db");
    // SetUp has already asked for a wait of 100 ms, so this also shows that the test setting
    // leaves the program's constant alone.
    EXPECT_EQ(EsperaOcupadoCacheMs, 2000);
}

TEST_F(Cache, InicializarCriaPastaEEsquemaExatos) {
    // Holds because SetUp called FinalizarCache; the flag follows the open connection, not the
    // existence of the file.
    EXPECT_FALSE(CacheInicializado);
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    EXPECT_EQ(FMensagem, "");
    EXPECT_TRUE(CacheInicializado);

    // Being a separate connection, it sees what has been committed to the file and not what the
    // cache merely holds in memory.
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
    // Além delas, as da versão 2 (uso das páginas, demais respostas) e o que o próprio SQLite cria.
    EXPECT_EQ(Banco.Linhas("SELECT name FROM sqlite_master ORDER BY name"),
              (std::vector<std::string>{
                  "consultas_cache", "idx_cache_tipo", "idx_respostas_uso", "idx_uso_paginas",
                  "respostas_cache", "sqlite_autoindex_consultas_cache_1",
                  "sqlite_autoindex_respostas_cache_1", "sqlite_sequence", "tamanho_cache",
                  "trg_pagina_apagada", "trg_pagina_gravada", "trg_resposta_mais", "trg_resposta_menos",
                  "trg_uso_pagina_mais", "trg_uso_pagina_menos", "trg_uso_pagina_troca", "uso_paginas"}));
    // The number stored in the file tells a later opening which schema it has found; the migration
    // test starts from a file without it.
    EXPECT_EQ(Banco.Linhas("PRAGMA user_version"), (std::vector<std::string>{"2"}));
    // WAL mode is recorded in the file itself, which is why this second connection reports it too.
    EXPECT_EQ(Banco.Linhas("PRAGMA journal_mode"), (std::vector<std::string>{"wal"}));
}

TEST_F(Cache, InicializarDuasVezesAbreUmaVez) {
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    // Sem a pasta, uma segunda abertura falharia ou a recriaria; a segunda chamada volta logo.
    fs::remove_all(PastaCache());
    // The folder is already gone, so success here means that the open connection was kept. The
    // check on the folder below confirms that nothing was created again.
    EXPECT_TRUE(InicializarCache(FMensagem));
    EXPECT_EQ(FMensagem, "");
    EXPECT_FALSE(fs::exists(PastaCache()));
}

TEST_F(Cache, TextosVoltamByteAByte) {
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    // The first three rows share one key under "INSUMO", "COMPOSICAO" and "insumo", and each must
    // keep its own answer. The others cover accents, an emoji, SQL punctuation, an empty key, a
    // text of 300,003 bytes and mixed line breaks.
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
    // All rows are written before the first one is read, so two rows falling on the same key would
    // show up as a wrong answer.
    for (const auto& Caso : Casos)
        ASSERT_TRUE(GravarCache(Caso.Tipo, Caso.Chave, Caso.Resposta, FMensagem)) << FMensagem;
    for (const auto& Caso : Casos) {
        std::string Resposta;
        EXPECT_TRUE(LerCache(Caso.Tipo, Caso.Chave, Resposta)) << Caso.Tipo << " " << Caso.Chave;
        EXPECT_EQ(Resposta, Caso.Resposta) << Caso.Tipo << " " << Caso.Chave;
    }
    // The old content shows that a miss clears the output and does not leave the caller with a
    // previous answer.
    std::string Resposta = "sobra";
    EXPECT_FALSE(LerCache("INSUMO", "nunca gravada", Resposta));
    EXPECT_EQ(Resposta, "");
    // "Insumo" was never written; finding a row here would mean that the type is compared without
    // regard to case.
    EXPECT_FALSE(LerCache("Insumo", "cimento|SP|2024-03-01|20|1", Resposta));
}

// Both writes use the same type and key, with dates one second apart, so the stored date tells
// which write survived.
TEST_F(Cache, SegundaGravacaoTrocaALinha) {
    DefinirDataHoraCacheParaTestes("2024-03-05 14:07:09");
    ASSERT_TRUE(GravarCache("INSUMO", "k", "primeira", FMensagem)) << FMensagem;
    DefinirDataHoraCacheParaTestes("2024-03-05 14:07:10");
    ASSERT_TRUE(GravarCache("INSUMO", "k", "segunda", FMensagem)) << FMensagem;
    std::string Resposta;
    EXPECT_TRUE(LerCache("INSUMO", "k", Resposta));
    EXPECT_EQ(Resposta, "segunda");
    TBancoTeste Banco(ArquivoCache());
    // The id is 2 because the second write deletes the old row and inserts a new one, and
    // AUTOINCREMENT does not give out 1 again. An update in place would have kept id 1.
    EXPECT_EQ(Banco.Linhas("SELECT id, tipo, chave, resposta, atualizado_em FROM consultas_cache"),
              (std::vector<std::string>{"2|INSUMO|k|segunda|2024-03-05 14:07:10"}));
    // Tudo foi gravado como texto.
    EXPECT_EQ(Banco.Linhas("SELECT typeof(tipo), typeof(chave), typeof(resposta), typeof(atualizado_em) "
                           "FROM consultas_cache"),
              (std::vector<std::string>{"text|text|text|text"}));
}

TEST_F(Cache, AtualizadoEmNaHoraLocal) {
    // time() lê o relógio grosso do kernel, que pode ficar um tique atrás do system_clock
    // do cache na virada do segundo.
    auto Agora = [] {
        const std::time_t Instante = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        char Texto[32] = {};
        std::strftime(Texto, sizeof Texto, "%Y-%m-%d %H:%M:%S", std::localtime(&Instante));
        return std::string(Texto);
    };
    // The two readings bracket the write, so the stored time must fall between them whatever the
    // moment of the test.
    const std::string Antes = Agora();
    ASSERT_TRUE(GravarCache("INSUMO", "k", "v", FMensagem)) << FMensagem;
    const std::string Depois = Agora();
    TBancoTeste Banco(ArquivoCache());
    const auto Linhas = Banco.Linhas("SELECT atualizado_em FROM consultas_cache");
    ASSERT_EQ(Linhas.size(), 1u);
    // The shape is checked before the comparisons because they depend on it: with fixed widths
    // running from year to second, text order is also time order.
    EXPECT_TRUE(std::regex_match(Linhas[0], std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
        << Linhas[0];
    EXPECT_GE(Linhas[0], Antes);
    EXPECT_LE(Linhas[0], Depois);
}

TEST_F(Cache, LerNuncaAbreOCacheSozinho) {
    ASSERT_TRUE(GravarCache("INSUMO", "k", "v", FMensagem)) << FMensagem;
    // The row is still in the file. The read below fails because the cache is closed, not because
    // the data is gone.
    FinalizarCache();
    std::string Resposta = "sobra";
    EXPECT_FALSE(LerCache("INSUMO", "k", Resposta));
    EXPECT_EQ(Resposta, "");
    // A read that had opened the cache as a side effect would have set this flag.
    EXPECT_FALSE(CacheInicializado);
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    EXPECT_TRUE(LerCache("INSUMO", "k", Resposta));
    EXPECT_EQ(Resposta, "v");
}

TEST_F(Cache, GravarELimparAbremOCacheSozinhos) {
    // Nothing has opened the cache yet, so this write has to create the file and its tables as
    // well.
    ASSERT_TRUE(GravarCache("INSUMO", "k", "v", FMensagem)) << FMensagem;
    EXPECT_TRUE(CacheInicializado);
    ASSERT_TRUE(GravarCache("COMPOSICAO", "k", "w", FMensagem)) << FMensagem;
    FinalizarCache();

    // Clearing also opens the closed cache, and it removes both types in one go.
    ASSERT_TRUE(LimparCache(FMensagem)) << FMensagem;
    EXPECT_EQ(FMensagem, "");
    EXPECT_TRUE(CacheInicializado);
    std::string Resposta;
    // The cache is open at this point, so false really means that the row is gone. On a closed
    // cache it would prove nothing.
    EXPECT_FALSE(LerCache("INSUMO", "k", Resposta));
    EXPECT_FALSE(LerCache("COMPOSICAO", "k", Resposta));
    // Limpar de novo, vazio, também dá certo.
    EXPECT_TRUE(LimparCache(FMensagem)) << FMensagem;
}

// The write itself succeeds, but the read reports a miss, so a caller cannot tell an empty stored
// page from one that was never stored.
TEST_F(Cache, RespostaVaziaNaoContaComoAcerto) {
    ASSERT_TRUE(GravarCache("INSUMO", "k", "", FMensagem)) << FMensagem;
    std::string Resposta = "sobra";
    EXPECT_FALSE(LerCache("INSUMO", "k", Resposta));
    EXPECT_EQ(Resposta, "");
}

// Um arquivo onde devia haver uma pasta barra a criação até para o root.
TEST_F(Cache, PastaQueNaoPodeSerCriada) {
    // The obstacle is tried in two places: at the cache folder itself and at the folder above it.
    const fs::path Bloqueios[] = {fs::path(PastaCache()), fs::path(PastaCache()).parent_path()};
    for (const auto& Bloqueio : Bloqueios) {
        FinalizarCache();
        // The second round puts a file where the first round had created a folder, so the user
        // folder must be emptied in between.
        for (const auto& Item : fs::directory_iterator(FPastaUsuario))
            fs::remove_all(Item.path());
        EscreverArquivo(Bloqueio, "no caminho");
        EXPECT_FALSE(InicializarCache(FMensagem)) << Bloqueio;
        EXPECT_EQ(FMensagem, "Não foi possível criar a pasta do cache.");
        EXPECT_FALSE(CacheInicializado);
        // Writing and clearing try to open the cache by themselves, so they must pass on the same
        // message as a direct opening.
        EXPECT_FALSE(GravarCache("INSUMO", "k", "v", FMensagem));
        EXPECT_EQ(FMensagem, "Não foi possível criar a pasta do cache.");
        EXPECT_FALSE(LimparCache(FMensagem));
        EXPECT_EQ(FMensagem, "Não foi possível criar a pasta do cache.");
        std::string Resposta;
        EXPECT_FALSE(LerCache("INSUMO", "k", Resposta));
        // The file in the way belongs to someone else and must come through with its content
        // unchanged.
        EXPECT_EQ(LerArquivo(Bloqueio), "no caminho");
    }
}

TEST_F(Cache, ArquivoQueNaoPodeSerAberto) {
    // Uma pasta no lugar do arquivo: o SQLite não consegue abrir nem criar.
    fs::create_directories(ArquivoCache());
    EXPECT_FALSE(InicializarCache(FMensagem));
    // The text is SQLite's own, handed on untranslated, unlike the message for the folder.
    EXPECT_EQ(FMensagem, "unable to open database file");
    EXPECT_FALSE(CacheInicializado);
    EXPECT_FALSE(GravarCache("INSUMO", "k", "v", FMensagem));
    EXPECT_EQ(FMensagem, "unable to open database file");
}

TEST_F(Cache, ArquivoQueNaoESQLite) {
    // Starts with text that is not an SQLite header and is far longer than the 100 bytes a header
    // takes, so it cannot pass for a new, empty database.
    const std::string Lixo = "isto não é um banco SQLite\n" + std::string(5000, '#');
    EscreverArquivo(ArquivoCache(), Lixo);
    EXPECT_FALSE(InicializarCache(FMensagem));
    // SQLite notices a bad header when it first reads the file, not when it opens it, so the
    // opening routine has to go as far as reading before it reports success.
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
    // A failed opening must leave nothing behind that stops the next one; here a write alone is
    // enough to start over.
    EXPECT_TRUE(GravarCache("INSUMO", "k", "v", FMensagem)) << FMensagem;
    EXPECT_TRUE(LerCache("INSUMO", "k", Resposta));
}

// Follows the cache through another connection's write, then its exclusive lock, and then the
// release of that lock.
TEST_F(Cache, ArquivoTravadoPorOutraConexao) {
    ASSERT_TRUE(GravarCache("INSUMO", "nosso", "antes", FMensagem)) << FMensagem;
    TBancoTeste Outro(ArquivoCache());
    // Outro processo gravando no mesmo arquivo, entre duas gravações nossas: nada se perde.
    Outro.Executar("INSERT INTO consultas_cache (tipo, chave, resposta, atualizado_em) "
                   "VALUES ('INSUMO', 'dele', 'x', '2024-01-01 00:00:00')");
    ASSERT_TRUE(GravarCache("COMPOSICAO", "nosso", "depois", FMensagem)) << FMensagem;

    // In WAL mode this holds off other writers but not readers. Each blocked call below waits for
    // the 100 ms set in SetUp before it gives up.
    Outro.Executar("BEGIN EXCLUSIVE");
    EXPECT_FALSE(GravarCache("INSUMO", "nosso", "travado", FMensagem));
    EXPECT_EQ(FMensagem, "database is locked");
    EXPECT_FALSE(GravarResposta({OperacaoInsumo, "1"}, "{}", FMensagem));
    EXPECT_EQ(FMensagem, "database is locked");
    // Com o diário WAL, ler não espera por quem grava.
    std::string Resposta = "sobra";
    // Returns "antes", so the refused write of "travado" left no trace either.
    EXPECT_TRUE(LerCache("INSUMO", "nosso", Resposta));
    EXPECT_EQ(Resposta, "antes");
    EXPECT_FALSE(LimparCache(FMensagem));
    EXPECT_EQ(FMensagem, "database is locked");
    // Travado já na abertura.
    FinalizarCache();
    // Opening fails under the lock even though the tables already exist, so opening is not a pure
    // read and callers must expect it to fail while another program is writing.
    EXPECT_FALSE(InicializarCache(FMensagem));
    EXPECT_EQ(FMensagem, "database is locked");
    Outro.Executar("ROLLBACK");

    // Destravado, tudo volta, sem transação pendurada de antes.
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    EXPECT_TRUE(LerCache("INSUMO", "nosso", Resposta));
    EXPECT_EQ(Resposta, "antes");
    EXPECT_TRUE(GravarCache("INSUMO", "nosso", "destravado", FMensagem)) << FMensagem;
    // Rows come out by id. Replacing "nosso" gave it a new, higher id, which is why the oldest key
    // is listed last.
    EXPECT_EQ(
        Outro.Linhas("SELECT tipo, chave, resposta FROM consultas_cache ORDER BY id"),
        (std::vector<std::string>{"INSUMO|dele|x", "COMPOSICAO|nosso|depois", "INSUMO|nosso|destravado"}));
    EXPECT_EQ(Outro.Linhas("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
}

// Arquivo da versão anterior: só a tabela das páginas, criada pelos textos de sempre, sem user_version.
TEST_F(Cache, EsquemaAnteriorMigradoComAsPaginas) {
    fs::create_directories(PastaCache());
    {
        // TBancoTeste does not create files, so this plain open and close makes the empty file
        // first.
        sqlite3* Bruto = nullptr;
        ASSERT_EQ(sqlite3_open(ArquivoCache().c_str(), &Bruto), SQLITE_OK);
        sqlite3_close(Bruto);
        TBancoTeste Antigo(ArquivoCache());
        // The old tables are written by hand, and the enclosing block closes this connection
        // before the cache opens and migrates the file.
        Antigo.Executar(
            "CREATE TABLE IF NOT EXISTS consultas_cache (id INTEGER PRIMARY KEY AUTOINCREMENT, tipo "
            "TEXT NOT NULL, chave TEXT NOT NULL, resposta TEXT NOT NULL, atualizado_em TEXT NOT "
            "NULL, UNIQUE(tipo, chave))");
        Antigo.Executar("CREATE INDEX IF NOT EXISTS idx_cache_tipo ON consultas_cache(tipo)");
        Antigo.Executar("INSERT INTO consultas_cache (tipo, chave, resposta, atualizado_em) VALUES "
                        "('INSUMO', 'cimento|SP|2024-03-01|20|1', '{\"pagina\":1,\"nome\":\"ação\"}', "
                        "'2024-03-05 14:07:09'), ('COMPOSICAO', '|SP|2024-03-01|20|1', '{\"pagina\":1}', "
                        "'2024-03-06 08:00:00')");
    }
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    std::string Resposta, GuardadoEm;
    // The migrated page keeps its original date; the migration must not stamp it with the current
    // time.
    EXPECT_TRUE(LerCache("INSUMO", "cimento|SP|2024-03-01|20|1", Resposta, GuardadoEm));
    EXPECT_EQ(Resposta, "{\"pagina\":1,\"nome\":\"ação\"}");
    EXPECT_EQ(GuardadoEm, "2024-03-05 14:07:09");
    // The first page takes 28 bytes and this one 12, so the total checked next is 40.
    EXPECT_TRUE(LerCache("COMPOSICAO", "|SP|2024-03-01|20|1", Resposta));
    // As páginas antigas entram na conta do tamanho pelos seus bytes (o "ç" e o "ã" valem dois cada).
    EXPECT_EQ(TamanhoCacheBytes(), std::string("{\"pagina\":1,\"nome\":\"ação\"}").size() + 12u);

    TBancoTeste Banco(ArquivoCache());
    EXPECT_EQ(Banco.Linhas("PRAGMA user_version"), (std::vector<std::string>{"2"}));
    EXPECT_EQ(Banco.Linhas("SELECT id, tipo FROM consultas_cache ORDER BY id"),
              (std::vector<std::string>{"1|INSUMO", "2|COMPOSICAO"}));
    // Um programa da versão anterior, aberto ao mesmo tempo, segue gravando do jeito dele; a página entra
    // na conta e sai com as demais.
    Banco.Executar("INSERT OR REPLACE INTO consultas_cache (tipo, chave, resposta, atualizado_em) VALUES "
                   "('INSUMO', 'velho', '12345', '2024-03-07 09:00:00')");
    // The other program knows nothing of uso_paginas, so it is the triggers in the file that must
    // add this row, with the 5 bytes of '12345'.
    EXPECT_EQ(Banco.Linhas("SELECT bytes FROM uso_paginas WHERE chave = 'velho'"),
              (std::vector<std::string>{"5"}));
    // O total mantido pelos gatilhos bate com a soma, também depois de uma troca feita pelo outro programa.
    Banco.Executar("INSERT OR REPLACE INTO consultas_cache (tipo, chave, resposta, atualizado_em) VALUES "
                   "('INSUMO', 'velho', '1234567', '2024-03-07 09:01:00')");
    // The replacement must take out the old 5 bytes and add 7: 40 + 7 = 47. If the old size stayed
    // counted, the total would be 52 and the first column would be 0.
    EXPECT_EQ(Banco.Linhas("SELECT (SELECT bytes FROM tamanho_cache) = (SELECT sum(bytes) FROM uso_paginas), "
                           "(SELECT bytes FROM uso_paginas WHERE chave = 'velho')"),
              (std::vector<std::string>{"1|7"}));
    // Abrir de novo não migra outra vez nem perde nada.
    FinalizarCache();
    // The stored version is already 2 this time. Both counts stay at 3: the two migrated pages
    // plus "velho".
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    EXPECT_EQ(Banco.Linhas("SELECT count(*) FROM consultas_cache"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(Banco.Linhas("SELECT count(*) FROM uso_paginas"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(Banco.Linhas("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
}

TEST_F(Cache, RespostasPorTudoQueAsEscolhe) {
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    // The fields come in the order operation, code, state, regime, month, period. A lookup has to
    // repeat all of them exactly.
    const TChaveResposta Base{OperacaoHistoricoInsumo, "00001", "SP", "DESONERADO", "2024-03-01", "6m"};
    // Cada campo diferente é outra resposta.
    std::vector<TChaveResposta> Chaves(7, Base);
    // Entry 0 stays equal to Base and each of the other six changes a single field. A field left
    // out of the stored key would make two entries overwrite each other.
    Chaves[1].Operacao = OperacaoComposicao;
    Chaves[2].Codigo = "1";
    Chaves[3].Estado = "RJ";
    Chaves[4].Regime = "NAO_DESONERADO";
    Chaves[5].Mes = "2024-02-01";
    Chaves[6].Periodo = "1y";
    // The clock is in milliseconds; the local date expected further down comes from the same
    // instant in seconds, 1709647629.
    DefinirRelogioCacheParaTestes(1709647629000); // 2024-03-05 14:07:09 UTC
    for (std::size_t I = 0; I < Chaves.size(); ++I)
        ASSERT_TRUE(GravarResposta(Chaves[I], "{\"n\":" + std::to_string(I) + "}", FMensagem)) << FMensagem;
    // A foto é binária: bytes nulos e não UTF-8 voltam como foram.
    const std::string Foto("\xFF\xD8\xFF\x00\x01\x80\xFF\xD9", 8);
    // The length of 8 given to Foto is needed: built from the literal alone, the string would stop
    // at the first null byte and hold just 3 bytes.
    ASSERT_TRUE(GravarResposta({OperacaoFoto, "00001"}, Foto, FMensagem)) << FMensagem;

    std::string Resposta, GuardadoEm;
    for (std::size_t I = 0; I < Chaves.size(); ++I) {
        EXPECT_TRUE(LerResposta(Chaves[I], Resposta, GuardadoEm)) << I;
        EXPECT_EQ(Resposta, "{\"n\":" + std::to_string(I) + "}");
        // Worked out with localtime, since the cache hands back local time; a fixed text would
        // hold in one time zone only.
        const std::time_t Instante = 1709647629;
        char Esperado[32] = {};
        std::strftime(Esperado, sizeof Esperado, "%Y-%m-%d %H:%M:%S", std::localtime(&Instante));
        EXPECT_EQ(GuardadoEm, Esperado);
    }
    EXPECT_TRUE(LerResposta({OperacaoFoto, "00001"}, Resposta, GuardadoEm));
    EXPECT_EQ(Resposta, Foto);
    // Resposta still holds the photo from the read above, so this miss also shows that the output
    // is cleared.
    EXPECT_FALSE(LerResposta({OperacaoFoto, "00002"}, Resposta, GuardadoEm));
    EXPECT_EQ(Resposta, "");
    // Uma segunda gravação troca a primeira.
    ASSERT_TRUE(GravarResposta(Base, "{\"n\":\"novo\"}", FMensagem)) << FMensagem;
    EXPECT_TRUE(LerResposta(Base, Resposta, GuardadoEm));
    EXPECT_EQ(Resposta, "{\"n\":\"novo\"}");

    // Só respostas bem formadas entram: nada que não seja um objeto JSON, nem foto vazia.
    const std::string Ruins[] = {"",
                                 "[]",
                                 "null",
                                 "{\"corte\":",
                                 "<html>",
                                 "\"texto\"",
                                 "{\"success\":false,\"message\":\"Composição não encontrada.\"}"};
    // The last entry is a valid JSON object and is refused all the same: an answer with
    // "success":false must not be stored and served later as a result. The read after each refusal
    // confirms that nothing got in.
    for (const std::string& Ruim : Ruins) {
        EXPECT_FALSE(GravarResposta({OperacaoInsumo, "9"}, Ruim, FMensagem)) << Ruim;
        EXPECT_EQ(FMensagem, "Resposta inválida para o cache.");
        EXPECT_FALSE(LerResposta({OperacaoInsumo, "9"}, Resposta, GuardadoEm)) << Ruim;
    }
    // A photo is not checked as JSON, since the binary one above was accepted, but it must have at
    // least one byte.
    EXPECT_FALSE(GravarResposta({OperacaoFoto, "9"}, "", FMensagem));
    EXPECT_FALSE(GravarResposta({"", "9"}, "{}", FMensagem));
    DefinirRelogioCacheParaTestes(0);
}

// LerRespostaValida takes the allowed age in hours. The answer is written once, and the clock is
// then moved around that instant.
TEST_F(Cache, ValidadeParaOTrabalhoEmMassa) {
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    EXPECT_EQ(ValidadeCacheHoras(), 24);
    const int64_t Guardada = 1709647629000;
    DefinirRelogioCacheParaTestes(Guardada);
    const TChaveResposta Chave{OperacaoComposicao, "87292", "SP", "DESONERADO", "2024-03-01", ""};
    ASSERT_TRUE(GravarResposta(Chave, "{\"itens\":[]}", FMensagem)) << FMensagem;
    const int64_t Hora = 3600 * 1000;
    // An answer counts while its age is at least zero and below the limit. With 24 hours,
    // 86,399,000 ms still passes and 86,400,000 does not. A limit of 0 refuses even age 0, and
    // half an hour fits in a limit of 1.
    const struct {
        int64_t Depois;
        int Validade;
        bool Vale;
    } Casos[] = {
        {0, 24, true}, {24 * Hora - 1000, 24, true}, {24 * Hora, 24, false},  {48 * Hora, 24, false},
        {0, 0, false}, {Hora / 2, 1, true},          {-60 * 1000, 24, false}, // guardada "no futuro": relógio
                                                                              // voltou
    };
    for (const auto& Caso : Casos) {
        DefinirRelogioCacheParaTestes(Guardada + Caso.Depois);
        std::string Resposta;
        // An expired read must not delete the row: the case with half an hour comes after two
        // expired ones and still finds the answer.
        EXPECT_EQ(LerRespostaValida(Chave, Caso.Validade, Resposta), Caso.Vale)
            << Caso.Depois << " " << Caso.Validade;
        EXPECT_EQ(Resposta, Caso.Vale ? "{\"itens\":[]}" : "");
    }
    DefinirRelogioCacheParaTestes(0);
}

TEST_F(Cache, LimiteTiraPrimeiroOUsadoHaMaisTempo) {
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    // 256 MiB is 268,435,456 bytes, the limit in force when neither the preferences nor the test
    // sets another.
    EXPECT_EQ(LimiteCacheBytes(), 256u * 1024u * 1024u);
    // Room for exactly five bodies of 200 bytes.
    DefinirLimiteCacheParaTestes(1000);
    const int64_t Minuto = 60 * 1000;
    int64_t Agora = 1709647629000;
    // Moves the clock on two minutes. Called before a write or a group of reads, it gives that
    // step a later time of use than the ones before, and eviction goes by that order.
    auto Passar = [&] {
        Agora += 2 * Minuto;
        DefinirRelogioCacheParaTestes(Agora);
    };
    // The opening {"x":" takes 6 bytes, the letters 192 and the closing "} 2, which makes 200.
    const std::string Corpo = "{\"x\":\"" + std::string(192, 'a') + "\"}"; // 200 bytes
    Passar();
    ASSERT_TRUE(GravarCache("INSUMO", "p1", Corpo, FMensagem)) << FMensagem;
    Passar();
    ASSERT_TRUE(GravarResposta({OperacaoInsumo, "r1"}, Corpo, FMensagem)) << FMensagem;
    Passar();
    ASSERT_TRUE(GravarCache("INSUMO", "p2", Corpo, FMensagem)) << FMensagem;
    Passar();
    ASSERT_TRUE(GravarResposta({OperacaoInsumo, "r2"}, Corpo, FMensagem)) << FMensagem;
    Passar();
    ASSERT_TRUE(GravarCache("COMPOSICAO", "p3", Corpo, FMensagem)) << FMensagem;
    // Five times 200 is exactly the limit and nothing has left, so a total equal to the limit is
    // allowed.
    EXPECT_EQ(TamanhoCacheBytes(), 1000u);
    // Ler p1 e r1 os torna recentes: quem sai agora é p2, depois r2.
    Passar();
    std::string Resposta, GuardadoEm;
    ASSERT_TRUE(LerCache("INSUMO", "p1", Resposta));
    ASSERT_TRUE(LerResposta({OperacaoInsumo, "r1"}, Resposta, GuardadoEm));
    Passar();
    // The sixth body would bring the total to 1200, so one entry has to leave. By now p2 is the
    // one used longest ago, because p1 and r1 have just been read.
    ASSERT_TRUE(GravarResposta({OperacaoComposicao, "r3"}, Corpo, FMensagem)) << FMensagem;
    // Olhado por fora, para a conferência não contar como uso.
    TBancoTeste Banco(ArquivoCache());
    // Joins the keys of both tables in alphabetical order, so the lists below show who stayed, not
    // who was used last.
    auto Guardadas = [&] {
        return Banco.Linhas(
            "SELECT chave FROM uso_paginas UNION ALL SELECT codigo FROM respostas_cache ORDER BY 1");
    };
    EXPECT_EQ(Guardadas(), (std::vector<std::string>{"p1", "p3", "r1", "r2", "r3"}));
    EXPECT_EQ(Banco.Linhas("SELECT chave FROM consultas_cache ORDER BY 1"),
              (std::vector<std::string>{"p1", "p3"}));
    EXPECT_EQ(TamanhoCacheBytes(), 1000u);
    // Uma foto de 450 bytes conta pelos seus bytes: saem as três menos usadas (r2, p3 e p1).
    Passar();
    // 1000 + 450 = 1450. Removing r2 gives 1250, p3 gives 1050 and p1 gives 850, the first total
    // within the limit. p1 and r1 were read at the same simulated instant, so the expected result
    // also depends on how that tie is settled.
    ASSERT_TRUE(GravarResposta({OperacaoFoto, "f1"}, std::string(450, '\xFF'), FMensagem)) << FMensagem;
    EXPECT_EQ(Guardadas(), (std::vector<std::string>{"f1", "r1", "r3"}));
    EXPECT_EQ(TamanhoCacheBytes(), 850u);
    // With p1, p2 and p3 all evicted, the page table must be empty too; evicting a page removes
    // its content and not just its usage row.
    EXPECT_EQ(Banco.Linhas("SELECT count(*) FROM consultas_cache"), (std::vector<std::string>{"0"}));

    // Uma resposta maior que o limite inteiro não entra nem tira as outras do lugar.
    Passar();
    // 1001 bytes can never fit in 1000, so the size must be checked before evicting. Otherwise the
    // others would be thrown out for nothing.
    EXPECT_FALSE(GravarResposta({OperacaoFoto, "f2"}, std::string(1001, '\xFF'), FMensagem));
    EXPECT_EQ(FMensagem, "Resposta maior que o limite do cache.");
    EXPECT_EQ(Guardadas(), (std::vector<std::string>{"f1", "r1", "r3"}));
    EXPECT_EQ(TamanhoCacheBytes(), 850u);

    // Limpar esvazia tudo e diz quanto saiu.
    uint64_t Liberados = 0;
    // Adds 2 bytes to the 850 already there, which gives the 852 freed below.
    ASSERT_TRUE(GravarCache("INSUMO", "p4", "{}", FMensagem)) << FMensagem;
    ASSERT_TRUE(LimparCache(FMensagem, Liberados)) << FMensagem;
    EXPECT_EQ(Liberados, 852u);
    EXPECT_EQ(TamanhoCacheBytes(), 0u);
    EXPECT_FALSE(LerResposta({OperacaoFoto, "f1"}, Resposta, GuardadoEm));
    EXPECT_EQ(
        Banco.Linhas("SELECT (SELECT count(*) FROM respostas_cache) + (SELECT count(*) FROM uso_paginas)"),
        (std::vector<std::string>{"0"}));
    // Clearing an empty cache succeeds and sets the count to 0, overwriting the 852 from the call
    // before.
    ASSERT_TRUE(LimparCache(FMensagem, Liberados)) << FMensagem;
    EXPECT_EQ(Liberados, 0u);
    DefinirLimiteCacheParaTestes(0);
    DefinirRelogioCacheParaTestes(0);
}

// Ler não escreve no arquivo; o uso anotado vai com a próxima gravação ou, sem ela, ao fechar.
TEST_F(Cache, UsoDeUmaLeituraChegaAoArquivo) {
    DefinirRelogioCacheParaTestes(1709647629000);
    ASSERT_TRUE(GravarCache("INSUMO", "p", "{}", FMensagem)) << FMensagem;
    ASSERT_TRUE(GravarResposta({OperacaoInsumo, "r"}, "{}", FMensagem)) << FMensagem;
    // One hour is 3,600,000 ms, so a use recorded from now on reads 1709651229000.
    DefinirRelogioCacheParaTestes(1709647629000 + 3600000);
    std::string Resposta, GuardadoEm;
    ASSERT_TRUE(LerCache("INSUMO", "p", Resposta));
    ASSERT_TRUE(LerResposta({OperacaoInsumo, "r"}, Resposta, GuardadoEm));
    TBancoTeste Banco(ArquivoCache());
    const auto Usos = [&] {
        return Banco.Linhas(
            "SELECT usado_em FROM uso_paginas UNION ALL SELECT usado_em FROM respostas_cache");
    };
    // The file still shows the time of writing, so the reads above have been noted in memory only.
    EXPECT_EQ(Usos(), (std::vector<std::string>{"1709647629000", "1709647629000"}));
    FinalizarCache();
    // Closing wrote both pending uses. Without that step, a session that only reads would leave
    // the eviction order out of date.
    EXPECT_EQ(Usos(), (std::vector<std::string>{"1709651229000", "1709651229000"}));
}

TEST_F(Cache, LimiteDasPreferencias) {
    // The preferences must be on disk before the cache opens, since the values are checked right
    // after opening.
    EscreverArquivo(FPastaUsuario / "testes_cache" / "testes_cache.cfg",
                    "[Cache]\nLimiteMB=3\nValidadeHoras=0\n");
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    // 3 MiB is 3,145,728 bytes. Two photos of 2 MiB add up to 4 MiB, so they cannot both stay.
    EXPECT_EQ(LimiteCacheBytes(), 3u * 1024u * 1024u);
    EXPECT_EQ(ValidadeCacheHoras(), 0);
    // Uma foto grande que cabe e uma segunda que faz a primeira sair.
    ASSERT_TRUE(GravarResposta({OperacaoFoto, "1"}, std::string(2u * 1024u * 1024u, 'a'), FMensagem));
    // The first photo was stored with the real clock. This far later value makes the second one
    // clearly the newer, so the first is the one to go.
    DefinirRelogioCacheParaTestes(4102444800000);
    ASSERT_TRUE(GravarResposta({OperacaoFoto, "2"}, std::string(2u * 1024u * 1024u, 'b'), FMensagem));
    std::string Resposta, GuardadoEm;
    EXPECT_FALSE(LerResposta({OperacaoFoto, "1"}, Resposta, GuardadoEm));
    EXPECT_TRUE(LerResposta({OperacaoFoto, "2"}, Resposta, GuardadoEm));
    DefinirRelogioCacheParaTestes(0);
}

// Dois programas gravando ao mesmo tempo no mesmo arquivo: todas as gravações dos dois ficam.
TEST_F(Cache, DoisProcessosGravandoNaoPerdemNada) {
    // Creates the file and its tables beforehand and closes again, so both programs start from a
    // ready database and compete just for the writes.
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    FinalizarCache();
    constexpr int Quantidade = 150;
    int Saidas[2] = {-1, -1};
    std::vector<std::thread> Processos;
    for (int I = 0; I < 2; ++I)
        Processos.emplace_back([&, I] {
            // The arguments follow the order EscritorCache reads: folder, prefix, quantity. The
            // prefixes "a" and "b" keep the keys apart, so a missing key means a lost write and
            // not an overwritten one.
            const std::string Comando = std::string("\"") + ESCRITOR_CACHE + "\" \"" + PastaCache() + "\" " +
                                        (I == 0 ? "a" : "b") + " " + std::to_string(Quantidade);
            // std::system blocks until the program ends, so each runs in its own thread to make
            // them overlap. Each thread writes its own element of Saidas, which needs no lock.
            Saidas[I] = std::system(Comando.c_str());
        });
    for (auto& Processo : Processos)
        Processo.join();
    // Read after both joins. EscritorCache leaves with 1 at its first failed write, so 0 from both
    // means that no write was given up while the other held the file.
    EXPECT_EQ(Saidas[0], 0);
    EXPECT_EQ(Saidas[1], 0);
    ASSERT_TRUE(InicializarCache(FMensagem)) << FMensagem;
    for (const char* Prefixo : {"a", "b"})
        for (int I = 0; I < Quantidade; ++I) {
            const std::string Codigo = Prefixo + std::to_string(I);
            std::string Resposta, GuardadoEm;
            EXPECT_TRUE(LerCache("INSUMO", Codigo, Resposta)) << Codigo;
            EXPECT_EQ(Resposta, "{\"pagina\":" + std::to_string(I) + "}");
            // The key must match the one EscritorCache writes field by field, down to the state
            // "SP" and the period "6m".
            EXPECT_TRUE(
                LerResposta({OperacaoHistoricoInsumo, Codigo, "SP", "", "", "6m"}, Resposta, GuardadoEm))
                << Codigo;
        }
    TBancoTeste Banco(ArquivoCache());
    // 2 programs with 150 pages each make 300. The other answers are kept in respostas_cache and
    // do not count here.
    EXPECT_EQ(Banco.Linhas("SELECT count(*) FROM uso_paginas"), (std::vector<std::string>{"300"}));
    EXPECT_EQ(Banco.Linhas("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
}

} // namespace
