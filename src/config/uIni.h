#pragma once
// Leitor e gravador de INI que preserva o arquivo: guarda as linhas como estão e só troca, acrescenta
// ou apaga as linhas chave=valor pedidas. Comentários, linhas em branco, seções e chaves alheias ficam.
//
// Regras: seção "[nome]"; chave "nome=valor" (brancos nas pontas do nome e do valor não contam);
// linhas que começam com ";" ou "#" são comentários. Nomes de seção e de chave comparam sem caixa ASCII;
// vale a primeira ocorrência. Chave nova entra no fim da sua seção; seção nova entra no fim do arquivo,
// depois de uma linha em branco. Toda linha gravada termina em "\n".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TArquivoIni {
public:
    TArquivoIni() = default;

    // Lê o arquivo; um arquivo ausente é um arquivo vazio. Lança std::runtime_error quando existe e não
    // dá para ler.
    static TArquivoIni Abrir(const std::filesystem::path& Caminho);
    // Texto de um INI já em memória (CR antes de LF é descartado).
    static TArquivoIni DoTexto(std::string_view Texto);

    // Valor da chave (sem os brancos das pontas), ou nada quando a seção ou a chave não existem.
    std::optional<std::string> Ler(std::string_view Secao, std::string_view Chave) const;
    std::string LerTexto(std::string_view Secao, std::string_view Chave, const std::string& Padrao) const;
    // Ausente, vazio ou inválido dá o padrão.
    int32_t LerInteiro(std::string_view Secao, std::string_view Chave, int32_t Padrao) const;
    // Ausente ou vazio dá o padrão; senão verdadeiro exatamente quando o primeiro caractere é "1".
    bool LerBooleano(std::string_view Secao, std::string_view Chave, bool Padrao) const;

    // Troca o valor no lugar ou acrescenta a chave. Caracteres de controle (abaixo de 32) saem do valor:
    // um CR ou LF colado num e-mail não pode criar outra chave ou seção.
    void Gravar(std::string_view Secao, std::string_view Chave, std::string_view Valor);
    void GravarInteiro(std::string_view Secao, std::string_view Chave, int32_t Valor);
    void GravarBooleano(std::string_view Secao, std::string_view Chave, bool Valor);
    // Tira a linha da chave (a primeira ocorrência); nada acontece quando ela não existe.
    void Apagar(std::string_view Secao, std::string_view Chave);

    // O arquivo inteiro como texto.
    std::string Texto() const;
    // Cria a pasta quando falta e grava de forma atômica (temporário, fsync, rename). Lança
    // std::runtime_error com o texto do erro; na falha o arquivo antigo fica intacto.
    void Salvar(const std::filesystem::path& Caminho) const;

private:
    struct TFaixaSecao {
        std::size_t Cabecalho; // linha "[nome]"
        std::size_t Fim;       // uma depois da última linha da seção
    };
    std::optional<TFaixaSecao> AcharSecao(std::string_view Secao) const;
    std::optional<std::size_t> AcharChave(const TFaixaSecao& Faixa, std::string_view Chave) const;

    std::vector<std::string> FLinhas;
    bool FTemBom = false;
};
