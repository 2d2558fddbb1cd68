// Janela da comparação entre estados dirigida de verdade (fora da tela) contra o servidor HTTPS
// roteirizado: respostas lentas, um 503, um preço ilegível, cancelamento e pedidos abertos ao mesmo tempo.
#include "api/uApiCliente.h"
#include "ui/comparacao/uComparacaoEstados.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/comum/uGraficoComparacao.h"
#include "ui/inicio/uLogin.h"
#include "ui/insumo/uDetalheInsumo.h"

#include "DialogosRoteirizados.h"
#include "ServidorTeste.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

const std::vector<std::string> Estados = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                          "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                          "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// Preço desonerado de cada estado: 20 + 2k, com k = 10 × posição mod 27 (todos distintos, fora de ordem).
double PrecoDe(const std::string& UF) {
    if (UF == "BR")
        return 999;
    const auto I = std::find(Estados.begin(), Estados.end(), UF) - Estados.begin();
    return 20 + static_cast<double>((I * 10) % 27) * 2;
}

// Três estados lentos (o mínimo entre eles), a Bahia fora do ar e o Ceará com preço ilegível.
TRespostaRoteirizada Responder(const TRequisicaoGravada& Pedido, bool Composicao) {
    const TJson Corpo = TJson::parse(Pedido.Corpo, nullptr, false);
    const std::string UF = Corpo.is_object() ? Corpo.value("estado", "") : "";
    if (UF == "BA")
        return TRespostaRoteirizada::Json(503, R"({"message": "Serviço temporariamente indisponível."})");
    const double P = PrecoDe(UF);
    TJson Item = {
        {"codigo", Composicao ? "87316" : "00123"},
        {"nome", Composicao ? "CONCRETO FCK = 25MPA, PREPARO MECÂNICO" : "CIMENTO PORTLAND CP II-32"},
        {"unidade", Composicao ? "M3" : "SC"},
        {"data_referencia", "2024-03-01"},
        {"preco_desonerado", P},
        {"preco_naodesonerado", P + 1.5},
        {"preco_semencargos", std::to_string(P / 2)}};
    if (UF == "CE")
        Item["preco_desonerado"] = "R$ 66";
    TJson Resposta;
    if (Composicao) {
        Resposta = Item;
        Resposta["estado"] = UF;
        Resposta["itens"] = TJson::array();
    } else {
        Resposta = {{"estado", UF}, {"dados", TJson::array({Item})}};
    }
    TRespostaRoteirizada R = TRespostaRoteirizada::Json(200, Resposta.dump());
    if (UF == "SP" || UF == "RJ" || UF == "AC") {
        R.Modo = TRespostaRoteirizada::TModo::Gotejar;
        R.IntervaloMs = 1;
    }
    return R;
}

// As Rapidas primeiras respostas vêm logo; as seguintes gotejam (uns 2 s cada): ainda estão em voo quando
// o teste age sobre as que chegaram. Atendidas é do teste, para viver tanto quanto o servidor a usa.
std::function<TRespostaRoteirizada(const TRequisicaoGravada&)>
RapidasEDepoisLentas(int Rapidas, std::atomic<int>& Atendidas) {
    return [Rapidas, &Atendidas](const TRequisicaoGravada& R) {
        TRespostaRoteirizada Resposta = Responder(R, false);
        if (++Atendidas > Rapidas) {
            Resposta.Modo = TRespostaRoteirizada::TModo::Gotejar;
            Resposta.IntervaloMs = 6;
        }
        return Resposta;
    };
}

// Conta as chamadas abertas ao mesmo tempo em volta da consulta da API de verdade.
struct TContador {
    std::atomic<int> Abertas{0};
    std::atomic<int> Maximo{0};
    std::atomic<int> Prontas{0}; // consultas que já voltaram

    TConsultaEstado Envolver(TConsultaEstado Consulta) {
        return [this, Consulta](const std::string& UF, TJson& Json, std::string& Mensagem) {
            const int Agora = ++Abertas;
            int Max = Maximo.load();
            while (Agora > Max && !Maximo.compare_exchange_weak(Max, Agora)) {
            }
            const bool Ok = Consulta(UF, Json, Mensagem);
            --Abertas;
            ++Prontas;
            return Ok;
        };
    }
};

QStringList Coluna(const QTableWidget* G, int C) {
    QStringList L;
    for (int R = 0; R < G->rowCount(); ++R)
        L << (G->item(R, C) ? G->item(R, C)->text() : QString());
    return L;
}

int LinhaDaUF(const QTableWidget* G, const QString& UF) {
    return static_cast<int>(Coluna(G, 0).indexOf(UF));
}

std::set<QString> UFsSelecionadas(const QTableWidget* G) {
    std::set<QString> UFs;
    for (const QModelIndex& I : G->selectionModel()->selectedRows())
        UFs.insert(G->item(I.row(), 0)->text());
    return UFs;
}

// Espera sem tratar eventos: a janela não retira nada enquanto isso, as respostas ficam na saída.
template <typename TCondicao> bool EsperarSemEventos(TCondicao Condicao) {
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Condicao()) {
        if (std::chrono::steady_clock::now() > Limite)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A resposta entra na saída logo depois de a consulta voltar.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return true;
}

void SalvarCaptura(QWidget* W, const QString& Nome) {
    const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
    if (!Pasta.isEmpty())
        QVERIFY(W->grab().save(Pasta + "/" + Nome));
}

} // namespace

class TesteComparacaoEstados : public QObject {
    Q_OBJECT

    std::unique_ptr<TServidorTeste> Servidor;
    TDialogosRoteirizados* Dialogos_ = nullptr;

    std::unique_ptr<TfrmComparacaoEstados> Abrir(TItemComparado Item, TContador& Contador,
                                                 const std::string& Regime = "DESONERADO") {
        const std::string Codigo = Item == TItemComparado::Insumo ? "00123" : "87316";
        auto J = std::make_unique<TfrmComparacaoEstados>(nullptr, Item, Codigo, "SP", Regime, "2024-03-01");
        J->CriarComponentes();
        J->resize(1100, 720);
        J->show();
        J->IniciarConsulta(Contador.Envolver(ConsultaDaApi(Item, Codigo, "2024-03-01")));
        return J;
    }

    std::vector<std::string> UFsPedidas(const std::string& Caminho) const {
        std::vector<std::string> UFs;
        for (const auto& Req : Servidor->RequisicoesPara(Caminho))
            UFs.push_back(TJson::parse(Req.Corpo).value("estado", ""));
        return UFs;
    }

private slots:
    void initTestCase() {
        Servidor = std::make_unique<TServidorTeste>();
        DefinirEnderecoServicoParaTestes(Servidor->Endereco());
        DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
        Sessao.Token = std::string(64, 'a');
    }

    void init() {
        Servidor->LimparRoteiros();
        Servidor->LimparRequisicoes();
        Servidor->ZerarContagens();
        // Conexões mantidas, como o serviço: a janela as reaproveita entre os estados.
        Servidor->DefinirConexao(TServidorTeste::TConexao::Manter);
        Servidor->DefinirPadrao([](const TRequisicaoGravada& R) {
            return Responder(R, R.Caminho == "/api/desktop/composicao.php");
        });
        Dialogos_ = TDialogosRoteirizados::Instalar();
    }

    void cleanupTestCase() {
        InstalarDialogos(nullptr);
        DefinirEnderecoServicoParaTestes({});
        DefinirCertificadosCAParaTestes({});
        Servidor.reset();
    }

    void insumoNosVinteESeteEstadosEnaMediaNacional() {
        TContador Contador;
        auto J = Abrir(TItemComparado::Insumo, Contador);
        QVERIFY(J->Consultando());
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Consultando os estados..."));
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);

        // Cada UF pedida uma vez, com a média nacional; nunca mais de seis abertas ao mesmo tempo.
        auto Pedidas = UFsPedidas("/api/desktop/insumos.php");
        std::sort(Pedidas.begin(), Pedidas.end());
        std::vector<std::string> Esperadas = Estados;
        Esperadas.push_back("BR");
        std::sort(Esperadas.begin(), Esperadas.end());
        QCOMPARE(Pedidas, Esperadas);
        QVERIFY(Contador.Maximo.load() <= MaximoConsultasEmVoo);
        QVERIFY(Contador.Maximo.load() >= 2);
        // O servidor conta o mesmo do lado dele: nunca mais de seis pedidos abertos, em no máximo seis
        // conexões.
        QVERIFY2(Servidor->MaximoRequisicoesSimultaneas() <= MaximoConsultasEmVoo,
                 std::to_string(Servidor->MaximoRequisicoesSimultaneas()).c_str());
        QVERIFY(Servidor->MaximoRequisicoesSimultaneas() >= 2);
        QVERIFY(Servidor->MaximoConexoesSimultaneas() <= MaximoConsultasEmVoo);

        QCOMPARE(J->pbProgresso->text(), QStringLiteral("28 de 28"));
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Comparação concluída."));
        QVERIFY(!J->btnCancelar->isEnabled());
        QCOMPARE(J->lblDescricao->text(), QStringLiteral("CIMENTO PORTLAND CP II-32"));
        QCOMPARE(J->lblDetalhes->text(),
                 QStringLiteral("REFERÊNCIA: Março/2024     |     ESTADO DE ORIGEM: SP - São Paulo     |     "
                                "UNIDADE: SC"));

        // Ordem pelo preço desonerado; a média nacional (999) depois dos estados; sem preço no fim.
        const QStringList Ordem =
            QStringLiteral("AC RN MS AM RR PB DF SE PI MA AL RS MG SC PR ES TO RJ MT AP "
                           "RO PA SP PE GO BR BA CE")
                .split(QLatin1Char(' '));
        QTableWidget* G = J->grdComparacao;
        QCOMPARE(Coluna(G, 0), Ordem);
        QCOMPARE(G->horizontalHeader()->sortIndicatorSection(), 2);
        QCOMPARE(G->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

        // Linhas exatas: mínimo, mediana (44 = o 13º de 25), máximo, média nacional, falha e preço ilegível.
        struct {
            const char* UF;
            QStringList Celulas;
        } const Linhas[] = {
            {"AC", {"AC", "Acre", "R$ 20,00", "R$ 21,50", "R$ 10,00", "-54,55%"}},
            {"MG", {"MG", "Minas Gerais", "R$ 44,00", "R$ 45,50", "R$ 22,00", "0,00%"}},
            {"GO", {"GO", "Goiás", "R$ 72,00", "R$ 73,50", "R$ 36,00", "+63,64%"}},
            {"BR", {"BR", "Brasil (Média nacional)", "R$ 999,00", "R$ 1.000,50", "R$ 499,50", "+2.170,45%"}},
            {"BA", {"BA", "Bahia", "Indisponível: Serviço temporariamente indisponível.", "", "", ""}},
            {"CE", {"CE", "Ceará", "-", "R$ 67,50", "R$ 33,00", "-"}},
        };
        for (const auto& L : Linhas) {
            const int R = LinhaDaUF(G, QString::fromLatin1(L.UF));
            QVERIFY2(R >= 0, L.UF);
            QStringList Celulas;
            for (int C = 0; C < G->columnCount(); ++C)
                Celulas << G->item(R, C)->text();
            QCOMPARE(Celulas, L.Celulas);
        }
        QCOMPARE(G->columnSpan(LinhaDaUF(G, QStringLiteral("BA")), 2), 4);
        QCOMPARE(J->lblResumo->text(),
                 QStringLiteral("Mínimo: R$ 20,00 (AC)   |   Mediana: R$ 44,00   |   Máximo: "
                                "R$ 72,00 (GO)   |   Amplitude (máx./mín.): 3,60"));

        // Estado de origem destacado; mínimo e máximo marcados na coluna do regime.
        const int SP = LinhaDaUF(G, QStringLiteral("SP"));
        QCOMPARE(G->item(SP, 1)->background().color(), QColor(255, 244, 214));
        QVERIFY(G->item(SP, 1)->font().bold());
        QCOMPARE(G->item(0, 2)->foreground().color(), QColor(82, 107, 65));
        QCOMPARE(G->item(0, 2)->toolTip(), QStringLiteral("Menor preço entre os estados"));
        QCOMPARE(G->item(24, 2)->foreground().color(), QColor(204, 0, 0));

        // O gráfico: as 25 barras dos estados com preço, na ordem da tabela, com a mediana.
        const auto& Barras = J->pbGrafico->Barras();
        QCOMPARE(Barras.size(), std::size_t{25});
        QCOMPARE(Barras.front().Rotulo, std::string("AC"));
        QCOMPARE(Barras.back().Rotulo, std::string("GO"));
        QVERIFY(std::find_if(Barras.begin(), Barras.end(), [](const auto& B) {
                    return B.Destaque;
                })->Rotulo == "SP");
        const auto Prims = J->pbGrafico->Primitivas();
        QVERIFY(std::any_of(Prims.begin(), Prims.end(),
                            [](const TPrimitiva& P) { return P.Texto == "Mediana: R$ 44,00"; }));
        SalvarCaptura(J.get(), QStringLiteral("comparacao-estados.png"));

        // Ctrl+C na grade: as linhas selecionadas, com os títulos, em TSV (números brasileiros simples) e
        // HTML.
        G->setFocus();
        G->clearSelection();
        G->selectRow(0);
        G->selectionModel()->select(G->model()->index(LinhaDaUF(G, QStringLiteral("BA")), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(G, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(
            QApplication::clipboard()->text(),
            QStringLiteral("UF\tEstado\tDesonerado\tNão desonerado\tSem encargos\tDiferença à mediana\r\n"
                           "AC\tAcre\t20,00\t21,50\t10,00\t-54,55%\r\n"
                           "BA\tBahia\tIndisponível: Serviço temporariamente indisponível.\t\t\t\r\n"));
        QVERIFY(QApplication::clipboard()->mimeData()->html().contains(QStringLiteral("Acre")));

        // Exportação: a tabela inteira na ordem mostrada; a planilha abre (o leitor de teste da exportação
        // confere as células tipadas); o CSV é conferido aqui.
        QTemporaryDir Pasta;
        std::string Mensagem;
        const std::string Csv = (Pasta.path() + QStringLiteral("/comparação.csv")).toStdString();
        QVERIFY2(J->Exportar(Csv, Mensagem), Mensagem.c_str());
        QFile ArquivoCsv(QString::fromStdString(Csv));
        QVERIFY(ArquivoCsv.open(QIODevice::ReadOnly));
        const QStringList LinhasCsv = QString::fromUtf8(ArquivoCsv.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(LinhasCsv.size(), 1 + 28 + 1);
        QCOMPARE(LinhasCsv[1], QStringLiteral("\"AC\";\"Acre\";20,00;21,50;10,00;-54,55%"));
        QCOMPARE(LinhasCsv[26],
                 QStringLiteral("\"BR\";\"Brasil (Média nacional)\";999,00;1000,50;499,50;2170,45%"));
        const std::string Xlsx = (Pasta.path() + QStringLiteral("/comparação.xlsx")).toStdString();
        QVERIFY2(J->Exportar(Xlsx, Mensagem), Mensagem.c_str());
        // Lida pelo openpyxl: mínimo e máximo são números com a UF na coluna ao lado, e a amplitude vem
        // como diferença em reais e em percentual do mínimo.
        QProcess Leitor;
        Leitor.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(LEITOR_XLSX), QString::fromStdString(Xlsx)});
        QVERIFY(Leitor.waitForFinished(60000));
        QVERIFY2(Leitor.exitCode() == 0, Leitor.readAllStandardError().constData());
        const QJsonObject Celulas = QJsonDocument::fromJson(Leitor.readAllStandardOutput())
                                        .object()[QStringLiteral("abas")]
                                        .toArray()[0][QStringLiteral("celulas")]
                                        .toObject();
        auto LinhaDoRotulo = [&Celulas](const QString& Rotulo) {
            for (int L = 1; L < 20; ++L)
                if (Celulas[QStringLiteral("A%1").arg(L)][QStringLiteral("valor")].toString() == Rotulo)
                    return L;
            return 0;
        };
        const struct {
            QString Rotulo;
            double Valor;
            QString UF;
        } Resumo[] = {{QStringLiteral("Mínimo"), 20, QStringLiteral("AC")},
                      {QStringLiteral("Máximo"), 72, QStringLiteral("GO")},
                      {QStringLiteral("Diferença do máximo ao mínimo"), 52, QString()},
                      {QStringLiteral("Diferença em % do mínimo"), 2.6, QString()}};
        for (const auto& R : Resumo) {
            const int L = LinhaDoRotulo(R.Rotulo);
            QVERIFY2(L > 0, qPrintable(R.Rotulo));
            const QJsonObject Valor = Celulas[QStringLiteral("B%1").arg(L)].toObject();
            QCOMPARE(Valor[QStringLiteral("tipo")].toString(), QStringLiteral("n"));
            QCOMPARE(Valor[QStringLiteral("valor")].toDouble(), R.Valor);
            QCOMPARE(Celulas[QStringLiteral("C%1").arg(L)][QStringLiteral("valor")].toString(), R.UF);
        }
        QVERIFY(Celulas[QStringLiteral("B%1").arg(LinhaDoRotulo(QStringLiteral("Mínimo")))]
                       [QStringLiteral("formato")]
                           .toString()
                           .contains(QStringLiteral("R$")));
        // Pelo botão, o caminho comum das janelas: a caixa de salvar da costura, o tipo pela extensão.
        const QString PeloBotao = Pasta.path() + QStringLiteral("/pelo-botão.csv");
        Dialogos_->Arquivos.push_back({PeloBotao, QString()});
        QTest::mouseClick(J->btnExportar, Qt::LeftButton);
        QFile ArquivoBotao(PeloBotao);
        QVERIFY(ArquivoBotao.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(ArquivoBotao.readAll()).split(QStringLiteral("\r\n")), LinhasCsv);
        // O rodapé diz o que foi gravado, sem caixa.
        const auto* Aviso = J->findChild<QWidget*>(QStringLiteral("avisoSituacao"));
        QVERIFY(Aviso != nullptr && Aviso->isVisible());
        QCOMPARE(Aviso->findChild<QLabel*>(QStringLiteral("lblAviso"))->text(),
                 QStringLiteral("Exportado: pelo-botão.csv"));
        const auto* TextoAviso = Aviso->findChild<QLabel*>(QStringLiteral("lblAviso"));
        QVERIFY(TextoAviso->width() >= TextoAviso->sizeHint().width());
        const QString Artefatos = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
        QVERIFY(J->grab().save(QDir(Artefatos).filePath(QStringLiteral("comparacao-aviso-exportado.png"))));
        J->resize(J->minimumSize());
        QCoreApplication::processEvents();
        QVERIFY(J->grab().save(QDir(Artefatos).filePath(QStringLiteral("comparacao-aviso-minimo.png"))));
        // O Ctrl+E que o menu da grade mostra também exporta.
        const QString PeloAtalho = Pasta.path() + QStringLiteral("/pelo-atalho.csv");
        Dialogos_->Arquivos.push_back({PeloAtalho, QString()});
        QVERIFY(QTest::qWaitForWindowActive(J.get()));
        QTest::keyClick(J.get(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(QFile::exists(PeloAtalho));

        // Outro regime: o Ceará volta com o preço dele (26 estados, mediana (45,50 + 49,50) / 2 = 47,50).
        J->cbRegime->setCurrentIndex(1);
        QCOMPARE(G->horizontalHeader()->sortIndicatorSection(), 3);
        QCOMPARE(G->item(0, 0)->text(), QStringLiteral("AC"));
        QCOMPARE(G->item(LinhaDaUF(G, QStringLiteral("MG")), 5)->text(), QStringLiteral("-4,21%"));
        QCOMPARE(J->pbGrafico->Barras().size(), std::size_t{26});
        QVERIFY(
            J->lblResumo->text().startsWith(QStringLiteral("Mínimo: R$ 21,50 (AC)   |   Mediana: R$ 47,50")));

        // Títulos ordenáveis: o segundo clique inverte; falhas continuam no fim.
        G->horizontalHeader()->sectionClicked(3);
        QCOMPARE(G->item(0, 0)->text(), QStringLiteral("BR"));
        QCOMPARE(G->item(G->rowCount() - 1, 0)->text(), QStringLiteral("BA"));
        G->horizontalHeader()->sectionClicked(1);
        QCOMPARE(G->item(0, 0)->text(), QStringLiteral("BR")); // "Brasil" antes de "Acre": a lista manda
        QCOMPARE(G->item(1, 0)->text(), QStringLiteral("AC"));
    }

    void composicaoNuncaPedeAMediaNacional() {
        TContador Contador;
        auto J = Abrir(TItemComparado::Composicao, Contador, "nao_desonerado");
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
        const auto Pedidos = Servidor->RequisicoesPara("/api/desktop/composicao.php");
        QCOMPARE(Pedidos.size(), std::size_t{27});
        for (const auto& Req : Pedidos) {
            const TJson Corpo = TJson::parse(Req.Corpo);
            QVERIFY(Corpo.value("estado", "") != "BR");
            QCOMPARE(Corpo.value("regime", ""), std::string("TODOS"));
            QCOMPARE(Corpo.value("codigo", ""), std::string("87316"));
            QCOMPARE(Corpo.value("data_ref", ""), std::string("2024-03-01"));
        }
        QVERIFY(Contador.Maximo.load() <= MaximoConsultasEmVoo);
        QVERIFY(Servidor->MaximoRequisicoesSimultaneas() <= MaximoConsultasEmVoo);
        QCOMPARE(J->pbProgresso->text(), QStringLiteral("27 de 27"));
        QCOMPARE(J->cbRegime->currentIndex(), 1);
        QCOMPARE(J->grdComparacao->rowCount(), 27);
        QCOMPARE(J->lblTitulo->text(), QStringLiteral("COMPOSIÇÃO SINAPI 87316 NOS ESTADOS"));
        QCOMPARE(J->grdComparacao->item(26, 0)->text(), QStringLiteral("BA"));
    }

    // Todos os estados fora do ar: cada linha diz o motivo e o rodapé não dá a comparação por concluída.
    void nenhumEstadoDisponivelNaoEConcluida() {
        Servidor->DefinirPadrao([](const TRequisicaoGravada&) {
            return TRespostaRoteirizada::Json(503, R"({"message": "Serviço temporariamente indisponível."})");
        });
        TContador Contador;
        auto J = Abrir(TItemComparado::Composicao, Contador);
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
        QCOMPARE(J->grdComparacao->rowCount(), 27);
        QCOMPARE(J->pbProgresso->text(), QStringLiteral("27 de 27"));
        QCOMPARE(J->grdComparacao->item(0, 2)->text(),
                 QStringLiteral("Indisponível: Serviço temporariamente indisponível."));
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Comparação sem resultado: nenhum estado disponível."));
        QCOMPARE(J->lblResumo->text(), QStringLiteral("Nenhum estado com preço neste regime."));
        QVERIFY(Dialogos_->Textos().isEmpty());
        SalvarCaptura(J.get(), "comparacao-sem-resultado.png");
        J->resize(J->minimumSize());
        SalvarCaptura(J.get(), "comparacao-sem-resultado-minima.png");
    }

    void cancelarDepoisDeDezGuardaDezENaoEnviaMais() {
        TContador Contador;
        std::unique_ptr<TfrmComparacaoEstados> J;
        std::size_t EnviadasNoCancelamento = 0;
        const std::string Codigo = "00123";
        J = std::make_unique<TfrmComparacaoEstados>(nullptr, TItemComparado::Insumo, Codigo, "SP",
                                                    "DESONERADO", "2024-03-01");
        J->CriarComponentes();
        // As dez primeiras respostas vêm logo; as seguintes gotejam: quando a décima chega à tabela, só
        // as seis em voo já saíram.
        // Devagar o bastante para a tabela receber a décima mesmo numa máquina ocupada.
        std::atomic<int> Atendidas{0};
        Servidor->DefinirPadrao(RapidasEDepoisLentas(10, Atendidas));
        J->AoReceber = [&] {
            if (J->Linhas().size() == 10) {
                J->btnCancelar->click();
                EnviadasNoCancelamento = J->Enviadas();
            }
        };
        J->show();
        J->IniciarConsulta(Contador.Envolver(ConsultaDaApi(TItemComparado::Insumo, Codigo, "2024-03-01")));
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
        // As que estavam em voo terminam; nenhuma sai depois do cancelamento.
        QTRY_COMPARE_WITH_TIMEOUT(Contador.Abertas.load(), 0, 20000);
        QTest::qWait(300);
        QCOMPARE(Servidor->RequisicoesPara("/api/desktop/insumos.php").size(), EnviadasNoCancelamento);
        QVERIFY2(EnviadasNoCancelamento <= 10u + MaximoConsultasEmVoo,
                 std::to_string(EnviadasNoCancelamento).c_str());
        QCOMPARE(J->Enviadas(), EnviadasNoCancelamento);
        QCOMPARE(J->grdComparacao->rowCount(), 10);
        QCOMPARE(J->Linhas().size(), std::size_t{10});
        QCOMPARE(J->pbProgresso->text(), QStringLiteral("10 de 28"));
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Consulta cancelada: 10 de 28 estados recebidos."));
        QVERIFY(!J->btnCancelar->isEnabled());
    }

    void botaoEAtalhoAbremSobreAJanelaDeDetalhe_data() {
        QTest::addColumn<bool>("Composicao");
        QTest::addColumn<bool>("PeloAtalho");
        QTest::newRow("insumo, Ctrl+K") << false << true;
        QTest::newRow("insumo, botão") << false << false;
        QTest::newRow("composição, Ctrl+K") << true << true;
        QTest::newRow("composição, botão") << true << false;
    }

    void botaoEAtalhoAbremSobreAJanelaDeDetalhe() {
        QFETCH(bool, Composicao);
        QFETCH(bool, PeloAtalho);
        std::unique_ptr<QDialog> Detalhe;
        QPushButton* Botao = nullptr;
        if (Composicao) {
            auto D = std::make_unique<TfrmDetalheComposicao>(nullptr);
            D->CriarComponentes();
            D->CarregarComposicao("87316", "RJ", "SEM_ENCARGOS", "2024-03-01");
            Botao = D->btnComparar;
            Detalhe = std::move(D);
        } else {
            auto D = std::make_unique<TfrmDetalheInsumo>(nullptr);
            D->CriarComponentes();
            D->CarregarInsumo(" 00123 ", "RJ", "SEM_ENCARGOS", "2024-03-01");
            Botao = D->btnComparar;
            Detalhe = std::move(D);
        }
        QCOMPARE(Botao->text(), QStringLiteral("Comparar estados..."));
        QVERIFY(Botao->isEnabled());
        Detalhe->show();
        QVERIFY(QTest::qWaitForWindowActive(Detalhe.get()));
        Servidor->LimparRequisicoes();

        bool Viu = false;
        // Um cronômetro local: se a janela não abrir, ele morre com o teste e não dispara depois.
        QTimer Espera;
        Espera.setInterval(10);
        connect(&Espera, &QTimer::timeout, this, [&] {
            auto* C = qobject_cast<TfrmComparacaoEstados*>(QApplication::activeModalWidget());
            if (C == nullptr)
                return;
            Espera.stop();
            Viu = true;
            // Uma conferência que falha não deixa a janela modal aberta prendendo o teste.
            struct TFechar {
                QDialog* Janela;
                ~TFechar() {
                    if (Janela->isVisible())
                        Janela->reject();
                }
            } Fechar{C};
            QCOMPARE(C->parentWidget(), Detalhe.get());
            QVERIFY(C->isModal());
            QTRY_VERIFY_WITH_TIMEOUT(!C->Consultando(), 20000);
            // O regime, o estado de origem e a referência vieram da janela de detalhe.
            QCOMPARE(C->cbRegime->currentIndex(), 2);
            QCOMPARE(C->grdComparacao->rowCount(), Composicao ? 27 : 28);
            const int RJ = LinhaDaUF(C->grdComparacao, QStringLiteral("RJ"));
            QCOMPARE(C->grdComparacao->item(RJ, 0)->background().color(), QColor(255, 244, 214));
            C->btnFechar->click();
        });
        Espera.start();
        if (PeloAtalho)
            QTest::keyClick(Detalhe.get(), Qt::Key_K, Qt::ControlModifier);
        else
            Botao->click();
        // O atalho de um botão clica com animação, um instante depois.
        QTRY_VERIFY_WITH_TIMEOUT(Viu, 20000);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(Servidor->Requisicoes().size(), std::size_t(Composicao ? 27 : 28));
        for (const auto& Req : Servidor->Requisicoes())
            QCOMPARE(TJson::parse(Req.Corpo).value("data_ref", ""), std::string("2024-03-01"));
    }

    void sessaoRecusadaAvisaEPerguntaUmaVezSo_data() {
        QTest::addColumn<bool>("SemToken");
        QTest::addColumn<QString>("Mensagem");
        QTest::newRow("sem sessão") << true << QStringLiteral("Sessão não encontrada. Faça login novamente.");
        QTest::newRow("401 do serviço") << false << QStringLiteral("Token expirado.");
    }

    void sessaoRecusadaAvisaEPerguntaUmaVezSo() {
        QFETCH(bool, SemToken);
        QFETCH(QString, Mensagem);
        const std::string Token = Sessao.Token;
        if (SemToken)
            Sessao.Token.clear();
        else
            Servidor->DefinirPadrao([](const TRequisicaoGravada&) {
                return TRespostaRoteirizada::Json(401, R"({"message": "Token expirado."})");
            });
        TContador Contador;
        // "Não" ao novo acesso (nenhuma resposta roteirizada): fica o que estava.
        auto J = Abrir(TItemComparado::Composicao, Contador);
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Contador.Abertas.load(), 0, 20000);
        QTest::qWait(100);
        Sessao.Token = Token;
        // Uma mensagem e uma pergunta, não 27; só as que já tinham saído foram enviadas.
        QCOMPARE(Dialogos_->Textos(),
                 QStringList({Mensagem, QStringLiteral("Sua sessão expirou. Deseja entrar novamente?")}));
        QCOMPARE(J->lblStatus->text(), Mensagem);
        QVERIFY2(J->Enviadas() <= std::size_t{MaximoConsultasEmVoo}, std::to_string(J->Enviadas()).c_str());
        QCOMPARE(J->grdComparacao->rowCount(), 0);
    }

    // Um 401 enquanto outras consultas ainda gotejam: a janela de acesso só aparece depois que as
    // canceladas terminaram (nenhuma em voo com a sessão antiga quando a nova é escrita); com o acesso
    // novo, os estados que faltam saem com o token novo e a tabela fica completa.
    void novoAcessoSoDepoisDasConsultasCanceladas() {
        const std::string TokenAntigo = Sessao.Token;
        const std::string TokenNovo(64, 'b');
        Servidor->Roteirizar(
            "/api/desktop/login.php",
            TRespostaRoteirizada::Json(200, R"({"success":true,"token":")" + TokenNovo + R"("})"));
        Servidor->DefinirPadrao([&](const TRequisicaoGravada& R) {
            if (R.Cabecalho("Authorization") == "Bearer " + TokenNovo)
                return Responder(R, true);
            if (TJson::parse(R.Corpo).value("estado", "") == "AC")
                return TRespostaRoteirizada::Json(401, R"({"message": "Token expirado."})");
            // As outras da primeira leva demoram (uns 2 s): ainda estão em voo quando o 401 chega.
            TRespostaRoteirizada Lenta = Responder(R, true);
            Lenta.Modo = TRespostaRoteirizada::TModo::Gotejar;
            Lenta.IntervaloMs = 5;
            return Lenta;
        });
        Dialogos_->Respostas = {true};
        TContador Contador;
        int AbertasNoAcesso = -1;
        QTimer Atendente;
        Atendente.setInterval(5);
        connect(&Atendente, &QTimer::timeout, this, [&] {
            auto* Login = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
            if (Login == nullptr)
                return;
            Atendente.stop();
            AbertasNoAcesso = Contador.Abertas.load();
            Login->edEmail->setText(QStringLiteral("ana@exemplo.com.br"));
            Login->edSenha->setText(QStringLiteral("senha-nova"));
            QTest::mouseClick(Login->btnEntrar, Qt::LeftButton);
        });
        Atendente.start();

        auto J = Abrir(TItemComparado::Composicao, Contador);
        QTRY_VERIFY_WITH_TIMEOUT(AbertasNoAcesso >= 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando() && Contador.Abertas.load() == 0, 20000);
        const std::string TokenFinal = Sessao.Token;
        Sessao.Token = TokenAntigo;

        QCOMPARE(AbertasNoAcesso, 0);
        QCOMPARE(TokenFinal, TokenNovo);
        QCOMPARE(Dialogos_->Textos(),
                 QStringList({QStringLiteral("Token expirado."),
                              QStringLiteral("Sua sessão expirou. Deseja entrar novamente?")}));
        // Nenhum pedido com o token antigo depois do acesso; todos os 27 estados na tabela.
        const auto Pedidos = Servidor->Requisicoes();
        const auto Acesso = std::find_if(Pedidos.begin(), Pedidos.end(), [](const TRequisicaoGravada& R) {
            return R.Caminho == "/api/desktop/login.php";
        });
        QVERIFY(Acesso != Pedidos.end());
        QVERIFY(std::none_of(Acesso, Pedidos.end(), [&](const TRequisicaoGravada& R) {
            return R.Cabecalho("Authorization") == "Bearer " + TokenAntigo;
        }));
        QCOMPARE(J->grdComparacao->rowCount(), 27);
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Comparação concluída."));
    }

    // A tabela é refeita a cada resposta, a cada troca de regime e a cada clique num título: a seleção de
    // várias linhas e a linha atual acompanham os estados, com ou sem Ctrl ou Shift apertado.
    void selecaoDeVariasLinhasAcompanhaOsEstados_data() {
        QTest::addColumn<int>("Tecla"); // 0: nenhuma
        QTest::newRow("sem tecla") << 0;
        QTest::newRow("Ctrl apertado") << static_cast<int>(Qt::Key_Control);
        QTest::newRow("Shift apertado") << static_cast<int>(Qt::Key_Shift);
    }

    void selecaoDeVariasLinhasAcompanhaOsEstados() {
        QFETCH(int, Tecla);
        const auto Selecionar = [](QTableWidget* G, const QStringList& UFs, const QString& Atual) {
            QItemSelection S;
            for (const QString& UF : UFs) {
                const int L = LinhaDaUF(G, UF);
                S.select(G->model()->index(L, 0), G->model()->index(L, G->columnCount() - 1));
            }
            G->selectionModel()->select(S, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            G->selectionModel()->setCurrentIndex(G->model()->index(LinhaDaUF(G, Atual), 1),
                                                 QItemSelectionModel::NoUpdate);
        };
        TContador Contador;
        auto J = Abrir(TItemComparado::Insumo, Contador);
        QTableWidget* G = J->grdComparacao;
        // No meio da consulta: as respostas seguintes reordenam a tabela.
        std::set<QString> NoMeio;
        QString AtualNoMeio;
        J->AoReceber = [&] {
            if (J->Linhas().size() != 5)
                return;
            NoMeio = {G->item(0, 0)->text(), G->item(2, 0)->text()};
            AtualNoMeio = G->item(2, 0)->text();
            Selecionar(G, QStringList(NoMeio.begin(), NoMeio.end()), AtualNoMeio);
        };
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
        QCOMPARE(NoMeio.size(), std::size_t{2});
        QCOMPARE(UFsSelecionadas(G), NoMeio);
        QCOMPARE(G->item(G->currentRow(), 0)->text(), AtualNoMeio);

        Selecionar(G, {QStringLiteral("AC"), QStringLiteral("MG"), QStringLiteral("BA")},
                   QStringLiteral("MG"));
        const std::set<QString> Escolhidas = {QStringLiteral("AC"), QStringLiteral("BA"),
                                              QStringLiteral("MG")};
        const auto Modificador = Tecla == Qt::Key_Control ? Qt::ControlModifier
                                 : Tecla == Qt::Key_Shift ? Qt::ShiftModifier
                                                          : Qt::NoModifier;
        G->setFocus();
        if (Tecla != 0)
            QTest::keyPress(G, static_cast<Qt::Key>(Tecla), Modificador);
        const std::function<void()> Refazer[] = {
            [&] { J->cbRegime->setCurrentIndex(1); },
            [&] { G->horizontalHeader()->sectionClicked(3); },
            [&] { G->horizontalHeader()->sectionClicked(1); },
        };
        for (const auto& R : Refazer) {
            R();
            QCOMPARE(UFsSelecionadas(G), Escolhidas);
            QCOMPARE(G->item(G->currentRow(), 0)->text(), QStringLiteral("MG"));
        }
        if (Tecla != 0)
            QTest::keyRelease(G, static_cast<Qt::Key>(Tecla), Qt::NoModifier);
        // A cópia leva os três, na ordem da tabela (pelo nome: Acre, Bahia, Minas Gerais).
        QTest::keyClick(G, Qt::Key_C, Qt::ControlModifier);
        const QStringList Copiadas = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        QCOMPARE(Copiadas.size(), 1 + 3 + 1);
        QVERIFY(Copiadas[1].startsWith(QStringLiteral("AC\t")));
        QVERIFY(Copiadas[2].startsWith(QStringLiteral("BA\t")));
        QVERIFY(Copiadas[3].startsWith(QStringLiteral("MG\t")));
    }

    // Cancelar com respostas que já chegaram e a janela ainda não retirou: elas entram na tabela e na
    // contagem; só as que ainda estavam em voo ficam de fora.
    void cancelarGuardaAsRespostasQueJaChegaram() {
        // As seguintes ainda estão em voo no Cancelar.
        std::atomic<int> Atendidas{0};
        Servidor->DefinirPadrao(RapidasEDepoisLentas(10, Atendidas));
        TContador Contador;
        auto J = Abrir(TItemComparado::Insumo, Contador);
        QVERIFY(EsperarSemEventos([&] { return Contador.Prontas.load() >= 10; }));
        J->btnCancelar->click();
        QVERIFY(!J->Consultando());
        QTRY_COMPARE_WITH_TIMEOUT(Contador.Abertas.load(), 0, 20000);
        QTest::qWait(300);
        QCOMPARE(J->Linhas().size(), std::size_t{10});
        QCOMPARE(J->grdComparacao->rowCount(), 10);
        QCOMPARE(J->pbProgresso->text(), QStringLiteral("10 de 28"));
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Consulta cancelada: 10 de 28 estados recebidos."));
    }

    // Um 401 no meio de respostas boas: as do mesmo lote e as que ainda chegam depois dele entram na
    // tabela, mesmo sem um novo acesso; a mensagem e a pergunta aparecem uma vez.
    void sessaoRecusadaGuardaAsRespostasBoas_data() {
        QTest::addColumn<bool>("MesmoLote");
        QTest::newRow("no mesmo lote") << true;
        QTest::newRow("chegando depois") << false;
    }

    void sessaoRecusadaGuardaAsRespostasBoas() {
        QFETCH(bool, MesmoLote);
        Servidor->DefinirPadrao([](const TRequisicaoGravada& R) {
            // A recusa chega primeiro, mas não antes de as outras da primeira leva saírem.
            if (TJson::parse(R.Corpo).value("estado", "") == "AC") {
                return TRespostaRoteirizada::JsonGotejado(401, R"({"message": "Token expirado."})", 1);
            }
            TRespostaRoteirizada Lenta = Responder(R, true);
            Lenta.Modo = TRespostaRoteirizada::TModo::Gotejar;
            Lenta.IntervaloMs = 2;
            return Lenta;
        });
        TContador Contador;
        // "Não" ao novo acesso (nenhuma resposta roteirizada).
        auto J = Abrir(TItemComparado::Composicao, Contador);
        if (MesmoLote)
            QVERIFY(EsperarSemEventos([&] {
                const int Prontas = Contador.Prontas.load();
                return Prontas > 0 && Contador.Abertas.load() == 0 &&
                       static_cast<std::size_t>(Prontas) == J->Enviadas();
            }));
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Contador.Abertas.load(), 0, 20000);
        QTest::qWait(100);
        QCOMPARE(Dialogos_->Textos(),
                 QStringList({QStringLiteral("Token expirado."),
                              QStringLiteral("Sua sessão expirou. Deseja entrar novamente?")}));
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Token expirado."));
        // Todas as que saíram, menos a recusada.
        QVERIFY2(J->Enviadas() >= 2, std::to_string(J->Enviadas()).c_str());
        QCOMPARE(static_cast<std::size_t>(J->grdComparacao->rowCount()), J->Enviadas() - 1);
        QCOMPARE(LinhaDaUF(J->grdComparacao, QStringLiteral("AC")), -1);
        QVERIFY(LinhaDaUF(J->grdComparacao, QStringLiteral("AL")) >= 0);
    }

    // Todas as linhas são o mesmo item: o menu da grade não tem "Copiar código".
    void menuDaGradeSemCopiarCodigo() {
        TContador Contador;
        auto J = Abrir(TItemComparado::Insumo, Contador);
        QTRY_VERIFY_WITH_TIMEOUT(!J->Consultando(), 20000);
        QTableWidget* G = J->grdComparacao;
        G->selectRow(0);
        QStringList Itens;
        QTimer Olhar;
        Olhar.setInterval(10);
        connect(&Olhar, &QTimer::timeout, this, [&] {
            auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (Menu == nullptr)
                return;
            Olhar.stop();
            for (const QAction* A : Menu->actions())
                if (A->isVisible() && !A->isSeparator())
                    Itens << A->text();
            Menu->close();
        });
        Olhar.start();
        emit G->customContextMenuRequested(G->visualRect(G->model()->index(0, 1)).center());
        QCOMPARE(Itens, QStringList({QStringLiteral("Copiar"), QStringLiteral("Adicionar ao orçamento"),
                                     QStringLiteral("Exportar...")}));
    }
};

QTEST_MAIN(TesteComparacaoEstados)
#include "TesteComparacaoEstados.moc"
