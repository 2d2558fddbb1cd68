#pragma once
// Comparação de um insumo ou de uma composição entre os estados: janela de um uso, modal sobre a janela
// de detalhe, com a tabela dos estados, o gráfico de barras do regime escolhido e a linha de resumo.
// As consultas correm em threads enquanto a janela aparece; cada resposta entra na tabela ao chegar.

#include "regras/uRegrasBuscaEstados.h"
#include "regras/uRegrasComparacao.h"
#include "ui/comum/uBuscaJanela.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableWidget;
class TGraficoComparacao;
// A tabela da exportação (exportacao/uTabela.h) fica fora deste cabeçalho: o TTipoColuna de lá tem o
// mesmo nome do da ordenação das grades, que as janelas de detalhe incluem.
struct TAba;
struct TComparacaoMostrada;

// A chamada remota de uma UF com o resto fixo: ConsultarInsumo, ou ConsultarComposicao com "TODOS" (os
// três regimes numa resposta só).
TConsultaEstado ConsultaDaApi(TItemComparado Item, const std::string& Codigo, const std::string& DataRef);

// Cria a janela, começa as consultas, mostra modal sobre o dono e destrói ao fechar.
void AbrirComparacaoEstados(QWidget* Owner, TItemComparado Item, const std::string& Codigo,
                            const std::string& Estado, const std::string& Regime,
                            const std::string& DataReferencia);

class TfrmComparacaoEstados : public QDialog, private TJanelaDaBusca {
    Q_OBJECT
public:
    TfrmComparacaoEstados(QWidget* Owner, TItemComparado Item, const std::string& Codigo,
                          const std::string& Estado, const std::string& Regime,
                          const std::string& DataReferencia);
    ~TfrmComparacaoEstados() override;

    // Monta a janela e os controles; chamado uma vez, antes das consultas.
    void CriarComponentes();
    // Começa as consultas, uma vez. Sem Consulta, a da API (ConsultarInsumo ou ConsultarComposicao).
    void IniciarConsulta(TConsultaEstado Consulta = {});

    // Manipuladores.
    void btnCancelarClick();
    void cbRegimeChange();
    void grdComparacaoTituloClick(int Coluna);
    // Pede o arquivo e exporta; Exportar grava direto (XLSX, ou CSV quando o nome termina em .csv).
    void btnExportarClick();
    bool Exportar(const std::string& Arquivo, std::string& Mensagem) const;
    // A tabela como aparece (ordem, regime, bloco de título) no momento de agora; só as linhas dadas, ou
    // todas.
    TAba AbaMostrada(const std::vector<int>& LinhasDaTabela = {}) const;

    // Leitores para os testes.
    const std::vector<TLinhaComparacao>& Linhas() const { return FLinhas; }
    // Índices de Linhas() na ordem das linhas da tabela.
    const std::vector<std::size_t>& Ordem() const { return FOrdem; }
    bool Consultando() const { return FBusca.Consultando(); }
    int RegimeSelecionado() const;
    std::size_t Enviadas() const { return FBusca.Enviadas(); }
    // Chamado depois de cada resposta entrar na tabela (testes: cancelar no meio).
    std::function<void()> AoReceber;

    // Controles (públicos: os testes os leem e acionam).
    QFrame* pnlCabecalho = nullptr;
    QLabel* lblTitulo = nullptr;
    QLabel* lblDescricao = nullptr;
    QLabel* lblDetalhes = nullptr;
    QLabel* lblRegime = nullptr;
    QComboBox* cbRegime = nullptr;
    QProgressBar* pbProgresso = nullptr;
    QPushButton* btnCancelar = nullptr;
    QSplitter* splConteudo = nullptr;
    QTableWidget* grdComparacao = nullptr;
    TGraficoComparacao* pbGrafico = nullptr;
    QLabel* lblResumo = nullptr;
    QFrame* pnlRodape = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnExportar = nullptr;
    QPushButton* btnFechar = nullptr;

public slots:
    void reject() override;

private:
    void PreencherTabela();
    TComparacaoMostrada Mostrada() const;
    void AtualizarCabecalho(const TJson& Resposta);
    void ReceberResposta(TRespostaEstado& R) override;
    void TerminarConsulta(bool Cancelada) override;
    std::vector<std::string> FaltamConsultar() const override;

    const TItemComparado FItem;
    const std::string FCodigo;
    const std::string FEstado;
    const std::string FDataReferencia;
    std::string FNome;       // nome do item, da primeira resposta
    std::string FReferencia; // mês de referência da primeira resposta
    const int FRegimeInicial;
    const std::vector<std::string> FUFs;

    TBuscaJanela FBusca{this, *this};
    std::vector<TLinhaComparacao> FLinhas;
    std::vector<std::size_t> FOrdem;
    TColunaComparacao FColunaOrdem = TColunaComparacao::Desonerado;
    bool FCrescente = true;
    bool FCabecalhoPreenchido = false;
};
