#pragma once
// Leitura do envelope das respostas (status e corpo já recebidos), separada do transporte para ser
// testada e exercitada por fuzzing sem rede.

#include "app/uDominio.h"

#include <string>

// Operações autorizadas: status fora da lista A, corpo que não analisa ou "message" ilegível dão
// Conexao; outro status aceito dá o "message" do serviço ou Recusa; 200 que não é objeto dá
// "Resposta inválida da API."; 200 com objeto devolve verdadeiro com ele em Objeto.
bool LerEnvelope(long Status, const std::string& Corpo, const char* Recusa, const char* Conexao,
                 TJson& Objeto, std::string& Mensagem);

// Login: as regras próprias da resposta do login (lista L, "success", "token" de 64 caracteres,
// "message" e "download_url" nas recusas). Token, Mensagem e DownloadUrl chegam vazios.
bool LerRespostaLogin(long Status, const std::string& Corpo, std::string& Token, std::string& Mensagem,
                      std::string& DownloadUrl);
