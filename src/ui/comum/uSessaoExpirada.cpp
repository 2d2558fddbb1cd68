#include "ui/comum/uSessaoExpirada.h"

#include "app/uDominio.h"
#include "ui/comum/uDialogos.h"
#include "ui/inicio/uLogin.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

TAvisosSessao& AvisosSessao() {
    // Filho da aplicação: some com ela e renasce se outra for criada (os testes criam várias).
    static QPointer<TAvisosSessao> Avisos;
    if (!Avisos)
        Avisos = new TAvisosSessao(qApp);
    return *Avisos;
}

bool RecuperarSessao(QWidget* Pai) {
    // Um segundo 401 enquanto o acesso novo está aberto não abre outro por cima.
    static bool Recuperando = false;
    if (Recuperando)
        return false;
    Recuperando = true;
    struct TFim {
        ~TFim() { Recuperando = false; }
    } Fim;

    emit AvisosSessao().Expirou();
    if (!Perguntar(Pai, QStringLiteral("Sua sessão expirou. Deseja entrar novamente?")))
        return false;

    // O acesso só troca a sessão quando é bem-sucedido; cancelado, a antiga fica como estava.
    TfrmLogin Login(Pai);
    const std::string Email = Aparar(Sessao.Email);
    if (!Email.empty()) {
        Login.edEmail->setText(QString::fromStdString(Email));
        Login.edSenha->setFocus();
    }
    if (Login.exec() != QDialog::Accepted)
        return false;
    emit AvisosSessao().Renovada();
    return true;
}
