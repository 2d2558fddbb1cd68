#pragma once
// Janela de preferências.

#include <QDialog>

class TfrmConfiguracoes : public QDialog {
    Q_OBJECT
public:
    // Monta os controles, carrega as referências do serviço e os valores guardados.
    explicit TfrmConfiguracoes(QWidget* Owner);
    // exec() devolve QDialog::Accepted só depois de "Salvar".
};
