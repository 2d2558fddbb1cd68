// Janela do orçamento: abrir, salvar, recentes, cópia de recuperação, planilha e impressão.
#include "ui/orcamento/uOrcamento.h"

#include "orcamento/uArquivoOrcamento.h"
#include "orcamento/uExportarOrcamento.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uEspera.h"
#include "ui/comum/uImpressao.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTreeWidget>
#include <QUndoStack>

namespace {

const QString FiltroOrcamento = QStringLiteral("Orçamentos (*.orcamento)");

void Lembrar(const std::string& Arquivo) {
    try {
        GravarOrcamentosRecentes(RecentesComNovo(LerOrcamentosRecentes(), Arquivo));
    } catch (const std::exception&) {
        // A lista de recentes é conveniência: uma falha ao gravá-la não desfaz o arquivo salvo.
    }
}

std::string RotuloEstado(const std::string& UF) {
    const int Posicao = PosicaoDaUF(RotulosEstados(), UF);
    return Posicao >= 0 ? RotulosEstados()[static_cast<std::size_t>(Posicao)] : UF;
}

// Onde começar as caixas de arquivo: a pasta do arquivo atual ou a do último recente.
QString PastaInicial(const std::string& Atual) {
    if (!Atual.empty())
        return QFileInfo(Qs(Atual)).absolutePath();
    const auto Recentes = LerOrcamentosRecentes();
    return Recentes.empty() ? QDir::homePath() : QFileInfo(Qs(Recentes.front())).absolutePath();
}

// O caminho de um arquivo para comparar com outro: o canônico quando existe, senão o absoluto limpo.
QString CaminhoComparavel(const std::string& Arquivo) {
    const QFileInfo Info(Qs(Arquivo));
    const QString Canonico = Info.canonicalFilePath();
    return Canonico.isEmpty() ? QDir::cleanPath(Info.absoluteFilePath()) : Canonico;
}

// A janela de orçamento (fora Exceto) que tem aberto o arquivo deste caminho comparável; nenhuma: nulo.
TfrmOrcamento* JanelaDoArquivo(const QString& Caminho, const TfrmOrcamento* Exceto = nullptr) {
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* Aberta = qobject_cast<TfrmOrcamento*>(W); Aberta != nullptr && Aberta != Exceto &&
                                                            !Aberta->Arquivo().empty() &&
                                                            CaminhoComparavel(Aberta->Arquivo()) == Caminho)
            return Aberta;
    return nullptr;
}

} // namespace

TfrmOrcamento* AbrirOrcamentoNoArquivo(const std::string& Arquivo) {
    // O mesmo arquivo em duas janelas seria salvo por cima um do outro: a que já o tem vem para a frente.
    const QString Canonico = QFileInfo(Qs(Arquivo)).canonicalFilePath();
    if (TfrmOrcamento* Aberta = Canonico.isEmpty() ? nullptr : JanelaDoArquivo(Canonico)) {
        Aberta->show();
        Aberta->raise();
        Aberta->activateWindow();
        return Aberta;
    }
    auto* Janela = new TfrmOrcamento();
    Janela->setAttribute(Qt::WA_DeleteOnClose);
    Janela->CriarComponentes();
    if (!Janela->AbrirArquivo(Arquivo)) {
        delete Janela;
        return nullptr;
    }
    Janela->show();
    return Janela;
}

TfrmOrcamento* AbrirOrcamentoEscolhido(QWidget* Pai) {
    const QString Caminho = Dialogos().EscolherArquivoAbrir(Pai, QStringLiteral("Abrir orçamento"),
                                                            PastaInicial({}), {FiltroOrcamento});
    if (Caminho.isEmpty())
        return nullptr;
    return AbrirOrcamentoNoArquivo(Caminho.toStdString());
}

void TfrmOrcamento::CarregarOrcamento(const TOrcamento& Orcamento, const std::string& Arquivo) {
    FOrcamento = Orcamento;
    FArquivo = Arquivo;
    FPilha->clear();
    MostrarBase();
    PreencherGrade();
    if (grdOrcamento->topLevelItemCount() > 0)
        Selecionar({0, -1});
    AtualizarTitulo();
}

bool TfrmOrcamento::AbrirArquivo(const std::string& Arquivo) {
    TOrcamento Lido;
    std::string Mensagem;
    if (!AbrirOrcamento(Arquivo, Lido, Mensagem)) {
        MostrarErro(this, QStringLiteral("Abrir orçamento"), Qs(Mensagem));
        return false;
    }
    CarregarOrcamento(Lido, Arquivo);
    Lembrar(Arquivo);
    lblStatus->setText(QStringLiteral("Orçamento aberto: ") + Qs(Arquivo));
    return true;
}

bool TfrmOrcamento::Salvar(const std::string& Arquivo) {
    ConfirmarEdicao();
    std::string Destino = Arquivo.empty() ? FArquivo : Arquivo;
    if (Destino.empty())
        return SalvarComo();
    // Duas janelas no mesmo arquivo gravariam uma por cima da outra (abrir já traz a que o tem).
    if (JanelaDoArquivo(CaminhoComparavel(Destino), this) != nullptr) {
        MostrarErro(this, QStringLiteral("Salvar orçamento"),
                    QStringLiteral("O orçamento \"%1\" já está aberto em outra janela.")
                        .arg(QFileInfo(Qs(Destino)).fileName()));
        return false;
    }
    std::string Mensagem;
    if (!SalvarOrcamento(FOrcamento, Destino, Mensagem)) {
        MostrarErro(this, QStringLiteral("Salvar orçamento"), Qs(Mensagem));
        return false;
    }
    FArquivo = Destino;
    FPilha->setClean();
    ApagarCopiaRecuperacao(FArquivoRecuperacao);
    Lembrar(Destino);
    AtualizarTitulo();
    lblStatus->setText(QStringLiteral("Orçamento salvo: ") + Qs(Destino));
    return true;
}

bool TfrmOrcamento::SalvarComo() {
    ConfirmarEdicao();
    const QString Sugestao =
        FArquivo.empty()
            ? QDir(PastaInicial({}))
                  .filePath((FOrcamento.Obra.empty() ? QStringLiteral("orçamento") : Qs(FOrcamento.Obra)) +
                            QStringLiteral(".orcamento"))
            : Qs(FArquivo);
    const QString Caminho = EscolherArquivoComExtensao(this, QStringLiteral("Salvar orçamento"), Sugestao,
                                                       FiltroOrcamento, QStringLiteral(".orcamento"));
    if (Caminho.isEmpty())
        return false;
    return Salvar(Caminho.toStdString());
}

void TfrmOrcamento::GravarRecuperacao() {
    if (FArquivoRecuperacao.empty())
        return;
    std::string Mensagem;
    // Uma falha aqui não interrompe o trabalho: a próxima volta do temporizador tenta de novo.
    if (!GravarCopiaRecuperacao(FArquivoRecuperacao, FOrcamento, FArquivo, Mensagem))
        lblStatus->setText(Qs(Mensagem));
}

void OferecerRecuperacao(QWidget* Pai) {
    for (const TCopiaRecuperacao& Copia : CopiasDeixadas(PastaRecuperacao())) {
        // Outra cópia do programa ainda trabalha nela: oferecê-la aqui duplicaria o orçamento.
        if (CopiaDeOutroProgramaAberto(Copia.Caminho))
            continue;
        const QString Nome =
            Copia.ArquivoOrigem.empty()
                ? (Copia.Orcamento.Obra.empty() ? QStringLiteral("Sem título") : Qs(Copia.Orcamento.Obra))
                : QFileInfo(Qs(Copia.ArquivoOrigem)).fileName();
        const int Resposta = PerguntarComBotoes(
            Pai,
            QStringLiteral("O orçamento \"%1\" tinha alterações não salvas quando o programa fechou. "
                           "Recuperar essas alterações?")
                .arg(Nome),
            {QStringLiteral("Recuperar"), QStringLiteral("Descartar"), QStringLiteral("Depois")});
        if (Resposta == 1)
            ApagarCopiaRecuperacao(Copia.Caminho);
        if (Resposta != 0)
            continue;
        auto* Janela = new TfrmOrcamento();
        Janela->setAttribute(Qt::WA_DeleteOnClose);
        Janela->CriarComponentes();
        Janela->CarregarOrcamento(Copia.Orcamento, Copia.ArquivoOrigem);
        // O recuperado ainda não está em arquivo: fica alterado até ser salvo.
        Janela->Pilha()->resetClean();
        Janela->GravarRecuperacao();
        ApagarCopiaRecuperacao(Copia.Caminho);
        Janela->show();
    }
}

bool TfrmOrcamento::ColherAnalitico(std::vector<TAnaliticoComposicao>& Analitico) {
    // O analítico vem da consulta da composição na base do orçamento, uma por código.
    std::vector<std::string> Chaves;
    const std::vector<std::string> Codigos = ComposicoesDoOrcamento(FOrcamento);
    for (const std::string& Codigo : Codigos)
        Chaves.push_back(ChavePreco(TTipoItemOrcamento::Composicao, Codigo));
    std::map<std::string, TJson> Respostas;
    std::map<std::string, std::string> Falhas;
    if (!ConsultarEmLote(Chaves, FOrcamento.Base, QStringLiteral("Consultando composições"), Respostas,
                         Falhas))
        return false;
    Analitico.clear();
    for (const std::string& Codigo : Codigos) {
        const auto It = Respostas.find(ChavePreco(TTipoItemOrcamento::Composicao, Codigo));
        if (It != Respostas.end()) {
            Analitico.push_back(AnaliticoDaResposta(Codigo, FOrcamento.Base.Regime, It->second));
            continue;
        }
        // Não veio: a composição aparece com o que o orçamento sabe dela, avisada como indisponível.
        TAnaliticoComposicao Faltou;
        Faltou.Codigo = Codigo;
        for (const auto& Etapa : FOrcamento.Etapas)
            for (const auto& Item : Etapa.Itens)
                if (Item.Tipo == TTipoItemOrcamento::Composicao && Item.Codigo == Codigo) {
                    Faltou.Descricao = Item.Descricao;
                    Faltou.Unidade = Item.Unidade;
                }
        Analitico.push_back(std::move(Faltou));
    }
    return true;
}

bool TfrmOrcamento::Exportar(const std::string& Arquivo, std::string& Mensagem, bool ComCurvaAbc) {
    ConfirmarEdicao();
    std::vector<TAnaliticoComposicao> Analitico;
    TPastaTrabalho Curva;
    bool Gravada = false;
    Mensagem.clear();
    if (!ColherAnalitico(Analitico) || (ComCurvaAbc && !ColherCurvaAbc(Curva, Mensagem))) {
        // Sem motivo da curva, foi o Cancelar.
        if (Mensagem.empty())
            Mensagem = "Exportação cancelada.";
    } else {
        const TCabecalhoPlanilha Cabecalho{
            RotuloEstado(FOrcamento.Base.Estado),
            RotulosRegimes()[static_cast<std::size_t>(PosicaoDoRegime(FOrcamento.Base.Regime))],
            DataHoraAgora()};
        const TCursorDeEspera Espera;
        Gravada = ExportarOrcamentoXlsx(FOrcamento, Cabecalho, Analitico, Arquivo, Mensagem, Curva);
    }
    // Os pedidos com Ctrl+B durante as consultas entram agora, fora da planilha já gravada.
    AdicionarEnfileirados();
    return Gravada;
}

void TfrmOrcamento::ExportarEscolhido() {
    const QString Filtro = QStringLiteral("Planilha do Excel (*.xlsx)");
    const QFileInfo Atual(Qs(FArquivo));
    const QString Base = FArquivo.empty() ? QDir(PastaInicial({})).filePath(QStringLiteral("orçamento"))
                                          : Atual.dir().filePath(Atual.completeBaseName());
    const QString Caminho =
        EscolherArquivoComExtensao(this, QStringLiteral("Exportar orçamento"), Base + QStringLiteral(".xlsx"),
                                   Filtro, QStringLiteral(".xlsx"));
    if (Caminho.isEmpty())
        return;
    // A curva ABC é opção: pede as listas explodidas de todas as composições.
    const bool ComCurvaAbc =
        Perguntar(this, QStringLiteral("Incluir na planilha as abas da curva ABC de serviços e de insumos?"));
    std::string Mensagem;
    if (!Exportar(Caminho.toStdString(), Mensagem, ComCurvaAbc)) {
        MostrarErro(this, QStringLiteral("Exportar"), Qs(Mensagem));
        return;
    }
    lblStatus->setText(QStringLiteral("Planilha gravada: ") + Caminho);
}

TDocumentoImpressao
TfrmOrcamento::DocumentoImpressao(const std::vector<TAnaliticoComposicao>* Analitico) const {
    TDocumentoImpressao Documento;
    Documento.Titulo = QStringLiteral("Orçamento sintético");
    Documento.Paisagem = true;
    const TCabecalhoPlanilha Cabecalho{
        RotuloEstado(FOrcamento.Base.Estado),
        RotulosRegimes()[static_cast<std::size_t>(PosicaoDoRegime(FOrcamento.Base.Regime))],
        {}};
    Documento.Secoes.push_back({AbaSintetica(FOrcamento, Cabecalho), {}, false});
    if (Analitico != nullptr)
        Documento.Secoes.push_back({AbaAnalitica(*Analitico), {}, false});
    return Documento;
}

void TfrmOrcamento::Imprimir() {
    ConfirmarEdicao();
    const int Escolha = PerguntarComBotoes(
        this, QStringLiteral("O que imprimir?"),
        {QStringLiteral("Sintético"), QStringLiteral("Sintético e analítico"), QStringLiteral("Cancelar")});
    if (Escolha < 0 || Escolha > 1)
        return;
    std::vector<TAnaliticoComposicao> Analitico;
    const bool Colhido = Escolha != 1 || ColherAnalitico(Analitico);
    if (Colhido)
        PreVisualizarDocumento(this, DocumentoImpressao(Escolha == 1 ? &Analitico : nullptr));
    // Os pedidos com Ctrl+B durante as consultas entram agora, fora do que foi impresso.
    AdicionarEnfileirados();
}
