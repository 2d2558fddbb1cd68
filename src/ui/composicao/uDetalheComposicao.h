#pragma once
// Janela de detalhe da composição.

#include "app/uHistorico.h"

#include <QDialog>
#include <string>
#include <vector>

class QWidget;
class QFrame;
class QLabel;
class QTabWidget;
class QTableWidget;
class QScrollArea;
class QComboBox;
class QPushButton;
class TGraficoHistorico;
struct TPastaTrabalho;
struct TDocumentoImpressao;

// Cria a janela, carrega a composição (antes de mostrar), mostra modal e destrói ao fechar.
void AbrirDetalheComposicao(QWidget* Owner, const std::string& Codigo, const std::string& Estado,
                            const std::string& Regime, const std::string& DataReferencia);

class TfrmDetalheComposicao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDetalheComposicao(QWidget* Owner);
    ~TfrmDetalheComposicao() override;

    // Monta todos os controles; chamado uma vez, antes da carga.
    void CriarComponentes();
    // Consulta a composição e preenche cabeçalho e itens.
    void CarregarComposicao(const std::string& Codigo, const std::string& Estado, const std::string& Regime,
                            const std::string& DataReferencia);
    void CarregarExplodida();
    void CarregarHistorico();
    void PreencherGradeHistorico();
    void AjustarLayoutHistorico();
    void AjustarColunasItens();
    void AjustarColunasExplodida();
    std::string PeriodoSelecionado() const;

    // Manipuladores.
    void FormResize();
    void pgDetalhesChange();
    void cbPeriodoChange();
    // Abre a comparação da composição entre os estados (também Ctrl+K).
    void btnCompararClick();
    // Exportar (Ctrl+E) as abas carregadas; imprimir (Ctrl+P) numa pré-visualização.
    void btnExportarClick();
    void btnImprimirClick();
    // "Composição" sempre; "Explodida" e "Histórico" quando carregados.
    TPastaTrabalho PastaExportacao() const;
    // Cabeçalho e itens, a explodida e o gráfico do histórico com a tabela, quando carregados.
    TDocumentoImpressao DocumentoImpressao() const;

    // Prepara fundo, cor e estilo da fonte de uma célula (Linha 0 = títulos) de grdItens ou grdExplodida.
    void GridPrepareCanvas(QTableWidget* Grid, int Coluna, int Linha);

    // Leitores para os testes.
    const std::string& Codigo() const { return FCodigo; }
    const std::string& Estado() const { return FEstado; }
    const std::string& RegimeExplodida() const { return FRegimeExplodida; }
    const std::string& DataReferencia() const { return FDataReferencia; }
    bool ExplodidaCarregada() const { return FExplodidaCarregada; }
    bool HistoricoCarregado() const { return FHistoricoCarregado; }
    const std::vector<THistoricoPreco>& Historico() const { return FHistorico; }

    // Controles (públicos: os testes os leem e acionam).
    QFrame* pnlCabecalho = nullptr;
    QLabel* lblTitulo = nullptr;
    QLabel* lblDescricao = nullptr;
    QLabel* lblClassificacao = nullptr;
    QLabel* lblPreco = nullptr;
    QLabel* lblDetalhes = nullptr;
    QTabWidget* pgDetalhes = nullptr;
    QWidget* tabComposicao = nullptr;
    QTableWidget* grdItens = nullptr;
    QWidget* tabExplodida = nullptr;
    QTableWidget* grdExplodida = nullptr;
    QWidget* tabHistorico = nullptr;
    QScrollArea* sbHistorico = nullptr;
    QFrame* pnlHistoricoTopo = nullptr;
    QLabel* lblHistorico = nullptr;
    QComboBox* cbPeriodo = nullptr;
    TGraficoHistorico* pbGrafico = nullptr;
    QTableWidget* grdHistorico = nullptr;
    QFrame* pnlRodape = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnComparar = nullptr;
    QPushButton* btnFechar = nullptr;
    QPushButton* btnExportar = nullptr;
    QPushButton* btnImprimir = nullptr;

    // Duplo clique ou Enter numa linha de grdItens ou grdExplodida: abre o insumo ou a sub-composição
    // (pelo tipo) na sua própria janela, modal sobre esta, com o mesmo estado, regime e referência.
    void AbrirItem(QTableWidget* Grid);
    const std::string& Regime() const { return FRegime; }
    // Uma consulta desta janela está em andamento (Esc e o duplo clique não fazem nada).
    bool Consultando() const;

public slots:
    void reject() override;

protected:
    // O redimensionamento da janela é o FormResize; o das grades e da caixa de rolagem (que numa aba
    // escondida só chega quando ela aparece) refaz as colunas daquela grade.
    void resizeEvent(QResizeEvent* Evento) override;
    bool eventFilter(QObject* Objeto, QEvent* Evento) override;

private:
    QTableWidget* CriarGradeItens(QWidget* Pai, const char* Nome);
    void AjustarColunasGrade(QTableWidget* Grid);
    void DefinirCelula(QTableWidget* Grid, int Coluna, int Linha, const std::string& Texto);
    void EstilizarGrade(QTableWidget* Grid);
    void ReposicionarAncoras();
    void LigarNavegacaoItens();
    void LigarExportacao();
    // Uma carga de cada; verdadeiro quando falhou porque o serviço recusou a sessão.
    bool CarregarComposicaoUmaVez(const std::string& Codigo, const std::string& Estado,
                                  const std::string& Regime, const std::string& DataReferencia);
    bool CarregarExplodidaUmaVez();
    bool CarregarHistoricoDoPeriodo(const std::string& Periodo);

    QWidget* FConteudoHistorico = nullptr; // área rolada dentro de sbHistorico
    std::string FCodigo;
    std::string FEstado;
    std::string FRegimeExplodida;
    std::string FRegime; // como veio do dono: passa adiante às janelas dos itens
    std::string FDataReferencia;
    bool FExplodidaCarregada = false;
    bool FCarregandoExplodida = false;
    bool FHistoricoCarregado = false;
    bool FCarregandoHistorico = false;
    std::vector<THistoricoPreco> FHistorico;
    // Respostas como vieram, para exportar os valores e não os textos formatados das grades.
    TJson FResposta;
    TJson FRespostaExplodida;
};
