#pragma once
// Catálogo real: importação da planilha mensal do SINAPI para um banco SQLite e a fonte de catálogo
// que serve as rotas a partir dele.

#include "catalogo/FonteCatalogo.h"

#include <memory>
#include <string>

// O banco importado dentro da pasta de estado.
std::string ArquivoCatalogoSinapi(const std::string& PastaEstado);

// Importa a planilha (.xlsx, ou um .zip que a contém) para o banco da pasta de estado.
// Mes "aaaa-mm" vazio: o "Mês de Referência" do bloco de título, senão o nome do arquivo (os dois
// discordando, a importação para). Devolve o código de saída do programa.
int ImportarPlanilhaSinapi(const std::string& Arquivo, const std::string& PastaEstado,
                           const std::string& Mes);

// Abre o banco importado só para leitura; nulo com a mensagem quando não serve.
std::unique_ptr<TFonteCatalogo> AbrirCatalogoSinapi(const std::string& Arquivo, std::string& Erro);
