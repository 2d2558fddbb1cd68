// Janela do insumo: cópia da grade do histórico, exportação e impressão.

#include "regras/uRegrasExportacao.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uAtalhosTeclado.h"
#include "ui/comum/uAvisoSituacao.h"
#include "ui/comum/uCopiaGrade.h"
#include "ui/comum/uExportacaoJanela.h"
#include "ui/comum/uGraficoHistorico.h"
#include "ui/comum/uImpressao.h"
#include "ui/insumo/uDetalheInsumo.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>

void TfrmDetalheInsumo::LigarExportacao() {
    btnExportar = NovoBotao(pnlRodape, "btnExportar", QStringLiteral("Exportar..."), QRect(555, 8, 100, 30));
    btnImprimir = NovoBotao(pnlRodape, "btnImprimir", QStringLiteral("Imprimir..."), QRect(665, 8, 100, 30));
    for (QPushButton* B : {btnExportar, btnImprimir})
        B->setAutoDefault(false);
    AncorarADireita(btnExportar, 345);
    AncorarADireita(btnImprimir, 235);
    connect(btnExportar, &QPushButton::clicked, this, [this] { btnExportarClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    LigarAtalhosExportacao(
        this, [this] { btnExportarClick(); }, [this] { btnImprimirClick(); });
    // Cópias e exportações avisam no rodapé, até os botões de exportar.
    RegistrarAreaSituacao(lblStatus, [this] { return btnExportar->x() - 10 - lblStatus->x(); });
    LigarAjudaTeclado(this);

    TCopiaGrade Copia;
    // "Sem dados" na grade vazia não é ponto: FHistorico vazio dá só os títulos.
    Copia.MontarAba = [this](const std::vector<int>& Linhas) {
        return FiltrarLinhas(
            AbaHistorico(FHistorico, "Histórico de preços do insumo " + FCodigo, FEstado, DataHoraAgora()),
            Linhas);
    };
    Copia.Exportar = [this] { btnExportarClick(); };
    Copia.Imprimir = [this] { btnImprimirClick(); };
    LigarCopiaGrade(grdHistorico, std::move(Copia));
}

TPastaTrabalho TfrmDetalheInsumo::PastaExportacao() const {
    const TDataHora Agora = DataHoraAgora();
    TPastaTrabalho Pasta;
    Pasta.Abas.push_back(AbaInsumo(FResposta, FRegime, Agora));
    if (FHistoricoCarregado)
        Pasta.Abas.push_back(
            AbaHistorico(FHistorico, "Histórico de preços do insumo " + FCodigo, FEstado, Agora));
    return Pasta;
}

TDocumentoImpressao TfrmDetalheInsumo::DocumentoImpressao() const {
    const TPastaTrabalho Pasta = PastaExportacao();
    TDocumentoImpressao D = DocumentoDaPasta(QStringLiteral("Insumo ") + Qs(FCodigo), Pasta);
    // A foto só quando chegou (sem ela a janela mostra o aviso, que não vai ao papel).
    const QPixmap Foto = imgInsumo->pixmap();
    if (!Foto.isNull() && lblImagem->isHidden())
        D.Secoes.front().Figura = Foto.toImage();
    if (FHistoricoCarregado) {
        QImage Grafico(pbGrafico->size(), QImage::Format_ARGB32);
        Grafico.fill(Qt::white);
        pbGrafico->render(&Grafico);
        D.Secoes.back().Figura = Grafico;
    }
    return D;
}

void TfrmDetalheInsumo::btnExportarClick() {
    if (!FResposta.is_object()) {
        MostrarMensagemSemDados(this);
        return;
    }
    ExportarPara(this, Qs(NomeArquivoSeguro("insumo-" + FCodigo)), PastaExportacao(),
                 [this] { return DocumentoImpressao(); });
}

void TfrmDetalheInsumo::btnImprimirClick() {
    if (!FResposta.is_object()) {
        MostrarMensagemSemDados(this);
        return;
    }
    PreVisualizarDocumento(this, DocumentoImpressao());
}
