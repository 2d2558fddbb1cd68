#pragma once
// "Calcular BDI...": a fórmula do TCU com as suas parcelas e a faixa de referência do tipo de obra. Fora
// da faixa há aviso, não bloqueio.

#include "orcamento/uOrcamento.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

class TfrmCalculoBdi : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCalculoBdi(QWidget* Pai = nullptr);
    // Recalcula com os campos como estão; falso (e o motivo no resultado) quando algum não é número.
    bool Calcular();
    // O BDI calculado (centésimos de ponto percentual); válido depois de Calcular verdadeiro.
    int64_t Bdi() const { return FBdi; }

    QLineEdit* edAdministracao = nullptr;
    QLineEdit* edSeguro = nullptr;
    QLineEdit* edRisco = nullptr;
    QLineEdit* edGarantia = nullptr;
    QLineEdit* edDespesas = nullptr;
    QLineEdit* edLucro = nullptr;
    QLineEdit* edTributos = nullptr;
    QComboBox* cbTipoObra = nullptr;
    QLabel* lblFormula = nullptr;
    QLabel* lblResultado = nullptr;
    QLabel* lblFaixa = nullptr;
    QLabel* lblAviso = nullptr;
    QDialogButtonBox* btnBotoes = nullptr;

private:
    int64_t FBdi = 0;
    bool FValido = false;
};
