#pragma once
// Cores próprias da janela de detalhe do insumo, compartilhadas pelos arquivos dela.

#include "app/uHistorico.h"
#include "ui/comum/uAparencia.h"

#include <QColor>

namespace DetalheInsumo {

inline const QColor CinzaRotulo = Cor(Paleta::TextoSecundario);

inline QColor CorDaVariacao(TCorVariacao Variacao) {
    switch (Variacao) {
    case TCorVariacao::Alta:
        return Cor(Paleta::Vermelho);
    case TCorVariacao::Baixa:
        return Cor(Paleta::Verde);
    case TCorVariacao::Neutra:
        break;
    }
    return CinzaRotulo;
}

} // namespace DetalheInsumo
