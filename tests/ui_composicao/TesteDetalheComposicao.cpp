// Janela de detalhe da composição: as regras puras direto, e a janela com widgets reais fora da tela
// contra o serviço HTTPS roteirizado em 127.0.0.1.

#include "DialogosRoteirizados.h"
#include "ServidorTeste.h"
#include "api/uApiCliente.h"
#include "cache/uCacheLocal.h"
#include "regras/uRegrasCache.h"
#include "regras/uRegrasComposicao.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/composicao/uDetalheComposicaoInterno.h"
#include "ui/comum/uGraficoHistorico.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <ctime>
#include <memory>
#include <numeric>

using namespace RegrasComposicao;

namespace {

// Each path serves both as the key for scripting replies and as the filter for counting recorded
// requests. A path that differs from what the window really calls would give a count of zero, not
// a visible error.
const std::string CaminhoComposicao = "/api/desktop/composicao.php";
const std::string CaminhoExplodida = "/api/desktop/composicao_explode.php";
const std::string CaminhoHistorico = "/api/desktop/historico.php";

// Composição de referência: preço desonerado 200 com 35,5 % de mão de obra; dois itens, um deles
// sub-composição, cujos "valor_total" de propósito não batem com quantidade × preço.
const char* const RespostaComposicao = R"J({
  "codigo": "87292", "nome": "ARGAMASSA TRAÇO 1:2:8 (EM VOLUME DE CIMENTO, CAL E AREIA)",
  "grupo": "ARGAMASSAS", "classe": "ASSENTAMENTO", "unidade": "M3",
  "estado": "SP", "data_referencia": "2024-03-01 00:00:00",
  "preco_desonerado": 200, "preco_naodesonerado": "250.00",
  "percentual_mao_obra_desonerado": 35.5, "percentual_mao_obra_naodesonerado": "40",
  "itens": [
    {"tipo": "INSUMO", "codigo": "00370", "nome": "AREIA MEDIA", "unidade": "M3",
     "quantidade": 0.125, "preco_desonerado": 80, "preco_naodesonerado": 90, "valor_total": 999},
    {"tipo": "Composicao", "codigo": "88316", "nome": "SERVENTE COM ENCARGOS", "unidade": "H",
     "quantidade": "2", "preco_desonerado": "612.25", "preco_naodesonerado": 700, "valor_total": 1}
  ]})J";

// The total of 4321.5 is far from the 40 that the two rows add up to, so a window that summed the
// rows itself would be caught. The second row sends its numbers as text, which must parse to the
// same values as real numbers.
const char* const RespostaExplodida = R"({
  "valor_total": 4321.5,
  "insumos": [
    {"tipo": "INSUMO", "codigo": "00370", "nome": "AREIA MEDIA", "unidade": "M3",
     "quantidade": 0.125, "preco_unitario": 80, "valor_total": 10},
    {"tipo": "COMPOSICAO", "codigo": "88316", "nome": "SERVENTE", "unidade": "H",
     "quantidade": "1.5", "preco_unitario": "20", "valor_total": "30"}
  ]})";

// Três pontos: preços como número e como texto (os dois valem), e um não desonerado nulo.
const char* const RespostaHistorico3 = R"({"historico": [
    {"data": "2024-01-01", "preco_desonerado": 1234.5, "preco_naodesonerado": "1300.00"},
    {"data": "2024-02-01", "preco_desonerado": " 1250.75 ", "preco_naodesonerado": null},
    {"data": "2024-03-15", "preco_desonerado": "abc", "preco_naodesonerado": 1320}
  ]})";

std::string HistoricoComPontos(int N) {
    std::string Json = R"({"historico": [)";
    for (int I = 0; I < N; ++I) {
        if (I > 0)
            Json += ",";
        // Ten characters of date plus the terminator fit in 16, and snprintf is bounded by the
        // buffer size in any case.
        char Data[16];
        std::snprintf(Data, sizeof Data, "2023-%02d-01", I % 12 + 1);
        // The raw strings hold the JSON quotes around the date, while the two prices are written
        // bare so that they arrive as numbers and not as text.
        Json += R"({"data": ")" + std::string(Data) + R"(", "preco_desonerado": )" + std::to_string(100 + I) +
                R"(, "preco_naodesonerado": )" + std::to_string(110 + I) + "}";
    }
    return Json + "]}";
}

// Parses the recorded request body, so the cases can check single members or the whole text
// through dump().
TJson CorpoDe(const TRequisicaoGravada& R) {
    return TJson::parse(R.Corpo);
}

// Lets byte colours from the rules and colours read from widgets be compared as the same QColor
// type.
QColor CorQ(uint8_t R, uint8_t G, uint8_t B) {
    return QColor(R, G, B);
}

// Changes the default locale of the whole process, which is where the window gets its separators.
// It has to run before the window loads, because the texts are formatted during the load. Any name
// other than the two listed selects the C locale.
void UsarLocalidade(const QString& Nome) {
    if (Nome == QLatin1String("pt_BR"))
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    else if (Nome == QLatin1String("en_US"))
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    else
        QLocale::setDefault(QLocale::c());
}

// Sends the same 200 body through the dripping reply, for the case that needs several requests to
// be open at the same moment.
TRespostaRoteirizada Devagar(const char* Corpo) {
    return TRespostaRoteirizada::JsonGotejado(200, Corpo, 1);
}

// Saves a picture only when the environment variable names a folder. Without it the call does
// nothing, and a failed save is ignored, so the calling case never depends on the picture.
void SalvarCapturaSeHouver(QWidget* W, const QString& Nome) {
    const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
    if (!Pasta.isEmpty())
        W->grab().save(Pasta + "/" + Nome);
}

// Adds up the real column widths after layout, to be compared with the space the grid should fill.
int SomaColunas(const QTableWidget* G) {
    int Soma = 0;
    for (int C = 0; C < G->columnCount(); ++C)
        Soma += G->columnWidth(C);
    return Soma;
}

} // namespace

// Qt Test runs the private slots in declaration order and feeds each case from the slot of the
// same name ending in _data. One HTTPS server lives for the whole run, while init() resets
// requests, cache, scripts, dialogs and locale before every case and every data row. A typical
// case scripts replies, opens a real window with Abrir, switches tabs with Ativar, then checks the
// widgets and the requests the server recorded.
class TesteDetalheComposicao : public QObject {
    Q_OBJECT

    std::unique_ptr<TServidorTeste> Servidor;
    // Plain pointer to the dialog double installed by init(); nothing here deletes it. It is
    // replaced for every case, so a pointer kept from an earlier case must not be used.
    TDialogosRoteirizados* Dialogos = nullptr;

    // Follows the order the window needs: create the controls, load, and only then show. The load
    // has finished when CarregarComposicao returns, so callers can check texts and requests at
    // once. The code is passed with blanks around it on purpose: the request must still carry
    // "87292". The final event round lets the layout settle before sizes are read.
    std::unique_ptr<TfrmDetalheComposicao> Abrir(const std::string& Regime = "DESONERADO") {
        auto W = std::make_unique<TfrmDetalheComposicao>(nullptr);
        W->CriarComponentes();
        W->CarregarComposicao(" 87292 ", "SP", Regime, "2024-03-01");
        W->show();
        QCoreApplication::processEvents();
        return W;
    }

    // Switches tab the way a user would, which is what makes a tab fill itself. QTabWidget signals
    // only a real change of page, so cases that want a second activation go to another tab first
    // and then come back.
    void Ativar(TfrmDetalheComposicao& W, QWidget* Aba) {
        W.pgDetalhes->setCurrentWidget(Aba);
        QCoreApplication::processEvents();
    }

    // Troca as respostas de um caminho (em fila: cada consulta consome a próxima, a última se repete);
    // os outros dois caminhos ficam com as respostas de referência.
    void Roteiro(const std::string& Caminho, std::initializer_list<TRespostaRoteirizada> Respostas) {
        // Replies are queued, so the old ones must go first; otherwise the window would consume
        // the reference replies left by init() before the ones given here.
        Servidor->LimparRoteiros();
        // The reference reply for each of the three paths, used for every path the caller does not
        // replace.
        const std::pair<std::string, const char*> Padrao[] = {{CaminhoComposicao, RespostaComposicao},
                                                              {CaminhoExplodida, RespostaExplodida},
                                                              {CaminhoHistorico, RespostaHistorico3}};
        // An empty path matches none of the three, so all of them get their reference reply;
        // init() relies on this by calling Roteiro({}, {}). Replies given for a path outside this
        // table would never be scripted.
        for (const auto& [C, Corpo] : Padrao) {
            if (C != Caminho)
                Servidor->Roteirizar(C, TRespostaRoteirizada::Json(200, Corpo));
            else
                for (const auto& R : Respostas)
                    Servidor->Roteirizar(C, R);
        }
    }

    // Counts every request to the path since init() cleared the record, including those the window
    // sends while opening. That is why a case that has opened one window usually starts from one
    // and not from zero.
    std::size_t Consultas(const std::string& Caminho) const {
        return Servidor->RequisicoesPara(Caminho).size();
    }

private slots:
    // Points the API client at the local server once for all cases. The server has to exist first,
    // since its address is only known after it is created, and the client needs the test CA file
    // to accept its certificate.
    void initTestCase() {
        Servidor = std::make_unique<TServidorTeste>();
        DefinirEnderecoServicoParaTestes(Servidor->Endereco());
        DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
        Sessao.Token = std::string(64, 'a');
    }

    // Runs before every case and every data row, so a row never sees requests, cached replies,
    // scripts, dialogs or locale left by the one before.
    void init() {
        Servidor->LimparRequisicoes();
        Servidor->ZerarContagens();
        // Cada caso começa sem nada guardado de um caso anterior.
        std::string Mensagem;
        // The cache outlives a window, so without this a case could show data saved by an earlier
        // one. A failure here stops the case, with the cache's own message as the reason.
        QVERIFY2(LimparCache(Mensagem), Mensagem.c_str());
        Roteiro({}, {});
        // A new double starts with no recorded dialogs, which lets cases assert that Gravados is
        // empty or holds exactly one entry.
        Dialogos = TDialogosRoteirizados::Instalar();
        // Most expected texts use a decimal comma. Setting the locale here also undoes the change
        // made by the C and English rows of cabecalhoEItens.
        UsarLocalidade(QStringLiteral("pt_BR"));
    }

    // Undoes the process-wide overrides while the server object is still alive; the member itself
    // is only destroyed later, with the test object.
    void cleanupTestCase() {
        InstalarDialogos(nullptr);
        DefinirEnderecoServicoParaTestes({});
        DefinirCertificadosCAParaTestes({});
    }

    // ---- Regras puras ----

    void formatacao_data() {
        // Milhar and Decimal are the separators handed to the formatter, so these rows do not
        // depend on the process locale.
        QTest::addColumn<QString>("Funcao");
        QTest::addColumn<double>("Valor");
        QTest::addColumn<QString>("Milhar");
        QTest::addColumn<QString>("Decimal");
        QTest::addColumn<QString>("Esperado");
        QTest::newRow("moeda br") << "moeda" << 1234.5 << "."
                                  << ","
                                  << "R$ 1.234,50";
        // The third decimal is rounded away: 1234567.891 becomes 1,234,567.89 with groups of three
        // digits.
        QTest::newRow("moeda ponto") << "moeda" << 1234567.891 << ","
                                     << "."
                                     << "R$ 1,234,567.89";
        QTest::newRow("moeda zero") << "moeda" << 0.0 << "."
                                    << ","
                                    << "R$ 0,00";
        // Coefficients always show four decimals, so 0.125 is padded to 0,1250; prices and
        // percentages show two.
        QTest::newRow("coeficiente oitavo br") << "coeficiente" << 0.125 << "."
                                               << ","
                                               << "0,1250";
        QTest::newRow("coeficiente oitavo ponto") << "coeficiente" << 0.125 << ","
                                                  << "."
                                                  << "0.1250";
        QTest::newRow("coeficiente milhar") << "coeficiente" << 12345.6 << "."
                                            << ","
                                            << "12.345,6000";
        // A percentage is never grouped: 1234.5 gives 1234,50 even though a thousands separator is
        // passed in.
        QTest::newRow("percentual sem milhar") << "percentual" << 1234.5 << "."
                                               << ","
                                               << "1234,50";
        QTest::newRow("percentual ponto") << "percentual" << 35.5 << ","
                                          << "."
                                          << "35.50";
        // Same digits as the currency format but without the "R$ " prefix, as the history grid
        // needs.
        QTest::newRow("preco sem prefixo") << "preco" << 1234.5 << "."
                                           << ","
                                           << "1.234,50";
    }
    // The first column picks the formatter by name. Any name other than the three tested falls
    // through to FormatarPreco, so a new row for another function needs its own branch.
    void formatacao() {
        QFETCH(QString, Funcao);
        QFETCH(double, Valor);
        QFETCH(QString, Milhar);
        QFETCH(QString, Decimal);
        QFETCH(QString, Esperado);
        // The fields are filled by position, thousands first and decimal second. Both are strings,
        // so swapping them would compile and change every expected text.
        const TSeparadores Sep{Milhar.toStdString(), Decimal.toStdString()};
        std::string Texto;
        if (Funcao == QLatin1String("moeda"))
            Texto = FormatarMoeda(Valor, Sep);
        else if (Funcao == QLatin1String("coeficiente"))
            Texto = FormatarCoeficiente(Valor, Sep);
        else if (Funcao == QLatin1String("percentual"))
            Texto = FormatarPercentual(Valor, Sep);
        else
            Texto = FormatarPreco(Valor, Sep);
        QCOMPARE(QString::fromStdString(Texto), Esperado);
    }

    // A date becomes "month/year" only when it starts with yyyy-mm-dd, the month is 01 to 12 and
    // the day is 01. Whatever follows the date is then dropped. In every other case the text comes
    // back exactly as it was, including its time part.
    void rotuloMes_data() {
        QTest::addColumn<QString>("Data");
        QTest::addColumn<QString>("Esperado");
        QTest::newRow("primeiro do mes") << "2024-03-01"
                                         << "Março/2024";
        QTest::newRow("com hora") << "2024-03-01 00:00:00"
                                  << "Março/2024";
        QTest::newRow("dezembro") << "2023-12-01T08:00"
                                  << "Dezembro/2023";
        // Only the first of the month stands for a whole month, so another day keeps the full
        // date.
        QTest::newRow("dia 15") << "2024-03-15"
                                << "2024-03-15";
        QTest::newRow("dia 15 com hora") << "2024-03-15 00:00:00"
                                         << "2024-03-15 00:00:00";
        QTest::newRow("mes 13") << "2024-13-01"
                                << "2024-13-01";
        QTest::newRow("mes 00") << "2024-00-01"
                                << "2024-00-01";
        // A month with one digit shifts the later characters, so the text no longer has the
        // expected layout and is returned unchanged.
        QTest::newRow("curto") << "2024-3-01"
                               << "2024-3-01";
        QTest::newRow("barras") << "2024/03/01"
                                << "2024/03/01";
        QTest::newRow("ano nao numerico") << "abcd-03-01 x"
                                          << "abcd-03-01 x";
        QTest::newRow("vazio") << ""
                               << "";
    }
    void rotuloMes() {
        QFETCH(QString, Data);
        QFETCH(QString, Esperado);
        QCOMPARE(QString::fromStdString(RotuloMes(Data.toStdString())), Esperado);
    }

    // The seven columns share the client width minus 8 in parts of 10, 8, 34, 6, 12, 14 and 16
    // percent. With 1008 there are 1000 pixels to share, and each percentage can be read directly
    // from the result.
    void larguras_data() {
        QTest::addColumn<int>("LarguraCliente");
        QTest::addColumn<QList<int>>("Esperado");
        QTest::newRow("redonda") << 1008 << QList<int>{100, 80, 340, 60, 120, 140, 160};
        // 82,5 e 280,5 descem ao par; 49,5 sobe ao par.
        QTest::newRow("empates 833") << 833 << QList<int>{82, 66, 280, 50, 99, 116, 132};
        // 925 pixels to share: 92.5 goes down to 92, 314.5 to 314, 55.5 up to 56 and 129.5 up to
        // 130. Ordinary rounding of halves upwards would give 93 and 315, so this row pins
        // rounding to the even neighbour.
        QTest::newRow("empates 933") << 933 << QList<int>{92, 74, 314, 56, 111, 130, 148};
    }
    void larguras() {
        QFETCH(int, LarguraCliente);
        QFETCH(QList<int>, Esperado);
        const auto L = CalcularLargurasItens(LarguraCliente);
        QCOMPARE(QList<int>(L.begin(), L.end()), Esperado);
        // The rounded widths must still add up exactly to the available space; an error of one
        // pixel would leave a gap or push the last column out.
        QCOMPARE(std::accumulate(L.begin(), L.end(), 0), LarguraCliente - 8);
    }

    // Row 0 is the title, odd rows are white and even rows slightly tinted. A sub-composition
    // replaces the background of its row and turns it bold. Column 6, the partial cost, sets its
    // own font colour and bold but keeps the background of the row.
    void estiloCelula_data() {
        QTest::addColumn<QString>("Tipo");
        QTest::addColumn<int>("Coluna");
        QTest::addColumn<int>("Linha");
        QTest::addColumn<QColor>("Fundo");
        QTest::addColumn<QColor>("Fonte");
        QTest::addColumn<bool>("Negrito");
        // The title style wins over the type: row 0 keeps the title colours even when the type is
        // COMPOSICAO.
        QTest::newRow("titulo") << "COMPOSICAO" << 2 << 0 << CorQ(243, 238, 233) << CorQ(85, 68, 51) << true;
        QTest::newRow("linha impar") << "INSUMO" << 2 << 1 << CorQ(255, 255, 255) << CorQ(51, 51, 51)
                                     << false;
        QTest::newRow("linha par") << "INSUMO" << 0 << 2 << CorQ(252, 251, 250) << CorQ(51, 51, 51) << false;
        QTest::newRow("custo parcial")
            << "INSUMO" << 6 << 2 << CorQ(252, 251, 250) << CorQ(69, 95, 48) << true;
        QTest::newRow("subcomposicao")
            << "COMPOSICAO" << 1 << 1 << CorQ(252, 246, 240) << CorQ(112, 79, 48) << true;
        QTest::newRow("subcomposicao sem caixa")
            << "Composicao" << 3 << 2 << CorQ(252, 246, 240) << CorQ(112, 79, 48) << true;
        // Both rules meet here: the background comes from the sub-composition and the font colour
        // from the cost column. The type is matched without regard to case.
        QTest::newRow("subcomposicao custo")
            << "composicao" << 6 << 2 << CorQ(252, 246, 240) << CorQ(69, 95, 48) << true;
        // The accented spelling is a different text and does not match, so the row is styled as an
        // ordinary item.
        QTest::newRow("quase subcomposicao")
            << "COMPOSIÇÃO" << 1 << 1 << CorQ(255, 255, 255) << CorQ(51, 51, 51) << false;
    }
    void estiloCelula() {
        QFETCH(QString, Tipo);
        QFETCH(int, Coluna);
        QFETCH(int, Linha);
        QFETCH(QColor, Fundo);
        QFETCH(QColor, Fonte);
        QFETCH(bool, Negrito);
        const TEstiloCelula E = EstiloCelula(Tipo.toStdString(), Coluna, Linha);
        QCOMPARE(CorQ(E.Fundo.R, E.Fundo.G, E.Fundo.B), Fundo);
        QCOMPARE(CorQ(E.Fonte.R, E.Fonte.G, E.Fonte.B), Fonte);
        QCOMPARE(E.Negrito, Negrito);
    }

    // The height is (points + 1) × 27 + 4, where the extra row is the title, and never less than
    // 220. Zero points would give 31 and three would give 112, so both are raised to the minimum;
    // eight points are the first to exceed it.
    void alturaGradeHistorico() {
        QCOMPARE(AlturaGradeHistorico(0), 220);
        QCOMPARE(AlturaGradeHistorico(3), 220);
        QCOMPARE(AlturaGradeHistorico(7), 220);  // 8 × 27 + 4 = 220
        QCOMPARE(AlturaGradeHistorico(8), 247);  // 9 linhas: passa de 220
        QCOMPARE(AlturaGradeHistorico(12), 355); // 13 × 27 + 4
    }

    // ---- Janela: cabeçalho e itens ----

    void abrirMostraModalEDestroi() {
        // QPointer turns null by itself when the window is deleted, which is how the case proves
        // that the call destroys the window before returning.
        QPointer<TfrmDetalheComposicao> Vista;
        QString Titulo;
        // A carga processa eventos antes de mostrar a janela: espera a janela modal aparecer.
        QTimer Espera;
        Espera.setInterval(10);
        // The modal call below blocks this function, so the checks run from a timer inside its
        // event loop. While no modal window exists, or it is of another type, the cast gives null
        // and the timer tries again 10 ms later.
        connect(&Espera, &QTimer::timeout, [&] {
            Vista = qobject_cast<TfrmDetalheComposicao*>(QApplication::activeModalWidget());
            if (Vista == nullptr)
                return;
            // Stopped before the click, so that no further tick looks for a window that is already
            // closing.
            Espera.stop();
            Titulo = Vista->lblTitulo->text();
            // The title is copied beforehand because the window is gone once the call returns.
            // This click ends the modal loop; without it AbrirDetalheComposicao would not return.
            QTest::mouseClick(Vista->btnFechar, Qt::LeftButton);
        });
        Espera.start();
        QWidget Dono;
        // Blocks until the window is closed, so the timer has to be running already at this point.
        AbrirDetalheComposicao(&Dono, "87292", "SP", "DESONERADO", "2024-03-01");
        QCOMPARE(Titulo, QStringLiteral("COMPOSIÇÃO SINAPI 87292"));
        QVERIFY(Vista.isNull());
        // A carga roda antes de a janela aparecer: uma só consulta, com "TODOS".
        const auto Reqs = Servidor->RequisicoesPara(CaminhoComposicao);
        QCOMPARE(Reqs.size(), std::size_t{1});
        QCOMPARE(CorpoDe(Reqs[0]).dump(),
                 std::string(R"({"codigo":"87292","estado":"SP","regime":"TODOS","data_ref":"2024-03-01"})"));
    }

    // Pins the fixed sizes, texts and names of the window. The pixel values are part of the
    // layout, so an intended change there has to be made here too.
    void janelaControles() {
        auto W = Abrir();
        QCOMPARE(W->windowTitle(), QStringLiteral("Detalhamento da composição SINAPI"));
        QCOMPARE(W->size(), QSize(1100, 680));
        QCOMPARE(W->minimumSize(), QSize(850, 500));
        QVERIFY(!(W->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(W->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(W->pnlCabecalho->height(), 195);
        QCOMPARE(W->pnlRodape->height(), 48);
        QCOMPARE(W->pgDetalhes->count(), 3);
        QCOMPARE(W->pgDetalhes->tabText(0), QStringLiteral("Composição"));
        QCOMPARE(W->pgDetalhes->tabText(1), QStringLiteral("Composição explodida"));
        QCOMPARE(W->pgDetalhes->tabText(2), QStringLiteral("Histórico de preços"));
        // The reply for this tab is already requested at opening, but its grid keeps the waiting
        // text until the tab is activated for the first time.
        QCOMPARE(W->grdExplodida->item(0, 0)->text(), QStringLiteral("Aguardando consulta..."));
        // The initial choice goes with the period "1y" in the first history request.
        QCOMPARE(W->cbPeriodo->currentText(), QStringLiteral("Últimos 12 meses"));
        QCOMPARE(W->pbGrafico->Variante(), TVarianteGrafico::Composicao);
        QCOMPARE(W->grdItens->verticalHeader()->defaultSectionSize(), 27);
        // The button sits 125 pixels from the right edge and is 100 wide, which leaves a margin of
        // 25: x is 975 at width 1100 and must become 725 at width 850.
        QCOMPARE(W->btnFechar->geometry(), QRect(1100 - 125, 8, 100, 30));
        // Redimensionar abaixo do mínimo é recusado; o botão segue a borda direita.
        W->resize(600, 300);
        QCOMPARE(W->size(), QSize(850, 500));
        QCOMPARE(W->btnFechar->x(), 850 - 125);
        // The controls are of several widget classes, so they are walked through their common base
        // QObject. The check only demands that each name is set, not a given spelling.
        for (QObject* Controle : std::initializer_list<QObject*>{
                 W->lblTitulo, W->lblDescricao, W->lblClassificacao, W->lblPreco, W->lblDetalhes, W->grdItens,
                 W->grdExplodida, W->sbHistorico, W->pnlHistoricoTopo, W->lblHistorico, W->cbPeriodo,
                 W->pbGrafico, W->grdHistorico, W->lblStatus, W->btnFechar})
            QVERIFY2(!Controle->objectName().isEmpty(), "controle sem nome");
    }

    // The same reply under three locales. Partial costs are quantity × price, 0.125 × 80 = 10 and
    // 2 × 612.25 = 1224.50, and they add up to 1234.50; the valor_total members 999 and 1 must not
    // appear. Only the separators change: the month name, the labels and "R$" stay the same in
    // every locale.
    void cabecalhoEItens_data() {
        QTest::addColumn<QString>("Localidade");
        QTest::addColumn<QString>("Detalhes");
        QTest::addColumn<QStringList>("Linha1");
        QTest::addColumn<QStringList>("Linha2");
        QTest::addColumn<QString>("Status");
        QTest::newRow("virgula decimal")
            << "pt_BR"
            << "ESTADO: SP     |     REFERÊNCIA: Março/2024     |     MÃO DE OBRA: 35,50% (R$ 71,00)"
            << QStringList{"INSUMO", "00370", "AREIA MEDIA", "M3", "0,1250", "R$ 80,00", "R$ 10,00"}
            << QStringList{"Composicao", "88316",      "SERVENTE COM ENCARGOS", "H", "2,0000",
                           "R$ 612,25",  "R$ 1.224,50"}
            << "Itens: 2    |    Total dos custos parciais (Desonerado): R$ 1.234,50";
        QTest::newRow("ponto decimal C")
            << "C"
            << "ESTADO: SP     |     REFERÊNCIA: Março/2024     |     MÃO DE OBRA: 35.50% (R$ 71.00)"
            << QStringList{"INSUMO", "00370", "AREIA MEDIA", "M3", "0.1250", "R$ 80.00", "R$ 10.00"}
            << QStringList{"Composicao", "88316",      "SERVENTE COM ENCARGOS", "H", "2.0000",
                           "R$ 612.25",  "R$ 1,224.50"}
            << "Itens: 2    |    Total dos custos parciais (Desonerado): R$ 1,234.50";
        QTest::newRow("ponto decimal ingles")
            << "en_US"
            << "ESTADO: SP     |     REFERÊNCIA: Março/2024     |     MÃO DE OBRA: 35.50% (R$ 71.00)"
            << QStringList{"INSUMO", "00370", "AREIA MEDIA", "M3", "0.1250", "R$ 80.00", "R$ 10.00"}
            << QStringList{"Composicao", "88316",      "SERVENTE COM ENCARGOS", "H", "2.0000",
                           "R$ 612.25",  "R$ 1,224.50"}
            << "Itens: 2    |    Total dos custos parciais (Desonerado): R$ 1,234.50";
    }
    void cabecalhoEItens() {
        QFETCH(QString, Localidade);
        QFETCH(QString, Detalhes);
        QFETCH(QStringList, Linha1);
        QFETCH(QStringList, Linha2);
        QFETCH(QString, Status);
        // Replaces the locale chosen by init() and must come before Abrir, because the load
        // formats the texts.
        UsarLocalidade(Localidade);
        auto W = Abrir();
        QCOMPARE(W->lblTitulo->text(), QStringLiteral("COMPOSIÇÃO SINAPI 87292"));
        QCOMPARE(W->lblDescricao->text(),
                 QStringLiteral("ARGAMASSA TRAÇO 1:2:8 (EM VOLUME DE CIMENTO, CAL E AREIA)"));
        QCOMPARE(W->lblClassificacao->text(),
                 QStringLiteral("Grupo: ARGAMASSAS    |    Classe: ASSENTAMENTO    |    Unidade: M3"));
        QCOMPARE(W->lblDetalhes->text(), Detalhes);
        QCOMPARE(W->grdItens->rowCount(), 2);
        // Checks the seven columns of both rows, with the type shown as it arrived: "Composicao"
        // is not turned into capitals.
        for (int C = 0; C < 7; ++C) {
            QCOMPARE(W->grdItens->item(0, C)->text(), Linha1[C]);
            QCOMPARE(W->grdItens->item(1, C)->text(), Linha2[C]);
        }
        QCOMPARE(W->lblStatus->text(), Status);
        QVERIFY(W->btnFechar->isEnabled());
        QVERIFY(Dialogos->Gravados.empty());
    }

    // Only NAO_DESONERADO, in any case but without surrounding blanks, selects the second set of
    // prices. Every other text, including the empty one, counts as DESONERADO. Labour is the
    // percentage of the chosen price: 35.5 % of 200 is 71, and 40 % of 250 is 100.
    void regimes_data() {
        QTest::addColumn<QString>("Regime");
        QTest::addColumn<QString>("Preco");
        QTest::addColumn<QString>("MaoObra");
        QTest::addColumn<QString>("Total");
        QTest::addColumn<QString>("RegimeExplodida");
        const QString Deson = "Itens: 2    |    Total dos custos parciais (Desonerado): R$ 1.234,50";
        // Calculated with the other price of each item: 0.125 × 90 = 11.25 and 2 × 700 = 1400,
        // together 1411.25.
        const QString NaoDeson = "Itens: 2    |    Total dos custos parciais (Não desonerado): R$ 1.411,25";
        QTest::newRow("desonerado") << "DESONERADO"
                                    << "Preço Desonerado: R$ 200,00"
                                    << "MÃO DE OBRA: 35,50% (R$ 71,00)" << Deson << "DESONERADO";
        QTest::newRow("sem encargos") << "SEM_ENCARGOS"
                                      << "Preço Desonerado: R$ 200,00"
                                      << "MÃO DE OBRA: 35,50% (R$ 71,00)" << Deson << "DESONERADO";
        QTest::newRow("vazio") << ""
                               << "Preço Desonerado: R$ 200,00"
                               << "MÃO DE OBRA: 35,50% (R$ 71,00)" << Deson << "DESONERADO";
        QTest::newRow("nao desonerado") << "NAO_DESONERADO"
                                        << "Preço Não desonerado: R$ 250,00"
                                        << "MÃO DE OBRA: 40,00% (R$ 100,00)" << NaoDeson << "NAO_DESONERADO";
        QTest::newRow("nao desonerado minusculo")
            << "nao_desonerado"
            << "Preço Não desonerado: R$ 250,00"
            << "MÃO DE OBRA: 40,00% (R$ 100,00)" << NaoDeson << "NAO_DESONERADO";
        // The leading blank is not trimmed from the regime, unlike the blanks around the code, so
        // this text falls back to DESONERADO.
        QTest::newRow("com brancos") << " NAO_DESONERADO"
                                     << "Preço Desonerado: R$ 200,00"
                                     << "MÃO DE OBRA: 35,50% (R$ 71,00)" << Deson << "DESONERADO";
    }
    void regimes() {
        QFETCH(QString, Regime);
        QFETCH(QString, Preco);
        QFETCH(QString, MaoObra);
        QFETCH(QString, Total);
        QFETCH(QString, RegimeExplodida);
        auto W = Abrir(Regime.toStdString());
        QCOMPARE(W->lblPreco->text(), Preco);
        // Only the end of the line depends on the regime; the state and the reference before it
        // are checked in cabecalhoEItens.
        QVERIFY2(W->lblDetalhes->text().endsWith(MaoObra), qPrintable(W->lblDetalhes->text()));
        QCOMPARE(W->lblStatus->text(), Total);
        QCOMPARE(QString::fromStdString(W->RegimeExplodida()), RegimeExplodida);
        // A consulta principal pede sempre todos os regimes.
        QCOMPARE(CorpoDe(Servidor->RequisicoesPara(CaminhoComposicao).at(0))["regime"], "TODOS");
        // A explodida usa o regime normalizado, e o status mostra o código.
        Ativar(*W, W->tabExplodida);
        // The main request asks for all regimes and the window chooses among the prices, but this
        // request has to name one, so the normalised code must reach the service.
        QCOMPARE(CorpoDe(Servidor->RequisicoesPara(CaminhoExplodida).at(0))["regime"],
                 RegimeExplodida.toStdString());
        QVERIFY2(W->lblStatus->text().contains("(" + RegimeExplodida + "):"),
                 qPrintable(W->lblStatus->text()));
    }

    // Missing, null and non-array items are treated alike: one row is kept and the status says
    // there are no items. An empty array is a valid answer with no rows and a total of zero.
    void itensAusentesOuVazios_data() {
        QTest::addColumn<QString>("Itens");
        QTest::addColumn<int>("Linhas");
        QTest::addColumn<QString>("Status");
        const QString SemItens = "A composição não possui itens analíticos.";
        QTest::newRow("ausente") << "" << 1 << SemItens;
        QTest::newRow("nulo") << R"(, "itens": null)" << 1 << SemItens;
        QTest::newRow("objeto") << R"(, "itens": {"a": 1})" << 1 << SemItens;
        QTest::newRow("vazio") << R"(, "itens": [])" << 0
                               << "Itens: 0    |    Total dos custos parciais (Desonerado): R$ 0,00";
        // Um elemento que não é objeto vira uma linha vazia, com zeros.
        QTest::newRow("elemento nao objeto")
            << R"(, "itens": [7])" << 1 << "Itens: 1    |    Total dos custos parciais (Desonerado): R$ 0,00";
    }
    void itensAusentesOuVazios() {
        QFETCH(QString, Itens);
        QFETCH(int, Linhas);
        QFETCH(QString, Status);
        // The fragment is pasted just before the closing brace, which is why each non-empty row of
        // data starts with its own comma.
        Roteiro(CaminhoComposicao,
                {TRespostaRoteirizada::Json(200, R"({"codigo": "1", "nome": "X", "preco_desonerado": 10)" +
                                                     Itens.toStdString() + "}")});
        auto W = Abrir();
        QCOMPARE(W->lblTitulo->text(), QStringLiteral("COMPOSIÇÃO SINAPI 1"));
        QCOMPARE(W->lblPreco->text(), QStringLiteral("Preço Desonerado: R$ 10,00"));
        // Sem percentual: mão de obra zero; sem estado nem data: textos vazios.
        QCOMPARE(W->lblDetalhes->text(),
                 QStringLiteral("ESTADO:      |     REFERÊNCIA:      |     MÃO DE OBRA: 0,00% (R$ 0,00)"));
        QCOMPARE(W->grdItens->rowCount(), Linhas);
        QCOMPARE(W->lblStatus->text(), Status);
        // Only the row with a non-object element has a line made of defaults: empty texts, a zero
        // quantity and a zero cost.
        if (Itens.contains(QLatin1String("[7]"))) {
            QVERIFY(W->grdItens->item(0, 0)->text().isEmpty());
            QCOMPARE(W->grdItens->item(0, 4)->text(), QStringLiteral("0,0000"));
            QCOMPARE(W->grdItens->item(0, 6)->text(), QStringLiteral("R$ 0,00"));
        }
        QVERIFY(Dialogos->Gravados.empty());
    }

    // A refused main request is reported twice, in one error dialog and in the status bar, with
    // the service's own message. The header keeps its initial texts, the grid keeps its single row
    // and the close button stays enabled.
    void falhaDaConsultaPrincipal() {
        Roteiro(CaminhoComposicao,
                {TRespostaRoteirizada::Json(404, R"({"message": "Composição inexistente."})")});
        auto W = Abrir("nao_desonerado");
        QCOMPARE(Dialogos->Gravados.size(), std::size_t{1});
        QCOMPARE(Dialogos->Gravados[0].TipoMensagem, TTipoMensagem::Erro);
        QCOMPARE(Dialogos->Gravados[0].Titulo, QStringLiteral("Consulta"));
        QCOMPARE(Dialogos->Gravados[0].Texto, QStringLiteral("Composição inexistente."));
        QCOMPARE(W->lblStatus->text(), QStringLiteral("Composição inexistente."));
        QCOMPARE(W->lblTitulo->text(), QStringLiteral("COMPOSIÇÃO SINAPI"));
        QCOMPARE(W->lblPreco->text(), QStringLiteral("Preço da composição"));
        QVERIFY(W->lblDescricao->text().isEmpty());
        QVERIFY(W->lblDetalhes->text().isEmpty());
        QCOMPARE(W->grdItens->rowCount(), 1);
        QVERIFY(W->btnFechar->isEnabled());
        // As outras abas ainda consultam com o que foi guardado.
        Ativar(*W, W->tabExplodida);
        const auto Reqs = Servidor->RequisicoesPara(CaminhoExplodida);
        // The count covers the opening and this activation together, so the tab must not ask a
        // second time even though the main request failed.
        QCOMPARE(Reqs.size(), std::size_t{1});
        // The regime was given in lower case and leaves in its normalised form; the code leaves
        // without the blanks Abrir puts around it.
        QCOMPARE(
            CorpoDe(Reqs[0]).dump(),
            std::string(
                R"({"codigo":"87292","estado":"SP","regime":"NAO_DESONERADO","data_ref":"2024-03-01"})"));
        Ativar(*W, W->tabHistorico);
        // The history request names the item kind and the period, and has neither regime nor
        // reference date.
        QCOMPARE(CorpoDe(Servidor->RequisicoesPara(CaminhoHistorico).at(0)).dump(),
                 std::string(R"({"codigo":"87292","estado":"SP","item":"composicao","periodo":"1y"})"));
    }

    void estiloDaSubcomposicao() {
        auto W = Abrir();
        // Compares what the cell really holds, not the rule that produced it. The null check comes
        // first because an empty grid position has no item to read from.
        auto Confere = [](QTableWidget* G, int Linha, int Coluna, QColor Fundo, QColor Fonte, bool Negrito) {
            const QTableWidgetItem* I = G->item(Linha, Coluna);
            QVERIFY(I != nullptr);
            QCOMPARE(I->background().color(), Fundo);
            QCOMPARE(I->foreground().color(), Fonte);
            QCOMPARE(I->font().bold(), Negrito);
        };
        // Linha 1: insumo comum em fundo branco; linha 2: "Composicao" em negrito no fundo claro.
        for (int C = 0; C < 6; ++C) {
            Confere(W->grdItens, 0, C, CorQ(255, 255, 255), CorQ(51, 51, 51), false);
            Confere(W->grdItens, 1, C, CorQ(252, 246, 240), CorQ(112, 79, 48), true);
        }
        // The cost column differs from the other six: it is bold and has its own colour in both
        // rows, while the background still follows the row.
        Confere(W->grdItens, 0, 6, CorQ(255, 255, 255), CorQ(69, 95, 48), true);
        Confere(W->grdItens, 1, 6, CorQ(252, 246, 240), CorQ(69, 95, 48), true);
        // The titles live in the header and not in row 0 of the grid, so their style is read from
        // a header item.
        const QTableWidgetItem* Titulo = W->grdItens->horizontalHeaderItem(3);
        QCOMPARE(Titulo->background().color(), CorQ(243, 238, 233));
        QCOMPARE(Titulo->foreground().color(), CorQ(85, 68, 51));
        QVERIFY(Titulo->font().bold());
        // A grade explodida segue o mesmo estilo ("COMPOSICAO" na segunda linha).
        Ativar(*W, W->tabExplodida);
        Confere(W->grdExplodida, 0, 2, CorQ(255, 255, 255), CorQ(51, 51, 51), false);
        Confere(W->grdExplodida, 1, 2, CorQ(252, 246, 240), CorQ(112, 79, 48), true);
        Confere(W->grdExplodida, 1, 6, CorQ(252, 246, 240), CorQ(69, 95, 48), true);
    }

    // Linha selecionada: só as cores de seleção do Qt e a fonte da grade, também na sub-composição e no
    // custo parcial, que fora da seleção são negrito.
    void selecaoFicaComAsCoresDoQt() {
        // Row 1 is the sub-composition in both grids, the row whose own colours could hide the
        // selection.
        auto W = Abrir();
        Ativar(*W, W->tabExplodida);
        for (QTableWidget* G : {W->grdItens, W->grdExplodida}) {
            // The grid has to be on the visible tab, since both the picture and the cell
            // rectangles are taken from its current layout.
            Ativar(*W, G == W->grdItens ? W->tabComposicao : W->tabExplodida);
            G->selectRow(1);
            QCoreApplication::processEvents();
            // The cast gives access to PrepararOpcao, which decides the style of a cell without
            // painting it, and also proves that both grids use this delegate.
            const auto* Delegado = dynamic_cast<const DetalheComposicao::TDelegadoItens*>(G->itemDelegate());
            QVERIFY(Delegado != nullptr);
            const QImage Imagem = G->viewport()->grab().toImage();
            // Whether the window counts as active depends on the platform the test runs on, so the
            // highlight of either state is accepted.
            const QList<QColor> Destaques{G->palette().color(QPalette::Active, QPalette::Highlight),
                                          G->palette().color(QPalette::Inactive, QPalette::Highlight)};
            // Column 2 takes its bold from the sub-composition and column 6 from the partial cost
            // rule, so both sources are covered.
            for (int C : {2, 6}) {
                for (bool Selecionada : {false, true}) {
                    QStyleOptionViewItem Opcao;
                    Opcao.initFrom(G);
                    // initFrom copies the font and the state of the grid; the state is then
                    // overwritten, so that only the selection flag differs between the two rounds.
                    Opcao.state = QStyle::State_Enabled;
                    if (Selecionada)
                        Opcao.state |= QStyle::State_Selected;
                    Delegado->PrepararOpcao(&Opcao, G->model()->index(1, C));
                    // Bold must be present when the cell is not selected and absent when it is,
                    // hence the inequality.
                    QVERIFY2(Opcao.font.bold() != Selecionada, qPrintable(QString::number(C)));
                }
                // Um ponto da célula longe do texto: o fundo é o destaque, não a cor da sub-composição.
                const QRect Celula = G->visualItemRect(G->item(1, C));
                const QColor Fundo = Imagem.pixelColor(Celula.right() - 3, Celula.center().y());
                QVERIFY2(Destaques.contains(Fundo), qPrintable(Fundo.name()));
                const QRect Outra = G->visualItemRect(G->item(0, C));
                // Row 0 is not selected and must keep its white background, which shows that the
                // highlight does not spread.
                QCOMPARE(Imagem.pixelColor(Outra.right() - 3, Outra.center().y()), CorQ(255, 255, 255));
            }
        }
    }

    // Textos do serviço aparecem como chegaram, sem virar HTML.
    void textosDoServicoSaoTextoSimples() {
        // O histórico vai junto com a composição, na abertura.
        Servidor->LimparRoteiros();
        // Markup is placed in the fields that feed the header labels, to show that it is displayed
        // literally.
        Servidor->Roteirizar(CaminhoComposicao, TRespostaRoteirizada::Json(200, R"({"codigo": "<i>1</i>",
            "nome": "<b>TUBO</b> PVC", "grupo": "<u>G</u>", "estado": "<s>SP</s>", "itens": null})"));
        Servidor->Roteirizar(CaminhoExplodida, TRespostaRoteirizada::Json(200, RespostaExplodida));
        // This failure arrives with the opening, but its message only has to be on the history
        // label once that tab is activated.
        Servidor->Roteirizar(CaminhoHistorico,
                             TRespostaRoteirizada::Json(503, R"({"message": "<b>Fora</b>"})"));
        auto W = Abrir();
        QCOMPARE(W->lblTitulo->text(), QStringLiteral("COMPOSIÇÃO SINAPI <i>1</i>"));
        QCOMPARE(W->lblDescricao->text(), QStringLiteral("<b>TUBO</b> PVC"));
        Ativar(*W, W->tabHistorico);
        QCOMPARE(W->lblHistorico->text(), QStringLiteral("<b>Fora</b>"));
        // Comparing text() is not enough, because a label returns the raw string even when it
        // renders it as rich text. With the automatic format Qt would recognise the tags, so the
        // format itself has to be PlainText.
        for (QLabel* L : {W->lblTitulo, W->lblDescricao, W->lblClassificacao, W->lblPreco, W->lblDetalhes,
                          W->lblHistorico, W->lblStatus})
            QVERIFY2(L->textFormat() == Qt::PlainText, qPrintable(L->objectName()));
    }

    void larguraDasColunasSegueAJanela() {
        auto W = Abrir();
        Ativar(*W, W->tabExplodida);
        // The widths go up and down, and the odd ones produce fractions that test the rounding.
        // They all respect the minimum of 850, so the window really takes each size.
        for (int Largura : {1100, 850, 977, 1400, 1011}) {
            W->resize(Largura, 680);
            QCoreApplication::processEvents();
            for (QWidget* Aba : {W->tabComposicao, W->tabExplodida}) {
                Ativar(*W, Aba);
                // Only the grid of the current tab is visible; the other is skipped here and gets
                // its turn when its own tab is activated.
                for (QTableWidget* G : {W->grdItens, W->grdExplodida}) {
                    if (!G->isVisible())
                        continue;
                    QCOMPARE(SomaColunas(G), G->viewport()->width() - 8);
                    // The name column takes 34 percent with halves going to the even neighbour,
                    // the same rule that CalcularLargurasItens follows.
                    QCOMPARE(G->columnWidth(2), int(ArredondarPar((G->viewport()->width() - 8) * 0.34)));
                }
            }
        }
        // A grade escondida também fica certa quando volta a aparecer.
        Ativar(*W, W->tabComposicao);
        // Resized while the exploded grid is hidden, so its columns have to be recalculated when
        // it is shown again.
        W->resize(1234, 700);
        QCoreApplication::processEvents();
        Ativar(*W, W->tabExplodida);
        QCOMPARE(SomaColunas(W->grdExplodida), W->grdExplodida->viewport()->width() - 8);
    }

    // ---- Abertura numa viagem e sem conexão ----

    // Composição, explodida e primeiro histórico vão juntos; as abas usam o que chegou, sem pedir de novo.
    void aberturaNumaViagem() {
        // Slow replies keep the three requests open together. Fast ones could finish one after
        // another, and the peak of three simultaneous requests would then depend on luck.
        Servidor->LimparRoteiros();
        Servidor->Roteirizar(CaminhoComposicao, Devagar(RespostaComposicao));
        Servidor->Roteirizar(CaminhoExplodida, Devagar(RespostaExplodida));
        Servidor->Roteirizar(CaminhoHistorico, Devagar(RespostaHistorico3));
        auto W = Abrir();
        QCOMPARE(Servidor->Requisicoes().size(), std::size_t(3));
        QCOMPARE(Servidor->MaximoRequisicoesSimultaneas(), 3);
        // An upper limit only, since requests may share a connection.
        QVERIFY(Servidor->ConexoesAceitas() <= 3);
        QCOMPARE(CorpoDe(Servidor->RequisicoesPara(CaminhoExplodida)[0]).value("regime", ""),
                 std::string("DESONERADO"));
        QCOMPARE(CorpoDe(Servidor->RequisicoesPara(CaminhoHistorico)[0]).value("periodo", ""),
                 std::string("1y"));
        // The two other replies have arrived by now, but the status still belongs to the visible
        // tab.
        QCOMPARE(W->lblStatus->text(),
                 QStringLiteral("Itens: 2    |    Total dos custos parciais (Desonerado): R$ 1.234,50"));
        Ativar(*W, W->tabExplodida);
        QCOMPARE(W->lblStatus->text(),
                 QStringLiteral("Insumos: 2    |    Custo total dos insumos (DESONERADO): R$ 4.321,50"));
        Ativar(*W, W->tabHistorico);
        QCOMPARE(W->lblHistorico->text(), QStringLiteral("Histórico de preços | 3 referências"));
        QCOMPARE(W->lblStatus->text(), QStringLiteral("Histórico da composição carregado."));
        // Still three after visiting both tabs: each one used the reply already received at
        // opening.
        QCOMPARE(Servidor->Requisicoes().size(), std::size_t(3));
        QVERIFY(Dialogos->Gravados.empty());
    }

    // Opens the window once with the service up, so that the three replies are saved, then opens
    // it again against an address where nobody answers. The first window stays alive as the
    // reference for the texts.
    void semConexaoMostraOGuardado() {
        const std::time_t Guardado = 1709647629;
        // The cache clock is set in milliseconds, so the seconds are multiplied by 1000. A fixed
        // time makes the saved moment shown in the message predictable.
        DefinirRelogioCacheParaTestes(static_cast<int64_t>(Guardado) * 1000);
        // Qt's check macros leave the function at the first failure, so the clock is restored by a
        // guard; otherwise the fixed time would reach the following cases.
        const auto Relogio = qScopeGuard([] { DefinirRelogioCacheParaTestes(0); });
        auto Antes = Abrir();
        Ativar(*Antes, Antes->tabExplodida);
        Ativar(*Antes, Antes->tabHistorico);

        int Porta = 0;
        {
            // The temporary server is given a port and releases it when the block ends. Nothing
            // listens there afterwards, so the connection fails without depending on a real
            // network.
            TServidorTeste Outro;
            Porta = Outro.Porta();
        }
        DefinirEnderecoServicoParaTestes("https://127.0.0.1:" + std::to_string(Porta));
        // Gives later cases the shared server again, even when a check below ends this one early.
        const auto Endereco = qScopeGuard([this] { DefinirEnderecoServicoParaTestes(Servidor->Endereco()); });
        char Hora[32] = {};
        // Converted to local time because the message shows local time; a fixed text would only
        // pass in one time zone.
        std::strftime(Hora, sizeof Hora, "%Y-%m-%d %H:%M:%S", std::localtime(&Guardado));
        const QString SemConexao = QString::fromStdString(TextoSemConexao(Hora));

        auto W = Abrir();
        // Saved data counts as a successful opening: the notice goes to the status bar and no
        // dialog interrupts.
        QVERIFY(Dialogos->Gravados.empty());
        QCOMPARE(W->lblStatus->text(), SemConexao);
        // The header must be identical to the one built from the live reply. The first pair is
        // spelled out so that the type of the whole list can be deduced.
        for (auto Par : {std::pair{W->lblTitulo, Antes->lblTitulo},
                         {W->lblDescricao, Antes->lblDescricao},
                         {W->lblPreco, Antes->lblPreco},
                         {W->lblDetalhes, Antes->lblDetalhes}})
            QCOMPARE(Par.first->text(), Par.second->text());
        QCOMPARE(W->grdItens->rowCount(), Antes->grdItens->rowCount());
        Ativar(*W, W->tabExplodida);
        // Each tab repeats the notice with the saved time in place of its usual status text.
        QCOMPARE(W->lblStatus->text(), SemConexao);
        QCOMPARE(W->grdExplodida->item(1, 1)->text(), QStringLiteral("88316"));
        Ativar(*W, W->tabHistorico);
        QCOMPARE(W->lblStatus->text(), SemConexao);
        QCOMPARE(W->lblHistorico->text(), QStringLiteral("Histórico de preços | 3 referências"));
        SalvarCapturaSeHouver(W.get(), QStringLiteral("detalhe-composicao-sem-conexao.png"));

        // Outra composição, nunca aberta: a falha de sempre, em cada parte.
        auto Outra = std::make_unique<TfrmDetalheComposicao>(nullptr);
        // Opened by hand because Abrir always uses the same code, and this one must have nothing
        // saved.
        Outra->CriarComponentes();
        Outra->CarregarComposicao("11111", "SP", "DESONERADO", "2024-03-01");
        const QString Conexao = QStringLiteral("Erro ao consultar a composição. Verifique sua conexão.");
        QCOMPARE(Outra->lblStatus->text(), Conexao);
        // Only the main request raises a dialog. The exploded composition also failed at opening,
        // but its message waits for its own tab.
        QCOMPARE(Dialogos->Textos(), QStringList{Conexao});
        Outra->show();
        Ativar(*Outra, Outra->tabExplodida);
        QCOMPARE(Outra->grdExplodida->item(0, 0)->text(), QStringLiteral("Falha na consulta."));
        QCOMPARE(Outra->lblStatus->text(),
                 QStringLiteral("Erro ao consultar a composição explodida. Verifique sua conexão."));
    }

    // Um 401 é o serviço respondendo: mesmo com a composição guardada, pede um novo acesso.
    void sessaoRecusadaComGuardadoPedeNovoAcesso() {
        // The window is discarded at once; the call is only there to save the composition, so that
        // the refusal below has something it could wrongly fall back on.
        Abrir();
        Servidor->LimparRoteiros();
        Servidor->Roteirizar(CaminhoComposicao,
                             TRespostaRoteirizada::Json(401, R"({"message": "Sessão expirada."})"));
        // Drops whatever the first opening recorded, so that the list below contains only the
        // dialogs of the second.
        Dialogos->Gravados.clear();
        // Queued answer for the question about signing in again: false declines it, so no new
        // access is started.
        Dialogos->Respostas.push_back(false);
        auto W = Abrir();
        // The order matters: first the service's message, then the question.
        QCOMPARE(Dialogos->Textos(),
                 QStringList({QStringLiteral("Sessão expirada."),
                              QStringLiteral("Sua sessão expirou. Deseja entrar novamente?")}));
        QCOMPARE(W->lblStatus->text(), QStringLiteral("Sessão expirada."));
        // The title without a code shows that the saved composition was not displayed, unlike when
        // the service cannot be reached.
        QCOMPARE(W->lblTitulo->text(), QStringLiteral("COMPOSIÇÃO SINAPI"));
    }

    // ---- Aba explodida ----

    void explodidaUmaSoConsultaDepoisDoSucesso() {
        auto W = Abrir();
        // Pedida junto com a composição; a primeira ativação usa essa resposta.
        QCOMPARE(Consultas(CaminhoExplodida), std::size_t{1});
        Ativar(*W, W->tabExplodida);
        Ativar(*W, W->tabComposicao);
        Ativar(*W, W->tabExplodida);
        // Leaving the tab and coming back does not ask again, because the first activation left
        // the tab marked as loaded.
        QCOMPARE(Consultas(CaminhoExplodida), std::size_t{1});
        QVERIFY(W->ExplodidaCarregada());
        QCOMPARE(W->grdExplodida->rowCount(), 2);
        // The text values "1.5", "20" and "30" have to be formatted exactly like numbers.
        const QStringList Esperado{"COMPOSICAO", "88316", "SERVENTE", "H", "1,5000", "R$ 20,00", "R$ 30,00"};
        for (int C = 0; C < 7; ++C)
            QCOMPARE(W->grdExplodida->item(1, C)->text(), Esperado[C]);
        // O total é o do serviço (4.321,50), não a soma das linhas (40,00).
        QCOMPARE(W->lblStatus->text(),
                 QStringLiteral("Insumos: 2    |    Custo total dos insumos (DESONERADO): R$ 4.321,50"));
        QCOMPARE(SomaColunas(W->grdExplodida), W->grdExplodida->viewport()->width() - 8);
    }

    // A failure is not remembered as loaded. The opening consumes the 500, the first activation
    // shows it without a dialog, and the next activation sends the second request, which gets the
    // good reply.
    void explodidaNovaConsultaDepoisDaFalha() {
        Roteiro(CaminhoExplodida, {TRespostaRoteirizada::Json(500, R"({"message": "Serviço fora."})"),
                                   TRespostaRoteirizada::Json(200, RespostaExplodida)});
        auto W = Abrir();
        Ativar(*W, W->tabExplodida);
        QCOMPARE(W->grdExplodida->item(0, 0)->text(), QStringLiteral("Falha na consulta."));
        QCOMPARE(W->lblStatus->text(), QStringLiteral("Serviço fora."));
        QVERIFY(!W->ExplodidaCarregada());
        QVERIFY(Dialogos->Gravados.empty());
        // The detour through another tab is needed, since setting the current tab again would not
        // count as an activation.
        Ativar(*W, W->tabHistorico);
        Ativar(*W, W->tabExplodida);
        QCOMPARE(Consultas(CaminhoExplodida), std::size_t{2});
        QVERIFY(W->ExplodidaCarregada());
        QCOMPARE(W->grdExplodida->item(0, 0)->text(), QStringLiteral("INSUMO"));
    }

    // A missing, null or non-array list is an error and leaves the tab not loaded. An empty list
    // is a valid answer that shows one message row and counts as loaded, and an empty object
    // becomes a row of zeros.
    void explodidaRespostasIncompletas_data() {
        QTest::addColumn<QString>("Corpo");
        QTest::addColumn<int>("Linhas");
        QTest::addColumn<QString>("Celula");
        QTest::addColumn<QString>("Status");
        QTest::addColumn<bool>("Carregada");
        const QString SemLista = "A API não retornou a lista de insumos.";
        QTest::newRow("sem insumos") << R"({"valor_total": 1})" << 1 << SemLista << SemLista << false;
        QTest::newRow("insumos nulo") << R"({"insumos": null})" << 1 << SemLista << SemLista << false;
        QTest::newRow("insumos texto") << R"({"insumos": "x"})" << 1 << SemLista << SemLista << false;
        QTest::newRow("insumos vazio")
            << R"({"insumos": [], "valor_total": 0})" << 1 << "Nenhum insumo encontrado."
            << "Insumos: 0    |    Custo total dos insumos (DESONERADO): R$ 0,00" << true;
        QTest::newRow("membros ausentes")
            << R"({"insumos": [{}]})" << 1 << ""
            << "Insumos: 1    |    Custo total dos insumos (DESONERADO): R$ 0,00" << true;
    }
    void explodidaRespostasIncompletas() {
        QFETCH(QString, Corpo);
        QFETCH(int, Linhas);
        QFETCH(QString, Celula);
        QFETCH(QString, Status);
        QFETCH(bool, Carregada);
        Roteiro(CaminhoExplodida, {TRespostaRoteirizada::Json(200, Corpo.toStdString())});
        // Opened with a regime that is normalised, so the status must show DESONERADO and not the
        // text given here.
        auto W = Abrir("SEM_ENCARGOS");
        Ativar(*W, W->tabExplodida);
        QCOMPARE(W->grdExplodida->rowCount(), Linhas);
        QCOMPARE(W->grdExplodida->item(0, 0)->text(), Celula);
        QCOMPARE(W->lblStatus->text(), Status);
        QCOMPARE(W->ExplodidaCarregada(), Carregada);
        // The two loaded rows differ by their first cell: an empty one belongs to the item without
        // members, whose numbers must show as zeros.
        if (Carregada && Celula.isEmpty()) {
            QCOMPARE(W->grdExplodida->item(0, 4)->text(), QStringLiteral("0,0000"));
            QCOMPARE(W->grdExplodida->item(0, 6)->text(), QStringLiteral("R$ 0,00"));
        } else if (Carregada) {
            // The message occupies only the first cell; the other six exist and are empty.
            for (int C = 1; C < 7; ++C)
                QVERIFY(W->grdExplodida->item(0, C)->text().isEmpty());
        }
    }

    // ---- Aba do histórico ----

    void historicoPrimeiraAtivacao() {
        // Visits the tab twice, so the single request checked below covers the opening and both
        // activations.
        auto W = Abrir();
        Ativar(*W, W->tabHistorico);
        Ativar(*W, W->tabComposicao);
        Ativar(*W, W->tabHistorico);
        const auto Reqs = Servidor->RequisicoesPara(CaminhoHistorico);
        QCOMPARE(Reqs.size(), std::size_t{1});
        QCOMPARE(CorpoDe(Reqs[0])["periodo"], "1y");
        QCOMPARE(CorpoDe(Reqs[0])["item"], "composicao");
        QCOMPARE(W->lblHistorico->text(), QStringLiteral("Histórico de preços | 3 referências"));
        QCOMPARE(W->lblStatus->text(), QStringLiteral("Histórico da composição carregado."));
        // Points with a missing or unreadable price are kept; only the cell of that price stays
        // empty.
        QCOMPARE(W->Historico().size(), std::size_t{3});
        // Sem prefixo de moeda; número e texto numérico valem; nulo e "abc" ficam vazios.
        const QStringList Esperado{"Janeiro/2024", "1.234,50", "1.300,00", "Fevereiro/2024", "1.250,75", "",
                                   "2024-03-15",   "",         "1.320,00"};
        QCOMPARE(W->grdHistorico->rowCount(), 3);
        for (int L = 0; L < 3; ++L)
            for (int C = 0; C < 3; ++C)
                QCOMPARE(W->grdHistorico->item(L, C)->text(), Esperado[L * 3 + C]);
        QCOMPARE(W->grdHistorico->height(), 220);
        // The grid starts 10 pixels below the chart, which begins at 60 and is 275 high: 60 + 275
        // + 10 = 345.
        QCOMPARE(W->grdHistorico->geometry().top(), 345);
        QCOMPARE(W->pbGrafico->geometry().top(), 60);
        QCOMPARE(W->pbGrafico->height(), 275);
        // Largura = largura cliente da caixa − 24; colunas 25 % e 37,5 % em precisão simples, o resto na
        // última.
        const int Largura = W->sbHistorico->viewport()->width() - 24;
        QCOMPARE(W->grdHistorico->width(), Largura);
        QCOMPARE(W->pbGrafico->width(), Largura);
        QCOMPARE(W->pnlHistoricoTopo->width(), Largura);
        // right() of a QRect is the last pixel inside it, so 1 is added to get the real edge,
        // which lies 20 pixels before the end of the panel.
        QCOMPARE(W->cbPeriodo->geometry().right() + 1, Largura - 20);
        // The product is taken in single precision before rounding, as the window does;
        // calculating it in double could differ by a pixel near a half.
        QCOMPARE(W->grdHistorico->columnWidth(0), int(ArredondarPar(double(float(Largura) * 0.25f))));
        QCOMPARE(SomaColunas(W->grdHistorico), Largura);
    }

    // Twelve points are enough to pass the minimum grid height: 13 × 27 + 4 = 355.
    void historicoDozePontosRola() {
        Roteiro(CaminhoHistorico, {TRespostaRoteirizada::Json(200, HistoricoComPontos(12))});
        auto W = Abrir();
        Ativar(*W, W->tabHistorico);
        QCOMPARE(W->grdHistorico->rowCount(), 12);
        QCOMPARE(W->grdHistorico->height(), 13 * 27 + 4);
        // Index 10 is the eleventh month, so the label is November; the points stay in the order
        // in which they were received.
        QCOMPARE(W->grdHistorico->item(10, 0)->text(), QStringLiteral("Novembro/2023"));
        QVERIFY(W->sbHistorico->verticalScrollBar()->maximum() > 0);
        W->sbHistorico->verticalScrollBar()->setValue(W->sbHistorico->verticalScrollBar()->maximum());
        // The content ends where the grid ends: 345 above it plus its height of 355.
        QCOMPARE(W->sbHistorico->widget()->height(), 345 + 355);
    }

    // An empty array is a successful answer: the label explains that there are no prices, the
    // status reports the load as done and the tab is not asked again. A reply without the array is
    // treated as a failure instead.
    void historicoVazio() {
        Roteiro(CaminhoHistorico, {TRespostaRoteirizada::Json(200, R"({"historico": []})")});
        auto W = Abrir();
        Ativar(*W, W->tabHistorico);
        QCOMPARE(W->grdHistorico->rowCount(), 0);
        QCOMPARE(W->lblHistorico->text(),
                 QStringLiteral("Não existem preços históricos para o período selecionado."));
        QCOMPARE(W->lblStatus->text(), QStringLiteral("Histórico da composição carregado."));
        QVERIFY(W->HistoricoCarregado());
    }

    void historicoTrocaDePeriodo_data() {
        QTest::addColumn<bool>("NaAbaDoHistorico");
        QTest::newRow("aba do historico ativa") << true;
        QTest::newRow("outra aba ativa") << false;
    }
    // A new period makes the loaded history obsolete. With the tab visible the request leaves at
    // once; otherwise it waits for the next activation, which saves a request nobody would see.
    void historicoTrocaDePeriodo() {
        QFETCH(bool, NaAbaDoHistorico);
        auto W = Abrir();
        Ativar(*W, W->tabHistorico);
        QCOMPARE(Consultas(CaminhoHistorico), std::size_t{1});
        if (!NaAbaDoHistorico)
            Ativar(*W, W->tabExplodida);
        // The first entry of the list is the period "3m", and changing to it is what sends the
        // second request.
        W->cbPeriodo->setCurrentIndex(0);
        QCoreApplication::processEvents();
        if (!NaAbaDoHistorico) {
            // Nada agora; o período novo vai na próxima ativação.
            QCOMPARE(Consultas(CaminhoHistorico), std::size_t{1});
            // The old points no longer match the chosen period, so the tab must count as not
            // loaded even though nothing has been requested yet.
            QVERIFY(!W->HistoricoCarregado());
            Ativar(*W, W->tabHistorico);
        }
        const auto Reqs = Servidor->RequisicoesPara(CaminhoHistorico);
        QCOMPARE(Reqs.size(), std::size_t{2});
        QCOMPARE(CorpoDe(Reqs[1])["periodo"], "3m");
        QVERIFY(W->HistoricoCarregado());
        // Voltar de novo não consulta.
        Ativar(*W, W->tabComposicao);
        Ativar(*W, W->tabHistorico);
        QCOMPARE(Consultas(CaminhoHistorico), std::size_t{2});
    }

    // Both a service error and a 200 without a usable array count as a failed reload, each with
    // its own text.
    void historicoRecargaFalhaMantemPontos_data() {
        QTest::addColumn<int>("Status");
        QTest::addColumn<QString>("Corpo");
        QTest::addColumn<QString>("Texto");
        QTest::newRow("falha do servico") << 503 << R"({"message": "Manutenção programada."})"
                                          << "Manutenção programada.";
        QTest::newRow("sem historico") << 200 << R"({"dados": []})"
                                       << "A API não retornou os dados do histórico.";
        QTest::newRow("historico nao array") << 200 << R"({"historico": {}})"
                                             << "A API não retornou os dados do histórico.";
    }
    void historicoRecargaFalhaMantemPontos() {
        QFETCH(int, Status);
        QFETCH(QString, Corpo);
        QFETCH(QString, Texto);
        // The first reply serves the opening and the second the change of period. As the last
        // reply repeats, the retry at the end of the case fails again.
        Roteiro(CaminhoHistorico, {TRespostaRoteirizada::Json(200, RespostaHistorico3),
                                   TRespostaRoteirizada::Json(Status, Corpo.toStdString())});
        auto W = Abrir();
        Ativar(*W, W->tabHistorico);
        QCOMPARE(W->Historico().size(), std::size_t{3});
        // The fourth entry of the list is the period "2y".
        W->cbPeriodo->setCurrentIndex(3);
        QCoreApplication::processEvents();
        QCOMPARE(CorpoDe(Servidor->RequisicoesPara(CaminhoHistorico).at(1))["periodo"], "2y");
        QCOMPARE(W->lblHistorico->text(), Texto);
        QCOMPARE(W->lblStatus->text(), Texto);
        // Os pontos do período anterior ficam na lista, na grade e no gráfico.
        QCOMPARE(W->Historico().size(), std::size_t{3});
        QCOMPARE(W->grdHistorico->rowCount(), 3);
        QCOMPARE(W->grdHistorico->item(0, 0)->text(), QStringLiteral("Janeiro/2024"));
        // Keeping the old points does not mean the new period was loaded; the flag stays false so
        // that the tab tries again.
        QVERIFY(!W->HistoricoCarregado());
        QVERIFY(Dialogos->Gravados.empty());
        // Sem carga: a próxima ativação consulta de novo.
        Ativar(*W, W->tabComposicao);
        Ativar(*W, W->tabHistorico);
        // Three in all: the opening, the change of period and the new attempt on returning to the
        // tab.
        QCOMPARE(Consultas(CaminhoHistorico), std::size_t{3});
    }

    // Um pedido que chega durante o processamento de eventos de uma consulta em curso não faz nada.
    void pedidoDuranteConsultaEmCurso_data() {
        QTest::addColumn<bool>("Explodida");
        QTest::newRow("explodida") << true;
        QTest::newRow("historico") << false;
    }
    void pedidoDuranteConsultaEmCurso() {
        QFETCH(bool, Explodida);
        auto W = Abrir();
        // Runs in the first round of events after this point, so it can land inside the direct
        // call below. The window is the context object, so the shot is dropped if the window is
        // destroyed first.
        QTimer::singleShot(0, W.get(), [&] {
            if (Explodida)
                W->CarregarExplodida();
            else
                W->CarregarHistorico();
        });
        if (Explodida)
            W->CarregarExplodida();
        else
            W->CarregarHistorico();
        // The count of one includes the request already sent by the opening, so neither the direct
        // call nor the delayed one may add another.
        QCOMPARE(Consultas(Explodida ? CaminhoExplodida : CaminhoHistorico), std::size_t{1});
        QVERIFY(Explodida ? W->ExplodidaCarregada() : W->HistoricoCarregado());
    }

    // ---- Capturas para uma pessoa olhar ----

    void capturas() {
        // Twelve points give the history picture a full chart and a grid taller than its minimum.
        Roteiro(CaminhoHistorico, {TRespostaRoteirizada::Json(200, HistoricoComPontos(12))});
        auto W = Abrir();
        const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
        // Here the folder is mandatory: the case fails when the environment variable is not set,
        // whereas SalvarCapturaSeHouver would silently do nothing.
        QVERIFY(!Pasta.isEmpty());
        // save() returns false when the file cannot be written, so the folder must already exist.
        QVERIFY(W->grab().save(Pasta + "/detalhe-composicao-itens.png"));
        Ativar(*W, W->tabExplodida);
        QVERIFY(W->grab().save(Pasta + "/detalhe-composicao-explodida.png"));
        Ativar(*W, W->tabHistorico);
        QVERIFY(W->grab().save(Pasta + "/detalhe-composicao-historico.png"));
    }
};

// Provides main() with a QApplication, which real widgets need. The generated moc file has to be
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TesteDetalheComposicao)
#include "TesteDetalheComposicao.moc"
