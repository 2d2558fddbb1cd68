// Janela da composição: abrir os itens (insumo ou sub-composição) e ordenar as grades de itens e do
// histórico.
#include "api/uApiCliente.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/composicao/uDetalheComposicaoInterno.h"
#include "ui/comum/uOrdenacao.h"
#include "ui/insumo/uDetalheInsumo.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

using namespace DetalheComposicao;

namespace {

// Enter numa grade de itens abre a linha atual, como o duplo clique.
class TEnterAbreItem final : public QObject {
public:
    TEnterAbreItem(TfrmDetalheComposicao* Janela, QTableWidget* Grade)
        : QObject(Grade), FJanela(Janela), FGrade(Grade) {}

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override {
        if (Objeto == FGrade && Evento->type() == QEvent::KeyPress) {
            const auto* Tecla = static_cast<QKeyEvent*>(Evento);
            if (Tecla->key() == Qt::Key_Return || Tecla->key() == Qt::Key_Enter) {
                FJanela->AbrirItem(FGrade);
                return true;
            }
        }
        return QObject::eventFilter(Objeto, Evento);
    }

private:
    TfrmDetalheComposicao* FJanela;
    QTableWidget* FGrade;
};

} // namespace

void TfrmDetalheComposicao::LigarNavegacaoItens() {
    const std::vector<TTipoOrdenacao> Tipos = {
        TTipoOrdenacao::Texto,  TTipoOrdenacao::Texto,  TTipoOrdenacao::Texto, TTipoOrdenacao::Texto,
        TTipoOrdenacao::Numero, TTipoOrdenacao::Numero, TTipoOrdenacao::Numero};
    for (QTableWidget* Grade : {grdItens, grdExplodida}) {
        // As cores das linhas vão com a posição: refeitas depois de cada ordenação.
        InstalarOrdenacao(Grade, Tipos, [this, Grade] { EstilizarGrade(Grade); });
        connect(Grade, &QTableWidget::doubleClicked, this, [this, Grade] { AbrirItem(Grade); });
        Grade->installEventFilter(new TEnterAbreItem(this, Grade));
    }
    // O histórico como as outras grades: o mês pela data, os preços pelo valor.
    InstalarOrdenacao(grdHistorico, {TTipoOrdenacao::Mes, TTipoOrdenacao::Numero, TTipoOrdenacao::Numero});
}

bool TfrmDetalheComposicao::Consultando() const {
    return TfrmDetalhe::Consultando() || FCarregandoExplodida;
}

void TfrmDetalheComposicao::AbrirItem(QTableWidget* Grid) {
    if (Grid == nullptr || Consultando())
        return;
    const int Linha = Grid->currentRow();
    if (Linha < 0 || Linha >= Grid->rowCount())
        return;
    const QTableWidgetItem* Tipo = Grid->item(Linha, 0);
    const QTableWidgetItem* Codigo = Grid->item(Linha, 1);
    const std::string Cod = Codigo ? Aparar(Codigo->text().toStdString()) : std::string();
    if (Cod.empty())
        return;
    // A explodida só tem insumos; nos itens, o tipo da linha escolhe a janela.
    const bool Composicao = Tipo != nullptr && Tipo->text().trimmed().compare(QStringLiteral("COMPOSICAO"),
                                                                              Qt::CaseInsensitive) == 0;
    if (Composicao && Grid == grdItens)
        AbrirDetalheComposicao(this, Cod, FEstado, FRegime, FDataReferencia);
    else
        AbrirDetalheInsumo(this, Cod, FEstado, FRegime, FDataReferencia);
}
