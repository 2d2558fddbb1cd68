#pragma once
// Caixa de texto só de leitura que, escondida (a janela ainda montando, outra aba à frente), guarda o texto
// novo e só o põe na caixa quando ela aparece: dispor as linhas custa mais que o resto da carga, e a pintura
// dispõe de qualquer jeito, já na largura final. Quem lê o que a caixa mostra (ou vai mostrar) usa Texto().

#include <QPlainTextEdit>

class TMemo : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    void DefinirTexto(const QString& Texto);
    // O texto que a caixa mostra ao aparecer.
    QString Texto() const;

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    QString FPendente;
    bool FTemPendente = false;
};
