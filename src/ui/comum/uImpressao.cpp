#include "ui/comum/uImpressao.h"

#include "config/uPlataforma.h"
#include "regras/uRegrasExportacao.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uEspera.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextDocument>
#include <QUrl>
#include <exception>

namespace {

const QString NomeProduto = QStringLiteral("Tarvelindaro Consulta");

QString Escapar(const std::string& Texto) {
    return Qs(Texto).toHtmlEscaped();
}

bool ADireita(const TColuna& Coluna) {
    return Coluna.Tipo == TTipoColuna::Dinheiro || Coluna.Tipo == TTipoColuna::Percentual ||
           Coluna.Tipo == TTipoColuna::Coeficiente || Coluna.NumerosEmTexto;
}

QString NomeFigura(std::size_t Secao) {
    return QStringLiteral("figura-%1").arg(Secao);
}

QImage Logotipo() {
    QImage Logo(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("logo-tarvelindaro.png")));
    return Logo;
}

// Milímetros em pixels do dispositivo.
int Mm(double Milimetros, int Resolucao) {
    return static_cast<int>(Milimetros * Resolucao / 25.4);
}

} // namespace

QString HtmlDocumento(const TDocumentoImpressao& Documento) {
    QString H;
    H += QStringLiteral("<html><body>");
    for (std::size_t S = 0; S < Documento.Secoes.size(); ++S) {
        const TSecaoImpressao& Secao = Documento.Secoes[S];
        const TAba& Aba = Secao.Aba;
        if (S > 0)
            H += QStringLiteral("<p></p>");
        H += QStringLiteral("<h3>") + Escapar(Aba.Bloco.Titulo) + QStringLiteral("</h3>");
        H += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">");
        for (const TCampo& Campo : CamposDoBloco(Aba.Bloco)) {
            if (Campo.Rotulo == "Exportado em")
                continue; // a data de geração já vai no pé de toda página
            const TColuna Coluna{Campo.Rotulo, Campo.Tipo, Campo.Casas};
            H += QStringLiteral("<tr><td><b>") + Escapar(Campo.Rotulo) +
                 QStringLiteral(":</b>&nbsp;</td><td>") +
                 Escapar(TextoImpressoCelula(Coluna, Campo.Valor) +
                         (Campo.Complemento.empty() ? std::string() : " (" + Campo.Complemento + ")"))
                     .replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                 QStringLiteral("</td></tr>");
        }
        H += QStringLiteral("</table>");
        if (!Secao.Figura.isNull())
            H += QStringLiteral("<p><img src=\"") + NomeFigura(S) + QStringLiteral("\"></p>");
        if (Secao.SemTabela)
            continue;
        // Bordas separadas, sem "border-collapse": com ele o leiaute do Qt procura as vizinhas de cada
        // célula e uma consulta de milhares de linhas levava segundos a mais (e a grade saía quase branca).
        H += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\" "
                            "style=\"border-color: #b0a898;\"><thead><tr>");
        for (const TColuna& C : Aba.Colunas)
            H += QStringLiteral("<th bgcolor=\"#f3eee9\" align=\"left\">") + Escapar(C.Titulo) +
                 QStringLiteral("</th>");
        H += QStringLiteral("</tr></thead>");
        for (const auto& Linha : Aba.Linhas) {
            H += QStringLiteral("<tr>");
            for (std::size_t C = 0; C < Aba.Colunas.size(); ++C) {
                const TCelula Vazia;
                const TCelula& Celula = C < Linha.size() ? Linha[C] : Vazia;
                H += ADireita(Aba.Colunas[C]) ? QStringLiteral("<td align=\"right\">")
                                              : QStringLiteral("<td>");
                H += Escapar(TextoImpressoCelula(Aba.Colunas[C], Celula)) + QStringLiteral("</td>");
            }
            H += QStringLiteral("</tr>");
        }
        H += QStringLiteral("</table>");
    }
    H += QStringLiteral("</body></html>");
    return H;
}

int DesenharDocumento(QPagedPaintDevice& Dispositivo, const TDocumentoImpressao& Documento) {
    const TCursorDeEspera Espera;
    Dispositivo.setPageSize(QPageSize(QPageSize::A4));
    Dispositivo.setPageOrientation(Documento.Paisagem ? QPageLayout::Landscape : QPageLayout::Portrait);
    Dispositivo.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
    const int Resolucao = Dispositivo.logicalDpiX();
    const QRect Area = Dispositivo.pageLayout().paintRectPixels(Resolucao);
    const int Largura = Area.width();
    const int Topo = Mm(14, Resolucao);
    const int Pe = Mm(9, Resolucao);
    const int AlturaCorpo = std::max(1, Area.height() - Topo - Pe);

    QTextDocument Texto;
    Texto.documentLayout()->setPaintDevice(&Dispositivo);
    Texto.setDefaultFont(Fonte(9, TMedidaFonte::Pontos));
    Texto.setPageSize(QSizeF(Largura, AlturaCorpo));
    // Figuras como recursos próprios: o HTML não aponta para fora do documento.
    for (std::size_t S = 0; S < Documento.Secoes.size(); ++S) {
        const QImage& Figura = Documento.Secoes[S].Figura;
        if (Figura.isNull())
            continue;
        // A figura ocupa no papel a mesma fração da largura que ocupava na tela de 96 pontos por polegada.
        const double Escala = static_cast<double>(Resolucao) / 96.0;
        QImage Ajustada = Figura.scaledToWidth(std::min(Largura, static_cast<int>(Figura.width() * Escala)),
                                               Qt::SmoothTransformation);
        // O QTextDocument ainda multiplica a imagem pela razão entre o dispositivo e os 96 pontos da tela
        // (QTextImageHandler, pelo tamanho independente do dispositivo): com a razão dita na imagem, ela
        // fica com os pixels que já tem, sem sair da página.
        Ajustada.setDevicePixelRatio(Escala);
        Texto.addResource(QTextDocument::ImageResource, QUrl(NomeFigura(S)), Ajustada);
    }
    Texto.setHtml(HtmlDocumento(Documento));
    // Com o tamanho de página dado, o Qt repete as linhas de <thead> no alto de cada página da tabela.
    const int Paginas = std::max(1, Texto.pageCount());

    const TDataHora Momento = Documento.Geracao.Ano != 0 ? Documento.Geracao : DataHoraAgora();
    const QString Gerado = QStringLiteral("Gerado em ") + Qs(FormatarDataHora(Momento));
    const QImage Logo = Logotipo();

    QPainter P(&Dispositivo);
    for (int Pagina = 0; Pagina < Paginas; ++Pagina) {
        if (Pagina > 0)
            Dispositivo.newPage();
        // Cabeçalho: logotipo, nome do produto e o título do documento.
        int X = 0;
        if (!Logo.isNull()) {
            const int Lado = Mm(10, Resolucao);
            P.drawImage(QRect(0, 0, Lado, Lado),
                        Logo.scaled(Lado, Lado, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            X = Lado + Mm(3, Resolucao);
        }
        P.setFont(Fonte(12, TMedidaFonte::Pontos, {.Negrito = true}));
        P.setPen(QColor(68, 80, 82));
        P.drawText(QRect(X, 0, Largura - X, Mm(6, Resolucao)), Qt::AlignLeft | Qt::AlignVCenter, NomeProduto);
        P.setFont(Fonte(9, TMedidaFonte::Pontos));
        P.setPen(QColor(96, 96, 96));
        P.drawText(QRect(X, Mm(6, Resolucao), Largura - X, Mm(5, Resolucao)),
                   Qt::AlignLeft | Qt::AlignVCenter, Documento.Titulo);
        P.drawLine(0, Topo - Mm(2, Resolucao), Largura, Topo - Mm(2, Resolucao));

        // Corpo: a página certa do documento paginado.
        P.save();
        P.translate(0, Topo);
        P.setClipRect(QRect(0, 0, Largura, AlturaCorpo));
        P.translate(0, -Pagina * AlturaCorpo);
        QAbstractTextDocumentLayout::PaintContext Contexto;
        Contexto.clip = QRectF(0, Pagina * AlturaCorpo, Largura, AlturaCorpo);
        Contexto.palette.setColor(QPalette::Text, Qt::black);
        Texto.documentLayout()->draw(&P, Contexto);
        P.restore();

        // Pé: data de geração e o número da página.
        const int YPe = Area.height() - Pe + Mm(2, Resolucao);
        P.setPen(QColor(160, 160, 160));
        P.drawLine(0, YPe, Largura, YPe);
        P.setPen(QColor(96, 96, 96));
        P.setFont(Fonte(8, TMedidaFonte::Pontos));
        const QRect Faixa(0, YPe + Mm(1, Resolucao), Largura, Mm(5, Resolucao));
        P.drawText(Faixa, Qt::AlignLeft | Qt::AlignVCenter, Gerado + QStringLiteral(" - Fonte: SINAPI"));
        P.drawText(Faixa, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Página %1 de %2").arg(Pagina + 1).arg(Paginas));
    }
    P.end();
    return Paginas;
}

bool GravarPdf(const TDocumentoImpressao& Documento, const std::string& Arquivo, std::string& Mensagem) {
    QByteArray Bytes;
    {
        // O PDF inteiro em memória primeiro: no disco ele entra de uma vez, pela gravação segura.
        QBuffer Memoria(&Bytes);
        Memoria.open(QIODevice::WriteOnly);
        QPdfWriter Pdf(&Memoria);
        Pdf.setResolution(300);
        Pdf.setCreator(NomeProduto);
        Pdf.setTitle(Documento.Titulo);
        DesenharDocumento(Pdf, Documento);
    }
    try {
        GravarArquivoAtomico(CaminhoDeUtf8(Arquivo), Bytes.toStdString());
    } catch (const std::exception& Erro) {
        Mensagem = Erro.what();
        return false;
    }
    Mensagem.clear();
    return true;
}

void PreVisualizarDocumento(QWidget* Pai, const TDocumentoImpressao& Documento) {
    const TCaixaAberta Caixa;
    Dialogos().PreVisualizarImpressao(
        Pai, [&Documento](QPrinter& Impressora) { DesenharDocumento(Impressora, Documento); });
}
