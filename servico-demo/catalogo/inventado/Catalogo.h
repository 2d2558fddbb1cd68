#pragma once
// Catálogo de exemplo do serviço de demonstração: insumos, composições e preços inventados,
// gerados em código de forma determinística (os mesmos dados em toda execução).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class TTipoInsumo { Material, MaoDeObra, Equipamento, Servicos };

struct TPrecos {
    double Desonerado = 0;
    double NaoDesonerado = 0;
    double SemEncargos = 0;
};

struct TInsumo {
    std::string Codigo; // texto de 5 dígitos: zeros à esquerda fazem parte do código
    std::string Nome;
    std::string Unidade;
    TTipoInsumo Tipo = TTipoInsumo::Material;
    std::string Familia;
    std::string DescricaoDetalhada; // vazia em alguns, de propósito
    bool Representativo = false;
    bool TemImagem = false;
    std::string NomeNormalizado;
    // Parâmetros da série de preços.
    double Base = 0;
    double Tendencia = 0;
    double Amplitude = 0;
    double Fase = 0;
    uint64_t Semente = 0;
};

struct TItemComposicao {
    bool EhComposicao = false;
    std::size_t Indice = 0; // em Insumos() ou em Composicoes()
    double Quantidade = 0;
};

struct TComposicao {
    int32_t Codigo = 0;
    std::string Nome;
    std::string Unidade;
    std::string Grupo;
    std::string Classe;
    std::string NomeNormalizado;
    std::vector<TItemComposicao> Itens;
    // Insumos finais com as quantidades multiplicadas pelas sub-composições, em ordem de código.
    std::vector<std::pair<std::size_t, double>> Explodida;
};

struct TParcelaMaoObra {
    double Desonerado = 0;    // percentual do preço desonerado que é mão de obra
    double NaoDesonerado = 0; // idem, não desonerado
};

// Texto de um tipo de insumo como o serviço o mostra ("MATERIAL", "MÃO DE OBRA", ...).
std::string TextoTipoInsumo(TTipoInsumo Tipo);

class TCatalogo {
public:
    TCatalogo();

    // Meses de referência "yyyy-mm-01" do mais antigo ao mais novo.
    const std::vector<std::string>& Meses() const { return FMeses; }
    std::optional<std::size_t> PosicaoMes(std::string_view Data) const;

    const std::vector<TInsumo>& Insumos() const { return FInsumos; }
    const std::vector<TComposicao>& Composicoes() const { return FComposicoes; }
    std::optional<std::size_t> InsumoPorCodigo(std::string_view Codigo) const;
    std::optional<std::size_t> ComposicaoPorCodigo(int64_t Codigo) const;

    // Preços por regime, já em centavos. Uf e Mes são posições em UFs() e Meses().
    TPrecos PrecoInsumo(std::size_t Insumo, std::size_t Uf, std::size_t Mes) const;
    TPrecos PrecoComposicao(std::size_t Composicao, std::size_t Uf, std::size_t Mes) const;
    TParcelaMaoObra MaoObraComposicao(std::size_t Composicao, std::size_t Uf, std::size_t Mes) const;

private:
    TPrecos PrecoInsumoNaUF(std::size_t Insumo, std::size_t Uf, std::size_t Mes) const;
    void GerarMeses();
    void GerarInsumos();
    void GerarComposicoes();
    void Explodir(TComposicao& C) const;
    // Insumo pela família e pelo texto da variante (vazio nas famílias de um só insumo).
    std::size_t Insumo(std::string_view Familia, std::string_view Variante = {}) const;

    std::vector<std::string> FMeses;
    std::vector<TInsumo> FInsumos;
    std::vector<TComposicao> FComposicoes;
    std::map<std::string, std::size_t, std::less<>> FPorChave; // "família|variante" -> insumo
};
