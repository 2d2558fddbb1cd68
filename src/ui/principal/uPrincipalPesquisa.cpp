// Janela principal: pesquisa paginada de insumos e composições (um algoritmo para os dois tipos).
#include "ui/principal/uPrincipal.h"

#include "api/uApiCliente.h"
#include "regras/uRegrasCache.h"
#include "regras/uRegrasNavegacao.h"
#include "regras/uRegrasPagina.h"
#include "ui/comum/uAparencia.h"
#include "ui/comum/uCopiaGrade.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uOrdenacao.h"
#include "ui/comum/uSessaoExpirada.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <initializer_list>
#include <optional>

namespace {

const char* MensagemDadosInvalidos(TTipoCatalogo Tipo) {
    return Tipo == TTipoCatalogo::Insumos ? "A resposta da API não contém uma lista válida de insumos."
                                          : "A resposta da API não contém uma lista válida de composições.";
}

const char* MensagemNadaParaAtualizar(TTipoCatalogo Tipo) {
    return Tipo == TTipoCatalogo::Insumos ? "Não há uma consulta de insumos para atualizar."
                                          : "Não há uma consulta de composições para atualizar.";
}

} // namespace

void TfrmPrincipal::ConfigurarGradeInsumos() {
    ConfigurarGrade(TTipoCatalogo::Insumos);
}

void TfrmPrincipal::ConfigurarGradeComposicoes() {
    ConfigurarGrade(TTipoCatalogo::Composicoes);
}

void TfrmPrincipal::ConfigurarGrade(TTipoCatalogo Tipo) {
    QTableWidget* Grade = Controles(Tipo).Grade;
    const auto& Titulos = TitulosColunas(Tipo);
    const auto& Larguras = LargurasColunas(Tipo);
    Grade->setColumnCount(static_cast<int>(Titulos.size()));
    Grade->setRowCount(0);
    QStringList Textos;
    for (const auto& T : Titulos)
        Textos << QString::fromStdString(T);
    Grade->setHorizontalHeaderLabels(Textos);
    for (std::size_t C = 0; C < Larguras.size(); ++C)
        Grade->setColumnWidth(static_cast<int>(C), Larguras[C]);
    Grade->verticalHeader()->hide();
    Grade->verticalHeader()->setDefaultSectionSize(28);
    Grade->horizontalHeader()->setFixedHeight(28);
    Grade->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grade->horizontalHeader()->setStretchLastSection(false);
    Grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grade->setSelectionMode(QAbstractItemView::SingleSelection);
    Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grade->setShowGrid(true);
    Grade->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    Grade->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    Grade->setWordWrap(false);
    // Preço (e M.O.) pelo valor, referência pelo mês, o resto pela colação portuguesa.
    std::vector<TTipoOrdenacao> Tipos(Titulos.size(), TTipoOrdenacao::Texto);
    Tipos[ColunaPreco] = TTipoOrdenacao::Numero;
    if (Tipo == TTipoCatalogo::Composicoes)
        Tipos[5] = TTipoOrdenacao::Numero;
    Tipos[static_cast<std::size_t>(ColunaReferencia(Tipo))] = TTipoOrdenacao::Mes;
    InstalarOrdenacao(Grade, std::move(Tipos));
}

void TfrmPrincipal::ConsultarPaginaInsumos() {
    ConsultarPagina(TTipoCatalogo::Insumos);
}

void TfrmPrincipal::ConsultarPaginaComposicoes() {
    ConsultarPagina(TTipoCatalogo::Composicoes);
}

void TfrmPrincipal::ConsultarPagina(TTipoCatalogo Tipo) {
    // Uma página recusada por sessão expirada é pedida de novo depois de um acesso novo.
    while (ConsultarPaginaUmaVez(Tipo) && RecuperarSessao(this)) {
    }
}

bool TfrmPrincipal::ConsultarPaginaUmaVez(TTipoCatalogo Tipo) {
    auto& C = Controles(Tipo);
    auto& Q = Consulta(Tipo);

    // Anterior e Próxima voltam pela paginação da página nova; numa falha ficam desligados. O botão e a
    // paginação só mudam quando a página vai mesmo ao serviço (toda falha passa por ele) ou quando uma
    // mensagem vai aparecer: vinda do cache sem erro, nenhuma pintura os veria.
    std::optional<TGuardaOcupado> Ocupado;
    const auto Ocupar = [&C, &Ocupado] {
        if (Ocupado)
            return;
        Ocupado.emplace(std::initializer_list<bool*>{}, std::initializer_list<QWidget*>{C.Pesquisar},
                        [&C] { C.Pesquisar->setText(QStringLiteral("Pesquisar")); });
        C.Anterior->setEnabled(false);
        C.Proxima->setEnabled(false);
        C.Pesquisar->setText(QStringLiteral("Pesquisando..."));
    };

    // A chamada ao serviço de cada aba (a de insumos vai sem o detalhe), na espera da janela: o cache
    // e as preferências ficam nesta thread, só a chamada remota vai para a de trabalho.
    bool SessaoRecusada = false;
    bool SemConexao = false;
    const TConsultaRemota Remota = [this, Tipo, &SessaoRecusada, &SemConexao, &Ocupar](
                                       const std::string& Termo, const std::string& Estado,
                                       const std::string& Regime, const std::string& DataRef, int32_t Pagina,
                                       int32_t Limite, TJson& Json, std::string& Mensagem) {
        Ocupar();
        // Os filtros vão por cópia: a thread de trabalho não lê nada que a da interface possa mudar.
        return EsperarServico(this, SessaoRecusada, SemConexao, [=, &Json, &Mensagem] {
            return Tipo == TTipoCatalogo::Insumos
                       ? ConsultarInsumos(Termo, Estado, Regime, DataRef, Pagina, Limite, Json, Mensagem,
                                          false)
                       : ConsultarComposicoes(Termo, Estado, Regime, DataRef, Pagina, Limite, Json, Mensagem);
        });
    };
    TResultadoPagina Pagina;
    if (!ObterPagina(Tipo, Q, DataReferenciaSelecionada(), FConfig.ResultadosPorPagina, FForcarOnline, Remota,
                     Pagina, [&SemConexao] { return SemConexao; })) {
        C.Origem->setText(QStringLiteral("Falha na consulta à API"));
        AjustarRotuloOrigem(C.Origem);
        MostrarMensagem(this, QString::fromStdString(Pagina.Mensagem));
        return SessaoRecusada;
    }
    const TJson& Resposta = Pagina.Resposta;

    const QString Origem = Pagina.Origem == TOrigemPagina::Cache ? QStringLiteral("Origem: cache local")
                           : Pagina.Origem == TOrigemPagina::CacheSemConexao
                               ? QString::fromStdString(TextoSemConexao(Pagina.GuardadaEm))
                               : QStringLiteral("Origem: API (consulta online)");
    // Medir o texto custa mais que a própria leitura do cache: só reposiciona quando ele muda.
    if (C.Origem->text() != Origem) {
        C.Origem->setText(Origem);
        AjustarRotuloOrigem(C.Origem);
    }

    LerTotaisResposta(Resposta, Q);

    const TJson* Dados = MembroArrayJSON(Resposta, "dados");
    if (Dados == nullptr) {
        // Vinda do cache, nada foi desligado ainda: a caixa da mensagem mostraria a janela como se nada
        // estivesse em curso.
        Ocupar();
        MostrarMensagem(this, QString::fromUtf8(MensagemDadosInvalidos(Tipo)));
        return false;
    }

    const std::string Regime = RegimeSelecionado();
    QTableWidget* Grade = C.Grade;
    Grade->clearContents();
    Grade->setRowCount(static_cast<int>(Dados->size()));
    int Linha = 0;
    {
        const TGradeCalada Calada(Grade);
        for (const auto& Elemento : *Dados) {
            const auto Textos = TextosLinha(Tipo, Elemento, Regime);
            for (std::size_t Coluna = 0; Coluna < Textos.size(); ++Coluna) {
                auto* Item = new QTableWidgetItem(QString::fromStdString(Textos[Coluna]));
                Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                if (Coluna == 0)
                    MarcarOrigem(Item, Linha);
                Grade->setItem(Linha, static_cast<int>(Coluna), Item);
            }
            ++Linha;
        }
    }
    RestaurarOrdemServico(Grade);
    ConsultaMostrada(Tipo) = {std::move(Pagina.Resposta), Q, DataReferenciaSelecionada(), Regime,
                              FConfig.ResultadosPorPagina};

    AtualizarPaginacaoDe(Tipo);
    return false;
}

void TfrmPrincipal::AtualizarPaginacao() {
    AtualizarPaginacaoDe(TTipoCatalogo::Insumos);
}

void TfrmPrincipal::AtualizarPaginacaoComposicoes() {
    AtualizarPaginacaoDe(TTipoCatalogo::Composicoes);
}

void TfrmPrincipal::AtualizarPaginacaoDe(TTipoCatalogo Tipo) {
    auto& C = Controles(Tipo);
    auto& Q = Consulta(Tipo);
    const TEstadoPaginacao E = CalcularPaginacao(Q);

    {
        const TGuardaOcupado Preenchendo({&Q.PreenchendoPaginas}, {});
        // A lista só tem "1" a N: com o mesmo N ela já está certa e não precisa ser refeita.
        const auto Total = static_cast<int>(E.Paginas.size());
        const bool Igual = C.Paginas->count() == Total &&
                           (Total == 0 || C.Paginas->itemText(Total - 1).toStdString() == E.Paginas.back());
        if (!Igual) {
            C.Paginas->clear();
            QStringList Paginas;
            Paginas.reserve(static_cast<qsizetype>(Total));
            for (const auto& P : E.Paginas)
                Paginas << QString::fromStdString(P);
            C.Paginas->addItems(Paginas);
        }
        C.Paginas->setCurrentIndex(E.Selecionada);
        C.Paginas->setEnabled(E.ListaHabilitada);
    }

    C.Paginacao->setText(QString::fromStdString(E.Rotulo));
    C.Anterior->setEnabled(E.AnteriorHabilitado);
    C.Proxima->setEnabled(E.ProximaHabilitado);
}

// ---- Pesquisa, carregar todos ----

void TfrmPrincipal::Pesquisar(TTipoCatalogo Tipo) {
    auto& C = Controles(Tipo);
    const std::string Texto = Aparar(C.Pesquisa->text().toStdString());
    if (Texto.empty()) {
        MostrarMensagem(this, QStringLiteral("Informe um código ou descrição para pesquisar."));
        C.Pesquisa->setFocus();
        return;
    }
    const std::string UF = EstadoSelecionado();
    if (Tipo == TTipoCatalogo::Composicoes && UF == "BR") {
        MostrarMensagem(
            this, QStringLiteral(
                      "Média nacional não disponível para composições. Por favor, selecione um estado."));
        cbEstado->setFocus();
        return;
    }
    auto& Q = Consulta(Tipo);
    Q.Texto = Texto;
    Q.UF = UF;
    Q.Regime = RegimeTodos;
    Q.Definida = true;
    Q.Pagina = 1;
    ConsultarPagina(Tipo);
}

void TfrmPrincipal::CarregarTodos(TTipoCatalogo Tipo) {
    const std::string UF = EstadoSelecionado();
    if (Tipo == TTipoCatalogo::Composicoes && UF == "BR") {
        MostrarMensagem(this,
                        QStringLiteral("Para carregar as composições, é necessário selecionar um estado."));
        cbEstado->setFocus();
        return;
    }
    Controles(Tipo).Pesquisa->clear();
    auto& Q = Consulta(Tipo);
    Q.Texto.clear();
    Q.UF = UF;
    Q.Regime = RegimeTodos;
    Q.Pagina = 1;
    Q.Definida = true;
    ConsultarPagina(Tipo);
}

void TfrmPrincipal::btnPesquisarClick() {
    Pesquisar(TTipoCatalogo::Insumos);
}

void TfrmPrincipal::btnPesquisarComposicaoClick() {
    Pesquisar(TTipoCatalogo::Composicoes);
}

void TfrmPrincipal::btnCarregarTodosInsumosClick() {
    CarregarTodos(TTipoCatalogo::Insumos);
}

void TfrmPrincipal::btnCarregarTodasComposicoesClick() {
    CarregarTodos(TTipoCatalogo::Composicoes);
}

void TfrmPrincipal::edPesquisaKeyPress(char& Key) {
    if (Key != 13)
        return;
    Key = 0;
    btnPesquisarClick();
}

void TfrmPrincipal::edPesquisaComposicaoKeyPress(char& Key) {
    if (Key != 13)
        return;
    Key = 0;
    btnPesquisarComposicaoClick();
}

// ---- Páginas ----

void TfrmPrincipal::PaginaAnterior(TTipoCatalogo Tipo) {
    auto& Q = Consulta(Tipo);
    if (!Q.Definida || Q.Pagina <= 1)
        return;
    --Q.Pagina;
    ConsultarPagina(Tipo);
}

void TfrmPrincipal::PaginaSeguinte(TTipoCatalogo Tipo) {
    auto& Q = Consulta(Tipo);
    if (!Q.Definida || Q.Pagina >= Q.TotalPaginas)
        return;
    ++Q.Pagina;
    ConsultarPagina(Tipo);
}

void TfrmPrincipal::PaginaEscolhida(TTipoCatalogo Tipo) {
    auto& Q = Consulta(Tipo);
    const int Posicao = Controles(Tipo).Paginas->currentIndex();
    // Depois de uma troca de estado a lista ainda mostra as páginas da consulta abandonada:
    // escolher uma delas não pode reviver essa consulta.
    if (Q.PreenchendoPaginas || Posicao < 0 || !Q.Definida)
        return;
    // Toda escolha do usuário consulta, mesmo a da página que a lista já mostra: depois de uma troca que
    // falhou, a página pedida é a da lista e a grade ainda tem a anterior (a guardada vem do cache).
    Q.Pagina = Posicao + 1;
    ConsultarPagina(Tipo);
}

void TfrmPrincipal::btnAnteriorClick() {
    PaginaAnterior(TTipoCatalogo::Insumos);
}

void TfrmPrincipal::btnProximaClick() {
    PaginaSeguinte(TTipoCatalogo::Insumos);
}

void TfrmPrincipal::btnAnteriorComposicoesClick() {
    PaginaAnterior(TTipoCatalogo::Composicoes);
}

void TfrmPrincipal::btnProximaComposicoesClick() {
    PaginaSeguinte(TTipoCatalogo::Composicoes);
}

void TfrmPrincipal::cbPaginaInsumosChange() {
    PaginaEscolhida(TTipoCatalogo::Insumos);
}

void TfrmPrincipal::cbPaginaComposicoesChange() {
    PaginaEscolhida(TTipoCatalogo::Composicoes);
}

// ---- Atualizar ----

void TfrmPrincipal::Atualizar(TTipoCatalogo Tipo) {
    auto& Q = Consulta(Tipo);
    auto& C = Controles(Tipo);
    if (Q.Atualizando)
        return;
    if (!Q.Definida) {
        MostrarMensagem(this, QString::fromUtf8(MensagemNadaParaAtualizar(Tipo)));
        return;
    }
    const TGuardaOcupado Ocupado({&Q.Atualizando, &FForcarOnline}, {C.Atualizar});
    ConsultarPagina(Tipo);
}

void TfrmPrincipal::btnAtualizarClick() {
    Atualizar(TTipoCatalogo::Insumos);
}

void TfrmPrincipal::btnAtualizarComposicoesClick() {
    Atualizar(TTipoCatalogo::Composicoes);
}

// ---- Mudanças dos filtros ----

void TfrmPrincipal::cbEstadoChange() {
    if (FAplicandoConfiguracoes)
        return;
    // Abandona as duas consultas sem rodar outra: a próxima pesquisa leva o estado novo.
    for (const auto Tipo : {TTipoCatalogo::Insumos, TTipoCatalogo::Composicoes}) {
        auto& Q = Consulta(Tipo);
        auto& C = Controles(Tipo);
        Q.Texto.clear();
        Q.Pagina = 1;
        Q.TotalPaginas = 0;
        Q.TotalResultados = 0;
        Q.Definida = false;
        C.Grade->clearContents();
        C.Grade->setRowCount(0);
        C.Anterior->setEnabled(false);
        C.Proxima->setEnabled(false);
        // A lista não oferece páginas de uma consulta que não existe mais.
        C.Paginas->clear();
        C.Paginas->setEnabled(false);
    }
    lblPaginacao->setText(QStringLiteral("Estado alterado. Pesquise ou clique em Carregar todos."));
    lblPaginacaoComposicoes->setText(
        QStringLiteral("Estado alterado. Pesquise ou clique em Carregar todas."));
}

void TfrmPrincipal::RefazerConsultasDefinidas() {
    if (FConsultaInsumos.Definida) {
        FConsultaInsumos.Pagina = 1;
        ConsultarPaginaInsumos();
    }
    if (FConsultaComposicoes.Definida) {
        FConsultaComposicoes.Pagina = 1;
        ConsultarPaginaComposicoes();
    }
}

void TfrmPrincipal::cbRegimeChange() {
    if (FAplicandoConfiguracoes)
        return;
    RefazerConsultasDefinidas();
}

void TfrmPrincipal::cbReferenciaChange() {
    if (FAplicandoConfiguracoes)
        return;
    RefazerConsultasDefinidas();
}
