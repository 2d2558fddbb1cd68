// Uma consulta de página respondida pelo cache, de ponta a ponta na janela principal real (offscreen),
// para 20, 50 e 100 linhas, dividida em leitura do cache, análise do JSON, textos das linhas e
// preenchimento da grade. Piso: um SELECT cru do SQLite da mesma linha, uma análise crua e um
// preenchimento cru da grade com os mesmos textos.

#include "DialogosRoteirizados.h"
#include "ServidorTeste.h"
#include "api/uApiCliente.h"
#include "cache/uCacheLocal.h"
#include "config/uConfiguracoes.h"
#include "regras/uRegrasPrincipal.h"
#include "ui/principal/uPrincipal.h"

#include <QLineEdit>
#include <QTableWidget>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

// Times a page of results that the main window reads from its cache. TAmbiente keeps a scripted
// server and one window per page size; Janela fills the cache through a real search the first time
// a size is asked for, and ChaveDe then derives the cache key from that window. The part
// benchmarks time the stages one by one, and TPisoPagina reads the same row with plain SQLite. The
// two benchmarks that query through the window compare the server's request count before and
// after, which shows whether a page came from the network.
std::string PaginaJson(int Linhas) {
    TJson Resposta = TJson::object();
    Resposta["pagina"] = 1;
    Resposta["total_paginas"] = 40;
    // Agrees with the 40 pages declared above: 50 rows a page gives 2000 results.
    Resposta["total_resultados"] = 40 * Linhas;
    TJson Dados = TJson::array();
    for (int I = 0; I < Linhas; ++I) {
        TJson L = TJson::object();
        L["codigo"] = std::to_string(10000 + I);
        L["nome"] = "CIMENTO PORTLAND COMPOSTO CP II-32, SACO 50 KG, ITEM " + std::to_string(I);
        L["unidade"] = "KG";
        L["tipo"] = "MATERIAL";
        L["preco_desonerado"] = 0.71 + I;
        L["preco_naodesonerado"] = 0.74 + I;
        L["preco_semencargos"] = 0.69 + I;
        L["data_referencia"] = "2026-11-01";
        Dados.push_back(L);
    }
    Resposta["dados"] = Dados;
    return Resposta.dump();
}

struct TAmbiente {
    std::unique_ptr<TServidorTeste> Servidor;
    std::map<int, std::unique_ptr<TfrmPrincipal>> Janelas;

    TAmbiente() {
        namespace fs = std::filesystem;
        const fs::path Pasta = fs::temp_directory_path() / "tarvelindaro-bench-pagina";
        // Whatever an earlier run left in this folder is removed before the variable points to it,
        // so that old settings are not picked up.
        fs::remove_all(Pasta);
        setenv("XDG_CONFIG_HOME", Pasta.c_str(), 1);
        Servidor = std::make_unique<TServidorTeste>();
        DefinirEnderecoServicoParaTestes(Servidor->Endereco());
        DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
        Sessao.Token = std::string(64, 'a');
        Sessao.Email = "bench@tarvelindaro.com.br";
        TDialogosRoteirizados::Instalar();
        Servidor->Roteirizar(
            "/api/desktop/referencias.php",
            TRespostaRoteirizada::Json(200, R"({"success":true,"referencias":["2026-11-01"]})"));
    }

    // Uma janela por tamanho de página, com a página 1 de "cimento" já guardada no cache.
    TfrmPrincipal& Janela(int Linhas) {
        auto& J = Janelas[Linhas];
        // operator[] creates a null pointer for a size not seen before, and J refers to that map
        // slot, so the new window is stored in place. Later calls with the same size skip the
        // setup.
        if (!J) {
            TConfiguracoes Config;
            Config.ResultadosPorPagina = Linhas;
            Config.CarregarInsumosAoIniciar = false;
            // The settings must be saved before the window is constructed, because nothing here
            // hands it the page size directly.
            SalvarConfiguracoes(Config);
            Servidor->Roteirizar("/api/desktop/insumos.php",
                                 TRespostaRoteirizada::Json(200, PaginaJson(Linhas)));
            J = std::make_unique<TfrmPrincipal>();
            J->edPesquisa->setText(QStringLiteral("cimento"));
            // The click has to come while the scripted page is still in place, since
            // LimparRoteiros removes the script right after it.
            J->btnPesquisarClick();
            Servidor->LimparRoteiros();
        }
        return *J;
    }
};

TAmbiente& Ambiente() {
    // The object is never deleted, so its windows are not torn down by static destructors at exit,
    // when the QApplication may already be gone.
    static TAmbiente* A = new TAmbiente();
    return *A;
}

// The key depends on the query, the reference date and the page size held by the window, so it
// must be taken after Janela has run the search.
std::string ChaveDe(TfrmPrincipal& J) {
    return ChaveCache(J.ConsultaInsumos(), J.DataReferenciaSelecionada(), J.Config().ResultadosPorPagina);
}

void BM_PaginaCacheJanela(benchmark::State& Estado) {
    auto& J = Ambiente().Janela(static_cast<int>(Estado.range(0)));
    // Counted after Janela has filled the cache, so the request made by that setup is left out and
    // one more request is enough to fail the benchmark.
    const auto Antes = Ambiente().Servidor->Requisicoes().size();
    for (auto _ : Estado)
        J.ConsultarPaginaInsumos();
    if (Ambiente().Servidor->Requisicoes().size() != Antes)
        Estado.SkipWithError("a página não veio do cache");
}

void BM_Parte1_LerCache(benchmark::State& Estado) {
    auto& J = Ambiente().Janela(static_cast<int>(Estado.range(0)));
    const std::string Chave = ChaveDe(J);
    std::string Resposta;
    for (auto _ : Estado)
        benchmark::DoNotOptimize(LerCache("INSUMO", Chave, Resposta));
}

void BM_Parte2_AnalisarJson(benchmark::State& Estado) {
    const std::string Texto = PaginaJson(static_cast<int>(Estado.range(0)));
    for (auto _ : Estado) {
        // The last argument turns exceptions off: malformed text gives a discarded value instead
        // of throwing.
        TJson J = TJson::parse(Texto, nullptr, false);
        benchmark::DoNotOptimize(J);
    }
}

void BM_Parte3_TextosLinhas(benchmark::State& Estado) {
    const TJson Pagina = TJson::parse(PaginaJson(static_cast<int>(Estado.range(0))));
    for (auto _ : Estado)
        for (const auto& Linha : Pagina["dados"])
            benchmark::DoNotOptimize(TextosLinha(TTipoCatalogo::Insumos, Linha, "DESONERADO"));
}

// The rows must exist before setItem, and the grid must already have enough columns. The grid owns
// each item and deletes the one it replaces, so repeated fills do not pile up memory.
void PreencherCru(QTableWidget& Grade, const std::vector<std::vector<QString>>& Textos) {
    Grade.setRowCount(static_cast<int>(Textos.size()));
    for (int L = 0; L < static_cast<int>(Textos.size()); ++L)
        for (int C = 0; C < static_cast<int>(Textos[L].size()); ++C)
            Grade.setItem(L, C, new QTableWidgetItem(Textos[L][C]));
}

// The conversion to QString is done here, ahead of the timed loops, so that those time only the
// work of the grid.
std::vector<std::vector<QString>> TextosDaPagina(int Linhas) {
    const TJson Pagina = TJson::parse(PaginaJson(Linhas));
    std::vector<std::vector<QString>> Textos;
    for (const auto& Linha : Pagina["dados"]) {
        std::vector<QString> T;
        for (const auto& S : TextosLinha(TTipoCatalogo::Insumos, Linha, "DESONERADO"))
            T.push_back(QString::fromStdString(S));
        Textos.push_back(T);
    }
    return Textos;
}

void BM_Parte4_PreencherGrade(benchmark::State& Estado) {
    auto& J = Ambiente().Janela(static_cast<int>(Estado.range(0)));
    const auto Textos = TextosDaPagina(static_cast<int>(Estado.range(0)));
    for (auto _ : Estado)
        PreencherCru(*J.grdInsumos, Textos);
}

// Piso: SELECT cru na mesma linha, análise crua e preenchimento cru de uma grade solta.
class TPisoPagina {
public:
    explicit TPisoPagina(int Linhas) : FTextos(TextosDaPagina(Linhas)), FGrade(0, 6) {
        // Asking for the window first makes sure that the search has run before the database is
        // opened, as a read-only connection would not create the file.
        FChave = ChaveDe(Ambiente().Janela(Linhas));
        sqlite3_open_v2(ArquivoCache().c_str(), &FBanco, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(FBanco,
                           "SELECT resposta FROM consultas_cache WHERE tipo = ?1 AND chave = ?2 LIMIT 1", -1,
                           &FSel, nullptr);
    }
    // Copying is disabled because the destructor releases the statement and the connection, and a
    // copy would release them a second time.
    TPisoPagina(const TPisoPagina&) = delete;
    TPisoPagina& operator=(const TPisoPagina&) = delete;
    ~TPisoPagina() {
        // The statement goes first: sqlite3_close refuses to close a connection that still has an
        // unfinalized statement.
        sqlite3_finalize(FSel);
        sqlite3_close(FBanco);
    }
    void Rodar() {
        // SQLITE_STATIC tells SQLite not to copy the text, which is valid here because the literal
        // and FChave outlive the step.
        sqlite3_bind_text(FSel, 1, "INSUMO", -1, SQLITE_STATIC);
        sqlite3_bind_text(FSel, 2, FChave.c_str(), -1, SQLITE_STATIC);
        std::string Texto;
        if (sqlite3_step(FSel) == SQLITE_ROW)
            Texto.assign(reinterpret_cast<const char*>(sqlite3_column_text(FSel, 0)),
                         static_cast<size_t>(sqlite3_column_bytes(FSel, 0)));
        // Makes the statement ready for the next pass. The pointer from sqlite3_column_text is
        // invalid after this, hence the earlier copy into Texto. With no matching row Texto stays
        // empty and the parse gives a discarded value.
        sqlite3_reset(FSel);
        TJson Json = TJson::parse(Texto, nullptr, false);
        benchmark::DoNotOptimize(Json);
        PreencherCru(FGrade, FTextos);
    }

private:
    std::vector<std::vector<QString>> FTextos;
    QTableWidget FGrade;
    std::string FChave;
    sqlite3* FBanco = nullptr;
    sqlite3_stmt* FSel = nullptr;
};

void BM_PisoPagina(benchmark::State& Estado) {
    TPisoPagina Piso(static_cast<int>(Estado.range(0)));
    for (auto _ : Estado)
        Piso.Rodar();
}

// A janela e o piso alternados na mesma volta: o ruído da máquina (outros processos, frequência) cai igual
// nos dois, e a razão vem dos tempos somados de cada um. O tempo do benchmark é o da janela.
void BM_PaginaContraPiso(benchmark::State& Estado) {
    using TRelogio = std::chrono::steady_clock;
    const int Linhas = static_cast<int>(Estado.range(0));
    auto& J = Ambiente().Janela(Linhas);
    TPisoPagina Piso(Linhas);
    const auto Antes = Ambiente().Servidor->Requisicoes().size();
    double SomaJanela = 0, SomaPiso = 0;
    for (auto _ : Estado) {
        const auto T0 = TRelogio::now();
        J.ConsultarPaginaInsumos();
        const auto T1 = TRelogio::now();
        Piso.Rodar();
        const auto T2 = TRelogio::now();
        const double Janela = std::chrono::duration<double>(T1 - T0).count();
        SomaJanela += Janela;
        SomaPiso += std::chrono::duration<double>(T2 - T1).count();
        Estado.SetIterationTime(Janela);
    }
    if (Ambiente().Servidor->Requisicoes().size() != Antes)
        Estado.SkipWithError("a página não veio do cache");
    const double N = static_cast<double>(Estado.iterations());
    // The sums are in seconds, so 0.5 s over 1000 passes is shown as 500 microseconds.
    Estado.counters["janela_us"] = SomaJanela / N * 1e6;
    Estado.counters["piso_us"] = SomaPiso / N * 1e6;
    Estado.counters["razao"] = SomaJanela / SomaPiso;
}

} // namespace

// The order of registration does not matter, because Janela prepares each page size when it is
// first needed.
BENCHMARK(BM_PisoPagina)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaginaCacheJanela)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaginaContraPiso)->Arg(20)->Arg(50)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parte1_LerCache)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parte2_AnalisarJson)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parte3_TextosLinhas)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parte4_PreencherGrade)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
