/*
 * Hands Owner to QDialog, so Qt deletes the dialog with its parent.
 */
#include "ui/uConfiguracoes.h"

TfrmConfiguracoes::TfrmConfiguracoes(QWidget* Owner) : QDialog(Owner) {}
