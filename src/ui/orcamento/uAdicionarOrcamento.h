#pragma once
// O que as outras janelas usam do orçamento: criar, abrir, recuperar e "Adicionar ao orçamento". Leve de
// propósito (sem a tabela da exportação nem widgets): as grades e as janelas de detalhe o incluem.

#include "orcamento/uOrcamento.h"

#include <QString>
#include <string>
#include <vector>

class QWidget;

// O que a janela principal sabe e um orçamento novo usa: os meses da lista e a base inicial.
struct TContextoOrcamento {
    std::vector<std::string> Referencias; // "aaaa-mm-01", do mais novo ao mais antigo
    TBasePreco Base;
};
// O contexto atual (a janela principal o mantém em dia); os testes o trocam.
TContextoOrcamento& ContextoOrcamento();

class TfrmOrcamento;
// Janela de orçamento ativada por último (nula quando não há).
TfrmOrcamento* UltimoOrcamentoAtivo();
// Cria e mostra uma janela nova, vazia, com a base do contexto.
TfrmOrcamento* NovoOrcamento();
// Pergunta o arquivo e abre numa janela nova; nula quando cancelado ou recusado.
TfrmOrcamento* AbrirOrcamentoEscolhido(QWidget* Pai);
// Abre o arquivo numa janela nova (a que já o tem, se houver, vem para a frente); nula quando recusado.
TfrmOrcamento* AbrirOrcamentoNoArquivo(const std::string& Arquivo);
// Adiciona os itens ao último orçamento ativo (um novo quando não há), na etapa atual, quantidade 1.
void AdicionarAoOrcamento(QWidget* Origem, const std::vector<TItemParaOrcamento>& Itens);
// Oferece de volta os orçamentos deixados por uma sessão que não fechou ("Recuperar").
void OferecerRecuperacao(QWidget* Pai);
// Fecha cada orçamento aberto como o usuário o fecharia (com a pergunta do que não foi salvo); falso, e os
// seguintes ficam, quando um deles não fecha (Cancelar, ou uma precificação em andamento).
bool FecharOrcamentos();
// Marca deste programa aberto nos nomes das cópias de recuperação, e a trava que a mantém viva na pasta
// delas.
QString MarcaDoProcesso();
void TravarMarcaDoProcesso(const std::string& Pasta);
// Cópia de recuperação de outro programa ainda aberto (a trava da marca dela presa): não foi deixada.
bool CopiaDeOutroProgramaAberto(const std::string& Caminho);
