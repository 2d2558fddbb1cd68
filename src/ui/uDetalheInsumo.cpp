/*
 * Defines the input detail entry point as a call returning at once.
 */
#include "ui/uDetalheInsumo.h"

void AbrirDetalheInsumo(QWidget*, const std::string&, const std::string&, const std::string&, const std::string&) {}
