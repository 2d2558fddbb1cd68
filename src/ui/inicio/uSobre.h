#pragma once
// Janela "Sobre": uma única instância, criada no início junto com a principal.

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSobre(QWidget* Parent = nullptr);
    ~TfrmSobre() override;

    QLabel* imgLogo = nullptr;
    QLabel* lblNome = nullptr;
    QLabel* lblVersao = nullptr;
    QLabel* lblDescricao = nullptr;
    QLabel* lblDesenvolvedor = nullptr;
    QLabel* lblSite = nullptr;
    QLabel* lblDireitos = nullptr;
    QPushButton* btnFechar = nullptr;

public slots:
    void FormCreate();
    void lblSiteClick();

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override;

private:
    void CriarControles();
};

// A instância única (nula antes do início e nos testes que não a criam).
extern TfrmSobre* frmSobre;

// Configurações do produto mostradas na janela.
extern const char* const CreditoDesenvolvedor;
extern const char* const LinhaDireitos;
