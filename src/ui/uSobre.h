#pragma once
// Janela "Sobre": uma única instância, criada no início junto com a principal.

#include <QDialog>

class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSobre(QWidget* Parent = nullptr);
};

// A instância única (nula antes do início e nos testes que não a criam).
extern TfrmSobre* frmSobre;
