#pragma once
// O arquivo do orçamento (*.orcamento): JSON em UTF-8 com "formato" e "versao" na frente, dinheiro e
// quantidades como texto decimal (nunca número binário), gravado de forma atômica. O mesmo orçamento dá
// sempre os mesmos bytes: salvar, reabrir e salvar de novo não muda o arquivo.

#include "orcamento/uOrcamento.h"

#include <string>

inline constexpr const char* FormatoOrcamento = "tarvelindaro-orcamento";
inline constexpr int VersaoOrcamento = 1;

// Texto do arquivo (termina com uma quebra de linha).
std::string TextoOrcamento(const TOrcamento& Orcamento);
// Lê o texto de um arquivo; Nome é o arquivo como a mensagem o mostra. Falso com a mensagem quando não é
// um orçamento, é de versão mais nova, está incompleto ou corrompido; Orcamento só muda no sucesso.
bool LerTextoOrcamento(const std::string& Texto, const std::string& Nome, TOrcamento& Orcamento,
                       std::string& Mensagem);

// Grava por um temporário ao lado, trocado no fim: na falha o arquivo antigo fica como estava.
bool SalvarOrcamento(const TOrcamento& Orcamento, const std::string& Arquivo, std::string& Mensagem);
bool AbrirOrcamento(const std::string& Arquivo, TOrcamento& Orcamento, std::string& Mensagem);

// ---- Cópia de recuperação ----
// A cópia guarda o orçamento e o arquivo de onde ele veio (vazio: nunca salvo).
struct TCopiaRecuperacao {
    std::string Caminho;       // onde a cópia está
    std::string ArquivoOrigem; // arquivo do orçamento; vazio quando nunca foi salvo
    TOrcamento Orcamento;
};
// Pasta das cópias: <pasta do usuário>/<aplicação>/recuperacao (vazio quando não há pasta do usuário).
std::string PastaRecuperacao();
std::string TextoCopiaRecuperacao(const TOrcamento& Orcamento, const std::string& ArquivoOrigem);
bool GravarCopiaRecuperacao(const std::string& Caminho, const TOrcamento& Orcamento,
                            const std::string& ArquivoOrigem, std::string& Mensagem);
// As cópias deixadas na pasta (por uma janela que não fechou); as ilegíveis ficam de fora.
std::vector<TCopiaRecuperacao> CopiasDeixadas(const std::string& Pasta);
// Apaga uma cópia (ao salvar, ao fechar ou depois de recuperar); sem erro quando ela não existe.
void ApagarCopiaRecuperacao(const std::string& Caminho);

// ---- Arquivos recentes (seção [Orcamentos] das preferências; as outras seções ficam como estão) ----
inline constexpr std::size_t MaximoRecentes = 5;
// A lista com Arquivo na frente, sem repetir, no máximo MaximoRecentes.
std::vector<std::string> RecentesComNovo(std::vector<std::string> Lista, const std::string& Arquivo);
std::vector<std::string> LerOrcamentosRecentes();
// Lança std::runtime_error quando não consegue gravar.
void GravarOrcamentosRecentes(const std::vector<std::string>& Lista);
