#pragma once
// Janela de detalhe da composição.

#include "regras/uRegrasComposicao.h"
#include "regras/uRegrasDetalheCache.h"
#include "ui/comum/uMolduraDetalhe.h"

#include <string>
#include <vector>

class QComboBox;
class QScrollArea;
class QTabWidget;

// Cria a janela, carrega a composição (antes de mostrar), mostra modal e destrói ao fechar.
void AbrirDetalheComposicao(QWidget* Owner, const std::string& Codigo, const std::string& Estado,
                            const std::string& Regime, const std::string& DataReferencia);

class TfrmDetalheComposicao : public TfrmDetalhe {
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

    // Prepara fundo, cor e estilo da fonte de uma célula (Linha 0 = títulos) de grdItens ou grdExplodida.
    void GridPrepareCanvas(QTableWidget* Grid, int Coluna, int Linha);

    // Leitores para os testes.
    const std::string& RegimeExplodida() const { return FRegimeExplodida; }
    bool ExplodidaCarregada() const { return FExplodidaCarregada; }

    // Controles próprios (públicos: os testes os leem e acionam); os da moldura vêm de TfrmDetalhe.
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
    QTableWidget* grdHistorico = nullptr;

    // Duplo clique ou Enter numa linha de grdItens ou grdExplodida: abre o insumo ou a sub-composição
    // (pelo tipo) na sua própria janela, modal sobre esta, com o mesmo estado, regime e referência.
    void AbrirItem(QTableWidget* Grid);
    // Também a explodida em andamento (Esc, comparar e o duplo clique não fazem nada).
    bool Consultando() const override;

protected:
    // O redimensionamento da janela é o FormResize; o das grades e da caixa de rolagem (que numa aba
    // escondida só chega quando ela aparece) refaz as colunas daquela grade.
    void resizeEvent(QResizeEvent* Evento) override;
    bool eventFilter(QObject* Objeto, QEvent* Evento) override;
    // "Composição" sempre; "Explodida" quando carregada.
    void AbasProprias(TPastaTrabalho& Pasta, const TDataHora& Momento) const override;

private:
    QTableWidget* CriarGradeItens(QWidget* Pai, const char* Nome);
    void AjustarColunasGrade(QTableWidget* Grid);
    void DefinirCelula(QTableWidget* Grid, int Coluna, int Linha, const std::string& Texto);
    void EstilizarGrade(QTableWidget* Grid);
    // Troca todas as linhas da grade, cada célula já com texto, estilo e marca de origem.
    void PreencherGrade(QTableWidget* Grid, const std::vector<RegrasComposicao::TLinhaItens>& Linhas);
    void AjustarCabecalho();
    void LigarNavegacaoItens();
    void LigarCopiaGrades();
    // Uma carga de cada; verdadeiro quando falhou porque o serviço recusou a sessão.
    bool CarregarComposicaoUmaVez(const std::string& Codigo, const std::string& Estado,
                                  const std::string& Regime, const std::string& DataReferencia);
    bool CarregarExplodidaUmaVez();
    bool CarregarHistoricoDoPeriodo(const std::string& Periodo);

    QWidget* FConteudoHistorico = nullptr; // área rolada dentro de sbHistorico
    std::string FRegimeExplodida;
    bool FExplodidaCarregada = false;
    bool FCarregandoExplodida = false;
    // A explodida como veio, para exportar os valores e não os textos formatados da grade.
    TJson FRespostaExplodida;
    // A explodida e o histórico do período mostrado, pedidos junto com a composição: a primeira ativação de
    // cada aba usa a resposta que já chegou em vez de perguntar de novo.
    bool FTemExplodidaAdiantada = false;
    TRespostaDetalhe FExplodidaAdiantada;
    bool FTemHistoricoAdiantado = false;
    std::string FPeriodoAdiantado;
    TRespostaDetalhe FHistoricoAdiantado;
};
