// A maior parada da interface durante uma chamada de 2 s que o serviço deixa sem resposta, esperada pelo
// ajudante de espera; contra o piso: o mesmo temporizador num laço parado pelo mesmo tempo.

#include "ServidorTeste.h"
#include "api/uApiCliente.h"
#include "ui/comum/uEspera.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int ParadaMs = 2000;

// Roda Espera com um temporizador de 5 ms ligado e devolve o maior intervalo entre dois disparos (ms).
double MaiorIntervalo(const std::function<void()>& Espera) {
    qint64 Maior = 0;
    QElapsedTimer Relogio;
    QTimer Temporizador;
    Temporizador.setInterval(5);
    QObject::connect(&Temporizador, &QTimer::timeout, [&] {
        if (Relogio.isValid())
            Maior = std::max(Maior, Relogio.nsecsElapsed());
        Relogio.restart();
    });
    Temporizador.start();
    Relogio.start();
    Espera();
    Temporizador.stop();
    return static_cast<double>(Maior) / 1e6;
}

void BM_PisoLacoParado(benchmark::State& Estado) {
    QWidget Janela;
    Janela.show();
    double Maior = 0;
    for (auto _ : Estado) {
        Maior = MaiorIntervalo([] {
            QEventLoop Laco;
            QTimer::singleShot(ParadaMs, &Laco, &QEventLoop::quit);
            Laco.exec(QEventLoop::ExcludeUserInputEvents);
        });
        Estado.SetIterationTime(Maior / 1000.0);
    }
}

void BM_ParadaDaInterfaceNaEspera(benchmark::State& Estado) {
    TServidorTeste Servidor;
    auto Calado = TRespostaRoteirizada::Json(200, "{}");
    Calado.Modo = TRespostaRoteirizada::TModo::Parar;
    Servidor.Roteirizar("/api/desktop/insumos.php", Calado);
    DefinirEnderecoServicoParaTestes(Servidor.Endereco());
    DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
    DefinirTempoParaTestes(ParadaMs);
    Sessao.Token = std::string(64, 'a');
    QWidget Janela;
    Janela.show();
    double Maior = 0;
    for (auto _ : Estado) {
        Maior = MaiorIntervalo([&] {
            EsperarChamada(&Janela, [] {
                TJson Json;
                std::string Mensagem;
                return ConsultarInsumos("cimento", "SP", "TODOS", "", 1, 20, Json, Mensagem, false);
            });
        });
        Estado.SetIterationTime(Maior / 1000.0);
    }
    DefinirTempoParaTestes(0);
}

} // namespace

BENCHMARK(BM_PisoLacoParado)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParadaDaInterfaceNaEspera)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
