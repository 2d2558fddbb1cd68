#pragma once
// Leitor de planilhas XLSX (pacote OOXML): lista as abas e entrega as linhas de uma aba uma a uma,
// sem carregar a aba inteira. Só os textos compartilhados ficam na memória.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TCelulaXlsx {
    std::string Texto;     // texto da célula; nas numéricas, o número como está no arquivo ("1234.5")
    bool Numerica = false; // número (ou data) guardado como número
    std::string Formula;   // texto da fórmula, sem o "=" (vazio quando não há); Texto é o valor guardado
};

struct TLinhaXlsx {
    uint32_t Numero = 0;              // número da linha na planilha, a partir de 1
    std::vector<TCelulaXlsx> Celulas; // posição = coluna a partir de 0 (A = 0); vazias no meio
};

// Intervalo de células mescladas, em linhas e colunas a partir de 1 e de 0, respectivamente.
struct TMesclaXlsx {
    uint32_t Linha1 = 0, Linha2 = 0;
    uint32_t Coluna1 = 0, Coluna2 = 0;
};

// Devolve falso para parar a leitura antes do fim.
using TAoLerLinha = std::function<bool(const TLinhaXlsx&)>;

class TLeitorXlsx {
public:
    TLeitorXlsx();
    ~TLeitorXlsx();
    TLeitorXlsx(const TLeitorXlsx&) = delete;
    TLeitorXlsx& operator=(const TLeitorXlsx&) = delete;

    // Abre o arquivo e lê a pasta de trabalho, as relações e os textos compartilhados.
    bool Abrir(const std::string& Arquivo, std::string& Erro);
    // O mesmo, sobre o conteúdo do arquivo na memória.
    bool AbrirMemoria(std::string Dados, std::string& Erro);

    // Nomes das abas na ordem da pasta de trabalho.
    std::vector<std::string> Abas() const;

    // Lê a aba linha a linha. As células cobertas por uma mescla que começa até a linha
    // LinhasComMescla recebem o texto da célula de cima à esquerda (o que um cabeçalho mesclado precisa);
    // mesclas mais abaixo não são aplicadas.
    bool LerAba(std::string_view Nome, const TAoLerLinha& AoLer, std::string& Erro,
                uint32_t LinhasComMescla = 64);

    // Mesclas da última aba lida que começam até LinhasComMescla.
    const std::vector<TMesclaXlsx>& Mesclas() const;

    // Nomes das partes do pacote (entradas do zip), para achar uma planilha dentro de um .zip.
    std::vector<std::string> Entradas() const;
    // Copia uma entrada do zip para um fluxo já aberto, sem criar caminho a partir do nome.
    bool CopiarEntrada(std::string_view Nome, std::ostream& Saida, std::string& Erro) const;
    // Verdadeiro quando o pacote tem uma pasta de trabalho (é uma planilha, não um zip qualquer).
    bool EhPlanilha() const;

private:
    struct TDados;
    std::unique_ptr<TDados> F;
};

// Coluna "A" -> 0, "AB" -> 27; -1 quando o texto não é uma referência de coluna válida.
int32_t ColunaDaReferencia(std::string_view Referencia, uint32_t* Linha = nullptr);
// Nome da coluna a partir de 0: 0 -> "A", 27 -> "AB".
std::string NomeColuna(uint32_t Coluna);
