/*
 * Turns texts as the grids show them into sortable values, a double for numbers and a month count
 * for references, and checks the page total a response claims. The functions share no changing
 * state, so the order of calls does not matter. A text that cannot be read gives an empty optional
 * rather than zero, which lets a caller tell an absent price from a price of zero. The month count
 * runs on across years, so December and the following January differ by one.
 */
#include "regras/uRegrasNavegacao.h"

#include <array>
#include <charconv>
#include <cstdlib>

namespace {

bool EhDigito(char Ch) {
    return Ch >= '0' && Ch <= '9';
}

// Lowers ASCII letters only; UTF-8 bytes such as those of "ç" pass through unchanged.
std::string Minusculas(std::string Texto) {
    for (char& Ch : Texto)
        if (Ch >= 'A' && Ch <= 'Z')
            Ch = static_cast<char>(Ch - 'A' + 'a');
    return Texto;
}

// Accepts the text only if the whole of it is an integer: from_chars stops at the first foreign
// character, so the Ptr test rejects "2024x".
std::optional<int> Inteiro(const std::string& Texto) {
    int Valor = 0;
    const char* Fim = Texto.data() + Texto.size();
    const auto [Ptr, Erro] = std::from_chars(Texto.data(), Fim, Valor);
    if (Erro != std::errc() || Ptr != Fim || Texto.empty())
        return std::nullopt;
    return Valor;
}

} // namespace

std::optional<double> ValorNumerico(const std::string& Texto) {
    std::string Limpo;
    bool Negativo = false;
    for (char Ch : Texto) {
        if (EhDigito(Ch) || Ch == '.' || Ch == ',')
            Limpo += Ch;
        else if (Ch == '-' && Limpo.empty())
            Negativo = true;
        else if (Ch == '+' && Limpo.empty())
            continue;
        else if (Ch == 'R' || Ch == '$' || Ch == '%' || Ch == ' ' ||
                 static_cast<unsigned char>(Ch) >= 0x80) // espaço fixo e outros separadores da localidade
            continue;
        else
            return std::nullopt;
    }
    const auto UltimoPonto = Limpo.rfind('.');
    const auto UltimaVirgula = Limpo.rfind(',');
    // Zero means no decimal separator: "1.234.567" repeats its point, so the points are dropped as
    // grouping and the result is 1234567. "1.234,56" has both, the comma comes last, and Numero
    // becomes "1234.56".
    char Decimal = 0;
    if (UltimoPonto != std::string::npos && UltimaVirgula != std::string::npos)
        Decimal = UltimoPonto > UltimaVirgula ? '.' : ',';
    else if (UltimoPonto != std::string::npos)
        Decimal = Limpo.find('.') == UltimoPonto ? '.' : 0;
    else if (UltimaVirgula != std::string::npos)
        Decimal = Limpo.find(',') == UltimaVirgula ? ',' : 0;
    std::string Numero;
    for (char Ch : Limpo) {
        if (EhDigito(Ch))
            Numero += Ch;
        else if (Ch == Decimal)
            Numero += '.';
    }
    // A lone "-" or "R$" leaves no digits and ends here.
    if (Numero.empty() || Numero == ".")
        return std::nullopt;
    char* Fim = nullptr;
    const double Valor = std::strtod(Numero.c_str(), &Fim);
    if (Fim == nullptr || *Fim != '\0')
        return std::nullopt;
    return Negativo ? -Valor : Valor;
}

std::optional<int> ValorMes(const std::string& Texto) {
    static const std::array<const char*, 12> Nomes = {"janeiro",  "fevereiro", "março",    "abril",
                                                      "maio",     "junho",     "julho",    "agosto",
                                                      "setembro", "outubro",   "novembro", "dezembro"};
    // yyyy-mm-dd (com ou sem hora depois)
    if (Texto.size() >= 10 && Texto[4] == '-' && Texto[7] == '-') {
        const auto Ano = Inteiro(Texto.substr(0, 4));
        const auto Mes = Inteiro(Texto.substr(5, 2));
        if (Ano && Mes && *Mes >= 1 && *Mes <= 12)
            return *Ano * 12 + *Mes;
        return std::nullopt;
    }
    const auto Barra = Texto.find('/');
    if (Barra == std::string::npos)
        return std::nullopt;
    const auto Ano = Inteiro(Texto.substr(Barra + 1));
    if (!Ano)
        return std::nullopt;
    const std::string Parte = Minusculas(Texto.substr(0, Barra));
    // A numeric month is tried first, then the names; "março/2024" matches index 2 and gives 2024
    // × 12 + 2 + 1 = 24291.
    if (const auto Mes = Inteiro(Parte); Mes && *Mes >= 1 && *Mes <= 12)
        return *Ano * 12 + *Mes;
    for (std::size_t I = 0; I < Nomes.size(); ++I)
        if (Parte == Nomes[I])
            return *Ano * 12 + static_cast<int>(I) + 1;
    return std::nullopt;
}

bool TotalPaginasAceitavel(const TJson& Resposta) {
    if (!Resposta.is_object())
        return true;
    const auto It = Resposta.find("total_paginas");
    if (It == Resposta.end())
        return true;
    // The JSON library also reports unsigned values as integers, so this test comes first and
    // compares without a sign conversion.
    if (It->is_number_unsigned())
        return It->get<unsigned long long>() <= static_cast<unsigned long long>(MaximoTotalPaginas);
    if (It->is_number_integer()) {
        const auto V = It->get<long long>();
        return V >= 0 && V <= MaximoTotalPaginas;
    }
    // Um total fracionário também é resposta inválida; texto e outros tipos seguem a leitura dos totais.
    if (It->is_number_float()) {
        const double V = It->get<double>();
        return V >= 0 && V <= static_cast<double>(MaximoTotalPaginas);
    }
    return true;
}

std::string TituloComCodigo(const std::string& Titulo, const std::string& Codigo) {
    const std::string Limpo = Aparar(Codigo);
    return Limpo.empty() ? Titulo : Titulo + " - " + Limpo;
}
