// As janelas de detalhe reais (offscreen) abrindo contra o serviço de demonstração real atrás do relé, a
// 0 ms e a 50 ms de ida e volta: idas e voltas a mais = (tempo a 50 ms − tempo sem atraso) / 50 ms. Cada
// abertura inclui a primeira ativação das abas (o histórico do insumo; a explodida e o histórico da
// composição), que antes custava uma viagem cada. E as mesmas janelas sem serviço, do que ficou guardado,
// de dois jeitos: a abertura inteira (montar, carregar e destruir) e só o carregar numa janela já montada,
// que é o que se compara com a página do cache na janela principal, também numa janela já montada: os dois
// alternados na mesma volta deste processo (e, em separado, contra bench_janelas_pagina). À parte, só as três
// tentativas que o carregar faz sem serviço, para separar o que a máquina cobra por elas do que a janela faz.

#include "DialogosRoteirizados.h"
#include "ItensDoCatalogo.h"
#include "ReleAtraso.h"
#include "ServicoDemo.h"
#include "api/uApiCliente.h"
#include "cache/uCacheLocal.h"
#include "config/uConfiguracoes.h"
#include "regras/uRegrasDetalheCache.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/comum/uEspera.h"
#include "ui/insumo/uDetalheInsumo.h"
#include "ui/orcamento/uOrcamento.h"
#include "ui/principal/uPrincipal.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using TRelogio = std::chrono::steady_clock;

struct TAmbiente {
    std::unique_ptr<TServicoDemo> Servico;
    std::map<int, std::unique_ptr<TReleAtraso>> Reles;
    std::string CodigoInsumo, CodigoComposicao, Erro;

    TAmbiente() {
        namespace fs = std::filesystem;
        const fs::path Pasta = fs::temp_directory_path() / "tarvelindaro-bench-detalhe";
        fs::remove_all(Pasta);
        setenv("XDG_CONFIG_HOME", Pasta.c_str(), 1);
        TDialogosRoteirizados::Instalar();
        Servico = std::make_unique<TServicoDemo>();
        if (!Servico->Pronto()) {
            Erro = "o servico-demo não iniciou";
            return;
        }
        DefinirCertificadosCAParaTestes(Servico->ArquivoCA());
        Apontar(0);
        std::string Mensagem, Download;
        if (!AutenticarUsuario("demo@tarvelindaro.com.br", "demo1234", Sessao.Token, Mensagem, Download)) {
            Erro = "login falhou: " + Mensagem;
            return;
        }
        TJson Json;
        if (ConsultarInsumos("cimento", "SP", "TODOS", "", 1, 20, Json, Mensagem, false) &&
            Json.contains("dados") && !Json["dados"].empty())
            CodigoInsumo = TextoDoValorJSON(Json["dados"][0]["codigo"]);
        if (ConsultarComposicoes("", "SP", "TODOS", "", 1, 20, Json, Mensagem) && Json.contains("dados") &&
            !Json["dados"].empty())
            CodigoComposicao = TextoDoValorJSON(Json["dados"][0]["codigo"]);
        if (CodigoInsumo.empty() || CodigoComposicao.empty())
            Erro = "sem insumo ou composição no catálogo";
        std::string M;
        InicializarCache(M);
    }

    TReleAtraso& Rele(int AtrasoMs) {
        auto& R = Reles[AtrasoMs];
        if (!R) {
            const std::string& E = Servico->Endereco();
            R = std::make_unique<TReleAtraso>(std::stoi(E.substr(E.rfind(':') + 1)), AtrasoMs);
        }
        return *R;
    }
    void Apontar(int AtrasoMs) {
        DefinirEnderecoServicoParaTestes("https://127.0.0.1:" + std::to_string(Rele(AtrasoMs).Porta()));
    }
};

TAmbiente& Ambiente() {
    static TAmbiente* A = new TAmbiente();
    return *A;
}

// Abre como o programa abre (montar e carregar antes de mostrar) e visita as abas; falso se falhou.
bool AbrirInsumo() {
    TfrmDetalheInsumo J(nullptr);
    J.CriarComponentes();
    J.CarregarInsumo(Ambiente().CodigoInsumo, "SP", "DESONERADO", "");
    J.pgDetalhes->setCurrentWidget(J.tabHistorico);
    return J.lblTitulo->text() != QStringLiteral("INSUMO SINAPI") && J.HistoricoCarregado();
}

bool AbrirComposicao() {
    TfrmDetalheComposicao J(nullptr);
    J.CriarComponentes();
    J.CarregarComposicao(Ambiente().CodigoComposicao, "SP", "DESONERADO", "");
    J.pgDetalhes->setCurrentWidget(J.tabExplodida);
    J.pgDetalhes->setCurrentWidget(J.tabHistorico);
    return J.lblTitulo->text() != QStringLiteral("COMPOSIÇÃO SINAPI") && J.ExplodidaCarregada() &&
           J.HistoricoCarregado();
}

// Só o carregar, numa janela montada uma vez: da chamada da carga até os dados aparecerem, com a primeira
// ativação das abas. Fora do relógio, a janela volta para a primeira aba.
class TCargaInsumo {
public:
    TCargaInsumo() { J.CriarComponentes(); }
    void Preparar() { J.pgDetalhes->setCurrentWidget(J.tabDescricao); }
    bool operator()() {
        J.CarregarInsumo(Ambiente().CodigoInsumo, "SP", "DESONERADO", "");
        J.pgDetalhes->setCurrentWidget(J.tabHistorico);
        return J.lblTitulo->text() != QStringLiteral("INSUMO SINAPI") && J.HistoricoCarregado();
    }

private:
    TfrmDetalheInsumo J{nullptr};
};

class TCargaComposicao {
public:
    TCargaComposicao() { J.CriarComponentes(); }
    void Preparar() { J.pgDetalhes->setCurrentWidget(J.tabComposicao); }
    bool operator()() {
        J.CarregarComposicao(Ambiente().CodigoComposicao, "SP", "DESONERADO", "");
        J.pgDetalhes->setCurrentWidget(J.tabExplodida);
        J.pgDetalhes->setCurrentWidget(J.tabHistorico);
        return J.lblTitulo->text() != QStringLiteral("COMPOSIÇÃO SINAPI") && J.ExplodidaCarregada() &&
               J.HistoricoCarregado();
    }

private:
    TfrmDetalheComposicao J{nullptr};
};

void FecharServico() {
    int Porta = 0;
    {
        TReleAtraso Fechado(1, 0);
        Porta = Fechado.Porta();
    }
    DefinirEnderecoServicoParaTestes("https://127.0.0.1:" + std::to_string(Porta));
}

template <typename F> void Medir(benchmark::State& Estado, F Abrir, bool SemServico) {
    auto& A = Ambiente();
    if (!A.Erro.empty()) {
        Estado.SkipWithError(A.Erro.c_str());
        return;
    }
    const int Atraso = static_cast<int>(Estado.range(0));
    A.Apontar(Atraso);
    // Uma abertura online antes: conexões aquecidas e as respostas guardadas.
    if (!Abrir()) {
        Estado.SkipWithError("a abertura falhou");
        return;
    }
    if (SemServico)
        FecharServico();
    const int Antes = A.Rele(Atraso).Conexoes();
    for (auto _ : Estado) {
        const auto Inicio = TRelogio::now();
        if (!Abrir()) {
            Estado.SkipWithError("a abertura falhou");
            break;
        }
        Estado.SetIterationTime(std::chrono::duration<double>(TRelogio::now() - Inicio).count());
    }
    Estado.counters["conexoes_por_abertura"] =
        static_cast<double>(A.Rele(Atraso).Conexoes() - Antes) / static_cast<double>(Estado.iterations());
}

// A página de 20 linhas do cache na janela principal, montada uma vez (com o serviço no ar, para a página
// ficar guardada) e consultada de novo sem ele: vem do cache, sem pedido.
TfrmPrincipal* PrincipalComPagina(std::string& Erro) {
    static std::unique_ptr<TfrmPrincipal> J;
    static std::string ErroDaMontagem;
    if (!J && ErroDaMontagem.empty()) {
        Ambiente().Apontar(0);
        TConfiguracoes Config;
        Config.ResultadosPorPagina = 20;
        Config.CarregarInsumosAoIniciar = false;
        SalvarConfiguracoes(Config);
        J = std::make_unique<TfrmPrincipal>();
        J->edPesquisa->setText(QStringLiteral("a"));
        J->btnPesquisarClick();
        if (J->grdInsumos->rowCount() != 20)
            ErroDaMontagem = "a pesquisa não deu uma página de 20 linhas";
    }
    Erro = ErroDaMontagem;
    return Erro.empty() ? J.get() : nullptr;
}

// O carregar sem serviço, do guardado. ContraPagina: alternado na mesma volta com a página do cache na
// principal, no mesmo processo; o ruído da máquina cai igual nos dois, e a razão vem dos tempos somados de
// cada um. O tempo do benchmark é sempre o da janela de detalhe.
template <typename TCarga> void MedirCarga(benchmark::State& Estado, bool ContraPagina) {
    auto& A = Ambiente();
    if (!A.Erro.empty()) {
        Estado.SkipWithError(A.Erro.c_str());
        return;
    }
    TfrmPrincipal* Principal = nullptr;
    if (ContraPagina) {
        std::string Erro;
        Principal = PrincipalComPagina(Erro);
        if (Principal == nullptr) {
            Estado.SkipWithError(Erro.c_str());
            return;
        }
    }
    A.Apontar(0);
    TCarga Carga;
    // A primeira carga online guarda as respostas; depois o serviço fecha.
    if (!Carga()) {
        Estado.SkipWithError("a carga falhou");
        return;
    }
    FecharServico();
    const int Antes = A.Rele(0).Conexoes();
    double SomaCarga = 0, SomaPagina = 0;
    for (auto _ : Estado) {
        Carga.Preparar();
        const auto T0 = TRelogio::now();
        const bool Ok = Carga();
        const auto T1 = TRelogio::now();
        if (Principal != nullptr)
            Principal->ConsultarPaginaInsumos();
        const auto T2 = TRelogio::now();
        if (!Ok) {
            Estado.SkipWithError("a carga falhou");
            break;
        }
        const double Segundos = std::chrono::duration<double>(T1 - T0).count();
        SomaCarga += Segundos;
        SomaPagina += std::chrono::duration<double>(T2 - T1).count();
        Estado.SetIterationTime(Segundos);
    }
    if (Principal == nullptr)
        return;
    if (A.Rele(0).Conexoes() != Antes || Principal->grdInsumos->rowCount() != 20) {
        Estado.SkipWithError("a página não veio do cache");
        return;
    }
    const double N = static_cast<double>(Estado.iterations());
    Estado.counters["carga_us"] = SomaCarga / N * 1e6;
    Estado.counters["pagina_us"] = SomaPagina / N * 1e6;
    Estado.counters["razao"] = SomaCarga / SomaPagina;
}

void BM_JanelaInsumo(benchmark::State& Estado) {
    Medir(Estado, AbrirInsumo, false);
}
void BM_JanelaComposicao(benchmark::State& Estado) {
    Medir(Estado, AbrirComposicao, false);
}
void BM_JanelaInsumoSemConexao(benchmark::State& Estado) {
    Medir(Estado, AbrirInsumo, true);
}
void BM_JanelaComposicaoSemConexao(benchmark::State& Estado) {
    Medir(Estado, AbrirComposicao, true);
}

void BM_CarregarInsumoSemConexao(benchmark::State& Estado) {
    MedirCarga<TCargaInsumo>(Estado, false);
}
void BM_CarregarComposicaoSemConexao(benchmark::State& Estado) {
    MedirCarga<TCargaComposicao>(Estado, false);
}

// Só as três tentativas da janela do insumo sem serviço (a espera junta, sem ler o cache nem mexer na tela):
// o que a máquina cobra para saber que o serviço está fora, dentro do carregar medido acima.
void BM_TentativasSemConexao(benchmark::State& Estado) {
    auto& A = Ambiente();
    if (!A.Erro.empty()) {
        Estado.SkipWithError(A.Erro.c_str());
        return;
    }
    FecharServico();
    QWidget Janela;
    const std::string Codigo = A.CodigoInsumo;
    for (auto _ : Estado) {
        TRespostaDetalhe Insumo, Foto, Historico;
        const auto Inicio = TRelogio::now();
        EsperarJuntas(&Janela, {
                                   [&] {
                                       ExecutarConsulta(Insumo, [&](TJson& Json, std::string& Mensagem) {
                                           return ConsultarInsumo(Codigo, "SP", "", Json, Mensagem);
                                       });
                                   },
                                   [&] { ExecutarFoto(Foto, Codigo); },
                                   [&] {
                                       ExecutarConsulta(Historico, [&](TJson& Json, std::string& Mensagem) {
                                           return ConsultarHistorico(Codigo, "SP", "insumo", "6m", Json,
                                                                     Mensagem);
                                       });
                                   },
                               });
        Estado.SetIterationTime(std::chrono::duration<double>(TRelogio::now() - Inicio).count());
        if (!Insumo.SemConexao || !Foto.SemConexao || !Historico.SemConexao) {
            Estado.SkipWithError("uma tentativa não falhou por conexão");
            break;
        }
    }
}

void BM_InsumoContraPagina(benchmark::State& Estado) {
    MedirCarga<TCargaInsumo>(Estado, true);
}
void BM_ComposicaoContraPagina(benchmark::State& Estado) {
    MedirCarga<TCargaComposicao>(Estado, true);
}

void Atrasos(benchmark::internal::Benchmark* B) {
    B->ArgName("atraso")->Arg(0)->Arg(25)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Preço de 200 itens que já foram consultados na mesma base (guardados e ainda válidos), numa janela de
// orçamento nova, pela linha de 50 ms: conta os pedidos que chegam a sair para o serviço.
void BM_PrecosGuardados200(benchmark::State& Estado) {
    auto& A = Ambiente();
    if (!A.Erro.empty()) {
        Estado.SkipWithError(A.Erro.c_str());
        return;
    }
    A.Apontar(25);
    std::string Mes;
    const std::vector<TItemParaOrcamento> Itens = ItensDoCatalogo(200, Mes);
    if (Itens.size() < 200 || Mes.empty()) {
        Estado.SkipWithError("o catálogo de demonstração não deu 200 itens");
        return;
    }
    TOrcamento Vazio;
    Vazio.Base = {"SP", "DESONERADO", Mes};
    std::atomic<int> Pedidos{0};
    const auto Precificar = [&] {
        TfrmOrcamento J;
        J.CriarComponentes();
        J.CarregarOrcamento(Vazio, {});
        J.DefinirConsulta(
            [&Pedidos](const std::string& Chave, const TBasePreco& Base, TJson& Json, std::string& Mensagem) {
                ++Pedidos;
                return ConsultaPrecoDaApi()(Chave, Base, Json, Mensagem);
            });
        J.AdicionarItens(Itens);
        return CalcularTotais(J.Orcamento()).SemPreco;
    };
    // A primeira vez pergunta tudo e guarda; as medidas vêm do guardado.
    Precificar();
    const int Antes = Pedidos.load();
    for (auto _ : Estado) {
        const auto Inicio = TRelogio::now();
        const int SemPreco = Precificar();
        Estado.SetIterationTime(std::chrono::duration<double>(TRelogio::now() - Inicio).count());
        benchmark::DoNotOptimize(SemPreco);
    }
    Estado.counters["pedidos_por_precificacao"] =
        static_cast<double>(Pedidos.load() - Antes) / static_cast<double>(Estado.iterations());
    Estado.counters["pedidos_na_primeira"] = static_cast<double>(Antes);
}

} // namespace

BENCHMARK(BM_PrecosGuardados200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_JanelaInsumo)->Apply(Atrasos)->Iterations(20);
BENCHMARK(BM_JanelaComposicao)->Apply(Atrasos)->Iterations(20);
BENCHMARK(BM_JanelaInsumoSemConexao)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_JanelaComposicaoSemConexao)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);

BENCHMARK(BM_CarregarInsumoSemConexao)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_CarregarComposicaoSemConexao)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_TentativasSemConexao)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_InsumoContraPagina)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_ComposicaoContraPagina)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
