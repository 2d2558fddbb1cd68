#pragma once
// Janela de detalhe do insumo.

#include <string>

class QWidget;

// Cria a janela, carrega o insumo (antes de mostrar), mostra modal e destrói ao fechar.
void AbrirDetalheInsumo(QWidget* Owner, const std::string& Codigo, const std::string& Estado,
                        const std::string& Regime, const std::string& DataReferencia);
