#pragma once
// O caminho comum das três janelas ao exportar: a caixa de salvar (pela costura de diálogos, com a última
// pasta lembrada), o tipo pelo filtro ou pela extensão, a gravação segura e a caixa de erro na falha.

#include "exportacao/uTabela.h"
#include "regras/uRegrasExportacao.h"
#include "ui/comum/uImpressao.h"

#include <QString>
#include <functional>

class QWidget;

struct TDestinoExportacao {
    QString Caminho;
    TFormatoExportacao Formato = TFormatoExportacao::Xlsx;
};

// Pergunta onde salvar, começando na última pasta com o nome sugerido; falso quando cancelado.
bool EscolherDestinoExportacao(QWidget* Pai, const QString& NomeSugerido, TDestinoExportacao& Destino);

// Grava no formato do destino: XLSX com todas as abas, CSV com a primeira, PDF com o documento.
// Na falha mostra a mensagem numa caixa de erro e devolve falso; no sucesso, "Exportado: <arquivo>" na área
// de situação da janela, com o jeito de abrir o arquivo ou a pasta.
bool GravarExportacao(QWidget* Pai, const TDestinoExportacao& Destino, const TPastaTrabalho& Pasta,
                      const TDocumentoImpressao& Documento);

// Escolhe o destino e grava; o documento só é montado quando o formato é PDF.
bool ExportarPara(QWidget* Pai, const QString& NomeSugerido, const TPastaTrabalho& Pasta,
                  const std::function<TDocumentoImpressao()>& MontarDocumento);

// O documento impresso com as abas da pasta, na ordem, sem figuras.
TDocumentoImpressao DocumentoDaPasta(const QString& Titulo, const TPastaTrabalho& Pasta);

// Ctrl+E exporta e Ctrl+P imprime na janela dada (atalhos "atalhoExportar" e "atalhoImprimir").
void LigarAtalhosExportacao(QWidget* Janela, std::function<void()> Exportar, std::function<void()> Imprimir);

// Mantém o controle à distância dada da borda direita do pai quando o pai muda de largura.
void AncorarADireita(QWidget* Controle, int DistanciaDireita);

// "Não há dados carregados para exportar." numa caixa de mensagem.
void MostrarMensagemSemDados(QWidget* Pai);
