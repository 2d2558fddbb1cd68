#include "ui/inicio/uInicio.h"

#include "cache/uCacheLocal.h"
#include "ui/comum/uFontes.h"
#include "ui/inicio/uLogin.h"
#include "ui/inicio/uSobre.h"
#include "ui/orcamento/uAdicionarOrcamento.h"
#include "ui/principal/uPrincipal.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <memory>

bool InstalarTraducaoQt(QCoreApplication& Aplicacao) {
    // O idioma é fixo: nem a linha de comando nem o ambiente do usuário o trocam.
    const QString Catalogo = QStringLiteral("qtbase_pt_BR.qm");
    const QStringList Pastas = {
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("languages")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
    };
    for (const QString& Pasta : Pastas) {
        auto* Tradutor = new QTranslator(&Aplicacao);
        if (Tradutor->load(QDir(Pasta).filePath(Catalogo))) {
            // Instalar avisa as janelas que já existem, que retraduzem seus textos.
            QCoreApplication::installTranslator(Tradutor);
            return true;
        }
        delete Tradutor;
    }
    return false;
}

namespace {

// O cache fecha sua conexão no fim, qualquer que seja o caminho de saída.
struct TFimDoCache {
    ~TFimDoCache() { FinalizarCache(); }
};

} // namespace

int ExecutarInicio(QApplication& Aplicacao) {
    InstalarTraducaoQt(Aplicacao);
    // Os tamanhos fixos foram desenhados para a Segoe UI: sem ela, a substituta de medidas parecidas.
    RegistrarFonteSubstituta();
    // A escala por DPI o Qt 6 já faz sempre: janelas, controles e fontes acompanham a tela.
    const TFimDoCache FimDoCache;

    int Resultado = QDialog::Rejected;
    {
        // Liberada assim que o laço modal termina, também se algo escapar dele.
        const auto frmLogin = std::make_unique<TfrmLogin>();
        Resultado = frmLogin->exec();
    }
    // Só um acesso bem-sucedido dá Accepted; fechar a janela encerra o programa sem mais nada.
    if (Resultado != QDialog::Accepted)
        return 0;

    auto frmPrincipal = std::make_unique<TfrmPrincipal>();
    // A principal é a dona: a Sobre se centra sobre ela e vive até o fim, oculta até ser pedida.
    frmSobre = new TfrmSobre(frmPrincipal.get());
    frmPrincipal->show();
    // Orçamentos deixados por uma sessão que não fechou são oferecidos de volta logo depois de abrir.
    QTimer::singleShot(0, frmPrincipal.get(),
                       [Principal = frmPrincipal.get()] { OferecerRecuperacao(Principal); });
    const int Saida = Aplicacao.exec();
    frmPrincipal.reset();
    return Saida;
}
