#pragma once
// Janela de detalhe da composição.

#include <string>

class QWidget;

// Cria a janela, carrega a composição (antes de mostrar), mostra modal e destrói ao fechar.
void AbrirDetalheComposicao(QWidget* Owner, const std::string& Codigo, const std::string& Estado,
                            const std::string& Regime, const std::string& DataReferencia);
