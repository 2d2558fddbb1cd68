// Janela do orçamento dirigida de verdade (fora da tela) contra o servidor HTTPS roteirizado: preços na
// base do orçamento, quantidade editada no lugar, desfazer/refazer, mover, troca de UF com reprecificação
// (e cancelada), fechar com alterações, recuperação depois de uma queda, planilha e PDF lidos de volta.
#include "api/uApiCliente.h"
#include "cache/uCacheLocal.h"
#include "config/uConfiguracoes.h"
#include "orcamento/uArquivoOrcamento.h"
#include "ui/comparacao/uComparacaoEstados.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uImpressao.h"
#include "ui/orcamento/uCalculoBdi.h"
#include "ui/orcamento/uOrcamento.h"
#include "ui/orcamento/uReajusteJanela.h"

#include "DialogosRoteirizados.h"
#include "ListaDeAtalhos.h"
#include "ServidorTeste.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>
#include <atomic>
#include <cmath>
#include <memory>

namespace {

// Preço de cada código por UF: o do Rio é outro, e 99999 não tem preço no regime.
double PrecoDe(const std::string& Codigo, const std::string& UF) {
    // In cents these become the figures the cases compare: 00123 costs 10.05 in SP (1005) and
    // 12.34 in RJ (1234), 87316 costs 100.00 and 102.29 (10229). Any other code falls to 55.55, so
    // 99999 gets a number here too and only loses it in Responder.
    const double Base = Codigo == "00123" ? 10.05 : Codigo == "87316" ? 100.00 : 55.55;
    return UF == "RJ" ? Base + 2.29 : Base;
}

// Abertas counts the queries running right now and MaximoAbertas keeps the highest value it has
// reached. Both are atomic because the query installed by Nova may run on several threads at once.
std::atomic<int> Abertas{0};
std::atomic<int> MaximoAbertas{0};

// Default answer of the scripted server, put back by init before each case. The code is read from
// "codigo" and, when that is absent, from "termo", so one function serves both request shapes.
// Codes other than 00123 all get the concrete description and the M3 unit.
TRespostaRoteirizada Responder(const TRequisicaoGravada& Pedido) {
    const TJson Corpo = TJson::parse(Pedido.Corpo, nullptr, false);
    const std::string UF = Corpo.value("estado", "");
    const std::string Codigo = Corpo.value("codigo", Corpo.value("termo", ""));
    TJson Item = {{"codigo", Codigo},
                  {"nome", Codigo == "00123" ? "CIMENTO PORTLAND CP II-32" : "CONCRETO FCK = 25MPA"},
                  {"unidade", Codigo == "00123" ? "SC" : "M3"},
                  {"preco_desonerado", PrecoDe(Codigo, UF)},
                  {"preco_naodesonerado", PrecoDe(Codigo, UF) + 1}};
    // A JSON null is how the service says there is no price. The other regime keeps its value
    // (56.55 in SP), so code that read the wrong field would show a price and fail the cases that
    // expect none.
    if (Codigo == "99999")
        Item["preco_desonerado"] = nullptr;
    TJson Resposta;
    // The two shapes differ: a composition comes back as the object itself with its "itens", while
    // the remaining paths wrap a single item in a "dados" array.
    if (Pedido.Caminho == "/api/desktop/composicao.php") {
        Resposta = Item;
        // The single child, 2 × 50.00, adds up to the 100.00 that 87316 costs in SP. Its code
        // 00370 and its name are what the spreadsheet, print and detail window cases look for.
        Resposta["itens"] = TJson::array({{{"tipo", "INSUMO"},
                                           {"codigo", "00370"},
                                           {"nome", "AREIA MEDIA"},
                                           {"unidade", "M3"},
                                           {"quantidade", 2.0},
                                           {"preco_desonerado", 50.0}}});
    } else {
        Resposta = {{"dados", TJson::array({Item})}};
    }
    return TRespostaRoteirizada::Json(200, Resposta.dump());
}

// Os bytes do arquivo; vazio se não abre.
QByteArray LerBytes(const QString& Caminho) {
    QFile F(Caminho);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Runs an external program and returns its standard output. A failed start, more than 60 seconds
// or a non-zero exit code gives a text beginning with "!falhou: " plus the error output, so a
// caller that passes the result to QVERIFY2 shows the cause.
QString Rodar(const QString& Programa, const QStringList& Argumentos) {
    QProcess P;
    P.start(Programa, Argumentos);
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        return QStringLiteral("!falhou: ") + QString::fromUtf8(P.readAllStandardError());
    return QString::fromUtf8(P.readAllStandardOutput());
}

// Writes a picture only when the environment variable names a folder; otherwise it does nothing.
// The QVERIFY returns from this helper alone: a failed save marks the case as failed, but the
// caller goes on to its next line.
void SalvarCaptura(QWidget* W, const QString& Nome) {
    const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
    if (!Pasta.isEmpty())
        QVERIFY(W->grab().save(Pasta + "/" + Nome));
}

// The positions matter, since the cases pick items by index: 0 and 1 have prices, 2 has none. In
// SP, with quantity 1 and no BDI, the total is 10.05 + 100.00 = 110.05.
const std::vector<TItemParaOrcamento> TresItens = {
    {TTipoItemOrcamento::Insumo, "00123", "CIMENTO PORTLAND CP II-32", "SC"},
    {TTipoItemOrcamento::Composicao, "87316", "CONCRETO FCK = 25MPA", "M3"},
    {TTipoItemOrcamento::Composicao, "99999", "SEM PREÇO NO REGIME", "M2"},
};

} // namespace

// Drives real budget windows through their widgets and public methods. Qt Test runs each private
// slot as a case, with init before it and cleanup after it. The server and the temporary folder
// live for the whole class, so files written by one case are still there in the next and each case
// uses its own file names. User answers are queued in Dialogos_ before the action that asks, and
// what was asked is read back from it afterwards.
class TesteOrcamento : public QObject {
    Q_OBJECT

    std::unique_ptr<TServidorTeste> Servidor;
    // Taken again from Instalar at the start of each case and not deleted here. Escolhas answers
    // boxes with several buttons by index, Respostas answers yes/no questions, and Arquivos and
    // ArquivosAbrir answer the save and open boxes.
    TDialogosRoteirizados* Dialogos_ = nullptr;
    QTemporaryDir Pasta;

    // Janela nova com a base SP / desonerado / março de 2024 e a consulta da API contando as abertas.
    TfrmOrcamento* Nova() {
        // The context must be filled before NovoOrcamento, because the new window takes its months
        // and its base from it. Setting it each time also keeps a base changed in one case out of
        // the next.
        ContextoOrcamento() = {{"2024-03-01", "2024-02-01"}, {"SP", "DESONERADO", "2024-03-01"}};
        TfrmOrcamento* J = NovoOrcamento();
        // The real API query still does the work; the wrapper only counts how many calls are open
        // at the same time. That lets a case check the limit without touching the pricing code.
        J->DefinirConsulta([](const std::string& Chave, const TBasePreco& Base, TJson& Json, std::string& M) {
            const int Agora = ++Abertas;
            int Max = MaximoAbertas.load();
            // Raises the maximum without a lock. When the exchange fails, Max is reloaded with the
            // stored value, so the loop either tries again or stops because another thread has
            // already stored more: with Agora 3 and Max 2, if someone stores 4 first, Max becomes
            // 4 and the loop ends.
            while (Agora > Max && !MaximoAbertas.compare_exchange_weak(Max, Agora)) {
            }
            // The result is kept in a variable so that the counter goes down before returning,
            // whether or not the query succeeded.
            const bool Ok = ConsultaPrecoDaApi()(Chave, Base, Json, M);
            --Abertas;
            return Ok;
        });
        return J;
    }
    std::vector<std::string> UFsPedidas() const {
        // Gives one entry per recorded request, so its size is also the number of requests. The
        // entries are grouped by path, inputs first and compositions after, not in order of
        // arrival; the comparisons hold because the expected states are all equal.
        std::vector<std::string> UFs;
        for (const char* Caminho : {"/api/desktop/insumos.php", "/api/desktop/composicao.php"})
            for (const auto& Req : Servidor->RequisicoesPara(Caminho))
                UFs.push_back(TJson::parse(Req.Corpo).value("estado", ""));
        return UFs;
    }
    // A negative Item returns the row of the stage itself. Otherwise the stage must exist, since
    // its pointer is used without a check. Pointers should be fetched again after a move, because
    // the rows may have been rebuilt.
    static QTreeWidgetItem* Linha(TfrmOrcamento* J, int Etapa, int Item) {
        QTreeWidgetItem* E = J->grdOrcamento->topLevelItem(Etapa);
        return Item < 0 ? E : E->child(Item);
    }
    QString Caminho(const QString& Nome) const { return Pasta.filePath(Nome); }

private slots:
    void initTestCase() {
        // The server comes first because the address handed to the API client is only known once
        // it exists. The client also needs the test authority's certificate, or the HTTPS
        // connection would be refused.
        Servidor = std::make_unique<TServidorTeste>();
        DefinirEnderecoServicoParaTestes(Servidor->Endereco());
        DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
        Sessao.Token = std::string(64, 'a');
        QVERIFY(Pasta.isValid());
    }

    // Puts everything shared back to its starting state. The default answer has to be set each
    // time because one case replaces it with a 401, and the recorded requests are cleared because
    // the cases count them. Abertas needs no reset: each query brings it back down by itself.
    void init() {
        Servidor->LimparRoteiros();
        Servidor->LimparRequisicoes();
        Servidor->ZerarContagens();
        Servidor->DefinirConexao(TServidorTeste::TConexao::Manter);
        Servidor->DefinirPadrao(Responder);
        Dialogos_ = TDialogosRoteirizados::Instalar();
        MaximoAbertas = 0;
        // Cada caso começa sem preços guardados: os pedidos contados são só os dele.
        std::string Mensagem;
        QVERIFY(LimparCache(Mensagem));
    }

    void cleanup() {
        // Fecha o que sobrou sem perguntar: descarta as alterações.
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* J = qobject_cast<TfrmOrcamento*>(W)) {
                // Index 1 is Descartar in the question about unsaved changes. It is set again for
                // each window because each close may consume an answer.
                Dialogos_->Escolhas = {1};
                J->close();
            }
        // A plain call to processEvents does not run pending deleteLater requests, so they are
        // delivered explicitly. Without this, closed windows could still turn up in the next
        // case's search through topLevelWidgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The recovery cases count the copies in this folder and expect exact numbers, so nothing
        // may be left over from a previous case. It goes last, after the windows that could own a
        // copy are gone.
        QDir(Qs(PastaRecuperacao())).removeRecursively();
    }

    void cleanupTestCase() {
        // The client stops pointing at the server before the server is destroyed, so nothing is
        // left holding the address of a dead service.
        InstalarDialogos(nullptr);
        DefinirEnderecoServicoParaTestes({});
        DefinirCertificadosCAParaTestes({});
        Servidor.reset();
    }

    void itensPrecificadosNaBaseDoOrcamento() {
        TfrmOrcamento* J = Nova();
        AdicionarAoOrcamento(nullptr, TresItens);
        QCOMPARE(UltimoOrcamentoAtivo(), J);
        const TOrcamento& O = J->Orcamento();
        QCOMPARE(O.Etapas.size(), std::size_t{1});
        // The budget started without stages; adding the first items created this one by itself.
        QCOMPARE(O.Etapas[0].Nome, std::string("Etapa 1"));
        QCOMPARE(O.Etapas[0].Itens.size(), std::size_t{3});
        // Costs are whole cents: 10.05 is held as 1005. The optional tells "no price" apart from a
        // price of zero.
        QCOMPARE(O.Etapas[0].Itens[0].Custo, std::optional<int64_t>(1005));
        QCOMPARE(O.Etapas[0].Itens[1].Custo, std::optional<int64_t>(10000));
        QVERIFY(!O.Etapas[0].Itens[2].Custo); // sem preço: fica, mas fora dos totais
        // Quantities are fixed-point integers, so the scale itself means 1. A later case shows
        // 1.234,5 stored as 12345000, which makes the scale 10000, or four decimal places.
        QCOMPARE(O.Etapas[0].Itens[0].Quantidade, EscalaQuantidade);
        // Uma consulta por código, todas na base do orçamento.
        QCOMPARE(UFsPedidas(), (std::vector<std::string>{"SP", "SP", "SP"}));
        // Only an upper bound: it proves that the limit was respected, not that the queries ran in
        // parallel.
        QVERIFY(MaximoAbertas.load() <= MaximoConsultasEmVoo);

        // The columns used throughout the class are 0 for the number, 2 for the source, 3 for the
        // stage name, 5 for the quantity and 8 for the line total. The number is the stage and the
        // position in it, both counted from 1.
        QCOMPARE(Linha(J, 0, 0)->text(0), QStringLiteral("1.1"));
        QCOMPARE(Linha(J, 0, 0)->text(2), QStringLiteral("SINAPI"));
        QCOMPARE(Linha(J, 0, 2)->text(8), QStringLiteral("sem preço"));
        QCOMPARE(J->lblTotal->text(), QStringLiteral("Total com BDI: R$ 110,05"));
        QCOMPARE(J->lblSemPreco->text(), QStringLiteral("1 item sem preço (fora dos totais)"));
        QVERIFY(J->windowTitle().startsWith(QStringLiteral("Sem título*")));
    }

    // O preço guardado da mesma base, ainda válido, entra sem ir ao serviço; com a validade 0, pergunta
    // sempre.
    void precosGuardadosNaMesmaBaseNaoVaoAoServico() {
        TfrmOrcamento* Primeiro = Nova();
        AdicionarAoOrcamento(nullptr, TresItens);
        QCOMPARE(UFsPedidas().size(), std::size_t{3});
        Servidor->LimparRequisicoes();

        TfrmOrcamento* Segundo = Nova();
        AdicionarAoOrcamento(nullptr, TresItens);
        // The first window is still open, so this confirms that the items went to the most
        // recently active one.
        QCOMPARE(UltimoOrcamentoAtivo(), Segundo);
        QVERIFY(UFsPedidas().empty());
        for (std::size_t I = 0; I < TresItens.size(); ++I)
            QCOMPARE(Segundo->Orcamento().Etapas[0].Itens[I].Custo,
                     Primeiro->Orcamento().Etapas[0].Itens[I].Custo);
        QCOMPARE(Segundo->lblTotal->text(), QStringLiteral("Total com BDI: R$ 110,05"));

        // Outra base não usa o guardado desta.
        Dialogos_->Respostas = {true};
        // TrocarBase asks before it changes anything, which is why a yes was queued just above.
        // The prices stored for SP must not satisfy this request, so all three codes are asked for
        // again in RJ.
        Segundo->TrocarBase({"RJ", "DESONERADO", "2024-03-01"});
        QCOMPARE(UFsPedidas(), (std::vector<std::string>{"RJ", "RJ", "RJ"}));
        Servidor->LimparRequisicoes();

        TPreferenciasCache Sempre = CarregarPreferenciasCache();
        const TPreferenciasCache Antes = Sempre;
        // Saved and then followed by closing and opening the cache, in that order, so that the
        // cache starts again with the new validity. With 0 hours the prices stored earlier no
        // longer count and the three codes go to the service.
        Sempre.ValidadeHoras = 0;
        SalvarPreferenciasCache(Sempre);
        FinalizarCache();
        std::string Mensagem;
        QVERIFY(InicializarCache(Mensagem));
        Nova();
        AdicionarAoOrcamento(nullptr, TresItens);
        QCOMPARE(UFsPedidas().size(), std::size_t{3});
        // The preferences outlive the window and the case, so the earlier values are written back
        // and the cache is opened again with them before the case ends.
        SalvarPreferenciasCache(Antes);
        FinalizarCache();
        QVERIFY(InicializarCache(Mensagem));
    }

    void itensPedidosDuranteUmaPrecificacaoEntramDepois() {
        TfrmOrcamento* J = Nova();
        bool Pediu = false;
        // The hook runs inside AdicionarItens, so this is a call made while pricing is still in
        // progress. Pediu makes it happen once; without it the price of the second item would fire
        // the hook again and ask for another one.
        J->AoReceberPreco = [J, &Pediu] {
            if (!Pediu) {
                Pediu = true;
                J->AdicionarItens({TresItens[1]});
            }
        };
        J->AdicionarItens({TresItens[0]});
        // Cleared before the case ends because the lambda holds a reference to the local Pediu,
        // while the window lives on until cleanup.
        J->AoReceberPreco = nullptr;
        // Checked straight after the outer call returns, with no event loop in between:
        // AdicionarItens comes back only after the items that were waiting have gone in as well.
        QCOMPARE(J->Orcamento().Etapas.at(0).Itens.size(), std::size_t{2});
        QCOMPARE(J->Orcamento().Etapas[0].Itens[1].Codigo, std::string("87316"));
        QCOMPARE(J->Orcamento().Etapas[0].Itens[1].Custo, std::optional<int64_t>(10000));
    }

    // Ctrl+B no meio da troca de base, da exportação ou da impressão: o item espera e entra no fim, na base
    // do orçamento.
    void itensPedidosDuranteOutraLevaEntramNoFim() {
        const std::string Xlsx = Caminho(QStringLiteral("leva.xlsx")).toStdString();
        // Each entry starts one kind of batch that fetches prices and returns whether it
        // succeeded. The cost expected at the end depends on whether that batch also changed the
        // budget's base.
        const std::vector<std::pair<const char*, std::function<bool(TfrmOrcamento*)>>> Casos = {
            {"troca de base",
             [this](TfrmOrcamento* J) {
                 Dialogos_->Respostas = {true};
                 J->TrocarBase({"RJ", "DESONERADO", "2024-03-01"});
                 return J->Orcamento().Base.Estado == "RJ";
             }},
            {"exportação",
             [&Xlsx](TfrmOrcamento* J) {
                 std::string Mensagem;
                 return J->Exportar(Xlsx, Mensagem);
             }},
            {"impressão",
             [this](TfrmOrcamento* J) {
                 Dialogos_->Escolhas = {1}; // sintético e analítico: consulta as composições
                 J->Imprimir();
                 return true;
             }},
            {"comparação com outra base",
             [](TfrmOrcamento* J) {
                 // Comparing fetches prices for RJ but leaves the budget in SP. The result opens
                 // in a window of its own, or is null when the comparison did not go through, so
                 // it is closed only when it exists.
                 TfrmReajuste* R = J->CompararComBase({"RJ", "DESONERADO", "2024-03-01"});
                 if (R != nullptr)
                     R->close();
                 return R != nullptr;
             }},
        };
        for (const auto& [Nome, Fazer] : Casos) {
            TfrmOrcamento* J = Nova();
            // It starts with the composition rather than the input because the analytical parts of
            // the export and the print query compositions; a budget holding only an input would
            // give them nothing to fetch.
            J->AdicionarItens({TresItens[1]});
            std::string Mensagem;
            QVERIFY(LimparCache(Mensagem)); // a leva vai ao serviço
            bool Pediu = false;
            J->AoReceberPreco = [J, &Pediu] {
                if (!Pediu) {
                    Pediu = true;
                    J->AdicionarItens({TresItens[0]});
                }
            };
            QVERIFY2(Fazer(J), Nome);
            J->AoReceberPreco = nullptr;
            // Guards against an empty pass: if the batch had made no query, the hook would not
            // have fired and the checks below would say nothing about waiting items.
            QVERIFY2(Pediu, Nome);
            const auto& Itens = J->Orcamento().Etapas.at(0).Itens;
            QVERIFY2(Itens.size() == 2, Nome);
            QCOMPARE(Itens[1].Codigo, std::string("00123"));
            QCOMPARE(Itens[1].Base, J->Orcamento().Base);
            // The waiting item is priced in the base the budget has once the batch is over. After
            // the change of base that is RJ, 10.05 + 2.29 = 12.34, or 1234; in the export, the
            // print and the comparison it is still SP, 1005.
            QCOMPARE(Itens[1].Custo,
                     std::optional<int64_t>(J->Orcamento().Base.Estado == "RJ" ? 1234 : 1005));
        }
    }

    void fecharNoMeioDaPrecificacaoFechaDepois() {
        TfrmOrcamento* J = Nova();
        // QPointer becomes null when the window is destroyed, so the case can tell that it is gone
        // without touching a dead pointer.
        QPointer<TfrmOrcamento> Viva(J);
        // The close is refused while prices are arriving, since the window is still in use further
        // up the call stack. The request is remembered and carried out later.
        J->AoReceberPreco = [J] { QVERIFY(!J->close()); };
        J->AdicionarItens({TresItens[0]});
        QCOMPARE(J->Orcamento().Etapas.at(0).Itens.size(), std::size_t{1}); // a precificação terminou
        // O pedido volta: há alterações, então pergunta; Descartar fecha.
        Dialogos_->Escolhas = {1};
        // The remembered close needs the event loop, which this macro runs while it waits. The
        // answer was queued first, so the question finds it when it appears.
        QTRY_VERIFY(Viva.isNull());
        QCOMPARE(Dialogos_->Textos().constLast(), QStringLiteral("Salvar as alterações de \"Sem título\"?"));
    }

    void quantidadeRecusadaNoLugarEDesfeita() {
        TfrmOrcamento* J = Nova();
        J->AdicionarItens(TresItens);
        // Shortcuts and keyboard focus depend on an active window, so the cases that send keys
        // wait for it first.
        QVERIFY(QTest::qWaitForWindowActive(J));
        QTreeWidgetItem* Item = Linha(J, 0, 0);
        J->grdOrcamento->setCurrentItem(Item, 5);
        J->grdOrcamento->editItem(Item, 5);
        auto* Editor = J->grdOrcamento->findChild<QLineEdit*>(QStringLiteral("edQuantidade"));
        QVERIFY(Editor != nullptr);
        Editor->selectAll();
        // Five decimal places, one more than the stored quantity can hold. It must be refused
        // rather than rounded.
        QTest::keyClicks(Editor, QStringLiteral("12,34567"));
        QTest::keyClick(Editor, Qt::Key_Return);
        QApplication::processEvents();
        // Recusado: o editor fica aberto com a dica, e a quantidade não virou 0 nem mudou.
        QVERIFY(J->grdOrcamento->findChild<QLineEdit*>(QStringLiteral("edQuantidade")) == Editor);
        QCOMPARE(Editor->toolTip(), QStringLiteral("Use no máximo 4 casas decimais."));
        QCOMPARE(J->Orcamento().Etapas[0].Itens[0].Quantidade, EscalaQuantidade);
        Editor->selectAll();
        // Brazilian notation: the point groups thousands and the comma starts the decimals, so
        // this is 1234.5, stored as 1234.5 × 10000 = 12345000.
        QTest::keyClicks(Editor, QStringLiteral("1.234,5"));
        QTest::keyClick(Editor, Qt::Key_Return);
        // A gravação do editor chega como evento postado.
        QTRY_COMPARE(J->Orcamento().Etapas[0].Itens[0].Quantidade, int64_t{12345000});
        QCOMPARE(Linha(J, 0, 0)->text(5), QStringLiteral("1.234,5"));
        // The exact product is 12406.725, so this also checks the rounding of the half cent up to
        // 12.406,73. Adding the 100.00 of the other priced item gives the 12.506,73 of the total.
        QCOMPARE(Linha(J, 0, 0)->text(8), QStringLiteral("12.406,73")); // 1.234,5 × 10,05
        QCOMPARE(J->lblTotal->text(), QStringLiteral("Total com BDI: R$ 12.506,73"));

        QString Motivo;
        // The direct call goes through the same refusal and gives its reason. It must leave no
        // step on the undo stack, or the Ctrl+Z below would undo nothing and the quantity would
        // stay at 1.234,5.
        QVERIFY(!J->EditarQuantidade(0, 0, QStringLiteral("abc"), Motivo));
        QVERIFY(!Motivo.isEmpty());

        QTest::keyClick(J, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(J->Orcamento().Etapas[0].Itens[0].Quantidade, EscalaQuantidade);
        QCOMPARE(J->lblTotal->text(), QStringLiteral("Total com BDI: R$ 110,05"));
        QTest::keyClick(J, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(J->Orcamento().Etapas[0].Itens[0].Quantidade, int64_t{12345000});
    }

    // BDI inválido no campo: recusado no lugar, e a obra editada entra assim mesmo.
    void obraEntraComBdiInvalidoNoCampo() {
        TfrmOrcamento* J = Nova();
        J->edObra->setText(QStringLiteral("Posto de saúde"));
        J->edBdi->setText(QStringLiteral("abc"));
        // Leaving either field sends both to the budget. The work name goes in although the BDI
        // beside it is invalid; the BDI keeps its last good value, 0, and the typed text stays for
        // the user to correct.
        emit J->edObra->editingFinished();
        QCOMPARE(J->Orcamento().Obra, std::string("Posto de saúde"));
        QCOMPARE(J->Orcamento().Bdi, int64_t{0});
        QCOMPARE(J->edBdi->text(), QStringLiteral("abc"));
        QCOMPARE(J->edBdi->toolTip(), QStringLiteral("BDI inválido: use um percentual como 22,12."));
        QVERIFY(J->Alterado());
    }

    // Digitado e ainda não confirmado (o foco ainda no campo, sem Enter): Ctrl+S grava o que se vê, e fechar
    // pergunta e grava.
    void edicaoEmAndamentoEntraAoSalvarEAoFechar() {
        struct TCaso {
            const char* Campo;
            bool Fechar;
        };
        // The three fields are each tried with both ways of committing: first Ctrl+S, then
        // closing. Each round saves to a file of its own.
        const TCaso Casos[] = {{"obra", false}, {"bdi", false}, {"quantidade", false},
                               {"obra", true},  {"bdi", true},  {"quantidade", true}};
        int N = 0;
        for (const TCaso& C : Casos) {
            const QString Nome = QStringLiteral("andamento-%1.orcamento").arg(++N);
            const std::string Arquivo = Caminho(Nome).toStdString();
            const QString Campo = QString::fromLatin1(C.Campo);
            TfrmOrcamento* J = Nova();
            J->AdicionarItens({TresItens[0]});
            // Saved once before typing, so the window has a file and no pending changes. The check
            // further down that typing alone does not mark it as changed depends on this.
            QVERIFY(J->Salvar(Arquivo));
            QVERIFY(QTest::qWaitForWindowActive(J));
            // The two text fields exist from the start. The quantity editor exists only while a
            // cell is being edited, so null here means it still has to be opened in the grid.
            QLineEdit* Edicao = Campo == QLatin1String("obra")  ? J->edObra
                                : Campo == QLatin1String("bdi") ? J->edBdi
                                                                : nullptr;
            if (Edicao == nullptr) {
                J->grdOrcamento->setFocus();
                J->grdOrcamento->setCurrentItem(Linha(J, 0, 0), 5);
                J->grdOrcamento->editItem(Linha(J, 0, 0), 5);
                Edicao = J->grdOrcamento->findChild<QLineEdit*>(QStringLiteral("edQuantidade"));
                QVERIFY(Edicao != nullptr);
            }
            Edicao->setFocus();
            Edicao->selectAll();
            QTest::keyClicks(Edicao, Campo == QLatin1String("obra")  ? QStringLiteral("Creche")
                                     : Campo == QLatin1String("bdi") ? QStringLiteral("25,5")
                                                                     : QStringLiteral("7"));
            QVERIFY(Edicao->hasFocus());
            QVERIFY(!J->Alterado()); // nada confirmado ainda
            if (C.Fechar) {
                // Clears the record so that the first text found afterwards is the closing
                // question, then queues index 0, Salvar. The question must appear even though
                // nothing was marked as changed before the close.
                Dialogos_->Limpar();
                Dialogos_->Escolhas = {0};
                QVERIFY2(J->close(), C.Campo);
                QCOMPARE(Dialogos_->Textos().value(0),
                         QStringLiteral("Salvar as alterações de \"%1\"?").arg(Nome));
            } else {
                // The key goes to the field being edited, as it would for a user, so the shortcut
                // has to work from inside the editor and commit it before saving.
                QTest::keyClick(Edicao, Qt::Key_S, Qt::ControlModifier);
                QVERIFY2(!J->Alterado(), C.Campo);
            }
            // The result is read from disk and not from the window: it proves what was written,
            // and in the closing rounds J can no longer be used.
            TOrcamento Lido;
            std::string Mensagem;
            QVERIFY(AbrirOrcamento(Arquivo, Lido, Mensagem));
            // BDI is stored in hundredths of a percent, so 25,5 becomes 2550. The quantity 7
            // becomes 7 times the scale.
            if (Campo == QLatin1String("obra"))
                QCOMPARE(Lido.Obra, std::string("Creche"));
            else if (Campo == QLatin1String("bdi"))
                QCOMPARE(Lido.Bdi, int64_t{2550});
            else
                QCOMPARE(Lido.Etapas.at(0).Itens.at(0).Quantidade, 7 * EscalaQuantidade);
            if (!C.Fechar) {
                Dialogos_->Escolhas = {1};
                QVERIFY(J->close());
            }
        }
    }

    void etapasEItensMovidos() {
        TfrmOrcamento* J = Nova();
        J->AdicionarItens(TresItens);
        J->NovaEtapa(QStringLiteral("Estrutura"));
        QCOMPARE(J->Orcamento().Etapas.size(), std::size_t{2});
        QVERIFY(QTest::qWaitForWindowActive(J));
        // O último item da etapa 1 desce para o começo da etapa 2 (Alt+Baixo na grade).
        J->grdOrcamento->setFocus();
        // Rows count from 0, so this is the third item of the first stage. It has nowhere lower to
        // go inside the stage, which is what makes Alt+Down cross into the next one.
        J->grdOrcamento->setCurrentItem(Linha(J, 0, 2));
        QTest::keyClick(J->grdOrcamento, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(J->Orcamento().Etapas[0].Itens.size(), std::size_t{2});
        QCOMPARE(J->Orcamento().Etapas[1].Itens.at(0).Codigo, std::string("99999"));
        QCOMPARE(Linha(J, 1, 0)->text(0), QStringLiteral("2.1")); // renumerado
        // Needed by the next key press as well: Alt+Up acts on the current row, so if the
        // selection were lost the item would not go back.
        QCOMPARE(J->grdOrcamento->currentItem(), Linha(J, 1, 0)); // a seleção acompanha
        QTest::keyClick(J->grdOrcamento, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(J->Orcamento().Etapas[0].Itens.size(), std::size_t{3});
        // A etapa inteira sobe.
        J->grdOrcamento->setCurrentItem(Linha(J, 1, -1));
        QTest::keyClick(J->grdOrcamento, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(J->Orcamento().Etapas[0].Nome, std::string("Estrutura"));
        // Remover a etapa com itens pergunta; Não deixa tudo como está.
        J->grdOrcamento->setCurrentItem(Linha(J, 1, -1));
        // After the swap the second row is "Etapa 1" with its three items. No answer was queued
        // for this question, and the two stages still there show that it counted as a no.
        J->RemoverSelecionado();
        QCOMPARE(J->Orcamento().Etapas.size(), std::size_t{2});
        QVERIFY(Dialogos_->Textos().constLast().contains(QStringLiteral("Remover a etapa")));
        // Writing to the cell triggers the same handling as the inline editor. A name made only of
        // spaces is refused and the previous one is put back in the cell.
        Linha(J, 0, -1)->setText(3, QStringLiteral("  ")); // como o editor do nome deixa
        QCOMPARE(Linha(J, 0, -1)->text(3), QStringLiteral("Estrutura"));
        J->RenomearEtapa(0, QStringLiteral("Fundações"));
        QCOMPARE(Linha(J, 0, -1)->text(3), QStringLiteral("Fundações"));
        J->Pilha()->undo();
        QCOMPARE(Linha(J, 0, -1)->text(3), QStringLiteral("Estrutura"));
    }

    void capturaComDuasEtapas() {
        TfrmOrcamento* J = Nova();
        J->edObra->setText(QStringLiteral("Escola Municipal Jardim das Flores — bloco A"));
        J->edBdi->setText(QStringLiteral("22,23"));
        // Finishing the BDI field also commits the work name typed before it, which is checked
        // below.
        emit J->edBdi->editingFinished();
        J->NovaEtapa(QStringLiteral("Serviços preliminares"));
        J->AdicionarItens({TresItens[0], TresItens[2]});
        J->NovaEtapa(QStringLiteral("Estrutura"));
        J->AdicionarItens({TresItens[1]});
        QString Motivo;
        QVERIFY(J->EditarQuantidade(0, 0, QStringLiteral("1.250"), Motivo));
        QVERIFY(J->EditarQuantidade(1, 0, QStringLiteral("37,5"), Motivo));
        QCOMPARE(J->Orcamento().Etapas.size(), std::size_t{2});
        QCOMPARE(J->Orcamento().Obra, std::string("Escola Municipal Jardim das Flores — bloco A"));
        QCOMPARE(J->Orcamento().Bdi, int64_t{2223});
        J->resize(1200, 720);
        // Lets the layout settle after the resize; otherwise the picture could show the controls
        // in their old places.
        QApplication::processEvents();
        SalvarCaptura(J, QStringLiteral("orcamento-padrao.png"));
        J->resize(J->minimumSize());
        QApplication::processEvents();
        SalvarCaptura(J, QStringLiteral("orcamento-minimo.png"));
    }

    void trocarUFReprecificaTudoOuNada() {
        TfrmOrcamento* J = Nova();
        J->AdicionarItens(TresItens);
        Servidor->LimparRequisicoes();
        // A full copy, so the later comparisons cover the base, every item and every price at once
        // rather than a few chosen fields.
        const TOrcamento Antes = J->Orcamento();
        const int RJ = J->cbEstado->findText(QStringLiteral("RJ"), Qt::MatchStartsWith);

        // Não na pergunta: nada muda, e a lista volta para SP.
        J->cbEstado->setCurrentIndex(RJ);
        // Changing the index from code does not emit activated, which Qt reserves for a choice
        // made by the user, so the signal is sent by hand.
        emit J->cbEstado->activated(RJ);
        QVERIFY(
            Dialogos_->Textos().constLast().startsWith(QStringLiteral("Trocar a base do orçamento para RJ")));
        QCOMPARE(J->Orcamento(), Antes);
        QVERIFY(J->cbEstado->currentText().startsWith(QStringLiteral("SP")));
        // The question comes before the first query, so a refusal costs no request at all.
        QVERIFY(UFsPedidas().empty());

        // Cancelado no meio: nada muda (a captura mostra o progresso com o Cancelar).
        Dialogos_->Respostas = {true};
        // Runs when the first price arrives, while the change is half done. Cancelling there has
        // to drop the RJ prices already received, since a budget mixing two bases would have a
        // meaningless total.
        J->AoReceberPreco = [J] {
            QVERIFY(J->pnlProgresso->isVisible());
            QVERIFY(J->btnCancelar->isEnabled());
            SalvarCaptura(J, QStringLiteral("orcamento-progresso.png"));
            J->CancelarPrecificacao();
        };
        J->cbEstado->setCurrentIndex(RJ);
        emit J->cbEstado->activated(RJ);
        QCOMPARE(J->Orcamento(), Antes);
        QVERIFY(J->cbEstado->currentText().startsWith(QStringLiteral("SP")));
        QVERIFY(J->pnlProgresso->isHidden());

        // Sim: todos os itens com o preço do Rio (sem os que chegaram antes do Cancelar e ficaram guardados).
        std::string MensagemCache;
        QVERIFY(LimparCache(MensagemCache));
        Servidor->LimparRequisicoes();
        J->AoReceberPreco = nullptr;
        Dialogos_->Respostas = {true};
        J->cbEstado->setCurrentIndex(RJ);
        emit J->cbEstado->activated(RJ);
        const TOrcamento& O = J->Orcamento();
        QCOMPARE(O.Base.Estado, std::string("RJ"));
        QCOMPARE(UFsPedidas(), (std::vector<std::string>{"RJ", "RJ", "RJ"}));
        // 10.05 + 2.29 = 12.34 and 100.00 + 2.29 = 102.29, in cents. The item without a price
        // still moves to the new base and goes on without one.
        QCOMPARE(O.Etapas[0].Itens[0].Custo, std::optional<int64_t>(1234));
        QCOMPARE(O.Etapas[0].Itens[1].Custo, std::optional<int64_t>(10229));
        QVERIFY(!O.Etapas[0].Itens[2].Custo);
        for (const auto& Item : O.Etapas[0].Itens)
            QCOMPARE(Item.Base.Estado, std::string("RJ"));
        // E desfazer volta a base e os preços de São Paulo.
        J->Pilha()->undo();
        // One undo reverses the base and all the prices together, so the whole change is a single
        // step on the stack.
        QCOMPARE(J->Orcamento(), Antes);
        QVERIFY(J->cbEstado->currentText().startsWith(QStringLiteral("SP")));
    }

    void fecharComAlteracoesPerguntaCadaBotao() {
        TfrmOrcamento* J = Nova();
        J->AdicionarItens({TresItens[0]});
        QPointer<TfrmOrcamento> Viva(J);
        // Cancelar: fica aberta.
        Dialogos_->Escolhas = {2};
        QVERIFY(!J->close());
        QCOMPARE(Dialogos_->Textos().constLast(), QStringLiteral("Salvar as alterações de \"Sem título\"?"));
        // This order gives the indexes used by the closing cases: 0 is Salvar, 1 is Descartar and
        // 2 is Cancelar.
        QCOMPARE(Dialogos_->BotoesVistos, (QStringList{QStringLiteral("Salvar"), QStringLiteral("Descartar"),
                                                       QStringLiteral("Cancelar")}));
        // Salvar, e a caixa de salvar cancelada: continua aberta.
        Dialogos_->Escolhas = {0};
        // Salvar was chosen but no file was queued, so the save box counts as cancelled. The
        // window must stay open, or the changes would be lost without the user having chosen that.
        QVERIFY(!J->close());
        // Salvar com arquivo: grava e fecha.
        const QString Arquivo = Caminho(QStringLiteral("fechar.orcamento"));
        Dialogos_->Escolhas = {0};
        // With a file queued, the same answer now goes all the way: it writes, closes and puts the
        // path at the front of the recent list.
        Dialogos_->Arquivos.push_back({Arquivo, {}});
        QVERIFY(J->close());
        TOrcamento Lido;
        std::string Mensagem;
        QVERIFY(AbrirOrcamento(Arquivo.toStdString(), Lido, Mensagem));
        QCOMPARE(Lido.Etapas[0].Itens[0].Codigo, std::string("00123"));
        QCOMPARE(LerOrcamentosRecentes().front(), Arquivo.toStdString());
        // Descartar: fecha sem gravar.
        TfrmOrcamento* K = Nova();
        K->AdicionarItens({TresItens[0]});
        Dialogos_->Escolhas = {1};
        QVERIFY(K->close());
        // Sem alterações não pergunta.
        TfrmOrcamento* L = Nova();
        // Empties the record of earlier questions, so that finding it empty after the close means
        // that nothing was asked.
        Dialogos_->Limpar();
        QVERIFY(L->close());
        QVERIFY(Dialogos_->Gravados.empty());
    }

    void atalhosDeArquivoETitulo() {
        TfrmOrcamento* J = Nova();
        J->AdicionarItens({TresItens[0]});
        QVERIFY(QTest::qWaitForWindowActive(J));
        const QString A = Caminho(QStringLiteral("atalho.orcamento"));
        Dialogos_->Arquivos.push_back({A, {}});
        QTest::keyClick(J, Qt::Key_S, Qt::ControlModifier); // sem arquivo: pergunta onde
        // The title shows only the file name, not its folder. An asterisk is added when there are
        // changes and goes away after saving.
        QCOMPARE(J->windowTitle(), QStringLiteral("atalho.orcamento - Orçamento"));
        QString Motivo;
        QVERIFY(J->EditarQuantidade(0, 0, QStringLiteral("3"), Motivo));
        QCOMPARE(J->windowTitle(), QStringLiteral("atalho.orcamento* - Orçamento"));
        QTest::keyClick(J, Qt::Key_S, Qt::ControlModifier); // com arquivo: grava direto
        QCOMPARE(J->windowTitle(), QStringLiteral("atalho.orcamento - Orçamento"));
        const QString B = Caminho(QStringLiteral("outro"));
        Dialogos_->Arquivos.push_back({B, {}});
        QTest::keyClick(J, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        // J now belongs to the second file, which leaves the first one free to be opened in
        // another window below.
        QCOMPARE(J->Arquivo(), (B + QStringLiteral(".orcamento")).toStdString()); // a extensão entra
        // Ctrl+O abre numa janela nova, exatamente como foi salvo.
        Dialogos_->ArquivosAbrir = {A};
        QTest::keyClick(J, Qt::Key_O, Qt::ControlModifier);
        TfrmOrcamento* Aberta = nullptr;
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* O = qobject_cast<TfrmOrcamento*>(W); O && O != J && O->Arquivo() == A.toStdString())
                Aberta = O;
        QVERIFY(Aberta != nullptr);
        // They match because nothing was edited between saving the first file, with quantity 3,
        // and saving again under the new name.
        QCOMPARE(Aberta->Orcamento(), J->Orcamento());
        QVERIFY(!Aberta->Alterado());
        QCOMPARE(LerOrcamentosRecentes().front(), A.toStdString());
        // Abrir de novo o mesmo arquivo traz a janela que já o tem.
        Dialogos_->ArquivosAbrir = {A};
        QCOMPARE(AbrirOrcamentoEscolhido(nullptr), Aberta);
    }

    // Nome digitado sem a extensão: a caixa só conferiu esse nome, então quem põe a extensão pergunta antes
    // de substituir um arquivo que já existe com ela; Não deixa o outro orçamento intacto.
    void salvarComoSemExtensaoPerguntaAntesDeSubstituir() {
        const QString Outro = Caminho(QStringLiteral("existente.orcamento"));
        {
            // The inner block closes the file before the window tries to use it, so its content is
            // on disk and no handle is left open.
            QFile F(Outro);
            QVERIFY(F.open(QIODevice::WriteOnly));
            F.write("outro orçamento");
        }
        TfrmOrcamento* J = Nova();
        J->AdicionarItens({TresItens[0]});
        Dialogos_->Limpar();
        Dialogos_->Arquivos.push_back({Caminho(QStringLiteral("existente")), {}});
        Dialogos_->Respostas = {false};
        // The typed name "existente" is free, but the file that would really be written is
        // "existente.orcamento". Refusing must leave that file byte for byte as it was and the
        // budget still marked as changed.
        QVERIFY(!J->SalvarComo());
        QCOMPARE(Dialogos_->Textos().constLast(),
                 QStringLiteral("O arquivo \"existente.orcamento\" já existe. Deseja substituí-lo?"));
        QVERIFY(Dialogos_->Gravados.back().Aviso);
        QCOMPARE(LerBytes(Outro), QByteArray("outro orçamento"));
        QVERIFY(J->Alterado());
        // Sim substitui; um nome novo, ou já com a extensão (a caixa perguntou), não pergunta nada.
        Dialogos_->Arquivos.push_back({Caminho(QStringLiteral("existente")), {}});
        Dialogos_->Respostas = {true};
        QVERIFY(J->SalvarComo());
        QCOMPARE(J->Arquivo(), Outro.toStdString());
        for (const QString& Nome : {QStringLiteral("novo"), QStringLiteral("existente.orcamento")}) {
            Dialogos_->Limpar();
            Dialogos_->Arquivos.push_back({Caminho(Nome), {}});
            QVERIFY(J->SalvarComo());
            // The record holds one entry for each box shown, so exactly one means that no second
            // question followed. The second name already exists, but it is the window's own file.
            QCOMPARE(Dialogos_->Gravados.size(), std::size_t{1}); // só a caixa de salvar
        }
    }

    // Salvar no arquivo que outra janela tem aberto: recusado com a mensagem, e nada gravado.
    void salvarNoArquivoDeOutraJanelaRecusado() {
        const QString Aberto = Caminho(QStringLiteral("aberto.orcamento"));
        TfrmOrcamento* Dona = Nova();
        Dona->AdicionarItens({TresItens[0]});
        QVERIFY(Dona->Salvar(Aberto.toStdString()));
        // The bytes are kept to show later that neither refused attempt touched the file.
        const QByteArray Antes = LerBytes(Aberto);
        TfrmOrcamento* Outra = Nova();
        Outra->AdicionarItens({TresItens[1]});
        const QString Texto =
            QStringLiteral("O orçamento \"aberto.orcamento\" já está aberto em outra janela.");
        Dialogos_->Limpar();
        Dialogos_->Arquivos.push_back({Aberto, {}});
        QVERIFY(!Outra->SalvarComo());
        QCOMPARE(Dialogos_->Textos().constLast(), Texto);
        QCOMPARE(Dialogos_->Gravados.back().TipoMensagem, TTipoMensagem::Erro);
        // O mesmo arquivo escrito de outro jeito também.
        Dialogos_->Limpar();
        // The "/./" spells the same path differently. It must be refused too, so the check cannot
        // rely on comparing the texts as given.
        QVERIFY(!Outra->Salvar((Pasta.path() + QStringLiteral("/./aberto.orcamento")).toStdString()));
        QCOMPARE(Dialogos_->Textos().constLast(), Texto);
        QCOMPARE(LerBytes(Aberto), Antes);
        // A refused save must not adopt the path either: with it in place, the next Ctrl+S would
        // go straight to the other window's file.
        QVERIFY(Outra->Arquivo().empty());
        QVERIFY(Outra->Alterado());
        // A dona continua salvando no seu.
        QVERIFY(Dona->Salvar());
    }

    void arquivoRuimRecusadoComONome() {
        const QString Arquivo = Caminho(QStringLiteral("ruim.orcamento"));
        QFile F(Arquivo);
        QVERIFY(F.open(QIODevice::WriteOnly));
        // The format name is right and only the version is beyond what the program reads, so the
        // refusal comes from the version check. The message must also give the full path in
        // quotes.
        F.write("{\"formato\": \"tarvelindaro-orcamento\", \"versao\": 7}");
        F.close();
        Dialogos_->ArquivosAbrir = {Arquivo};
        QVERIFY(AbrirOrcamentoEscolhido(nullptr) == nullptr);
        QVERIFY(
            Dialogos_->Textos().constLast().contains(QStringLiteral("\"") + Arquivo + QStringLiteral("\"")));
        QVERIFY(Dialogos_->Textos().constLast().contains(QStringLiteral("versão mais nova")));
    }

    void recuperacaoDepoisDeUmaQueda() {
        TfrmOrcamento* J = Nova();
        J->AdicionarItens(TresItens);
        J->GravarRecuperacao();
        // Copied before the window is deleted, because Orcamento returns a reference into it.
        const TOrcamento Esperado = J->Orcamento();
        // Queda: a janela some sem fechar (nada pergunta, nada apaga a cópia).
        delete J;
        // Deleting directly skips the close handling, so the copy stays behind as it would after a
        // crash.
        QCOMPARE(CopiasDeixadas(PastaRecuperacao()).size(), std::size_t{1});
        Dialogos_->Escolhas = {0};
        OferecerRecuperacao(nullptr);
        QVERIFY(Dialogos_->Textos().constLast().contains(QStringLiteral("Recuperar")));
        QCOMPARE(Dialogos_->BotoesVistos.constFirst(), QStringLiteral("Recuperar"));
        TfrmOrcamento* R = UltimoOrcamentoAtivo();
        QTRY_VERIFY(UltimoOrcamentoAtivo() != nullptr);
        R = nullptr;
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* O = qobject_cast<TfrmOrcamento*>(W); O && O->isVisible())
                R = O;
        QVERIFY(R != nullptr);
        QCOMPARE(R->Orcamento(), Esperado);
        QVERIFY(R->Alterado()); // recuperado ainda não está salvo
        // A cópia antiga saiu; a da janela nova ficou no lugar.
        const auto Copias = CopiasDeixadas(PastaRecuperacao());
        QCOMPARE(Copias.size(), std::size_t{1});
        // The count alone would be the same if the old copy had simply stayed. Comparing the path
        // shows that the copy now belongs to the recovered window.
        QCOMPARE(Copias[0].Caminho, R->ArquivoRecuperacao());
    }

    // Duas cópias do programa abertas: a que começa não oferece as cópias de recuperação da outra (a trava da
    // marca dela está presa), só as de um programa que não está mais aberto.
    void copiaDeOutroProgramaAbertoNaoEOferecida() {
        // This local variable is the recovery folder and hides the temporary folder of the class,
        // which has the same name.
        const QString Pasta = Qs(PastaRecuperacao());
        QVERIFY(QDir().mkpath(Pasta));
        QLockFile Viva(Pasta + QStringLiteral("/99999.trava")); // o outro programa, aberto
        // The 0 means no waiting. The lock is held by this process, and the number in its name is
        // what links it to the copy starting with p99999; there is no lock for p99998, so its
        // owner counts as closed.
        QVERIFY(Viva.tryLock(0));
        std::string Mensagem;
        TOrcamento Obra;
        Obra.Obra = "Obra do outro programa";
        QVERIFY(GravarCopiaRecuperacao((Pasta + QStringLiteral("/p99999-1-a.orcamento")).toStdString(), Obra,
                                       {}, Mensagem));
        Obra.Obra = "Obra de um programa que caiu";
        QVERIFY(GravarCopiaRecuperacao((Pasta + QStringLiteral("/p99998-1-b.orcamento")).toStdString(), Obra,
                                       {}, Mensagem));
        Dialogos_->Limpar();
        // Two answers are queued although one question is expected, so an extra question would
        // still be answered and show up in the count instead of disturbing the case.
        Dialogos_->Escolhas = {2, 2}; // Depois
        OferecerRecuperacao(nullptr);
        QCOMPARE(Dialogos_->Textos().size(), 1);
        QVERIFY(Dialogos_->Textos().front().contains(QStringLiteral("Obra de um programa que caiu")));
        // Fechado o outro, a cópia dele é oferecida.
        Viva.unlock();
        Dialogos_->Limpar();
        Dialogos_->Escolhas = {2, 2};
        OferecerRecuperacao(nullptr);
        // Both are offered now: the second because its lock was released, and the first because
        // choosing Depois earlier left its copy in place.
        QCOMPARE(Dialogos_->Textos().size(), 2);
    }

    void planilhaEPdfLidosDeVolta() {
        TfrmOrcamento* J = Nova();
        J->AdicionarItens(TresItens);
        // Hundredths of a percent, so 25%. With the quantity of 2,5 set below, the lines cost
        // 10.05 and 250.00, or 260.05 before BDI.
        J->DefinirBdi(2500);
        QString Motivo;
        QVERIFY(J->EditarQuantidade(0, 1, QStringLiteral("2,5"), Motivo));
        const TTotaisOrcamento T = CalcularTotais(J->Orcamento());
        const QString Xlsx = Caminho(QStringLiteral("orcamento.xlsx"));
        std::string Mensagem;
        // O analítico vem da consulta de cada composição na base: sem nada guardado, uma por código; numa
        // segunda exportação, do que a primeira guardou.
        QVERIFY(LimparCache(Mensagem));
        Servidor->LimparRequisicoes();
        QVERIFY2(J->Exportar(Xlsx.toStdString(), Mensagem), Mensagem.c_str());
        // One request each for 87316 and 99999; 00123 is an input and has no composition to fetch.
        // The count is cumulative, so still finding 2 after the second export means that it asked
        // for nothing.
        QCOMPARE(Servidor->RequisicoesPara("/api/desktop/composicao.php").size(), std::size_t{2});
        QVERIFY2(J->Exportar(Xlsx.toStdString(), Mensagem), Mensagem.c_str());
        QCOMPARE(Servidor->RequisicoesPara("/api/desktop/composicao.php").size(), std::size_t{2});
        const QString Lido =
            Rodar(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LEITOR_XLSX_ORCAMENTO), Xlsx});
        // Parsed without exceptions, so a failure text from Rodar becomes a discarded value and
        // the next line prints it.
        const TJson Pasta_ = TJson::parse(Lido.toStdString(), nullptr, false);
        QVERIFY2(!Pasta_.is_discarded(), qPrintable(Lido));
        const TJson& S = Pasta_["abas"][0]["celulas"];
        // Only rows with SINAPI in column C are added. The range starts at row 11, one above the
        // first item, which is in row 12, so a row without that mark does not enter the sum.
        QCOMPARE(S["I18"]["formula"].get<std::string>(), std::string("=SUMIF(C11:C14,\"SINAPI\",I11:I14)"));
        QCOMPARE(S["I18"]["valor"].get<double>(), static_cast<double>(T.TotalComBdi) / 100.0);
        // Read as text: as a number the code would lose its leading zeros and become 123.
        QCOMPARE(S["B12"]["valor"].get<std::string>(), std::string("00123"));
        const TJson& A = Pasta_["abas"][1]["celulas"];
        QCOMPARE(A["B7"]["valor"].get<std::string>(), std::string("00370"));

        // PDF do sintético, A4 deitado, com os totais e "Página 1 de N".
        const QString Pdf = Caminho(QStringLiteral("orcamento.pdf"));
        QVERIFY2(GravarPdf(J->DocumentoImpressao(), Pdf.toStdString(), Mensagem), Mensagem.c_str());
        const QString Info = Rodar(QStringLiteral("pdfinfo"), {Pdf});
        // A4 is 595 by 842 points, so the width coming first shows that the page is landscape.
        QVERIFY2(Info.contains(QStringLiteral("842 x 595")), qPrintable(Info));
        // The normalisation turns compatibility characters, such as joined letters, into plain
        // ones, so the searches below do not depend on how the font wrote them in the PDF.
        const QString Texto =
            Rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")})
                .normalized(QString::NormalizationForm_KC);
        QVERIFY2(Texto.contains(QStringLiteral("Página 1 de ")), qPrintable(Texto));
        QVERIFY(Texto.contains(QStringLiteral("Total com BDI")));
        QVERIFY2(Texto.contains(Qs(FormatarCentavos(T.TotalComBdi))), qPrintable(Texto));
        QVERIFY(Texto.contains(QStringLiteral("sem preço")));
        QVERIFY(Texto.contains(QStringLiteral("Orçamento sintético")));
        // Os números ficam à direita no papel: os pesos 3,86 e 96,14, um embaixo do outro, terminam no
        // mesmo ponto e começam em pontos diferentes (as caixas das palavras, como o pdftotext as vê).
        const QString Caixas =
            Rodar(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Pdf, QStringLiteral("-")});
        // Finds the first box whose word is exactly this one and returns its left and right edges
        // in points. A word that is not there gives -1 for both, which the check after the calls
        // catches.
        const auto Caixa = [&Caixas](const QString& Palavra) {
            const QRegularExpressionMatch M =
                QRegularExpression(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>") +
                                   QRegularExpression::escape(Palavra) + QStringLiteral("</word>"))
                    .match(Caixas);
            return M.hasMatch() ? std::pair{M.captured(1).toDouble(), M.captured(2).toDouble()}
                                : std::pair{-1.0, -1.0};
        };
        // The weights follow from the costs: 10.05 / 260.05 is 3.86% and 250.00 / 260.05 is
        // 96.14%.
        const auto [Inicio386, Fim386] = Caixa(QStringLiteral("3,86"));
        const auto [Inicio9614, Fim9614] = Caixa(QStringLiteral("96,14"));
        QVERIFY2(Fim386 > 0 && Fim9614 > 0, qPrintable(Caixas));
        // Half a point of tolerance on the right edge, while the shorter number must start more
        // than 2 points further right. Left-aligned numbers would fail both checks.
        QVERIFY(std::abs(Fim386 - Fim9614) < 0.5);
        QVERIFY(Inicio386 - Inicio9614 > 2);
        // Uma cópia para uma pessoa olhar o papel.
        if (const QString Artefatos = qEnvironmentVariable("TARVELINDARO_ARTEFATOS"); !Artefatos.isEmpty()) {
            // QFile::copy does not overwrite, so a file left from an earlier run has to be removed
            // first.
            QFile::remove(QDir(Artefatos).filePath(QStringLiteral("orcamento.pdf")));
            QVERIFY(QFile::copy(Pdf, QDir(Artefatos).filePath(QStringLiteral("orcamento.pdf"))));
        }

        // Ctrl+P com a opção do analítico: a pré-visualização recebe as duas partes.
        const QString Previa = Caminho(QStringLiteral("previa.pdf"));
        // Takes the place of the preview window: it receives the drawing function and runs it on a
        // printer that writes a PDF, so that what would be shown on screen can be read as text.
        Dialogos_->AoPreVisualizar = [&Previa](const std::function<void(QPrinter&)>& Desenhar) {
            QPrinter Impressora(QPrinter::HighResolution);
            Impressora.setOutputFormat(QPrinter::PdfFormat);
            Impressora.setOutputFileName(Previa);
            Desenhar(Impressora);
        };
        Dialogos_->Escolhas = {1};
        QTest::keyClick(J, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(Dialogos_->BotoesVistos.at(1), QStringLiteral("Sintético e analítico"));
        const QString Duas =
            Rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Previa, QStringLiteral("-")})
                .normalized(QString::NormalizationForm_KC);
        QVERIFY2(Duas.contains(QStringLiteral("Analítico")) && Duas.contains(QStringLiteral("AREIA MEDIA")),
                 qPrintable(Duas));
        QVERIFY(Duas.contains(QStringLiteral("Total com BDI")));
        // The lambda refers to the local Previa, so it is removed before that variable goes away.
        Dialogos_->AoPreVisualizar = nullptr;
    }

    void sessaoRecusadaUmaVezENadaMuda() {
        TfrmOrcamento* J = Nova();
        J->AdicionarItens(TresItens);
        const TOrcamento Antes = J->Orcamento();
        Servidor->LimparRequisicoes();
        // From here each request gets a 401, whatever its path. The items were added before this,
        // so the budget already has good prices to protect.
        Servidor->DefinirPadrao([](const TRequisicaoGravada&) {
            return TRespostaRoteirizada::Json(401, R"({"message": "Sessão expirada."})");
        });
        Dialogos_->Limpar();
        Dialogos_->Respostas = {true, false}; // Sim à troca de base; Não a entrar de novo
        J->TrocarBase({"RJ", "DESONERADO", "2024-03-01"});
        QCOMPARE(J->Orcamento(), Antes);
        QVERIFY(J->cbEstado->currentText().startsWith(QStringLiteral("SP")));
        // A mensagem e a pergunta do novo acesso aparecem uma vez só, não uma por item.
        QCOMPARE(Dialogos_->Textos().filter(QStringLiteral("Deseja entrar novamente?")).size(), 1);
        const auto Pedidos = UFsPedidas().size();
        // A range and not an exact number: how many of the three queries had already left when the
        // first refusal arrived depends on timing.
        QVERIFY2(Pedidos >= 1 && Pedidos <= 3, std::to_string(Pedidos).c_str());
        QVERIFY(J->pnlProgresso->isHidden());
        // The failed change must also give the window back to the user, with the progress panel
        // hidden and the grid enabled.
        QVERIFY(J->grdOrcamento->isEnabled());
    }

    void itemDaJanelaDeDetalheEGradeDosItens() {
        TfrmOrcamento* J = Nova();
        TfrmDetalheComposicao D(nullptr);
        D.CriarComponentes();
        D.CarregarComposicao("87316", "SP", "DESONERADO", "2024-03-01");
        D.show();
        QVERIFY(QTest::qWaitForWindowActive(&D));
        // O item da janela (menu do cabeçalho e Ctrl+B fora das grades).
        auto* Proprio =
            D.findChild<QAction*>(QStringLiteral("acaoAdicionarOrcamento"), Qt::FindDirectChildrenOnly);
        // The search covered direct children only, because the grids in this window have an action
        // with the same name and a deeper search could return one of theirs.
        QVERIFY(Proprio != nullptr);
        QVERIFY(D.pnlCabecalho->actions().contains(Proprio));
        Proprio->trigger();
        QCOMPARE(J->Orcamento().Etapas.at(0).Itens.size(), std::size_t{1});
        const TItemOrcamento& Item = J->Orcamento().Etapas[0].Itens[0];
        QCOMPARE(Item.Codigo, std::string("87316"));
        QCOMPARE(Item.Tipo, TTipoItemOrcamento::Composicao);
        // The description came from the service together with the price, and the cost is in the
        // budget's own base.
        QCOMPARE(Item.Descricao, std::string("CONCRETO FCK = 25MPA")); // veio com o preço
        QCOMPARE(Item.Custo, std::optional<int64_t>(10000));
        // Ctrl+B na grade dos itens leva a linha selecionada (um insumo).
        D.activateWindow();
        D.grdItens->setFocus();
        D.grdItens->selectRow(0);
        QTest::keyClick(D.grdItens, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(J->Orcamento().Etapas[0].Itens.size(), std::size_t{2});
        // The selected row is the composition's only child, so the grid's shortcut adds that input
        // and not the composition shown in the window.
        QCOMPARE(J->Orcamento().Etapas[0].Itens[1].Codigo, std::string("00370"));
        QCOMPARE(J->Orcamento().Etapas[0].Itens[1].Tipo, TTipoItemOrcamento::Insumo);
        D.reject();
    }

    void itemDaComparacaoEntreEstados() {
        TfrmOrcamento* J = Nova();
        TfrmComparacaoEstados C(nullptr, TItemComparado::Insumo, "00123", "SP", "DESONERADO", "2024-03-01");
        C.CriarComponentes();
        C.show();
        C.IniciarConsulta();
        // The comparison runs in the background, so the case waits up to 20 seconds for it before
        // using the grid.
        QTRY_VERIFY_WITH_TIMEOUT(!C.Consultando(), 20000);
        C.grdComparacao->selectRow(3); // uma linha de outro estado: vai o item, na base do orçamento
        auto* Acao = C.grdComparacao->findChild<QAction*>(QStringLiteral("acaoAdicionarOrcamento"));
        QVERIFY(Acao != nullptr);
        Acao->trigger();
        QCOMPARE(J->Orcamento().Etapas.at(0).Itens.size(), std::size_t{1});
        QCOMPARE(J->Orcamento().Etapas[0].Itens[0].Codigo, std::string("00123"));
        // The row belonged to another state, but only the item is carried over; its price is
        // fetched again in SP, giving 1005.
        QCOMPARE(J->Orcamento().Etapas[0].Itens[0].Custo, std::optional<int64_t>(1005));
        QCOMPARE(J->Orcamento().Etapas[0].Itens[0].Base.Estado, std::string("SP"));
    }

    void calculoDoBdiComAFaixaDoTcu() {
        TfrmCalculoBdi Caixa;
        Caixa.show();
        QVERIFY(Caixa.Calcular());
        // The values the box opens with already give this result, which lies inside the range, so
        // the warning is empty.
        QCOMPARE(Caixa.lblResultado->text(), QStringLiteral("BDI = 22,23%"));
        QVERIFY(Caixa.lblAviso->text().isEmpty());
        QVERIFY(Caixa.lblFaixa->text().contains(QStringLiteral("20,34%")));
        QApplication::processEvents();
        SalvarCaptura(&Caixa, QStringLiteral("orcamento-bdi.png"));
        // Fora da faixa: aviso, não bloqueio.
        Caixa.edLucro->setText(QStringLiteral("12,00"));
        QVERIFY(Caixa.Calcular());
        QVERIFY(Caixa.lblAviso->text().startsWith(QStringLiteral("O BDI de ")));
        // The BDI outside the range can still be accepted: the warning informs the user and leaves
        // the buttons enabled.
        QVERIFY(Caixa.btnBotoes->isEnabled());
        QApplication::processEvents();
        SalvarCaptura(&Caixa, QStringLiteral("orcamento-bdi-aviso.png"));
        Caixa.resize(Caixa.minimumSize());
        QApplication::processEvents();
        SalvarCaptura(&Caixa, QStringLiteral("orcamento-bdi-minimo.png"));
        Caixa.edTributos->setText(QStringLiteral("abc"));
        // Text that is not a number is different from a value outside the range: here there is no
        // result and Calcular returns false.
        QVERIFY(!Caixa.Calcular());
    }

    // F1 no cálculo do BDI abre a lista dos atalhos, como nas outras janelas.
    void f1NoCalculoDoBdiMostraOsAtalhos() {
        TfrmCalculoBdi Caixa;
        Caixa.show();
        QVERIFY(QTest::qWaitForWindowActive(&Caixa));
        Caixa.edLucro->setFocus();
        QCOMPARE(TituloDaListaDeAtalhos(Caixa.edLucro), QStringLiteral("Atalhos do teclado"));
    }
};

// Needs the QApplication to exist already, since the cases create windows. The value returned is
// the one from Qt Test, 0 when no case failed, and the arguments can select single cases.
int ExecutarTesteOrcamento(int argc, char** argv) {
    TesteOrcamento T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteOrcamento.moc"
