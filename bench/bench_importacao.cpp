// A planilha do SINAPI do tamanho de um mês real (cerca de 6 100 insumos x 27 UFs x 3 regimes, 10 600
// composições, 56 000 linhas do Analítico), no layout publicado e dentro do .zip mensal: a importação pelo
// executável real em 2 núcleos (tempo e pico de memória do processo), o piso de só ler o XML das mesmas abas
// com o leitor, e uma consulta no catálogo importado contra a mesma no inventado.

#include "LeitorXlsx.h"
#include "PlanilhaSinapi.h"
#include "ServicoDemo.h"
#include "api/uApiCliente.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr int QuantidadeInsumos = 6100, QuantidadeComposicoes = 10600;

const fs::path& PastaBench() {
    static const fs::path P = fs::temp_directory_path() / "bench-sinapi-mes-real-v2";
    return P;
}

// Nomes com um vocabulário largo, como o das descrições reais (palavras feitas de sílabas), e duas
// palavras do vocabulário dos dois catálogos, para a mesma busca achar nos dois.
std::string NomeSintetico(const char* Tipo, int N) {
    static const char* Comuns[] = {
        "AREIA",    "CIMENTO", "PORTLAND",  "BLOCO",      "CERAMICO",     "VAZADO", "CONCRETO", "ARGAMASSA",
        "TUBO",     "PVC",     "SOLDAVEL",  "ACO",        "CA-50",        "TELHA",  "FIBROCIM", "ESPESSURA",
        "MM",       "PARA",    "ALVENARIA", "VEDACAO",    "REBOCO",       "EMBOCO", "PINTURA",  "LATEX",
        "ACRILICA", "FORMA",   "MADEIRA",   "COMPENSADO", "PLASTIFICADO", "CHAPA"};
    static const char* Silabas[] = {"BA", "CO", "DI", "FE", "GU", "LA",  "MO",  "NI",  "PE",  "RU",
                                    "SA", "TO", "VI", "XE", "ZU", "CRA", "PLI", "TRO", "STE", "GRA"};
    constexpr uint32_t NC = sizeof(Comuns) / sizeof(Comuns[0]), NS = sizeof(Silabas) / sizeof(Silabas[0]);
    uint32_t X = static_cast<uint32_t>(N) * 2654435761u + 12345u;
    auto Proximo = [&] {
        X = X * 1103515245u + 12345u;
        return X >> 8;
    };
    std::string R = Tipo;
    for (int K = 0; K < 8; ++K) {
        if (K == 2 || K == 5) {
            R += std::string(" ") + Comuns[Proximo() % NC];
            continue;
        }
        R += ' ';
        for (int S = 0, Quantas = 2 + static_cast<int>(Proximo() % 3); S < Quantas; ++S)
            R += Silabas[Proximo() % NS];
    }
    return R + ", " + std::to_string(N % 97) + " X " + std::to_string(N % 53) + " CM";
}

TPlanilhaSinapi PlanilhaMesReal() {
    TPlanilhaSinapi P;
    P.MemoriaConstante = true;
    const char* Origens[] = {"C", "CR", "AS"};
    for (int I = 0; I < QuantidadeInsumos; ++I)
        P.Insumos.push_back({std::to_string(1000 + I * 7), false, NomeSintetico("INSUMO", I), "UN",
                             I % 10 == 0 ? "MÃO DE OBRA" : "MATERIAL", Origens[I % 3], 1.0 + I % 997, false,
                             I % 50 == 0});
    // 10 600 composições com 4 a 6 itens: 56 000 linhas no Analítico, contando as que abrem cada uma.
    for (int C = 0; C < QuantidadeComposicoes; ++C) {
        TComposicaoPlanilha Comp;
        Comp.Codigo = 80000 + C;
        Comp.Nome = NomeSintetico("COMPOSICAO", C);
        Comp.Unidade = "M2";
        Comp.Grupo = "GRUPO " + std::to_string(C % 40);
        Comp.Base = 10.0 + C % 313;
        const int Itens = 4 + (C % 4 == 0) + (C % 30 == 0);
        for (int K = 0; K < Itens; ++K) {
            const bool Sub = K == 0 && C % 3 == 0 && C > 0;
            Comp.Itens.push_back(
                {Sub, std::to_string(Sub ? 80000 + C - 1 : 1000 + ((C * 7 + K * 13) % QuantidadeInsumos) * 7),
                 "ITEM", "UN", 0.5 + K, false});
        }
        P.Composicoes.push_back(std::move(Comp));
    }
    return P;
}

// O .zip mensal, gerado uma vez e reaproveitado entre execuções.
const std::string& ZipMesReal() {
    static const std::string Zip = [] {
        const fs::path Arquivo = PastaBench() / "SINAPI-2025-01-formato-xlsx.zip";
        if (fs::exists(Arquivo))
            return Arquivo.string();
        fs::create_directories(PastaBench());
        const std::string Planilha = (PastaBench() / "referencia.xlsx").string();
        EscreverPlanilhaSinapi(Planilha, PlanilhaMesReal());
        std::ifstream F(Planilha, std::ios::binary);
        std::stringstream S;
        S << F.rdbuf();
        const std::string Outra = PlanilhaAcessoria((PastaBench() / "outra.xlsx").string(), "acessória");
        EscreverZipMensal(Arquivo.string(), {{EmCp850("SINAPI_Família_e_Coeficiente_2025_01.xlsx"), Outra},
                                             {EmCp850("SINAPI_Referência_2025_01.xlsx"), S.str()},
                                             {"SINAPI_Mão_de_Obra_2025_01.xlsx", Outra},
                                             {EmCp850("SINAPI_Manutenções_2025_01.xlsx"), Outra}});
        fs::remove(Planilha);
        fs::remove(PastaBench() / "outra.xlsx");
        return Arquivo.string();
    }();
    return Zip;
}

struct TResultadoImportacao {
    bool Ok = false;
    double Segundos = 0;
    long PicoKiB = 0;
};

// O serviço importa o zip numa pasta de estado nova, preso a 2 núcleos.
TResultadoImportacao Importar(const fs::path& Estado) {
    fs::remove_all(Estado);
    const auto Inicio = std::chrono::steady_clock::now();
    const pid_t Pid = fork();
    if (Pid == 0) {
        cpu_set_t Nucleos;
        CPU_ZERO(&Nucleos);
        CPU_SET(0, &Nucleos);
        CPU_SET(1, &Nucleos);
        sched_setaffinity(0, sizeof Nucleos, &Nucleos);
        if (!freopen("/dev/null", "w", stdout))
            _exit(126);
        execl(SERVICO_DEMO, SERVICO_DEMO, "--estado", Estado.c_str(), "--importar", ZipMesReal().c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int Status = 0;
    rusage Uso{};
    wait4(Pid, &Status, 0, &Uso);
    TResultadoImportacao R;
    R.Segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - Inicio).count();
    R.Ok = WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
    R.PicoKiB = Uso.ru_maxrss;
    return R;
}

void BM_ImportarMesReal(benchmark::State& Estado) {
    ZipMesReal();
    long PicoKiB = 0;
    for (auto _ : Estado) {
        const TResultadoImportacao R = Importar(PastaBench() / "estado-medida");
        Estado.SetIterationTime(R.Segundos);
        if (!R.Ok)
            Estado.SkipWithError("a importação falhou");
        PicoKiB = std::max(PicoKiB, R.PicoKiB);
    }
    fs::remove_all(PastaBench() / "estado-medida");
    Estado.counters["pico_KiB"] = static_cast<double>(PicoKiB);
    Estado.counters["zip_MB"] = static_cast<double>(fs::file_size(ZipMesReal())) / 1e6;
}

// Piso: o mesmo zip, a planilha de Referência tirada dele e todas as abas lidas pelo leitor, sem fazer nada
// com as linhas.
void BM_PisoLerXml(benchmark::State& Estado) {
    ZipMesReal();
    uint64_t Linhas = 0;
    for (auto _ : Estado) {
        Linhas = 0;
        TLeitorXlsx Zip, Planilha;
        std::string Erro;
        if (!Zip.Abrir(ZipMesReal(), Erro)) {
            Estado.SkipWithError(Erro.c_str());
            break;
        }
        const fs::path Temporario = PastaBench() / "piso.xlsx";
        for (const auto& Nome : Zip.Entradas())
            if (Nome.find("Refer") != std::string::npos) {
                std::ofstream Saida(Temporario, std::ios::binary | std::ios::trunc);
                Zip.CopiarEntrada(Nome, Saida, Erro);
            }
        if (!Planilha.Abrir(Temporario.string(), Erro)) {
            Estado.SkipWithError(Erro.c_str());
            break;
        }
        for (const auto& Aba : Planilha.Abas())
            Planilha.LerAba(
                Aba,
                [&](const TLinhaXlsx& L) {
                    Linhas += !L.Celulas.empty();
                    return true;
                },
                Erro);
        fs::remove(Temporario);
    }
    Estado.counters["linhas"] = static_cast<double>(Linhas);
}

// ---- Consulta: o catálogo importado contra o inventado ----

struct TServicoLogado {
    std::unique_ptr<TServicoDemo> Servico;
    std::string Token;
};

TServicoLogado& ServicoImportado() {
    static TServicoLogado* S = [] {
        auto* R = new TServicoLogado;
        const fs::path Pasta = PastaBench() / "servico-importado";
        if (!fs::exists(Pasta / "estado" / "catalogo-sinapi.db"))
            Importar(Pasta / "estado");
        R->Servico = std::make_unique<TServicoDemo>(std::vector<std::string>{}, Pasta.string());
        return R;
    }();
    return *S;
}

TServicoLogado& ServicoInventado() {
    static TServicoLogado* S = [] {
        auto* R = new TServicoLogado;
        R->Servico = std::make_unique<TServicoDemo>();
        return R;
    }();
    return *S;
}

bool Apontar(TServicoLogado& S) {
    if (!S.Servico->Pronto())
        return false;
    DefinirEnderecoServicoParaTestes(S.Servico->Endereco());
    DefinirCertificadosCAParaTestes(S.Servico->ArquivoCA());
    if (S.Token.empty()) {
        std::string Mensagem, Download;
        if (!AutenticarUsuario("demo@tarvelindaro.com.br", "demo1234", S.Token, Mensagem, Download))
            return false;
    }
    Sessao.Token = S.Token;
    Sessao.Email = "demo@tarvelindaro.com.br";
    return true;
}

// A mesma consulta nos dois: busca de insumos por duas palavras fora de ordem e de composições por uma
// (as duas enchem a página nos dois catálogos),
// primeira página de 20, em SP.
bool Consultar() {
    TJson J;
    std::string M;
    return ConsultarInsumos("soldavel pvc", "SP", "TODOS", "", 1, 20, J, M, false) &&
           ConsultarComposicoes("argamassa", "SP", "TODOS", "", 1, 20, J, M);
}

// As duas consultas alternadas na mesma volta, cada uma no seu serviço: o ruído da máquina (outros
// processos) cai igual nas duas. O tempo do benchmark é o do importado; o do inventado e a razão vão nos
// contadores.
void BM_ConsultaImportadoContraInventado(benchmark::State& Estado) {
    TServicoLogado& Importado = ServicoImportado();
    TServicoLogado& Inventado = ServicoInventado();
    // A primeira de cada uma aquece o que o serviço guarda na memória.
    if (!Apontar(Importado) || !Consultar() || !Apontar(Inventado) || !Consultar()) {
        Estado.SkipWithError("o serviço não respondeu");
        return;
    }
    using TRelogio = std::chrono::steady_clock;
    double SomaImportado = 0, SomaInventado = 0;
    for (auto _ : Estado) {
        Apontar(Importado);
        const auto T0 = TRelogio::now();
        const bool A = Consultar();
        const auto T1 = TRelogio::now();
        Apontar(Inventado);
        const auto T2 = TRelogio::now();
        const bool B = Consultar();
        const auto T3 = TRelogio::now();
        if (!A || !B)
            Estado.SkipWithError("a consulta falhou");
        const double Importou = std::chrono::duration<double>(T1 - T0).count();
        SomaImportado += Importou;
        SomaInventado += std::chrono::duration<double>(T3 - T2).count();
        Estado.SetIterationTime(Importou);
    }
    const double N = static_cast<double>(Estado.iterations());
    Estado.counters["inventado_ms"] = SomaInventado / N * 1000;
    Estado.counters["importado_ms"] = SomaImportado / N * 1000;
    Estado.counters["razao"] = SomaImportado / SomaInventado;
}

} // namespace

BENCHMARK(BM_PisoLerXml)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportarMesReal)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsultaImportadoContraInventado)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
