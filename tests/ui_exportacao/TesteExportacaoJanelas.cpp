// Dados saindo das janelas, com widgets reais fora da tela, o serviço HTTPS roteirizado e o cache SQLite
// real: cópia em dois sabores lida de volta pela área de transferência, todas as páginas de uma consulta
// em CSV (bytes exatos), a pasta da composição em XLSX lida pelo openpyxl, o PDF lido pelo pdftotext e
// pelo pdfinfo, falhas de gravação de verdade (limite de tamanho de arquivo e pasta sem
// permissão) que deixam o arquivo antigo e a captura da pré-visualização.

#include "Apoio.h"
#include "regras/uRegrasExportacao.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/comum/uAvisoSituacao.h"
#include "ui/comum/uImpressao.h"
#include "ui/insumo/uDetalheInsumo.h"
#include "ui/principal/uPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// O PDF em memória, anotando o cursor de cada escrita: o gerador escreve enquanto o documento é desenhado.
class TMemoriaQueVeOCursor : public QBuffer {
public:
    QList<int> Cursores; // forma do cursor sobreposto em cada escrita; -1 sem cursor sobreposto

protected:
    qint64 writeData(const char* Dados, qint64 Tamanho) override {
        const QCursor* C = QApplication::overrideCursor();
        Cursores << (C != nullptr ? static_cast<int>(C->shape()) : -1);
        return QBuffer::writeData(Dados, Tamanho);
    }
};

// Tira, só da thread que chama, as capacidades com que root passa por cima das permissões de arquivo, e
// as devolve no fim. Usuário e grupo não mudam: o processo continua como estava (e "dumpable"), e o
// sanitizador, que na saída segue todas as threads com ptrace, não encontra credencial trocada. Fora de
// root não há o que tirar.
class TSemPassarPorCimaDasPermissoes {
public:
    TSemPassarPorCimaDasPermissoes() {
        if (syscall(SYS_capget, &FCabecalho, FAntes) != 0)
            return;
        __user_cap_data_struct Sem[2];
        std::memcpy(Sem, FAntes, sizeof Sem);
        for (const int C : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            Sem[C / 32].effective &= ~(1u << (C % 32));
        Ok = syscall(SYS_capset, &FCabecalho, Sem) == 0;
    }
    ~TSemPassarPorCimaDasPermissoes() {
        if (Ok)
            syscall(SYS_capset, &FCabecalho, FAntes);
    }
    TSemPassarPorCimaDasPermissoes(const TSemPassarPorCimaDasPermissoes&) = delete;
    TSemPassarPorCimaDasPermissoes& operator=(const TSemPassarPorCimaDasPermissoes&) = delete;
    bool Ok = false;

private:
    __user_cap_header_struct FCabecalho{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct FAntes[2]{};
};

const std::string CaminhoExplodida = "/api/desktop/composicao_explode.php";
const std::string CaminhoHistorico = "/api/desktop/historico.php";

QByteArray LerBytes(const QString& Caminho) {
    QFile F(Caminho);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

QString Rodar(const QString& Programa, const QStringList& Argumentos) {
    QProcess P;
    P.start(Programa, Argumentos);
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        return QStringLiteral("!falhou: ") + QString::fromUtf8(P.readAllStandardError());
    return QString::fromUtf8(P.readAllStandardOutput());
}

// Três linhas de insumos: código com zeros, preço 1234,5 e acentos; um nome que começa com "=".
TJson LinhasInsumos(int Pagina) {
    TJson Dados = TJson::array();
    const std::string P = std::to_string(Pagina);
    Dados.push_back(LinhaInsumo("0012" + P, "CIMENTO PORTLAND – ação " + P, 1234.5));
    Dados.push_back(LinhaInsumo("4567" + P, "=HYPERLINK(\"http://x\")", 10));
    return Dados;
}

// Composição com muitos itens (o PDF passa de uma página), um preço de 1234,5, acentos, um nome que
// começa com "=" e outro com marcação HTML que tem de sair escrita, não interpretada.
std::string RespostaComposicao(int Itens) {
    TJson R =
        TJson::parse(R"({"codigo":"87292","nome":"ARGAMASSA TRAÇO 1:2:8 <b>grossa</b>","grupo":"ARGAMASSAS",
        "classe":"ASSENTAMENTO","unidade":"M3","estado":"SP","data_referencia":"2024-03-01 00:00:00",
        "preco_desonerado":200,"percentual_mao_obra_desonerado":35.5,"preco_naodesonerado":250,
        "percentual_mao_obra_naodesonerado":40})");
    TJson Lista = TJson::array();
    Lista.push_back({{"tipo", "INSUMO"},
                     {"codigo", "00370"},
                     {"nome", "AREIA MÉDIA – lavada"},
                     {"unidade", "M3"},
                     {"quantidade", 1},
                     {"preco_desonerado", 1234.5}});
    Lista.push_back({{"tipo", "INSUMO"},
                     {"codigo", "00371"},
                     {"nome", "=1+1 <img src=\"http://x/y.png\">"},
                     {"unidade", "UN"},
                     {"quantidade", "0.125"},
                     {"preco_desonerado", "80"}});
    for (int I = 2; I < Itens; ++I)
        Lista.push_back({{"tipo", "INSUMO"},
                         {"codigo", "0" + std::to_string(1000 + I)},
                         {"nome", "ITEM DE PREENCHIMENTO " + std::to_string(I)},
                         {"unidade", "KG"},
                         {"quantidade", 2},
                         {"preco_desonerado", 1}});
    R["itens"] = Lista;
    return R.dump();
}

const char* const RespostaExplodida = R"({"valor_total": 4321.5, "insumos": [
    {"tipo":"INSUMO","codigo":"00370","nome":"AREIA MÉDIA","unidade":"M3","quantidade":0.125,
     "preco_unitario":80,"valor_total":10}]})";
const char* const RespostaHistorico = R"({"historico": [
    {"data":"2024-01-01","preco_desonerado":1234.5,"preco_naodesonerado":"1300.00"},
    {"data":"2024-02-01","preco_desonerado":1250.75,"preco_naodesonerado":null}]})";

} // namespace

class TesteExportacaoJanelas : public QObject {
    Q_OBJECT

    TDialogosRoteirizados* Dialogos = nullptr;
    QTemporaryDir Pasta;

    std::unique_ptr<TfrmPrincipal> PrincipalComPesquisa(int TotalPaginas) {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        for (int P = 1; P <= TotalPaginas; ++P)
            Servidor().Roteirizar(
                CaminhoInsumos,
                TRespostaRoteirizada::Json(200, Pagina(P, TotalPaginas, 2 * TotalPaginas, LinhasInsumos(P))));
        auto W = std::make_unique<TfrmPrincipal>();
        W->show();
        W->edPesquisa->setText(QStringLiteral("cimento"));
        W->btnPesquisar->click();
        return W;
    }

    std::unique_ptr<TfrmDetalheComposicao> Composicao(int Itens, bool Tudo) {
        Servidor().LimparRoteiros();
        Servidor().Roteirizar(CaminhoComposicao, TRespostaRoteirizada::Json(200, RespostaComposicao(Itens)));
        Servidor().Roteirizar(CaminhoExplodida, TRespostaRoteirizada::Json(200, RespostaExplodida));
        Servidor().Roteirizar(CaminhoHistorico, TRespostaRoteirizada::Json(200, RespostaHistorico));
        auto W = std::make_unique<TfrmDetalheComposicao>(nullptr);
        W->CriarComponentes();
        W->CarregarComposicao("87292", "SP", "DESONERADO", "2024-03-01");
        W->show();
        if (Tudo) {
            W->pgDetalhes->setCurrentWidget(W->tabExplodida);
            W->pgDetalhes->setCurrentWidget(W->tabHistorico);
            W->pgDetalhes->setCurrentWidget(W->tabComposicao);
        }
        QCoreApplication::processEvents();
        return W;
    }

    QString Arquivo(const QString& Nome) const { return QDir(Pasta.path()).filePath(Nome); }

private slots:
    void init() {
        Dialogos = PrepararCaso();
        QDir(Pasta.path()).removeRecursively();
        QDir().mkpath(Pasta.path());
    }
    void cleanup() { EncerrarCaso(); }

    void copiaDasLinhasSelecionadasEmDoisSabores() {
        auto W = PrincipalComPesquisa(1);
        QTableWidget* G = W->grdInsumos;
        QCOMPARE(G->rowCount(), 2);
        QCOMPARE(G->selectionMode(), QAbstractItemView::ExtendedSelection);
        // Ctrl+A seleciona tudo; Ctrl+C leva as duas linhas, títulos primeiro.
        G->setFocus();
        QTest::keyClick(G, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(G, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* Dados = QApplication::clipboard()->mimeData();
        QVERIFY(Dados != nullptr);
        QCOMPARE(Dados->text(),
                 QStringLiteral("Código\tDescrição\tUnidade\tTipo\tPreço unitário\tReferência\r\n"
                                "00121\tCIMENTO PORTLAND – ação 1\tKG\tMaterial\t1234,50\t01/03/2024\r\n"
                                "45671\t'=HYPERLINK(\"http://x\")\tKG\tMaterial\t10,00\t01/03/2024\r\n"));
        QVERIFY(Dados->hasHtml());
        QVERIFY(Dados->html().contains(QStringLiteral("<table>")));
        QVERIFY(Dados->html().contains(QStringLiteral("mso-number-format")));
        QVERIFY(Dados->html().contains(QStringLiteral("00121")));

        // Ordenada pelo título, a cópia da primeira linha mostrada é a da linha que está lá.
        G->horizontalHeader()->sectionClicked(0);
        G->horizontalHeader()->sectionClicked(0);
        QCOMPARE(G->item(0, 0)->text(), QStringLiteral("45671"));
        G->clearSelection();
        G->selectRow(0);
        G->findChild<QAction*>(QStringLiteral("acaoCopiarCodigo"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("45671"));
        G->findChild<QAction*>(QStringLiteral("acaoCopiar"))->trigger();
        QVERIFY(QApplication::clipboard()->text().endsWith(
            QStringLiteral("\r\n45671\t'=HYPERLINK(\"http://x\")\tKG\tMaterial\t10,00\t01/03/2024\r\n")));
        // A linha corrente continua abrindo o detalhe, e o menu tem as outras entradas.
        QCOMPARE(G->currentRow(), 0);
        for (const char* Nome : {"acaoAbrirDetalhes", "acaoCompararEstados", "acaoExportar", "acaoImprimir"})
            QVERIFY2(G->findChild<QAction*>(QString::fromLatin1(Nome)) != nullptr, Nome);
    }

    // Cópia e exportação dizem o que fizeram na área de situação da própria janela, sem caixa: a cópia por
    // alguns segundos; a exportação com o jeito de abrir o arquivo ou a pasta, pela costura de diálogos.
    void avisoNaAreaDeSituacaoSemCaixa() {
        auto W = PrincipalComPesquisa(1);
        QTableWidget* G = W->grdInsumos;
        QCOMPARE(G->rowCount(), 2);
        const auto* Aviso = W->findChild<QWidget*>(QStringLiteral("avisoSituacao"));
        QVERIFY(Aviso != nullptr && !Aviso->isVisible());
        const auto Texto = [](const QWidget* A) {
            return A->findChild<QLabel*>(QStringLiteral("lblAviso"))->text();
        };
        G->setFocus();
        QTest::keyClick(G, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(G, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(Aviso->isVisible());
        QCOMPARE(Texto(Aviso), QStringLiteral("2 linhas copiadas"));
        QVERIFY(Aviso->findChild<QPushButton*>(QStringLiteral("btnAbrirArquivo"))->isHidden());
        // O texto de situação da janela continua o dela, por baixo do recado.
        QCOMPARE(W->lblStatusConexao->text(), QStringLiteral("Sessão autenticada"));
        G->clearSelection();
        G->selectRow(1);
        G->findChild<QAction*>(QStringLiteral("acaoCopiarCodigo"))->trigger();
        QCOMPARE(Texto(Aviso), QStringLiteral("1 código copiado"));
        QTRY_VERIFY_WITH_TIMEOUT(!Aviso->isVisible(), DuracaoAvisoCopiaMs + 2000);

        Dialogos->Arquivos.push_back({Arquivo(QStringLiteral("lista.csv")), QString()});
        W->btnExportarClick();
        QVERIFY(QFile::exists(Arquivo(QStringLiteral("lista.csv"))));
        QVERIFY(Aviso->isVisible());
        QCOMPARE(Texto(Aviso), QStringLiteral("Exportado: lista.csv"));
        // O recado cabe no rodapé, à direita, sem cobrir a versão.
        QVERIFY(Aviso->geometry().right() <= W->lblStatusConexao->geometry().right());
        QVERIFY(Aviso->geometry().left() > W->lblVersao->geometry().right());
        QTest::mouseClick(Aviso->findChild<QPushButton*>(QStringLiteral("btnAbrirArquivo")), Qt::LeftButton);
        QTest::mouseClick(Aviso->findChild<QPushButton*>(QStringLiteral("btnAbrirPasta")), Qt::LeftButton);
        QCOMPARE(Dialogos->Gravados.size(), 3u);
        QCOMPARE(Dialogos->Gravados[1].Tipo, TDialogoGravado::TTipo::Local);
        QCOMPARE(Dialogos->Gravados[1].Texto, Arquivo(QStringLiteral("lista.csv")));
        QCOMPARE(Dialogos->Gravados[2].Texto, Pasta.path());
        const QString Artefatos = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
        QVERIFY(W->grab().save(QDir(Artefatos).filePath("principal-aviso-exportado.png")));
        W->resize(W->minimumSize());
        QCoreApplication::processEvents();
        QVERIFY(W->grab().save(QDir(Artefatos).filePath("principal-aviso-exportado-minimo.png")));

        // Abrir que falha diz isso no próprio recado, sem caixa.
        Dialogos->NavegadorAbre = false;
        QTest::mouseClick(Aviso->findChild<QPushButton*>(QStringLiteral("btnAbrirArquivo")), Qt::LeftButton);
        QCOMPARE(Texto(Aviso), QStringLiteral("Não foi possível abrir lista.csv."));
        for (const auto& D : Dialogos->Gravados)
            QVERIFY(D.Tipo != TDialogoGravado::TTipo::Mensagem);

        // Numa janela de detalhe, o recado é o dela (PDF incluído), não o da principal.
        auto C = Composicao(3, false);
        Dialogos->Arquivos.push_back({Arquivo(QStringLiteral("comp.pdf")), QString()});
        C->btnExportarClick();
        const auto* AvisoComposicao = C->findChild<QWidget*>(QStringLiteral("avisoSituacao"));
        QVERIFY(AvisoComposicao != nullptr && AvisoComposicao->isVisible());
        QCOMPARE(Texto(AvisoComposicao), QStringLiteral("Exportado: comp.pdf"));
        QVERIFY(AvisoComposicao->geometry().right() < C->btnComparar->x());
        QVERIFY(C->grab().save(QDir(Artefatos).filePath("composicao-aviso-exportado.png")));
        C->grdItens->setFocus();
        C->grdItens->selectRow(0);
        QTest::keyClick(C->grdItens, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Texto(AvisoComposicao), QStringLiteral("1 linha copiada"));
        C->resize(C->minimumSize());
        QCoreApplication::processEvents();
        QVERIFY(C->grab().save(QDir(Artefatos).filePath("composicao-aviso-minimo.png")));

        // A janela do insumo tem a mesma moldura: o recado fica no lugar do status, antes dos botões.
        TfrmDetalheInsumo Insumo(nullptr);
        Insumo.CriarComponentes();
        Insumo.show();
        AvisarExportacao(&Insumo,
                         Arquivo(QStringLiteral("insumo-00370-com-um-nome-bem-comprido-para-caber.xlsx")));
        const auto* AvisoInsumo = Insumo.findChild<QWidget*>(QStringLiteral("avisoSituacao"));
        QVERIFY(AvisoInsumo != nullptr && AvisoInsumo->isVisible());
        QVERIFY(AvisoInsumo->geometry().right() < Insumo.btnComparar->x());
        QVERIFY(Insumo.grab().save(QDir(Artefatos).filePath("insumo-aviso-exportado.png")));
        Insumo.resize(Insumo.minimumSize());
        QCoreApplication::processEvents();
        QVERIFY(AvisoInsumo->geometry().right() < Insumo.btnComparar->x());
        // Estreito: o começo do recado fica legível, e ainda há como abrir o arquivo.
        QVERIFY(Texto(AvisoInsumo).startsWith(QStringLiteral("Exportado: ")));
        QVERIFY(AvisoInsumo->findChild<QPushButton*>(QStringLiteral("btnAbrirArquivo"))->isVisible());
        QVERIFY(Insumo.grab().save(QDir(Artefatos).filePath("insumo-aviso-minimo.png")));
    }

    // O nome sem extensão ganha a do filtro depois da caixa, que só conferiu o nome digitado: um arquivo que
    // já existe com a extensão só é substituído com Sim.
    void nomeSemExtensaoNaoSubstituiSemPerguntar() {
        auto W = PrincipalComPesquisa(1);
        const QString Existente = Arquivo(QStringLiteral("repetida.csv"));
        {
            QFile F(Existente);
            QVERIFY(F.open(QIODevice::WriteOnly));
            F.write("anterior");
        }
        const QString Csv = QStringLiteral("CSV separado por ponto e vírgula (*.csv)");
        QVERIFY(QTest::qWaitForWindowActive(W.get()));
        for (const bool Substitui : {false, true}) {
            Dialogos->Limpar();
            Dialogos->Respostas = {Substitui};
            Dialogos->Arquivos.push_back({Arquivo(QStringLiteral("repetida")), Csv});
            QTest::keyClick(W.get(), Qt::Key_E, Qt::ControlModifier);
            QCOMPARE(Dialogos->Textos().at(1),
                     QStringLiteral("O arquivo \"repetida.csv\" já existe. Deseja substituí-lo?"));
            QFile F(Existente);
            QVERIFY(F.open(QIODevice::ReadOnly));
            QCOMPARE(F.readAll() == "anterior", !Substitui);
        }
    }

    void todasAsPaginasEmCsvPeloCache() {
        auto W = PrincipalComPesquisa(3);
        QCOMPARE(Servidor().RequisicoesPara(CaminhoInsumos).size(), 1u);
        // Sim a todas as páginas; o caminho sem extensão ganha a do filtro CSV.
        Dialogos->Respostas = {true};
        Dialogos->Arquivos.push_back(
            {Arquivo(QStringLiteral("lista")), QStringLiteral("CSV separado por ponto e vírgula (*.csv)")});
        QVERIFY(QTest::qWaitForWindowActive(W.get()));
        QTest::keyClick(W.get(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(Dialogos->Gravados.front().Texto,
                 QStringLiteral("Exportar todas as 3 páginas desta consulta?"));
        QCOMPARE(Dialogos->FiltrosVistos,
                 (QStringList{QStringLiteral("Planilha do Excel (*.xlsx)"),
                              QStringLiteral("CSV separado por ponto e vírgula (*.csv)"),
                              QStringLiteral("PDF (*.pdf)")}));
        // A página 1 veio do cache; a 2 e a 3 foram ao serviço pela mesma consulta da paginação.
        const auto Corpos3 = Corpos(CaminhoInsumos);
        QCOMPARE(Corpos3.size(), 3u);
        QCOMPARE(Corpos3[1]["pagina"].get<int>(), 2);
        QCOMPARE(Corpos3[2]["pagina"].get<int>(), 3);
        const QByteArray Esperado =
            QByteArray("\xEF\xBB\xBF") +
            "\"Código\";\"Descrição\";\"Unidade\";\"Tipo\";\"Preço unitário\";\"Referência\"\r\n"
            "\"00121\";\"CIMENTO PORTLAND – ação 1\";\"KG\";\"Material\";1234,50;01/03/2024\r\n"
            "\"45671\";\"'=HYPERLINK(\"\"http://x\"\")\";\"KG\";\"Material\";10,00;01/03/2024\r\n"
            "\"00122\";\"CIMENTO PORTLAND – ação 2\";\"KG\";\"Material\";1234,50;01/03/2024\r\n"
            "\"45672\";\"'=HYPERLINK(\"\"http://x\"\")\";\"KG\";\"Material\";10,00;01/03/2024\r\n"
            "\"00123\";\"CIMENTO PORTLAND – ação 3\";\"KG\";\"Material\";1234,50;01/03/2024\r\n"
            "\"45673\";\"'=HYPERLINK(\"\"http://x\"\")\";\"KG\";\"Material\";10,00;01/03/2024\r\n";
        QCOMPARE(LerBytes(Arquivo(QStringLiteral("lista.csv"))), Esperado);

        // De novo: tudo está guardado, nada vai ao serviço; a caixa começa na pasta lembrada.
        Dialogos->Limpar();
        Dialogos->Respostas = {true};
        Dialogos->Arquivos.push_back({Arquivo(QStringLiteral("de-novo.csv")), QString()});
        W->btnExportarClick();
        QCOMPARE(Servidor().RequisicoesPara(CaminhoInsumos).size(), 3u);
        QCOMPARE(LerBytes(Arquivo(QStringLiteral("de-novo.csv"))), Esperado);
        QCOMPARE(Dialogos->Gravados.at(1).Texto, Arquivo(QStringLiteral("insumos-cimento")));
        QCOMPARE(QString::fromStdString(PastaExportacaoLembrada()), Pasta.path());

        // Não: só a página mostrada.
        Dialogos->Respostas = {false};
        Dialogos->Arquivos.push_back({Arquivo(QStringLiteral("so-uma.csv")), QString()});
        W->btnExportarClick();
        QCOMPARE(LerBytes(Arquivo(QStringLiteral("so-uma.csv"))).count('\n'), 3);
    }

    // Cancelar no meio, ou durante a busca da última página (o clique só chega depois da resposta dela).
    void cancelarABuscaNaoGravaNada_data() {
        QTest::addColumn<int>("CanceladaNa");
        QTest::newRow("antes da segunda página") << 2;
        QTest::newRow("durante a última página") << 4;
    }
    void cancelarABuscaNaoGravaNada() {
        QFETCH(int, CanceladaNa);
        auto W = PrincipalComPesquisa(3);
        Dialogos->Respostas = {true};
        Dialogos->Arquivos.push_back({Arquivo(QStringLiteral("nunca.xlsx")), QString()});
        int Chamadas = 0;
        W->AoBuscarPaginaExportacao = [&] {
            if (++Chamadas == CanceladaNa)
                W->findChild<QProgressDialog*>(QStringLiteral("dlgProgressoExportacao"))->cancel();
        };
        W->btnExportarClick();
        QCOMPARE(Chamadas, CanceladaNa);
        QVERIFY(!QFile::exists(Arquivo(QStringLiteral("nunca.xlsx"))));
        QCOMPARE(Dialogos->Arquivos.size(), 1u); // a caixa de salvar nem abriu
        QCOMPARE(QDir(Pasta.path()).entryList(QDir::Files).size(), 0);
    }

    // Imprimir passa pelo mesmo caminho das páginas, falando de imprimir.
    void imprimirTodasAsPaginasFalaDeImprimir() {
        auto W = PrincipalComPesquisa(3);
        Dialogos->Respostas = {true};
        QString TituloProgresso;
        W->AoBuscarPaginaExportacao = [&] {
            if (auto* P = W->findChild<QProgressDialog*>(QStringLiteral("dlgProgressoExportacao")))
                TituloProgresso = P->windowTitle();
        };
        QVERIFY(QTest::qWaitForWindowActive(W.get()));
        QTest::keyClick(W.get(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(Dialogos->Textos().front(), QStringLiteral("Imprimir todas as 3 páginas desta consulta?"));
        QCOMPARE(TituloProgresso, QStringLiteral("Imprimir"));
        QVERIFY(Dialogos->Gravados.back().Tipo == TDialogoGravado::TTipo::Impressao);
    }

    // Uma pesquisa ou troca de página que falhou deixa na grade a consulta anterior: é ela que se exporta,
    // com o título, o nome sugerido e as páginas dela.
    void exportaAConsultaDaPaginaMostrada_data() {
        QTest::addColumn<bool>("FalhaNaPesquisa");
        QTest::newRow("pesquisa que falhou") << true;
        QTest::newRow("troca de página que falhou") << false;
    }
    void exportaAConsultaDaPaginaMostrada() {
        QFETCH(bool, FalhaNaPesquisa);
        auto W = PrincipalComPesquisa(3);
        Servidor().LimparRoteiros();
        Servidor().Roteirizar(CaminhoInsumos,
                              TRespostaRoteirizada::Json(503, R"({"message":"Serviço em manutenção"})"));
        if (FalhaNaPesquisa) {
            W->edPesquisa->setText(QStringLiteral("areia"));
            W->btnPesquisar->click();
        } else {
            W->btnProxima->click();
        }
        QCOMPARE(W->grdInsumos->item(0, 0)->text(), QStringLiteral("00121"));
        Servidor().LimparRoteiros();
        for (int P = 2; P <= 3; ++P)
            Servidor().Roteirizar(CaminhoInsumos,
                                  TRespostaRoteirizada::Json(200, Pagina(P, 3, 6, LinhasInsumos(P))));
        Servidor().LimparRequisicoes();

        // Todas: as três páginas de "cimento" (a primeira do cache), com o nome dela.
        Dialogos->Limpar();
        Dialogos->Respostas = {true};
        Dialogos->Arquivos.push_back({Arquivo(QStringLiteral("todas.csv")), QString()});
        W->btnExportarClick();
        QCOMPARE(Dialogos->Textos().at(0), QStringLiteral("Exportar todas as 3 páginas desta consulta?"));
        QCOMPARE(QFileInfo(Dialogos->Textos().at(1)).fileName(), QStringLiteral("insumos-cimento"));
        const QByteArray Csv = LerBytes(Arquivo(QStringLiteral("todas.csv")));
        QCOMPARE(Csv.count('\n'), 7);
        for (const char* Codigo : {"\"00121\"", "\"00122\"", "\"00123\""})
            QVERIFY2(Csv.contains(Codigo), Codigo);
        QCOMPARE(Corpos(CaminhoInsumos).size(), 2u);
        for (const TJson& Corpo : Corpos(CaminhoInsumos))
            QCOMPARE(Corpo.value("nome", std::string()), std::string("cimento"));

        // Só a mostrada: o título é o da página 1 de "cimento".
        Dialogos->Respostas = {false};
        Dialogos->Arquivos.push_back({Arquivo(QStringLiteral("mostrada.pdf")), QString()});
        W->btnExportarClick();
        const QString Texto = Rodar(QStringLiteral("pdftotext"),
                                    {Arquivo(QStringLiteral("mostrada.pdf")), QStringLiteral("-")});
        QVERIFY2(Texto.contains(QStringLiteral("Insumos: pesquisa \"cimento\" (página 1 de 3)")),
                 qPrintable(Texto));
        QVERIFY(Texto.contains(QStringLiteral("00121")));
    }

    // O histórico não tem código: o menu das grades dele não oferece "Copiar código"; os itens, sim.
    void historicoSemCopiarCodigo() {
        auto C = Composicao(3, true);
        QVERIFY(C->HistoricoCarregado());
        QVERIFY(C->grdHistorico->findChild<QAction*>(QStringLiteral("acaoCopiarCodigo")) == nullptr);
        QVERIFY(C->grdHistorico->findChild<QAction*>(QStringLiteral("acaoCopiar")) != nullptr);
        QVERIFY(C->grdItens->findChild<QAction*>(QStringLiteral("acaoCopiarCodigo")) != nullptr);
        TfrmDetalheInsumo Insumo(nullptr);
        Insumo.CriarComponentes();
        QVERIFY(Insumo.grdHistorico->findChild<QAction*>(QStringLiteral("acaoCopiarCodigo")) == nullptr);
        QVERIFY(Insumo.grdHistorico->findChild<QAction*>(QStringLiteral("acaoCopiar")) != nullptr);
    }

    void consultaGrandePerguntaAntesDeBuscar() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        Servidor().Roteirizar(CaminhoInsumos,
                              TRespostaRoteirizada::Json(200, Pagina(1, 2600, 52000, LinhasInsumos(1))));
        TfrmPrincipal W;
        W.edPesquisa->setText(QStringLiteral("a"));
        W.btnPesquisar->click();
        Dialogos->Respostas = {true, false};
        W.btnExportarClick();
        QCOMPARE(Dialogos->Textos(),
                 (QStringList{QStringLiteral("Exportar todas as 2600 páginas desta consulta?"),
                              QStringLiteral("A consulta tem 52000 linhas. Buscar todas pode demorar vários "
                                             "minutos. Deseja continuar?")}));
        QCOMPARE(Servidor().RequisicoesPara(CaminhoInsumos).size(), 1u);
    }

    void composicaoEmXlsxLidaPeloOpenpyxl() {
        auto W = Composicao(3, true);
        QVERIFY(W->ExplodidaCarregada() && W->HistoricoCarregado());
        Dialogos->Arquivos.push_back(
            {Arquivo(QStringLiteral("comp")), QStringLiteral("Planilha do Excel (*.xlsx)")});
        W->btnExportar->click();
        const QString Json = Rodar(QStringLiteral("/usr/bin/python3"),
                                   {QStringLiteral(LEITOR_XLSX), Arquivo(QStringLiteral("comp.xlsx"))});
        QVERIFY2(!Json.startsWith(QLatin1Char('!')), qPrintable(Json));
        const QJsonArray Abas =
            QJsonDocument::fromJson(Json.toUtf8()).object()[QStringLiteral("abas")].toArray();
        QCOMPARE(Abas.size(), 3);
        QCOMPARE(Abas[0][QStringLiteral("nome")].toString(), QStringLiteral("Composição"));
        QCOMPARE(Abas[1][QStringLiteral("nome")].toString(), QStringLiteral("Explodida"));
        QCOMPARE(Abas[2][QStringLiteral("nome")].toString(), QStringLiteral("Histórico"));

        // Acha a célula da tabela pela coluna e pela linha de títulos (a primeira com "Tipo" em A).
        const QJsonObject Itens = Abas[0][QStringLiteral("celulas")].toObject();
        int Titulos = 0;
        for (int L = 1; L < 40 && Titulos == 0; ++L)
            if (Itens[QStringLiteral("A%1").arg(L)][QStringLiteral("valor")].toString() ==
                QStringLiteral("Tipo"))
                Titulos = L;
        QVERIFY(Titulos > 0);
        QCOMPARE(Abas[0][QStringLiteral("congelado")].toString(), QStringLiteral("A%1").arg(Titulos + 1));
        const auto Celula = [&](const char* Coluna, int Deslocamento) {
            return Itens[QStringLiteral("%1%2").arg(QLatin1String(Coluna)).arg(Titulos + Deslocamento)]
                .toObject();
        };
        QCOMPARE(Celula("B", 1)[QStringLiteral("tipo")].toString(), QStringLiteral("s"));
        QCOMPARE(Celula("B", 1)[QStringLiteral("valor")].toString(), QStringLiteral("00370"));
        QCOMPARE(Celula("C", 1)[QStringLiteral("valor")].toString(), QStringLiteral("AREIA MÉDIA – lavada"));
        QCOMPARE(Celula("F", 1)[QStringLiteral("tipo")].toString(), QStringLiteral("n"));
        QCOMPARE(Celula("F", 1)[QStringLiteral("valor")].toDouble(), 1234.5);
        QCOMPARE(Celula("F", 1)[QStringLiteral("formato")].toString(), QStringLiteral("\"R$ \"#,##0.00"));
        QCOMPARE(Celula("E", 2)[QStringLiteral("valor")].toDouble(), 0.125);
        QCOMPARE(Celula("E", 2)[QStringLiteral("formato")].toString(), QStringLiteral("0.0000"));
        // Texto do serviço que começa com "=" fica texto, nunca fórmula.
        QCOMPARE(Celula("C", 2)[QStringLiteral("tipo")].toString(), QStringLiteral("s"));
        QVERIFY(Celula("C", 2)[QStringLiteral("valor")].toString().startsWith(QStringLiteral("=1+1")));

        // Histórico: meses como datas de verdade, preço vazio onde não há.
        const QJsonObject Hist = Abas[2][QStringLiteral("celulas")].toObject();
        bool AchouData = false;
        for (auto It = Hist.begin(); It != Hist.end(); ++It)
            if (It.value()[QStringLiteral("tipo")].toString() == QStringLiteral("d")) {
                AchouData = true;
                QCOMPARE(It.value()[QStringLiteral("formato")].toString(), QStringLiteral("mmm/yyyy"));
            }
        QVERIFY(AchouData);
    }

    void composicaoEmPdfComTitulosEmTodaPagina() {
        auto W = Composicao(90, true);
        Dialogos->Arquivos.push_back(
            {Arquivo(QStringLiteral("comp.pdf")), QStringLiteral("Planilha do Excel (*.xlsx)")});
        QVERIFY(QTest::qWaitForWindowActive(W.get()));
        QTest::keyClick(W.get(), Qt::Key_E, Qt::ControlModifier);
        const QString Pdf = Arquivo(QStringLiteral("comp.pdf"));
        QVERIFY(QFile::exists(Pdf));
        const QString Info = Rodar(QStringLiteral("pdfinfo"), {Pdf});
        const QRegularExpressionMatch Paginas =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Info);
        QVERIFY2(Paginas.hasMatch(), qPrintable(Info));
        const int N = Paginas.captured(1).toInt();
        QVERIFY2(N >= 3, qPrintable(Info));
        QVERIFY(Info.contains(QStringLiteral("A4")));

        // NFKC desfaz as ligaduras que o pdftotext devolve ("ﬁ" de "Coeficiente").
        const QStringList Folhas =
            Rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")})
                .normalized(QString::NormalizationForm_KC)
                .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY(Folhas.size() >= N);
        for (int P = 0; P < N; ++P) {
            const QString& Folha = Folhas[P];
            QVERIFY2(Folha.contains(QStringLiteral("Página %1 de %2").arg(P + 1).arg(N)), qPrintable(Folha));
            QVERIFY(Folha.contains(QStringLiteral("Tarvelindaro Consulta")));
            QVERIFY(Folha.contains(QStringLiteral("Gerado em")));
        }
        // A linha de títulos dos itens aparece em todas as páginas por onde a tabela passa (as duas
        // primeiras).
        for (int P = 0; P < 2; ++P)
            QVERIFY2(Folhas[P].contains(QStringLiteral("Coeficiente")) &&
                         Folhas[P].contains(QStringLiteral("Custo parcial")),
                     qPrintable(Folhas[P]));
        const QString Tudo = Folhas.join(QLatin1Char('\n'));
        // 1234,5 + 0,125 × 80 + 88 × 2 × 1 = 1420,50
        QVERIFY(Tudo.contains(QStringLiteral("Total dos custos parciais:")));
        QVERIFY(Tudo.contains(QStringLiteral("R$ 1.420,50")));
        QVERIFY(Tudo.contains(QStringLiteral("35,50%")));
        // Marcação do serviço sai escrita: nada vira negrito ou imagem.
        QVERIFY(Tudo.contains(QStringLiteral("<b>grossa</b>")));
        QVERIFY(Tudo.contains(QStringLiteral("<img src=")));
        QVERIFY(Tudo.contains(QStringLiteral("Custo total dos insumos")));
        QVERIFY(Tudo.contains(QStringLiteral("R$ 4.321,50")));
    }

    // Paginar e desenhar um PDF grande leva segundos na thread da interface: o cursor de espera fica
    // durante todo o desenho e sai no fim, também depois de uma exportação pela janela.
    void cursorDeEsperaEnquantoODocumentoEDesenhado() {
        TDocumentoImpressao D;
        D.Titulo = QStringLiteral("Insumos");
        TSecaoImpressao S;
        S.Aba.Bloco.Titulo = "Insumos";
        S.Aba.Colunas = {{"Código"}, {"Descrição"}};
        for (int I = 0; I < 120; ++I)
            S.Aba.Linhas.push_back({TCelula::DeTexto(std::to_string(I)), TCelula::DeTexto("CIMENTO")});
        D.Secoes.push_back(S);
        TMemoriaQueVeOCursor Memoria;
        QVERIFY(Memoria.open(QIODevice::WriteOnly));
        {
            QPdfWriter Pdf(&Memoria);
            QVERIFY(DesenharDocumento(Pdf, D) >= 2);
        }
        QVERIFY(!Memoria.Cursores.isEmpty());
        QCOMPARE(Memoria.Cursores.count(static_cast<int>(Qt::WaitCursor)), Memoria.Cursores.size());
        QVERIFY(QApplication::overrideCursor() == nullptr);

        auto W = Composicao(40, true);
        Dialogos->Arquivos.push_back(
            {Arquivo(QStringLiteral("comp.pdf")), QStringLiteral("Planilha do Excel (*.xlsx)")});
        QVERIFY(QTest::qWaitForWindowActive(W.get()));
        QTest::keyClick(W.get(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(QFile::exists(Arquivo(QStringLiteral("comp.pdf"))));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void preVisualizacaoDaComposicaoComoArtefato() {
        auto W = Composicao(40, true);
        QImage Captura;
        int Paginas = 0;
        Dialogos->AoPreVisualizar = [&](const std::function<void(QPrinter&)>& Desenhar) {
            QPrinter Impressora(QPrinter::HighResolution);
            QPrintPreviewDialog Caixa(&Impressora);
            QObject::connect(&Caixa, &QPrintPreviewDialog::paintRequested, &Caixa, [&](QPrinter* P) {
                Desenhar(*P);
                ++Paginas;
            });
            Caixa.resize(900, 1000);
            Caixa.show();
            QTest::qWait(300);
            Captura = Caixa.grab().toImage();
        };
        QVERIFY(QTest::qWaitForWindowActive(W.get()));
        QTest::keyClick(W.get(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(Paginas >= 1);
        QVERIFY(!Captura.isNull());
        const QString Artefatos = qEnvironmentVariable("TARVELINDARO_ARTEFATOS", QDir::tempPath());
        QVERIFY(Captura.save(QDir(Artefatos).filePath(QStringLiteral("previsualizacao-composicao.png"))));
    }

    void falhaDeGravacaoDeixaOArquivoAntigo_data() {
        QTest::addColumn<QString>("Nome");
        QTest::addColumn<bool>("DiscoCheio");
        QTest::addColumn<QString>("Motivo");
        for (const char* Nome : {"comp.xlsx", "comp.csv", "comp.pdf"}) {
            QTest::newRow(qPrintable(QStringLiteral("disco cheio %1").arg(QLatin1String(Nome))))
                << QString::fromLatin1(Nome) << true
                << QStringLiteral("o arquivo passou do tamanho máximo permitido");
            QTest::newRow(qPrintable(QStringLiteral("somente leitura %1").arg(QLatin1String(Nome))))
                << QString::fromLatin1(Nome) << false
                << QStringLiteral("sem permissão para gravar neste local");
        }
    }

    void falhaDeGravacaoDeixaOArquivoAntigo() {
        QFETCH(QString, Nome);
        QFETCH(bool, DiscoCheio);
        QFETCH(QString, Motivo);
        auto W = Composicao(DiscoCheio ? 400 : 3, DiscoCheio);
        const QString Alvo = Arquivo(Nome);
        Dialogos->Arquivos.push_back({Alvo, QString()});
        W->btnExportarClick();
        const QByteArray Antes = LerBytes(Alvo);
        QVERIFY(!Antes.isEmpty());

        const QString Pasta0 = Pasta.path();
        if (!DiscoCheio)
            QFile::setPermissions(Pasta0, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        Dialogos->Limpar();
        Dialogos->Arquivos.push_back({Alvo, QString()});
        // No próprio processo e desfeito logo depois (um filho de fork não desenha o PDF: o Qt espera por
        // threads que só existem no pai). Disco cheio: o limite de tamanho de arquivo do sistema; sem
        // permissão: root passa por cima, então a gravação (nesta thread) roda sem as capacidades que o
        // deixam passar. O usuário efetivo nunca muda: trocá-lo deixaria o processo inteiro diferente
        // até a saída (sem "dumpable"), onde o sanitizador de vazamentos o segue.
        QString Texto = QStringLiteral("sem erro");
        rlimit Antigo{};
        getrlimit(RLIMIT_FSIZE, &Antigo);
        const auto AntigoSinal = std::signal(SIGXFSZ, SIG_IGN);
        const uid_t UsuarioAntes = geteuid();
        if (DiscoCheio) {
            const rlimit Limite{4096, Antigo.rlim_max};
            setrlimit(RLIMIT_FSIZE, &Limite);
            W->btnExportarClick();
        } else {
            TSemPassarPorCimaDasPermissoes SemPermissao;
            if (UsuarioAntes == 0 && !SemPermissao.Ok)
                Texto = QStringLiteral("!sem-capacidades");
            else
                W->btnExportarClick();
        }
        setrlimit(RLIMIT_FSIZE, &Antigo);
        std::signal(SIGXFSZ, AntigoSinal);
        // O processo sai deste caso como entrou.
        QCOMPARE(geteuid(), UsuarioAntes);
        QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
        for (const auto& G : Dialogos->Gravados)
            if (G.Tipo == TDialogoGravado::TTipo::Mensagem && G.TipoMensagem == TTipoMensagem::Erro)
                Texto = G.Titulo + QLatin1Char('|') + G.Texto;
        QFile::setPermissions(Pasta0, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (Texto == QStringLiteral("!sem-capacidades"))
            QSKIP("root sem como largar as capacidades de passar por cima das permissões");
        QCOMPARE(Texto,
                 QStringLiteral("Exportar|Não foi possível gravar o arquivo %1: %2").arg(Alvo, Motivo));
        QCOMPARE(LerBytes(Alvo), Antes);
        QCOMPARE(QDir(Pasta0).entryList(QDir::Files), QStringList{Nome});
    }
};

int main(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
    TesteExportacaoJanelas Teste;
    return QTest::qExec(&Teste, argc, argv);
}

#include "TesteExportacaoJanelas.moc"
