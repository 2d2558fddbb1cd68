// Disposição de toda janela no tamanho mínimo e no padrão: nenhum par de controles irmãos visíveis se
// sobrepõe, nenhum sai do pai e nenhum rótulo fica cortado a seco, em cada aba. As capturas ficam nos
// artefatos para serem olhadas.
#include "Apoio.h"

#include "ui/comparacao/uComparacaoEstados.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/comum/uDicas.h"
#include "ui/configuracoes/uConfiguracoes.h"
#include "ui/inicio/uLogin.h"
#include "ui/inicio/uSobre.h"
#include "ui/insumo/uDetalheInsumo.h"
#include "ui/orcamento/uCalculoBdi.h"
#include "ui/orcamento/uCurvaAbcJanela.h"
#include "ui/orcamento/uOrcamento.h"
#include "ui/orcamento/uReajusteJanela.h"
#include "ui/principal/uPrincipal.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// An unnamed widget falls back to its class name, so every step of a problem path and every
// capture file name has something readable in it.
QString Nome(const QWidget* W) {
    const QString N = W->objectName();
    return N.isEmpty() ? QString::fromLatin1(W->metaObject()->className()) : N;
}

// Edges are printed half-open: QRect::right() is left + width - 1, hence the + 1. A 100 x 20
// control at (10, 0) reads "10..110 x 0..20", so neighbours that merely touch show the same
// number.
QString Retangulo(const QRect& R) {
    return QStringLiteral("%1..%2 x %3..%4")
        .arg(R.left())
        .arg(R.right() + 1)
        .arg(R.top())
        .arg(R.bottom() + 1);
}

// Controles compostos do Qt: o que está dentro deles é deles, não da janela.
bool Composto(const QWidget* W) {
    // QScrollArea is itself a QAbstractScrollArea, so it is taken out of the first test: tables
    // and text editors stop the descent, while a scroll area holds controls of the window and must
    // be entered. A composite is still compared with its parent and siblings; only its inside is
    // skipped.
    return (qobject_cast<const QAbstractScrollArea*>(W) != nullptr &&
            qobject_cast<const QScrollArea*>(W) == nullptr) ||
           qobject_cast<const QComboBox*>(W) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(W) != nullptr ||
           qobject_cast<const QAbstractButton*>(W) != nullptr ||
           qobject_cast<const QLineEdit*>(W) != nullptr || qobject_cast<const QTabBar*>(W) != nullptr ||
           qobject_cast<const QProgressBar*>(W) != nullptr;
}

// Os filhos de Pai que são controles da janela: widgets visíveis que não são janelas nem peças internas.
QList<QWidget*> ControlesDe(QWidget* Pai) {
    QList<QWidget*> Lista;
    // children() gives direct children only, and also layouts and other non-widgets, which the
    // cast turns into null.
    for (QObject* O : Pai->children()) {
        auto* W = qobject_cast<QWidget*>(O);
        // isHidden() tells whether the widget itself was hidden, whatever the state of its
        // ancestors. Hidden controls may share a place with visible ones, so they must not enter
        // the comparison.
        if (W == nullptr || W->isWindow() || W->isHidden() ||
            W->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<QSplitterHandle*>(W) != nullptr)
            continue;
        Lista << W;
    }
    return Lista;
}

// Confere os filhos de Pai e desce por eles. Abas: só a página mostrada (o teste passa por todas); caixa
// de rolagem: o conteúdo rolado, que pode passar da área visível.
void Conferir(QWidget* Pai, const QString& Caminho, QStringList& Problemas) {
    // This must come before the generic walk, which would otherwise treat the tab bar and the page
    // stack inside the QTabWidget as controls of the window.
    if (auto* Abas = qobject_cast<QTabWidget*>(Pai)) {
        if (QWidget* Pagina = Abas->currentWidget())
            Conferir(Pagina, Caminho + QStringLiteral("/") + Nome(Pagina), Problemas);
        return;
    }
    if (auto* Rolagem = qobject_cast<QScrollArea*>(Pai)) {
        // The walk restarts at the content widget, so its children are measured against the
        // content's own rectangle and not against the viewport.
        if (QWidget* Conteudo = Rolagem->widget())
            Conferir(Conteudo, Caminho + QStringLiteral("/") + Nome(Conteudo), Problemas);
        return;
    }
    const QList<QWidget*> Controles = ControlesDe(Pai);
    for (int I = 0; I < Controles.size(); ++I) {
        // geometry() is in the parent's coordinates, the same system as Pai->rect(), so the two
        // compare directly. contains() is false for a null rectangle, so a visible 0 x 0 control
        // is reported too.
        const QRect G = Controles[I]->geometry();
        if (!Pai->rect().contains(G))
            Problemas << QStringLiteral("%1/%2 (%3) fora do pai (%4)")
                             .arg(Caminho, Nome(Controles[I]), Retangulo(G), Retangulo(Pai->rect()));
        // Starting at I + 1 compares each pair once. Controls that share an edge pass: 0..100 and
        // 100..200 do not intersect, while 0..101 and 100..200 do.
        for (int J = I + 1; J < Controles.size(); ++J)
            if (G.intersects(Controles[J]->geometry()))
                Problemas << QStringLiteral("%1: %2 (%3) sobre %4 (%5)")
                                 .arg(Caminho, Nome(Controles[I]), Retangulo(G), Nome(Controles[J]),
                                      Retangulo(Controles[J]->geometry()));
        if (!Composto(Controles[I]))
            Conferir(Controles[I], Caminho + QStringLiteral("/") + Nome(Controles[I]), Problemas);
    }
}

// Todas as combinações de abas mostradas, sem disparar as consultas que a troca de aba faz.
void PercorrerAbas(QWidget* Janela, const std::function<void(const QString&)>& Medir) {
    // The search is recursive, so nested tab widgets are found too. They are varied one at a time
    // while the others keep their current page: with 3 and 2 tabs, Medir runs 1 + 3 + 2 = 6 times.
    const QList<QTabWidget*> Abas = Janela->findChildren<QTabWidget*>();
    Medir(QString());
    for (QTabWidget* A : Abas) {
        // Only the signals of A itself are blocked, so slots connected to its currentChanged stay
        // silent, while its inner tab bar and stack still switch the page. The blocker lives until
        // the end of the iteration and so covers the return to Inicial as well.
        const QSignalBlocker Bloqueio(A);
        const int Inicial = A->currentIndex();
        for (int I = 0; I < A->count(); ++I) {
            A->setCurrentIndex(I);
            Medir(Nome(A) + QStringLiteral("-") + QString::number(I));
        }
        A->setCurrentIndex(Inicial);
    }
}

// QVERIFY returns from the function it is in, which must be void. A failed save therefore marks
// the test as failed, but the measuring goes on.
void GravarCaptura(QWidget* Janela, const QString& Nome) {
    const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
    if (!Pasta.isEmpty())
        QVERIFY(Janela->grab().save(QDir(Pasta).filePath(Nome + QStringLiteral(".png"))));
}

// A janela no tamanho mínimo e no padrão (o que ela tem ao ser montada), em cada aba.
QStringList ConferirJanela(QWidget* Janela) {
    QStringList Problemas;
    // Read before show() and before any resize, so the caller must hand over a window that is
    // already assembled.
    const QSize Padrao = Janela->size();
    // QSize::isEmpty() is true when either dimension is zero or less, so a window with a minimum
    // in one direction only is measured twice at its default size.
    const QSize Minimo = Janela->minimumSize().isEmpty() ? Padrao : Janela->minimumSize();
    Janela->show();
    if (!QTest::qWaitForWindowExposed(Janela))
        return {Nome(Janela) + QStringLiteral(": não apareceu")};
    for (const auto& [Rotulo, Tamanho] :
         {std::pair{QStringLiteral("minimo"), Minimo}, std::pair{QStringLiteral("padrao"), Padrao}}) {
        Janela->resize(Tamanho);
        QApplication::processEvents();
        PercorrerAbas(Janela, [&](const QString& Aba) {
            // Switching a tab can leave layout work pending; the events are processed so that the
            // geometry read next is the final one.
            QApplication::processEvents();
            const QString Onde =
                QStringLiteral("%1 %2x%3").arg(Nome(Janela)).arg(Tamanho.width()).arg(Tamanho.height());
            const QString Local =
                Onde + (Aba.isEmpty() ? QString() : QStringLiteral(" [") + Aba + QStringLiteral("]"));
            Conferir(Janela, Local, Problemas);
            // Um rótulo que não cabe termina em "…" (o texto inteiro fica na dica), nunca cortado a seco.
            for (const QString& Cortado : RotulosCortadosASeco(Janela))
                Problemas << QStringLiteral("%1: rótulo cortado sem reticências: %2").arg(Local, Cortado);
            GravarCaptura(Janela, QStringLiteral("disposicao-%1-%2%3")
                                      .arg(Nome(Janela), Rotulo,
                                           Aba.isEmpty() ? QString() : QStringLiteral("-") + Aba));
        });
    }
    Janela->hide();
    // Messages carry the size but not Rotulo, so when the minimum and the default are equal both
    // passes give the same texts, and one copy is kept.
    Problemas.removeDuplicates();
    return Problemas;
}

} // namespace

class TesteDisposicao : public QObject {
    Q_OBJECT
    TDialogosRoteirizados* D = nullptr;

private slots:
    // Qt Test calls init() and cleanup() around each data row, so every window starts from a
    // freshly prepared case and the same preferences.
    void init() {
        D = PrepararCaso();
        GravarPreferencias(PreferenciasSemCarga("SP"));
    }
    void cleanup() { EncerrarCaso(); }

    void nenhumControleSobrepostoNemForaDoPai_data() {
        QTest::addColumn<QString>("Janela");
        for (const char* J : {"login", "principal", "sobre", "configuracoes", "insumo", "composicao",
                              "comparacao", "orcamento", "bdi", "curvaabc", "reajuste", "escolherbase"})
            QTest::newRow(J) << QString::fromLatin1(J);
    }
    void nenhumControleSobrepostoNemForaDoPai() {
        QFETCH(QString, Janela);
        // Declared before W, so it is destroyed after it: the windows built with &Principal never
        // outlive it.
        TfrmPrincipal Principal;
        std::unique_ptr<QWidget> W;
        if (Janela == QLatin1String("login")) {
            W = std::make_unique<TfrmLogin>();
        } else if (Janela == QLatin1String("sobre")) {
            W = std::make_unique<TfrmSobre>(&Principal);
        } else if (Janela == QLatin1String("configuracoes")) {
            W = std::make_unique<TfrmConfiguracoes>(&Principal);
        } else if (Janela == QLatin1String("insumo")) {
            auto J = std::make_unique<TfrmDetalheInsumo>(nullptr);
            // Called through the concrete type, before the pointer becomes a plain QWidget, and
            // before ConferirJanela reads the size.
            J->CriarComponentes();
            W = std::move(J);
        } else if (Janela == QLatin1String("composicao")) {
            auto J = std::make_unique<TfrmDetalheComposicao>(nullptr);
            J->CriarComponentes();
            W = std::move(J);
        } else if (Janela == QLatin1String("comparacao")) {
            auto J = std::make_unique<TfrmComparacaoEstados>(nullptr, TItemComparado::Insumo, "00370", "SP",
                                                             "DESONERADO", "2024-03-01");
            J->CriarComponentes();
            W = std::move(J);
        } else if (Janela == QLatin1String("orcamento")) {
            auto J = std::make_unique<TfrmOrcamento>();
            J->CriarComponentes();
            W = std::move(J);
        } else if (Janela == QLatin1String("bdi")) {
            W = std::make_unique<TfrmCalculoBdi>();
        } else if (Janela == QLatin1String("curvaabc")) {
            TEntradaCurvaAbc E{"Escola", "SP", "DESONERADO", "2024-03-01", {}, {}};
            // The second entry leaves its last, optional value empty, so the window receives both
            // kinds. The same two entries serve as Servicos and Itens.
            E.Servicos = {{"87316", TTipoItemAbc::Composicao, "CONCRETO", "M3", 20000, 12000},
                          {"00123", TTipoItemAbc::Insumo, "CIMENTO", "SC", 10000, std::nullopt}};
            E.Itens = E.Servicos;
            auto J = std::make_unique<TfrmCurvaAbc>(nullptr, E);
            J->CriarComponentes();
            W = std::move(J);
        } else if (Janela == QLatin1String("reajuste") || Janela == QLatin1String("escolherbase")) {
            // One small budget serves both windows. Its single item, 87316, has a counterpart in
            // the price map given to TfrmReajuste, with 11000 there against 10000 here.
            TOrcamento O;
            O.Obra = "Escola";
            O.Base = {"SP", "DESONERADO", "2024-03-01"};
            O.Etapas = {
                {"Fundações",
                 {{"87316", TTipoItemOrcamento::Composicao, "CONCRETO", "M3", 20000, 10000, O.Base}}}};
            const TBasePreco Nova{"SP", "DESONERADO", "2024-06-01"};
            if (Janela == QLatin1String("escolherbase")) {
                W = std::make_unique<TfrmEscolherBase>(nullptr, O.Base,
                                                       std::vector<std::string>{"2024-06-01"});
            } else {
                auto J = std::make_unique<TfrmReajuste>(
                    nullptr, O, std::string(), Nova,
                    std::map<std::string, TPrecoLido>{{"C:87316", {true, 11000, "CONCRETO", "M3"}}},
                    std::map<std::string, std::string>{});
                J->CriarComponentes();
                W = std::move(J);
            }
        }
        // The "principal" row has no branch and leaves W null, which selects Principal itself. A
        // new row needs its own branch, or it would measure Principal again.
        const QStringList Problemas = W ? ConferirJanela(W.get()) : ConferirJanela(&Principal);
        // Problems are gathered for all sizes and tabs before the assertion, so a single run lists
        // everything wrong with a window.
        for (const QString& P : Problemas)
            qInfo("  %s", qPrintable(P));
        QVERIFY2(Problemas.isEmpty(), qPrintable(Problemas.join(QStringLiteral("\n"))));
    }
};

// Runs from the main() in TesteTextos.cpp, which has already created the QApplication that widgets
// need. The result of qExec is zero when everything passed.
int ExecutarTesteDisposicao(int argc, char** argv) {
    TesteDisposicao T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteDisposicao.moc"
