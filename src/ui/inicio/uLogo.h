#pragma once
// Logotipo opcional ao lado do executável, comum às janelas de login e Sobre.

#include <QString>

class QLabel;

// Pasta do executável seguida de "logo-tarvelindaro.png".
QString CaminhoLogo();

// Carrega o arquivo na imagem, centrado e suavizado, sem distorcer. Uma figura maior que a área
// sempre diminui até caber; uma menor só cresce até ela quando Ampliar é verdadeiro.
// Arquivo ausente ou ilegível: a imagem fica oculta e o resultado é falso (sem mensagem).
bool CarregarLogo(QLabel* Imagem, const QString& Arquivo, bool Ampliar);
