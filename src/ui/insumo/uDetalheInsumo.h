#pragma once
// Janela de detalhe do insumo.

#include "regras/uRegrasDetalheCache.h"
#include "ui/comum/uMemo.h"
#include "ui/comum/uMolduraDetalhe.h"

#include <functional>
#include <string>

class QComboBox;
class QScrollArea;
class QTabWidget;

// Cria a janela, carrega o insumo (antes de mostrar), mostra modal e destrói ao fechar.
void AbrirDetalheInsumo(QWidget* Owner, const std::string& Codigo, const std::string& Estado,
                        const std::string& Regime, const std::string& DataReferencia);

class TfrmDetalheInsumo : public TfrmDetalhe {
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

    // Manipuladores.
    void FormResize();
    void pgDetalhesChange();
    void cbPeriodoChange();

    // Chamado dentro de cada espera por uma chamada ao serviço (testes: reentrância).
    std::function<void()> AoProcessarEventos;

    // Controles próprios (públicos: os testes os leem e acionam); os da moldura vêm de TfrmDetalhe.
    QFrame* pnlImagem = nullptr;
    QLabel* imgInsumo = nullptr;
    QLabel* lblImagem = nullptr;
    QLabel* lblTitulo = nullptr;
    TMemo* memNome = nullptr;
    QLabel* lblClassificacao = nullptr;
    QLabel* lblPreco = nullptr;
    QLabel* lblVariacaoMensal = nullptr;
    QLabel* lblOrigem = nullptr;
    QFrame* pnlConteudo = nullptr;
    QTabWidget* pgDetalhes = nullptr;
    QWidget* tabDescricao = nullptr;
    QLabel* lblDescricaoTitulo = nullptr;
    TMemo* memDescricao = nullptr;
    QWidget* tabHistorico = nullptr;
    QScrollArea* sbHistorico = nullptr;
    QFrame* pnlHistoricoTopo = nullptr;
    QLabel* lblHistorico = nullptr;
    QLabel* lblVariacaoPeriodo = nullptr;
    QComboBox* cbPeriodo = nullptr;
    QTableWidget* grdHistorico = nullptr;

protected:
    void resizeEvent(QResizeEvent* Evento) override;
    bool eventFilter(QObject* Objeto, QEvent* Evento) override;
    // "Insumo", com os valores da resposta.
    void AbasProprias(TPastaTrabalho& Pasta, const TDataHora& Momento) const override;
    // A foto, quando chegou.
    void CompletarDocumento(TDocumentoImpressao& Documento) const override;

private:
    QWidget* FConteudoHistorico = nullptr; // conteúdo rolável de sbHistorico
    // O histórico do período mostrado na abertura, pedido junto com o insumo e a foto: a primeira ativação
    // da aba usa esta resposta em vez de perguntar de novo.
    bool FTemHistoricoAdiantado = false;
    std::string FPeriodoAdiantado;
    TRespostaDetalhe FHistoricoAdiantado;

    // Mostra a foto a partir dos bytes; falso quando eles não se decodificam (fica o aviso).
    bool MostrarImagem(const std::string& Bytes);

    void LigarCopiaHistorico();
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
