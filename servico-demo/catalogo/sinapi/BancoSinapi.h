#pragma once
// Esquema do banco do catálogo importado e um invólucro mínimo das instruções SQLite.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Um mês por importação: reimportar o mesmo mês apaga e regrava só as linhas dele. Nas composições,
// mo_* é a participação da mão de obra calculada pelo Analítico e as_* é o %AS da planilha (a parte do
// custo com preços de São Paulo, atribuídos onde a UF não tinha preço coletado): um não é o outro.
inline constexpr const char* EsquemaSinapi = R"(
CREATE TABLE IF NOT EXISTS meses(mes TEXT PRIMARY KEY, arquivo TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS codigos_insumo(chave INTEGER PRIMARY KEY, codigo TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS insumos(mes TEXT NOT NULL, codigo TEXT NOT NULL, nome TEXT NOT NULL,
  nome_busca TEXT NOT NULL, unidade TEXT NOT NULL, classificacao TEXT NOT NULL, origem TEXT NOT NULL,
  PRIMARY KEY(mes, codigo)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS precos_insumo(mes TEXT NOT NULL, codigo TEXT NOT NULL, uf TEXT NOT NULL,
  desonerado REAL, nao_desonerado REAL, sem_encargos REAL, PRIMARY KEY(mes, codigo, uf)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS composicoes(mes TEXT NOT NULL, codigo INTEGER NOT NULL, nome TEXT NOT NULL,
  nome_busca TEXT NOT NULL, unidade TEXT NOT NULL, grupo TEXT NOT NULL,
  PRIMARY KEY(mes, codigo)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS precos_composicao(mes TEXT NOT NULL, codigo INTEGER NOT NULL, uf TEXT NOT NULL,
  desonerado REAL, nao_desonerado REAL, sem_encargos REAL, mo_desonerado REAL, mo_nao_desonerado REAL,
  as_desonerado REAL, as_nao_desonerado REAL, as_sem_encargos REAL,
  PRIMARY KEY(mes, codigo, uf)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS itens(mes TEXT NOT NULL, composicao INTEGER NOT NULL, ordem INTEGER NOT NULL,
  tipo TEXT NOT NULL, codigo TEXT NOT NULL, nome TEXT NOT NULL, unidade TEXT NOT NULL, coeficiente REAL NOT NULL,
  PRIMARY KEY(mes, composicao, ordem)) WITHOUT ROWID;
)";

struct TErroBanco : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void ExecutarSql(sqlite3* Db, const char* Sql) {
    char* Msg = nullptr;
    if (sqlite3_exec(Db, Sql, nullptr, nullptr, &Msg) != SQLITE_OK) {
        std::string E = Msg ? Msg : "erro desconhecido";
        sqlite3_free(Msg);
        throw TErroBanco(E);
    }
}

// Instrução preparada; os valores entram sempre como parâmetros, nunca no texto do SQL.
class TInstrucao {
public:
    TInstrucao(sqlite3* Db, const char* Sql) : FDb(Db) {
        if (sqlite3_prepare_v2(Db, Sql, -1, &FS, nullptr) != SQLITE_OK)
            throw TErroBanco(sqlite3_errmsg(Db));
    }
    ~TInstrucao() { sqlite3_finalize(FS); }
    TInstrucao(const TInstrucao&) = delete;
    TInstrucao& operator=(const TInstrucao&) = delete;

    // O SQLite conta os parâmetros a partir de 1 e as colunas do resultado a partir de 0.
    TInstrucao& Texto(int I, std::string_view V) {
        sqlite3_bind_text(FS, I, V.data(), static_cast<int>(V.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TInstrucao& Inteiro(int I, int64_t V) {
        sqlite3_bind_int64(FS, I, V);
        return *this;
    }
    TInstrucao& Real(int I, std::optional<double> V) {
        if (V)
            sqlite3_bind_double(FS, I, *V);
        else
            sqlite3_bind_null(FS, I);
        return *this;
    }
    // Verdadeiro enquanto há linha de resultado.
    bool Passo() {
        int R = sqlite3_step(FS);
        if (R == SQLITE_ROW)
            return true;
        if (R != SQLITE_DONE)
            throw TErroBanco(sqlite3_errmsg(FDb));
        return false;
    }
    void Executar() {
        Passo();
        Reiniciar();
    }
    void Reiniciar() {
        sqlite3_reset(FS);
        sqlite3_clear_bindings(FS);
    }
    std::string ColTexto(int C) const {
        const unsigned char* T = sqlite3_column_text(FS, C);
        return T ? std::string(reinterpret_cast<const char*>(T),
                               static_cast<std::size_t>(sqlite3_column_bytes(FS, C)))
                 : std::string();
    }
    int64_t ColInteiro(int C) const { return sqlite3_column_int64(FS, C); }
    std::optional<double> ColReal(int C) const {
        if (sqlite3_column_type(FS, C) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_double(FS, C);
    }

private:
    sqlite3* FDb;
    sqlite3_stmt* FS = nullptr;
};
