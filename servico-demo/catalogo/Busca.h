#pragma once
// A busca por nome ou código que os dois catálogos (o inventado e o importado) usam: a mesma regra
// para quem pesquisa, seja qual for a fonte.

#include <string>
#include <string_view>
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
