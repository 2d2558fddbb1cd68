// Janela do orçamento: a curva ABC e a comparação com outra base (o reajuste).
#include "ui/orcamento/uOrcamento.h"

#include "exportacao/uTabela.h"
#include "orcamento/uAnaliseOrcamento.h"
#include "orcamento/uCurvaAbcPlanilha.h"
#include "regras/uRegrasExportacao.h"
#include "ui/comum/uDialogos.h"
#include "ui/orcamento/uCurvaAbcJanela.h"
#include "ui/orcamento/uReajusteJanela.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include <stdexcept>

void TfrmOrcamento::CriarMenuAnalise() {
    QMenu* Analise = menuBar()->addMenu(QStringLiteral("A&nálise"));
    Analise->setObjectName(QStringLiteral("mnuAnalise"));
    auto* Curva = Analise->addAction(QStringLiteral("Curva ABC..."));
    Curva->setObjectName(QStringLiteral("actCurvaAbc"));
    connect(Curva, &QAction::triggered, this, [this] { MostrarCurvaAbc(); });
    auto* Comparar = Analise->addAction(QStringLiteral("Comparar com outra base…"));
    Comparar->setObjectName(QStringLiteral("actCompararBase"));
    connect(Comparar, &QAction::triggered, this, [this] { CompararComOutraBase(); });
}

void TfrmOrcamento::MostrarCurvaAbc() {
    if (FPrecificando)
        return;
    if (CalcularTotais(FOrcamento).Itens == 0) {
        MostrarMensagem(this, QStringLiteral("O orçamento não tem itens para a curva ABC."));
        return;
    }
    TEntradaCurvaAbc Entrada;
    Entrada.Obra = FOrcamento.Obra;
    Entrada.Estado = FOrcamento.Base.Estado;
    Entrada.Regime = FOrcamento.Base.Regime;
    Entrada.Referencia = FOrcamento.Base.Referencia;
    Entrada.Servicos = ItensAbcComBdi(FOrcamento);
    Entrada.Itens = ItensAbcCusto(FOrcamento);
    AbrirCurvaAbc(this, std::move(Entrada));
}

TfrmReajuste* TfrmOrcamento::CompararComOutraBase() {
    if (FPrecificando)
        return nullptr;
    TfrmEscolherBase Caixa(this, FOrcamento.Base, ContextoOrcamento().Referencias);
    if (Caixa.exec() != QDialog::Accepted)
        return nullptr;
    return CompararComBase(Caixa.Base());
}

TfrmReajuste* TfrmOrcamento::CompararComBase(const TBasePreco& Nova) {
    if (FPrecificando)
        return nullptr;
    const std::vector<std::string> Chaves = ChavesDoOrcamento(FOrcamento);
    if (Chaves.empty()) {
        MostrarMensagem(this, QStringLiteral("O orçamento não tem itens para comparar."));
        return nullptr;
    }
    // Cada código uma vez na base nova, pelo mesmo caminho dos preços do orçamento (seis em voo, Cancelar,
    // sessão recuperada). O orçamento não muda.
    std::map<std::string, TJson> Respostas;
    std::map<std::string, std::string> Falhas;
    if (!ConsultarEmLote(Chaves, Nova, QStringLiteral("Consultando preços na outra base"), Respostas,
                         Falhas)) {
        lblStatus->setText(QStringLiteral("Comparação cancelada."));
        AdicionarEnfileirados();
        return nullptr;
    }
    std::map<std::string, TPrecoLido> Precos;
    for (const auto& [Chave, Resposta] : Respostas) {
        TTipoItemOrcamento Tipo{};
        std::string Codigo;
        if (LerChavePreco(Chave, Tipo, Codigo))
            Precos[Chave] = PrecoDaResposta(Tipo, Codigo, Nova.Regime, Resposta);
    }
    auto* Janela = new TfrmReajuste(this, FOrcamento, FArquivo, Nova, std::move(Precos), std::move(Falhas));
    Janela->setAttribute(Qt::WA_DeleteOnClose);
    Janela->CriarComponentes();
    Janela->show();
    lblStatus->setText(QStringLiteral("Comparação com a outra base aberta."));
    // Os pedidos durante a consulta entram agora: a comparação é do orçamento como estava ao ser pedida.
    AdicionarEnfileirados();
    return Janela;
}

bool TfrmOrcamento::ColherCurvaAbc(TPastaTrabalho& Pasta, std::string& Mensagem) {
    const TFaixasAbc Faixas = CarregarFaixasAbc();
    const std::vector<TItemAbc> Itens = ItensAbcCusto(FOrcamento);
    const TBasePreco& Base = FOrcamento.Base;
    // As guardadas primeiro; as outras pelo mesmo lote dos preços, e o que chega fica guardado.
    TPlanoListas Plano = PlanejarListas(ComposicoesDosItens(Itens),
                                        ListaGuardadaDoCache(Base.Estado, Base.Regime, Base.Referencia));
    std::map<std::string, TJson> Respostas;
    std::map<std::string, std::string> Falhas;
    if (!ConsultarEmLote(Plano.Pedir, Base, QStringLiteral("Consultando listas explodidas"), Respostas,
                         Falhas, ConsultaExplodidaDaApi(Base.Estado, Base.Regime, Base.Referencia)))
        return false;
    // As que não vieram, com o motivo: a aba de insumos avisa como a janela da curva.
    TFalhasListas FalhasListas(Falhas.begin(), Falhas.end());
    for (const auto& [Codigo, Resposta] : Respostas) {
        std::vector<TInsumoExplodidoAbc> Lista;
        std::string Motivo;
        if (!ListaExplodidaDaResposta(Codigo, Resposta, Lista, Motivo)) {
            FalhasListas.emplace_back(Codigo, Motivo);
            continue;
        }
        Plano.Prontas[Codigo] = std::move(Lista);
        GuardarListaExplodida(Codigo, Base.Estado, Base.Regime, Base.Referencia, Resposta);
    }
    const auto Bloco = [this, &Base](const std::string& Titulo) {
        return BlocoExportacao(Titulo + ": " + FOrcamento.Obra, Base.Estado, Base.Regime, Base.Referencia,
                               DataHoraAgora());
    };
    // Uma quantidade que não cabe nos números da curva: a exportação para com a mensagem, como a janela da
    // curva faz, e nada é gravado.
    TCurvaAbc Servicos, Insumos;
    try {
        Servicos = CurvaAbcServicos(ItensAbcComBdi(FOrcamento), Faixas);
        Insumos = CurvaAbcInsumos(Itens, Plano.Prontas, Faixas);
    } catch (const std::overflow_error& Erro) {
        Mensagem = Erro.what();
        return false;
    }
    Pasta.Abas.push_back(AbaCurvaAbcServicos(Servicos, Bloco("Curva ABC de serviços")));
    Pasta.Abas.push_back(
        AbaInsumosComAviso(Insumos, Bloco("Curva ABC de insumos"), FalhasListas, Base.Regime));
    return true;
}
