#pragma once
// Sequência de início do programa: textos do Qt em português, login modal e, só depois de um
// acesso bem-sucedido, a janela principal e a janela Sobre, até a principal fechar.

class QCoreApplication;
class QApplication;

// Instala o catálogo "qtbase_pt_BR.qm" (pasta "languages" ao lado do executável, depois a pasta de
// traduções do Qt). Falso quando nenhum foi achado: os textos do Qt ficam como vieram.
bool InstalarTraducaoQt(QCoreApplication& Aplicacao);

// Roda a sequência inteira e devolve o código de saída do processo.
int ExecutarInicio(QApplication& Aplicacao);
