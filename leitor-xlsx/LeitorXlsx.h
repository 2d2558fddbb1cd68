#pragma once
// Leitor de planilhas XLSX (pacote OOXML): lista as abas e entrega as linhas de uma aba uma a uma,
// sem carregar a aba inteira. Só os textos compartilhados ficam na memória.
// A planilha vem de fora: um arquivo de poucos KB pode inflar a gigabytes. Tudo o que cresce com a entrada
// tem limite, conferido enquanto se lê (nunca confiando no tamanho que o zip declara), e passar de um
// limite é erro com o nome da parte.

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

// Limites contra planilhas hostis. Os padrões ficam muito acima da planilha mensal do SINAPI (~14 MB
// comprimidos, ~100 MB de XML, textos de menos de 1 KiB, ~60 colunas) e mantêm a memória bem abaixo de
// 256 MB.
struct TLimitesXlsx {
    uint64_t BytesParte = uint64_t(256) << 20;   // uma parte descomprimida, em cada leitura
    uint64_t BytesPacote = uint64_t(1) << 30;    // todas as leituras do pacote somadas
    uint64_t BytesEstrutura = uint64_t(4) << 20; // a pasta de trabalho e as relações
    uint32_t RazaoCompressao = 50;               // descomprimido por comprimido (XML real: 5 a 11)
    uint32_t TextosCompartilhados = 1000000;     // quantos textos compartilhados
    uint64_t BytesTextosCompartilhados = uint64_t(64) << 20; // os textos mais o custo de cada um
    uint32_t BytesTexto = 256 * 1024;                        // um texto de célula ou compartilhado
    uint32_t ColunasLinha = 1024;                            // células por linha: A até AMJ
    uint64_t BytesLinha = uint64_t(1) << 20;  // textos de uma linha mais o custo de cada célula
    uint32_t RazaoTextosAba = 16;             // textos entregues por byte de XML da aba (além de 64 MiB)
    uint32_t Profundidade = 64;               // elementos abertos uns dentro dos outros
    uint64_t BytesMarca = uint64_t(16) << 20; // uma marca XML (o analisador a guarda inteira)
    uint32_t Mesclas = 1000;                  // mesclas aplicadas no começo de uma aba
};

// Devolve falso para parar a leitura antes do fim.
using TAoLerLinha = std::function<bool(const TLinhaXlsx&)>;

class TLeitorXlsx {
public:
    explicit TLeitorXlsx(const TLimitesXlsx& Limites = {});
    ~TLeitorXlsx();
    TLeitorXlsx(const TLeitorXlsx&) = delete;
    TLeitorXlsx& operator=(const TLeitorXlsx&) = delete;

    // Abre o arquivo e lê a pasta de trabalho, as relações e os textos compartilhados. Recusa pacotes com
    // duas entradas do mesmo nome (também só diferindo em maiúsculas) e duas abas na mesma parte.
    bool Abrir(const std::string& Arquivo, std::string& Erro);
    // O mesmo, sobre o conteúdo do arquivo na memória.
    bool AbrirMemoria(std::string Dados, std::string& Erro);

    // Nomes das abas na ordem da pasta de trabalho.
    std::vector<std::string> Abas() const;

    // Lê a aba linha a linha, com os números de linha estritamente crescentes. As células cobertas por uma
    // mescla que começa até a linha LinhasComMescla recebem o texto da célula de cima à esquerda (o que um
    // cabeçalho mesclado precisa), só nas colunas que existem (até a mais larga das linhas lidas ou da
    // dimensão declarada); mesclas mais abaixo não são aplicadas.
    bool LerAba(std::string_view Nome, const TAoLerLinha& AoLer, std::string& Erro,
                uint32_t LinhasComMescla = 64);

    // Mesclas da última aba lida que começam até LinhasComMescla.
    const std::vector<TMesclaXlsx>& Mesclas() const;

    // Nomes das partes do pacote (entradas do zip), para achar uma planilha dentro de um .zip.
    std::vector<std::string> Entradas() const;
    // Copia uma entrada do zip para um fluxo já aberto, sem criar caminho a partir do nome, com os limites de
    // bytes e de razão de compressão de uma parte.
    bool CopiarEntrada(std::string_view Nome, std::ostream& Saida, std::string& Erro) const;
    // Verdadeiro quando o pacote tem uma pasta de trabalho (é uma planilha, não um zip qualquer).
    bool EhPlanilha() const;

private:
    struct TDados;
    TLimitesXlsx FLimites;
    std::unique_ptr<TDados> F;
};

// Coluna "A" -> 0, "AB" -> 27; -1 quando o texto não é uma referência de coluna válida.
int32_t ColunaDaReferencia(std::string_view Referencia, uint32_t* Linha = nullptr);
// Nome da coluna a partir de 0: 0 -> "A", 27 -> "AB".
std::string NomeColuna(uint32_t Coluna);
