#pragma once
// A busca por nome ou código que os dois catálogos (o inventado e o importado) usam: a mesma regra
// para quem pesquisa, seja qual for a fonte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Minúsculas e sem acentos (Latin-1 em UTF-8), para a busca por nome.
std::string NormalizarBusca(std::string_view Texto);
// A pesquisa casa quando cada palavra do texto aparece no nome, em qualquer ordem, sem caixa e sem
// acento; um texto só de dígitos casa também o código sem os zeros à esquerda ("215" acha 00215).
bool CasaPesquisa(std::string_view NomeNormalizado, std::string_view Codigo, std::string_view Texto);
// O texto da pesquisa já normalizado e separado em palavras: preparado uma vez por consulta, e não
// uma vez por item percorrido (era a maior parte do custo de uma página).
struct TPesquisa {
    std::string Normalizado;
    std::vector<std::string_view> Palavras; // apontam para Normalizado
    explicit TPesquisa(std::string_view Texto);
    TPesquisa(const TPesquisa&) = delete;
    TPesquisa& operator=(const TPesquisa&) = delete;
    bool Casa(std::string_view NomeNormalizado, std::string_view Codigo) const;
};

// Índice de trigramas sobre nomes já normalizados, para catálogos grandes. Guarda uma cópia compacta dos
// nomes e códigos (um texto só, um atrás do outro): conferir os candidatos lendo nomes espalhados pela
// memória, cada um no seu item, custava mais que o resto da consulta.
class TIndiceBusca {
public:
    TIndiceBusca() = default;
    // Nomes (normalizados) e códigos na mesma ordem; as posições devolvidas são as desta ordem.
    TIndiceBusca(const std::vector<std::string_view>& Nomes, const std::vector<std::string_view>& Codigos);
    // Posições, em ordem crescente, dos itens que casam: a mesma regra de TPesquisa::Casa, que é quem
    // decide; o índice só escolhe quem conferir.
    std::vector<uint32_t> Procurar(const TPesquisa& Pesquisa) const;
    // Posições (em ordem crescente) dos nomes que podem casar: os que têm todos os trigramas de todas as
    // palavras. Nulo quando o índice não ajuda e é preciso percorrer todos: nenhuma palavra de três letras
    // ou mais, ou um texto só de dígitos (que casa o código, não o nome).
    std::optional<std::vector<uint32_t>> Candidatos(const TPesquisa& Pesquisa) const;

private:
    std::string_view Nome(uint32_t I) const { return Trecho(FNomes, FInicioNomes, I); }
    std::string_view Codigo(uint32_t I) const { return Trecho(FCodigos, FInicioCodigos, I); }
    static std::string_view Trecho(const std::string& Texto, const std::vector<uint32_t>& Inicio,
                                   uint32_t I) {
        return std::string_view(Texto).substr(Inicio[I], Inicio[I + 1] - Inicio[I]);
    }

    std::string FNomes, FCodigos;
    std::vector<uint32_t> FInicioNomes, FInicioCodigos; // um a mais que os itens: o fim do último
    std::unordered_map<uint32_t, std::vector<uint32_t>> FListas;
};
