// Janela da composição: cópia das grades, exportação das abas carregadas e impressão.

#include "regras/uRegrasExportacao.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uAtalhosTeclado.h"
#include "ui/comum/uAvisoSituacao.h"
#include "ui/comum/uCopiaGrade.h"
#include "ui/comum/uExportacaoJanela.h"
#include "ui/comum/uGraficoHistorico.h"
#include "ui/comum/uImpressao.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

// O gráfico como está na tela, para o papel.
QImage ImagemDoGrafico(QWidget* Grafico) {
    QImage Imagem(Grafico->size(), QImage::Format_ARGB32);
    Imagem.fill(Qt::white);
    Grafico->render(&Imagem);
    return Imagem;
}

} // namespace

void TfrmDetalheComposicao::LigarExportacao() {
    btnExportar =
        NovoBotao(pnlRodape, "btnExportar", QStringLiteral("Exportar..."), QRect(width() - 345, 8, 100, 30));
    btnImprimir =
        NovoBotao(pnlRodape, "btnImprimir", QStringLiteral("Imprimir..."), QRect(width() - 235, 8, 100, 30));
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

    const auto Ligar = [this](QTableWidget* Grade, int ColunaCodigo, std::function<TAba()> Montar) {
        TCopiaGrade Copia;
        Copia.MontarAba = [Montar = std::move(Montar)](const std::vector<int>& Linhas) {
            return FiltrarLinhas(Montar(), Linhas);
        };
        Copia.ColunaCodigo = ColunaCodigo;
        Copia.Exportar = [this] { btnExportarClick(); };
        Copia.Imprimir = [this] { btnImprimirClick(); };
        LigarCopiaGrade(Grade, std::move(Copia));
    };
    Ligar(grdItens, 1, [this] { return AbaComposicao(FResposta, FRegime, DataHoraAgora()); });
    Ligar(grdExplodida, 1,
          [this] { return AbaExplodida(FRespostaExplodida, FResposta, FRegimeExplodida, DataHoraAgora()); });
    Ligar(grdHistorico, 0, [this] {
        return AbaHistorico(FHistorico, "Histórico de preços da composição " + FCodigo, FEstado,
                            DataHoraAgora());
    });
}

TPastaTrabalho TfrmDetalheComposicao::PastaExportacao() const {
    const TDataHora Agora = DataHoraAgora();
    TPastaTrabalho Pasta;
    Pasta.Abas.push_back(AbaComposicao(FResposta, FRegime, Agora));
    if (FExplodidaCarregada)
        Pasta.Abas.push_back(AbaExplodida(FRespostaExplodida, FResposta, FRegimeExplodida, Agora));
    if (FHistoricoCarregado)
        Pasta.Abas.push_back(
            AbaHistorico(FHistorico, "Histórico de preços da composição " + FCodigo, FEstado, Agora));
    return Pasta;
}

TDocumentoImpressao TfrmDetalheComposicao::DocumentoImpressao() const {
    const TPastaTrabalho Pasta = PastaExportacao();
    TDocumentoImpressao D = DocumentoDaPasta(QStringLiteral("Composição ") + Qs(FCodigo), Pasta);
    if (FHistoricoCarregado && pbGrafico != nullptr)
        D.Secoes.back().Figura = ImagemDoGrafico(pbGrafico);
    return D;
}

void TfrmDetalheComposicao::btnExportarClick() {
    if (!FResposta.is_object()) {
        MostrarMensagemSemDados(this);
        return;
    }
    const TPastaTrabalho Pasta = PastaExportacao();
    ExportarPara(this, Qs(NomeArquivoSeguro("composicao-" + FCodigo)), Pasta,
                 [this] { return DocumentoImpressao(); });
}

void TfrmDetalheComposicao::btnImprimirClick() {
    if (!FResposta.is_object()) {
        MostrarMensagemSemDados(this);
        return;
    }
    PreVisualizarDocumento(this, DocumentoImpressao());
}
