// Busca de um item em vários estados por threads simples, com a consulta remota trocada por um lambda que
// conta os pedidos abertos ao mesmo tempo.
#include "regras/uRegrasBuscaEstados.h"
#include "regras/uRegrasComparacao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Consulta falsa: cada UF demora um pouco; registra os pedidos e o máximo abertos ao mesmo tempo.
struct TConsultaContada {
    // Queries running now: raised on entry and lowered by TFecha on the way out.
    std::atomic<int> Abertos{0};
    std::atomic<int> MaximoAbertos{0};
    // Protects Pedidas while several threads add to it. The tests read the list without the lock,
    // but only after the queries have ended.
    std::mutex Trava;
    std::vector<std::string> Pedidas;

    // The returned function keeps a pointer to this object, so the counter must outlive the
    // search. The tests declare it first, which makes it the last to be destroyed.
    TConsultaEstado Consulta(std::function<bool(const std::string&, TJson&, std::string&)> Responder) {
        return [this, Responder](const std::string& UF, TJson& Json, std::string& Mensagem) {
            const int Agora = ++Abertos;
            int Max = MaximoAbertos.load();
            // Raises the maximum without a lock. When another thread gets in first, the failed
            // exchange reloads Max and the loop tries again, stopping once the recorded value is
            // no longer below Agora.
            while (Agora > Max && !MaximoAbertos.compare_exchange_weak(Max, Agora)) {
            }
            {
                std::lock_guard<std::mutex> G(Trava);
                Pedidas.push_back(UF);
            }
            // The destructor lowers the count on every exit, including when Responder throws, as
            // it does for CE.
            struct TFecha {
                std::atomic<int>& A;
                ~TFecha() { --A; }
            } Fecha{Abertos};
            // SP takes longer than the others, so answers can arrive out of the order of the list
            // and have to be matched by index.
            std::this_thread::sleep_for(UF == "SP" ? 60ms : 15ms);
            return Responder(UF, Json, Mensagem);
        };
    }
};

std::vector<TRespostaEstado> EsperarTudo(TBuscaEstados& Busca) {
    std::vector<TRespostaEstado> Todas;
    while (!Busca.Terminada()) {
        auto Novas = Busca.Retirar();
        std::move(Novas.begin(), Novas.end(), std::back_inserter(Todas));
        std::this_thread::sleep_for(2ms);
    }
    // An answer may arrive between the last Retirar and the moment Terminada turns true; this
    // final call collects it.
    auto Novas = Busca.Retirar();
    std::move(Novas.begin(), Novas.end(), std::back_inserter(Todas));
    return Todas;
}

TEST(BuscaEstados, CadaUFUmaVezNoMaximoSeisAbertosEUmaFalhaNaoParaAsOutras) {
    TConsultaContada C;
    // Atomic because the notice can come from several search threads at once.
    std::atomic<int> Avisos{0};
    const auto UFs = UFsComparadas(TItemComparado::Composicao);
    TBuscaEstados Busca(UFs, C.Consulta([](const std::string& UF, TJson& Json, std::string& Mensagem) {
        if (UF == "BA") {
            Mensagem = "Serviço indisponível.";
            return false;
        }
        // An exception in the query must not bring down its thread: it comes back as an ordinary
        // failure, with a fixed message and null JSON.
        if (UF == "CE")
            throw std::runtime_error("inesperado");
        Json = {{"uf", UF}};
        return true;
    }),
                        [&Avisos] { ++Avisos; });
    Busca.Iniciar();
    const auto Respostas = EsperarTudo(Busca);

    ASSERT_EQ(Respostas.size(), 27u);
    EXPECT_EQ(Busca.Enviadas(), 27u);
    // 27 answers with 27 distinct indexes mean that no state was answered twice and none was left
    // out.
    std::set<std::size_t> Indices;
    for (const TRespostaEstado& R : Respostas) {
        Indices.insert(R.Indice);
        EXPECT_EQ(R.UF, UFs[R.Indice]);
        if (R.UF == "BA") {
            EXPECT_FALSE(R.Sucesso);
            EXPECT_EQ(R.Mensagem, "Serviço indisponível.");
        } else if (R.UF == "CE") {
            EXPECT_FALSE(R.Sucesso);
            EXPECT_EQ(R.Mensagem, "Erro inesperado na consulta.");
            EXPECT_TRUE(R.Json.is_null());
        } else {
            EXPECT_TRUE(R.Sucesso) << R.UF;
            EXPECT_EQ(R.Json["uf"], R.UF);
        }
    }
    EXPECT_EQ(Indices.size(), 27u);
    std::vector<std::string> Pedidas = C.Pedidas;
    std::sort(Pedidas.begin(), Pedidas.end());
    // Sorting puts repeated states side by side, where adjacent_find can see them.
    EXPECT_EQ(std::adjacent_find(Pedidas.begin(), Pedidas.end()), Pedidas.end()) << "UF pedida duas vezes";
    // Equality, not just a ceiling: with 27 states and queries that take time, the search must
    // really reach the limit.
    EXPECT_EQ(C.MaximoAbertos.load(), MaximoConsultasEmVoo);
    // Um aviso por resposta e um por thread que termina.
    EXPECT_EQ(Avisos.load(), 27 + MaximoConsultasEmVoo);
}

TEST(BuscaEstados, CancelarNaoEnviaMaisEDescartaOQueChegaDepois) {
    TConsultaContada C;
    const auto UFs = UFsComparadas(TItemComparado::Insumo);
    // As dez primeiras respondem; as seguintes ficam presas até o cancelamento.
    std::atomic<bool> Liberar{false};
    TBuscaEstados Busca(UFs, C.Consulta([&](const std::string& UF, TJson& Json, std::string&) {
        const auto Posicao = std::find(UFs.begin(), UFs.end(), UF) - UFs.begin();
        while (Posicao >= 10 && !Liberar.load())
            std::this_thread::sleep_for(1ms);
        Json = TJson::object();
        return true;
    }));
    Busca.Iniciar();
    std::vector<TRespostaEstado> Recebidas;
    // Waits for both conditions, ten answers collected and six queries held open, so the count at
    // the moment of cancelling is known: 10 + 6 = 16.
    while (Recebidas.size() < 10 || C.Abertos.load() < MaximoConsultasEmVoo) {
        for (auto& R : Busca.Retirar())
            Recebidas.push_back(std::move(R));
        std::this_thread::sleep_for(1ms);
    }
    // Cancelling has to come before releasing. In the other order, the freed threads could send
    // new queries first and the count would pass 16.
    Busca.Cancelar();
    Liberar = true;
    EXPECT_TRUE(Busca.Cancelada());
    // Além das dez que chegaram, só as seis em voo saíram; o que elas trazem depois é descartado.
    EXPECT_EQ(Busca.Enviadas(), 10u + MaximoConsultasEmVoo);
    EXPECT_TRUE(EsperarTudo(Busca).empty());
    // Checked again after the threads have finished, since a late send would appear only now.
    EXPECT_EQ(Busca.Enviadas(), 10u + MaximoConsultasEmVoo);
    EXPECT_EQ(C.Pedidas.size(), 10u + MaximoConsultasEmVoo);
    EXPECT_EQ(Recebidas.size(), 10u);
}

TEST(BuscaEstados, PoucasUFsPoucasThreadsEDestruirEsperaAsEmVoo) {
    TConsultaContada C;
    {
        TBuscaEstados Busca({"AC", "AL"},
                            C.Consulta([](const std::string&, TJson&, std::string&) { return true; }));
        Busca.Iniciar();
        Busca.Iniciar(); // a segunda vez não cria mais threads
        // Leaving the block before both queries are open would not test the destructor with work
        // in flight.
        while (C.Abertos.load() < 2)
            std::this_thread::sleep_for(1ms);
    } // o destrutor espera as duas consultas em voo
    EXPECT_EQ(C.Pedidas.size(), 2u);
    EXPECT_EQ(C.Abertos.load(), 0);
    EXPECT_LE(C.MaximoAbertos.load(), 2);

    // With no states there is nothing to wait for: the search is finished right after Iniciar.
    TBuscaEstados Vazia({}, C.Consulta([](const std::string&, TJson&, std::string&) { return true; }));
    Vazia.Iniciar();
    EXPECT_TRUE(Vazia.Terminada());
    EXPECT_TRUE(Vazia.Retirar().empty());
}

} // namespace

namespace {

TEST(BuscaEstados, RespostaQueEncerraParaOsEnviosEChegaComAsEmVoo) {
    TConsultaContada C;
    const auto UFs = UFsComparadas(TItemComparado::Composicao);
    TBuscaEstados Busca(UFs, C.Consulta([](const std::string&, TJson&, std::string& Mensagem) {
        Mensagem = "Sessão recusada.";
        return false;
    }),
                        {}, [](const TRespostaEstado& R) { return R.Mensagem == "Sessão recusada."; });
    Busca.Iniciar();
    const auto Respostas = EsperarTudo(Busca);
    // Só as que já tinham saído quando a primeira recusa voltou; todas chegam, nada mais sai.
    EXPECT_LE(Busca.Enviadas(), std::size_t{MaximoConsultasEmVoo});
    EXPECT_GE(Busca.Enviadas(), 1u);
    // This is the difference from Cancelar: the answers in flight are delivered, not discarded,
    // and Cancelada stays false.
    EXPECT_EQ(Respostas.size(), Busca.Enviadas());
    EXPECT_FALSE(Busca.Cancelada());
    for (const TRespostaEstado& R : Respostas)
        EXPECT_TRUE(R.Encerrou) << R.UF;
}

} // namespace
