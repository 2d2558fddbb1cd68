/*
 * Exercises the material detail window from outside: it opens the window against a local scripted
 * server, then compares labels, grid, chart, dialogs and recorded requests with fixed
 * expectations. A typical case queues replies per path, calls Abrir, which returns once the
 * opening load has finished, and then reads the public widgets and the server's request log. One
 * server lives for the whole run, while replies, counters, recorded dialogs and the response cache
 * are reset before each case. Because of that reset, a case must queue its replies before it opens
 * a window. Cases cover price regimes, service failures, the photo, the history tab, re-entrant
 * loading, cached data without a connection, and layout.
 */
#include "api/uApiCliente.h"
#include "cache/uCacheLocal.h"
#include "regras/uRegrasCache.h"
#include "regras/uRegrasDetalheCache.h"
#include "ui/comum/uGraficoHistorico.h"
#include "ui/insumo/uDetalheInsumo.h"

#include "DialogosRoteirizados.h"
#include "ServidorTeste.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <ctime>
#include <memory>

namespace {

// Expected text colours of the variation labels: Vermelho for a rise, Verde for a fall, Cinza for
// zero or for a value that cannot be shown. Verde is also the colour expected on the price label.
const QColor Vermelho(204, 0, 0);
const QColor Verde(82, 107, 65);
const QColor Cinza(96, 96, 96);

// Reads the colour from the WindowText role of the palette, so a colour applied by other means,
// such as text markup, would not be seen by the comparisons that use it.
QColor CorTexto(const QWidget* W) {
    return W->palette().color(QPalette::WindowText);
}

// Extra is pasted inside the item object right after its last member, so it has to start with a
// comma. The prices mix JSON strings and numbers on purpose for the assertions: "1234.5" must show
// as R$ 1.234,50 and 1300 as R$ 1.300,00.
std::string InsumoJson(const std::string& Extra = {}) {
    return R"({"estado": "SP", "dados": [{"codigo": "00123",
        "nome": "CIMENTO PORTLAND COMPOSTO CP II-32, SACO DE 50 KG, PARA USO GERAL EM OBRAS DE CONCRETO, ARGAMASSA E REBOCO",
        "tipo": "MATERIAL", "unidade": "SC", "familia": "CIMENTOS", "representativo": true,
        "preco_desonerado": "1234.5", "preco_naodesonerado": 1300, "preco_semencargos": 30.25,
        "variacao_preco_percentual_desonerado": 3.5, "variacao_preco_percentual_naodesonerado": -0.5,
        "data_referencia": "2024-03-01", "data_referencia_anterior": "2024-02-01", "origem_preco": "C",
        "descricao_detalhada": "Cimento Portland composto com escória, saco de 50 kg.")" +
           Extra + "}]}";
}

// Doze meses de 2024; o ponto de junho não tem preço não desonerado.
std::string HistoricoJson() {
    // Desonerado runs from 100 in January to 111 in December as numbers; não desonerado runs from
    // "110.50" to "121.50" as strings. The variation, grid and chart expectations in the history
    // cases are all worked out from these two series.
    std::string S = R"({"historico": [)";
    for (int I = 0; I < 12; ++I) {
        // The longest entry, the one for December, takes about 80 characters, so 160 leaves room.
        // snprintf would cut a longer entry short, and the JSON would then no longer parse.
        char Linha[160];
        // Index 5 is June. The null leaves a gap in one series while the other stays complete,
        // which is what gives an empty grid cell and 11 points against 12 in the chart.
        if (I == 5)
            std::snprintf(
                Linha, sizeof Linha,
                R"(%s{"data": "2024-%02d-01", "preco_desonerado": %d, "preco_naodesonerado": null})",
                I ? "," : "", I + 1, 100 + I);
        else
            std::snprintf(
                Linha, sizeof Linha,
                R"(%s{"data": "2024-%02d-01", "preco_desonerado": %d, "preco_naodesonerado": "%d.50"})",
                I ? "," : "", I + 1, 100 + I, 110 + I);
        S += Linha;
    }
    return S + "]}";
}

// N meses seguidos com os dois preços.
std::string HistoricoJsonN(int N) {
    // With N = 0 the loop adds nothing and the result is an empty but valid list, which the window
    // must treat as "no data" and not as a failure. Prices are constant, so the last row can be
    // checked as R$ 11,00 for any N above zero.
    std::string S = R"({"historico": [)";
    for (int I = 0; I < N; ++I) {
        char Linha[120];
        // The month wraps after 12 while the year stays 2023, so dates would repeat for N above
        // 12. The largest N used here is 8.
        std::snprintf(Linha, sizeof Linha,
                      R"(%s{"data": "2023-%02d-01", "preco_desonerado": 10, "preco_naodesonerado": 11})",
                      I ? "," : "", I % 12 + 1);
        S += Linha;
    }
    return S + "]}";
}

// Encodes a real JPEG in memory, so the window has to decode actual image bytes. The size is
// chosen by the caller: 320 by 160 tests the scaling, 64 by 64 is enough where only the presence
// of a photo matters.
QByteArray JpegVermelho(int W, int H) {
    QImage Img(W, H, QImage::Format_RGB32);
    Img.fill(QColor(200, 40, 40));
    QPainter P(&Img);
    P.fillRect(W / 4, H / 4, W / 2, H / 2, QColor(240, 220, 60));
    // The painter has to finish before the image is saved, since it is still active on Img until
    // then.
    P.end();
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Img.save(&Buffer, "JPG");
    return Bytes;
}

// Endereço onde ninguém atende: o serviço fora do alcance.
std::string EnderecoSemServico() {
    // The system picks a port that is free by letting a second server take it. The inner block
    // destroys that server before the address is returned, so a connection attempt finds no
    // listener. Returning from inside the block with the server alive would yield an address that
    // answers.
    int Porta = 0;
    {
        TServidorTeste Outro;
        Porta = Outro.Porta();
    }
    return "https://127.0.0.1:" + std::to_string(Porta);
}

// Resposta que chega devagar, byte a byte: dá tempo de as chamadas da abertura se encontrarem no servidor.
TRespostaRoteirizada Devagar(int Status, const std::string& Corpo, const char* Tipo = nullptr) {
    // The type is replaced only when one is given; otherwise the reply keeps the one set by
    // JsonGotejado. The photo replies pass a type because they reuse the same slow delivery for a
    // body that is not JSON.
    auto R = TRespostaRoteirizada::JsonGotejado(Status, Corpo, 1);
    if (Tipo != nullptr)
        R.TipoConteudo = Tipo;
    return R;
}

// A hora local de um instante, como o cache a mostra.
std::string HoraLocalTexto(std::time_t Instante) {
    // Formats in the time zone of the machine running the tests, so the expected text follows the
    // same zone as the window and the case does not depend on where it runs.
    char Texto[32] = {};
    std::strftime(Texto, sizeof Texto, "%Y-%m-%d %H:%M:%S", std::localtime(&Instante));
    return Texto;
}

void SalvarCaptura(QWidget* W, const QString& Nome) {
    // Without the environment variable no picture is taken and the case goes on. QVERIFY returns
    // from this helper alone, so after a failed save the calling case still runs its next lines,
    // although the test is already marked as failed.
    const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
    if (!Pasta.isEmpty())
        QVERIFY(W->grab().save(Pasta + "/" + Nome));
}

} // namespace

// Holds the shared server and the dialog recorder, plus the helpers that open a window and filter
// the request log. Qt Test finds the private slots by name: a slot ending in _data fills the table
// for the slot without the suffix, which then runs once per row. QCOMPARE and QVERIFY return from
// the current function on failure, so a size check placed before an index also protects that
// access.
class TesteDetalheInsumo : public QObject {
    Q_OBJECT

    std::unique_ptr<TServidorTeste> Servidor;
    // Set again by init before each case, so a case sees just the dialogs raised since it started.
    // Gravados holds title, text and message type; Respostas is filled beforehand when a question
    // needs an answer.
    TDialogosRoteirizados* Dialogos_ = nullptr;

    // The default code carries a blank on each side, so the cases that use it also check trimming:
    // " 00123 " must be requested and shown as 00123.
    std::unique_ptr<TfrmDetalheInsumo> Abrir(const std::string& Regime = "DESONERADO",
                                             const std::string& Codigo = " 00123 ") {
        // There is no parent widget, so the returned unique_ptr is the sole owner and the window
        // goes away with it. Components are created before the load because the load writes into
        // them. The window stays hidden; cases that need real geometry or scrolling call show
        // themselves.
        auto J = std::make_unique<TfrmDetalheInsumo>(nullptr);
        J->CriarComponentes();
        J->CarregarInsumo(Codigo, "SP", Regime, "2024-03-01");
        return J;
    }

    // Returns the parsed bodies in the order of arrival, so index 0 is the request made with the
    // opening and later indexes are period changes or new activations of the tab.
    std::vector<TJson> CorposHistorico() const {
        std::vector<TJson> R;
        for (const auto& Req : Servidor->RequisicoesPara("/api/desktop/historico.php"))
            R.push_back(TJson::parse(Req.Corpo));
        return R;
    }

    // Selects by method, not by path, so a photo request with an unexpected path is still counted.
    // This works because the material and history calls are not GET; another GET made by the
    // window would be counted here as a photo.
    std::vector<TRequisicaoGravada> PedidosDeImagem() const {
        std::vector<TRequisicaoGravada> R;
        for (const auto& Req : Servidor->Requisicoes())
            if (Req.Metodo == "GET")
                R.push_back(Req);
        return R;
    }

private slots:
    // Runs once, before the first case. The server must exist before its address is read, and its
    // certificate authority is registered so that the client accepts the connection.
    void initTestCase() {
        Servidor = std::make_unique<TServidorTeste>();
        DefinirEnderecoServicoParaTestes(Servidor->Endereco());
        DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
        // The token has to be non-empty, because with an empty one the load stops with "Sessão não
        // encontrada. Faça login novamente.", as semSessao shows.
        Sessao.Token = std::string(64, 'a');
        // Separadores regionais de um computador brasileiro nos rótulos de valor do gráfico.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    // Runs before each case, and Qt Test skips the case if a check here fails. Requests and
    // counters must be cleared because many cases compare exact totals, and the replies because
    // those left queued by one case would answer the next.
    void init() {
        Servidor->LimparRoteiros();
        Servidor->LimparRequisicoes();
        Servidor->ZerarContagens();
        Dialogos_ = TDialogosRoteirizados::Instalar();
        // Cada caso começa sem nada guardado de um caso anterior.
        std::string Mensagem;
        QVERIFY2(LimparCache(Mensagem), Mensagem.c_str());
        // Puts the working address back, since the case without a connection points the client to
        // a port where nobody answers and leaves it there.
        DefinirEnderecoServicoParaTestes(Servidor->Endereco());
    }

    // The overrides are removed while the server still exists, and the server is destroyed last,
    // so the client is not left pointing to an address that has gone.
    void cleanupTestCase() {
        InstalarDialogos(nullptr);
        DefinirEnderecoServicoParaTestes({});
        DefinirCertificadosCAParaTestes({});
        Servidor.reset();
    }

    // Each row gives the regime, extra JSON members, and the price, variation and colour expected.
    // The pairs worth keeping in mind are +3.5 in red against -0.5 in green, and a regime without
    // variation, which still shows a price.
    void regimes_data() {
        QTest::addColumn<QString>("Regime");
        QTest::addColumn<QString>("Extra");
        QTest::addColumn<QString>("Preco");
        QTest::addColumn<QString>("Mensal");
        QTest::addColumn<QColor>("Cor");
        QTest::newRow("desonerado em vermelho")
            << "DESONERADO"
            << ""
            << "Preço Desonerado: R$ 1.234,50"
            << "Variação mensal: +3,50%   |   Referência anterior: Fevereiro/2024" << Vermelho;
        // The lower-case regime must select the same price and variation as NAO_DESONERADO, while
        // J->Regime() is expected to return the text as it was given.
        QTest::newRow("nao_desonerado minúsculo em verde")
            << "nao_desonerado"
            << ""
            << "Preço Não desonerado: R$ 1.300,00"
            << "Variação mensal: -0,50%   |   Referência anterior: Fevereiro/2024" << Verde;
        QTest::newRow("sem encargos") << "SEM_ENCARGOS"
                                      << ""
                                      << "Preço Sem encargos: R$ 30,25"
                                      << "Variação mensal: não disponível para este regime" << Cinza;
        // An unrecognised regime falls back to the desonerado price but not to its variation: the
        // payload has +3.5 for desonerado, and the label must still say that none is available.
        QTest::newRow("regime desconhecido") << "TODOS"
                                             << ""
                                             << "Preço Desonerado: R$ 1.234,50"
                                             << "Variação mensal: não disponível para este regime" << Cinza;
        // Membros repetidos: o último vale no leitor JSON.
        QTest::newRow("zero em cinza, sem anterior")
            << "DESONERADO"
            << R"(, "variacao_preco_percentual_desonerado": 0, "data_referencia_anterior": null)"
            << "Preço Desonerado: R$ 1.234,50"
            << "Variação mensal: 0,00%" << Cinza;
        // Null differs from zero: the label says "não disponível" rather than "0,00%", and the
        // previous reference is omitted even though the payload has that date.
        QTest::newRow("variação nula com anterior") << "DESONERADO"
                                                    << R"(, "variacao_preco_percentual_desonerado": null)"
                                                    << "Preço Desonerado: R$ 1.234,50"
                                                    << "Variação mensal: não disponível" << Cinza;
        // The missing price becomes R$ 0,00 without hiding the variation, because the two values
        // are read independently.
        QTest::newRow("preço ausente é zero")
            << "NAO_DESONERADO"
            << R"(, "preco_naodesonerado": null)"
            << "Preço Não desonerado: R$ 0,00"
            << "Variação mensal: -0,50%   |   Referência anterior: Fevereiro/2024" << Verde;
    }

    void regimes() {
        QFETCH(QString, Regime);
        QFETCH(QString, Extra);
        QFETCH(QString, Preco);
        QFETCH(QString, Mensal);
        QFETCH(QColor, Cor);
        Servidor->Roteirizar("/api/desktop/insumos.php",
                             TRespostaRoteirizada::Json(200, InsumoJson(Extra.toStdString())));
        auto J = Abrir(Regime.toStdString());
        QCOMPARE(J->lblPreco->text(), Preco);
        QCOMPARE(J->lblVariacaoMensal->text(), Mensal);
        QCOMPARE(CorTexto(J->lblVariacaoMensal), Cor);
        QVERIFY(!J->lblVariacaoMensal->isHidden());
        QCOMPARE(J->lblTitulo->text(), QStringLiteral("INSUMO SINAPI 00123"));
        QCOMPARE(J->lblClassificacao->text(),
                 QStringLiteral(
                     "TIPO: MATERIAL    |    UNIDADE: SC    |    FAMÍLIA: CIMENTOS    |    Representativo"));
        QCOMPARE(J->lblOrigem->text(),
                 QStringLiteral("ESTADO: SP     |     REFERÊNCIA: Março/2024     |     ORIGEM DO PREÇO: C"));
        QCOMPARE(J->memDescricao->Texto(),
                 QStringLiteral("Cimento Portland composto com escória, saco de 50 kg."));
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Detalhamento do insumo carregado."));
        QVERIFY(J->btnFechar->isEnabled());
        QVERIFY(Dialogos_->Gravados.empty());
        QCOMPARE(J->Codigo(), std::string("00123"));
        QCOMPARE(J->Regime(), Regime.toStdString());
        // O nome vem quebrado em linhas de até 75 bytes.
        const QStringList Linhas = J->memNome->Texto().split('\n');
        QVERIFY(Linhas.size() >= 2);
        for (const QString& L : Linhas)
            QVERIFY2(L.toUtf8().size() <= 75, qPrintable(L));
        // Uma única consulta do insumo, com todos os regimes e o detalhe.
        const auto Pedidos = Servidor->RequisicoesPara("/api/desktop/insumos.php");
        // The count is checked first so that Pedidos[0] is not read from an empty list.
        QCOMPARE(Pedidos.size(), std::size_t(1));
        const TJson Corpo = TJson::parse(Pedidos[0].Corpo);
        QCOMPARE(Corpo.value("codigo", ""), std::string("00123"));
        QCOMPARE(Corpo.value("estado", ""), std::string("SP"));
        QCOMPARE(Corpo.value("regime", ""), std::string("TODOS"));
        QCOMPARE(Corpo.value("data_ref", ""), std::string("2024-03-01"));
        QCOMPARE(Corpo.value("detail", false), true);
    }

    // Uma descrição maior que a caixa, carregada com a janela ainda escondida: ao aparecer, a caixa mostra o
    // começo do texto, com o cursor no começo; carregada de novo com a caixa à vista e rolada até o fim,
    // também volta ao começo.
    void descricaoLongaApareceDoComeco() {
        std::string Longa;
        // The double backslash leaves a backslash and an n in the string, which JSON reads as a
        // line break. A real line break inside a JSON string would make the reply invalid.
        for (int I = 1; I <= 80; ++I)
            Longa += "Linha " + std::to_string(I) + " da descrição detalhada.\\n";
        std::string Json = InsumoJson();
        const std::string Curta = "Cimento Portland composto com escória, saco de 50 kg.";
        // Curta must match the description in InsumoJson character by character. If that text
        // changes in one place only, find returns npos and replace throws out_of_range.
        Json.replace(Json.find(Curta), Curta.size(), Longa);
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, Json));
        auto J = Abrir();
        J->pgDetalhes->setCurrentWidget(J->tabDescricao);
        J->show();
        QVERIFY(QTest::qWaitForWindowExposed(J.get()));
        QScrollBar* Barra = J->memDescricao->verticalScrollBar();
        QVERIFY(J->memDescricao->Texto().startsWith(QStringLiteral("Linha 1 da descrição detalhada.\n")));
        QCOMPARE(J->memDescricao->textCursor().position(), 0);
        // Confirms that the text really overflows the box. Without this, a scroll value of 0 would
        // prove nothing, since a box with no overflow is always at 0.
        QVERIFY(Barra->maximum() > 0);
        QCOMPARE(Barra->value(), 0);

        // Moves the view away from the top first, so the second load has something to undo.
        Barra->setValue(Barra->maximum());
        J->CarregarInsumo("00123", "SP", "DESONERADO", "2024-03-01");
        QCOMPARE(J->memDescricao->textCursor().position(), 0);
        QCOMPARE(Barra->value(), 0);
    }

    // The payload uses odd types on purpose: a numeric code 7 is shown as "7", a numeric name
    // gives an empty text, and a description made of blanks counts as missing. The second window
    // checks that an absent representativo reads "Não informado", which is different from false,
    // shown as "Representado".
    void representatividadeEDescricao() {
        Servidor->Roteirizar("/api/desktop/insumos.php",
                             TRespostaRoteirizada::Json(200, R"({"estado": "BR", "dados": [{"codigo": 7,
                                 "representativo": false, "descricao_detalhada": "   ", "nome": 5}]})"));
        auto J = Abrir();
        QVERIFY(J->lblClassificacao->text().endsWith(QStringLiteral("    |    Representado")));
        QCOMPARE(J->memDescricao->Texto(), QStringLiteral("Descrição detalhada não disponível."));
        QCOMPARE(J->memNome->Texto(), QString());
        QCOMPARE(J->lblTitulo->text(), QStringLiteral("INSUMO SINAPI 7"));
        QCOMPARE(J->lblVariacaoMensal->text(), QStringLiteral("Variação mensal: não disponível"));

        Servidor->LimparRoteiros();
        Servidor->Roteirizar("/api/desktop/insumos.php",
                             TRespostaRoteirizada::Json(200, R"({"dados": [{"codigo": "1"}]})"));
        auto K = Abrir();
        QVERIFY(K->lblClassificacao->text().endsWith(QStringLiteral("    |    Não informado")));
        QCOMPARE(K->lblPreco->text(), QStringLiteral("Preço Desonerado: R$ 0,00"));
    }

    // Textos do serviço aparecem como chegaram, sem virar HTML.
    void textosDoServicoSaoTextoSimples() {
        Servidor->Roteirizar("/api/desktop/insumos.php",
                             TRespostaRoteirizada::Json(200, R"({"estado": "<s>SP</s>", "dados": [{
                                 "codigo": "<i>1</i>", "tipo": "<b>T</b>", "origem_preco": "<u>C</u>",
                                 "variacao_preco_percentual_desonerado": 1,
                                 "data_referencia_anterior": "<b>ontem</b>"}]})"));
        Servidor->Roteirizar("/api/desktop/historico.php",
                             TRespostaRoteirizada::Json(503, R"({"message": "<b>Fora</b>"})"));
        auto J = Abrir();
        QCOMPARE(J->lblTitulo->text(), QStringLiteral("INSUMO SINAPI <i>1</i>"));
        QVERIFY(J->lblClassificacao->text().startsWith(QStringLiteral("TIPO: <b>T</b>    |")));
        J->pgDetalhes->setCurrentWidget(J->tabHistorico);
        QCOMPARE(J->lblHistorico->text(), QStringLiteral("<b>Fora</b>"));
        // Comparing the text alone is not enough, because a QLabel returns the same string whether
        // it renders it as markup or not. The format is therefore checked on each label that can
        // receive text from the service.
        for (QLabel* L : {J->lblTitulo, J->lblClassificacao, J->lblPreco, J->lblVariacaoMensal, J->lblOrigem,
                          J->lblHistorico, J->lblVariacaoPeriodo, J->lblStatus, J->lblImagem})
            QVERIFY2(L->textFormat() == Qt::PlainText, qPrintable(L->objectName()));

        // A mensagem de falha do serviço vai para o rodapé também como texto simples.
        Servidor->LimparRoteiros();
        Servidor->Roteirizar("/api/desktop/insumos.php",
                             TRespostaRoteirizada::Json(500, R"({"message": "<b>Manutenção</b>"})"));
        auto K = Abrir();
        QCOMPARE(K->lblStatus->text(), QStringLiteral("<b>Manutenção</b>"));
        QVERIFY(K->lblStatus->textFormat() == Qt::PlainText);
    }

    // Only the empty list is a warning: the service answered properly and the item does not exist.
    // A refused request, a missing dados or a dados that is not an array are errors.
    void falhas_data() {
        QTest::addColumn<int>("Status");
        QTest::addColumn<QString>("Corpo");
        QTest::addColumn<QString>("Texto");
        QTest::addColumn<bool>("Aviso");
        QTest::newRow("serviço recusa") << 500 << R"({"message": "Serviço em manutenção."})"
                                        << "Serviço em manutenção." << false;
        QTest::newRow("sem dados") << 200 << R"({"estado": "SP"})"
                                   << "A resposta da API não contém os dados do insumo." << false;
        QTest::newRow("dados não é array") << 200 << R"({"dados": {"codigo": "1"}})"
                                           << "A resposta da API não contém os dados do insumo." << false;
        QTest::newRow("dados vazio") << 200 << R"({"dados": []})"
                                     << "O insumo não foi encontrado." << true;
    }

    // The photo and the history are given good replies, so what is seen comes from the failure of
    // the material request alone: one dialog, initial texts, photo hidden, and a history tab that
    // still works with its 12 points.
    void falhas() {
        QFETCH(int, Status);
        QFETCH(QString, Corpo);
        QFETCH(QString, Texto);
        QFETCH(bool, Aviso);
        Servidor->Roteirizar("/api/desktop/insumos.php",
                             TRespostaRoteirizada::Json(Status, Corpo.toStdString()));
        Servidor->Roteirizar("/api/desktop/historico.php", TRespostaRoteirizada::Json(200, HistoricoJson()));
        Servidor->Roteirizar("/img/00123.jpg",
                             TRespostaRoteirizada::Json(200, JpegVermelho(64, 64).toStdString()));
        auto J = Abrir();
        QCOMPARE(J->lblStatus->text(), Texto);
        QCOMPARE(Dialogos_->Gravados.size(), std::size_t(1));
        QCOMPARE(Dialogos_->Gravados[0].Titulo, QStringLiteral("Consulta"));
        QCOMPARE(Dialogos_->Gravados[0].Texto, Texto);
        QCOMPARE(Dialogos_->Gravados[0].TipoMensagem, Aviso ? TTipoMensagem::Aviso : TTipoMensagem::Erro);
        // A janela continua com os textos iniciais e o botão livre; a foto, pedida junto, não aparece.
        QCOMPARE(J->lblTitulo->text(), QStringLiteral("INSUMO SINAPI"));
        QCOMPARE(J->lblPreco->text(), QStringLiteral("Preço do insumo"));
        QCOMPARE(J->lblVariacaoMensal->text(), QStringLiteral("Variação mensal: não disponível"));
        QVERIFY(J->btnFechar->isEnabled());
        QCOMPARE(PedidosDeImagem().size(), std::size_t(1));
        QVERIFY(J->imgInsumo->isHidden());
        QVERIFY(!J->lblImagem->isHidden());
        // A aba do histórico segue utilizável, com o histórico que veio junto.
        J->pgDetalhes->setCurrentWidget(J->tabHistorico);
        QCOMPARE(CorposHistorico().size(), std::size_t(1));
        QCOMPARE(J->Historico().size(), std::size_t(12));
    }

    void semSessao() {
        const std::string Token = Sessao.Token;
        Sessao.Token.clear();
        auto J = Abrir();
        // The token is restored right after the opening and before any check. A failing QCOMPARE
        // leaves the function at once, and the cases that follow would then run without a session.
        Sessao.Token = Token;
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Sessão não encontrada. Faça login novamente."));
        QCOMPARE(Dialogos_->Textos(),
                 QStringList{QStringLiteral("Sessão não encontrada. Faça login novamente.")});
    }

    // Two rows fail by status and two by content. A 200 with HTML or with an empty body must end
    // like a 404, with the placeholder text and no pixmap.
    void imagemIndisponivel_data() {
        QTest::addColumn<int>("Status");
        QTest::addColumn<QByteArray>("Corpo");
        QTest::newRow("404") << 404 << QByteArray("nada");
        QTest::newRow("500") << 500 << QByteArray("erro");
        QTest::newRow("200 que não é imagem") << 200 << QByteArray("<html>nao sou jpeg</html>");
        QTest::newRow("200 vazio") << 200 << QByteArray();
    }

    void imagemIndisponivel() {
        QFETCH(int, Status);
        QFETCH(QByteArray, Corpo);
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, InsumoJson()));
        TRespostaRoteirizada R;
        R.Status = Status;
        R.Corpo = Corpo.toStdString();
        // The reply claims to be a JPEG in all four rows, so the header cannot be what tells a
        // usable photo from the others.
        R.TipoConteudo = "image/jpeg";
        Servidor->Roteirizar("/img/00123.jpg", R);
        auto J = Abrir();
        QCOMPARE(PedidosDeImagem().size(), std::size_t(1));
        QVERIFY(!J->lblImagem->isHidden());
        QCOMPARE(J->lblImagem->text(), QStringLiteral("Imagem não disponível"));
        QVERIFY(J->imgInsumo->pixmap().isNull());
        // A missing photo is not treated as a failure of the load: no dialog is raised and the
        // status line still reports success.
        QVERIFY(Dialogos_->Gravados.empty());
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Detalhamento do insumo carregado."));
    }

    // The photo is fetched once, without an Authorization header, and fitted to the 160 by 160
    // frame keeping its proportions: 320 by 160 is halved to 160 by 80 and centred, while the
    // label keeps the full frame.
    void imagemJpegMostrada() {
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, InsumoJson()));
        const QByteArray Jpeg = JpegVermelho(320, 160);
        TRespostaRoteirizada R;
        R.Corpo = Jpeg.toStdString();
        // Tipo de conteúdo errado de propósito: o formato sai dos bytes.
        R.TipoConteudo = "application/octet-stream";
        Servidor->Roteirizar("/img/00123.jpg", R);
        auto J = Abrir();
        const auto Pedidos = PedidosDeImagem();
        QCOMPARE(Pedidos.size(), std::size_t(1));
        QCOMPARE(Pedidos[0].Caminho, std::string("/img/00123.jpg"));
        QVERIFY(!Pedidos[0].TemCabecalho("Authorization"));
        QVERIFY(J->lblImagem->isHidden());
        const QPixmap Px = J->imgInsumo->pixmap();
        QVERIFY(!Px.isNull());
        // Proporcional no quadro de 160 × 160.
        QCOMPARE(Px.size(), QSize(160, 80));
        QCOMPARE(J->imgInsumo->geometry(), QRect(0, 0, 160, 160));
        QVERIFY(J->imgInsumo->alignment() & Qt::AlignHCenter);
        QVERIFY(J->imgInsumo->alignment() & Qt::AlignVCenter);

        J->show();
        QVERIFY(QTest::qWaitForWindowExposed(J.get()));
        SalvarCaptura(J.get(), QStringLiteral("detalhe-insumo.png"));
    }

    // Codes that would change the meaning of an address if they were copied in as they are: a
    // separator, a query and fragment, a climb to another folder, dots alone, and characters
    // outside ASCII together with a blank.
    void codigoNumSoSegmento_data() {
        QTest::addColumn<QString>("Codigo");
        QTest::newRow("barra") << "12/34";
        QTest::newRow("interrogação") << "1?x=2#y";
        QTest::newRow("subir pasta") << "../../api/desktop/login.php";
        QTest::newRow("só pontos") << "..";
        QTest::newRow("acento e branco") << "ção 1";
    }

    // Whatever the code holds, the request must stay under /img/ as a single segment that decodes
    // back to the code plus ".jpg". For "12/34" the slash has to travel percent-encoded; for ".."
    // the segment must not start with two plain dots, yet it decodes to "...jpg".
    void codigoNumSoSegmento() {
        QFETCH(QString, Codigo);
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, InsumoJson()));
        auto J = Abrir("DESONERADO", Codigo.toStdString());
        const auto Pedidos = PedidosDeImagem();
        QCOMPARE(Pedidos.size(), std::size_t(1));
        const QString Caminho = QString::fromStdString(Pedidos[0].Caminho);
        QVERIFY2(Caminho.startsWith(QStringLiteral("/img/")), qPrintable(Caminho));
        // Drops the five characters of "/img/", which the check above has just confirmed.
        const QString Segmento = Caminho.mid(5);
        QVERIFY2(!Segmento.contains('/') && !Segmento.contains('?') && !Segmento.contains('#'),
                 qPrintable(Caminho));
        QVERIFY2(!Segmento.startsWith(QStringLiteral("..")), qPrintable(Caminho));
        QCOMPARE(QUrl::fromPercentEncoding(Segmento.toLatin1()), Codigo + QStringLiteral(".jpg"));
        QVERIFY(!J->lblImagem->isHidden());
    }

    // Follows the history tab through its life: data fetched with the opening but not yet
    // displayed, first activation without a new request, leaving and returning, and then period
    // changes. The request count after each step is what shows whether the data already held was
    // reused.
    void historicoPrimeiraAtivacaoETrocaDePeriodo() {
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, InsumoJson()));
        Servidor->Roteirizar("/api/desktop/historico.php", TRespostaRoteirizada::Json(200, HistoricoJson()));
        auto J = Abrir();
        // O primeiro período vai junto com o insumo; a aba ainda não mostra nada.
        QCOMPARE(CorposHistorico().size(), std::size_t(1));
        QCOMPARE(J->lblVariacaoPeriodo->text(), QStringLiteral("Variação no período: aguardando histórico"));
        QCOMPARE(J->cbPeriodo->currentText(), QStringLiteral("Últimos 12 meses"));
        J->show();
        QVERIFY(QTest::qWaitForWindowExposed(J.get()));

        J->pgDetalhes->setCurrentWidget(J->tabHistorico);
        auto Corpos = CorposHistorico();
        QCOMPARE(Corpos.size(), std::size_t(1));
        QCOMPARE(Corpos[0].value("periodo", ""), std::string("1y"));
        QCOMPARE(Corpos[0].value("item", ""), std::string("insumo"));
        QCOMPARE(Corpos[0].value("codigo", ""), std::string("00123"));
        QCOMPARE(Corpos[0].value("estado", ""), std::string("SP"));
        QVERIFY(J->HistoricoCarregado());
        QCOMPARE(J->lblHistorico->text(), QStringLiteral("Evolução mensal dos preços - Últimos 12 meses"));
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Histórico de preços carregado."));
        // The variation goes from the first to the last price of the regime: (111 - 100) / 100 =
        // 11.00 %. It is positive, so the label is red.
        QCOMPARE(
            J->lblVariacaoPeriodo->text(),
            QStringLiteral("Variação no período (Desonerado): +11,00%  |  R$ 100,00 \u2192 R$ 111,00  |  "
                           "Janeiro/2024 a Dezembro/2024"));
        QCOMPARE(CorTexto(J->lblVariacaoPeriodo), Vermelho);
        QVERIFY(J->btnFechar->isEnabled());

        // Grade: uma linha por ponto, célula vazia onde falta preço, altura pela quantidade.
        QCOMPARE(J->grdHistorico->rowCount(), 12);
        QCOMPARE(J->grdHistorico->item(0, 0)->text(), QStringLiteral("Janeiro/2024"));
        QCOMPARE(J->grdHistorico->item(0, 1)->text(), QStringLiteral("R$ 100,00"));
        QCOMPARE(J->grdHistorico->item(0, 2)->text(), QStringLiteral("R$ 110,50"));
        QCOMPARE(J->grdHistorico->item(5, 2)->text(), QString());
        // Twelve rows plus the header make 13 lines of 25 pixels, plus 4 pixels, which gives 329.
        QCOMPARE(J->grdHistorico->height(), 13 * 25 + 4);
        QCOMPARE(J->grdHistorico->horizontalHeaderItem(2)->text(), QStringLiteral("Não desonerado"));

        // Gráfico: doze pontos verdes e onze azuis, linha azul partida em junho.
        const auto Prims = J->pbGrafico->Primitivas();
        // Each priced point is drawn as one ellipse: 12 for desonerado and 11 for não desonerado,
        // since June has no price there, which makes 23.
        int Elipses = 0;
        for (const auto& P : Prims)
            Elipses += P.Tipo == TTipoPrimitiva::Elipse;
        QCOMPARE(Elipses, 23);
        // The label uses the decimal comma of the Brazilian locale set in initTestCase. In
        // numbers, 123.65 is the highest price, 121.50, plus a tenth of the spread between 100.00
        // and 121.50, which is 2.15; changing the series in HistoricoJson changes this value too.
        bool RotuloRegional = false;
        for (const auto& P : Prims)
            RotuloRegional |= P.Texto == "R$ 123,65";
        QVERIFY(RotuloRegional);
        SalvarCaptura(J.get(), QStringLiteral("detalhe-insumo-historico.png"));
        // A grade mais alta que a área visível se alcança rolando a caixa.
        QScrollBar* Barra = J->sbHistorico->verticalScrollBar();
        QVERIFY(Barra->maximum() > 0);
        Barra->setValue(Barra->maximum());
        SalvarCaptura(J.get(), QStringLiteral("detalhe-insumo-historico-grade.png"));
        Barra->setValue(0);

        // Sair e voltar não consulta de novo.
        J->pgDetalhes->setCurrentWidget(J->tabDescricao);
        J->pgDetalhes->setCurrentWidget(J->tabHistorico);
        QCOMPARE(CorposHistorico().size(), std::size_t(1));

        // Troca de período na aba: consulta na hora.
        J->cbPeriodo->setCurrentIndex(0);
        Corpos = CorposHistorico();
        QCOMPARE(Corpos.size(), std::size_t(2));
        QCOMPARE(Corpos[1].value("periodo", ""), std::string("3m"));
        QCOMPARE(J->lblHistorico->text(), QStringLiteral("Evolução mensal dos preços - Últimos 3 meses"));
        J->cbPeriodo->setCurrentIndex(3);
        QCOMPARE(CorposHistorico().back().value("periodo", ""), std::string("2y"));
    }

    // The height is 25 pixels per line, header included, plus 4, and never below 220 once there
    // are points. With 7 points it would be 8 * 25 + 4 = 204 and is raised to 220; with 8 points
    // it is 9 * 25 + 4 = 229 and stays.
    void alturaDaGrade_data() {
        QTest::addColumn<int>("Pontos");
        QTest::addColumn<int>("Altura");
        // Depois de 12 pontos (13 × 25 + 4): a lista vazia não mexe na altura; senão volta ao mínimo de 220.
        QTest::newRow("vazio mantém") << 0 << 13 * 25 + 4;
        QTest::newRow("3 pontos: mínimo") << 3 << 220;
        QTest::newRow("7 pontos: 204 sobe a 220") << 7 << 220;
        QTest::newRow("8 pontos: 9 linhas com títulos") << 8 << 9 * 25 + 4;
    }

    void alturaDaGrade() {
        QFETCH(int, Pontos);
        QFETCH(int, Altura);
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, InsumoJson()));
        Servidor->Roteirizar("/api/desktop/historico.php", TRespostaRoteirizada::Json(200, HistoricoJson()));
        // Two replies queued on the same path are used in order: the opening takes the twelve
        // points, and the change of period takes the list under test. The first height check
        // confirms the starting point for the "vazio mantém" row.
        Servidor->Roteirizar("/api/desktop/historico.php",
                             TRespostaRoteirizada::Json(200, HistoricoJsonN(Pontos)));
        auto J = Abrir();
        J->pgDetalhes->setCurrentWidget(J->tabHistorico);
        QCOMPARE(J->grdHistorico->height(), 13 * 25 + 4);
        J->cbPeriodo->setCurrentIndex(0);
        QCOMPARE(J->Historico().size(), std::size_t(Pontos));
        // An empty list still takes one row, which carries the "Sem dados" text.
        QCOMPARE(J->grdHistorico->rowCount(), std::max(Pontos, 1));
        QCOMPARE(J->grdHistorico->height(), Altura);
        QCOMPARE(J->grdHistorico->y(), 365);
        if (Pontos == 0)
            QCOMPARE(J->grdHistorico->item(0, 0)->text(), QStringLiteral("Sem dados"));
        else
            QCOMPARE(J->grdHistorico->item(Pontos - 1, 2)->text(), QStringLiteral("R$ 11,00"));
    }

    // An empty array is a valid answer, so the tab counts as loaded and the status line reports
    // success, while the grid, the chart and the labels say that there is nothing to show. Compare
    // historicoFalhas, where a missing or wrong member leaves the tab not loaded.
    void historicoVazio() {
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, InsumoJson()));
        Servidor->Roteirizar("/api/desktop/historico.php",
                             TRespostaRoteirizada::Json(200, R"({"historico": []})"));
        auto J = Abrir();
        J->pgDetalhes->setCurrentWidget(J->tabHistorico);
        QCOMPARE(J->grdHistorico->rowCount(), 1);
        QCOMPARE(J->grdHistorico->item(0, 0)->text(), QStringLiteral("Sem dados"));
        QCOMPARE(J->grdHistorico->item(0, 1)->text(), QString());
        QCOMPARE(J->lblHistorico->text(),
                 QStringLiteral("Não há histórico disponível para este insumo no período selecionado."));
        QCOMPARE(J->lblVariacaoPeriodo->text(), QStringLiteral("Variação no período: não disponível"));
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Histórico de preços carregado."));
        QVERIFY(J->HistoricoCarregado());
        bool TemAviso = false;
        for (const auto& P : J->pbGrafico->Primitivas())
            TemAviso |= P.Texto == "Não há valores disponíveis para desenhar o gráfico.";
        QVERIFY(TemAviso);
    }

    void historicoFalhas_data() {
        QTest::addColumn<int>("Status");
        QTest::addColumn<QString>("Corpo");
        QTest::addColumn<QString>("Titulo");
        QTest::newRow("serviço") << 503 << R"({"message": "Histórico fora do ar."})"
                                 << "Histórico fora do ar.";
        QTest::newRow("sem historico") << 200 << R"({"dados": []})"
                                       << "A API não retornou os dados do histórico.";
        QTest::newRow("historico não é array") << 200 << R"({"historico": {"a": 1}})"
                                               << "A API não retornou os dados do histórico.";
    }

    // The opening succeeds first so that there are 12 rows to lose. After the failed change of
    // period the old points must be gone, because keeping them would show prices of one period
    // under another.
    void historicoFalhas() {
        QFETCH(int, Status);
        QFETCH(QString, Corpo);
        QFETCH(QString, Titulo);
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, InsumoJson()));
        Servidor->Roteirizar("/api/desktop/historico.php", TRespostaRoteirizada::Json(200, HistoricoJson()));
        Servidor->Roteirizar("/api/desktop/historico.php",
                             TRespostaRoteirizada::Json(Status, Corpo.toStdString()));
        auto J = Abrir();
        J->pgDetalhes->setCurrentWidget(J->tabHistorico);
        QCOMPARE(J->grdHistorico->rowCount(), 12);
        // A troca de período falha: a lista esvazia e a grade mostra "Sem dados".
        J->cbPeriodo->setCurrentIndex(1);
        QCOMPARE(J->lblHistorico->text(), Titulo);
        QCOMPARE(J->lblVariacaoPeriodo->text(), QStringLiteral("Variação no período: não disponível"));
        QCOMPARE(CorTexto(J->lblVariacaoPeriodo), Cinza);
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Não foi possível carregar o histórico."));
        QVERIFY(J->Historico().empty());
        QCOMPARE(J->grdHistorico->item(0, 0)->text(), QStringLiteral("Sem dados"));
        QVERIFY(!J->HistoricoCarregado());
        QVERIFY(J->btnFechar->isEnabled());
        QVERIFY(Dialogos_->Gravados.empty());
        // Continua não carregado: a próxima ativação consulta de novo.
        J->pgDetalhes->setCurrentWidget(J->tabDescricao);
        J->pgDetalhes->setCurrentWidget(J->tabHistorico);
        // Three requests: the one sent with the opening, the period change that failed, and the
        // one made by coming back to the tab, since a failure leaves the history marked as not
        // loaded.
        QCOMPARE(CorposHistorico().size(), std::size_t(3));
    }

    // Checks what happens when the user acts while a history request is still waiting. The window
    // processes events during the wait, so a click or a period change can enter its methods again
    // before the first call has returned.
    void historicoReentrante() {
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, InsumoJson()));
        Servidor->Roteirizar("/api/desktop/historico.php", TRespostaRoteirizada::Json(200, HistoricoJson()));
        // A troca de período goteja: a espera chega ao laço local (a resposta pronta em microssegundos
        // voltaria antes, e o gancho nunca veria a consulta em curso).
        Servidor->Roteirizar("/api/desktop/historico.php", Devagar(200, HistoricoJson()));
        auto J = Abrir("NAO_DESONERADO");
        J->show();
        QVERIFY(QTest::qWaitForWindowExposed(J.get()));
        // A primeira ativação usa o histórico que veio com o insumo; a espera é a de uma troca de período.
        J->pgDetalhes->setCurrentWidget(J->tabHistorico);
        QVERIFY(J->HistoricoCarregado());
        bool Visto = false;
        // The hook runs whenever the window processes events, so it returns at once unless a
        // history request is in progress. Visto records that it did act; without that flag the
        // case could pass without having tested anything.
        J->AoProcessarEventos = [&] {
            if (!J->CarregandoHistorico())
                return;
            Visto = true;
            // Durante a consulta: lista vazia, textos de espera, Fechar travado e nada fecha a janela.
            QVERIFY(J->Historico().empty());
            QCOMPARE(J->lblVariacaoPeriodo->text(), QStringLiteral("Variação no período: calculando..."));
            QCOMPARE(J->lblStatus->text(), QStringLiteral("Consultando histórico de preços..."));
            QVERIFY(!J->btnFechar->isEnabled());
            // Three actions during the wait: a direct reload, another period and an attempt to
            // close. None may start a parallel request or close the window; only the newly chosen
            // period leads to one more request, after the current one ends.
            J->CarregarHistorico();
            J->cbPeriodo->setCurrentIndex(0);
            J->reject();
        };
        // By the time this call returns, both the 6m request and the follow-up for 3m have
        // finished, so the checks below need no waiting.
        J->cbPeriodo->setCurrentIndex(1);
        QVERIFY(Visto);
        QVERIFY(J->isVisible());
        const auto Corpos = CorposHistorico();
        // A consulta em curso já levou o período de antes; o escolhido durante a espera é consultado
        // logo depois, e é dele a marca de carregado.
        QCOMPARE(Corpos.size(), std::size_t(3));
        QCOMPARE(Corpos[0].value("periodo", ""), std::string("1y"));
        QCOMPARE(Corpos[1].value("periodo", ""), std::string("6m"));
        QCOMPARE(Corpos[2].value("periodo", ""), std::string("3m"));
        QVERIFY(J->HistoricoCarregado());
        // Não desonerado sem o ponto de junho: 110,50 -> 121,50.
        QCOMPARE(
            J->lblVariacaoPeriodo->text(),
            QStringLiteral("Variação no período (Não desonerado): +9,95%  |  R$ 110,50 \u2192 R$ 121,50  |  "
                           "Janeiro/2024 a Dezembro/2024"));
        QVERIFY(J->btnFechar->isEnabled());
    }

    // ---- Abertura numa viagem: insumo, foto e primeiro histórico juntos ----

    void abertura_data() {
        QTest::addColumn<QString>("Falha"); // qual das três falha
        QTest::newRow("nenhuma") << "";
        QTest::newRow("insumo") << "insumo";
        QTest::newRow("foto") << "foto";
        QTest::newRow("histórico") << "historico";
    }
    // The replies are delivered slowly so that the three requests overlap at the server; the
    // maximum of three at once shows that they were not sent one after another. Each row then
    // makes one of them fail and checks that the other two keep their usual result, except that
    // the photo stays hidden when the material itself failed.
    void abertura() {
        QFETCH(QString, Falha);
        const QByteArray Jpeg = JpegVermelho(64, 64);
        Servidor->Roteirizar("/api/desktop/insumos.php",
                             Falha == "insumo" ? Devagar(500, R"({"message": "Serviço em manutenção."})")
                                               : Devagar(200, InsumoJson()));
        Servidor->Roteirizar("/img/00123.jpg", Falha == "foto"
                                                   ? Devagar(500, "erro", "text/plain")
                                                   : Devagar(200, Jpeg.toStdString(), "image/jpeg"));
        Servidor->Roteirizar("/api/desktop/historico.php",
                             Falha == "historico" ? Devagar(503, R"({"message": "Histórico fora do ar."})")
                                                  : Devagar(200, HistoricoJson()));
        auto J = Abrir();
        // As três chegaram juntas, cada uma na sua conexão, e nada mais foi pedido.
        QCOMPARE(Servidor->Requisicoes().size(), std::size_t(3));
        QCOMPARE(Servidor->MaximoRequisicoesSimultaneas(), 3);
        // An upper limit rather than an exact number, so reusing a connection that is already open
        // is also accepted.
        QVERIFY(Servidor->ConexoesAceitas() <= 3);
        QCOMPARE(PedidosDeImagem().size(), std::size_t(1));
        QCOMPARE(CorposHistorico().size(), std::size_t(1));
        QVERIFY(J->btnFechar->isEnabled());

        // Os textos, caixas e a situação de antes, na mesma ordem.
        if (Falha == "insumo") {
            QCOMPARE(Dialogos_->Textos(), QStringList{QStringLiteral("Serviço em manutenção.")});
            QCOMPARE(J->lblStatus->text(), QStringLiteral("Serviço em manutenção."));
            QCOMPARE(J->lblTitulo->text(), QStringLiteral("INSUMO SINAPI"));
            QVERIFY(J->imgInsumo->isHidden());
        } else {
            QVERIFY(Dialogos_->Gravados.empty());
            QCOMPARE(J->lblStatus->text(), QStringLiteral("Detalhamento do insumo carregado."));
            QCOMPARE(J->lblTitulo->text(), QStringLiteral("INSUMO SINAPI 00123"));
            QCOMPARE(J->lblPreco->text(), QStringLiteral("Preço Desonerado: R$ 1.234,50"));
            // With the photo failing, the picture is hidden and the placeholder is visible; in the
            // other rows of this branch it is the reverse. The status line is the same either way.
            QCOMPARE(J->imgInsumo->isHidden(), Falha == "foto");
            QCOMPARE(J->lblImagem->isHidden(), Falha != "foto");
        }
        // A aba do histórico usa o que veio junto: nenhum pedido novo.
        J->pgDetalhes->setCurrentWidget(J->tabHistorico);
        QCOMPARE(CorposHistorico().size(), std::size_t(1));
        if (Falha == "historico") {
            QCOMPARE(J->lblHistorico->text(), QStringLiteral("Histórico fora do ar."));
            QCOMPARE(J->lblStatus->text(), QStringLiteral("Não foi possível carregar o histórico."));
            QVERIFY(!J->HistoricoCarregado());
            // Falhou: a próxima ativação pergunta de novo.
            J->pgDetalhes->setCurrentWidget(J->tabDescricao);
            J->pgDetalhes->setCurrentWidget(J->tabHistorico);
            QCOMPARE(CorposHistorico().size(), std::size_t(2));
        } else {
            QCOMPARE(J->lblHistorico->text(),
                     QStringLiteral("Evolução mensal dos preços - Últimos 12 meses"));
            QCOMPARE(J->lblStatus->text(), QStringLiteral("Histórico de preços carregado."));
            QCOMPARE(J->Historico().size(), std::size_t(12));
        }
        QCOMPARE(Dialogos_->Gravados.size(), std::size_t(Falha == "insumo" ? 1 : 0));
    }

    // Cada abertura pergunta de novo e troca o que estava guardado pelo que o serviço respondeu agora.
    void segundaAberturaPerguntaEGuardaDeNovo() {
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, InsumoJson()));
        Servidor->Roteirizar("/api/desktop/historico.php", TRespostaRoteirizada::Json(200, HistoricoJson()));
        // The returned window is destroyed at the end of this statement. What remains of the first
        // opening is the stored replies, which the second one has to replace.
        Abrir();
        // The repeated member overrides the first price, so the reply differs from the stored one
        // by a single value: 99.90 in place of 1234.50.
        const std::string Corrigido = InsumoJson(R"(, "preco_desonerado": 99.9)");
        Servidor->LimparRoteiros();
        Servidor->Roteirizar("/api/desktop/historico.php", TRespostaRoteirizada::Json(200, HistoricoJson()));
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, Corrigido));
        auto J = Abrir();
        QCOMPARE(Servidor->RequisicoesPara("/api/desktop/insumos.php").size(), std::size_t(2));
        QCOMPARE(CorposHistorico().size(), std::size_t(2));
        QCOMPARE(J->lblPreco->text(), QStringLiteral("Preço Desonerado: R$ 99,90"));
        std::string Guardada, Em;
        QVERIFY(LerResposta(ChaveInsumo("00123", "SP", "2024-03-01"), Guardada, Em));
        // Compares the parsed documents, so spacing or member order in the stored text does not
        // matter. The key is made of code, state and reference date, without the regime, in line
        // with the request that asks for all regimes at once.
        QCOMPARE(TJson::parse(Guardada), TJson::parse(Corrigido));
        QVERIFY(LerResposta(ChaveHistorico("insumo", "00123", "SP", "1y"), Guardada, Em));
        QCOMPARE(TJson::parse(Guardada), TJson::parse(HistoricoJson()));
    }

    // Serviço fora do alcance: o que foi guardado volta com a hora; sem nada guardado, a falha de sempre.
    void semConexaoMostraOGuardado() {
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, InsumoJson()));
        Servidor->Roteirizar("/api/desktop/historico.php", TRespostaRoteirizada::Json(200, HistoricoJson()));
        TRespostaRoteirizada Foto;
        Foto.Corpo = JpegVermelho(64, 64).toStdString();
        Foto.TipoConteudo = "image/jpeg";
        Servidor->Roteirizar("/img/00123.jpg", Foto);
        const std::time_t Guardado = 1709647629; // 2024-03-05 14:07:09 UTC
        // The cache clock takes milliseconds. The conversion to 64 bits comes before the
        // multiplication, which would overflow on a 32-bit time_t.
        DefinirRelogioCacheParaTestes(static_cast<int64_t>(Guardado) * 1000);
        // The guard resets the clock on any way out, including the early return of a failed check.
        // Otherwise later cases would go on storing data under this fixed time.
        const auto Relogio = qScopeGuard([] { DefinirRelogioCacheParaTestes(0); });
        auto Antes = Abrir();
        // The history tab is activated here too, so that its variation label is filled in and can
        // be compared further down.
        Antes->pgDetalhes->setCurrentWidget(Antes->tabHistorico);
        const QString SemConexao = QString::fromStdString(TextoSemConexao(HoraLocalTexto(Guardado)));

        // From here on the client finds no listener. Antes has already loaded, so its labels are
        // not affected.
        DefinirEnderecoServicoParaTestes(EnderecoSemServico());
        auto J = Abrir();
        QVERIFY(Dialogos_->Gravados.empty());
        QCOMPARE(J->lblStatus->text(), SemConexao);
        QVERIFY(SemConexao.startsWith(QStringLiteral("Sem conexão: mostrando dados salvos em ")));
        // The first pair sets the element type of the list, and the braces after it rely on that,
        // so each entry has to be a pair of pointers of the same label type.
        for (auto Par : {std::pair{J->lblTitulo, Antes->lblTitulo},
                         {J->lblPreco, Antes->lblPreco},
                         {J->lblVariacaoMensal, Antes->lblVariacaoMensal},
                         {J->lblOrigem, Antes->lblOrigem},
                         {J->lblClassificacao, Antes->lblClassificacao}})
            QCOMPARE(Par.first->text(), Par.second->text());
        QCOMPARE(J->memDescricao->Texto(), Antes->memDescricao->Texto());
        QVERIFY(!J->imgInsumo->isHidden());
        J->show();
        QVERIFY(QTest::qWaitForWindowExposed(J.get()));
        J->pgDetalhes->setCurrentWidget(J->tabHistorico);
        QCOMPARE(J->Historico().size(), std::size_t(12));
        QCOMPARE(J->lblHistorico->text(), QStringLiteral("Evolução mensal dos preços - Últimos 12 meses"));
        // The tab repeats the notice with the saved time instead of "Histórico de preços
        // carregado.", so the user is not led to take stored prices for fresh ones.
        QCOMPARE(J->lblStatus->text(), SemConexao);
        QCOMPARE(J->lblVariacaoPeriodo->text(), Antes->lblVariacaoPeriodo->text());
        SalvarCaptura(J.get(), QStringLiteral("detalhe-insumo-sem-conexao.png"));
        J->resize(J->minimumSize());
        QCoreApplication::processEvents();
        SalvarCaptura(J.get(), QStringLiteral("detalhe-insumo-sem-conexao-minimo.png"));
        // Um período nunca guardado: a falha de sempre da aba.
        J->cbPeriodo->setCurrentIndex(0);
        QCOMPARE(J->lblHistorico->text(),
                 QStringLiteral("Erro ao consultar o histórico de preços. Verifique sua conexão."));
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Não foi possível carregar o histórico."));

        // Outro insumo, nunca aberto: a falha de sempre.
        Dialogos_->Gravados.clear();
        auto Outro = Abrir("DESONERADO", "99999");
        const QString Conexao = QStringLiteral("Erro ao consultar os insumos. Verifique sua conexão.");
        QCOMPARE(Outro->lblStatus->text(), Conexao);
        QCOMPARE(Dialogos_->Textos(), QStringList{Conexao});
        QCOMPARE(Outro->lblTitulo->text(), QStringLiteral("INSUMO SINAPI"));
        QVERIFY(Outro->imgInsumo->isHidden());
    }

    // Um 401 é o serviço respondendo: mesmo com o insumo guardado, pede um novo acesso.
    void sessaoRecusadaComGuardadoPedeNovoAcesso() {
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, InsumoJson()));
        Abrir();
        Servidor->LimparRoteiros();
        Servidor->Roteirizar("/api/desktop/insumos.php",
                             TRespostaRoteirizada::Json(401, R"({"message": "Sessão expirada."})"));
        Dialogos_->Gravados.clear();
        // Answers the question about entering again with "no". The answer must be queued before
        // the window opens, because the question is asked during the load.
        Dialogos_->Respostas.push_back(false);
        auto J = Abrir();
        QCOMPARE(Dialogos_->Textos(),
                 QStringList({QStringLiteral("Sessão expirada."),
                              QStringLiteral("Sua sessão expirou. Deseja entrar novamente?")}));
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Sessão expirada."));
        QCOMPARE(J->lblTitulo->text(), QStringLiteral("INSUMO SINAPI"));
    }

    // Without a regime price in the history there is no variation to compute, but both series are
    // still listed. Row 3 is April: 100 + 3 and 110.50 + 3.
    void semEncargosMostraSeries() {
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, InsumoJson()));
        Servidor->Roteirizar("/api/desktop/historico.php", TRespostaRoteirizada::Json(200, HistoricoJson()));
        auto J = Abrir("SEM_ENCARGOS");
        J->pgDetalhes->setCurrentWidget(J->tabHistorico);
        QCOMPARE(J->lblVariacaoPeriodo->text(),
                 QStringLiteral("Variação no período: não disponível para o regime sem encargos"));
        QCOMPARE(J->grdHistorico->item(3, 1)->text(), QStringLiteral("R$ 103,00"));
        QCOMPARE(J->grdHistorico->item(3, 2)->text(), QStringLiteral("R$ 113,50"));
    }

    // Checks fixed geometry at the initial 900 by 700, then how it follows a larger and a minimum
    // size. The close button stays 125 pixels from the right edge, its own 100 plus a margin of
    // 25: x is 775 at 900, 1075 at 1200 and 525 at 650.
    void janelaEDisposicao() {
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, InsumoJson()));
        Servidor->Roteirizar("/api/desktop/historico.php", TRespostaRoteirizada::Json(200, HistoricoJson()));
        auto J = Abrir();
        QCOMPARE(J->windowTitle(), QStringLiteral("Detalhamento do insumo SINAPI"));
        QCOMPARE(J->size(), QSize(900, 700));
        QCOMPARE(J->minimumSize(), QSize(650, 450));
        QVERIFY(!(J->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(J->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(J->pnlCabecalho->geometry(), QRect(0, 0, 900, 250));
        QCOMPARE(J->pnlImagem->geometry(), QRect(20, 35, 160, 160));
        QCOMPARE(J->lblTitulo->geometry(), QRect(200, 15, 620, 24));
        QCOMPARE(J->lblPreco->geometry(), QRect(200, 140, 500, 32));
        QCOMPARE(J->lblPreco->font().pointSize(), 16);
        QVERIFY(J->lblPreco->font().bold());
        QCOMPARE(CorTexto(J->lblPreco), Verde);
        QCOMPARE(J->btnFechar->geometry(), QRect(775, 8, 100, 30));
        QCOMPARE(J->pnlRodape->geometry(), QRect(0, 652, 900, 48));
        QCOMPARE(J->pgDetalhes->currentWidget(), J->tabDescricao);
        QCOMPARE(J->cbPeriodo->count(), 4);
        QCOMPARE(J->pnlCabecalho->palette().color(QPalette::Window), QColor(250, 247, 245));
        QCOMPARE(J->lblStatus->objectName(), QStringLiteral("lblStatus"));
        QCOMPARE(J->pbGrafico->objectName(), QStringLiteral("pbGrafico"));

        J->show();
        QVERIFY(QTest::qWaitForWindowExposed(J.get()));
        J->pgDetalhes->setCurrentWidget(J->tabHistorico);
        J->resize(1200, 800);
        // Resizing takes effect through the event loop, so this waits for the new position. Once
        // it has arrived, the title and price widths can be compared directly: both grow by the
        // same 300 pixels as the window.
        QTRY_COMPARE(J->btnFechar->x(), 1075);
        QCOMPARE(J->lblTitulo->width(), 920);
        QCOMPARE(J->lblPreco->width(), 800);
        // Larguras do histórico a partir da área cliente da caixa de rolagem.
        const int W = std::max(300, J->sbHistorico->viewport()->width() - 24);
        QTRY_COMPARE(J->grdHistorico->width(), W);
        QCOMPARE(J->pbGrafico->width(), W);
        QCOMPARE(J->pnlHistoricoTopo->width(), W);
        // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the edge
        // that has to meet the full width.
        QCOMPARE(J->cbPeriodo->geometry().right() + 1, W);
        // The three columns must add up to exactly the grid width; a pixel lost or gained in the
        // division would leave a gap or bring in a horizontal scroll bar.
        QCOMPARE(J->grdHistorico->columnWidth(0) + J->grdHistorico->columnWidth(1) +
                     J->grdHistorico->columnWidth(2),
                 W);
        QCOMPARE(J->grdHistorico->columnWidth(0),
                 CalcularLargurasHistorico(J->sbHistorico->viewport()->width()).Colunas[0]);
        // Janela no mínimo: a área útil não desce de 300.
        J->resize(650, 450);
        QTRY_COMPARE(J->width(), 650);
        // The expected width is recalculated on each attempt, because the viewport may still be
        // changing while the resize is being processed.
        QTRY_COMPARE(J->grdHistorico->width(), std::max(300, J->sbHistorico->viewport()->width() - 24));
        QCOMPARE(J->btnFechar->x(), 525);
    }

    // AbrirDetalheInsumo blocks until the window is closed, so the checks inside it are made by a
    // timer that fires within the modal loop.
    void abrirDetalheModal() {
        Servidor->Roteirizar("/api/desktop/insumos.php", TRespostaRoteirizada::Json(200, InsumoJson()));
        QString Titulo;
        QString Status;
        // A carga processa eventos antes do exec: espera a janela ficar modal de fato.
        QTimer Vigia;
        Vigia.setInterval(10);
        QObject::connect(&Vigia, &QTimer::timeout, [&] {
            // The cast gives null both when no window is modal yet and when the modal one is of
            // another class; in either case the timer tries again 10 ms later.
            auto* W = qobject_cast<TfrmDetalheInsumo*>(QApplication::activeModalWidget());
            if (W == nullptr)
                return;
            // The timer is stopped before the click so that it does not fire again while the
            // window is closing. The texts are copied out because the window no longer exists when
            // the call returns.
            Vigia.stop();
            Titulo = W->lblTitulo->text();
            Status = W->lblStatus->text();
            W->btnFechar->click();
        });
        Vigia.start();
        // The window is opened with a real owner so that, afterwards, the owner's children show
        // whether it was destroyed. QPointer does not own the widget, which is why it is deleted
        // explicitly at the end.
        QPointer<QWidget> Dono = new QWidget();
        AbrirDetalheInsumo(Dono, "00123", "SP", "DESONERADO", "");
        QCOMPARE(Titulo, QStringLiteral("INSUMO SINAPI 00123"));
        QCOMPARE(Status, QStringLiteral("Detalhamento do insumo carregado."));
        // Destruída ao fechar.
        QVERIFY(Dono->findChildren<TfrmDetalheInsumo*>().isEmpty());
        delete Dono;
    }
};

// Generates main with a QApplication, needed because the cases create widgets. The class with
// Q_OBJECT is declared in a .cpp, so the moc output has to be included after it for its
// meta-object to be compiled.
QTEST_MAIN(TesteDetalheInsumo)
#include "TesteDetalheInsumo.moc"
