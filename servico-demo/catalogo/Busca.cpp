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

TIndiceBusca::TIndiceBusca(const std::vector<std::string_view>& Nomes,
                           const std::vector<std::string_view>& Codigos) {
    FInicioNomes.reserve(Nomes.size() + 1);
    FInicioCodigos.reserve(Nomes.size() + 1);
    for (std::size_t N = 0; N < Nomes.size(); ++N) {
        FInicioNomes.push_back(static_cast<uint32_t>(FNomes.size()));
        FNomes += Nomes[N];
        FInicioCodigos.push_back(static_cast<uint32_t>(FCodigos.size()));
        FCodigos += N < Codigos.size() ? Codigos[N] : std::string_view();
        const std::string_view Nome = Nomes[N];
        for (std::size_t I = 0; I + 3 <= Nome.size(); ++I) {
            auto& Lista = FListas[Trigrama(Nome, I)];
            // Os nomes entram em ordem: a lista fica crescente e sem repetição.
            if (Lista.empty() || Lista.back() != N)
                Lista.push_back(static_cast<uint32_t>(N));
        }
    }
    FInicioNomes.push_back(static_cast<uint32_t>(FNomes.size()));
    FInicioCodigos.push_back(static_cast<uint32_t>(FCodigos.size()));
}

std::optional<std::vector<uint32_t>> TIndiceBusca::Candidatos(const TPesquisa& Pesquisa) const {
    if (Pesquisa.Palavras.size() == 1 && SoDigitos(Pesquisa.Palavras[0]))
        return std::nullopt;
    std::vector<const std::vector<uint32_t>*> Listas;
    for (const auto P : Pesquisa.Palavras)
        for (std::size_t I = 0; I + 3 <= P.size(); ++I) {
            auto It = FListas.find(Trigrama(P, I));
            // Um trigrama que nenhum nome tem: nada casa.
            if (It == FListas.end())
                return std::vector<uint32_t>();
            Listas.push_back(&It->second);
        }
    if (Listas.empty())
        return std::nullopt;
    // A interseção de todas, da mais curta para a mais longa: com uma só (a mais curta), uma palavra
    // comum deixava centenas de candidatos que não casavam para conferir.
    std::sort(Listas.begin(), Listas.end(),
              [](const auto* A, const auto* B) { return A->size() < B->size(); });
    Listas.erase(std::unique(Listas.begin(), Listas.end()), Listas.end());
    std::vector<uint32_t> R = *Listas.front();
    for (std::size_t L = 1; L < Listas.size() && !R.empty(); ++L) {
        const std::vector<uint32_t>& Lista = *Listas[L];
        std::size_t Ficam = 0;
        if (Lista.size() / 16 > R.size()) {
            // Poucos que restam contra uma lista longa: saltar por ela com busca binária.
            auto It = Lista.begin();
            for (const uint32_t X : R) {
                It = std::lower_bound(It, Lista.end(), X);
                if (It == Lista.end())
                    break;
                if (*It == X)
                    R[Ficam++] = X;
            }
        } else {
            // Tamanhos parecidos (o comum: os trigramas de uma palavra andam juntos): percorrer as duas.
            std::size_t J = 0;
            for (std::size_t I = 0; I < R.size() && J < Lista.size();) {
                if (R[I] < Lista[J]) {
                    ++I;
                } else if (Lista[J] < R[I]) {
                    ++J;
                } else {
                    R[Ficam++] = R[I];
                    ++I;
                    ++J;
                }
            }
        }
        R.resize(Ficam);
    }
    return R;
}

std::vector<uint32_t> TIndiceBusca::Procurar(const TPesquisa& Pesquisa) const {
    if (auto Candidatos = this->Candidatos(Pesquisa)) {
        // Os que casam ficam no próprio vetor dos candidatos: cada vetor grande a mais era uma alocação
        // que fazia o malloc reorganizar as sobras miúdas da página.
        std::vector<uint32_t> C = std::move(*Candidatos);
        // Os candidatos saltam pelo texto dos nomes: pedir o nome de alguns à frente enquanto confere o
        // atual esconde a espera pela memória.
        constexpr std::size_t Adiante = 16;
        std::size_t Ficam = 0;
        for (std::size_t K = 0; K < C.size(); ++K) {
#if defined(__GNUC__)
            if (K + Adiante < C.size()) {
                // Um nome passa de uma linha de cache: as duas primeiras.
                const char* Adiantado = FNomes.data() + FInicioNomes[C[K + Adiante]];
                __builtin_prefetch(Adiantado);
                __builtin_prefetch(Adiantado + 64);
            }
#endif
            if (Pesquisa.Casa(Nome(C[K]), Codigo(C[K])))
                C[Ficam++] = C[K];
        }
        C.resize(Ficam);
        return C;
    }
    std::vector<uint32_t> R;
    const auto Total = static_cast<uint32_t>(FInicioNomes.empty() ? 0 : FInicioNomes.size() - 1);
    for (uint32_t I = 0; I < Total; ++I)
        if (Pesquisa.Casa(Nome(I), Codigo(I)))
            R.push_back(I);
    return R;
}
