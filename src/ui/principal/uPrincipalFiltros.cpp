// Janela principal: listas de filtro e meses de referência.
#include "ui/principal/uPrincipal.h"

#include "api/uApiCliente.h"
#include "ui/comum/uDialogos.h"
#include "ui/comum/uSessaoExpirada.h"

#include <QComboBox>
#include <QLabel>

// Fills the state and reference lists, turns the current choices into the values that queries use,
// and puts saved preferences back on the lists. FReferencias runs parallel to cbReferencia: item N
// shows the formatted text of FReferencias[N], so the two must be cleared and filled together.
// With nothing selected, state and reference read as an empty string. Preferences can only select
// what is already listed, so the lists must be loaded before AplicarConfiguracoesNasListas runs.
void TfrmPrincipal::CarregarEstados() {
    cbEstado->clear();
    for (const auto& Rotulo : RotulosEstados())
        cbEstado->addItem(QString::fromStdString(Rotulo));
    cbEstado->setCurrentIndex(0);
}

std::string TfrmPrincipal::EstadoSelecionado() const {
    if (cbEstado->currentIndex() < 0)
        return {};
    return UFDoRotulo(cbEstado->currentText().toStdString());
}

// The regime is found by position, so the order of items in cbRegime must match RegimeDaPosicao.
std::string TfrmPrincipal::RegimeSelecionado() const {
    return RegimeDaPosicao(cbRegime->currentIndex());
}

std::string TfrmPrincipal::CampoPrecoRegime(const TJson& Linha) const {
    return PrecoDoRegime(Linha, RegimeSelecionado());
}

void TfrmPrincipal::CarregarReferencias() {
    cbReferencia->clear();
    FReferencias.clear();

    TJson Resposta;
    std::string Mensagem;
    bool SessaoRecusada = false;
    if (!EsperarServico(this, SessaoRecusada, [&] { return ObterReferencias(Resposta, Mensagem); })) {
        DefinirStatusConexao(QStringLiteral("Erro ao carregar referências"));
        MostrarMensagem(this, QString::fromStdString(Mensagem));
        // Com um acesso novo a carga é refeita, agora com o token novo.
        if (SessaoRecusada && RecuperarSessao(this))
            CarregarReferencias();
        // The repeated call has already done the whole load, so this one must not go on with its
        // own failed response.
        return;
    }
    const TJson* Lista = MembroArrayJSON(Resposta, "referencias");
    if (Lista == nullptr) {
        MostrarMensagem(this, QStringLiteral("A API não retornou uma lista válida de referências."));
        return;
    }
    // Sem ordenar nem tirar repetidos: a lista fica na ordem em que o serviço mandou.
    for (const auto& Elemento : *Lista) {
        const std::string Data = TextoDoValorJSON(Elemento);
        // Skipped in both lists at once: if the second of three is invalid, the third sits at
        // position 1 in each.
        if (!ReferenciaValida(Data))
            continue;
        FReferencias.push_back(Data);
        cbReferencia->addItem(QString::fromStdString(FormatarReferencia(Data)));
    }
    if (cbReferencia->count() > 0) {
        cbReferencia->setCurrentIndex(0);
        DefinirStatusConexao(QStringLiteral("Sessão autenticada"));
    } else {
        MostrarMensagem(this, QStringLiteral("Nenhuma referência válida foi encontrada."));
    }
}

std::string TfrmPrincipal::DataReferenciaSelecionada() const {
    const int Posicao = cbReferencia->currentIndex();
    if (Posicao < 0 || static_cast<std::size_t>(Posicao) >= FReferencias.size())
        return {};
    return FReferencias[static_cast<std::size_t>(Posicao)];
}

// A state that is not in the list leaves the current selection alone.
void TfrmPrincipal::SelecionarEstado(const std::string& UF) {
    std::vector<std::string> Rotulos;
    for (int I = 0; I < cbEstado->count(); ++I)
        Rotulos.push_back(cbEstado->itemText(I).toStdString());
    const int Posicao = PosicaoDaUF(Rotulos, UF);
    if (Posicao >= 0)
        cbEstado->setCurrentIndex(Posicao);
}

void TfrmPrincipal::AplicarConfiguracoesNasListas() {
    SelecionarEstado(FConfig.Estado);
    cbRegime->setCurrentIndex(PosicaoDoRegime(FConfig.Regime));
    // Clears the old choice first, so with no references loaded the list ends with none selected.
    cbReferencia->setCurrentIndex(-1);
    if (FReferencias.empty())
        return;
    // Position 0 serves both "AUTOMATICA" and a saved month that is no longer listed.
    int Posicao = 0;
    if (FConfig.Referencia != "AUTOMATICA") {
        for (std::size_t I = 0; I < FReferencias.size(); ++I)
            if (FReferencias[I] == FConfig.Referencia) {
                Posicao = static_cast<int>(I);
                break;
            }
    }
    cbReferencia->setCurrentIndex(Posicao);
}
