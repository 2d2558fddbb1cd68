#pragma once
// Documento impresso e em PDF: A4 retrato com margens, o nome do produto e o logotipo no alto de cada
// página, "Página X de Y" e a data de geração no pé, e a linha de títulos de cada tabela repetida em toda
// página por onde ela passa. O conteúdo são as mesmas abas que a exportação grava, mais figuras.

#include "exportacao/uTabela.h"

#include <QImage>
#include <QString>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QTextDocument;
class QWidget;

struct TSecaoImpressao {
    TAba Aba;
    QImage Figura;          // antes da tabela (o gráfico do histórico, a foto do insumo); nula: nenhuma
    bool SemTabela = false; // só o bloco de título (e a figura)
};

struct TDocumentoImpressao {
    QString Titulo; // no alto de cada página, ao lado do nome do produto
    std::vector<TSecaoImpressao> Secoes;
    TDataHora Geracao;     // Ano 0: agora
    bool Paisagem = false; // A4 deitado (tabelas largas, como o orçamento)
};

// O conteúdo em HTML, com todo texto de fora escapado: nada do serviço vira marcação, e as figuras são
// recursos do próprio documento (nenhum endereço é carregado).
QString HtmlDocumento(const TDocumentoImpressao& Documento);

// Desenha o documento inteiro no dispositivo (impressora ou gerador de PDF), pondo nele A4 (retrato, ou
// paisagem quando pedido) e as margens. Devolve o número de páginas.
int DesenharDocumento(QPagedPaintDevice& Dispositivo, const TDocumentoImpressao& Documento);

// PDF gravado por temporário e troca de nome, como as planilhas; falso com a mensagem de falha.
bool GravarPdf(const TDocumentoImpressao& Documento, const std::string& Arquivo, std::string& Mensagem);

// Pré-visualização pela costura de diálogos.
void PreVisualizarDocumento(QWidget* Pai, const TDocumentoImpressao& Documento);
