#pragma once
// Logotipo opcional ao lado do executável, comum às janelas de login e Sobre.

#include <QString>

class QLabel;

// Pasta do executável seguida de "logo-tarvelindaro.png".
QString CaminhoLogo();

// Carrega o arquivo na imagem, ajustado ao tamanho dela sem distorcer, centrado e suavizado.
// Arquivo ausente ou ilegível: a imagem fica oculta e o resultado é falso (sem mensagem).
bool CarregarLogo(QLabel* Imagem, const QString& Arquivo);
