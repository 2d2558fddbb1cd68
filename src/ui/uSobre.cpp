/*
 * Defines the shared dialog pointer, null until assigned, and the dialog's constructor.
 */
#include "ui/uSobre.h"

TfrmSobre* frmSobre = nullptr;

TfrmSobre::TfrmSobre(QWidget* Parent) : QDialog(Parent) {}
