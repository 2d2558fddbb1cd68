#pragma once
// Janela principal: filtros, pesquisa paginada de insumos e composições, comandos.

#include "app/uDominio.h"
#include "config/uConfiguracoes.h"
#include "regras/uRegrasPrincipal.h"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStyleOptionViewItem;
class QTabWidget;
class QTableWidget;
struct TAba;

class TfrmPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* Parent = nullptr);
    ~TfrmPrincipal() override;

    // ---- Controles ----
    QFrame* pnlCabecalho = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* lblNomeAplicativo = nullptr;
    QLabel* lblEmailUsuario = nullptr;
    QPushButton* btnConfiguracoes = nullptr;
    QPushButton* BitBtn1 = nullptr;

    QFrame* pnlFiltros = nullptr;
    QLabel* lblBasededados = nullptr;
    QComboBox* cbBasededados = nullptr;
    QLabel* lblReferencia = nullptr;
    QComboBox* cbReferencia = nullptr;
    QLabel* lblEstado = nullptr;
    QComboBox* cbEstado = nullptr;
    QLabel* lblRegime = nullptr;
    QComboBox* cbRegime = nullptr;

    QFrame* pnlRodape = nullptr;
    QLabel* lblVersao = nullptr;
    QLabel* lblStatusConexao = nullptr;

    QTabWidget* pgPrincipal = nullptr;
    QWidget* tabInsumos = nullptr;
    QWidget* tabComposicoes = nullptr;

    QFrame* Panel1 = nullptr;
    QLineEdit* edPesquisa = nullptr;
    QPushButton* btnPesquisar = nullptr;
    QPushButton* btnCarregarTodosInsumos = nullptr;
    QLabel* lblCacheInsumos = nullptr;
    QPushButton* btnAtualizar = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* btnAnterior = nullptr;
    QLabel* lblPaginacao = nullptr;
    QPushButton* btnProxima = nullptr;
    QComboBox* cbPaginaInsumos = nullptr;
    QFrame* Panel5 = nullptr;
    QLabel* Label1 = nullptr;
    QTableWidget* grdInsumos = nullptr;

    QFrame* Panel3 = nullptr;
    QLineEdit* edPesquisaComposicao = nullptr;
    QPushButton* btnPesquisarComposicao = nullptr;
    QPushButton* btnCarregarTodasComposicoes = nullptr;
    QLabel* lblCacheComposicoes = nullptr;
    QPushButton* btnAtualizarComposicoes = nullptr;
    QFrame* Panel4 = nullptr;
    QPushButton* btnAnteriorComposicoes = nullptr;
    QLabel* lblPaginacaoComposicoes = nullptr;
    QPushButton* btnProximaComposicoes = nullptr;
    QComboBox* cbPaginaComposicoes = nullptr;
    QFrame* Panel6 = nullptr;
    QLabel* Label2 = nullptr;
    QTableWidget* grdComposicoes = nullptr;

    // ---- Filtros e referências ----
    void CarregarEstados();
    std::string EstadoSelecionado() const;
    std::string RegimeSelecionado() const;
    std::string CampoPrecoRegime(const TJson& Linha) const;
    void CarregarReferencias();
    std::string DataReferenciaSelecionada() const;

    // ---- Pesquisa paginada ----
    void ConsultarPaginaInsumos();
    void ConsultarPaginaComposicoes();
    void AtualizarPaginacao();
    void AtualizarPaginacaoComposicoes();
    void ConfigurarGradeInsumos();
    void ConfigurarGradeComposicoes();

    // ---- Manipuladores ----
    void FormCreate();
    void FormResize();
    // Falso em PodeFechar mantém a janela aberta.
    void FormCloseQuery(bool& PodeFechar);
    // Preparo de cada célula antes de desenhar; Linha 0 é a linha de títulos.
    void GridPrepareCanvas(QTableWidget* Grade, int Coluna, int Linha, bool Selecionada,
                           QStyleOptionViewItem& Opcao) const;

    void btnPesquisarClick();
    void btnPesquisarComposicaoClick();
    void btnCarregarTodosInsumosClick();
    void btnCarregarTodasComposicoesClick();
    void btnAnteriorClick();
    void btnProximaClick();
    void btnAnteriorComposicoesClick();
    void btnProximaComposicoesClick();
    void btnAtualizarClick();
    void btnAtualizarComposicoesClick();
    void cbPaginaInsumosChange();
    void cbPaginaComposicoesChange();
    // Key = 13 (Enter) é engolido (vira 0) e dispara a pesquisa.
    void edPesquisaKeyPress(char& Key);
    void edPesquisaComposicaoKeyPress(char& Key);
    void cbEstadoChange();
    void cbRegimeChange();
    void cbReferenciaChange();

    void grdInsumosDblClick();
    // Ctrl+K: o item da linha atual da grade comparado entre os estados.
    void AbrirComparacao(TTipoCatalogo Tipo);
    // Ctrl+B: as linhas selecionadas da grade para o último orçamento ativo (ou um novo).
    void AdicionarAoOrcamento(TTipoCatalogo Tipo);
    // Ctrl+Shift+N e Ctrl+Shift+O: orçamento novo, ou aberto de um arquivo, com a base dos filtros.
    void NovoOrcamentoClick();
    void AbrirOrcamentoClick();
    void grdComposicoesDblClick();
    // Key = 13 (Enter) é engolido (vira 0) e abre o detalhe da linha atual.
    void grdInsumosKeyDown(int& Key);
    void grdComposicoesKeyDown(int& Key);
    void btnConfiguracoesClick();
    void BitBtn1Click();
    // Exportar (Ctrl+E) e imprimir (Ctrl+P) a consulta da aba mostrada.
    void btnExportarClick();
    void btnImprimirClick();
    // Chamado a cada página buscada para exportar, depois do processamento de eventos (testes: cancelar).
    std::function<void()> AoBuscarPaginaExportacao;

    // ---- Leitores para testes ----
    const ConsultaPagina& ConsultaInsumos() const { return FConsultaInsumos; }
    const ConsultaPagina& ConsultaComposicoes() const { return FConsultaComposicoes; }
    const TConfiguracoes& Config() const { return FConfig; }
    const std::vector<std::string>& Referencias() const { return FReferencias; }
    bool AplicandoConfiguracoes() const { return FAplicandoConfiguracoes; }
    bool ForcarOnline() const { return FForcarOnline; }
    bool CacheDisponivel() const { return FCacheDisponivel; }

protected:
    void resizeEvent(QResizeEvent* Evento) override;
    void closeEvent(QCloseEvent* Evento) override;
    bool eventFilter(QObject* Objeto, QEvent* Evento) override;

private:
    // Os controles de uma das duas abas: o mesmo algoritmo serve aos dois tipos.
    struct TControlesAba {
        QLineEdit* Pesquisa = nullptr;
        QPushButton* Pesquisar = nullptr;
        QPushButton* CarregarTodos = nullptr;
        QPushButton* Anterior = nullptr;
        QPushButton* Proxima = nullptr;
        QPushButton* Atualizar = nullptr;
        QComboBox* Paginas = nullptr;
        QLabel* Paginacao = nullptr;
        QLabel* Origem = nullptr;
        QTableWidget* Grade = nullptr;
    };

    void CriarComponentes();
    QWidget* CriarAba(TTipoCatalogo Tipo);
    void PosicionarAncorados();
    void AjustarRotuloOrigem(QLabel* Rotulo);
    void EsticarDescricao(QTableWidget* Grade);
    void DefinirStatusConexao(const QString& Texto);
    void SessaoRenovada();
    void CarregarLogo();
    void SelecionarEstado(const std::string& UF);
    void AplicarConfiguracoesNasListas();
    void MostrarAbaInicial();
    void LigarManipuladoresFinais();

    TControlesAba& Controles(TTipoCatalogo Tipo);
    ConsultaPagina& Consulta(TTipoCatalogo Tipo);
    void ConfigurarGrade(TTipoCatalogo Tipo);
    void ConsultarPagina(TTipoCatalogo Tipo);
    // Verdadeiro quando a página falhou porque o serviço recusou a sessão.
    bool ConsultarPaginaUmaVez(TTipoCatalogo Tipo);
    void AtualizarPaginacaoDe(TTipoCatalogo Tipo);
    void Pesquisar(TTipoCatalogo Tipo);
    void CarregarTodos(TTipoCatalogo Tipo);
    void PaginaAnterior(TTipoCatalogo Tipo);
    void PaginaSeguinte(TTipoCatalogo Tipo);
    void PaginaEscolhida(TTipoCatalogo Tipo);
    void Atualizar(TTipoCatalogo Tipo);
    void RefazerConsultasDefinidas();
    void AbrirDetalhe(TTipoCatalogo Tipo);

    // Exportação e impressão (uPrincipalExportacao.cpp).
    void LigarExportacao();
    TTipoCatalogo TipoMostrado() const;
    // A página mostrada em cada grade, como veio, e a consulta com que veio: uma pesquisa ou troca de página
    // que falhou já mudou a consulta da aba, mas a grade (e o que se exporta e se copia dela) continua a
    // anterior.
    struct TConsultaMostrada {
        TJson Pagina;
        ConsultaPagina Consulta;
        std::string DataReferencia;
        std::string Regime;
        int32_t Limite = 0;
    };
    TConsultaMostrada& ConsultaMostrada(TTipoCatalogo Tipo);
    TJson& PaginaMostrada(TTipoCatalogo Tipo) { return ConsultaMostrada(Tipo).Pagina; }
    TAba AbaDasLinhas(TTipoCatalogo Tipo, const std::vector<int>& Linhas);
    // Imprimir: as perguntas e o progresso falam de imprimir; o resto é o mesmo caminho da exportação.
    bool PaginasParaExportar(TTipoCatalogo Tipo, std::vector<TJson>& Paginas, bool& Todas,
                             bool Imprimir = false);
    TAba AbaDasPaginas(TTipoCatalogo Tipo, const std::vector<TJson>& Paginas, bool Todas);
    void ExportarConsulta(TTipoCatalogo Tipo);
    void ImprimirConsulta(TTipoCatalogo Tipo);

    TControlesAba FInsumos;
    TControlesAba FComposicoes;
    ConsultaPagina FConsultaInsumos;
    ConsultaPagina FConsultaComposicoes;
    TConfiguracoes FConfig;
    std::vector<std::string> FReferencias;
    bool FForcarOnline = false;
    bool FAplicandoConfiguracoes = false;
    bool FCacheDisponivel = false;
    TConsultaMostrada FMostradaInsumos;
    TConsultaMostrada FMostradaComposicoes;
};
