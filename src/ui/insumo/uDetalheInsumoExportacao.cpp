// Janela do insumo: a aba própria da exportação, a foto no papel e a cópia da grade do histórico.

#include "regras/uRegrasExportacao.h"
#include "ui/comum/uImpressao.h"
#include "ui/insumo/uDetalheInsumo.h"

#include <QLabel>
#include <QPixmap>

void TfrmDetalheInsumo::LigarCopiaHistorico() {
    // "Sem dados" na grade vazia não é ponto: FHistorico vazio dá só os títulos. O histórico não tem código.
    LigarCopia(grdHistorico, -1, [this] { return AbaDoHistorico(DataHoraAgora()); });
}

void TfrmDetalheInsumo::AbasProprias(TPastaTrabalho& Pasta, const TDataHora& Momento) const {
    Pasta.Abas.push_back(AbaInsumo(FResposta, FRegime, Momento));
}

void TfrmDetalheInsumo::CompletarDocumento(TDocumentoImpressao& Documento) const {
    // A foto só quando chegou (sem ela a janela mostra o aviso, que não vai ao papel).
    const QPixmap Foto = imgInsumo->pixmap();
    if (!Foto.isNull() && lblImagem->isHidden() && !Documento.Secoes.empty())
        Documento.Secoes.front().Figura = Foto.toImage();
}
