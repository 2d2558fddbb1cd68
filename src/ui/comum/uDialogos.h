#pragma once
// Costura única de caixas de mensagem e do navegador: as janelas nunca chamam QMessageBox nem
// QDesktopServices diretamente; os testes instalam uma implementação roteirizada.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;
class QPrinter;
class QWidget;

// Simples: a caixa de aviso comum, sem ícone.
enum class TTipoMensagem { Simples, Erro, Aviso };

class IDialogos {
public:
    virtual ~IDialogos() = default;
    // Caixa simples com botão OK. Titulo vazio: o título padrão da aplicação.
    virtual void Mensagem(QWidget* Pai, TTipoMensagem Tipo, const QString& Titulo, const QString& Texto) = 0;
    // Pergunta Sim/Não; verdadeiro só com Sim. Aviso escolhe o ícone de advertência.
    virtual bool Confirmar(QWidget* Pai, const QString& Texto, bool Aviso) = 0;
    // Abre o endereço no navegador padrão; falso quando não foi possível.
    virtual bool AbrirEndereco(const QString& Endereco) = 0;
    // Caixa de salvar arquivo: começa em Sugestao (pasta e nome), com os filtros dados; devolve o caminho
    // escolhido (vazio: cancelado) e, em FiltroEscolhido, o filtro em uso. Sem implementação: cancela.
    virtual QString EscolherArquivoSalvar(QWidget* Pai, const QString& Titulo, const QString& Sugestao,
                                          const QStringList& Filtros, QString& FiltroEscolhido);
    // Abre um arquivo ou uma pasta local (o que o programa acabou de gravar) no programa padrão do
    // sistema; falso quando não foi possível. Sem implementação: não abre.
    virtual bool AbrirLocal(const QString& Caminho);
    // Pré-visualização de impressão modal; Desenhar pinta o documento na impressora que ela dá.
    virtual void PreVisualizarImpressao(QWidget* Pai, const std::function<void(QPrinter&)>& Desenhar);
    // Caixa de abrir arquivo existente, começando em Pasta; vazio: cancelado. Sem implementação: cancela.
    virtual QString EscolherArquivoAbrir(QWidget* Pai, const QString& Titulo, const QString& Pasta,
                                         const QStringList& Filtros);
    // Pergunta com os botões dados (o primeiro é o padrão, o último responde ao Esc); devolve a posição
    // do escolhido, ou -1 quando a caixa foi fechada. Sem implementação: -1.
    virtual int Escolher(QWidget* Pai, const QString& Texto, const QStringList& Botoes);
};

// A implementação em uso (QMessageBox/QDesktopServices quando nada foi instalado).
IDialogos& Dialogos();
// Troca a implementação (testes); nullptr volta à padrão.
void InstalarDialogos(std::unique_ptr<IDialogos> Implementacao);

// Uma caixa da costura aberta agora (uma caixa modal roda um laço de eventos próprio, em que eventos
// postados antes dela são entregues). Quem mostra uma caixa pela costura marca-a aberta enquanto vive.
class TCaixaAberta {
public:
    TCaixaAberta();
    ~TCaixaAberta();
    TCaixaAberta(const TCaixaAberta&) = delete;
    TCaixaAberta& operator=(const TCaixaAberta&) = delete;
};
// Roda Acao numa próxima volta do laço de eventos em que nenhuma caixa da costura esteja aberta: com uma
// aberta, só depois de fechada a última. Não roda se Contexto deixar de existir antes.
void DepoisDasCaixas(QObject* Contexto, std::function<void()> Acao);

// Atalhos (cada um marca a sua caixa aberta).
void MostrarMensagem(QWidget* Pai, const QString& Texto);
void MostrarErro(QWidget* Pai, const QString& Titulo, const QString& Texto);
void MostrarAviso(QWidget* Pai, const QString& Titulo, const QString& Texto);
bool Perguntar(QWidget* Pai, const QString& Texto, bool Aviso = false);
// Pergunta com botões próprios (ver IDialogos::Escolher), contada como caixa aberta.
int PerguntarComBotoes(QWidget* Pai, const QString& Texto, const QStringList& Botoes);
// Caixa de salvar com a extensão garantida: sem ela no nome escolhido, entra Extensao (".orcamento"). A
// caixa só perguntou pelo nome digitado; se o nome com a extensão já existe, pergunta se substitui. Vazio:
// cancelado (na caixa ou na pergunta).
QString EscolherArquivoComExtensao(QWidget* Pai, const QString& Titulo, const QString& Sugestao,
                                   const QString& Filtro, const QString& Extensao);
// Depois de a extensão entrar no nome que a caixa conferiu: verdadeiro quando nada muda, quando o nome final
// não existe ou quando o usuário aceita substituí-lo.
bool PodeGravarComExtensao(QWidget* Pai, const QString& Escolhido, const QString& Final);
// Só endereços http e https são abertos; qualquer outro esquema é recusado (falso).
bool AbrirNavegadorSeguro(const QString& Endereco);
