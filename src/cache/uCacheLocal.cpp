#include "cache/uCacheLocal.h"

#include "config/uConfiguracoes.h"
#include "config/uPlataforma.h"

#include <sqlite3.h>

#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

bool CacheInicializado = false;

namespace {

constexpr const char* SqlTabela =
    "CREATE TABLE IF NOT EXISTS consultas_cache (id INTEGER PRIMARY KEY AUTOINCREMENT, tipo TEXT NOT NULL, "
    "chave TEXT NOT NULL, resposta TEXT NOT NULL, atualizado_em TEXT NOT NULL, UNIQUE(tipo, chave))";
constexpr const char* SqlIndice = "CREATE INDEX IF NOT EXISTS idx_cache_tipo ON consultas_cache(tipo)";
constexpr const char* SqlGravar =
    "INSERT OR REPLACE INTO consultas_cache (tipo, chave, resposta, atualizado_em) "
    "VALUES (:tipo, :chave, :resposta, :atualizado_em)";
constexpr const char* SqlLer =
    "SELECT resposta FROM consultas_cache WHERE tipo = :tipo AND chave = :chave LIMIT 1";
constexpr const char* SqlLimpar = "DELETE FROM consultas_cache";

constexpr const char* TextoPastaCache = "Não foi possível criar a pasta do cache.";

struct TFecharConexao {
    void operator()(sqlite3* Banco) const { sqlite3_close_v2(Banco); }
};
using TConexao = std::unique_ptr<sqlite3, TFecharConexao>;

struct TFinalizarInstrucao {
    void operator()(sqlite3_stmt* Instrucao) const { sqlite3_finalize(Instrucao); }
};
using TInstrucao = std::unique_ptr<sqlite3_stmt, TFinalizarInstrucao>;

// Erro que interrompe uma operação; o texto é o do próprio SQLite.
struct TErroCache {
    std::string Texto;
};

// Uma conexão para a execução inteira; fechada no fim do processo ou por FinalizarCache.
TConexao Conexao;
// Instruções preparadas uma vez por conexão: prepará-las a cada chamada custava mais que a própria busca.
TInstrucao InstrucaoGravar;
TInstrucao InstrucaoLer;
int EsperaOcupadoMs = EsperaOcupadoCacheMs;
std::string DataHoraFixa;

[[noreturn]] void Falhar(sqlite3* Banco) {
    throw TErroCache{sqlite3_errmsg(Banco)};
}

void Executar(sqlite3* Banco, const char* Sql) {
    if (sqlite3_exec(Banco, Sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Falhar(Banco);
}

// Devolve a instrução guardada, pronta para novos parâmetros; prepara na primeira vez.
sqlite3_stmt* Reutilizar(TInstrucao& Guardada, sqlite3* Banco, const char* Sql) {
    if (!Guardada) {
        sqlite3_stmt* Bruta = nullptr;
        if (sqlite3_prepare_v3(Banco, Sql, -1, SQLITE_PREPARE_PERSISTENT, &Bruta, nullptr) != SQLITE_OK)
            Falhar(Banco);
        Guardada.reset(Bruta);
    }
    sqlite3_clear_bindings(Guardada.get());
    return Guardada.get();
}

// Solta a instrução ao sair (mesmo numa falha), para ela não segurar o arquivo entre as operações.
class TUsoInstrucao {
public:
    explicit TUsoInstrucao(sqlite3_stmt* Instrucao) : FInstrucao(Instrucao) {}
    TUsoInstrucao(const TUsoInstrucao&) = delete;
    TUsoInstrucao& operator=(const TUsoInstrucao&) = delete;
    ~TUsoInstrucao() { sqlite3_reset(FInstrucao); }
    sqlite3_stmt* get() const { return FInstrucao; }

private:
    sqlite3_stmt* FInstrucao;
};

void FecharConexao() {
    InstrucaoGravar.reset();
    InstrucaoLer.reset();
    Conexao.reset();
}

void Ligar(sqlite3* Banco, sqlite3_stmt* Instrucao, const char* Parametro, const std::string& Valor) {
    const int Indice = sqlite3_bind_parameter_index(Instrucao, Parametro);
    if (Indice == 0)
        throw TErroCache{std::string("parâmetro ausente: ") + Parametro};
    if (sqlite3_bind_text64(Instrucao, Indice, Valor.data(), Valor.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK)
        Falhar(Banco);
}

// Transação de uma operação: desfeita no destrutor quando não foi confirmada.
class TTransacao {
public:
    TTransacao(sqlite3* Banco, const char* Inicio) : FBanco(Banco) { Executar(FBanco, Inicio); }
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;
    ~TTransacao() {
        if (sqlite3_get_autocommit(FBanco) == 0)
            sqlite3_exec(FBanco, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Confirmar() { Executar(FBanco, "COMMIT"); }

private:
    sqlite3* FBanco;
};

std::string DataHoraAtual() {
    if (!DataHoraFixa.empty())
        return DataHoraFixa;
    std::tm Hora{};
    if (!HoraLocal(std::time(nullptr), Hora))
        throw TErroCache{"Não foi possível obter a hora local."};
    char Texto[32] = {};
    std::strftime(Texto, sizeof Texto, "%Y-%m-%d %H:%M:%S", &Hora);
    return Texto;
}

// Roda a operação e converte qualquer falha em texto: nada escapa para quem chamou.
template <typename TOperacao> bool Proteger(std::string& Mensagem, TOperacao&& Operacao) {
    try {
        Operacao();
        return true;
    } catch (const TErroCache& Erro) {
        Mensagem = Erro.Texto;
    } catch (const std::exception& Erro) {
        Mensagem = Erro.what();
    } catch (...) {
        Mensagem = "Erro inesperado no cache.";
    }
    return false;
}

} // namespace

std::string PastaCache() {
    const std::filesystem::path Pasta =
        CaminhoDeUtf8(PastaUsuario()) / CaminhoDeUtf8(NomeAplicacao()) / "TarvelindaroConsulta";
    return Utf8DeCaminho(Pasta);
}

std::string ArquivoCache() {
    return Utf8DeCaminho(CaminhoDeUtf8(PastaCache()) / "cache_consultas.db");
}

bool InicializarCache(std::string& Mensagem) {
    Mensagem.clear();
    if (CacheInicializado && Conexao)
        return true;
    const bool Pronto = Proteger(Mensagem, [] {
        const std::filesystem::path Pasta = CaminhoDeUtf8(PastaCache());
        std::error_code Erro;
        std::filesystem::create_directories(Pasta, Erro);
        if (!std::filesystem::is_directory(Pasta, Erro))
            throw TErroCache{TextoPastaCache};
        if (!Conexao) {
            sqlite3* Bruta = nullptr;
            const int Resultado = sqlite3_open_v2(ArquivoCache().c_str(), &Bruta,
                                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            TConexao Nova(Bruta);
            if (Resultado != SQLITE_OK)
                throw TErroCache{Bruta != nullptr ? sqlite3_errmsg(Bruta) : sqlite3_errstr(Resultado)};
            // Outro processo gravando segura o arquivo por pouco tempo: esperamos um pouco em vez de falhar.
            sqlite3_busy_timeout(Bruta, EsperaOcupadoMs);
            // Com muitas páginas guardadas, ler o arquivo mapeado em memória evita uma chamada ao sistema
            // por página da árvore; um cache de páginas maior mantém os índices quentes.
            sqlite3_exec(Bruta, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
            sqlite3_exec(Bruta, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
            Conexao = std::move(Nova);
        }
        TTransacao Transacao(Conexao.get(), "BEGIN IMMEDIATE");
        Executar(Conexao.get(), SqlTabela);
        Executar(Conexao.get(), SqlIndice);
        Transacao.Confirmar();
    });
    CacheInicializado = Pronto;
    // Fechar deixa a próxima tentativa reabrir o arquivo (consertado, destravado ou apagado).
    if (!Pronto)
        FecharConexao();
    return Pronto;
}

bool GravarCache(const std::string& Tipo, const std::string& Chave, const std::string& Resposta,
                 std::string& Mensagem) {
    Mensagem.clear();
    if (!CacheInicializado && !InicializarCache(Mensagem))
        return false;
    return Proteger(Mensagem, [&] {
        sqlite3* Banco = Conexao.get();
        TTransacao Transacao(Banco, "BEGIN IMMEDIATE");
        {
            TUsoInstrucao Instrucao(Reutilizar(InstrucaoGravar, Banco, SqlGravar));
            Ligar(Banco, Instrucao.get(), ":tipo", Tipo);
            Ligar(Banco, Instrucao.get(), ":chave", Chave);
            Ligar(Banco, Instrucao.get(), ":resposta", Resposta);
            Ligar(Banco, Instrucao.get(), ":atualizado_em", DataHoraAtual());
            if (sqlite3_step(Instrucao.get()) != SQLITE_DONE)
                Falhar(Banco);
        }
        Transacao.Confirmar();
    });
}

bool LerCache(const std::string& Tipo, const std::string& Chave, std::string& Resposta) {
    Resposta.clear();
    // Nunca abre o cache por conta própria.
    if (!CacheInicializado || !Conexao)
        return false;
    std::string Lida;
    std::string Mensagem;
    const bool Leu = Proteger(Mensagem, [&] {
        sqlite3* Banco = Conexao.get();
        TTransacao Transacao(Banco, "BEGIN");
        {
            TUsoInstrucao Instrucao(Reutilizar(InstrucaoLer, Banco, SqlLer));
            Ligar(Banco, Instrucao.get(), ":tipo", Tipo);
            Ligar(Banco, Instrucao.get(), ":chave", Chave);
            const int Passo = sqlite3_step(Instrucao.get());
            if (Passo == SQLITE_ROW) {
                const auto* Texto = reinterpret_cast<const char*>(sqlite3_column_text(Instrucao.get(), 0));
                const int Tamanho = sqlite3_column_bytes(Instrucao.get(), 0);
                if (Texto != nullptr)
                    Lida.assign(Texto, static_cast<std::size_t>(Tamanho));
            } else if (Passo != SQLITE_DONE) {
                Falhar(Banco);
            }
        }
        Transacao.Confirmar();
    });
    if (!Leu || Lida.empty())
        return false;
    Resposta = std::move(Lida);
    return true;
}

bool LimparCache(std::string& Mensagem) {
    Mensagem.clear();
    if (!CacheInicializado && !InicializarCache(Mensagem))
        return false;
    return Proteger(Mensagem, [] {
        sqlite3* Banco = Conexao.get();
        TTransacao Transacao(Banco, "BEGIN IMMEDIATE");
        Executar(Banco, SqlLimpar);
        Transacao.Confirmar();
    });
}

void FinalizarCache() {
    FecharConexao();
    CacheInicializado = false;
}

void DefinirEsperaOcupadoParaTestes(int Milissegundos) {
    EsperaOcupadoMs = Milissegundos > 0 ? Milissegundos : EsperaOcupadoCacheMs;
    if (Conexao)
        sqlite3_busy_timeout(Conexao.get(), EsperaOcupadoMs);
}

void DefinirDataHoraCacheParaTestes(const std::string& DataHora) {
    DataHoraFixa = DataHora;
}
