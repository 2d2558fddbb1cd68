// Janela da curva ABC dirigida de verdade (fora da tela) contra o servidor HTTPS roteirizado: a curva de
// insumos de um orçamento com composição aninhada confere com as contas à mão, no máximo seis listas em
// voo, cancelar não deixa tabela pela metade, as guardadas não vão ao serviço, a sessão recusada para
// tudo, as faixas mudam as classes e ficam nas preferências (só o valor terminado, com as casas guardadas),
// exportar espera a consulta, fechar no meio não trava a interface, e a planilha sai com as duas abas.
#include "api/uApiCliente.h"
#include "cache/uCacheLocal.h"
#include "config/uConfiguracoes.h"
#include "ui/comum/uGraficoPareto.h"
#include "ui/comum/uImpressao.h"
#include "ui/inicio/uLogin.h"
#include "ui/orcamento/uCurvaAbcJanela.h"

#include "DialogosRoteirizados.h"
#include "ServidorTeste.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

namespace {

const std::string CaminhoExplodida = "/api/desktop/composicao_explode.php";

// Listas como o serviço manda: já explodidas. C3 leva meia C4 (que também está no orçamento), então os
// insumos de C4 chegam por C3 e por C4.
const std::map<std::string, const char*> Listas = {
    {"C1", R"({"insumos": [
        {"tipo": "MATERIAL", "codigo": "I1", "nome": "CIMENTO", "unidade": "KG", "quantidade": 0.5, "preco_unitario": 10},
        {"tipo": "MATERIAL", "codigo": "I2", "nome": "AREIA", "unidade": "M3", "quantidade": 3, "preco_unitario": 2.5}]})"},
    {"C2", R"({"insumos": [
        {"tipo": "MATERIAL", "codigo": "I1", "nome": "CIMENTO", "unidade": "KG", "quantidade": 1.25, "preco_unitario": 10},
        {"tipo": "MAO_DE_OBRA", "codigo": "I3", "nome": "SERVENTE", "unidade": "H", "quantidade": 0.1, "preco_unitario": null}]})"},
    {"C3", R"({"insumos": [
        {"tipo": "MATERIAL", "codigo": "I1", "nome": "CIMENTO", "unidade": "KG", "quantidade": 1.0, "preco_unitario": 10},
        {"tipo": "MATERIAL", "codigo": "I4", "nome": "BRITA", "unidade": "M3", "quantidade": 0.16666665, "preco_unitario": 9.99},
        {"tipo": "MATERIAL", "codigo": "I2", "nome": "AREIA", "unidade": "M3", "quantidade": 1, "preco_unitario": 2.5}]})"},
    {"C4", R"({"insumos": [
        {"tipo": "MATERIAL", "codigo": "I1", "nome": "CIMENTO", "unidade": "KG", "quantidade": 2, "preco_unitario": 10},
        {"tipo": "MATERIAL", "codigo": "I4", "nome": "BRITA", "unidade": "M3", "quantidade": 0.3333333, "preco_unitario": 9.99}]})"},
};

TItemAbc Item(const char* Codigo, TTipoItemAbc Tipo, const char* Quantidade, int64_t Preco) {
    return {
        Codigo, Tipo, std::string("SERVIÇO ") + Codigo, "UN", LerDecimal(Quantidade, CasasQuantidade).value(),
        Preco};
}

// Custos sem BDI e os mesmos itens com BDI de 25 %, como o orçamento soma.
TEntradaCurvaAbc Entrada() {
    TEntradaCurvaAbc E;
    E.Obra = "Escola Municipal";
    E.Estado = "SP";
    E.Regime = "DESONERADO";
    E.Referencia = "2024-03-01";
    const auto C = TTipoItemAbc::Composicao;
    E.Itens = {Item("C1", C, "2", 1650), Item("C2", C, "1.5", 1000), Item("C3", C, "4", 3000),
               Item("C4", C, "1", 2500), Item("I9", TTipoItemAbc::Insumo, "10", 250)};
    E.Servicos = {Item("C1", C, "2", 2063), Item("C2", C, "1.5", 1250), Item("C3", C, "4", 3750),
                  Item("C4", C, "1", 3125), Item("I9", TTipoItemAbc::Insumo, "10", 313)};
    return E;
}

TRespostaRoteirizada Responder(const TRequisicaoGravada& Pedido, bool Lento) {
    const TJson Corpo = TJson::parse(Pedido.Corpo, nullptr, false);
    const std::string Codigo = Corpo.is_object() ? Corpo.value("codigo", "") : "";
    const auto It = Listas.find(Codigo);
    if (It == Listas.end())
        return TRespostaRoteirizada::Json(404, R"({"message": "Composição não encontrada."})");
    TRespostaRoteirizada R = TRespostaRoteirizada::Json(200, It->second);
    if (Lento) {
        R.Modo = TRespostaRoteirizada::TModo::Gotejar;
        R.IntervaloMs = 2;
    }
    return R;
}

QStringList Linha(const QTableWidget* G, int R) {
    QStringList L;
    for (int C = 0; C < G->columnCount(); ++C)
        L << (G->item(R, C) ? G->item(R, C)->text() : QString());
    return L;
}

// Consultas que esperam a comporta abrir (no máximo dez segundos) antes de ir ao serviço: deixam a
// janela com chamadas em voo pelo tempo que o caso quiser.
struct TComporta {
    std::atomic<bool> Aberta{false};
    std::atomic<int> Esperando{0};
};

TConsultaEstado ConsultaComComporta(std::shared_ptr<TComporta> Comporta) {
    const TConsultaEstado DaApi = ConsultaExplodidaDaApi("SP", "DESONERADO", "2024-03-01");
    return [Comporta, DaApi](const std::string& Codigo, TJson& Json, std::string& Mensagem) {
        ++Comporta->Esperando;
        for (int I = 0; I < 1000 && !Comporta->Aberta; ++I)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        --Comporta->Esperando;
        return DaApi(Codigo, Json, Mensagem);
    };
}

void SalvarCaptura(QWidget* W, const QString& Nome) {
    const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
    if (!Pasta.isEmpty())
        QVERIFY(W->grab().save(Pasta + "/" + Nome));
}

} // namespace

class TesteCurvaAbcJanela : public QObject {
    Q_OBJECT

    std::unique_ptr<TServidorTeste> Servidor;
    TDialogosRoteirizados* Dialogos_ = nullptr;

    std::unique_ptr<TfrmCurvaAbc> Abrir() {
        auto J = std::make_unique<TfrmCurvaAbc>(nullptr, Entrada());
        J->CriarComponentes();
        J->show();
        return J;
    }

    std::vector<std::string> CodigosPedidos() const {
        std::vector<std::string> C;
        for (const auto& Req : Servidor->RequisicoesPara(CaminhoExplodida))
            C.push_back(TJson::parse(Req.Corpo).value("codigo", ""));
        std::sort(C.begin(), C.end());
        return C;
    }

private slots:
    void initTestCase() {
        Servidor = std::make_unique<TServidorTeste>();
        DefinirEnderecoServicoParaTestes(Servidor->Endereco());
        DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
        Sessao.Token = std::string(64, 'a');
        std::string Mensagem;
        QVERIFY2(InicializarCache(Mensagem), Mensagem.c_str());
    }

    void init() {
        Servidor->LimparRoteiros();
        Servidor->LimparRequisicoes();
        Servidor->ZerarContagens();
        Servidor->DefinirConexao(TServidorTeste::TConexao::Manter);
        Servidor->DefinirPadrao([](const TRequisicaoGravada& R) { return Responder(R, true); });
        Dialogos_ = TDialogosRoteirizados::Instalar();
        std::string Mensagem;
        QVERIFY(LimparCache(Mensagem));
        std::filesystem::remove(ArquivoConfiguracoes());
        // Sem preços nem listas guardados de um caso para o outro.
        std::string MensagemCache;
        QVERIFY(LimparCache(MensagemCache));
    }

    void cleanupTestCase() {
        InstalarDialogos(nullptr);
        DefinirEnderecoServicoParaTestes({});
        DefinirCertificadosCAParaTestes({});
        Servidor.reset();
    }

    void servicosNaHoraEInsumosConferemComAsContasAMao() {
        auto J = Abrir();
        // Serviços (com BDI): C3 4 × 37,50 = 150,00; C1 2 × 20,63 = 41,26; I9 10 × 3,13 = 31,30;
        // C4 31,25; C2 1,5 × 12,50 = 18,75. Total 272,56.
        QTableWidget* S = J->grdServicos;
        QCOMPARE(S->rowCount(), 5);
        QCOMPARE(Linha(S, 0), (QStringList{"1", "A", "C3", "SERVIÇO C3", "UN", "4,0000", "R$ 37,50",
                                           "R$ 150,00", "55,03%", "55,03%"}));
        QCOMPARE(Linha(S, 1).mid(1, 2), (QStringList{"B", "C1"}));
        QCOMPARE(Linha(S, 2).mid(1, 2), (QStringList{"B", "I9"}));
        QCOMPARE(Linha(S, 2).at(9), QStringLiteral("81,66%"));
        QCOMPARE(Linha(S, 3).mid(1, 2), (QStringList{"C", "C4"}));
        QCOMPARE(Linha(S, 4).at(9), QStringLiteral("100,00%"));
        QVERIFY(J->lblResumoServicos->text().endsWith(QStringLiteral("Total: R$ 272,56")));
        QVERIFY(!J->CurvaInsumos());
        QCOMPARE(J->grdInsumos->rowCount(), 0);

        J->IniciarConsulta();
        QVERIFY(J->Consultando());
        QVERIFY(J->btnCancelar->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
        QCOMPARE(CodigosPedidos(), (std::vector<std::string>{"C1", "C2", "C3", "C4"}));
        QVERIFY(Servidor->MaximoRequisicoesSimultaneas() <= MaximoConsultasEmVoo);
        QCOMPARE(J->pbProgresso->text(), QStringLiteral("Listas explodidas: 4 de 4"));
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Curva ABC concluída."));

        // Insumos (sem BDI), à mão:
        //   I1 = 0,5 × 2 + 1,25 × 1,5 + 1 × 4 + 2 × 1 = 8,875 × 10,00 = 88,75
        //   I2 = 3 × 2 + 1 × 4 = 10 × 2,50 = 25,00;  I9 direto: 10 × 2,50 = 25,00 (empate: I2 apareceu antes)
        //   I4 = 0,16666665 × 4 + 0,3333333 × 1 = 0,9999999 × 9,99 = 9,989999 → 9,99
        //   I3 = 0,1 × 1,5 = 0,15 sem preço, à parte.  Total 148,74.
        QTableWidget* I = J->grdInsumos;
        QCOMPARE(I->rowCount(), 5);
        QCOMPARE(Linha(I, 0), (QStringList{"1", "A", "I1", "CIMENTO", "KG", "8,8750000", "R$ 10,00",
                                           "R$ 88,75", "59,67%", "59,67%"}));
        QCOMPARE(Linha(I, 1), (QStringList{"2", "B", "I2", "AREIA", "M3", "10,0000000", "R$ 2,50", "R$ 25,00",
                                           "16,81%", "76,48%"}));
        QCOMPARE(Linha(I, 2).mid(1, 2), (QStringList{"B", "I9"}));
        QCOMPARE(Linha(I, 2).at(9), QStringLiteral("93,28%"));
        QCOMPARE(Linha(I, 3), (QStringList{"4", "C", "I4", "BRITA", "M3", "0,9999999", "R$ 9,99", "R$ 9,99",
                                           "6,72%", "100,00%"}));
        QCOMPARE(Linha(I, 4),
                 (QStringList{"", "Sem preço", "I3", "SERVENTE", "H", "0,1500000", "", "", "", ""}));
        QCOMPARE(J->lblResumoInsumos->text(),
                 QStringLiteral(
                     "Classe A: 1 item, R$ 88,75 (59,67%)   |   Classe B: 2 itens, R$ 50,00 (33,62%)   |   "
                     "Classe C: 1 item, R$ 9,99 (6,72%)   |   Total: R$ 148,74   |   Sem preço: 1 item, "
                     "fora da curva"));
        QVERIFY(J->lblAvisoInsumos->isHidden());
        QCOMPARE(J->pbParetoInsumos->Curva().Linhas.size(), std::size_t{4});

        // Ctrl+C na grade dos insumos: as linhas selecionadas com os títulos, números brasileiros simples.
        I->setFocus();
        I->clearSelection();
        I->selectRow(0);
        I->selectionModel()->select(I->model()->index(4, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(I, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral(
                     "Posição\tClasse\tCódigo\tDescrição\tUnid.\tQuant.\tPreço unit. (R$)\tTotal (R$)\t%\t"
                     "% acumulado\r\n1\tA\tI1\tCIMENTO\tKG\t8,8750000\t10,00\t88,75\t59,67%\t59,67%\r\n"
                     "\tSem preço\tI3\tSERVENTE\tH\t0,1500000\t\t\t\t\r\n"));

        // Capturas das duas abas no tamanho padrão e no mínimo.
        J->resize(1100, 720);
        J->pgAbas->setCurrentIndex(0);
        SalvarCaptura(J.get(), QStringLiteral("curva-abc-servicos.png"));
        J->pgAbas->setCurrentIndex(1);
        SalvarCaptura(J.get(), QStringLiteral("curva-abc-insumos.png"));
        J->resize(J->minimumSize());
        SalvarCaptura(J.get(), QStringLiteral("curva-abc-insumos-minima.png"));
        J->pgAbas->setCurrentIndex(0);
        SalvarCaptura(J.get(), QStringLiteral("curva-abc-servicos-minima.png"));
    }

    void cancelarNaoDeixaTabelaPelaMetade() {
        auto J = Abrir();
        int Recebidas = 0;
        J->AoReceber = [&] {
            if (++Recebidas == 1)
                J->btnCancelar->click();
        };
        J->IniciarConsulta();
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
        QCOMPARE(Recebidas, 1);
        QVERIFY(!J->CurvaInsumos());
        QCOMPARE(J->grdInsumos->rowCount(), 0);
        QVERIFY(J->pbParetoInsumos->Curva().Linhas.empty());
        QCOMPARE(J->lblStatus->text(),
                 QStringLiteral("Consulta cancelada: a curva de insumos não foi montada."));
        QVERIFY(!J->btnCancelar->isEnabled());
        // A planilha leva só a aba de serviços.
        QCOMPARE(J->PastaCurvaAbc().Abas.size(), std::size_t{1});
    }

    void guardadasNaoVaoAoServico() {
        {
            auto J = Abrir();
            J->IniciarConsulta();
            QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
            QCOMPARE(Servidor->RequisicoesPara(CaminhoExplodida).size(), std::size_t{4});
        }
        Servidor->LimparRequisicoes();
        auto J = Abrir();
        J->IniciarConsulta();
        // Tudo guardado: a curva sai na hora, sem pedido nenhum.
        QVERIFY(!J->Consultando());
        QVERIFY(J->CurvaInsumos());
        QCOMPARE(J->CurvaInsumos()->TotalCentavos, 14874);
        QCOMPARE(J->pbProgresso->text(), QStringLiteral("Listas explodidas: 4 de 4"));
        QVERIFY(Servidor->RequisicoesPara(CaminhoExplodida).empty());
    }

    void composicaoQueFalhaFicaForaComAviso() {
        // C2 não existe na base: a curva sai com as outras e o aviso diz qual ficou de fora e por quê.
        Servidor->DefinirPadrao([](const TRequisicaoGravada& R) {
            if (TJson::parse(R.Corpo).value("codigo", "") == "C2")
                return TRespostaRoteirizada::Json(404, R"({"message": "Composição não encontrada."})");
            return Responder(R, false);
        });
        auto J = Abrir();
        J->IniciarConsulta();
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
        QVERIFY(J->CurvaInsumos());
        QCOMPARE(J->CurvaInsumos()->ComposicoesSemLista, std::vector<std::string>{"C2"});
        QVERIFY(!J->lblAvisoInsumos->isHidden());
        QVERIFY2(J->lblAvisoInsumos->text().startsWith(
                     QStringLiteral("Composições sem lista explodida, fora da curva de insumos: C2 (")),
                 qPrintable(J->lblAvisoInsumos->text()));
        QCOMPARE(J->lblStatus->text(),
                 QStringLiteral("Curva ABC concluída, com composições sem lista explodida."));
        // Nada de C2 entra: I1 sem as 1,875 de C2 = 7 × 10,00.
        QCOMPARE(J->CurvaInsumos()->Linhas.front().TotalCentavos, 7000);
    }

    void sessaoRecusadaParaTudoEAvisaUmaVez() {
        Servidor->DefinirPadrao([](const TRequisicaoGravada&) {
            return TRespostaRoteirizada::Json(401, R"({"message": "Token expirado."})");
        });
        auto J = Abrir();
        J->IniciarConsulta();
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
        int Erros = 0, Perguntas = 0;
        for (const auto& D : Dialogos_->Gravados) {
            Erros += D.Tipo == TDialogoGravado::TTipo::Mensagem;
            Perguntas += D.Tipo == TDialogoGravado::TTipo::Confirmacao;
        }
        QCOMPARE(Erros, 1);
        QCOMPARE(Perguntas, 1); // "Sua sessão expirou. Deseja entrar novamente?", respondida com Não
        QVERIFY(!J->CurvaInsumos());
        QCOMPARE(J->grdInsumos->rowCount(), 0);
        // Sem novo acesso a consulta parou: exportar volta a valer.
        QVERIFY(J->btnExportar->isEnabled());
    }

    // O novo acesso só vem depois que as consultas canceladas terminaram, e cada consulta leva a sessão
    // de quando a busca começou.
    void novoAcessoSoDepoisDasConsultasCanceladas() {
        const std::string TokenAntigo = Sessao.Token;
        const std::string TokenNovo(64, 'b');
        Servidor->Roteirizar(
            "/api/desktop/login.php",
            TRespostaRoteirizada::Json(200, R"({"success":true,"token":")" + TokenNovo + R"("})"));
        Servidor->DefinirPadrao([&](const TRequisicaoGravada& R) {
            if (R.Cabecalho("Authorization") == "Bearer " + TokenNovo)
                return Responder(R, false);
            if (TJson::parse(R.Corpo).value("codigo", "") == "C1")
                return TRespostaRoteirizada::Json(401, R"({"message": "Token expirado."})");
            TRespostaRoteirizada Lenta = Responder(R, true);
            Lenta.IntervaloMs = 5;
            return Lenta;
        });
        Dialogos_->Respostas = {true};
        std::atomic<int> Abertas{0};
        int AbertasNoAcesso = -1;
        QTimer Atendente;
        Atendente.setInterval(5);
        connect(&Atendente, &QTimer::timeout, this, [&] {
            auto* Login = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
            if (Login == nullptr)
                return;
            Atendente.stop();
            AbertasNoAcesso = Abertas.load();
            Login->edEmail->setText(QStringLiteral("ana@exemplo.com.br"));
            Login->edSenha->setText(QStringLiteral("senha-nova"));
            QTest::mouseClick(Login->btnEntrar, Qt::LeftButton);
        });
        Atendente.start();

        auto J = Abrir();
        const TConsultaEstado DaApi = ConsultaExplodidaDaApi("SP", "DESONERADO", "2024-03-01");
        J->IniciarConsulta([&](const std::string& Codigo, TJson& Json, std::string& Mensagem) {
            ++Abertas;
            const bool Ok = DaApi(Codigo, Json, Mensagem);
            --Abertas;
            return Ok;
        });
        QTRY_VERIFY_WITH_TIMEOUT(AbertasNoAcesso >= 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando() && Abertas.load() == 0, 20000);
        const std::string TokenFinal = Sessao.Token;
        Sessao.Token = TokenAntigo;

        QCOMPARE(AbertasNoAcesso, 0);
        QCOMPARE(TokenFinal, TokenNovo);
        const auto Pedidos = Servidor->Requisicoes();
        const auto Acesso = std::find_if(Pedidos.begin(), Pedidos.end(), [](const TRequisicaoGravada& R) {
            return R.Caminho == "/api/desktop/login.php";
        });
        QVERIFY(Acesso != Pedidos.end());
        QVERIFY(std::none_of(Acesso, Pedidos.end(), [&](const TRequisicaoGravada& R) {
            return R.Cabecalho("Authorization") == "Bearer " + TokenAntigo;
        }));
        QVERIFY(J->CurvaInsumos().has_value());
    }

    void faixasMudamAsClassesEFicamNasPreferencias() {
        auto J = Abrir();
        J->IniciarConsulta();
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
        // A até 60 %: I1 (59,67 %) e I2, que começa antes de 60 %, viram A.
        J->edFaixaA->setValue(60);
        QCOMPARE(J->grdInsumos->item(1, 1)->text(), QStringLiteral("A"));
        QCOMPARE(J->grdInsumos->item(2, 1)->text(), QStringLiteral("B"));
        QCOMPARE(J->Faixas(), (TFaixasAbc{6000, 8000}));
        // A acima de B empurra B junto; a curva de serviços também muda.
        J->edFaixaA->setValue(90);
        QCOMPARE(J->edFaixaB->value(), 90.0);
        QCOMPARE(J->Faixas(), (TFaixasAbc{9000, 9000}));
        QCOMPARE(J->grdServicos->item(3, 1)->text(), QStringLiteral("A"));
        QCOMPARE(CarregarFaixasAbc(), (TFaixasAbc{9000, 9000}));
        // A janela seguinte abre com as faixas guardadas.
        auto Outra = Abrir();
        QCOMPARE(Outra->edFaixaA->value(), 90.0);
        QCOMPARE(Outra->Faixas(), (TFaixasAbc{9000, 9000}));
    }

    // Digitar "85" em B passa pelo 8: a faixa só vale quando a edição termina, e A fica onde estava.
    void faixaDigitadaSoValeNoFimDaEdicao() {
        auto J = Abrir();
        J->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(J.get()));
        J->edFaixaB->setFocus();
        J->edFaixaB->selectAll();
        QTest::keyClicks(J->edFaixaB, QStringLiteral("85"));
        QCOMPARE(J->Faixas(), (TFaixasAbc{5000, 8000}));
        QTest::keyClick(J->edFaixaB, Qt::Key_Return);
        QCOMPARE(J->Faixas(), (TFaixasAbc{5000, 8500}));
        QCOMPARE(J->edFaixaA->text(), QStringLiteral("50 %"));
        QCOMPARE(CarregarFaixasAbc(), (TFaixasAbc{5000, 8500}));
        // As setas valem na hora.
        QTest::keyClick(J->edFaixaB, Qt::Key_Up);
        QCOMPARE(J->Faixas(), (TFaixasAbc{5000, 8600}));
    }

    // Faixas com casas guardadas nas preferências aparecem e se editam como estão.
    void faixaDecimalGuardadaApareceComoEsta() {
        SalvarFaixasAbc({8050, 9000});
        auto J = Abrir();
        QCOMPARE(J->edFaixaA->text(), QStringLiteral("80,5 %"));
        QCOMPARE(J->edFaixaB->text(), QStringLiteral("90 %"));
        QCOMPARE(J->Faixas(), (TFaixasAbc{8050, 9000}));
        J->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(J.get()));
        J->edFaixaB->setFocus();
        J->edFaixaB->selectAll();
        QTest::keyClicks(J->edFaixaB, QStringLiteral("95"));
        QTest::keyClick(J->edFaixaB, Qt::Key_Return);
        QCOMPARE(J->Faixas(), (TFaixasAbc{8050, 9500}));
        QCOMPARE(CarregarFaixasAbc(), (TFaixasAbc{8050, 9500}));
        J->edFaixaA->setFocus();
        J->edFaixaA->selectAll();
        QTest::keyClicks(J->edFaixaA, QStringLiteral("62,5"));
        QTest::keyClick(J->edFaixaA, Qt::Key_Return);
        QCOMPARE(J->Faixas(), (TFaixasAbc{6250, 9500}));
    }

    // Enquanto a consulta corre, exportar não grava nada (botão e Ctrl+E desligados); no fim, volta.
    void exportarSoDepoisDaConsulta() {
        auto Comporta = std::make_shared<TComporta>();
        auto J = Abrir();
        J->IniciarConsulta(ConsultaComComporta(Comporta));
        QTRY_COMPARE(Comporta->Esperando.load(), 4);
        QVERIFY(!J->btnExportar->isEnabled());
        QTemporaryDir Pasta;
        const QString Arquivo = Pasta.filePath(QStringLiteral("curva.xlsx"));
        Dialogos_->Arquivos.push_back({Arquivo, QString()});
        QTest::keyClick(J.get(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(Dialogos_->Gravados.empty());
        QVERIFY(!QFileInfo::exists(Arquivo));
        QVERIFY(J->lblStatus->text() != QStringLiteral("Curva ABC exportada."));
        // Imprimir também espera: o documento sairia sem a curva de insumos.
        QVERIFY(!J->btnImprimir->isEnabled());
        QTest::keyClick(J.get(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(Dialogos_->Gravados.empty());
        Comporta->Aberta = true;
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
        QVERIFY(J->btnExportar->isEnabled());
        QVERIFY(J->btnImprimir->isEnabled());
        QTest::keyClick(J.get(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(QFileInfo::exists(Arquivo));
        QCOMPARE(J->PastaCurvaAbc().Abas.size(), std::size_t{2});

        // Depois de Cancelar, exporta o que há: só a aba de serviços.
        std::string Mensagem;
        QVERIFY(LimparCache(Mensagem));
        auto Comporta2 = std::make_shared<TComporta>();
        auto K = Abrir();
        K->IniciarConsulta(ConsultaComComporta(Comporta2));
        QTRY_COMPARE(Comporta2->Esperando.load(), 4);
        K->btnCancelar->click();
        Comporta2->Aberta = true;
        QVERIFY(K->btnExportar->isEnabled());
        QCOMPARE(K->PastaCurvaAbc().Abas.size(), std::size_t{1});
    }

    // Fechar com chamadas em voo (pelo botão ou pelo X da janela): a janela some na hora e só é destruída
    // quando elas terminam, sem a thread da interface esperar por elas.
    void fecharDuranteAConsultaNaoTravaAInterface_data() {
        QTest::addColumn<bool>("PeloX");
        QTest::newRow("Fechar") << false;
        QTest::newRow("X da janela") << true;
    }
    void fecharDuranteAConsultaNaoTravaAInterface() {
        QFETCH(bool, PeloX);
        auto Comporta = std::make_shared<TComporta>();
        auto* J = new TfrmCurvaAbc(nullptr, Entrada());
        J->setAttribute(Qt::WA_DeleteOnClose);
        J->CriarComponentes();
        J->show();
        const QPointer<TfrmCurvaAbc> Janela(J);
        J->IniciarConsulta(ConsultaComComporta(Comporta));
        QTRY_COMPARE(Comporta->Esperando.load(), 4);
        if (PeloX)
            QVERIFY(!J->close());
        else
            J->btnFechar->click();
        QVERIFY(!Janela.isNull());
        QVERIFY(Janela->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Ainda viva e as quatro ainda esperando: a interface não parou por elas.
        QVERIFY(!Janela.isNull());
        QCOMPARE(Comporta->Esperando.load(), 4);
        Comporta->Aberta = true;
        QTRY_VERIFY_WITH_TIMEOUT(Janela.isNull(), 20000);
        QCOMPARE(Comporta->Esperando.load(), 0);
    }

    void exportaAsDuasAbasEImprime() {
        auto J = Abrir();
        J->IniciarConsulta();
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
        QTemporaryDir Pasta;
        const QString Arquivo = Pasta.filePath(QStringLiteral("curva.xlsx"));
        Dialogos_->Arquivos.push_back({Arquivo, QString()});
        QTest::keyClick(J.get(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(QFileInfo::exists(Arquivo));
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Curva ABC exportada."));
        // Lida pelo openpyxl: as duas abas com os nomes certos e os números como números.
        const std::string Comando =
            "/usr/bin/python3 -c \"import openpyxl,sys; p=openpyxl.load_workbook(sys.argv[1]); "
            "print('|'.join(p.sheetnames)); print(type(p.worksheets[1]['H' + str(["
            "c.row for c in p.worksheets[1]['A'] if c.value == 'Posição'][0] + 1)].value).__name__)\" '" +
            Arquivo.toStdString() + "'";
        FILE* Processo = popen(Comando.c_str(), "r");
        QVERIFY(Processo != nullptr);
        char Saida[512] = {};
        const std::size_t Lido = std::fread(Saida, 1, sizeof Saida - 1, Processo);
        QCOMPARE(pclose(Processo), 0);
        QCOMPARE(QString::fromUtf8(Saida, static_cast<int>(Lido)),
                 QStringLiteral("Curva ABC de serviços|Curva ABC de insumos\nfloat\n"));

        // Em PDF (pela extensão), lido pelo pdftotext: as duas curvas, os totais e a paginação.
        const QString Pdf = Pasta.filePath(QStringLiteral("curva.pdf"));
        Dialogos_->Arquivos.push_back({Pdf, QString()});
        J->btnExportarClick();
        QVERIFY(QFileInfo::exists(Pdf));
        QProcess Leitor;
        Leitor.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
        QVERIFY(Leitor.waitForFinished(60000));
        const QString Texto = QString::fromUtf8(Leitor.readAllStandardOutput());
        for (const char* Trecho :
             {"Curva ABC de serviços: Escola Municipal", "Curva ABC de insumos: Escola Municipal",
              "R$ 272,56", "R$ 148,74", "Sem preço", "Página 1 de"})
            QVERIFY2(Texto.contains(QString::fromUtf8(Trecho)), Trecho);
        // O gráfico cabe na página: a tabela começa logo abaixo dele, ainda na primeira.
        QProcess Pagina1;
        Pagina1.start(QStringLiteral("pdftotext"),
                      {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                       Pdf, QStringLiteral("-")});
        QVERIFY(Pagina1.waitForFinished(60000));
        QVERIFY(QString::fromUtf8(Pagina1.readAllStandardOutput()).contains(QStringLiteral("Posição")));
        if (const QString Artefatos = qEnvironmentVariable("TARVELINDARO_ARTEFATOS"); !Artefatos.isEmpty()) {
            QFile::remove(Artefatos + QStringLiteral("/curva-abc.pdf"));
            QVERIFY(QFile::copy(Pdf, Artefatos + QStringLiteral("/curva-abc.pdf")));
        }

        const TDocumentoImpressao Documento = J->DocumentoCurvaAbc();
        QCOMPARE(Documento.Secoes.size(), std::size_t{2});
        QVERIFY(!Documento.Secoes[0].Figura.isNull());
        QVERIFY(!Documento.Secoes[1].Figura.isNull());
        Dialogos_->Limpar();
        QTest::keyClick(J.get(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(Dialogos_->Gravados.size(), std::size_t{1});
        QCOMPARE(Dialogos_->Gravados[0].Tipo, TDialogoGravado::TTipo::Impressao);
    }
};

int ExecutarTesteCurvaAbcJanela(int argc, char** argv) {
    TesteCurvaAbcJanela T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteCurvaAbcJanela.moc"
