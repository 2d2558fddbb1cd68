#pragma once
// Janela de detalhe do insumo.

#include "app/uHistorico.h"

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QScrollArea;
class QComboBox;
class QTableWidget;
class QPushButton;
class TGraficoHistorico;
struct TPastaTrabalho;
struct TDocumentoImpressao;

// Cria a janela, carrega o insumo (antes de mostrar), mostra modal e destrói ao fechar.
void AbrirDetalheInsumo(QWidget* Owner, const std::string& Codigo, const std::string& Estado,
                        const std::string& Regime, const std::string& DataReferencia);

class TfrmDetalheInsumo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDetalheInsumo(QWidget* Owner);
    ~TfrmDetalheInsumo() override;

    // Monta a janela e todos os controles; chamado uma vez, antes da carga.
    void CriarComponentes();
    // Consulta o insumo e preenche cabeçalho, descrição e imagem; nunca lança por erro do serviço.
    void CarregarInsumo(const std::string& Codigo, const std::string& Estado, const std::string& Regime,
                        const std::string& DataReferencia);
    void CarregarImagem(const std::string& Codigo);

    // Aba do histórico.
    void CarregarHistorico();
    void AtualizarVariacaoPeriodo();
    void PreencherGradeHistorico();
    void AjustarLayoutHistorico();
    std::string PeriodoSelecionado() const;

    // Exportar (Ctrl+E) "Insumo" e, quando carregado, "Histórico"; imprimir (Ctrl+P) com a figura e o
    // gráfico.
    void btnExportarClick();
    void btnImprimirClick();
    TPastaTrabalho PastaExportacao() const;
    TDocumentoImpressao DocumentoImpressao() const;

    // Manipuladores.
    void FormResize();
    void pgDetalhesChange();
    void cbPeriodoChange();
    // Abre a comparação do insumo entre os estados (também Ctrl+K).
    void btnCompararClick();

    // Leitores para os testes.
    const std::string& Codigo() const { return FCodigo; }
    const std::string& Estado() const { return FEstado; }
    const std::string& Regime() const { return FRegime; }
    bool HistoricoCarregado() const { return FHistoricoCarregado; }
    bool CarregandoHistorico() const { return FCarregandoHistorico; }
    const std::vector<THistoricoPreco>& Historico() const { return FHistorico; }
    // Chamado dentro de cada espera por uma chamada ao serviço (testes: reentrância).
    std::function<void()> AoProcessarEventos;

    // Controles (públicos: os testes os leem e acionam).
    QFrame* pnlCabecalho = nullptr;
    QFrame* pnlImagem = nullptr;
    QLabel* imgInsumo = nullptr;
    QLabel* lblImagem = nullptr;
    QLabel* lblTitulo = nullptr;
    QPlainTextEdit* memNome = nullptr;
    QLabel* lblClassificacao = nullptr;
    QLabel* lblPreco = nullptr;
    QLabel* lblVariacaoMensal = nullptr;
    QLabel* lblOrigem = nullptr;
    QFrame* pnlConteudo = nullptr;
    QTabWidget* pgDetalhes = nullptr;
    QWidget* tabDescricao = nullptr;
    QLabel* lblDescricaoTitulo = nullptr;
    QPlainTextEdit* memDescricao = nullptr;
    QWidget* tabHistorico = nullptr;
    QScrollArea* sbHistorico = nullptr;
    QFrame* pnlHistoricoTopo = nullptr;
    QLabel* lblHistorico = nullptr;
    QLabel* lblVariacaoPeriodo = nullptr;
    QComboBox* cbPeriodo = nullptr;
    TGraficoHistorico* pbGrafico = nullptr;
    QTableWidget* grdHistorico = nullptr;
    QFrame* pnlRodape = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnComparar = nullptr;
    QPushButton* btnFechar = nullptr;
    QPushButton* btnExportar = nullptr;
    QPushButton* btnImprimir = nullptr;

protected:
    void resizeEvent(QResizeEvent* Evento) override;
    void closeEvent(QCloseEvent* Evento) override;
    bool eventFilter(QObject* Objeto, QEvent* Evento) override;

public slots:
    void reject() override;

private:
    std::string FCodigo;
    std::string FEstado;
    std::string FRegime;
    std::string FDataReferencia; // guardada para a comparação entre estados
    bool FHistoricoCarregado = false;
    bool FCarregandoHistorico = false;
    std::vector<THistoricoPreco> FHistorico;
    QWidget* FConteudoHistorico = nullptr; // conteúdo rolável de sbHistorico
    TJson FResposta;                       // a resposta do insumo como veio, para exportar os valores

    void LigarExportacao();
    // Deixa o gancho de testes para rodar dentro da próxima espera.
    void AgendarGancho();
    // Uma carga; verdadeiro quando falhou porque o serviço recusou a sessão.
    bool CarregarInsumoUmaVez(const std::string& Codigo, const std::string& Estado, const std::string& Regime,
                              const std::string& DataReferencia);
    bool CarregarHistoricoDoPeriodo(const std::string& Periodo);
    void AjustarCabecalho();
    void AjustarDescricao();
    void AjustarTopoHistorico();
};
