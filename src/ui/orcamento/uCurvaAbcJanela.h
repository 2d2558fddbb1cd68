#pragma once
// Curva ABC de um orçamento: janela com as abas "Serviços" e "Insumos", cada uma com a tabela da curva,
// o gráfico de Pareto e o resumo por classe; as faixas editáveis ficam nas preferências. A curva de
// serviços sai na hora; a de insumos espera as listas explodidas de cada composição (as guardadas
// primeiro, as outras do serviço em threads, no máximo seis ao mesmo tempo), com progresso e Cancelar.

#include "orcamento/uCurvaAbc.h"
#include "regras/uRegrasBuscaEstados.h"
#include "regras/uRegrasCurvaAbc.h"
#include "ui/comum/uBuscaJanela.h"

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCloseEvent;
class QDoubleSpinBox;
class QLabel;
class QFrame;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class TGraficoPareto;
struct TAba;
struct TPastaTrabalho;
struct TDocumentoImpressao;
struct TBlocoTitulo;

// O que a janela precisa do orçamento, em registros simples.
struct TEntradaCurvaAbc {
    std::string Obra;
    std::string Estado;     // UF da base do orçamento
    std::string Regime;     // código do regime
    std::string Referencia; // "aaaa-mm-01"
    // Itens com o preço unitário que o orçamento soma (com BDI): a curva de serviços.
    std::vector<TItemAbc> Servicos;
    // Os mesmos itens com o custo sem BDI (o preço da base): a curva de insumos.
    std::vector<TItemAbc> Itens;
};

// A lista explodida de uma composição na base dada (o regime vai como RegimeDaExplodida).
TConsultaEstado ConsultaExplodidaDaApi(const std::string& Estado, const std::string& Regime,
                                       const std::string& Referencia);
// As respostas guardadas no cache para a mesma base (as chaves de ChaveExplodida, dentro da validade das
// preferências) e a guarda de uma que chegou do serviço.
TListaGuardada ListaGuardadaDoCache(const std::string& Estado, const std::string& Regime,
                                    const std::string& Referencia);
void GuardarListaExplodida(const std::string& Codigo, const std::string& Estado, const std::string& Regime,
                           const std::string& Referencia, const TJson& Resposta);

// Composições cujas listas não vieram: código e mensagem.
using TFalhasListas = std::vector<std::pair<std::string, std::string>>;
// O aviso da aba de insumos, o mesmo na janela e na planilha do orçamento: as composições sem lista
// explodida (com a mensagem, quando falharam) e o regime desonerado no lugar do sem encargos. Vazio: nada
// a avisar.
std::string AvisoCurvaInsumos(const TCurvaAbc& Curva, const TFalhasListas& Falhas, const std::string& Regime);
// A aba de insumos da exportação, da janela e da planilha do orçamento: o regime das listas no bloco e o
// aviso numa linha dele.
TAba AbaInsumosComAviso(const TCurvaAbc& Curva, TBlocoTitulo Bloco, const TFalhasListas& Falhas,
                        const std::string& Regime);

// Cria a janela (não modal, apagada ao fechar), mostra e começa as consultas.
void AbrirCurvaAbc(QWidget* Owner, TEntradaCurvaAbc Entrada);

class TfrmCurvaAbc : public QDialog, private TJanelaDaBusca {
    Q_OBJECT
public:
    TfrmCurvaAbc(QWidget* Owner, TEntradaCurvaAbc Entrada);
    ~TfrmCurvaAbc() override;

    // Monta a janela e a curva de serviços; chamado uma vez.
    void CriarComponentes();
    // Começa as listas explodidas, uma vez. Sem Consulta, a da API; sem Guardada, o cache (e o que chegar
    // do serviço é guardado nele).
    void IniciarConsulta(TConsultaEstado Consulta = {}, TListaGuardada Guardada = {});

    // Manipuladores.
    void btnCancelarClick();
    void edFaixasChange();
    void btnExportarClick();
    void btnImprimirClick();

    // As duas abas como saem na planilha (a de insumos só com a curva pronta) e o documento impresso.
    TAba AbaServicos() const;
    std::optional<TAba> AbaInsumos() const;
    TPastaTrabalho PastaCurvaAbc() const;
    TDocumentoImpressao DocumentoCurvaAbc() const;

    // Leitores para os testes.
    const TCurvaAbc& CurvaServicos() const { return FCurvaServicos; }
    const std::optional<TCurvaAbc>& CurvaInsumos() const { return FCurvaInsumos; }
    const TFaixasAbc& Faixas() const { return FFaixas; }
    bool Consultando() const { return FBusca.Consultando(); }
    std::size_t Enviadas() const { return FBusca.Enviadas(); }
    // Chamado depois de cada resposta levada à janela (testes: cancelar no meio).
    std::function<void()> AoReceber;

    // Controles (públicos: os testes os leem e acionam).
    QFrame* pnlCabecalho = nullptr;
    QLabel* lblTitulo = nullptr;
    QLabel* lblDetalhes = nullptr;
    QLabel* lblFaixas = nullptr;
    QDoubleSpinBox* edFaixaA = nullptr;
    QDoubleSpinBox* edFaixaB = nullptr;
    QLabel* lblFaixaC = nullptr;
    QProgressBar* pbProgresso = nullptr;
    QPushButton* btnCancelar = nullptr;
    QTabWidget* pgAbas = nullptr;
    QSplitter* splServicos = nullptr;
    QTableWidget* grdServicos = nullptr;
    TGraficoPareto* pbParetoServicos = nullptr;
    QLabel* lblResumoServicos = nullptr;
    QSplitter* splInsumos = nullptr;
    QTableWidget* grdInsumos = nullptr;
    TGraficoPareto* pbParetoInsumos = nullptr;
    QLabel* lblAvisoInsumos = nullptr;
    QLabel* lblResumoInsumos = nullptr;
    QFrame* pnlRodape = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnExportar = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnFechar = nullptr;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override;
    void closeEvent(QCloseEvent* Evento) override;

private:
    TBlocoTitulo BlocoCurva(const std::string& Titulo) const;
    void MostrarServicos();
    void MostrarInsumos();
    void ReceberResposta(TRespostaEstado& R) override;
    void TerminarConsulta(bool Cancelada) override;
    std::vector<std::string> FaltamConsultar() const override;
    void AtualizarProgresso();
    // A última chamada em voo voltou depois do fechar: agora a janela fecha de vez.
    void ChamadasTerminaram();

    const TEntradaCurvaAbc FEntrada;
    TFaixasAbc FFaixas;
    TCurvaAbc FCurvaServicos;
    std::optional<TCurvaAbc> FCurvaInsumos;

    bool FGuardarNoCache = false;
    TBuscaJanela FBusca{this, *this};
    std::vector<std::string> FComposicoes; // todas as que a curva pede
    TListasExplodidas FListas;             // guardadas e chegadas
    TFalhasListas FFalhas;
    bool FIniciada = false;
    // As chamadas da consulta em voo e a marca de fechada, divididas com as threads (vivem mais que a
    // janela): fechar no meio esconde a janela, e ela só é destruída quando a última volta, sem a thread da
    // interface esperar por elas.
    struct TEmVoo {
        std::atomic<int> Chamadas{0};
        std::atomic<bool> Fechando{false};
    };
    const std::shared_ptr<TEmVoo> FEmVoo = std::make_shared<TEmVoo>();
    bool FEsperandoChamadas = false;
};
