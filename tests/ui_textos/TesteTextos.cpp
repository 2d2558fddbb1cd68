// Textos inteiros: cada rótulo, botão e título de coluna cabe na largura desenhada com a fonte real,
// e uma célula cortada mostra o texto todo na dica (só quando cortada).
#include "Apoio.h"
#include "ClassesTeste.h"

#include "ui/composicao/uDetalheComposicao.h"
#include "ui/comum/uDicas.h"
#include "ui/comum/uFontes.h"
#include "ui/configuracoes/uConfiguracoes.h"
#include "ui/inicio/uLogin.h"
#include "ui/inicio/uSobre.h"
#include "ui/insumo/uDetalheInsumo.h"
#include "ui/principal/uPrincipal.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <memory>

namespace {

// A dica aberta agora (o rótulo de dica do Qt é uma janela própria).
QWidget* DicaVisivel() {
    for (QWidget* W : QApplication::topLevelWidgets())
        if (W->inherits("QTipLabel") && W->isVisible())
            return W;
    return nullptr;
}

bool PedirDica(QWidget* Area, const QPoint& Ponto) {
    // Aceito: a dica foi mostrada; ignorado: o texto está inteiro e nenhuma dica aparece.
    QHelpEvent Evento(QEvent::ToolTip, Ponto, Area->mapToGlobal(Ponto));
    QApplication::sendEvent(Area, &Evento);
    return Evento.isAccepted() && QToolTip::isVisible();
}

void GravarArtefato(const QImage& Imagem, const QString& Nome) {
    const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
    if (!Pasta.isEmpty())
        QVERIFY(Imagem.save(QDir(Pasta).filePath(Nome)));
}

} // namespace

class TesteTextos : public QObject {
    Q_OBJECT
    TDialogosRoteirizados* D = nullptr;

private slots:
    void init() { D = PrepararCaso(); }
    void cleanup() { EncerrarCaso(); }

    void fonteSubstitutaEstaRegistrada() {
        // Sem a Segoe UI na máquina, as janelas desenham com a substituta escolhida.
        QFont Desenhada(QStringLiteral("Segoe UI"));
        const QString Real = QFontInfo(Desenhada).family();
        QVERIFY2(Real == QStringLiteral("Segoe UI") || Real == FamiliaSubstituta(), qPrintable(Real));
    }

    void todoTextoFixoCabeNaLarguraDesenhada() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        QStringList NaoCabem;
        const auto Percorrer = [&NaoCabem](QWidget* Janela) {
            Janela->show();
            QVERIFY(QTest::qWaitForWindowExposed(Janela));
            // Cada aba de cada conjunto de abas, com os controles já arrumados como aparecem.
            QList<QTabWidget*> Abas = Janela->findChildren<QTabWidget*>();
            const auto Medir = [&] {
                QApplication::processEvents();
                for (const QString& T : TextosQueNaoCabem(Janela))
                    if (!NaoCabem.contains(Janela->objectName() + QStringLiteral("/") + T))
                        NaoCabem << Janela->objectName() + QStringLiteral("/") + T;
            };
            Medir();
            // A aba do histórico do insumo consulta ao aparecer (sem código, só mostra a mensagem).
            if (Janela->objectName() == QStringLiteral("frmDetalheInsumo"))
                Abas.clear();
            for (QTabWidget* A : Abas)
                for (int I = 0; I < A->count(); ++I) {
                    A->setCurrentIndex(I);
                    Medir();
                }
            Janela->hide();
        };
        {
            TfrmLogin Login;
            Percorrer(&Login);
        }
        {
            TfrmPrincipal Principal;
            Percorrer(&Principal);
            // Para comparar as candidatas: células típicas das colunas de largura fixa (não entram na lista:
            // a dica mostra o texto inteiro delas).
            int CelulasCortadas = 0;
            const QFontMetrics M(Principal.grdInsumos->font());
            const std::pair<int, const char*> Celulas[] = {
                {3, "MÃO DE OBRA"},   {3, "EQUIPAMENTO"},    {3, "SERVIÇOS"},     {4, "R$ 123.456,78"},
                {5, "Novembro/2024"}, {5, "Fevereiro/2025"}, {5, "Setembro/2024"}};
            for (const auto& [Coluna, Texto] : Celulas)
                if (M.horizontalAdvance(QString::fromUtf8(Texto)) + 8 >
                    Principal.grdInsumos->columnWidth(Coluna))
                    ++CelulasCortadas;
            qInfo("Células típicas cortadas: %d de %d", CelulasCortadas, int(std::size(Celulas)));
            TfrmSobre Sobre(&Principal);
            Percorrer(&Sobre);
            TfrmConfiguracoes Config(&Principal);
            Percorrer(&Config);
        }
        {
            TfrmDetalheInsumo Insumo(nullptr);
            Insumo.CriarComponentes();
            Percorrer(&Insumo);
        }
        {
            TfrmDetalheComposicao Composicao(nullptr);
            Composicao.CriarComponentes();
            Percorrer(&Composicao);
        }
        qInfo("Fonte: %s; textos que não cabem: %d",
              qPrintable(QFontInfo(QFont(QStringLiteral("Segoe UI"))).family()), int(NaoCabem.size()));
        for (const QString& T : NaoCabem)
            qInfo("  %s", qPrintable(T));
        QVERIFY2(NaoCabem.isEmpty(), qPrintable(NaoCabem.join(QStringLiteral("\n"))));
    }

    // Na largura mínima a situação da consulta não cabe: termina em "…" (pintada como um rótulo com esse
    // texto), o texto do rótulo continua o inteiro e a dica o mostra; na largura padrão, nada muda.
    void rotuloQueNaoCabeTerminaEmReticencias() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        const QSize Padrao = W.size();
        W.resize(W.minimumSize());
        QApplication::processEvents();
        QLabel* Origem = W.lblCacheInsumos;
        const QString Inteiro = QStringLiteral("Aguardando consulta");
        QCOMPARE(Origem->text(), Inteiro);
        const QString Mostrado = TextoMostrado(Origem);
        QVERIFY2(Mostrado.endsWith(QChar(0x2026)) && Mostrado.size() > 1 &&
                     Inteiro.startsWith(Mostrado.chopped(1)),
                 qPrintable(Mostrado));
        QVERIFY(QFontMetrics(Origem->font()).horizontalAdvance(Mostrado) <= Origem->contentsRect().width());

        // Pixels: o rótulo pinta exatamente o que um rótulo igual com o texto terminado em "…" pinta.
        QLabel Gemeo(Mostrado, Origem->parentWidget());
        Gemeo.setFont(Origem->font());
        Gemeo.setPalette(Origem->palette());
        Gemeo.setAlignment(Origem->alignment());
        Gemeo.setGeometry(Origem->geometry());
        Gemeo.show();
        QApplication::processEvents();
        const QImage Pintado = Origem->grab().toImage();
        QCOMPARE(Pintado, Gemeo.grab().toImage());
        Gemeo.setText(Inteiro);
        QVERIFY(Pintado != Gemeo.grab().toImage()); // o corte a seco seria outro desenho
        Gemeo.hide();
        GravarArtefato(W.grab().toImage(), QStringLiteral("principal-minima-reticencias.png"));

        QVERIFY(PedirDica(Origem, Origem->rect().center()));
        QCOMPARE(QToolTip::text(), Inteiro);
        QToolTip::hideText();

        // Cabe: o texto das telas, inteiro.
        W.resize(Padrao);
        QApplication::processEvents();
        QCOMPARE(TextoMostrado(Origem), Inteiro);
        QVERIFY(!PedirDica(Origem, Origem->rect().center()));
    }

    void celulaCortadaMostraOTextoTodoNaDica() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        const std::string Longa =
            "ALVENARIA DE VEDAÇÃO DE BLOCOS CERÂMICOS FURADOS NA HORIZONTAL DE 9X19X19 CM "
            "(ESPESSURA 9 CM) E ARGAMASSA DE ASSENTAMENTO COM PREPARO EM BETONEIRA";
        TJson Linhas = TJson::array();
        for (int I = 0; I < 8; ++I)
            Linhas.push_back(LinhaComposicao(std::to_string(103320 + I),
                                             Longa + " AF_0" + std::to_string(I + 1) + "/2024", 50 + I));
        Linhas.push_back(LinhaComposicao("87471", "CHAPISCO", 12));
        Responder(CaminhoComposicoes, TRespostaRoteirizada::Json(200, Pagina(1, 1, 9, Linhas)));
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        W.pgPrincipal->setCurrentWidget(W.tabComposicoes);
        W.edPesquisaComposicao->setText(QStringLiteral("alvenaria"));
        W.btnPesquisarComposicaoClick();
        QCOMPARE(W.grdComposicoes->rowCount(), 9);
        QWidget* Area = W.grdComposicoes->viewport();
        const auto Centro = [&W](int Linha, int Coluna) {
            return W.grdComposicoes->visualRect(W.grdComposicoes->model()->index(Linha, Coluna)).center();
        };

        // Descrição cortada: a dica traz o texto inteiro, que distingue as linhas quase iguais.
        QVERIFY(PedirDica(Area, Centro(2, 1)));
        QWidget* Dica = DicaVisivel();
        QVERIFY(Dica != nullptr);
        QCOMPARE(QToolTip::text(), QString::fromStdString(Longa + " AF_03/2024"));

        // Captura: a janela com a dica por cima, na posição em que ela aparece.
        QImage Imagem = W.grab().toImage();
        {
            QPainter P(&Imagem);
            P.drawPixmap(W.mapFromGlobal(Dica->pos()), Dica->grab());
        }
        GravarArtefato(Imagem, QStringLiteral("principal-dica-descricao-cortada.png"));

        // Texto inteiro à vista: nenhuma dica.
        QVERIFY(!PedirDica(Area, Centro(8, 1)));
        QVERIFY(!PedirDica(Area, Centro(2, 0)));
    }
};

int ExecutarTesteDisposicao(int argc, char** argv);
int ExecutarTesteGraficos(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication Aplicacao(argc, argv);
    // Medição das candidatas: TARVELINDARO_FONTE_CANDIDATA troca a substituta só neste teste.
    const QString Candidata = qEnvironmentVariable("TARVELINDARO_FONTE_CANDIDATA");
    if (Candidata.isEmpty()) {
        RegistrarFonteSubstituta();
    } else {
        for (const QString& F : {QStringLiteral("Segoe UI"), QStringLiteral("Segoe UI Semibold")}) {
            QFont::removeSubstitutions(F);
            QFont::insertSubstitution(F, Candidata);
        }
    }
    return ExecutarClassesTeste(argc, argv,
                                {{"Textos",
                                  [](int N, char** A) {
                                      TesteTextos T;
                                      return QTest::qExec(&T, N, A);
                                  }},
                                 {"Disposicao", ExecutarTesteDisposicao},
                                 {"Graficos", ExecutarTesteGraficos}});
}

#include "TesteTextos.moc"
