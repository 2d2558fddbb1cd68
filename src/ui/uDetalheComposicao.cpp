/*
 * Defines the composition detail entry point as a call returning at once.
 */
#include "ui/uDetalheComposicao.h"

void AbrirDetalheComposicao(QWidget*, const std::string&, const std::string&, const std::string&,
                            const std::string&) {}
