#pragma once
// Uma tabela da exportação (TAba) levada a uma grade: títulos, textos como a grade mostra (dinheiro com
// "R$", percentuais com "%"), números à direita. A janela pinta o que for só dela depois.

class QTableWidget;
struct TAba;

void PreencherGradeAba(QTableWidget* Grade, const TAba& Aba);
