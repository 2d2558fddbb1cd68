// Janela de preferências dirigida de verdade: lista de referências vinda do servidor HTTPS roteirizado,
// arquivo INI real na pasta de testes, cache SQLite real e diálogos roteirizados.

#include "DialogosRoteirizados.h"
#include "ServidorTeste.h"
#include "api/uApiCliente.h"
#include "cache/uCacheLocal.h"
#include "config/uConfiguracoes.h"
#include "regras/uRegrasConfiguracoes.h"
#include "ui/configuracoes/uConfiguracoes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Path used both to script the server's reply and to look up the requests it received, so the stub
// and the request count in JanelaEListas refer to the same endpoint.
const char* const CaminhoReferencias = "/api/desktop/referencias.php";
// PerguntaDoCache and FalhaAoLimparCacheMostraOMotivo compare this with the dialog text character
// by character, including the \r\n pairs, so a wording change in the window has to be repeated
// here.
const QString PerguntaCache = QStringLiteral("Deseja realmente limpar todo o cache local?\r\n\r\n"
                                             "Os dados armazenados das consultas serão removidos.");

// Reads in binary so that two snapshots of the same file can be compared byte for byte. A file
// that can't be opened gives an empty string rather than an error, which is why callers check
// existence separately when it matters.
std::string LerArquivo(const fs::path& Caminho) {
    std::ifstream Entrada(Caminho, std::ios::binary);
    std::ostringstream Texto;
    Texto << Entrada.rdbuf();
    return Texto.str();
}

// Creates missing parent folders, then replaces any earlier content. Binary mode writes the \n
// line ends as given. With an empty text it still creates a file, which two tests use to put a
// plain file where the program needs a folder.
void EscreverArquivo(const fs::path& Caminho, const std::string& Texto) {
    fs::create_directories(Caminho.parent_path());
    std::ofstream Saida(Caminho, std::ios::binary | std::ios::trunc);
    Saida << Texto;
}

// Collects the visible labels in list order, so one comparison covers the number of entries, their
// text and their order.
QStringList Itens(const QComboBox* Lista) {
    QStringList L;
    for (int I = 0; I < Lista->count(); ++I)
        L << Lista->itemText(I);
    return L;
}

// Roda exec() e, já dentro do laço modal, aplica a ação à janela ativa.
int ExecutarCom(TfrmConfiguracoes& Janela, std::function<void(TfrmConfiguracoes&)> Acao) {
    // The zero timer is queued before exec() starts, so it can only fire once the modal loop is
    // processing events. Calling the action directly would run it before the dialog is modal, and
    // calling it after exec() would be too late because exec() blocks until the window closes.
    QTimer::singleShot(0, &Janela, [&Janela, Acao] {
        // Proves that the window is really the one running modally before the action touches it.
        QVERIFY(QApplication::activeModalWidget() == &Janela);
        Acao(Janela);
    });
    // The result is the dialog code, Accepted or Rejected. The action has to end by closing the
    // window, since that is what makes exec() return.
    return Janela.exec();
}

// Muda todos os controles para valores diferentes dos guardados no arquivo de ModificarTudo.
void MudarTudo(TfrmConfiguracoes& J) {
    // The index is looked up from the code "RJ" instead of being written as a number, so this line
    // doesn't depend on the order of the state list.
    J.cbEstado->setCurrentIndex(PosicaoEstadoConfiguracoes("RJ"));
    J.cbResultados->setCurrentIndex(1);
    // With the list Desonerado, Não desonerado, Sem encargos, position 2 is the third entry, which
    // SalvarGravaOsValores later expects on disk as SEM_ENCARGOS.
    J.cbRegime->setCurrentIndex(2);
    J.cbReferencia->setCurrentIndex(0);
    J.cbAbaInicial->setCurrentIndex(0);
    J.chkCarregarDados->setChecked(true);
    J.chkConfirmarSair->setChecked(false);
}

// Each Consulta and Programa value here differs from the window's default: SP instead of BR, 100
// instead of 20, and so on. A value that was not loaded therefore shows up as a difference. The
// reference is the one valid month that init scripts on the server, so it can be selected. The
// Login section has no control in the window and serves to check that saving leaves other sections
// alone.
const std::string ArquivoGuardado = "; preferências de teste\n"
                                    "[Login]\n"
                                    "Email=ana@exemplo.com.br\n"
                                    "LembrarEmail=1\n"
                                    "\n"
                                    "[Consulta]\n"
                                    "Estado=SP\n"
                                    "ResultadosPorPagina=100\n"
                                    "Regime=NAO_DESONERADO\n"
                                    "Referencia=2024-03-01\n"
                                    "\n"
                                    "[Programa]\n"
                                    "AbaInicial=COMPOSICOES\n"
                                    "CarregarInsumosAoIniciar=0\n"
                                    "ConfirmarAoSair=1\n";

} // namespace

// Tests the preferences window at two levels: first the pure rules that map list positions to
// stored values and back, then the real window against a local server, a real INI file and a real
// cache. Qt Test calls init and cleanup around each test and each data row, so every row starts
// with an emptied settings folder, a new server and a new dialog recorder. Window tests prepare
// files and replies before building the window, because its constructor already reads the settings
// and asks for the references.
class TTesteConfiguracoes : public QObject {
    Q_OBJECT

    std::unique_ptr<TServidorTeste> Servidor;
    // Borrowed pointer to the recorder installed by init; this class never deletes it. Tests queue
    // answers in Respostas and read what was shown from Gravados or Textos().
    TDialogosRoteirizados* Dialogos = nullptr;

    // Asks the program for its settings path, so the tests read and write the same file the window
    // uses.
    fs::path Arquivo() const { return fs::path(ArquivoConfiguracoes()); }

    // Scripts a JSON reply for the references endpoint. The status defaults to 200, so only tests
    // of HTTP failures need to pass one.
    void RoteirizarReferencias(const std::string& Corpo, int Status = 200) {
        Servidor->Roteirizar(CaminhoReferencias, TRespostaRoteirizada::Json(Status, Corpo));
    }

private slots:
    // Rebuilds the whole environment before each test and data row. The order counts: the cache is
    // shut down before files are deleted, and the server must exist before its address can be
    // given to the API client.
    void init() {
        FinalizarCache();
        const fs::path Pasta = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString();
        // Stops before any deletion if the variable is unset. Everything found in this folder is
        // removed below, so it must be a folder reserved for the tests.
        QVERIFY(!Pasta.empty());
        fs::create_directories(Pasta);
        for (const auto& Item : fs::directory_iterator(Pasta))
            fs::remove_all(Item.path());

        Servidor = std::make_unique<TServidorTeste>();
        DefinirEnderecoServicoParaTestes(Servidor->Endereco());
        // The scripted server speaks HTTPS with its own certificate, so the client is given the
        // matching CA file; certificate checking then works as in normal use.
        DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
        Sessao.Token = std::string(64, 'a');
        // Only the first date can be offered: the second is not the first day of a month and the
        // third uses slashes. The window therefore ends up with two entries, the automatic one and
        // março/2024.
        RoteirizarReferencias(R"({"success":true,"referencias":["2024-03-01","2024-02-15","2024/01/01"]})");
        Dialogos = TDialogosRoteirizados::Instalar();
    }

    // Undoes init. Passing null uninstalls the recorder, and the borrowed pointer is cleared right
    // after so that it can't refer to a recorder from an earlier test. Resetting the server is
    // harmless when a test has already done so.
    void cleanup() {
        FinalizarCache();
        InstalarDialogos(nullptr);
        Dialogos = nullptr;
        Servidor.reset();
    }

    // ---- Regras puras ----

    void RegrasPosicoes_data() {
        QTest::addColumn<QString>("Regra");
        QTest::addColumn<int>("Posicao");
        QTest::addColumn<QString>("Valor");
        // Posição -> valor: posições fora da lista caem no primeiro valor.
        QTest::newRow("resultados 0") << "resultados" << 0 << "20";
        QTest::newRow("resultados 1") << "resultados" << 1 << "50";
        QTest::newRow("resultados 2") << "resultados" << 2 << "100";
        // Position -1 is what a combo box reports when nothing is selected, so the rules must
        // accept it as input.
        QTest::newRow("resultados sem seleção") << "resultados" << -1 << "20";
        QTest::newRow("resultados 7") << "resultados" << 7 << "20";
        QTest::newRow("aba 1") << "aba" << 1 << "COMPOSICOES";
        QTest::newRow("aba 0") << "aba" << 0 << "INSUMOS";
        QTest::newRow("aba sem seleção") << "aba" << -1 << "INSUMOS";
        QTest::newRow("estado 0") << "estado" << 0 << "BR";
        QTest::newRow("estado 25") << "estado" << 25 << "SP";
        QTest::newRow("estado 27") << "estado" << 27 << "TO";
        // States are the exception to falling back to the first value: with no selection the
        // result is an empty string, not BR.
        QTest::newRow("estado sem seleção") << "estado" << -1 << "";
        QTest::newRow("referência 1") << "referencia" << 1 << "2024-03-01";
        QTest::newRow("referência 0") << "referencia" << 0 << "AUTOMATICA";
        QTest::newRow("referência sem seleção") << "referencia" << -1 << "AUTOMATICA";
        // The list used by the test has two values, so position 2 is the first one past the end.
        // It checks the upper bound exactly, where a comparison that is off by one would read
        // outside the vector.
        QTest::newRow("referência além da lista") << "referencia" << 2 << "AUTOMATICA";
    }
    // One body serves four rules: the Regra column picks the function and the result is turned
    // into text, so the integer result count can share a column with the string codes.
    void RegrasPosicoes() {
        QFETCH(QString, Regra);
        QFETCH(int, Posicao);
        QFETCH(QString, Valor);
        // Stands for the values behind the reference combo, in the same order as its entries, with
        // the automatic one first.
        const std::vector<std::string> Valores = {"AUTOMATICA", "2024-03-01"};
        std::string Obtido;
        if (Regra == "resultados")
            Obtido = std::to_string(ResultadosDaPosicao(Posicao));
        else if (Regra == "aba")
            Obtido = AbaDaPosicao(Posicao);
        else if (Regra == "estado")
            Obtido = EstadoDaPosicaoConfiguracoes(Posicao);
        else
            Obtido = ReferenciaDaPosicao(Valores, Posicao);
        QCOMPARE(QString::fromStdString(Obtido), Valor);
    }

    // Covers the inverse direction of RegrasPosicoes. The two must agree: position 1 gives 50
    // results, and 50 gives position 1 again.
    void RegrasValores_data() {
        QTest::addColumn<QString>("Regra");
        QTest::addColumn<QString>("Valor");
        QTest::addColumn<int>("Posicao");
        // Valor -> posição: o que não casa exatamente vai para a primeira entrada.
        QTest::newRow("resultados 50") << "resultados"
                                       << "50" << 1;
        QTest::newRow("resultados 100") << "resultados"
                                        << "100" << 2;
        QTest::newRow("resultados 20") << "resultados"
                                       << "20" << 0;
        // 30 lies between two offered values, and the expected position 0 shows that there is no
        // rounding to the nearest one.
        QTest::newRow("resultados 30") << "resultados"
                                       << "30" << 0;
        QTest::newRow("aba COMPOSICOES") << "aba"
                                         << "COMPOSICOES" << 1;
        // The comparison is case-sensitive, so a lowercase code counts as unknown and lands on
        // position 0, as does "sp" below.
        QTest::newRow("aba composicoes") << "aba"
                                         << "composicoes" << 0;
        QTest::newRow("aba INSUMOS") << "aba"
                                     << "INSUMOS" << 0;
        QTest::newRow("estado SP") << "estado"
                                   << "SP" << 25;
        QTest::newRow("estado sp") << "estado"
                                   << "sp" << 0;
        QTest::newRow("estado BR") << "estado"
                                   << "BR" << 0;
        QTest::newRow("estado vazio") << "estado"
                                      << "" << 0;
        QTest::newRow("estado XX") << "estado"
                                   << "XX" << 0;
        QTest::newRow("referência na lista") << "referencia"
                                             << "2024-03-01" << 1;
        QTest::newRow("referência fora da lista") << "referencia"
                                                  << "2023-01-01" << 0;
        QTest::newRow("referência AUTOMATICA") << "referencia"
                                               << "AUTOMATICA" << 0;
    }
    // The number is parsed only in the "resultados" branch, because std::stoi throws on text such
    // as "SP" or on an empty value.
    void RegrasValores() {
        QFETCH(QString, Regra);
        QFETCH(QString, Valor);
        QFETCH(int, Posicao);
        const std::vector<std::string> Valores = {"AUTOMATICA", "2024-03-01"};
        const std::string V = Valor.toStdString();
        int Obtida = -1;
        if (Regra == "resultados")
            Obtida = PosicaoDosResultados(std::stoi(V));
        else if (Regra == "aba")
            Obtida = PosicaoDaAba(V);
        else if (Regra == "estado")
            Obtida = PosicaoEstadoConfiguracoes(V);
        else
            Obtida = PosicaoDaReferencia(Valores, V);
        QCOMPARE(Obtida, Posicao);
    }

    // An empty label is how the rule reports a date it refuses. Accepted dates have the form
    // YYYY-MM-01 with a month from 01 to 12; the refused rows each break one part of that form.
    void RotuloReferencia_data() {
        QTest::addColumn<QString>("Data");
        QTest::addColumn<QString>("Rotulo");
        QTest::newRow("março") << "2024-03-01"
                               << "março/2024";
        QTest::newRow("janeiro") << "2023-01-01"
                                 << "janeiro/2023";
        QTest::newRow("dezembro") << "1999-12-01"
                                  << "dezembro/1999";
        // A real calendar date, but references are whole months, so any day other than 01 is
        // refused.
        QTest::newRow("dia 15") << "2024-02-15"
                                << "";
        QTest::newRow("barras") << "2024/01/01"
                                << "";
        QTest::newRow("mês 13") << "2024-13-01"
                                << "";
        QTest::newRow("mês 00") << "2024-00-01"
                                << "";
        // Without the leading zero the text is one character short and its parts no longer sit at
        // fixed positions, so it is refused rather than read as March.
        QTest::newRow("curta") << "2024-3-01"
                               << "";
        QTest::newRow("ano com letras") << "abcd-03-01"
                                        << "";
        QTest::newRow("vazia") << ""
                               << "";
    }
    void RotuloReferencia() {
        QFETCH(QString, Data);
        QFETCH(QString, Rotulo);
        QCOMPARE(QString::fromStdString(RotuloReferenciaConfiguracoes(Data.toStdString())), Rotulo);
    }

    // Six elements go in and two survive. The number, the null and the object are not strings, and
    // 2024-02-15 has no month label. With the automatic entry placed first the size is 3, and the
    // surviving months keep the server's order.
    void ListaReferenciasIgnoraElementosInvalidos() {
        const auto Lista = MontarListaReferencias(
            TJson::parse(R"(["2024-03-01", 20240301, null, {"a":1}, "2023-12-01", "2024-02-15"])"));
        QCOMPARE(Lista.size(), std::size_t(3));
        QCOMPARE(QString::fromStdString(Lista[0].Valor + "|" + Lista[0].Rotulo),
                 QStringLiteral("AUTOMATICA|Automática"));
        QCOMPARE(QString::fromStdString(Lista[1].Valor + "|" + Lista[1].Rotulo),
                 QStringLiteral("2024-03-01|março/2024"));
        QCOMPARE(QString::fromStdString(Lista[2].Valor + "|" + Lista[2].Rotulo),
                 QStringLiteral("2023-12-01|dezembro/2023"));
        // A value that isn't an array is not an error: the list then holds just the automatic
        // entry, so the combo box is never empty.
        QCOMPARE(MontarListaReferencias(TJson::object()).size(), std::size_t(1));
    }

    // ---- Janela ----

    void Controles_data() {
        QTest::addColumn<QString>("Nome");
        QTest::addColumn<QString>("Grupo");
        QTest::addColumn<QRect>("Posicao");
        QTest::addColumn<QString>("Texto");
        QTest::newRow("gbConsulta") << "gbConsulta"
                                    << "" << QRect(16, 16, 502, 210) << "Preferências de consulta";
        QTest::newRow("lblEstado") << "lblEstado"
                                   << "gbConsulta" << QRect(16, 30, 120, 20) << "Estado:";
        QTest::newRow("cbEstado") << "cbEstado"
                                  << "gbConsulta" << QRect(16, 52, 220, 28) << "";
        QTest::newRow("lblResultados")
            << "lblResultados"
            << "gbConsulta" << QRect(260, 30, 220, 20) << "Resultados por consulta:";
        QTest::newRow("cbResultados") << "cbResultados"
                                      << "gbConsulta" << QRect(260, 52, 210, 28) << "";
        QTest::newRow("lblRegime") << "lblRegime"
                                   << "gbConsulta" << QRect(16, 100, 220, 20) << "Regime de encargos:";
        QTest::newRow("cbRegime") << "cbRegime"
                                  << "gbConsulta" << QRect(16, 122, 220, 28) << "";
        QTest::newRow("lblReferencia") << "lblReferencia"
                                       << "gbConsulta" << QRect(260, 100, 220, 20) << "Referência SINAPI:";
        QTest::newRow("cbReferencia") << "cbReferencia"
                                      << "gbConsulta" << QRect(260, 122, 210, 28) << "";
        QTest::newRow("gbInicializacao") << "gbInicializacao"
                                         << "" << QRect(16, 238, 502, 125) << "Inicialização do programa";
        QTest::newRow("lblAbaInicial") << "lblAbaInicial"
                                       << "gbInicializacao" << QRect(16, 28, 150, 20) << "Aba inicial:";
        QTest::newRow("cbAbaInicial") << "cbAbaInicial"
                                      << "gbInicializacao" << QRect(16, 50, 220, 28) << "";
        QTest::newRow("chkCarregarDados")
            << "chkCarregarDados"
            << "gbInicializacao" << QRect(250, 35, 240, 24) << "Carregar dados ao iniciar";
        QTest::newRow("chkConfirmarSair")
            << "chkConfirmarSair"
            << "gbInicializacao" << QRect(250, 75, 240, 24) << "Confirmar antes de sair";
        QTest::newRow("gbArmazenamento") << "gbArmazenamento"
                                         << "" << QRect(16, 375, 502, 85) << "Armazenamento local";
        QTest::newRow("lblArmazenamento") << "lblArmazenamento"
                                          << "gbArmazenamento" << QRect(16, 10, 300, 45)
                                          << "Remove os dados de consultas armazenados neste computador.";
        QTest::newRow("btnLimparCache")
            << "btnLimparCache"
            << "gbArmazenamento" << QRect(335, 27, 150, 32) << "Limpar cache local";
        QTest::newRow("btnSalvar") << "btnSalvar"
                                   << "" << QRect(310, 475, 100, 32) << "Salvar";
        // The right edge, 418 + 100 = 518, lines up with the groups, which span 16 + 502 = 518.
        QTest::newRow("btnCancelar") << "btnCancelar"
                                     << "" << QRect(418, 475, 100, 32) << "Cancelar";
    }
    // Finds the control by object name, so the names in the table must match those set by the
    // window. A fresh window is built for each row.
    void Controles() {
        QFETCH(QString, Nome);
        QFETCH(QString, Grupo);
        QFETCH(QRect, Posicao);
        QFETCH(QString, Texto);
        TfrmConfiguracoes J(nullptr);
        auto* W = J.findChild<QWidget*>(Nome);
        QVERIFY(W);
        QCOMPARE(W->geometry(), Posicao);
        if (Grupo.isEmpty()) {
            QCOMPARE(W->parentWidget(), &J);
        } else {
            // Dentro do grupo, a origem é a área abaixo do título; o controle cabe inteiro nela.
            auto* G = J.findChild<QGroupBox*>(Grupo);
            // Ancestry is tested instead of direct parenthood because the control sits in an inner
            // panel of the group, not in the group box itself.
            QVERIFY(G && G->isAncestorOf(W));
            J.show();
            // The inner area gets its final size when the window is laid out for display, so its
            // bounds are checked only after the window is exposed.
            QVERIFY(QTest::qWaitForWindowExposed(&J));
            // Guards against clipping when the title takes more room. In the storage group the
            // button ends at 27 + 32 = 59, so of the 85 pixels of height at most 26 may go to the
            // title and frame.
            QVERIFY2(W->parentWidget()->rect().contains(W->geometry()),
                     qPrintable(QStringLiteral("área interna %1x%2")
                                    .arg(W->parentWidget()->width())
                                    .arg(W->parentWidget()->height())));
            // The inner panel must start below its parent's top edge, leaving room for the group
            // title.
            QVERIFY(W->parentWidget()->geometry().top() > 0);
        }
        // Stays empty for combo boxes, which match none of the branches below, and their rows
        // expect an empty text. Check boxes and push buttons both arrive through QAbstractButton.
        QString Lido;
        if (auto* G = qobject_cast<QGroupBox*>(W))
            Lido = G->title();
        else if (auto* L = qobject_cast<QLabel*>(W))
            Lido = L->text();
        else if (auto* B = qobject_cast<QAbstractButton*>(W))
            Lido = B->text();
        if (auto* C = qobject_cast<QComboBox*>(W))
            QVERIFY(!C->isEditable());
        QCOMPARE(Lido, Texto);
    }

    // Walks through a window opened with no settings file: frame, list contents, the single
    // request to the server, default values and placement over its owner.
    void JanelaEListas() {
        QWidget Dono;
        // The owner ends at 60 + 680 = 740 and 30 + 560 = 590, and it is larger than the 550 x 535
        // dialog. A centred dialog thus fits on the screen and has no reason to be shifted, which
        // would upset the centring check.
        Dono.setGeometry(60, 30, 680, 560); // dentro da tela virtual (800 x 600)
        Dono.show();
        TfrmConfiguracoes J(&Dono);
        QCOMPARE(J.windowTitle(), QStringLiteral("Configurações"));
        QCOMPARE(J.size(), QSize(550, 535));
        // Equal minimum and maximum sizes are what keep the user from resizing the window; the
        // fixed control positions rely on that.
        QCOMPARE(J.minimumSize(), QSize(550, 535));
        QCOMPARE(J.maximumSize(), QSize(550, 535));
        const Qt::WindowFlags F = J.windowFlags();
        QVERIFY(F.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!F.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!F.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!F.testFlag(Qt::WindowContextHelpButtonHint));
        // Being the default button is what lets Enter save from another control, which EnterSalva
        // exercises.
        QVERIFY(J.btnSalvar->isDefault());
        QVERIFY(!J.btnCancelar->isDefault());

        // The national average plus 27 states, counting the Federal District, gives 28 entries, so
        // the last valid index is 27.
        QCOMPARE(J.cbEstado->count(), 28);
        QCOMPARE(J.cbEstado->itemText(0), QStringLiteral("BR - Média nacional"));
        QCOMPARE(J.cbEstado->itemText(1), QStringLiteral("AC - Acre"));
        QCOMPARE(J.cbEstado->itemText(25), QStringLiteral("SP - São Paulo"));
        QCOMPARE(J.cbEstado->itemText(27), QStringLiteral("TO - Tocantins"));
        QCOMPARE(Itens(J.cbResultados), QStringList({"20 resultados", "50 resultados", "100 resultados"}));
        QCOMPARE(Itens(J.cbRegime), QStringList({"Desonerado", "Não desonerado", "Sem encargos"}));
        QCOMPARE(Itens(J.cbAbaInicial), QStringList({"Insumos", "Composições"}));

        // Referências: só o mês válido entra, com o rótulo em minúsculas.
        QCOMPARE(Itens(J.cbReferencia), QStringList({"Automática", "março/2024"}));
        // The stored values must run parallel to the labels, because a position in the combo box
        // is used as an index into this list when saving.
        QCOMPARE(J.Referencias(), (std::vector<std::string>{"AUTOMATICA", "2024-03-01"}));
        const auto Pedidos = Servidor->RequisicoesPara(CaminhoReferencias);
        // Opening the window costs exactly one request, whose body is an empty JSON object.
        QCOMPARE(Pedidos.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(Pedidos[0].Corpo), QStringLiteral("{}"));

        // Sem arquivo: os padrões.
        QCOMPARE(J.cbEstado->currentIndex(), 0);
        QCOMPARE(J.cbResultados->currentIndex(), 0);
        QCOMPARE(J.cbRegime->currentIndex(), 0);
        QCOMPARE(J.cbReferencia->currentIndex(), 0);
        QCOMPARE(J.cbAbaInicial->currentIndex(), 0);
        QVERIFY(J.chkCarregarDados->isChecked());
        QVERIFY(!J.chkConfirmarSair->isChecked());

        J.show();
        QVERIFY(QTest::qWaitForWindowExposed(&J));
        // Centrada no dono (meio pixel de arredondamento com a altura ímpar).
        QVERIFY((J.frameGeometry().center() - Dono.frameGeometry().center()).manhattanLength() <= 1);
        // The screenshot is optional: it is written only when the variable names a folder, so
        // ordinary runs leave no image behind.
        const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
        if (!Pasta.isEmpty()) {
            QDir().mkpath(Pasta);
            QVERIFY(J.grab().save(Pasta + QStringLiteral("/configuracoes.png")));
        }
        QVERIFY(Dialogos->Gravados.empty());
        // Opening and showing the window must not create the settings file; only saving may do
        // that.
        QVERIFY(!fs::exists(Arquivo()));
    }

    // Each row stores one key and names the control that should show it. The rows cover matching
    // values as well as unknown ones, which must appear as the first entry.
    void ValoresGuardados_data() {
        QTest::addColumn<QString>("Chave");
        QTest::addColumn<QString>("Valor");
        QTest::addColumn<QString>("Lista");
        QTest::addColumn<QString>("Mostrado");
        QTest::newRow("referência na lista") << "Consulta/Referencia"
                                             << "2024-03-01"
                                             << "cbReferencia"
                                             << "março/2024";
        QTest::newRow("referência fora da lista") << "Consulta/Referencia"
                                                  << "2023-05-01"
                                                  << "cbReferencia"
                                                  << "Automática";
        QTest::newRow("100 resultados") << "Consulta/ResultadosPorPagina"
                                        << "100"
                                        << "cbResultados"
                                        << "100 resultados";
        QTest::newRow("50 resultados") << "Consulta/ResultadosPorPagina"
                                       << "50"
                                       << "cbResultados"
                                       << "50 resultados";
        QTest::newRow("estado SP") << "Consulta/Estado"
                                   << "SP"
                                   << "cbEstado"
                                   << "SP - São Paulo";
        QTest::newRow("estado sp") << "Consulta/Estado"
                                   << "sp"
                                   << "cbEstado"
                                   << "BR - Média nacional";
        QTest::newRow("estado vazio") << "Consulta/Estado"
                                      << ""
                                      << "cbEstado"
                                      << "BR - Média nacional";
        QTest::newRow("regime TODOS") << "Consulta/Regime"
                                      << "TODOS"
                                      << "cbRegime"
                                      << "Desonerado";
        QTest::newRow("regime NAO_DESONERADO") << "Consulta/Regime"
                                               << "NAO_DESONERADO"
                                               << "cbRegime"
                                               << "Não desonerado";
        QTest::newRow("regime SEM_ENCARGOS") << "Consulta/Regime"
                                             << "SEM_ENCARGOS"
                                             << "cbRegime"
                                             << "Sem encargos";
        QTest::newRow("aba COMPOSICOES") << "Programa/AbaInicial"
                                         << "COMPOSICOES"
                                         << "cbAbaInicial"
                                         << "Composições";
        // The default is checked, so 0 is the value that proves the file was read. The next row
        // uses 1 for the same reason, since that box starts unchecked.
        QTest::newRow("carregar 0") << "Programa/CarregarInsumosAoIniciar"
                                    << "0"
                                    << "chkCarregarDados"
                                    << "0";
        QTest::newRow("confirmar 1") << "Programa/ConfirmarAoSair"
                                     << "1"
                                     << "chkConfirmarSair"
                                     << "1";
    }
    void ValoresGuardados() {
        QFETCH(QString, Chave);
        QFETCH(QString, Valor);
        QFETCH(QString, Lista);
        QFETCH(QString, Mostrado);
        // The section and key are packed in one column: "Consulta/Estado" with value "SP" becomes
        // a file with [Consulta] followed by Estado=SP. All other keys are absent and take their
        // defaults.
        const QStringList Partes = Chave.split('/');
        EscreverArquivo(Arquivo(), "[" + Partes[0].toStdString() + "]\n" + Partes[1].toStdString() + "=" +
                                       Valor.toStdString() + "\n");
        TfrmConfiguracoes J(nullptr);
        auto* W = J.findChild<QWidget*>(Lista);
        QVERIFY(W);
        if (auto* C = qobject_cast<QComboBox*>(W))
            QCOMPARE(C->currentText(), Mostrado);
        else
            QCOMPARE(qobject_cast<QCheckBox*>(W)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                     Mostrado);
    }

    // Covers the full round trip: load a file, change each control, save through the button and
    // read the settings back from disk.
    void SalvarGravaOsValores() {
        EscreverArquivo(Arquivo(), ArquivoGuardado);
        TfrmConfiguracoes J(nullptr);
        // Confirms that the stored values were loaded first; otherwise the later checks for
        // AUTOMATICA and INSUMOS could pass on defaults alone.
        QCOMPARE(J.cbReferencia->currentText(), QStringLiteral("março/2024"));
        QCOMPARE(J.cbAbaInicial->currentText(), QStringLiteral("Composições"));
        const int Resultado = ExecutarCom(J, [](TfrmConfiguracoes& W) {
            MudarTudo(W);
            W.btnSalvar->click();
        });
        QCOMPARE(Resultado, int(QDialog::Accepted));
        QVERIFY(Dialogos->Gravados.empty());
        // Reloading from disk, rather than looking at the controls, shows that the values were
        // really written.
        const TConfiguracoes C = CarregarConfiguracoes();
        QCOMPARE(QString::fromStdString(C.Estado), QStringLiteral("RJ"));
        QCOMPARE(C.ResultadosPorPagina, 50);
        QCOMPARE(QString::fromStdString(C.Regime), QStringLiteral("SEM_ENCARGOS"));
        QCOMPARE(QString::fromStdString(C.Referencia), QStringLiteral("AUTOMATICA"));
        QCOMPARE(QString::fromStdString(C.AbaInicial), QStringLiteral("INSUMOS"));
        QVERIFY(C.CarregarInsumosAoIniciar);
        QVERIFY(!C.ConfirmarAoSair);
        // A seção do login fica como estava.
        const QString Texto = QString::fromStdString(LerArquivo(Arquivo()));
        QVERIFY(Texto.contains(QStringLiteral("Email=ana@exemplo.com.br\n")));
        // Checks the raw line as well, so the test doesn't depend only on the loader agreeing with
        // the saver.
        QVERIFY(Texto.contains(QStringLiteral("ResultadosPorPagina=50\n")));
    }

    // Saving writes what the window shows, not what was loaded. Opening a file with unknown values
    // and pressing Salvar without touching anything thus replaces them with BR, DESONERADO and
    // AUTOMATICA.
    void ValoresSemCorrespondenciaSalvamOPrimeiro() {
        // Regime "TODOS", estado minúsculo e mês fora da lista aparecem na primeira entrada e são gravados
        // assim.
        EscreverArquivo(Arquivo(), "[Consulta]\nEstado=sp\nRegime=TODOS\nReferencia=2023-05-01\n");
        TfrmConfiguracoes J(nullptr);
        QCOMPARE(ExecutarCom(J, [](TfrmConfiguracoes& W) { W.btnSalvar->click(); }), int(QDialog::Accepted));
        const TConfiguracoes C = CarregarConfiguracoes();
        QCOMPARE(QString::fromStdString(C.Estado), QStringLiteral("BR"));
        QCOMPARE(QString::fromStdString(C.Regime), QStringLiteral("DESONERADO"));
        QCOMPARE(QString::fromStdString(C.Referencia), QStringLiteral("AUTOMATICA"));
    }

    void EnterSalva() {
        TfrmConfiguracoes J(nullptr);
        const int Resultado = ExecutarCom(J, [](TfrmConfiguracoes& W) {
            // Picks a value other than the default so that the saved file can be told apart from
            // an untouched window.
            W.cbReferencia->setCurrentIndex(1);
            W.cbEstado->setFocus();
            // The key goes to the combo box, not to the button. A combo box that isn't editable
            // passes Return on to the dialog, which then clicks its default button.
            QTest::keyClick(W.cbEstado, Qt::Key_Return);
        });
        QCOMPARE(Resultado, int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(CarregarConfiguracoes().Referencia), QStringLiteral("2024-03-01"));
    }

    // Crosses three ways of leaving with the presence or absence of a settings file, giving six
    // rows. The row name is built in a temporary, which is fine because newRow copies it.
    void SairSemSalvarNaoGrava_data() {
        QTest::addColumn<QString>("Modo");
        QTest::addColumn<bool>("ComArquivo");
        for (const char* Modo : {"Cancelar", "Esc", "fechar"}) {
            QTest::newRow((QByteArray(Modo) + " com arquivo").constData())
                << QString::fromLatin1(Modo) << true;
            QTest::newRow((QByteArray(Modo) + " sem arquivo").constData())
                << QString::fromLatin1(Modo) << false;
        }
    }
    void SairSemSalvarNaoGrava() {
        QFETCH(QString, Modo);
        QFETCH(bool, ComArquivo);
        if (ComArquivo)
            EscreverArquivo(Arquivo(), ArquivoGuardado);
        // Snapshot taken before the window is built, so a write made while opening would also be
        // noticed.
        const std::string Antes = ComArquivo ? LerArquivo(Arquivo()) : std::string();
        TfrmConfiguracoes J(nullptr);
        const int Resultado = ExecutarCom(J, [Modo](TfrmConfiguracoes& W) {
            MudarTudo(W);
            // MudarTudo leaves the reference at position 0, which is the default when there is no
            // file. Moving it to 1 makes that control differ from the default too.
            W.cbReferencia->setCurrentIndex(1);
            if (Modo == "Cancelar")
                W.btnCancelar->click();
            else if (Modo == "Esc")
                QTest::keyClick(&W, Qt::Key_Escape);
            else
                W.close();
        });
        QCOMPARE(Resultado, int(QDialog::Rejected));
        // Without a file, leaving must not create one; with a file, it must still be there, and
        // its bytes are compared next.
        QCOMPARE(fs::exists(Arquivo()), ComArquivo);
        if (ComArquivo)
            QVERIFY(LerArquivo(Arquivo()) == Antes);
        QVERIFY(Dialogos->Gravados.empty());
    }

    void FalhaAoGravarMantemAJanela() {
        // The window is built while the folder is still usable, so the only error recorded later
        // comes from saving, not from loading.
        TfrmConfiguracoes J(nullptr);
        // Um arquivo no lugar da pasta das preferências impede a gravação.
        const fs::path Pasta = Arquivo().parent_path();
        fs::remove_all(Pasta);
        EscreverArquivo(Pasta, "");
        // The window is shown without exec(), so the test keeps control after the failed save and
        // can look at the window while it is still open.
        J.show();
        J.btnSalvar->click();
        // This is the main check: a failed save must leave the window open with the user's
        // choices. The result code alone proves little, since a dialog that was never finished
        // also reports Rejected.
        QVERIFY(J.isVisible());
        QCOMPARE(J.result(), int(QDialog::Rejected));
        QCOMPARE(Dialogos->Gravados.size(), std::size_t(1));
        QVERIFY(Dialogos->Gravados[0].TipoMensagem == TTipoMensagem::Erro);
        // O texto mostrado é o da própria falha de gravação.
        QString Esperado;
        // Repeats the failing save directly to obtain the expected message, so the test doesn't
        // hard-code it. If nothing is thrown, the text stays empty and the next check fails.
        try {
            SalvarConfiguracoes(TConfiguracoes{});
        } catch (const std::exception& Erro) {
            Esperado = QString::fromUtf8(Erro.what());
        }
        QVERIFY(!Esperado.isEmpty());
        QCOMPARE(Dialogos->Gravados[0].Texto, Esperado);
        J.btnCancelar->click();
        QCOMPARE(J.result(), int(QDialog::Rejected));
        // The blocking file must still be a plain file, which shows that neither the failed save
        // nor the cancel replaced it with a folder.
        QVERIFY(fs::is_regular_file(Pasta));
    }

    void ArquivoIlegivelAbreComOsPadroes() {
        // Uma pasta no lugar do arquivo: ele existe e não se lê. A janela abre com os padrões e avisa.
        fs::remove_all(Arquivo());
        fs::create_directories(Arquivo());
        TfrmConfiguracoes J(nullptr);
        // The message is already recorded here, before the window is shown, because the settings
        // are loaded in the constructor.
        QCOMPARE(Dialogos->Gravados.size(), std::size_t(1));
        QVERIFY(Dialogos->Gravados[0].TipoMensagem == TTipoMensagem::Erro);
        QVERIFY(!Dialogos->Gravados[0].Texto.isEmpty());
        QCOMPARE(J.cbResultados->currentIndex(), 0);
        QCOMPARE(J.cbEstado->currentIndex(), 0);
        QVERIFY(J.chkCarregarDados->isChecked());
        // Removes the folder so that the settings path is free again when the test ends.
        fs::remove_all(Arquivo());
    }

    // Each row fails at a different stage: HTTP status, a refusal sent with status 200, a wrong
    // type, a missing field and a body that isn't JSON. All of them must end the same way.
    void FalhaDoServicoDeixaSoAutomatica_data() {
        QTest::addColumn<int>("Status");
        QTest::addColumn<QString>("Corpo");
        QTest::newRow("erro 500") << 500 << R"({"success":false,"message":"falhou"})";
        QTest::newRow("recusa") << 200 << R"({"success":false,"message":"Sem permissão"})";
        // The object does contain a valid month, which shows that values are taken only from an
        // array.
        QTest::newRow("referencias objeto") << 200 << R"({"success":true,"referencias":{"a":"2024-03-01"}})";
        QTest::newRow("sem referencias") << 200 << R"({"success":true})";
        QTest::newRow("não JSON") << 200 << "<html>erro</html>";
    }
    void FalhaDoServicoDeixaSoAutomatica() {
        QFETCH(int, Status);
        QFETCH(QString, Corpo);
        // init has already scripted a good reply for this path, so it is cleared before the
        // failing one is added.
        Servidor->LimparRoteiros();
        RoteirizarReferencias(Corpo.toStdString(), Status);
        // The stored month would be selectable if the list had arrived. Here it has no matching
        // entry, so the selection falls back to position 0.
        EscreverArquivo(Arquivo(), "[Consulta]\nReferencia=2024-03-01\n");
        TfrmConfiguracoes J(nullptr);
        QCOMPARE(Itens(J.cbReferencia), QStringList({"Automática"}));
        QCOMPARE(J.Referencias(), std::vector<std::string>{"AUTOMATICA"});
        QCOMPARE(J.cbReferencia->currentIndex(), 0);
        // The failure is silent: the preferences can still be edited, so no dialog is shown about
        // the missing list.
        QVERIFY(Dialogos->Gravados.empty());
    }

    // The client still holds the old address, so the request fails at the connection instead of
    // returning a bad reply. The outcome must match that of FalhaDoServicoDeixaSoAutomatica.
    void SemConexaoDeixaSoAutomatica() {
        // Servidor desligado: a porta não atende mais.
        Servidor.reset();
        TfrmConfiguracoes J(nullptr);
        QCOMPARE(Itens(J.cbReferencia), QStringList({"Automática"}));
        QVERIFY(Dialogos->Gravados.empty());
    }

    void PerguntaDoCache_data() {
        QTest::addColumn<bool>("Sim");
        QTest::newRow("Não") << false;
        QTest::newRow("Sim") << true;
    }
    // Stores one real cache entry, presses the button and gives the scripted answer. Declining
    // must leave the entry in place; accepting must remove it and report the space freed.
    void PerguntaDoCache() {
        QFETCH(bool, Sim);
        std::string Mensagem;
        QVERIFY2(InicializarCache(Mensagem), Mensagem.c_str());
        QVERIFY(GravarCache("INSUMO", "cimento|SP|2024-03-01|20|1", R"({"dados":[]})", Mensagem));
        EscreverArquivo(Arquivo(), ArquivoGuardado);
        const std::string Antes = LerArquivo(Arquivo());

        TfrmConfiguracoes J(nullptr);
        J.show();
        // The answer is queued before the click because the question is asked, and answered from
        // this queue, while click() is still running.
        Dialogos->Respostas.push_back(Sim);
        J.btnLimparCache->click();

        QStringList Esperado{PerguntaCache};
        // The size is that of the stored text: {"dados":[]} has 12 characters, one byte each.
        // Changing the sample data means changing this number.
        if (Sim)
            Esperado << QStringLiteral("Cache local limpo com sucesso.\r\n\r\nEspaço liberado: 12 bytes.");
        // Comparing the whole list also proves that nothing else was shown: one text after No, and
        // the question followed by the success message after Yes.
        QCOMPARE(Dialogos->Textos(), Esperado);
        QVERIFY(Dialogos->Gravados[0].Tipo == TDialogoGravado::TTipo::Confirmacao);
        // Confirmação comum, não de aviso.
        QVERIFY(!Dialogos->Gravados[0].Aviso);
        // A second recorded dialog exists only after Yes, so index 1 is read only in that case.
        if (Sim)
            QVERIFY(Dialogos->Gravados[1].TipoMensagem == TTipoMensagem::Simples);
        std::string Resposta;
        // The lookup succeeds exactly when the user declined, hence the comparison with !Sim.
        QCOMPARE(::LerCache("INSUMO", "cimento|SP|2024-03-01|20|1", Resposta), !Sim);
        // A janela continua aberta e as preferências não mudam.
        QVERIFY(J.isVisible());
        QVERIFY(LerArquivo(Arquivo()) == Antes);
    }

    // Accepts the question and then expects a second dialog that joins a fixed introduction with
    // the reason given by the cache code. The exact comparison makes both parts, and their order,
    // part of the contract.
    void FalhaAoLimparCacheMostraOMotivo() {
        // Um arquivo no lugar da pasta do cache impede abri-lo.
        EscreverArquivo(fs::path(PastaCache()), "");
        TfrmConfiguracoes J(nullptr);
        Dialogos->Respostas.push_back(true);
        J.btnLimparCache->click();
        QCOMPARE(
            Dialogos->Textos(),
            QStringList({PerguntaCache,
                         QStringLiteral(
                             "Não foi possível limpar o cache: Não foi possível criar a pasta do cache.")}));
    }
};

QTEST_MAIN(TTesteConfiguracoes)
#include "TesteConfiguracoes.moc"
