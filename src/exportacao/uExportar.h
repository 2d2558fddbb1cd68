#pragma once
// Gravação dos arquivos exportados. Tudo vai para um temporário na pasta de destino e só troca de nome
// por cima do alvo quando está completo: na falha não sobra arquivo pela metade e o antigo fica intacto.

#include "exportacao/uTabela.h"

#include <functional>
#include <string>

// A pasta aberta do libxlsxwriter (xlsxwriter.h), sem trazer o cabeçalho dele para quem não grava.
typedef struct lxw_workbook lxw_workbook;

// Planilha XLSX, uma aba por TAba: bloco de título, linha de títulos em negrito congelada abaixo dela, com
// autofiltro e larguras ajustadas; células tipadas. Nenhuma célula é fórmula. Falso com Mensagem
// ("Não foi possível gravar o arquivo <caminho>: <motivo>") quando não gravou. Arquivo em UTF-8.
bool ExportarXlsx(const TPastaTrabalho& Pasta, const std::string& Arquivo, std::string& Mensagem);

// Grava um arquivo que um escritor produz num caminho: o escritor recebe um temporário reservado ao lado
// do destino, que só o substitui no fim; numa falha o temporário sai e o destino fica como estava. Falso com
// Mensagem ("Não foi possível gravar o arquivo <caminho>: <motivo>", ou o erro do sistema).
bool GravarPorTemporario(const std::string& Arquivo,
                         const std::function<bool(const std::string& Caminho, std::string& Motivo)>& Escrever,
                         std::string& Mensagem);

// Acrescenta as abas a uma pasta do libxlsxwriter já aberta por outro gravador (a planilha do orçamento
// leva as da curva ABC), com as mesmas células tipadas, bloco, títulos, painel e filtro. Falso com o motivo.
bool AcrescentarAbasXlsx(lxw_workbook* Livro, const TPastaTrabalho& Pasta, std::string& Motivo);

// CSV de uma aba (TextoCsv), gravado do mesmo jeito seguro.
bool ExportarCsv(const TAba& Aba, const std::string& Arquivo, std::string& Mensagem);
