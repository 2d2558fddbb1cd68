#pragma once
// A moldura das janelas de resultado (comparação entre estados, curva ABC e reajuste), de um só jeito: o
// cabeçalho de fundo claro com o título, a grade só de leitura e o rodapé com o status e os botões. Cada
// janela põe neles o que é dela: as outras linhas do cabeçalho, as colunas e os botões.

class QFrame;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QString;
class QTableWidget;
class QVBoxLayout;
class QWidget;

// O painel "pnlCabecalho" da Altura dada, no Layout da janela, com o "lblTitulo" no alto; devolve o
// layout das linhas, onde a janela acrescenta as suas (criadas no Painel) e o espaço do fim.
QVBoxLayout* NovoCabecalhoResultado(QWidget* Janela, QVBoxLayout* Layout, int Altura, const QString& Titulo,
                                    QFrame*& Painel, QLabel*& lblTitulo);

// A faixa "pnlFerramentas" abaixo do cabeçalho, no Layout da janela; devolve o layout onde a janela põe os
// seus controles, da esquerda para a direita, antes de AcrescentarProgresso.
QHBoxLayout* NovaFaixaFerramentas(QWidget* Janela, QVBoxLayout* Layout, QWidget*& Painel);
// No fim da faixa, à direita: a barra de progresso (de 0 a Maximo, da Largura dada, com o Texto do começo)
// e o "Cancelar", desligado até a busca começar.
void AcrescentarProgresso(QWidget* Painel, QHBoxLayout* Faixa, int Largura, int Maximo, const QString& Texto,
                          QProgressBar*& pbProgresso, QPushButton*& btnCancelar);

// Grade só de leitura: linhas inteiras selecionadas, títulos em negrito, a ordem é a da janela (o clique
// no título não reordena, salvo se a janela ligar).
QTableWidget* NovaGradeResultado(QWidget* Pai, const char* Nome, int Colunas);

// O painel "pnlRodape", no Layout da janela, com o "lblStatus" ocupando o que sobra à esquerda; devolve o
// layout onde a janela acrescenta os botões.
QHBoxLayout* NovoRodapeResultado(QWidget* Janela, QVBoxLayout* Layout, QFrame*& Painel, QLabel*& lblStatus);
// Botão do rodapé: 30 de altura, nunca o padrão do Enter.
QPushButton* NovoBotaoRodape(QFrame* Painel, const char* Nome, const QString& Texto, int Largura = 100);
