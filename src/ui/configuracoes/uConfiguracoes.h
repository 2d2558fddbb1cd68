#pragma once
// Janela de preferências: edita as preferências guardadas e oferece esvaziar o cache local.

#include "config/uConfiguracoes.h"

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TfrmConfiguracoes : public QDialog {
    Q_OBJECT
public:
    // Monta os controles, carrega as referências do serviço e os valores guardados.
    explicit TfrmConfiguracoes(QWidget* Owner);
    // exec() devolve QDialog::Accepted só depois de "Salvar".

    QGroupBox* gbConsulta = nullptr;
    QLabel* lblEstado = nullptr;
    QComboBox* cbEstado = nullptr;
    QLabel* lblResultados = nullptr;
    QComboBox* cbResultados = nullptr;
    QLabel* lblRegime = nullptr;
    QComboBox* cbRegime = nullptr;
    QLabel* lblReferencia = nullptr;
    QComboBox* cbReferencia = nullptr;

    QGroupBox* gbInicializacao = nullptr;
    QLabel* lblAbaInicial = nullptr;
    QComboBox* cbAbaInicial = nullptr;
    QCheckBox* chkCarregarDados = nullptr;
    QCheckBox* chkConfirmarSair = nullptr;

    QGroupBox* gbArmazenamento = nullptr;
    QLabel* lblArmazenamento = nullptr;
    QPushButton* btnLimparCache = nullptr;

    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;

    // Valor por trás de cada entrada de cbReferencia, na mesma posição.
    const std::vector<std::string>& Referencias() const { return FReferencias; }
    // Preferências como estão em edição (as lidas, ou as últimas enviadas para gravar).
    const TConfiguracoes& Config() const { return FConfig; }

    void btnSalvarClick();
    void btnCancelarClick();
    void btnLimparCacheClick();

private:
    void CriarComponentes();
    void CarregarReferencias();
    void CarregarValores();
    void SalvarValores();

    TConfiguracoes FConfig;
    std::vector<std::string> FReferencias;
};
