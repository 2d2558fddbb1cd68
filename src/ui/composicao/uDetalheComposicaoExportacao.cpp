// Janela da composição: as abas próprias da exportação e a cópia das grades.

#include "regras/uRegrasExportacao.h"
#include "ui/composicao/uDetalheComposicao.h"

void TfrmDetalheComposicao::LigarCopiaGrades() {
    LigarCopia(grdItens, 1, [this] { return AbaComposicao(FResposta, FRegime, DataHoraAgora()); });
    LigarCopia(grdExplodida, 1, [this] {
        return AbaExplodida(FRespostaExplodida, FResposta, FRegimeExplodida, DataHoraAgora());
    });
    LigarCopia(grdHistorico, 0, [this] { return AbaDoHistorico(DataHoraAgora()); });
}

void TfrmDetalheComposicao::AbasProprias(TPastaTrabalho& Pasta, const TDataHora& Momento) const {
    Pasta.Abas.push_back(AbaComposicao(FResposta, FRegime, Momento));
    if (FExplodidaCarregada)
        Pasta.Abas.push_back(AbaExplodida(FRespostaExplodida, FResposta, FRegimeExplodida, Momento));
}
