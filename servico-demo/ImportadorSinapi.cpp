// Importação da planilha mensal do SINAPI: acha as abas pelo nome, o cabeçalho pelos textos e as
// colunas pelo texto do cabeçalho; grava o mês no banco numa transação só.

#include "BancoSinapi.h"
#include "Catalogo.h"
#include "LeitorXlsx.h"
#include "Sinapi.h"
#include "app/uDominio.h"
#include "config/uPlataforma.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>

namespace {

// Limits how far down a tab the header may start. LerAba buffers one row more than this, so with
// 60 it holds rows numbered up to 61, and AcharCabecalho quotes the same value in its error
// message.
constexpr uint32_t LinhasDoCabecalho = 60;
// Teto de um texto gravado (descrição, unidade, grupo...): os reais têm menos de 1 KiB.
constexpr std::size_t MaxTextoGravado = 4096;
// Teto dos textos gravados de um mês: o mês real grava uns 20 MB de textos.
constexpr uint64_t MaxBytesGravados = uint64_t(256) << 20;

// ---- Textos ----

// Sem acento, minúsculas e um espaço só entre as palavras: "Código  do\nInsumo" -> "codigo do insumo".
std::string Normalizar(std::string_view T) {
    std::string N = NormalizarBusca(T), R;
    for (char C : N) {
        const bool Branco = static_cast<unsigned char>(C) <= 32 || static_cast<unsigned char>(C) == 0xA0;
        // A run of blanks becomes one space because a space is added only when the result is
        // non-empty and does not already end in one. That also drops leading blanks, and the
        // single trailing space that may remain is popped after the loop.
        if (Branco) {
            if (!R.empty() && R.back() != ' ')
                R += ' ';
        } else {
            R += C;
        }
    }
    if (!R.empty() && R.back() == ' ')
        R.pop_back();
    return R;
}

bool Contem(std::string_view T, std::string_view P) {
    return T.find(P) != std::string_view::npos;
}

// Decides whether a row carries an item code; titles, notes and group rows fail here and are
// skipped. The 18-digit ceiling matters to the callers that pass the text to std::stoll:
// 999999999999999999 still fits in int64_t, so the conversion cannot overflow. Empty text is
// rejected.
bool SoDigitos(std::string_view T) {
    return !T.empty() && T.size() <= 18 &&
           std::all_of(T.begin(), T.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// The catalogue list without its first entry, built once on first use. Each entry left here must
// have a price column in the Insumos and Composicoes tabs, otherwise Mapear reports it as missing.
const std::vector<std::string>& UFsDaPlanilha() {
    static const std::vector<std::string> U(TCatalogo::UFs().begin() + 1, TCatalogo::UFs().end());
    return U;
}

// Converts ASCII letters only; bytes of accented characters pass through unchanged. That is enough
// for UFDaColuna, which turns normalized text such as "ac" back into "AC".
std::string Maiusculas(std::string T) {
    for (char& C : T)
        if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - 'a' + 'A');
    return T;
}

// Código de item: números vêm sem casas decimais ("370", não "370.0").
std::string TextoCodigo(const TCelulaXlsx& C) {
    // A text cell keeps its exact digits, including leading zeros: "00370" stays "00370", while a
    // numeric cell holding 370.0 gives "370".
    if (!C.Numerica)
        return Aparar(C.Texto);
    double V = 0;
    auto [Fim, Erro] = std::from_chars(C.Texto.data(), C.Texto.data() + C.Texto.size(), V);
    // The range tests come before the cast to int64_t so that the cast stays within range. A
    // fractional number such as 370.5 differs from its truncated value and is returned as written,
    // which SoDigitos later refuses because of the point. A number stored as "1E3" becomes "1000".
    if (Erro != std::errc() || V < 0 || V > 1e15 || V != static_cast<double>(static_cast<int64_t>(V)))
        return Aparar(C.Texto);
    return std::to_string(static_cast<int64_t>(V));
}

// Número da planilha: célula numérica, ou texto brasileiro ("1.234,56"); vazio ou "-" é ausência.
// Falso quando há texto que não é número.
bool LerValor(const TCelulaXlsx& C, std::optional<double>& Valor) {
    Valor.reset();
    std::string T = Aparar(C.Texto);
    if (T.empty() || T == "-")
        return true;
    // Only text cells go through the Brazilian rules; numeric cells already use a decimal point.
    // "R$ 1.234,56" loses the prefix, then the point because a comma is present, and becomes
    // "1234.56". "12,5%" becomes 12.5: the sign is dropped without dividing by 100.
    if (!C.Numerica) {
        if (T.rfind("R$", 0) == 0)
            T = Aparar(T.substr(2));
        if (!T.empty() && T.back() == '%')
            T = Aparar(T.substr(0, T.size() - 1));
        std::string S;
        const bool Virgula = Contem(T, ",");
        // Sem vírgula, pontos seguidos de três dígitos são de milhar ("1.234"); senão, ponto decimal.
        const bool PontoMilhar = !Virgula && std::regex_match(T, std::regex(R"(-?\d{1,3}(\.\d{3})+)"));
        for (char Ch : T) {
            if (Ch == '.' && (Virgula || PontoMilhar))
                continue;
            S += Ch == ',' ? '.' : Ch;
        }
        T = S;
    }
    double V = 0;
    auto [Fim, Erro] = std::from_chars(T.data(), T.data() + T.size(), V);
    // The whole text must be consumed, so "12 m" is refused instead of being read as 12. A lone
    // "R$" is empty by now and fails as well.
    if (Erro != std::errc() || Fim != T.data() + T.size())
        return false;
    Valor = V;
    return true;
}

// Absent cells read as an empty one, which covers both rows shorter than the header and the -1
// that TMapa::Col gives for an optional column that was not found. Callers can thus read any
// column without checking it first. The empty cell is one shared static object.
const TCelulaXlsx& Celula(const TLinhaXlsx& L, int32_t Coluna) {
    static const TCelulaXlsx Vazia;
    if (Coluna < 0 || static_cast<std::size_t>(Coluna) >= L.Celulas.size())
        return Vazia;
    return L.Celulas[static_cast<std::size_t>(Coluna)];
}

std::string ListaTextos(const std::vector<std::string>& Textos) {
    std::string R;
    for (const auto& T : Textos)
        R += (R.empty() ? "" : ", ") + ("\"" + T + "\"");
    return R.empty() ? "(nenhum)" : R;
}

// ---- Cabeçalho ----

enum class TTipoAba { Insumos, Composicoes, Analitico };

// Describes one tab to import. Regime and ColunaMaoObra are pasted into the SQL text, since column
// names cannot be bound as parameters, so they must remain literals from the table below. Regime
// is null for the analytic tab, which must not reach the two price importers.
struct TAbaSinapi {
    std::string Nome; // como procurada
    TTipoAba Tipo;
    const char* Regime;        // coluna do banco, de uma lista fixa
    const char* ColunaMaoObra; // coluna da parcela de mão de obra, ou nula
    const char* Descricao;
};

// The order matters, because the import walks this list. Names and units are inserted with DO
// NOTHING, so the first tab that mentions a code supplies them and later tabs add only their
// prices. The analytic tab comes last and creates just the compositions that no price tab has
// listed.
const std::vector<TAbaSinapi>& AbasSinapi() {
    static const std::vector<TAbaSinapi> A = {
        {"ISD", TTipoAba::Insumos, "nao_desonerado", nullptr, "insumos sem desoneração"},
        {"ICD", TTipoAba::Insumos, "desonerado", nullptr, "insumos com desoneração"},
        {"ISE", TTipoAba::Insumos, "sem_encargos", nullptr, "insumos sem encargos"},
        {"CSD", TTipoAba::Composicoes, "nao_desonerado", "mo_nao_desonerado", "composições sem desoneração"},
        {"CCD", TTipoAba::Composicoes, "desonerado", "mo_desonerado", "composições com desoneração"},
        {"CSE", TTipoAba::Composicoes, "sem_encargos", nullptr, "composições sem encargos"},
        {"Analítico", TTipoAba::Analitico, nullptr, nullptr, "itens das composições"},
    };
    return A;
}

// Uma coluna procurada: o nome mostrado e a regra sobre o texto normalizado do cabeçalho.
struct TColunaProcurada {
    const char* Nome;
    const char* Exemplo;
    bool Obrigatoria;
    std::function<bool(const std::string&)> Casa;
};

bool EhCodigo(const std::string& T) {
    return T.rfind("cod", 0) == 0 || Contem(T, " cod") || Contem(T, "codigo");
}

// The order of each list is significant: Mapear gives each entry the first free column that
// matches and then marks that column as taken. More specific rules therefore precede broader ones
// that would accept the same header.
std::vector<TColunaProcurada> ColunasProcuradas(TTipoAba Tipo) {
    auto Descricao = [](const std::string& T) { return Contem(T, "descricao") || T.rfind("descr", 0) == 0; };
    // The short forms must match in full, because testing "un" as a prefix would also accept
    // unrelated words that begin with those letters.
    auto Unidade = [](const std::string& T) {
        return T == "un" || T == "und" || T == "unid" || T.rfind("unidade", 0) == 0 || T == "un." ||
               T == "unid.";
    };
    if (Tipo == TTipoAba::Insumos)
        return {{"código", "Código do Insumo", true, EhCodigo},
                {"descrição", "Descrição do Insumo", true, Descricao},
                {"unidade", "Unidade", true, Unidade},
                {"classificação", "Classificação", false,
                 [](const std::string& T) { return Contem(T, "classifica"); }},
                {"origem do preço", "Origem de Preço", false,
                 [](const std::string& T) { return Contem(T, "origem"); }}};
    if (Tipo == TTipoAba::Composicoes)
        return {{"código", "Código da Composição", true, EhCodigo},
                {"descrição", "Descrição", true, Descricao},
                {"unidade", "Unidade", true, Unidade},
                {"grupo", "Grupo", false,
                 [](const std::string& T) { return Contem(T, "grupo") || Contem(T, "classifica"); }}};
    // Three ways to find codes. With "Código da Composição" and "Código do Item" the specific
    // entries take both columns; with a single "Código" only the generic entry matches and serves
    // both roles. All three are optional here because Mapear requires at least one of them as a
    // group.
    return {{"código da composição", "Código da Composição", false,
             [](const std::string& T) { return EhCodigo(T) && Contem(T, "composicao"); }},
            {"código do item", "Código do Item", false,
             [](const std::string& T) { return EhCodigo(T) && Contem(T, "item"); }},
            {"código", "Código", false, EhCodigo},
            {"tipo do item", "Tipo Item", true, [](const std::string& T) { return Contem(T, "tipo"); }},
            {"descrição", "Descrição", true, Descricao},
            {"unidade", "Unidade", true, Unidade},
            {"coeficiente", "Coeficiente", true, [](const std::string& T) {
                 return Contem(T, "coeficiente") || T.rfind("coef", 0) == 0 || Contem(T, "quantidade");
             }}};
}

// The result of reading a header. Columns are zero-based indexes into TLinhaXlsx::Celulas, while
// the header row numbers are those of the sheet. Faltam holds text for the user, but
// PareceCabecalho also inspects that text, so its wording is part of the logic.
struct TMapa {
    std::map<std::string, int32_t> Colunas;        // nome procurado -> coluna
    std::map<std::string, int32_t> Custo, Parcela; // UF -> coluna
    std::vector<std::string> Faltam;
    uint32_t LinhaCabecalho = 0, UltimaLinhaCabecalho = 0;
    std::vector<std::string> TextosVistos;

    int32_t Col(const std::string& Nome) const {
        auto It = Colunas.find(Nome);
        return It == Colunas.end() ? -1 : It->second;
    }
};

// Textos do cabeçalho por coluna, com uma ou duas linhas.
std::vector<std::vector<std::string>> PartesDoCabecalho(const std::vector<const TLinhaXlsx*>& Linhas) {
    std::size_t N = 0;
    for (auto* L : Linhas)
        N = std::max(N, L->Celulas.size());
    std::vector<std::vector<std::string>> P(N);
    for (auto* L : Linhas)
        for (std::size_t C = 0; C < L->Celulas.size(); ++C) {
            std::string T = Normalizar(L->Celulas[C].Texto);
            if (!T.empty() && std::find(P[C].begin(), P[C].end(), T) == P[C].end())
                P[C].push_back(T);
        }
    return P;
}

std::optional<std::string> UFDaColuna(const std::vector<std::string>& Partes) {
    for (const auto& T : Partes) {
        std::string U = Maiusculas(T);
        if (std::find(UFsDaPlanilha().begin(), UFsDaPlanilha().end(), U) != UFsDaPlanilha().end())
            return U;
    }
    return std::nullopt;
}

// Recognizes the header of a labour share column. The bare "as" must be the entire part, since
// those two letters occur inside many ordinary words.
bool EhParcela(const std::vector<std::string>& Partes) {
    for (const auto& T : Partes)
        if (Contem(T, "%as") || T == "as" || T == "% as" || Contem(T, "mao de obra"))
            return true;
    return false;
}

TMapa Mapear(TTipoAba Tipo, const std::vector<const TLinhaXlsx*>& Linhas) {
    TMapa M;
    const auto Partes = PartesDoCabecalho(Linhas);
    std::set<std::size_t> Tomadas;
    // UF of the price column immediately to the left, if there was one. With "AC", "%AS", "AL",
    // "%AS" in columns 3 to 6, column 3 becomes the cost of AC and sets this, column 4 becomes its
    // share and clears it, and columns 5 and 6 do the same for AL.
    std::optional<std::string> UfAnterior;
    // As UFs primeiro: "AC" nunca é confundido com outra coluna.
    if (Tipo != TTipoAba::Analitico) {
        for (std::size_t C = 0; C < Partes.size(); ++C) {
            auto Uf = UFDaColuna(Partes[C]);
            const bool Parcela = EhParcela(Partes[C]);
            if (!Uf && Parcela && UfAnterior && Tipo == TTipoAba::Composicoes) {
                // "%AS" sem UF logo depois da coluna de custo: é da mesma UF.
                M.Parcela.emplace(*UfAnterior, static_cast<int32_t>(C));
                Tomadas.insert(C);
                UfAnterior.reset();
                continue;
            }
            // Cleared for each column that is not an inherited share, so a "%AS" separated from
            // its price by another column is not attributed to that UF.
            UfAnterior.reset();
            if (!Uf)
                continue;
            Tomadas.insert(C);
            if (Parcela && Tipo == TTipoAba::Composicoes) {
                // emplace keeps the first column found for a UF. A second "AC" price column is
                // marked as taken but neither replaces the first nor lets a following "%AS"
                // inherit from it.
                M.Parcela.emplace(*Uf, static_cast<int32_t>(C));
            } else if (M.Custo.emplace(*Uf, static_cast<int32_t>(C)).second) {
                UfAnterior = Uf;
            }
        }
    }
    for (const auto& P : ColunasProcuradas(Tipo)) {
        for (std::size_t C = 0; C < Partes.size(); ++C) {
            if (Tomadas.count(C))
                continue;
            // The parts are joined here, unlike in the UF search, so a title split over two rows
            // still matches: "codigo da" above "composicao" is tested as "codigo da composicao".
            std::string Junto;
            for (const auto& T : Partes[C])
                Junto += (Junto.empty() ? "" : " ") + T;
            if (!Junto.empty() && P.Casa(Junto)) {
                M.Colunas[P.Nome] = static_cast<int32_t>(C);
                Tomadas.insert(C);
                break;
            }
        }
        if (P.Obrigatoria && !M.Colunas.count(P.Nome))
            M.Faltam.push_back(std::string(P.Nome) + " (\"" + P.Exemplo + "\")");
    }
    if (Tipo == TTipoAba::Analitico) {
        const bool AlgumCodigo = M.Colunas.count("código da composição") ||
                                 M.Colunas.count("código do item") || M.Colunas.count("código");
        if (!AlgumCodigo)
            M.Faltam.push_back("código (\"Código da Composição\" e \"Código do Item\")");
    } else {
        // Every UF needs a price column. When none was found a single general message is enough;
        // when some are missing they are listed by name. Both messages contain "UF", which is how
        // PareceCabecalho tells them apart from missing text columns.
        std::vector<std::string> SemUf;
        for (const auto& U : UFsDaPlanilha())
            if (!M.Custo.count(U))
                SemUf.push_back(U);
        if (SemUf.size() == UFsDaPlanilha().size())
            M.Faltam.push_back("uma coluna de preço por UF (\"AC\" … \"TO\")");
        else if (!SemUf.empty()) {
            std::string L;
            for (const auto& U : SemUf)
                L += (L.empty() ? "" : ", ") + U;
            M.Faltam.push_back("as colunas de preço das UFs " + L);
        }
    }
    for (auto* L : Linhas)
        for (const auto& C : L->Celulas)
            if (!Aparar(C.Texto).empty() && std::find(M.TextosVistos.begin(), M.TextosVistos.end(),
                                                      Aparar(C.Texto)) == M.TextosVistos.end())
                M.TextosVistos.push_back(Aparar(C.Texto));
    return M;
}

// Os campos obrigatórios sem UF: o que basta para reconhecer a linha de cabeçalho.
bool PareceCabecalho(const TMapa& M, TTipoAba Tipo) {
    for (const auto& F : M.Faltam)
        if (!Contem(F, "UF") && !(Tipo == TTipoAba::Analitico && F.rfind("código", 0) == 0))
            return false;
    if (Tipo == TTipoAba::Analitico)
        return M.Faltam.empty();
    return M.Custo.size() > 0;
}

// Carries a message ready for the user. It does not derive from std::exception, so
// ImportarPlanilhaSinapi catches it separately and prints it without the database error prefix.
struct TErroImportacao {
    std::string Mensagem;
};

// Acha o cabeçalho entre as primeiras linhas; uma segunda linha de cabeçalho (mesclado em duas) é juntada.
TMapa AcharCabecalho(const TAbaSinapi& Aba, const std::vector<TLinhaXlsx>& Primeiras,
                     const std::vector<TMesclaXlsx>& Mesclas) {
    std::optional<std::size_t> Achada;
    // Each row is tried alone and the first that qualifies wins, so the upper row of a two-row
    // header has to contain the required titles and, in price tabs, at least one UF by itself. The
    // pointers into Primeiras stay valid because the vector is not changed here.
    for (std::size_t I = 0; I < Primeiras.size() && !Achada; ++I)
        if (PareceCabecalho(Mapear(Aba.Tipo, {&Primeiras[I]}), Aba.Tipo))
            Achada = I;
    if (!Achada) {
        // O que se viu: a linha com mais textos, a mais parecida com um cabeçalho.
        std::size_t Melhor = 0, Textos = 0;
        for (std::size_t I = 0; I < Primeiras.size(); ++I) {
            std::size_t N = 0;
            for (const auto& C : Primeiras[I].Celulas)
                N += !Aparar(C.Texto).empty() && !C.Numerica;
            if (N > Textos) {
                Textos = N;
                Melhor = I;
            }
        }
        TMapa M = Primeiras.empty() ? TMapa{} : Mapear(Aba.Tipo, {&Primeiras[Melhor]});
        std::string Faltam;
        for (const auto& F : M.Faltam)
            Faltam += "\n    - " + F;
        throw TErroImportacao{"Aba \"" + Aba.Nome + "\": não achei a linha de cabeçalho nas primeiras " +
                              std::to_string(LinhasDoCabecalho) + " linhas.\n  Textos de cabeçalho vistos" +
                              (Primeiras.empty()
                                   ? std::string()
                                   : " (linha " + std::to_string(Primeiras[Melhor].Numero) + ")") +
                              ": " + ListaTextos(M.TextosVistos) + "\n  Procurei e não achei:" + Faltam};
    }
    const std::size_t I = *Achada;
    std::vector<const TLinhaXlsx*> Linhas = {&Primeiras[I]};
    const TMapa Primeiro = Mapear(Aba.Tipo, Linhas);
    // Continuação do cabeçalho: a linha seguinte coberta por uma mescla que começa no cabeçalho, ou com
    // textos em três colunas ou mais e sem um código na coluna do código (uma linha de grupo tem um texto
    // só).
    if (I + 1 < Primeiras.size() && Primeiras[I + 1].Numero == Primeiras[I].Numero + 1) {
        const TLinhaXlsx& Prox = Primeiras[I + 1];
        int32_t ColCodigo = Primeiro.Col("código");
        if (ColCodigo < 0)
            ColCodigo = Primeiro.Col("código da composição");
        const bool Mesclada = std::any_of(Mesclas.begin(), Mesclas.end(), [&](const TMesclaXlsx& M) {
            return M.Linha1 <= Primeiras[I].Numero && M.Linha2 >= Prox.Numero;
        });
        const auto Textos = std::count_if(Prox.Celulas.begin(), Prox.Celulas.end(), [](const TCelulaXlsx& C) {
            return !C.Numerica && !Aparar(C.Texto).empty();
        });
        // An ordinary data row also has three texts (code, description, unit), so the count alone
        // would swallow the first item. A row such as "370", "AREIA", "M3" is excluded by its
        // numeric code. The merge test looks only at rows, and when it succeeds neither of the
        // other conditions is checked.
        if (Mesclada || (Textos >= 3 && !SoDigitos(TextoCodigo(Celula(Prox, ColCodigo)))))
            Linhas.push_back(&Prox);
    }
    // The map is rebuilt from both rows, and from here on nothing may be missing: the tolerance
    // for absent UFs applied only while searching for the row.
    TMapa M = Mapear(Aba.Tipo, Linhas);
    M.LinhaCabecalho = Linhas.front()->Numero;
    M.UltimaLinhaCabecalho = Linhas.back()->Numero;
    if (!M.Faltam.empty()) {
        std::string Faltam;
        for (const auto& F : M.Faltam)
            Faltam += "\n    - " + F;
        throw TErroImportacao{
            "Aba \"" + Aba.Nome + "\": o cabeçalho da linha " + std::to_string(M.LinhaCabecalho) +
            " não tem todas as colunas.\n  Textos de cabeçalho vistos: " + ListaTextos(M.TextosVistos) +
            "\n  Procurei e não achei:" + Faltam};
    }
    return M;
}

std::string DescreverColunas(const TMapa& M) {
    std::string R;
    std::vector<std::pair<int32_t, std::string>> Ordem;
    for (const auto& [Nome, Col] : M.Colunas)
        Ordem.emplace_back(Col, Nome);
    std::sort(Ordem.begin(), Ordem.end());
    for (const auto& [Col, Nome] : Ordem)
        R += (R.empty() ? "" : ", ") + Nome + "=" + NomeColuna(static_cast<uint32_t>(Col));
    // Custo is ordered by UF and not by position, so the leftmost and rightmost columns have to be
    // searched for. The text gives a range and a count; it does not imply that each column in
    // between is a price.
    if (!M.Custo.empty()) {
        int32_t Menor = INT32_MAX, Maior = -1;
        for (const auto& [U, C] : M.Custo) {
            Menor = std::min(Menor, C);
            Maior = std::max(Maior, C);
        }
        R += ", " + std::to_string(M.Custo.size()) + " UFs com preço (" +
             NomeColuna(static_cast<uint32_t>(Menor)) + " a " + NomeColuna(static_cast<uint32_t>(Maior)) +
             ")";
    }
    if (!M.Parcela.empty())
        R += ", " + std::to_string(M.Parcela.size()) + " UFs com %AS";
    return R;
}

// ---- Progresso ----

class TProgresso {
public:
    explicit TProgresso(std::string Aba) : FAba(std::move(Aba)), FTerminal(::isatty(2)) {}
    void Linha(uint32_t N) {
        if (N % (FTerminal ? 5000 : 50000) != 0)
            return;
        std::fprintf(stderr, FTerminal ? "\r%s: %u linhas lidas..." : "%s: %u linhas lidas...\n",
                     FAba.c_str(), N);
        std::fflush(stderr);
        FMostrou = true;
    }
    ~TProgresso() {
        if (FMostrou && FTerminal)
            std::fprintf(stderr, "\r\033[K");
    }

private:
    std::string FAba;
    bool FTerminal;
    bool FMostrou = false;
};

// ---- Importação ----

struct TImportador {
    sqlite3* Db = nullptr;
    std::string Mes; // "aaaa-mm-01"
    TLeitorXlsx Leitor;
    std::map<std::string, std::string> NomeReal; // nome procurado -> nome na planilha
    uint64_t TotalInsumos = 0, TotalComposicoes = 0, TotalItens = 0;
    uint64_t BytesGravados = 0;

    // O texto de uma coluna para o banco, com teto: um texto compartilhado de 1 MiB repetido em 500 insumos
    // fazia um banco de 1 GB.
    std::string Gravavel(const TAbaSinapi& Aba, const TLinhaXlsx& L, const TMapa& M, const char* Campo) {
        // Sizes are in bytes, so accented letters weigh more than one. An optional column that was
        // not found yields empty text and costs nothing.
        std::string T = Aparar(Celula(L, M.Col(Campo)).Texto);
        if (T.size() > MaxTextoGravado)
            throw TErroImportacao{"Aba \"" + Aba.Nome + "\", linha " + std::to_string(L.Numero) + ": " +
                                  Campo + " com " + std::to_string(T.size()) + " bytes (o limite é " +
                                  std::to_string(MaxTextoGravado) + ")."};
        // The sum runs across all tabs and is not reset between them: an input described in ISD,
        // ICD and ISE counts three times, although its name is stored once. A total of exactly 256
        // MiB still passes.
        BytesGravados += T.size();
        if (BytesGravados > MaxBytesGravados)
            throw TErroImportacao{"Aba \"" + Aba.Nome + "\", linha " + std::to_string(L.Numero) +
                                  ": a planilha passa de " + std::to_string(MaxBytesGravados >> 20) +
                                  " MiB de textos a gravar."};
        return T;
    }

    // Both sides are normalized, so a tab called "ANALITICO" satisfies "Analítico". All tabs are
    // checked before the database is opened, so an incomplete workbook fails without touching it.
    // LerAba later looks names up with at(), which relies on this having run.
    void AcharAbas() {
        const auto Vistas = Leitor.Abas();
        for (const auto& A : AbasSinapi()) {
            auto It = std::find_if(Vistas.begin(), Vistas.end(),
                                   [&](const std::string& V) { return Normalizar(V) == Normalizar(A.Nome); });
            if (It == Vistas.end())
                throw TErroImportacao{"A planilha não tem a aba \"" + A.Nome + "\" (" + A.Descricao +
                                      ").\n  Abas vistas: " + ListaTextos(Vistas)};
            NomeReal[A.Nome] = *It;
        }
    }

    // Lê uma aba: guarda as primeiras linhas até achar o cabeçalho e passa as seguintes a Tratar.
    void LerAba(const TAbaSinapi& Aba, const std::function<bool(const TLinhaXlsx&, const TMapa&)>& Tratar) {
        std::vector<TLinhaXlsx> Primeiras;
        std::optional<TMapa> Mapa;
        uint32_t Lidas = 0, Mantidas = 0;
        TProgresso Progresso(Aba.Nome);
        auto Processar = [&](const TLinhaXlsx& L) {
            // The replay includes titles above the header and the header itself, and both are
            // discarded here. This is why AcharCabecalho records the last header row and not just
            // the first.
            if (L.Numero <= Mapa->UltimaLinhaCabecalho)
                return;
            ++Lidas;
            Mantidas += Tratar(L, *Mapa);
        };
        auto Decidir = [&] {
            Mapa = AcharCabecalho(Aba, Primeiras, Leitor.Mesclas());
            for (const auto& L : Primeiras)
                Processar(L);
            Primeiras.clear();
        };
        std::string Erro;
        const bool Ok = Leitor.LerAba(
            NomeReal.at(Aba.Nome),
            [&](const TLinhaXlsx& L) {
                Progresso.Linha(L.Numero);
                // With a limit of 60, rows numbered up to 61 are stored. The first row beyond that
                // triggers the decision and is then processed itself by the call below, so it is
                // not lost.
                if (!Mapa) {
                    // Uma linha além das 60: a de continuação de um cabeçalho na linha 60.
                    if (L.Numero <= LinhasDoCabecalho + 1) {
                        Primeiras.push_back(L);
                        return true;
                    }
                    Decidir();
                }
                Processar(L);
                return true;
            },
            Erro, LinhasDoCabecalho + 2);
        if (!Ok)
            throw TErroImportacao{"Aba \"" + Aba.Nome + "\": não foi possível ler: " + Erro};
        // A tab that ends within the buffered rows never triggers the decision inside the
        // callback, so it happens here. An empty tab also arrives here, and AcharCabecalho rejects
        // it with an error.
        if (!Mapa)
            Decidir();
        std::cout << Aba.Nome << ": cabeçalho na linha " << Mapa->LinhaCabecalho
                  << (Mapa->UltimaLinhaCabecalho != Mapa->LinhaCabecalho
                          ? " (e " + std::to_string(Mapa->UltimaLinhaCabecalho) + ")"
                          : std::string())
                  << "; " << Lidas << " linhas lidas, " << Mantidas
                  << " mantidas; colunas: " << DescreverColunas(*Mapa) << "\n"
                  << std::flush;
    }

    void ImportarInsumos(const TAbaSinapi& Aba) {
        // This table has no month and is not among those emptied before an import, so known codes
        // accumulate over the months; OR IGNORE covers the ones already there.
        TInstrucao Codigo(Db, "INSERT OR IGNORE INTO codigos_insumo(codigo) VALUES(?1)");
        TInstrucao Insumo(
            Db, "INSERT INTO insumos(mes, codigo, nome, nome_busca, unidade, classificacao, origem) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(mes, codigo) DO NOTHING");
        // The three regimes share one row per month, code and UF, each tab filling its own column.
        // ISD inserts the row with nao_desonerado; ICD then hits the conflict and updates only
        // desonerado, leaving the first value in place.
        const std::string Sql = std::string("INSERT INTO precos_insumo(mes, codigo, uf, ") + Aba.Regime +
                                ") VALUES(?1, ?2, ?3, ?4) ON CONFLICT(mes, codigo, uf) DO UPDATE SET " +
                                Aba.Regime + " = excluded." + Aba.Regime;
        TInstrucao Preco(Db, Sql.c_str());
        uint64_t Ilegiveis = 0;
        LerAba(Aba, [&](const TLinhaXlsx& L, const TMapa& M) {
            const std::string Cod = TextoCodigo(Celula(L, M.Col("código")));
            if (!SoDigitos(Cod))
                return false;
            const std::string Nome = Gravavel(Aba, L, M, "descrição");
            Codigo.Texto(1, Cod).Executar();
            Insumo.Texto(1, Mes)
                .Texto(2, Cod)
                .Texto(3, Nome)
                .Texto(4, NormalizarBusca(Nome))
                .Texto(5, Gravavel(Aba, L, M, "unidade"))
                .Texto(6, Gravavel(Aba, L, M, "classificação"))
                .Texto(7, Gravavel(Aba, L, M, "origem do preço"))
                .Executar();
            // A row is written for each UF even when the price is blank or unreadable; V is empty
            // then and the column is stored as absent. Only unreadable text is counted in
            // Ilegiveis, not blanks.
            for (const auto& [Uf, Col] : M.Custo) {
                std::optional<double> V;
                if (!LerValor(Celula(L, Col), V))
                    ++Ilegiveis;
                Preco.Texto(1, Mes).Texto(2, Cod).Texto(3, Uf).Real(4, V).Executar();
            }
            return true;
        });
        if (Ilegiveis)
            std::cout << "  " << Ilegiveis << " preços ilegíveis gravados como ausentes\n";
    }

    void ImportarComposicoes(const TAbaSinapi& Aba) {
        TInstrucao Comp(Db, "INSERT INTO composicoes(mes, codigo, nome, nome_busca, unidade, grupo) "
                            "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(mes, codigo) DO NOTHING");
        // Builds the column list, the placeholders and the update clause together so they stay in
        // step. For CSD this gives "nao_desonerado, mo_nao_desonerado", values "?4, ?5" and an
        // update of both; for CSE there is no labour column and ?5 does not exist.
        std::string Colunas = Aba.Regime, Valores = "?4",
                    Atualiza = std::string(Aba.Regime) + " = excluded." + Aba.Regime;
        if (Aba.ColunaMaoObra) {
            Colunas += std::string(", ") + Aba.ColunaMaoObra;
            Valores += ", ?5";
            Atualiza += std::string(", ") + Aba.ColunaMaoObra + " = excluded." + Aba.ColunaMaoObra;
        }
        const std::string Sql = "INSERT INTO precos_composicao(mes, codigo, uf, " + Colunas +
                                ") VALUES(?1, ?2, ?3, " + Valores +
                                ") ON CONFLICT(mes, codigo, uf) DO UPDATE SET " + Atualiza;
        TInstrucao Preco(Db, Sql.c_str());
        uint64_t Ilegiveis = 0;
        LerAba(Aba, [&](const TLinhaXlsx& L, const TMapa& M) {
            const std::string Cod = TextoCodigo(Celula(L, M.Col("código")));
            if (!SoDigitos(Cod))
                return false;
            // Composition codes are stored as integers, unlike input codes, which stay text.
            // Leading zeros vanish here: "00370" and "370" are the same composition.
            const int64_t Codigo = std::stoll(Cod);
            const std::string Nome = Gravavel(Aba, L, M, "descrição");
            Comp.Texto(1, Mes)
                .Inteiro(2, Codigo)
                .Texto(3, Nome)
                .Texto(4, NormalizarBusca(Nome))
                .Texto(5, Gravavel(Aba, L, M, "unidade"))
                .Texto(6, Gravavel(Aba, L, M, "grupo"))
                .Executar();
            for (const auto& [Uf, Col] : M.Custo) {
                std::optional<double> V, P;
                if (!LerValor(Celula(L, Col), V))
                    ++Ilegiveis;
                auto Parcela = M.Parcela.find(Uf);
                // P stays empty when the UF has no share column or its text cannot be read. Price
                // and share are counted separately, so a single UF can add two to Ilegiveis.
                if (Parcela != M.Parcela.end() && !LerValor(Celula(L, Parcela->second), P))
                    ++Ilegiveis;
                Preco.Texto(1, Mes).Inteiro(2, Codigo).Texto(3, Uf).Real(4, V);
                // Must mirror the condition that added ?5 to the SQL: binding a parameter that the
                // statement does not have is an error in SQLite.
                if (Aba.ColunaMaoObra)
                    Preco.Real(5, P);
                Preco.Executar();
            }
            return true;
        });
        if (Ilegiveis)
            std::cout << "  " << Ilegiveis << " valores ilegíveis gravados como ausentes\n";
    }

    void ImportarAnalitico(const TAbaSinapi& Aba) {
        TInstrucao Item(Db,
                        "INSERT INTO itens(mes, composicao, ordem, tipo, codigo, nome, unidade, coeficiente) "
                        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        TInstrucao Comp(Db, "INSERT INTO composicoes(mes, codigo, nome, nome_busca, unidade, grupo) "
                            "VALUES(?1, ?2, ?3, ?4, ?5, '') ON CONFLICT(mes, codigo) DO NOTHING");
        // Composition opened by the latest heading row, used for items that do not name their own.
        // Ordem keeps one counter per composition, so numbering continues if a composition's items
        // reappear further down instead of restarting at 1.
        std::optional<int64_t> Atual;
        std::map<int64_t, int64_t> Ordem;
        LerAba(Aba, [&](const TLinhaXlsx& L, const TMapa& M) {
            const int32_t ColComp =
                M.Col("código da composição") >= 0 ? M.Col("código da composição") : M.Col("código");
            const int32_t ColItem = M.Col("código do item") >= 0 ? M.Col("código do item") : M.Col("código");
            const std::string Tipo = Normalizar(Celula(L, M.Col("tipo do item")).Texto);
            const std::string CodComp = TextoCodigo(Celula(L, ColComp));
            const std::string Nome = Gravavel(Aba, L, M, "descrição");
            const std::string Unidade = Gravavel(Aba, L, M, "unidade");
            // The DO NOTHING in Comp keeps the record a price tab may already have written,
            // including its group. A composition seen only here gets an empty group.
            if (Tipo.empty()) {
                // Linha da própria composição: abre o grupo dos itens que vêm depois.
                if (!SoDigitos(CodComp))
                    return false;
                Atual = std::stoll(CodComp);
                Comp.Texto(1, Mes)
                    .Inteiro(2, *Atual)
                    .Texto(3, Nome)
                    .Texto(4, NormalizarBusca(Nome))
                    .Texto(5, Unidade)
                    .Executar();
                return true;
            }
            const bool EhInsumo = Tipo == "insumo", EhComposicao = Tipo == "composicao";
            if (!EhInsumo && !EhComposicao)
                return false;
            std::optional<int64_t> Dona = Atual;
            // When both roles share one column, the code on an item row belongs to the item, so
            // the owner can only be the open composition. With separate columns a numeric
            // composition code on the row itself takes precedence, and Atual is the fallback when
            // that cell is blank.
            if (ColComp != ColItem && SoDigitos(CodComp))
                Dona = std::stoll(CodComp);
            const std::string CodItem = TextoCodigo(Celula(L, ColItem));
            std::optional<double> Coef;
            // The final test on Coef is needed because LerValor also returns true for a blank cell
            // or "-". An item without an owner, a numeric code or a coefficient is left out. These
            // checks precede the increment of Ordem, so skipped rows leave no gaps in the
            // numbering.
            if (!Dona || !SoDigitos(CodItem) || !LerValor(Celula(L, M.Col("coeficiente")), Coef) || !Coef)
                return false;
            Item.Texto(1, Mes)
                .Inteiro(2, *Dona)
                .Inteiro(3, ++Ordem[*Dona])
                .Texto(4, EhInsumo ? "INSUMO" : "COMPOSICAO")
                .Texto(5, EhComposicao ? std::to_string(std::stoll(CodItem)) : CodItem)
                .Texto(6, Nome)
                .Texto(7, Unidade)
                .Real(8, Coef)
                .Executar();
            return true;
        });
    }

    // Counts stored rows instead of rows read, so an input present in three tabs counts once. It
    // runs inside the open transaction, on the same connection, and therefore sees the data not
    // yet committed.
    void Contar() {
        auto Um = [&](const char* Sql) {
            TInstrucao S(Db, Sql);
            S.Texto(1, Mes);
            return S.Passo() ? static_cast<uint64_t>(S.ColInteiro(0)) : 0;
        };
        TotalInsumos = Um("SELECT count(*) FROM insumos WHERE mes = ?1");
        TotalComposicoes = Um("SELECT count(*) FROM composicoes WHERE mes = ?1");
        TotalItens = Um("SELECT count(*) FROM itens WHERE mes = ?1");
    }
};

// "aaaa-mm" da opção ou do nome do arquivo ("SINAPI_Referência_2025_01.xlsx").
std::optional<std::string> MesReferencia(const std::string& Opcao, const std::vector<std::string>& Nomes) {
    std::smatch M;
    if (!Opcao.empty()) {
        if (std::regex_match(Opcao, M, std::regex(R"((\d{4})-(\d{2}))")) && M[2] >= "01" && M[2] <= "12")
            return M[1].str() + "-" + M[2].str() + "-01";
        return std::nullopt;
    }
    for (const auto& Nome : Nomes) {
        // Base is a named variable because the match results point into it; they would dangle if
        // the string were a temporary. The lookahead in the pattern refuses a third digit after
        // the month, so "2025_011" does not match.
        const std::string Base = std::filesystem::path(Nome).filename().string();
        if (std::regex_search(Base, M, std::regex(R"((20\d{2})[_-](\d{2})(?!\d))")) && M[2] >= "01" &&
            M[2] <= "12")
            return M[1].str() + "-" + M[2].str() + "-01";
    }
    return std::nullopt;
}

} // namespace

// One database holds all months, distinguished by the mes column. This only composes the path and
// creates nothing.
std::string ArquivoCatalogoSinapi(const std::string& PastaEstado) {
    return (std::filesystem::path(PastaEstado) / "catalogo-sinapi.db").string();
}

int ImportarPlanilhaSinapi(const std::string& Arquivo, const std::string& PastaEstado,
                           const std::string& MesOpcao) {
    TImportador Imp;
    std::string Erro, Temporario;
    std::vector<std::string> Nomes = {Arquivo};
    // Starts as failure and becomes 0 only after COMMIT. The cleanup at the end relies on this to
    // decide whether to roll back, so no earlier step may change it.
    int Codigo = 1;
    try {
        if (!Imp.Leitor.Abrir(Arquivo, Erro))
            throw TErroImportacao{"Não foi possível abrir a planilha: " + Erro};
        std::error_code E;
        // The error code is deliberately not examined here: if the folder is unusable, creating
        // the temporary or opening the database fails with its own message.
        std::filesystem::create_directories(PastaEstado, E);
        if (!Imp.Leitor.EhPlanilha()) {
            // Um .zip com a planilha dentro: copiada para um arquivo temporário de nome nosso.
            std::vector<std::string> Planilhas;
            for (const auto& N : Imp.Leitor.Entradas()) {
                const std::string Base = std::filesystem::path(N).filename().string();
                // Compared in normalized form so ".XLSX" also counts, and the length test refuses
                // an entry named just ".xlsx". Names starting with "~$" are the lock files Excel
                // leaves beside open workbooks, and __MACOSX holds the metadata that macOS adds to
                // archives.
                if (Normalizar(Base).size() > 5 && Normalizar(Base).ends_with(".xlsx") &&
                    Base.rfind("~$", 0) != 0 && !Contem(N, "__MACOSX"))
                    Planilhas.push_back(N);
            }
            if (Planilhas.empty())
                throw TErroImportacao{"O arquivo " + Arquivo +
                                      " não é uma planilha .xlsx nem um .zip que contenha uma."};
            // An archive may contain several workbooks. The first whose path mentions "referencia"
            // is preferred, and the first one listed is used if none does.
            std::string Escolhida = Planilhas.front();
            for (const auto& P : Planilhas)
                if (Contem(Normalizar(P), "referencia")) {
                    Escolhida = P;
                    break;
                }
            // O nome do temporário é nosso, nunca o da entrada do zip.
            try {
                Temporario =
                    Utf8DeCaminho(CriarTemporarioAoLado(CaminhoDeUtf8(PastaEstado) / "importando.xlsx"));
            } catch (const std::exception&) {
                throw TErroImportacao{"Não foi possível criar um arquivo temporário em " + PastaEstado};
            }
            bool Copiou = false;
            {
                std::ofstream Saida(CaminhoDeUtf8(Temporario), std::ios::binary | std::ios::trunc);
                Copiou = Saida && Imp.Leitor.CopiarEntrada(Escolhida, Saida, Erro);
            }
            if (!Copiou)
                throw TErroImportacao{"Não foi possível extrair " + Escolhida + ": " + Erro};
            std::cout << "Planilha dentro do zip: " << Escolhida << "\n";
            // Placed ahead of the archive's name so that the workbook's own name is tried first
            // for the month, and so that it is the one recorded in meses. The archive's name
            // remains as a second chance.
            Nomes.insert(Nomes.begin(), Escolhida);
            if (!Imp.Leitor.Abrir(Temporario, Erro) || !Imp.Leitor.EhPlanilha())
                throw TErroImportacao{"Não foi possível abrir a planilha " + Escolhida + ": " + Erro};
        }
        auto Mes = MesReferencia(MesOpcao, Nomes);
        if (!Mes)
            throw TErroImportacao{MesOpcao.empty() ? "Não achei o mês de referência no nome do arquivo "
                                                     "(\"..._AAAA_MM.xlsx\"); informe-o com --mes AAAA-MM."
                                                   : "Mês inválido: " + MesOpcao + " (use AAAA-MM)."};
        Imp.Mes = *Mes;
        Imp.AcharAbas();

        const std::string Banco = ArquivoCatalogoSinapi(PastaEstado);
        // SQLite normally returns a handle even when opening fails, which is what makes
        // sqlite3_errmsg usable here. That handle still has to be closed, and the code after the
        // catch blocks does so.
        if (sqlite3_open_v2(Banco.c_str(), &Imp.Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            throw TErroImportacao{"Não foi possível abrir o banco " + Banco + ": " + sqlite3_errmsg(Imp.Db)};
        ExecutarSql(Imp.Db, EsquemaSinapi);
        // IMMEDIATE takes the write lock at once, so a competing writer is noticed here and not
        // halfway through the import. The deletions below belong to the same transaction:
        // importing a month again replaces it entirely, and a failure brings the previous contents
        // back.
        ExecutarSql(Imp.Db, "BEGIN IMMEDIATE");
        for (const char* Tabela :
             {"meses", "insumos", "precos_insumo", "composicoes", "precos_composicao", "itens"}) {
            const std::string Sql = std::string("DELETE FROM ") + Tabela + " WHERE mes = ?1";
            TInstrucao(Imp.Db, Sql.c_str()).Texto(1, Imp.Mes).Executar();
        }
        std::cout << "Importando o mês " << Imp.Mes.substr(0, 7) << " de " << Nomes.front() << "\n";
        for (const auto& Aba : AbasSinapi()) {
            if (Aba.Tipo == TTipoAba::Insumos)
                Imp.ImportarInsumos(Aba);
            else if (Aba.Tipo == TTipoAba::Composicoes)
                Imp.ImportarComposicoes(Aba);
            else
                Imp.ImportarAnalitico(Aba);
        }
        Imp.Contar();
        // A workbook with valid headers but no usable rows would otherwise replace the month with
        // nothing. Throwing here leads to the rollback, which also undoes the deletions.
        if (Imp.TotalInsumos == 0 && Imp.TotalComposicoes == 0)
            throw TErroImportacao{"Nenhum insumo nem composição foi lido da planilha."};
        TInstrucao(Imp.Db, "INSERT INTO meses(mes, arquivo) VALUES(?1, ?2)")
            .Texto(1, Imp.Mes)
            .Texto(2, std::filesystem::path(Nomes.front()).filename().string())
            .Executar();
        ExecutarSql(Imp.Db, "COMMIT");
        std::cout << "Mês " << Imp.Mes.substr(0, 7) << " importado em " << Banco << ": " << Imp.TotalInsumos
                  << " insumos, " << Imp.TotalComposicoes << " composições, " << Imp.TotalItens
                  << " itens analíticos.\n";
        Codigo = 0;
    } catch (const TErroImportacao& E) {
        std::cerr << "servico-demo: " << E.Mensagem << "\n";
    } catch (const std::exception& E) {
        std::cerr << "servico-demo: erro no banco do catálogo: " << E.what() << "\n";
    }
    if (Imp.Db) {
        // Reached after any failure, including those before BEGIN. With no transaction open SQLite
        // merely returns an error, which is ignored.
        if (Codigo != 0)
            sqlite3_exec(Imp.Db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(Imp.Db);
    }
    // The name is empty unless the workbook came from an archive. The extracted copy is deleted on
    // success and failure alike, and only now because the reader works from it during the whole
    // import.
    if (!Temporario.empty())
        std::filesystem::remove(Temporario);
    return Codigo;
}
