#pragma once
// Janela do orçamento: cabeçalho (obra e base de preços), grade em árvore com etapas e itens, totais.
// Não modal; cada janela é um arquivo. Toda edição passa pela pilha de desfazer; os preços vêm do serviço
// na base do próprio orçamento, no máximo seis consultas em voo, com progresso e Cancelar.

#include "orcamento/uOrcamento.h"
#include "orcamento/uPrecificacao.h"
#include "regras/uRegrasBuscaEstados.h"
#include "ui/orcamento/uAdicionarOrcamento.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QUndoStack;
class QPrinter;
struct TDocumentoImpressao;
struct TAnaliticoComposicao;
struct TPastaTrabalho;
class TfrmReajuste;

// Consulta de um preço: a chave ("I:código" / "C:código") e a base; devolve como as operações da API.
using TConsultaPreco =
    std::function<bool(const std::string& Chave, const TBasePreco& Base, TJson& Json, std::string& Mensagem)>;
// A da API: ConsultarInsumo, ou ConsultarComposicao com "TODOS".
TConsultaPreco ConsultaPrecoDaApi();

class TfrmOrcamento : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmOrcamento(QWidget* Pai = nullptr);
    ~TfrmOrcamento() override;

    void CriarComponentes();
    // Troca o orçamento inteiro (arquivo aberto ou recuperado); limpa a pilha de desfazer.
    void CarregarOrcamento(const TOrcamento& Orcamento, const std::string& Arquivo);
    bool AbrirArquivo(const std::string& Arquivo);
    // Grava no arquivo dado (vazio: o atual; sem arquivo, pergunta). Falso quando não gravou.
    bool Salvar(const std::string& Arquivo = {});
    bool SalvarComo();
    // ComCurvaAbc: as abas da curva ABC de serviços e de insumos vão junto (as listas explodidas
    // consultadas como os preços); falso com "Exportação cancelada." quando cancelado, ou com o motivo
    // quando um valor não cabe na curva.
    bool Exportar(const std::string& Arquivo, std::string& Mensagem, bool ComCurvaAbc = false);
    // Pede o arquivo e exporta (Ctrl+E).
    void ExportarEscolhido();
    void Imprimir();
    // O sintético (A4 paisagem) e, quando dado, o analítico.
    TDocumentoImpressao
    DocumentoImpressao(const std::vector<TAnaliticoComposicao>* Analitico = nullptr) const;
    // Os itens de cada composição na base do orçamento; falso quando cancelado.
    bool ColherAnalitico(std::vector<TAnaliticoComposicao>& Analitico);

    // Itens novos na etapa atual, quantidade 1, e o preço deles na base do orçamento.
    void AdicionarItens(const std::vector<TItemParaOrcamento>& Itens);
    // Edição da quantidade de um item; falso com o motivo (nada muda).
    bool EditarQuantidade(std::size_t Etapa, std::size_t Item, const QString& Texto, QString& Motivo);
    void NovaEtapa(const QString& Nome = {});
    void RenomearEtapa(std::size_t Etapa, const QString& Nome);
    void RemoverSelecionado();
    void MoverSelecionado(int Delta);
    // Troca a base (UF, regime ou mês): pergunta e reprecifica tudo; cancelado, nada muda.
    void TrocarBase(const TBasePreco& Nova);
    void DefinirBdi(int64_t Bdi);
    void AbrirCalculoBdi();
    // A curva ABC do orçamento (serviços e insumos) numa janela própria.
    void MostrarCurvaAbc();
    // "Comparar com outra base…": pergunta a base e abre o reajuste; com a base dada, não pergunta. A janela
    // do reajuste (apagada ao fechar), ou nula quando cancelado ou sem itens.
    TfrmReajuste* CompararComOutraBase();
    TfrmReajuste* CompararComBase(const TBasePreco& Nova);

    // Leitores para os testes.
    const TOrcamento& Orcamento() const { return FOrcamento; }
    const std::string& Arquivo() const { return FArquivo; }
    bool Alterado() const;
    QUndoStack* Pilha() const { return FPilha; }
    std::string ArquivoRecuperacao() const { return FArquivoRecuperacao; }
    // Grava a cópia de recuperação agora (o temporizador faz isso a cada 60 s quando há alterações).
    void GravarRecuperacao();
    // Troca a consulta de preços (testes); sem ela, a da API.
    void DefinirConsulta(TConsultaPreco Consulta) { FConsulta = std::move(Consulta); }
    // Chamado a cada resposta de preço recebida (testes: cancelar no meio).
    std::function<void()> AoReceberPreco;
    // Cancela a precificação em curso (o botão Cancelar do progresso).
    void CancelarPrecificacao();

    // Controles.
    QFrame* pnlCabecalho = nullptr;
    QLineEdit* edObra = nullptr;
    QComboBox* cbEstado = nullptr;
    QComboBox* cbRegime = nullptr;
    QComboBox* cbReferencia = nullptr;
    QLineEdit* edBdi = nullptr;
    QPushButton* btnCalcularBdi = nullptr;
    QPushButton* btnNovaEtapa = nullptr;
    QPushButton* btnRenomearEtapa = nullptr;
    QPushButton* btnRemover = nullptr;
    QPushButton* btnSubir = nullptr;
    QPushButton* btnDescer = nullptr;
    QTreeWidget* grdOrcamento = nullptr;
    QFrame* pnlTotais = nullptr;
    QLabel* lblCustoDireto = nullptr;
    QLabel* lblValorBdi = nullptr;
    QLabel* lblTotal = nullptr;
    QLabel* lblSemPreco = nullptr;
    QLabel* lblStatus = nullptr;
    QFrame* pnlProgresso = nullptr;
    QLabel* lblProgresso = nullptr;
    QPushButton* btnCancelar = nullptr;

    // Aplica um orçamento novo pela pilha de desfazer (Texto: o nome da ação).
    void Aplicar(const TOrcamento& Novo, const QString& Texto);
    // Posição selecionada: etapa e item (item -1: a linha da etapa; etapa -1: nada).
    struct TPosicao {
        int Etapa = -1;
        int Item = -1;
    };
    TPosicao Selecionado() const;
    void Selecionar(TPosicao Posicao);
    // Só para o comando da pilha: põe o orçamento e redesenha, sem empilhar.
    void Restaurar(const TOrcamento& Orcamento, TPosicao Posicao);

protected:
    void closeEvent(QCloseEvent* Evento) override;
    void changeEvent(QEvent* Evento) override;

private:
    void CriarMenus();
    void CriarMenuAnalise();
    void InstalarEditorQuantidade();
    void PreencherGrade();
    void AtualizarTotais();
    void AtualizarTitulo();
    void MostrarBase();
    void CabecalhoEditado();
    // O que foi digitado na obra, no BDI ou num editor da grade e ainda não confirmado entra agora, como se o
    // usuário tivesse saído do campo: um atalho (Ctrl+S) não tira o foco.
    void ConfirmarEdicao();
    void BaseEscolhida();
    // Consulta os preços das chaves na base dada; falso quando cancelado (ou a sessão não voltou).
    // Um item que falhou fica sem preço, e a mensagem diz quantos.
    bool Precificar(const std::vector<std::string>& Chaves, const TBasePreco& Base,
                    std::map<std::string, TPrecoLido>& Precos);
    // As respostas de uma chave por consulta, seis em voo, com progresso, Cancelar e a sessão recuperada.
    // Sem Consulta, a dos preços (FConsulta); com ela, a dada (as listas explodidas da curva ABC).
    bool ConsultarEmLote(const std::vector<std::string>& Chaves, const TBasePreco& Base,
                         const QString& Rotulo, std::map<std::string, TJson>& Respostas,
                         std::map<std::string, std::string>& Falhas, TConsultaEstado Consulta = {});
    // As duas abas da curva ABC na base do orçamento; falso quando cancelado (Mensagem vazia) ou quando um
    // valor não cabe nos números da curva (Mensagem diz qual).
    bool ColherCurvaAbc(TPastaTrabalho& Pasta, std::string& Mensagem);
    std::function<void()> FReceber;
    // Itens pedidos enquanto outros ainda são precificados: entram logo depois, na ordem.
    std::vector<TItemParaOrcamento> FFilaAdicionar;
    // No fim de uma operação que consultou o serviço (adicionar, trocar a base, exportar, imprimir), os que
    // esperavam na fila entram.
    void AdicionarEnfileirados();
    bool PerguntarSalvar();
    std::string NomeMostrado() const;
    TBasePreco BaseDosControles() const;

    TOrcamento FOrcamento;
    std::vector<TLinhaSintetica> FMostradas; // os textos que a grade tem agora, linha a linha
    std::string FArquivo;
    std::string FArquivoRecuperacao;
    QUndoStack* FPilha = nullptr;
    QTimer* FTimerRecuperacao = nullptr;
    TConsultaPreco FConsulta;
    std::unique_ptr<TBuscaEstados> FBusca;
    bool FPreenchendo = false;
    bool FPrecificando = false;
    bool FFecharDepois = false; // pediram para fechar no meio de uma precificação
};
