#pragma once
// Caixa de texto só de leitura que, escondida (a janela ainda montando, outra aba à frente), troca o texto
// sem dispor as linhas agora: a pintura dispõe de qualquer jeito, já na largura final. Ao aparecer, volta ao
// começo do texto, como depois de um setPlainText.

#include <QPlainTextEdit>

class TMemo : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    void DefinirTexto(const QString& Texto);

protected:
    void showEvent(QShowEvent* Evento) override;

private:
    bool FVoltarAoComeco = false;
};
