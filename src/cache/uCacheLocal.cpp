#include "cache/uCacheLocal.h"

#include "app/uDominio.h"
#include "config/uConfiguracoes.h"
#include "config/uPlataforma.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

bool CacheInicializado = false;

namespace {

// Versão 1: a tabela das páginas e seu índice, exatamente como sempre foram.
constexpr const char* SqlTabela =
    "CREATE TABLE IF NOT EXISTS consultas_cache (id INTEGER PRIMARY KEY AUTOINCREMENT, tipo TEXT NOT NULL, "
    "chave TEXT NOT NULL, resposta TEXT NOT NULL, atualizado_em TEXT NOT NULL, UNIQUE(tipo, chave))";
constexpr const char* SqlIndice = "CREATE INDEX IF NOT EXISTS idx_cache_tipo ON consultas_cache(tipo)";

// Versão 2. A tabela das páginas fica como está, para que um programa da versão anterior aberto ao mesmo
// tempo continue lendo e gravando nela; o tamanho e o último uso de cada página ficam ao lado, mantidos
// por gatilhos que valem também para as gravações desse outro programa.
constexpr const char* SqlEsquema2[] = {
    "CREATE TABLE IF NOT EXISTS uso_paginas (tipo TEXT NOT NULL, chave TEXT NOT NULL, bytes INTEGER NOT "
    "NULL, "
    "usado_em INTEGER NOT NULL, PRIMARY KEY(tipo, chave)) WITHOUT ROWID",
    "CREATE INDEX IF NOT EXISTS idx_uso_paginas ON uso_paginas(usado_em)",
    // Apaga e insere (em vez de REPLACE, que apaga sem disparar gatilhos): o total abaixo fica certo.
    "CREATE TRIGGER IF NOT EXISTS trg_pagina_gravada AFTER INSERT ON consultas_cache BEGIN "
    "DELETE FROM uso_paginas WHERE tipo = NEW.tipo AND chave = NEW.chave; "
    "INSERT INTO uso_paginas (tipo, chave, bytes, usado_em) VALUES (NEW.tipo, NEW.chave, "
    "length(CAST(NEW.resposta AS BLOB)), CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)); END",
    "CREATE TRIGGER IF NOT EXISTS trg_pagina_apagada AFTER DELETE ON consultas_cache BEGIN "
    "DELETE FROM uso_paginas WHERE tipo = OLD.tipo AND chave = OLD.chave; END",
    // As colunas pequenas vêm antes da resposta: lê-las não passa pelas páginas de estouro.
    "CREATE TABLE IF NOT EXISTS respostas_cache (operacao TEXT NOT NULL, codigo TEXT NOT NULL, "
    "uf TEXT NOT NULL, regime TEXT NOT NULL, mes TEXT NOT NULL, periodo TEXT NOT NULL, "
    "guardado_em INTEGER NOT NULL, usado_em INTEGER NOT NULL, bytes INTEGER NOT NULL, resposta BLOB NOT "
    "NULL, "
    "UNIQUE(operacao, codigo, uf, regime, mes, periodo))",
    "CREATE INDEX IF NOT EXISTS idx_respostas_uso ON respostas_cache(usado_em)",
    // O total guardado numa linha, mantido pelos gatilhos: conferir o limite a cada gravação não soma a
    // tabela inteira (com um milhão de páginas, somar custava mais que a gravação).
    "CREATE TABLE IF NOT EXISTS tamanho_cache (id INTEGER PRIMARY KEY CHECK (id = 1), bytes INTEGER NOT "
    "NULL)",
    "INSERT OR IGNORE INTO tamanho_cache (id, bytes) VALUES (1, 0)",
    "CREATE TRIGGER IF NOT EXISTS trg_uso_pagina_mais AFTER INSERT ON uso_paginas BEGIN "
    "UPDATE tamanho_cache SET bytes = bytes + NEW.bytes WHERE id = 1; END",
    "CREATE TRIGGER IF NOT EXISTS trg_uso_pagina_menos AFTER DELETE ON uso_paginas BEGIN "
    "UPDATE tamanho_cache SET bytes = bytes - OLD.bytes WHERE id = 1; END",
    "CREATE TRIGGER IF NOT EXISTS trg_uso_pagina_troca AFTER UPDATE OF bytes ON uso_paginas BEGIN "
    "UPDATE tamanho_cache SET bytes = bytes + NEW.bytes - OLD.bytes WHERE id = 1; END",
    "CREATE TRIGGER IF NOT EXISTS trg_resposta_mais AFTER INSERT ON respostas_cache BEGIN "
    "UPDATE tamanho_cache SET bytes = bytes + NEW.bytes WHERE id = 1; END",
    "CREATE TRIGGER IF NOT EXISTS trg_resposta_menos AFTER DELETE ON respostas_cache BEGIN "
    "UPDATE tamanho_cache SET bytes = bytes - OLD.bytes WHERE id = 1; END",
};
// Páginas guardadas pela versão 1 entram na conta com o tamanho que têm.
constexpr const char* SqlMigrarPaginas =
    "INSERT INTO uso_paginas (tipo, chave, bytes, usado_em) "
    "SELECT tipo, chave, length(CAST(resposta AS BLOB)), :agora FROM consultas_cache WHERE true "
    "ON CONFLICT(tipo, chave) DO NOTHING";

constexpr const char* SqlGravar =
    "INSERT OR REPLACE INTO consultas_cache (tipo, chave, resposta, atualizado_em) "
    "VALUES (:tipo, :chave, :resposta, :atualizado_em)";
constexpr const char* SqlUsoPagina =
    "UPDATE uso_paginas SET usado_em = :agora WHERE tipo = :tipo AND chave = :chave";
constexpr const char* SqlLer =
    "SELECT resposta FROM consultas_cache WHERE tipo = :tipo AND chave = :chave LIMIT 1";
constexpr const char* SqlLerComData =
    "SELECT resposta, atualizado_em FROM consultas_cache WHERE tipo = :tipo AND chave = :chave LIMIT 1";
constexpr const char* SqlTocarPagina =
    "UPDATE uso_paginas SET usado_em = :agora WHERE tipo = :tipo AND chave = :chave";
constexpr const char* SqlLimpar = "DELETE FROM consultas_cache";

constexpr const char* SqlTirarChave =
    "DELETE FROM respostas_cache WHERE operacao = :operacao AND codigo = :codigo AND uf = :uf AND "
    "regime = :regime AND mes = :mes AND periodo = :periodo";
constexpr const char* SqlGravarResposta =
    "INSERT INTO respostas_cache (operacao, codigo, uf, regime, mes, periodo, guardado_em, "
    "usado_em, bytes, resposta) VALUES (:operacao, :codigo, :uf, :regime, :mes, :periodo, :agora_s, :agora, "
    ":bytes, :resposta)";
constexpr const char* SqlLerResposta =
    "SELECT resposta, guardado_em, usado_em, rowid FROM respostas_cache WHERE operacao = :operacao AND "
    "codigo = :codigo AND uf = :uf AND regime = :regime AND mes = :mes AND periodo = :periodo";
constexpr const char* SqlTocarResposta = "UPDATE respostas_cache SET usado_em = :agora WHERE rowid = :id";

constexpr const char* SqlTamanho = "SELECT bytes FROM tamanho_cache WHERE id = 1";
// A mais antiga de cada lado, pelo índice de uso (empates numa ordem fixa).
constexpr const char* SqlPaginaMaisAntiga =
    "SELECT tipo, chave, usado_em FROM uso_paginas ORDER BY usado_em, tipo, chave LIMIT 1";
constexpr const char* SqlRespostaMaisAntiga =
    "SELECT rowid, usado_em FROM respostas_cache ORDER BY usado_em, rowid LIMIT 1";
constexpr const char* SqlTirarPagina = "DELETE FROM consultas_cache WHERE tipo = :tipo AND chave = :chave";
constexpr const char* SqlTirarUsoPagina = "DELETE FROM uso_paginas WHERE tipo = :tipo AND chave = :chave";
constexpr const char* SqlTirarResposta = "DELETE FROM respostas_cache WHERE rowid = :id";

constexpr const char* TextoPastaCache = "Não foi possível criar a pasta do cache.";

// Uma resposta cujo uso gravado tem menos de um minuto não é anotada de novo.
constexpr int64_t IntervaloUsoMs = 60000;
// Usos anotados à espera da próxima gravação, no máximo este tanto (além disso, perde-se só a dica).
constexpr std::size_t MaximoUsosPendentes = 10000;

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
std::map<const char*, TInstrucao> Instrucoes;
int EsperaOcupadoMs = EsperaOcupadoCacheMs;
std::string DataHoraFixa;
int64_t RelogioFixoMs = 0;
uint64_t LimiteParaTestes = 0;
std::string PastaParaTestes;
TPreferenciasCache Preferencias;

[[noreturn]] void Falhar(sqlite3* Banco) {
    throw TErroCache{sqlite3_errmsg(Banco)};
}

void Executar(sqlite3* Banco, const char* Sql) {
    if (sqlite3_exec(Banco, Sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Falhar(Banco);
}

// Solta a instrução ao sair (mesmo numa falha), para ela não segurar o arquivo entre as operações.
class TUsoInstrucao {
public:
    TUsoInstrucao(sqlite3* Banco, const char* Sql) : FBanco(Banco) {
        TInstrucao& Guardada = Instrucoes[Sql];
        if (!Guardada) {
            sqlite3_stmt* Bruta = nullptr;
            if (sqlite3_prepare_v3(Banco, Sql, -1, SQLITE_PREPARE_PERSISTENT, &Bruta, nullptr) != SQLITE_OK)
                Falhar(Banco);
            Guardada.reset(Bruta);
        }
        FInstrucao = Guardada.get();
        sqlite3_clear_bindings(FInstrucao);
    }
    TUsoInstrucao(const TUsoInstrucao&) = delete;
    TUsoInstrucao& operator=(const TUsoInstrucao&) = delete;
    ~TUsoInstrucao() { sqlite3_reset(FInstrucao); }
    sqlite3_stmt* get() const { return FInstrucao; }

    int Indice(const char* Parametro) const {
        const int Indice = sqlite3_bind_parameter_index(FInstrucao, Parametro);
        if (Indice == 0)
            throw TErroCache{std::string("parâmetro ausente: ") + Parametro};
        return Indice;
    }
    void Ligar(const char* Parametro, const std::string& Valor) {
        if (sqlite3_bind_text64(FInstrucao, Indice(Parametro), Valor.data(), Valor.size(), SQLITE_TRANSIENT,
                                SQLITE_UTF8) != SQLITE_OK)
            Falhar(FBanco);
    }
    void LigarBytes(const char* Parametro, const std::string& Valor) {
        if (sqlite3_bind_blob64(FInstrucao, Indice(Parametro), Valor.data(), Valor.size(),
                                SQLITE_TRANSIENT) != SQLITE_OK)
            Falhar(FBanco);
    }
    void LigarInteiro(const char* Parametro, int64_t Valor) {
        if (sqlite3_bind_int64(FInstrucao, Indice(Parametro), Valor) != SQLITE_OK)
            Falhar(FBanco);
    }
    // Um passo: verdadeiro com uma linha, falso no fim; erro lança.
    bool Passo() {
        const int Resultado = sqlite3_step(FInstrucao);
        if (Resultado == SQLITE_ROW)
            return true;
        if (Resultado != SQLITE_DONE)
            Falhar(FBanco);
        return false;
    }
    std::string Texto(int Coluna) const {
        const auto* Dados = static_cast<const char*>(sqlite3_column_blob(FInstrucao, Coluna));
        const int Tamanho = sqlite3_column_bytes(FInstrucao, Coluna);
        return Dados != nullptr ? std::string(Dados, static_cast<std::size_t>(Tamanho)) : std::string();
    }
    int64_t Inteiro(int Coluna) const { return sqlite3_column_int64(FInstrucao, Coluna); }

private:
    sqlite3* FBanco;
    sqlite3_stmt* FInstrucao = nullptr;
};

void FecharConexao() {
    Instrucoes.clear();
    Conexao.reset();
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

int64_t AgoraMs() {
    if (RelogioFixoMs != 0)
        return RelogioFixoMs;
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Hora local de um instante, no formato de atualizado_em.
std::string DataHoraLocal(std::time_t Instante) {
    std::tm Hora{};
    if (!HoraLocal(Instante, Hora))
        throw TErroCache{"Não foi possível obter a hora local."};
    char Texto[32] = {};
    std::strftime(Texto, sizeof Texto, "%Y-%m-%d %H:%M:%S", &Hora);
    return Texto;
}

std::string DataHoraAtual() {
    if (!DataHoraFixa.empty())
        return DataHoraFixa;
    return DataHoraLocal(static_cast<std::time_t>(AgoraMs() / 1000));
}

uint64_t LimiteEmUso() {
    if (LimiteParaTestes != 0)
        return LimiteParaTestes;
    return static_cast<uint64_t>(Preferencias.LimiteMB) * 1024u * 1024u;
}

uint64_t Tamanho(sqlite3* Banco) {
    TUsoInstrucao Instrucao(Banco, SqlTamanho);
    return Instrucao.Passo() ? static_cast<uint64_t>(Instrucao.Inteiro(0)) : 0u;
}

// Acima do limite, saem as respostas usadas há mais tempo até o total caber, na transação de quem gravou.
void AplicarLimite(sqlite3* Banco) {
    const uint64_t Limite = LimiteEmUso();
    while (Tamanho(Banco) > Limite) {
        std::string Tipo, Chave;
        int64_t UsoPagina = 0, UsoResposta = 0, Linha = 0;
        bool TemPagina = false, TemResposta = false;
        {
            TUsoInstrucao Instrucao(Banco, SqlPaginaMaisAntiga);
            if ((TemPagina = Instrucao.Passo())) {
                Tipo = Instrucao.Texto(0);
                Chave = Instrucao.Texto(1);
                UsoPagina = Instrucao.Inteiro(2);
            }
        }
        {
            TUsoInstrucao Instrucao(Banco, SqlRespostaMaisAntiga);
            if ((TemResposta = Instrucao.Passo())) {
                Linha = Instrucao.Inteiro(0);
                UsoResposta = Instrucao.Inteiro(1);
            }
        }
        if (!TemPagina && !TemResposta)
            return;
        if (TemPagina && (!TemResposta || UsoPagina <= UsoResposta)) {
            for (const char* Sql : {SqlTirarPagina, SqlTirarUsoPagina}) {
                TUsoInstrucao Instrucao(Banco, Sql);
                Instrucao.Ligar(":tipo", Tipo);
                Instrucao.Ligar(":chave", Chave);
                Instrucao.Passo();
            }
        } else {
            TUsoInstrucao Instrucao(Banco, SqlTirarResposta);
            Instrucao.LigarInteiro(":id", Linha);
            Instrucao.Passo();
        }
    }
}

// Leituras não escrevem no arquivo: a hora de uso fica anotada aqui e vai junto com a próxima gravação,
// antes de o limite ser aplicado. Uma leitura a mais (o uso de cada página) custava um quarto da leitura
// num cache de um milhão de páginas.
std::map<std::pair<std::string, std::string>, int64_t> UsosPaginas;
std::map<int64_t, int64_t> UsosRespostas;

void AnotarUsoPagina(const std::string& Tipo, const std::string& Chave) {
    if (UsosPaginas.size() < MaximoUsosPendentes)
        UsosPaginas[{Tipo, Chave}] = AgoraMs();
}

void AnotarUsoResposta(int64_t Linha) {
    if (UsosRespostas.size() < MaximoUsosPendentes)
        UsosRespostas[Linha] = AgoraMs();
}

// Dentro da transação de uma gravação.
void GravarUsos(sqlite3* Banco) {
    for (const auto& [Chave, Quando] : UsosPaginas) {
        TUsoInstrucao Instrucao(Banco, SqlTocarPagina);
        Instrucao.LigarInteiro(":agora", Quando);
        Instrucao.Ligar(":tipo", Chave.first);
        Instrucao.Ligar(":chave", Chave.second);
        Instrucao.Passo();
    }
    for (const auto& [Linha, Quando] : UsosRespostas) {
        TUsoInstrucao Instrucao(Banco, SqlTocarResposta);
        Instrucao.LigarInteiro(":agora", Quando);
        Instrucao.LigarInteiro(":id", Linha);
        Instrucao.Passo();
    }
}

void EsquecerUsos() {
    UsosPaginas.clear();
    UsosRespostas.clear();
}

void LigarChave(TUsoInstrucao& Instrucao, const TChaveResposta& Chave) {
    Instrucao.Ligar(":operacao", Chave.Operacao);
    Instrucao.Ligar(":codigo", Chave.Codigo);
    Instrucao.Ligar(":uf", Chave.Estado);
    Instrucao.Ligar(":regime", Chave.Regime);
    Instrucao.Ligar(":mes", Chave.Mes);
    Instrucao.Ligar(":periodo", Chave.Periodo);
}

// Cria o que falta e migra um arquivo de versão anterior no lugar, tudo numa transação.
void PrepararEsquema(sqlite3* Banco) {
    TTransacao Transacao(Banco, "BEGIN IMMEDIATE");
    Executar(Banco, SqlTabela);
    Executar(Banco, SqlIndice);
    int64_t Versao = 0;
    {
        TUsoInstrucao Instrucao(Banco, "PRAGMA user_version");
        if (Instrucao.Passo())
            Versao = Instrucao.Inteiro(0);
    }
    for (const char* Sql : SqlEsquema2)
        Executar(Banco, Sql);
    if (Versao < VersaoEsquemaCache) {
        {
            TUsoInstrucao Instrucao(Banco, SqlMigrarPaginas);
            Instrucao.LigarInteiro(":agora", AgoraMs());
            Instrucao.Passo();
        }
        Executar(Banco, ("PRAGMA user_version = " + std::to_string(VersaoEsquemaCache)).c_str());
    }
    // Uma versão mais nova (de um programa mais novo) fica como está: usamos só o que conhecemos.
    Transacao.Confirmar();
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

bool RespostaBemFormada(const TChaveResposta& Chave, const std::string& Resposta) {
    if (Chave.Operacao.empty() || Resposta.empty())
        return false;
    if (Chave.Operacao == OperacaoFoto)
        return true;
    try {
        // Uma recusa do serviço ("success" falso) não é resposta: guardada, apagaria a boa de antes.
        const TJson Json = TJson::parse(Resposta);
        if (!Json.is_object())
            return false;
        const auto Sucesso = Json.find("success");
        return Sucesso == Json.end() || !Sucesso->is_boolean() || Sucesso->get<bool>();
    } catch (...) {
        return false;
    }
}

} // namespace

std::string PastaCache() {
    if (!PastaParaTestes.empty())
        return PastaParaTestes;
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
        Preferencias = CarregarPreferenciasCache();
        if (!Conexao) {
            sqlite3* Bruta = nullptr;
            const int Resultado = sqlite3_open_v2(ArquivoCache().c_str(), &Bruta,
                                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            TConexao Nova(Bruta);
            if (Resultado != SQLITE_OK)
                throw TErroCache{Bruta != nullptr ? sqlite3_errmsg(Bruta) : sqlite3_errstr(Resultado)};
            // Outro processo gravando segura o arquivo por pouco tempo: esperamos um pouco em vez de falhar.
            sqlite3_busy_timeout(Bruta, EsperaOcupadoMs);
            // Com o diário WAL, quem lê não espera por quem grava, e dois programas abertos gravam um depois
            // do outro sem perder nada. Num disco que não o aceita (pasta de rede), segue o diário comum.
            sqlite3_exec(Bruta, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            sqlite3_exec(Bruta, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
            // Com muitas páginas guardadas, ler o arquivo mapeado em memória evita uma chamada ao sistema
            // por página da árvore; um cache de páginas maior mantém os índices quentes.
            sqlite3_exec(Bruta, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
            sqlite3_exec(Bruta, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
            Conexao = std::move(Nova);
        }
        PrepararEsquema(Conexao.get());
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
        GravarUsos(Banco);
        {
            TUsoInstrucao Instrucao(Banco, SqlGravar);
            Instrucao.Ligar(":tipo", Tipo);
            Instrucao.Ligar(":chave", Chave);
            Instrucao.Ligar(":resposta", Resposta);
            Instrucao.Ligar(":atualizado_em", DataHoraAtual());
            Instrucao.Passo();
        }
        {
            // O gatilho já pôs a página na conta; aqui só o uso, pelo relógio do cache.
            TUsoInstrucao Instrucao(Banco, SqlUsoPagina);
            Instrucao.Ligar(":tipo", Tipo);
            Instrucao.Ligar(":chave", Chave);
            Instrucao.LigarInteiro(":agora", AgoraMs());
            Instrucao.Passo();
        }
        AplicarLimite(Banco);
        Transacao.Confirmar();
        EsquecerUsos();
    });
}

namespace {

// Leitura de uma página; com ComData, também a hora em que foi guardada.
bool LerPagina(const std::string& Tipo, const std::string& Chave, bool ComData, std::string& Resposta,
               std::string& GuardadoEm) {
    Resposta.clear();
    GuardadoEm.clear();
    // Nunca abre o cache por conta própria.
    if (!CacheInicializado || !Conexao)
        return false;
    std::string Lida, Data;
    std::string Mensagem;
    const bool Leu = Proteger(Mensagem, [&] {
        // Um SELECT sozinho já é uma leitura atômica: BEGIN/COMMIT em volta só custariam duas idas ao SQLite.
        TUsoInstrucao Instrucao(Conexao.get(), ComData ? SqlLerComData : SqlLer);
        Instrucao.Ligar(":tipo", Tipo);
        Instrucao.Ligar(":chave", Chave);
        if (Instrucao.Passo()) {
            Lida = Instrucao.Texto(0);
            if (ComData)
                Data = Instrucao.Texto(1);
        }
    });
    if (!Leu || Lida.empty())
        return false;
    AnotarUsoPagina(Tipo, Chave);
    Resposta = std::move(Lida);
    GuardadoEm = std::move(Data);
    return true;
}

} // namespace

bool LerCache(const std::string& Tipo, const std::string& Chave, std::string& Resposta,
              std::string& GuardadoEm) {
    return LerPagina(Tipo, Chave, true, Resposta, GuardadoEm);
}

bool LerCache(const std::string& Tipo, const std::string& Chave, std::string& Resposta) {
    std::string GuardadoEm;
    return LerPagina(Tipo, Chave, false, Resposta, GuardadoEm);
}

bool LimparCache(std::string& Mensagem, uint64_t& BytesLiberados) {
    Mensagem.clear();
    BytesLiberados = 0;
    if (!CacheInicializado && !InicializarCache(Mensagem))
        return false;
    uint64_t Total = 0;
    const bool Limpou = Proteger(Mensagem, [&] {
        sqlite3* Banco = Conexao.get();
        TTransacao Transacao(Banco, "BEGIN IMMEDIATE");
        Total = Tamanho(Banco);
        Executar(Banco, SqlLimpar);
        Executar(Banco, "DELETE FROM respostas_cache");
        Executar(Banco, "DELETE FROM uso_paginas");
        Executar(Banco, "UPDATE tamanho_cache SET bytes = 0 WHERE id = 1");
        Transacao.Confirmar();
    });
    if (!Limpou)
        return false;
    EsquecerUsos();
    BytesLiberados = Total;
    // Devolve o espaço ao disco quando ninguém mais usa o arquivo; senão fica para a próxima vez.
    sqlite3* Banco = Conexao.get();
    sqlite3_busy_timeout(Banco, 0);
    sqlite3_exec(Banco, "VACUUM", nullptr, nullptr, nullptr);
    sqlite3_exec(Banco, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(Banco, EsperaOcupadoMs);
    return true;
}

bool LimparCache(std::string& Mensagem) {
    uint64_t BytesLiberados = 0;
    return LimparCache(Mensagem, BytesLiberados);
}

bool GravarResposta(const TChaveResposta& Chave, const std::string& Resposta, std::string& Mensagem) {
    Mensagem.clear();
    if (!RespostaBemFormada(Chave, Resposta)) {
        Mensagem = "Resposta inválida para o cache.";
        return false;
    }
    if (!CacheInicializado && !InicializarCache(Mensagem))
        return false;
    // Maior que o limite inteiro, ela sairia por último depois de todas as outras: não entra, e o que
    // estava guardado fica.
    if (Resposta.size() > LimiteEmUso()) {
        Mensagem = "Resposta maior que o limite do cache.";
        return false;
    }
    return Proteger(Mensagem, [&] {
        sqlite3* Banco = Conexao.get();
        TTransacao Transacao(Banco, "BEGIN IMMEDIATE");
        GravarUsos(Banco);
        {
            TUsoInstrucao Instrucao(Banco, SqlTirarChave);
            LigarChave(Instrucao, Chave);
            Instrucao.Passo();
        }
        {
            const int64_t Agora = AgoraMs();
            TUsoInstrucao Instrucao(Banco, SqlGravarResposta);
            LigarChave(Instrucao, Chave);
            Instrucao.LigarInteiro(":agora_s", Agora / 1000);
            Instrucao.LigarInteiro(":agora", Agora);
            Instrucao.LigarInteiro(":bytes", static_cast<int64_t>(Resposta.size()));
            Instrucao.LigarBytes(":resposta", Resposta);
            Instrucao.Passo();
        }
        AplicarLimite(Banco);
        Transacao.Confirmar();
        EsquecerUsos();
    });
}

namespace {

// Leitura comum: resposta, instante em que foi guardada (segundos desde 1970) e o toque de uso.
bool LerRespostaGuardada(const TChaveResposta& Chave, std::string& Resposta, int64_t& GuardadaEm) {
    Resposta.clear();
    GuardadaEm = 0;
    if (!CacheInicializado || !Conexao)
        return false;
    std::string Lida;
    int64_t Guardada = 0, UsadoEm = 0, Linha = 0;
    std::string Mensagem;
    // Um SELECT só já lê numa transação implícita: BEGIN e COMMIT em volta eram duas instruções a mais.
    const bool Leu = Proteger(Mensagem, [&] {
        TUsoInstrucao Instrucao(Conexao.get(), SqlLerResposta);
        LigarChave(Instrucao, Chave);
        if (Instrucao.Passo()) {
            Lida = Instrucao.Texto(0);
            Guardada = Instrucao.Inteiro(1);
            UsadoEm = Instrucao.Inteiro(2);
            Linha = Instrucao.Inteiro(3);
        }
    });
    if (!Leu || Lida.empty())
        return false;
    if (AgoraMs() - UsadoEm > IntervaloUsoMs)
        AnotarUsoResposta(Linha);
    Resposta = std::move(Lida);
    GuardadaEm = Guardada;
    return true;
}

} // namespace

bool LerResposta(const TChaveResposta& Chave, std::string& Resposta, std::string& GuardadoEm) {
    GuardadoEm.clear();
    int64_t Guardada = 0;
    if (!LerRespostaGuardada(Chave, Resposta, Guardada))
        return false;
    try {
        GuardadoEm = DataHoraLocal(static_cast<std::time_t>(Guardada));
    } catch (...) {
        GuardadoEm.clear();
    }
    return true;
}

bool LerRespostaValida(const TChaveResposta& Chave, int ValidadeHoras, std::string& Resposta) {
    Resposta.clear();
    if (ValidadeHoras <= 0)
        return false;
    int64_t Guardada = 0;
    std::string Lida;
    if (!LerRespostaGuardada(Chave, Lida, Guardada))
        return false;
    const int64_t Agora = AgoraMs() / 1000;
    // Guardada "no futuro" (relógio atrasado depois) não vale: pergunta-se de novo.
    if (Guardada > Agora || Agora - Guardada >= static_cast<int64_t>(ValidadeHoras) * 3600)
        return false;
    Resposta = std::move(Lida);
    return true;
}

int ValidadeCacheHoras() {
    return Preferencias.ValidadeHoras;
}

uint64_t LimiteCacheBytes() {
    return LimiteEmUso();
}

uint64_t TamanhoCacheBytes() {
    if (!CacheInicializado || !Conexao)
        return 0;
    uint64_t Total = 0;
    std::string Mensagem;
    Proteger(Mensagem, [&] { Total = Tamanho(Conexao.get()); });
    return Total;
}

void FinalizarCache() {
    // Os usos anotados vão para o arquivo antes de fechar; sem conseguir, perde-se só a dica.
    if (Conexao && CacheInicializado && (!UsosPaginas.empty() || !UsosRespostas.empty())) {
        std::string Mensagem;
        // Fechar o programa não espera por outro processo gravando.
        sqlite3_busy_timeout(Conexao.get(), 0);
        Proteger(Mensagem, [] {
            sqlite3* Banco = Conexao.get();
            TTransacao Transacao(Banco, "BEGIN IMMEDIATE");
            GravarUsos(Banco);
            Transacao.Confirmar();
        });
    }
    EsquecerUsos();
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

void DefinirRelogioCacheParaTestes(int64_t MilissegundosDesde1970) {
    RelogioFixoMs = MilissegundosDesde1970;
}

void DefinirLimiteCacheParaTestes(uint64_t Bytes) {
    LimiteParaTestes = Bytes;
}

void DefinirPastaCacheParaTestes(const std::string& Pasta) {
    PastaParaTestes = Pasta;
}
