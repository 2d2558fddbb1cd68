// Sessão recusada pelo serviço (401): depois da mensagem, a pergunta de entrar novamente; com Sim, a
// janela de acesso com o e-mail preenchido, a sessão trocada e a operação que falhou repetida com o
// token novo; com Não, ou com o acesso fechado, nada muda. Vale para a janela principal e para cada
// carga das janelas de detalhe, contra o servidor HTTPS roteirizado.

#include "Apoio.h"
#include "api/uApiCliente.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/comum/uSessaoExpirada.h"
#include "ui/inicio/uLogin.h"
#include "ui/insumo/uDetalheInsumo.h"
#include "ui/principal/uPrincipal.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>

namespace {

const std::string TokenAntigo(64, 'a');
const std::string TokenNovo(64, 'b');
const QString Pergunta = QStringLiteral("Sua sessão expirou. Deseja entrar novamente?");
const char* const CorpoRecusa = R"({"message":"Sessão inválida ou expirada"})";

enum class TResposta { EntrarDeNovo, Nao, FecharAcesso };

// Atende a janela de acesso quando ela aparecer (uma vez): guarda o e-mail mostrado e entra, ou fecha.
class TAtendenteAcesso {
public:
    explicit TAtendenteAcesso(TResposta Resposta) {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this, Resposta] {
            auto* Login = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
            if (Login == nullptr)
                return;
            // Parado antes de entrar: a espera do acesso roda este laço de novo.
            FTimer.stop();
            ++Vezes;
            EmailMostrado = Login->edEmail->text();
            if (Resposta == TResposta::FecharAcesso) {
                Login->close();
                return;
            }
            Login->edSenha->setText(QStringLiteral("senha-nova"));
            QTest::mouseClick(Login->btnEntrar, Qt::LeftButton);
        });
        FTimer.start();
    }
    int Vezes = 0;
    QString EmailMostrado;

private:
    QTimer FTimer;
};

std::string Autorizacao(const TRequisicaoGravada& R) {
    return R.Cabecalho("Authorization");
}

} // namespace

class TesteSessaoExpirada : public QObject {
    Q_OBJECT

private slots:
    void init() {
        Dialogos_ = PrepararCaso();
        GravarPreferencias(PreferenciasSemCarga());
        Servidor().Roteirizar(
            "/api/desktop/login.php",
            TRespostaRoteirizada::Json(200, R"({"success":true,"token":")" + TokenNovo + R"("})"));
    }
    void cleanup() { EncerrarCaso(); }

    // Cada linha: a operação recusada (o caminho que recebe 401 e, na repetição, a resposta boa) e a
    // resposta do usuário.
    void recusaOfereceNovoAcesso_data() {
        QTest::addColumn<QString>("Operacao");
        QTest::addColumn<int>("Resposta");
        QTest::addColumn<QString>("Mensagem"); // a mensagem mostrada antes da pergunta (vazia: rótulo)
        const QString Recusa = QStringLiteral("Sessão inválida ou expirada");
        QTest::newRow("página, Sim") << "pagina" << int(TResposta::EntrarDeNovo) << Recusa;
        QTest::newRow("página, Não") << "pagina" << int(TResposta::Nao) << Recusa;
        QTest::newRow("página, acesso fechado") << "pagina" << int(TResposta::FecharAcesso) << Recusa;
        QTest::newRow("referências, Sim") << "referencias" << int(TResposta::EntrarDeNovo) << Recusa;
        QTest::newRow("insumo, Sim") << "insumo" << int(TResposta::EntrarDeNovo) << Recusa;
        QTest::newRow("insumo, Não") << "insumo" << int(TResposta::Nao) << Recusa;
        QTest::newRow("histórico do insumo, Sim")
            << "historico-insumo" << int(TResposta::EntrarDeNovo) << QString();
        QTest::newRow("composição, Sim") << "composicao" << int(TResposta::EntrarDeNovo) << Recusa;
        QTest::newRow("explodida, Sim") << "explodida" << int(TResposta::EntrarDeNovo) << QString();
        QTest::newRow("histórico da composição, Sim")
            << "historico-composicao" << int(TResposta::EntrarDeNovo) << QString();
    }
    void recusaOfereceNovoAcesso() {
        QFETCH(QString, Operacao);
        QFETCH(int, Resposta);
        QFETCH(QString, Mensagem);
        const auto R = static_cast<TResposta>(Resposta);
        const bool Entra = R == TResposta::EntrarDeNovo;
        Dialogos_->Respostas = {R != TResposta::Nao};

        // O caminho recusado responde 401 e, depois, a resposta boa; os demais respondem bem sempre.
        const std::map<QString, std::string> Caminhos = {
            {"pagina", CaminhoInsumos},
            {"referencias", CaminhoReferencias},
            {"insumo", CaminhoInsumos},
            {"historico-insumo", "/api/desktop/historico.php"},
            {"composicao", CaminhoComposicao},
            {"explodida", "/api/desktop/composicao_explode.php"},
            {"historico-composicao", "/api/desktop/historico.php"},
        };
        const std::map<std::string, std::string> Boas = {
            {CaminhoReferencias, R"({"success":true,"referencias":["2024-03-01"]})"},
            {CaminhoInsumos, Operacao == "pagina"
                                 ? Pagina(1, 1, 1, TJson::array({LinhaInsumo("00123", "CIMENTO", 10)}))
                                 : R"({"estado":"SP","dados":[{"codigo":"00123","nome":"CIMENTO"}]})"},
            {"/api/desktop/historico.php", R"({"historico":[{"data":"2024-03-01","preco_desonerado":10}]})"},
            {CaminhoComposicao, R"({"codigo":"87292","descricao":"ARGAMASSA","estado":"SP","itens":[]})"},
            {"/api/desktop/composicao_explode.php", R"({"insumos":[],"valor_total":0})"},
        };
        const std::string Recusado = Caminhos.at(Operacao);
        Servidor().LimparRoteiros();
        Servidor().Roteirizar(
            "/api/desktop/login.php",
            TRespostaRoteirizada::Json(200, R"({"success":true,"token":")" + TokenNovo + R"("})"));
        for (const auto& [Caminho, Corpo] : Boas) {
            if (Caminho == Recusado)
                Servidor().Roteirizar(Caminho, TRespostaRoteirizada::Json(401, CorpoRecusa));
            Servidor().Roteirizar(Caminho, TRespostaRoteirizada::Json(200, Corpo));
        }
        Servidor().LimparRequisicoes();

        QSignalSpy Expirou(&AvisosSessao(), &TAvisosSessao::Expirou);
        QSignalSpy Renovada(&AvisosSessao(), &TAvisosSessao::Renovada);
        TAtendenteAcesso Atendente(R);
        // A janela principal fica aberta em todos os casos: o rodapé dela conta o estado da sessão.
        std::unique_ptr<TfrmPrincipal> Principal;
        std::function<bool()> Repetida; // a operação chegou ao fim com a resposta boa
        std::unique_ptr<TfrmDetalheInsumo> Insumo;
        std::unique_ptr<TfrmDetalheComposicao> Composicao;
        if (Operacao == "referencias") {
            Principal = std::make_unique<TfrmPrincipal>();
            Repetida = [&] { return Principal->Referencias().size() == 1; };
        } else {
            // As referências de antes da recusa: a janela abre com a sessão boa.
            Principal = std::make_unique<TfrmPrincipal>();
        }
        if (Operacao == "pagina") {
            Principal->edPesquisa->setText(QStringLiteral("cimento"));
            Principal->btnPesquisarClick();
            Repetida = [&] { return Principal->grdInsumos->rowCount() == 1; };
        } else if (Operacao == "insumo" || Operacao == "historico-insumo") {
            Insumo = std::make_unique<TfrmDetalheInsumo>(Principal.get());
            Insumo->CriarComponentes();
            Insumo->CarregarInsumo("00123", "SP", "DESONERADO", "2024-03-01");
            Repetida = [&] { return Insumo->lblTitulo->text() == QStringLiteral("INSUMO SINAPI 00123"); };
            if (Operacao == "historico-insumo") {
                Insumo->pgDetalhes->setCurrentWidget(Insumo->tabHistorico);
                Repetida = [&] { return Insumo->HistoricoCarregado() && Insumo->Historico().size() == 1; };
            }
        } else if (Operacao != "referencias") {
            Composicao = std::make_unique<TfrmDetalheComposicao>(Principal.get());
            Composicao->CriarComponentes();
            Composicao->CarregarComposicao("87292", "SP", "DESONERADO", "2024-03-01");
            Repetida = [&] {
                return Composicao->lblTitulo->text() == QStringLiteral("COMPOSIÇÃO SINAPI 87292");
            };
            if (Operacao == "explodida") {
                Composicao->pgDetalhes->setCurrentWidget(Composicao->tabExplodida);
                Repetida = [&] { return Composicao->ExplodidaCarregada(); };
            } else if (Operacao == "historico-composicao") {
                Composicao->pgDetalhes->setCurrentWidget(Composicao->tabHistorico);
                Repetida = [&] { return Composicao->HistoricoCarregado(); };
            }
        }

        // Primeiro a mensagem da operação (quando ela mostra uma), depois a pergunta, uma vez só.
        QStringList Esperados;
        if (!Mensagem.isEmpty())
            Esperados << Mensagem;
        Esperados << Pergunta;
        QCOMPARE(Dialogos_->Textos(), Esperados);
        QCOMPARE(Expirou.count(), 1);

        const auto Pedidos = Servidor().RequisicoesPara(Recusado);
        const auto Acessos = Servidor().RequisicoesPara("/api/desktop/login.php");
        QCOMPARE(Atendente.Vezes, R == TResposta::Nao ? 0 : 1);
        if (R != TResposta::Nao)
            QCOMPARE(Atendente.EmailMostrado, QStringLiteral("ana@exemplo.com.br"));
        if (Entra) {
            // A mesma operação, agora com o token novo, byte a byte no cabeçalho.
            QCOMPARE(Pedidos.size(), std::size_t{2});
            QCOMPARE(Autorizacao(Pedidos[0]), "Bearer " + TokenAntigo);
            QCOMPARE(Autorizacao(Pedidos[1]), "Bearer " + TokenNovo);
            QCOMPARE(Acessos.size(), std::size_t{1});
            QCOMPARE(TJson::parse(Acessos[0].Corpo).value("email", ""), std::string("ana@exemplo.com.br"));
            QCOMPARE(Sessao.Token, TokenNovo);
            QCOMPARE(Sessao.Email, std::string("ana@exemplo.com.br"));
            QVERIFY(Repetida && Repetida());
            QCOMPARE(Renovada.count(), 1);
            QCOMPARE(Principal->lblStatusConexao->text(), QStringLiteral("Sessão autenticada"));
            QCOMPARE(Principal->lblEmailUsuario->text(), QStringLiteral("ana@exemplo.com.br"));
        } else {
            // Nada muda: um pedido só, a sessão antiga (a API nunca limpa o token) e o aviso no rodapé.
            QCOMPARE(Pedidos.size(), std::size_t{1});
            QVERIFY(Acessos.empty());
            QCOMPARE(Sessao.Token, TokenAntigo);
            QCOMPARE(Renovada.count(), 0);
            QCOMPARE(Principal->lblStatusConexao->text(), QStringLiteral("Sessão expirada"));
        }
    }

    // A busca de todas as páginas para exportar é uma operação autorizada como as outras: um 401 no
    // meio dela oferece entrar de novo e, com o acesso novo, a busca termina e o arquivo sai inteiro.
    void recusaNaExportacaoDeTodasAsPaginas() {
        QTemporaryDir Pasta;
        const QString Arquivo = Pasta.filePath(QStringLiteral("todas.csv"));
        Servidor().LimparRoteiros();
        Servidor().Roteirizar(
            "/api/desktop/login.php",
            TRespostaRoteirizada::Json(200, R"({"success":true,"token":")" + TokenNovo + R"("})"));
        Servidor().Roteirizar(
            CaminhoReferencias,
            TRespostaRoteirizada::Json(200, R"({"success":true,"referencias":["2024-03-01"]})"));
        // A primeira página vem boa; a segunda é recusada uma vez e depois vem boa.
        Servidor().Roteirizar(CaminhoInsumos,
                              TRespostaRoteirizada::Json(
                                  200, Pagina(1, 2, 2, TJson::array({LinhaInsumo("00123", "CIMENTO", 10)}))));
        Servidor().Roteirizar(CaminhoInsumos, TRespostaRoteirizada::Json(401, CorpoRecusa));
        Servidor().Roteirizar(CaminhoInsumos,
                              TRespostaRoteirizada::Json(
                                  200, Pagina(2, 2, 2, TJson::array({LinhaInsumo("00456", "AREIA", 20)}))));
        TfrmPrincipal Principal;
        Principal.edPesquisa->setText(QStringLiteral("cimento"));
        Principal.btnPesquisarClick();
        QCOMPARE(Principal.grdInsumos->rowCount(), 1);
        Servidor().LimparRequisicoes();

        // Sim para todas as páginas, Sim para entrar de novo; depois o arquivo.
        Dialogos_->Respostas = {true, true};
        Dialogos_->Arquivos.push_back({Arquivo, QString()});
        TAtendenteAcesso Atendente(TResposta::EntrarDeNovo);
        Principal.btnExportarClick();

        QVERIFY(Dialogos_->Textos().contains(Pergunta));
        QCOMPARE(Atendente.Vezes, 1);
        const auto Pedidos = Servidor().RequisicoesPara(CaminhoInsumos);
        // A página 1 já estava no cache; a 2 foi pedida com o token antigo e repetida com o novo.
        QCOMPARE(Pedidos.size(), std::size_t{2});
        QCOMPARE(Autorizacao(Pedidos[0]), "Bearer " + TokenAntigo);
        QCOMPARE(Autorizacao(Pedidos[1]), "Bearer " + TokenNovo);
        QFile Saida(Arquivo);
        QVERIFY(Saida.open(QIODevice::ReadOnly));
        const QString Conteudo = QString::fromUtf8(Saida.readAll());
        QVERIFY(Conteudo.contains(QStringLiteral("00123")));
        QVERIFY(Conteudo.contains(QStringLiteral("00456")));
    }

private:
    TDialogosRoteirizados* Dialogos_ = nullptr;
};

int ExecutarTesteSessaoExpirada(int argc, char** argv) {
    TesteSessaoExpirada T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteSessaoExpirada.moc"
