#pragma once
// Seleção e cópia em qualquer grade: várias linhas (Shift, Ctrl, Ctrl+A), Ctrl+C e o menu de contexto
// ("Copiar", "Copiar código", "Abrir detalhes", "Exportar..."). A cópia leva as linhas selecionadas, com
// a linha de títulos primeiro, em dois sabores: texto com tab (CRLF entre linhas) e tabela HTML.
// A grade não sabe o que mostra: quem liga dá a função que monta a tabela tipada das linhas.

#include "exportacao/uTabela.h"

#include <functional>
#include <vector>

class QTableWidget;
class QTableWidgetItem;

struct TCopiaGrade {
    // Tabela das linhas dadas (posições na resposta que a janela guardou, na ordem mostrada).
    std::function<TAba(const std::vector<int>& Linhas)> MontarAba;
    int ColunaCodigo = 0;                  // coluna do código ("Copiar código"); negativa: sem essa ação
    std::function<void()> AbrirDetalhes;   // vazio: o menu não tem "Abrir detalhes"
    std::function<void()> CompararEstados; // vazio: o menu não tem "Comparar estados..."
    std::function<void()> Exportar;        // vazio: o menu não tem "Exportar..."
    std::function<void()> Imprimir;        // vazio: o menu não tem "Imprimir..."
    // As linhas selecionadas (a tabela delas) para o orçamento; vazio: sem "Adicionar ao orçamento".
    std::function<void(const TAba& Linhas)> AdicionarAoOrcamento;
};

// Liga seleção de várias linhas, Ctrl+C e o menu de contexto à grade. As ações ficam na grade com os
// nomes "acaoCopiar", "acaoCopiarCodigo", "acaoAbrirDetalhes", "acaoCompararEstados",
// "acaoAdicionarOrcamento" (Ctrl+B), "acaoExportar" e "acaoImprimir".
void LigarCopiaGrade(QTableWidget* Grade, TCopiaGrade Copia);

// Linhas selecionadas em ordem; sem seleção, a linha corrente (nenhuma: vazio).
std::vector<int> LinhasSelecionadas(const QTableWidget* Grade);

// Enquanto vive, a grade se enche calada; ao sair, avisa a vista uma vez só, de todas as linhas (cada
// setItem avisaria célula a célula).
class TGradeCalada {
public:
    explicit TGradeCalada(QTableWidget* Grade);
    ~TGradeCalada();
    TGradeCalada(const TGradeCalada&) = delete;
    TGradeCalada& operator=(const TGradeCalada&) = delete;

private:
    QTableWidget* FGrade;
    bool FEstavaCalada;
};

// Guarda na primeira célula de cada linha a posição dela na resposta: chamado logo depois de preencher a
// grade na ordem do serviço, para que a cópia ache a linha certa depois de uma ordenação pelo título.
void MarcarOrdemOrigem(QTableWidget* Grade);
// O mesmo para uma célula ainda fora da grade (marcar antes de inserir não avisa a vista outra vez).
void MarcarOrigem(QTableWidgetItem* Item, int Linha);
// Posição na resposta da linha mostrada (sem marca: a própria linha).
int LinhaDeOrigem(const QTableWidget* Grade, int Linha);

// Põe a tabela na área de transferência nos dois sabores (text/plain e text/html).
void CopiarAba(const TAba& Aba);
