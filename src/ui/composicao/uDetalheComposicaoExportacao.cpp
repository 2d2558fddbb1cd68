// Janela da composição: as abas próprias da exportação e a cópia das grades.

#include "regras/uRegrasExportacao.h"
#include "ui/composicao/uDetalheComposicao.h"

void TfrmDetalheComposicao::LigarCopiaGrades() {
    // Os itens e a lista explodida também vão para o orçamento (Ctrl+B nas linhas selecionadas) e abrem a
    // linha como o duplo clique; o histórico não tem código.
    LigarCopia(
        grdItens, 1, [this] { return AbaComposicao(FResposta, FRegime, DataHoraAgora()); }, true,
        [this] { AbrirItem(grdItens); });
    LigarCopia(
        grdExplodida, 1,
        [this] { return AbaExplodida(FRespostaExplodida, FResposta, FRegimeExplodida, DataHoraAgora()); },
        true, [this] { AbrirItem(grdExplodida); });
    LigarCopia(grdHistorico, -1, [this] { return AbaDoHistorico(DataHoraAgora()); });
}

void TfrmDetalheComposicao::AbasProprias(TPastaTrabalho& Pasta, const TDataHora& Momento) const {
    Pasta.Abas.push_back(AbaComposicao(FResposta, FRegime, Momento));
    if (FExplodidaCarregada)
        Pasta.Abas.push_back(AbaExplodida(FRespostaExplodida, FResposta, FRegimeExplodida, Momento));
}
