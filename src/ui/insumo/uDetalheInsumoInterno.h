#pragma once
// Cores próprias da janela de detalhe do insumo, compartilhadas pelos arquivos dela.

#include "app/uHistorico.h"

#include <QColor>

namespace DetalheInsumo {

inline const QColor CinzaRotulo(96, 96, 96);

inline QColor CorDaVariacao(TCorVariacao Cor) {
    switch (Cor) {
    case TCorVariacao::Alta:
        return QColor(204, 0, 0);
    case TCorVariacao::Baixa:
        return QColor(82, 107, 65);
    case TCorVariacao::Neutra:
        break;
    }
    return CinzaRotulo;
}

} // namespace DetalheInsumo
