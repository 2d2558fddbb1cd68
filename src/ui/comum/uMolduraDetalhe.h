#pragma once
// Moldura das duas janelas de detalhe (insumo e composição): o painel do cabeçalho, o rodapé com o status
// e os botões Fechar, Comparar estados..., Exportar... e Imprimir... (um só jeito de dispô-lo pela
// largura), o estado ocupado, as ligações de exportar (Ctrl+E), imprimir (Ctrl+P) e comparar (Ctrl+K) e a
// captura do gráfico para o papel. Cada janela acrescenta só o que é dela: os rótulos do cabeçalho, as
// abas, as abas próprias da exportação e o que vai a mais no papel.

#include "app/uDominio.h"
#include "app/uHistorico.h"
#include "regras/uRegrasComparacao.h"
#include "regras/uRegrasNavegacao.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uDialogos.h"

#include <QDialog>
#include <QString>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
class TGraficoHistorico;
struct TAba;
struct TDataHora;
struct TDocumentoImpressao;
struct TPastaTrabalho;

class TfrmDetalhe : public QDialog {
    Q_OBJECT
public:
    ~TfrmDetalhe() override;

    // Exporta ou imprime o que a janela carregou (sem carga: "Não há dados carregados para exportar.").
    void btnExportarClick();
    void btnImprimirClick();
    // Abre a comparação do item entre os estados, modal sobre esta; nada no meio de uma consulta.
    void btnCompararClick();
    // As abas próprias da janela e, quando carregado, o histórico, todas com o mesmo momento.
    TPastaTrabalho PastaExportacao() const;
    // As abas da pasta, com o gráfico do histórico carregado (e o que a janela acrescenta).
    TDocumentoImpressao DocumentoImpressao() const;
    // Uma consulta desta janela está em andamento: fechar, comparar e abrir itens não fazem nada.
    virtual bool Consultando() const;

    // Leitores para os testes.
    const std::string& Codigo() const { return FCodigo; }
    const std::string& Estado() const { return FEstado; }
    const std::string& Regime() const { return FRegime; }
    const std::string& DataReferencia() const { return FDataReferencia; }
    bool HistoricoCarregado() const { return FHistoricoCarregado; }
    bool CarregandoHistorico() const { return FCarregandoHistorico; }
    const std::vector<THistoricoPreco>& Historico() const { return FHistorico; }

    // Controles da moldura (públicos: os testes os leem e acionam).
    QFrame* pnlCabecalho = nullptr;
    TGraficoHistorico* pbGrafico = nullptr;
    QFrame* pnlRodape = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnComparar = nullptr;
    QPushButton* btnFechar = nullptr;
    QPushButton* btnExportar = nullptr;
    QPushButton* btnImprimir = nullptr;

public slots:
    // Esc, "Fechar" e a caixa de fechar esperam a consulta em andamento: o laço de eventos ainda está nela.
    void reject() override;

protected:
    TfrmDetalhe(QWidget* Owner, TItemComparado Item);

    // O painel do cabeçalho, com o fundo dos detalhes; a janela o posiciona e põe nele os seus rótulos.
    QFrame* CriarCabecalho();
    // O rodapé com o status (da largura desenhada LarguraStatus) e os quatro botões, já ligados; a janela
    // posiciona o painel, e DisporRodape arruma o conteúdo pela largura da janela.
    QFrame* CriarRodape(int LarguraStatus);
    void DisporRodape();
    // Enquanto vive, liga as marcas e deixa Fechar e Comparar desabilitados (a carga que prende a janela).
    [[nodiscard]] TGuardaOcupado OcuparRodape(std::initializer_list<bool*> Marcas = {});
    // Ctrl+C e o menu de contexto da grade, com a tabela montada na hora e o exportar e imprimir da janela;
    // ParaOrcamento: também "Adicionar ao orçamento" (Ctrl+B) com as linhas selecionadas; AbrirDetalhes:
    // também "Abrir detalhes". ColunaCodigo negativa: sem "Copiar código" (grade sem código).
    void LigarCopia(QTableWidget* Grade, int ColunaCodigo, std::function<TAba()> Montar,
                    bool ParaOrcamento = false, std::function<void()> AbrirDetalhes = {});
    // Ctrl+B fora das grades e o menu do cabeçalho: o próprio item da janela vai para o orçamento.
    void AdicionarItemAoOrcamento();
    // "Histórico de preços do insumo 00370" (ou "da composição"), do que a janela guarda.
    TAba AbaDoHistorico(const TDataHora& Momento) const;

    // As abas próprias, na ordem, antes do histórico.
    virtual void AbasProprias(TPastaTrabalho& Pasta, const TDataHora& Momento) const = 0;
    // O que vai a mais no papel (a foto do insumo); chamado antes de o gráfico entrar.
    virtual void CompletarDocumento(TDocumentoImpressao&) const {}

    const TItemComparado FItem;
    std::string FCodigo;
    std::string FEstado;
    std::string FRegime; // como veio do dono: passa adiante à comparação e às janelas dos itens
    std::string FDataReferencia;
    bool FHistoricoCarregado = false;
    bool FCarregandoHistorico = false;
    std::vector<THistoricoPreco> FHistorico;
    TJson FResposta; // a resposta principal como veio, para exportar os valores e não os textos das grades

private:
    int FLarguraStatus = 0;
};

// Cria a janela de detalhe, monta, carrega (antes de mostrar), mostra modal e destrói ao fechar. Uma falha
// inesperada na carga destrói a janela e aparece numa caixa, sem escapar para o laço de eventos.
template <typename TJanela, typename FCarregar> void AbrirDetalhe(QWidget* Owner, FCarregar Carregar) {
    std::unique_ptr<TJanela> Janela;
    try {
        Janela = std::make_unique<TJanela>(Owner);
        Janela->CriarComponentes();
        Carregar(*Janela);
    } catch (const std::exception& Erro) {
        Janela.reset();
        MostrarErro(Owner, QStringLiteral("Consulta"), QString::fromUtf8(Erro.what()));
        return;
    }
    // O código na barra de título; aberta de outra janela de detalhe, em cascata a partir dela.
    Janela->setWindowTitle(Qs(TituloComCodigo(Janela->windowTitle().toStdString(), Janela->Codigo())));
    PosicionarDetalhe(Janela.get(), Owner);
    Janela->exec();
}
