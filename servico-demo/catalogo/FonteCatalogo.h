#pragma once
// O que as rotas pedem a um catálogo. Duas fontes: o catálogo inventado em código e o banco
// importado da planilha mensal do SINAPI. As chaves são opacas: cada fonte sabe o que elas são.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Preço ausente: a planilha não tem preço para aquela UF ou regime.
struct TPrecosItem {
    std::optional<double> Desonerado;
    std::optional<double> NaoDesonerado;
    std::optional<double> SemEncargos;
};

struct TMaoObraItem {
    std::optional<double> Desonerado;
    std::optional<double> NaoDesonerado;
};

struct TDadosInsumo {
    std::string Codigo, Nome, Unidade, Tipo;
    TPrecosItem Precos;
    // Membros do detalhe.
    std::string Familia, DescricaoDetalhada, OrigemPreco;
    bool Representativo = false;
};

struct TDadosComposicao {
    int64_t Codigo = 0;
    std::string Nome, Unidade, Grupo, Classe;
    TPrecosItem Precos;
    TMaoObraItem MaoObra;
};

struct TItemAnalitico {
    bool EhComposicao = false;
    std::string CodigoInsumo;     // quando é insumo
    int64_t CodigoComposicao = 0; // quando é composição
    std::string Nome, Unidade;
    double Quantidade = 0;
    TPrecosItem Precos;
};

struct TInsumoExplodido {
    std::string Codigo, Nome, Unidade, TipoInsumo;
    double Quantidade = 0;
    TPrecosItem Precos;
};

// As 28 UFs, "BR" (média nacional) primeiro: as posições de UF que as fontes recebem.
const std::vector<std::string>& UFs();
// Posição da UF em UFs(); nula quando desconhecida.
std::optional<std::size_t> PosicaoUF(std::string_view UF);

// Arredonda a centavos.
double Centavos(double Valor);

struct TFotoInsumo {
    std::size_t Chave = 0;
    uint64_t Semente = 0;
    int Tipo = 0;
};

class TFonteCatalogo {
public:
    virtual ~TFonteCatalogo() = default;

    // Meses de referência "aaaa-mm-01" do mais antigo ao mais novo; nunca vazio.
    virtual const std::vector<std::string>& Meses() const = 0;
    virtual std::optional<std::size_t> PosicaoMes(std::string_view Data) const = 0;

    // Uf e Mes são posições em UFs() e Meses().
    virtual std::optional<std::size_t> InsumoPorCodigo(std::string_view Codigo) const = 0;
    virtual std::vector<std::size_t> InsumosPorNome(const std::string& BuscaNormalizada,
                                                    std::size_t Mes) const = 0;
    // Nulo quando o insumo não está no catálogo daquele mês.
    virtual std::optional<TPrecosItem> PrecoInsumo(std::size_t Chave, std::size_t Uf,
                                                   std::size_t Mes) const = 0;
    virtual TDadosInsumo Insumo(std::size_t Chave, std::size_t Uf, std::size_t Mes) const = 0;

    virtual std::optional<std::size_t> ComposicaoPorCodigo(int64_t Codigo) const = 0;
    virtual std::vector<std::size_t> ComposicoesPorNome(const std::string& BuscaNormalizada,
                                                        std::size_t Mes) const = 0;
    virtual std::optional<TPrecosItem> PrecoComposicao(std::size_t Chave, std::size_t Uf,
                                                       std::size_t Mes) const = 0;
    virtual TDadosComposicao Composicao(std::size_t Chave, std::size_t Uf, std::size_t Mes) const = 0;
    virtual std::vector<TItemAnalitico> Itens(std::size_t Chave, std::size_t Uf, std::size_t Mes) const = 0;
    // Insumos finais em ordem de código, com as quantidades multiplicadas ao longo da árvore.
    virtual std::vector<TInsumoExplodido> Explodida(std::size_t Chave, std::size_t Uf,
                                                    std::size_t Mes) const = 0;

    // Nulo quando o insumo não tem foto.
    virtual std::optional<TFotoInsumo> Foto(std::string_view Codigo) const = 0;

    // O total da composição explodida: falso, o preço da composição no regime; verdadeiro, a soma dos
    // valores das linhas (quando o preço publicado não sai das linhas que a fonte mostra).
    virtual bool TotalExplodidaSomaLinhas() const { return false; }
};

// A fonte inventada, dona do catálogo gerado em código; as respostas são as de sempre.
std::unique_ptr<TFonteCatalogo> CriarFonteInventada();
