#pragma once
// Janela de acesso: pede e-mail e senha, autentica no serviço e, no sucesso, preenche a sessão.

#include <QDialog>

class QCheckBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* Parent = nullptr);

    // Controles públicos: os testes os leem e acionam.
    QFrame* pnlCartao = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* lblTitulo = nullptr;
    QLabel* lblSubtitulo = nullptr;
    QLabel* lblEmail = nullptr;
    QLineEdit* edEmail = nullptr;
    QLabel* lblSenha = nullptr;
    QLineEdit* edSenha = nullptr;
    QCheckBox* chkLembrarEmail = nullptr;
    QLabel* lblEsqueciSenha = nullptr;
    QPushButton* btnEntrar = nullptr;
    QLabel* lblCadastro = nullptr;
    QLabel* lblRodape = nullptr;

public slots:
    void FormCreate();
    void btnEntrarClick();
    void lblEsqueciSenhaClick();
    void lblCadastroClick();

protected:
    bool eventFilter(QObject* Objeto, QEvent* Evento) override;
    void keyPressEvent(QKeyEvent* Evento) override;

private:
    void CriarControles();
    void CarregarEmailLembrado();
    void SalvarEmailLembrado();
    void AbrirNavegador(const QString& Endereco);
    void RestaurarBotaoEntrar();
};
