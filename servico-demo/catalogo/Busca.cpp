#include "catalogo/Busca.h"

#include <algorithm>
#include <cstring>

std::string NormalizarBusca(std::string_view Texto) {
    // Letras acentuadas de U+00C0 a U+00FF, na ordem, sem acento e em minúscula ('\0' deixa como está).
    static const char Base[] = "aaaaaaaceeeeiiii"
                               "dnooooo\0ouuuuy\0s"
                               "aaaaaaaceeeeiiii"
                               "dnooooo\0ouuuuy\0y";
    std::string R;
    R.reserve(Texto.size());
    for (std::size_t I = 0; I < Texto.size(); ++I) {
        auto Ch = static_cast<unsigned char>(Texto[I]);
        if (Ch < 0x80) {
            R += static_cast<char>(Ch >= 'A' && Ch <= 'Z' ? Ch - 'A' + 'a' : Ch);
            continue;
        }
        if (Ch == 0xC3 && I + 1 < Texto.size()) {
            auto Seg = static_cast<unsigned char>(Texto[I + 1]);
            if (Seg >= 0x80 && Seg <= 0xBF) {
                unsigned Codigo = 0xC0u + (Seg - 0x80u);
                char B = Base[Codigo - 0xC0u];
                if (B != '\0') {
                    R += B;
                    ++I;
                    continue;
                }
            }
        }
        R += static_cast<char>(Ch);
    }
    return R;
}

namespace {

std::string_view SemZerosAEsquerda(std::string_view Texto) {
    while (Texto.size() > 1 && Texto.front() == '0')
        Texto.remove_prefix(1);
    return Texto;
}

bool SoDigitos(std::string_view Texto) {
    if (Texto.empty())
        return false;
    for (char Ch : Texto)
        if (Ch < '0' || Ch > '9')
            return false;
    return true;
}

} // namespace

namespace {

// memmem onde existe (glibc): nos nomes, cheios da primeira letra da palavra, o find para em cada uma e
// era a maior parte do custo de uma busca num catálogo grande.
bool Contem(std::string_view Nome, std::string_view Palavra) {
    // Também poupa o memmem de um ponteiro nulo (um nome vazio).
    if (Nome.size() < Palavra.size())
        return false;
#ifdef __GLIBC__
    return ::memmem(Nome.data(), Nome.size(), Palavra.data(), Palavra.size()) != nullptr;
#else
    return Nome.find(Palavra) != std::string_view::npos;
#endif
}

} // namespace

TPesquisa::TPesquisa(std::string_view Texto) : Normalizado(NormalizarBusca(Texto)) {
    std::string_view Resto = Normalizado;
    while (!Resto.empty()) {
        const auto Inicio = Resto.find_first_not_of(" \t\r\n");
        if (Inicio == std::string_view::npos)
            break;
        Resto.remove_prefix(Inicio);
        const auto Fim = std::min(Resto.find_first_of(" \t\r\n"), Resto.size());
        Palavras.push_back(Resto.substr(0, Fim));
        Resto.remove_prefix(Fim);
    }
}

bool TPesquisa::Casa(std::string_view NomeNormalizado, std::string_view Codigo) const {
    // Sem palavra nenhuma é "carregar todos".
    if (Palavras.empty())
        return true;
    if (Palavras.size() == 1 && SoDigitos(Palavras[0]) && SoDigitos(Codigo) &&
        SemZerosAEsquerda(Palavras[0]) == SemZerosAEsquerda(Codigo))
        return true;
    for (const auto P : Palavras)
        if (!Contem(NomeNormalizado, P))
            return false;
    return true;
}

bool CasaPesquisa(std::string_view NomeNormalizado, std::string_view Codigo, std::string_view Texto) {
    return TPesquisa(Texto).Casa(NomeNormalizado, Codigo);
}

namespace {

uint32_t Trigrama(std::string_view T, std::size_t I) {
    return static_cast<uint32_t>(static_cast<unsigned char>(T[I])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(T[I + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(T[I + 2]));
}

} // namespace

TIndiceBusca::TIndiceBusca(const std::vector<std::string_view>& Nomes) {
    for (std::size_t N = 0; N < Nomes.size(); ++N) {
        const std::string_view Nome = Nomes[N];
        for (std::size_t I = 0; I + 3 <= Nome.size(); ++I) {
            auto& Lista = FListas[Trigrama(Nome, I)];
            // Os nomes entram em ordem: a lista fica crescente e sem repetição.
            if (Lista.empty() || Lista.back() != N)
                Lista.push_back(static_cast<uint32_t>(N));
        }
    }
}

std::optional<std::vector<uint32_t>> TIndiceBusca::Candidatos(const TPesquisa& Pesquisa) const {
    if (Pesquisa.Palavras.size() == 1 && SoDigitos(Pesquisa.Palavras[0]))
        return std::nullopt;
    // A lista mais curta entre os trigramas de todas as palavras: todo nome que casa está nela.
    static const std::vector<uint32_t> Vazia;
    const std::vector<uint32_t>* Menor = nullptr;
    for (const auto P : Pesquisa.Palavras)
        for (std::size_t I = 0; I + 3 <= P.size(); ++I) {
            auto It = FListas.find(Trigrama(P, I));
            const std::vector<uint32_t>& Lista = It == FListas.end() ? Vazia : It->second;
            if (!Menor || Lista.size() < Menor->size())
                Menor = &Lista;
        }
    if (!Menor)
        return std::nullopt;
    return *Menor;
}
