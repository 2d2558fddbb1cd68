#include "ui/inicio/uLogo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

QString CaminhoLogo() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("logo-tarvelindaro.png"));
}

bool CarregarLogo(QLabel* Imagem, const QString& Arquivo, bool Ampliar) {
    QImage Original;
    if (QFileInfo(Arquivo).isFile()) {
        QImageReader Leitor(Arquivo);
        Leitor.setAutoTransform(true);
        Original = Leitor.read();
    }
    if (Original.isNull()) {
        Imagem->clear();
        Imagem->hide();
        return false;
    }
    // Escala feita uma vez, já na densidade da tela, para não serrilhar em monitores de alta resolução.
    const qreal Densidade = Imagem->devicePixelRatioF();
    const QSize Area = Imagem->size();
    const bool Cabe = Original.width() <= Area.width() && Original.height() <= Area.height();
    // Sem ampliar, uma figura que já cabe fica no tamanho natural.
    const QSize Alvo =
        (Cabe && !Ampliar) ? Original.size() : Original.size().scaled(Area, Qt::KeepAspectRatio);
    QPixmap Ajustado = QPixmap::fromImage(
        Original.scaled(Alvo * Densidade, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    Ajustado.setDevicePixelRatio(Densidade);
    Imagem->setAlignment(Qt::AlignCenter);
    Imagem->setPixmap(Ajustado);
    Imagem->show();
    return true;
}
