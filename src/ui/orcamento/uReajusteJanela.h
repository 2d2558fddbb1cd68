#pragma once
// Reajuste: o orçamento numa outra base (mês, UF ou regime). A caixa que escolhe a base e a janela (não
// modal) que mostra, por item, os preços daqui e de lá, as diferenças e as marcas, os totais das duas
// bases, a variação geral e a de cada etapa; "Salvar como novo orçamento…" grava uma cópia na base nova
// (o original nunca muda).

#include "orcamento/uOrcamento.h"
#include "orcamento/uPrecificacao.h"
#include "orcamento/uReajuste.h"

#include <QDialog>
#include <map>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
struct TAba;
struct TPastaTrabalho;
struct TDocumentoImpressao;

// Escolha da base nova: estado, regime e mês (os meses da lista e o do orçamento), começando na atual.
class TfrmEscolherBase : public QDialog {
    Q_OBJECT
public:
    TfrmEscolherBase(QWidget* Pai, const TBasePreco& Atual, const std::vector<std::string>& Meses);
    TBasePreco Base() const;

    QComboBox* cbEstado = nullptr;
    QComboBox* cbRegime = nullptr;
    QComboBox* cbReferencia = nullptr;
    QLabel* lblAviso = nullptr;
    QPushButton* btnComparar = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    void BaseMudou();
    const TBasePreco FAtual;
};

class TfrmReajuste : public QDialog {
    Q_OBJECT
public:
    // Orcamento: o original (copiado: a janela nunca o muda); Precos e Falhas pela chave de ChavePreco.
    TfrmReajuste(QWidget* Pai, const TOrcamento& Orcamento, const std::string& ArquivoOrigem,
                 const TBasePreco& Nova, std::map<std::string, TPrecoLido> Precos,
                 std::map<std::string, std::string> Falhas);
    ~TfrmReajuste() override;

    void CriarComponentes();

    // Manipuladores.
    void btnSalvarNovoClick();
    void btnExportarClick();
    void btnImprimirClick();
    // Grava a cópia na base nova no arquivo dado; falso com a mensagem (o arquivo de origem é recusado).
    bool SalvarNovo(const std::string& Arquivo, std::string& Mensagem) const;

    TAba AbaItens() const;
    TPastaTrabalho PastaReajuste() const;
    TDocumentoImpressao DocumentoReajuste() const;
    const TReajuste& Reajuste() const { return FReajuste; }
    // Só a troca de mês mostra a variação por etapa.
    bool MostraEtapas() const;

    QFrame* pnlCabecalho = nullptr;
    QLabel* lblTitulo = nullptr;
    QLabel* lblBases = nullptr;
    QTableWidget* grdReajuste = nullptr;
    QLabel* lblTotais = nullptr;
    QLabel* lblEtapas = nullptr;
    QTableWidget* grdEtapas = nullptr;
    QFrame* pnlRodape = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnSalvarNovo = nullptr;
    QPushButton* btnExportar = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnFechar = nullptr;

private:
    const TOrcamento FOrcamento;
    const std::string FArquivoOrigem;
    const TBasePreco FNova;
    const std::map<std::string, TPrecoLido> FPrecos;
    const std::map<std::string, std::string> FFalhas;
    TReajuste FReajuste;
};
