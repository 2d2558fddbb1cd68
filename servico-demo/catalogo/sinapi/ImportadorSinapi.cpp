// Importação da planilha mensal do SINAPI: acha as abas pelo nome, o cabeçalho pelos textos e as
// colunas pelo texto do cabeçalho; grava o mês no banco numa transação só.

#include "LeitorXlsx.h"
#include "app/uDominio.h"
#include "catalogo/Busca.h"
#include "catalogo/FonteCatalogo.h"
#include "catalogo/sinapi/BancoSinapi.h"
#include "catalogo/sinapi/Sinapi.h"
#include "config/uPlataforma.h"

#include <algorithm>
#include <cctype>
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

// Reads a monthly SINAPI workbook, or a zip holding one, and stores its inputs, compositions,
// prices and analytic items in a SQLite file under one month key. ImportarPlanilhaSinapi drives
// the work: it opens the file, settles the month, opens the database and runs one import method
// per tab. Those methods go through LerAba, which buffers the first rows, has AcharCabecalho turn
// the header into a TMapa, and hands the data rows to a callback that writes them. CalcularMaoObra
// comes after the tabs because it works from the stored rows. A TErroImportacao thrown before the
// commit leaves the stored data as it was.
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
        if (Branco) {
            // A blank is added only after a non-blank, so leading blanks vanish and a run of them
            // becomes one. At most one can be left at the end, which is why a single pop_back is
            // enough.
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

// The 18-digit limit lets callers use std::stoll without an overflow: the largest accepted text,
// eighteen nines, still fits in int64_t, whose maximum has 19 digits.
bool SoDigitos(std::string_view T) {
    return !T.empty() && T.size() <= 18 &&
           std::all_of(T.begin(), T.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// Um código de item da planilha: só dígitos e diferente de zero ("0" é o valor guardado de uma fórmula).
bool CodigoValido(std::string_view T) {
    // Leading zeros are accepted and kept: "00370" passes, while "0", "000" and the empty text
    // fail.
    return SoDigitos(T) && T.find_first_not_of('0') != std::string_view::npos;
}

// Drops the first entry of UFs() and keeps the order of the rest. The header checks and the price
// positions in CalcularMaoObra both use this list, so an index means the same UF throughout. It is
// built once, on the first call.
const std::vector<std::string>& UFsDaPlanilha() {
    static const std::vector<std::string> U(UFs().begin() + 1, UFs().end());
    return U;
}

// Changes ASCII letters only; the bytes of accented UTF-8 letters pass through unchanged.
std::string Maiusculas(std::string T) {
    for (char& C : T)
        if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - 'a' + 'A');
    return T;
}

// Os argumentos de primeiro nível da chamada Funcao(...) dentro da fórmula, sem espaços nas pontas;
// vazio quando a fórmula não a chama. Aspas e parênteses internos não separam argumentos.
std::vector<std::string> ArgumentosDe(std::string_view Formula, std::string_view Funcao) {
    // Minúsculas só no ASCII: as posições continuam as do texto original.
    auto Minusculas = [](std::string_view T) {
        std::string R(T);
        for (char& C : R)
            if (C >= 'A' && C <= 'Z')
                C = static_cast<char>(C - 'A' + 'a');
        return R;
    };
    // The search runs on lowercase copies, but the arguments are cut from the original Formula, so
    // their case survives. Adding "(" to the name makes a mere mention of the function, without a
    // call, not match.
    const std::string Baixa = Minusculas(Formula), Procurada = Minusculas(Funcao) + "(";
    std::size_t P = 0;
    for (;;) {
        P = Baixa.find(Procurada, P);
        if (P == std::string::npos)
            return {};
        // "XHYPERLINK(" não é "HYPERLINK(".
        const char Antes = P == 0 ? ' ' : Formula[P - 1];
        if (!std::isalnum(static_cast<unsigned char>(Antes)) && Antes != '_')
            break;
        // Moves past the rejected match; without this step the next find would return the same
        // position and the loop would not end.
        ++P;
    }
    std::vector<std::string> Args;
    std::string Atual;
    // Counts the parentheses opened inside the arguments. In
    // HYPERLINK("#"&MATCH(87292,B:B,0),87292) the commas inside MATCH are seen at level 1 and stay
    // in the text, so the result has two arguments and the last is 87292.
    int Nivel = 0;
    bool Aspas = false;
    for (std::size_t I = P + Funcao.size() + 1; I < Formula.size(); ++I) {
        const char C = Formula[I];
        // Inside quotes everything is copied as it is, separators included. A doubled quote closes
        // and reopens the string at once, so it needs no case of its own.
        if (Aspas) {
            Atual += C;
            if (C == '"')
                Aspas = false;
        } else if (C == '"') {
            Aspas = true;
            Atual += C;
        } else if (C == '(') {
            ++Nivel;
            Atual += C;
        } else if (C == ')') {
            // A closing parenthesis at level 0 belongs to the function itself and ends the call.
            // The last argument is added even when empty, so F() gives one empty argument and not
            // an empty list; callers use the empty list to mean "not called".
            if (Nivel == 0) {
                Args.push_back(Aparar(Atual));
                return Args;
            }
            --Nivel;
            Atual += C;
        } else if ((C == ',' || C == ';') && Nivel == 0) {
            // Both the comma and the semicolon separate arguments here.
            Args.push_back(Aparar(Atual));
            Atual.clear();
        } else {
            Atual += C;
        }
    }
    return {}; // parêntese sem fechar: não é uma chamada que se entenda
}

// Um argumento que é um número inteiro, com ou sem aspas: "87292" ou 87292.
std::string ArgumentoNumerico(std::string A) {
    // The length test keeps a lone quote from being taken as both the opening and the closing one,
    // which would make the substr length wrap around.
    if (A.size() >= 2 && A.front() == '"' && A.back() == '"')
        A = Aparar(A.substr(1, A.size() - 2));
    // An empty argument passes all_of and is returned as it is, so "no number" reaches the caller
    // as an empty string in either case.
    return std::all_of(A.begin(), A.end(), [](char C) { return C >= '0' && C <= '9'; }) ? A : std::string();
}

// Código de item: números vêm sem casas decimais ("370", não "370.0"). Na planilha publicada o código da
// composição é uma fórmula HYPERLINK(… MATCH(<código>, Analítico!$B:$B, 0) …, <código>) cujo valor
// guardado é 0: o código sai do texto da fórmula (o nome mostrado, senão o procurado pelo MATCH).
std::string TextoCodigo(const TCelulaXlsx& C) {
    // A formula that calls HYPERLINK is settled entirely in this block. Other formulas fall
    // through to the stored value below.
    if (!C.Formula.empty()) {
        const auto Link = ArgumentosDe(C.Formula, "HYPERLINK");
        if (!Link.empty()) {
            if (std::string N = ArgumentoNumerico(Link.back()); !N.empty())
                return N;
            if (const auto Procura = ArgumentosDe(C.Formula, "MATCH"); !Procura.empty())
                return ArgumentoNumerico(Procura.front());
            // Returning empty keeps the stored 0 of the cell from being read as a code;
            // CodigoValido then refuses the row.
            return {};
        }
    }
    if (!C.Numerica)
        return Aparar(C.Texto);
    double V = 0;
    auto [Fim, Erro] = std::from_chars(C.Texto.data(), C.Texto.data() + C.Texto.size(), V);
    // The range tests stand before the cast because converting a double outside the int64_t range
    // is undefined. Up to 1e15 a double holds integers exactly, so the comparison after the cast
    // only detects a fraction. A value such as 12.5 is returned as its own text, which SoDigitos
    // later refuses.
    if (Erro != std::errc() || V < 0 || V > 1e15 || V != static_cast<double>(static_cast<int64_t>(V)))
        return Aparar(C.Texto);
    return std::to_string(static_cast<int64_t>(V));
}

// Número da planilha: célula numérica, ou texto brasileiro ("1.234,56"); vazio ou "-" é ausência.
// Falso quando há texto que não é número.
bool LerValor(const TCelulaXlsx& C, std::optional<double>& Valor) {
    // Cleared first, so that after a false return the caller still holds an empty value and can
    // store it as absent. There are three outcomes: true with a number, true with nothing, and
    // false.
    Valor.reset();
    std::string T = Aparar(C.Texto);
    if (T.empty() || T == "-")
        return true;
    if (!C.Numerica) {
        if (T.rfind("R$", 0) == 0)
            T = Aparar(T.substr(2));
        // The percent sign is only removed, with no division: "12,5%" becomes 12.5.
        if (!T.empty() && T.back() == '%')
            T = Aparar(T.substr(0, T.size() - 1));
        std::string S;
        // With a comma present, dots are thousands separators: "1.234,56" loses its dot and turns
        // its comma into a point, giving 1234.56. Without a comma, "1.234" becomes 1234 but "12.5"
        // stays 12.5. Numeric cells skip this block, so their point remains a decimal point.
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
    // std::from_chars ignores the process locale, so the point is the decimal separator on every
    // machine.
    auto [Fim, Erro] = std::from_chars(T.data(), T.data() + T.size(), V);
    // The whole text must be consumed; "12 abc" would otherwise be stored as 12.
    if (Erro != std::errc() || Fim != T.data() + T.size())
        return false;
    Valor = V;
    return true;
}

// Answers a column of -1, or one beyond the end of a short row, with a shared empty cell. Thanks
// to this, callers can pass the result of TMapa::Col directly, and an optional column that is
// missing reads as an empty text.
const TCelulaXlsx& Celula(const TLinhaXlsx& L, int32_t Coluna) {
    static const TCelulaXlsx Vazia;
    if (Coluna < 0 || static_cast<std::size_t>(Coluna) >= L.Celulas.size())
        return Vazia;
    return L.Celulas[static_cast<std::size_t>(Coluna)];
}

// Used in error messages: each text in quotes, separated by commas, or "(nenhum)" when the list is
// empty.
std::string ListaTextos(const std::vector<std::string>& Textos) {
    std::string R;
    for (const auto& T : Textos)
        R += (R.empty() ? "" : ", ") + ("\"" + T + "\"");
    return R.empty() ? "(nenhum)" : R;
}

// ---- Cabeçalho ----

enum class TTipoAba { Insumos, Composicoes, Analitico };

// Describes one tab to import. Regime and ColunaAS are spliced into SQL text, so they must stay
// constants of this program. ImportarInsumos needs a non-null Regime, and ImportarComposicoes
// needs both.
struct TAbaSinapi {
    std::string Nome; // como procurada
    TTipoAba Tipo;
    const char* Regime;   // coluna do banco, de uma lista fixa
    const char* ColunaAS; // coluna do %AS (parte do custo com preços de São Paulo), ou nula
    const char* Descricao;
};

// The import follows this order, and it matters. The first tab that brings a code fixes its name
// and unit, since later inserts do nothing on conflict. With the analytic tab at the end, the
// composition rows from the price tabs, which carry a group, win over those it would add with an
// empty one.
const std::vector<TAbaSinapi>& AbasSinapi() {
    static const std::vector<TAbaSinapi> A = {
        {"ISD", TTipoAba::Insumos, "nao_desonerado", nullptr, "insumos sem desoneração"},
        {"ICD", TTipoAba::Insumos, "desonerado", nullptr, "insumos com desoneração"},
        {"ISE", TTipoAba::Insumos, "sem_encargos", nullptr, "insumos sem encargos"},
        {"CSD", TTipoAba::Composicoes, "nao_desonerado", "as_nao_desonerado", "composições sem desoneração"},
        {"CCD", TTipoAba::Composicoes, "desonerado", "as_desonerado", "composições com desoneração"},
        {"CSE", TTipoAba::Composicoes, "sem_encargos", "as_sem_encargos", "composições sem encargos"},
        {"Analítico", TTipoAba::Analitico, nullptr, nullptr, "itens das composições"},
    };
    return A;
}

// Uma coluna procurada: o nome mostrado e a regra sobre o texto normalizado do cabeçalho.
struct TColunaProcurada {
    // Also the key in TMapa::Colunas, so the texts given to Col must match it byte for byte,
    // accents included.
    const char* Nome;
    // Shown in the error message when a required column is missing; it takes no part in the
    // matching.
    const char* Exemplo;
    bool Obrigatoria;
    std::function<bool(const std::string&)> Casa;
};

// Expects normalized text. Accepts "cod" at the start of the text or of a later word, so "cod.
// item" and "item cod" both count.
bool EhCodigo(const std::string& T) {
    return T.rfind("cod", 0) == 0 || Contem(T, " cod") || Contem(T, "codigo");
}

// The order of each list matters: Mapear gives a column to the first rule that accepts it, and a
// column once taken is not offered to the later rules.
std::vector<TColunaProcurada> ColunasProcuradas(TTipoAba Tipo) {
    auto Descricao = [](const std::string& T) { return Contem(T, "descricao") || T.rfind("descr", 0) == 0; };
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
    // The group column is also accepted under a heading with "classifica", and it is optional, so
    // a sheet without it stores an empty group.
    if (Tipo == TTipoAba::Composicoes)
        return {{"código", "Código da Composição", true, EhCodigo},
                {"descrição", "Descrição", true, Descricao},
                {"unidade", "Unidade", true, Unidade},
                {"grupo", "Grupo", false,
                 [](const std::string& T) { return Contem(T, "grupo") || Contem(T, "classifica"); }}};
    // The two specific code rules come before the general one. With "Código da Composição" and
    // "Código do Item" they take one column each and "código" finds nothing; with a single
    // "Código" column only the general rule matches, and ImportarAnalitico uses that column for
    // both. All three are optional here because Mapear itself checks that at least one was found.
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

// The result of reading a header: where each sought column is, and what is missing. Column numbers
// start at zero and index TLinhaXlsx::Celulas.
struct TMapa {
    std::map<std::string, int32_t> Colunas;        // nome procurado -> coluna
    std::map<std::string, int32_t> Custo, Parcela; // UF -> coluna
    // Messages for the user, but PareceCabecalho also inspects their text: it looks for "UF" and
    // for a leading "código". Rewording them in Mapear can change which row is recognized as the
    // header.
    std::vector<std::string> Faltam;
    // Row numbers of the sheet, not positions in a vector. AcharCabecalho fills them in; a map
    // straight from Mapear has zeros.
    uint32_t LinhaCabecalho = 0, UltimaLinhaCabecalho = 0;
    std::vector<std::string> TextosVistos;

    // Returns -1 for a column that was not found, a value that Celula accepts.
    int32_t Col(const std::string& Nome) const {
        auto It = Colunas.find(Nome);
        return It == Colunas.end() ? -1 : It->second;
    }
};

// Textos do cabeçalho por coluna, com uma ou duas linhas.
std::vector<std::vector<std::string>> PartesDoCabecalho(const std::vector<const TLinhaXlsx*>& Linhas) {
    // Sized for the widest row, since rows may have different numbers of cells.
    std::size_t N = 0;
    for (auto* L : Linhas)
        N = std::max(N, L->Celulas.size());
    std::vector<std::vector<std::string>> P(N);
    for (auto* L : Linhas)
        for (std::size_t C = 0; C < L->Celulas.size(); ++C) {
            std::string T = Normalizar(L->Celulas[C].Texto);
            // A text repeated in both header rows of a column is kept once, so joining the parts
            // does not give "unidade unidade".
            if (!T.empty() && std::find(P[C].begin(), P[C].end(), T) == P[C].end())
                P[C].push_back(T);
        }
    return P;
}

// One part must be exactly the abbreviation: "ac" gives "AC", while "preco ac" gives nothing. The
// uppercase step is needed because the parts arrive normalized to lowercase.
std::optional<std::string> UFDaColuna(const std::vector<std::string>& Partes) {
    for (const auto& T : Partes) {
        std::string U = Maiusculas(T);
        if (std::find(UFsDaPlanilha().begin(), UFsDaPlanilha().end(), U) != UFsDaPlanilha().end())
            return U;
    }
    return std::nullopt;
}

// Recognizes a %AS column from the normalized parts of its heading.
bool EhParcela(const std::vector<std::string>& Partes) {
    for (const auto& T : Partes)
        if (Contem(T, "%as") || T == "as" || T == "% as")
            return true;
    return false;
}

// LinhaUF: a linha logo acima do cabeçalho, onde a planilha publicada põe a sigla de cada UF sobre o par
// Custo / %AS (mesclada nas duas colunas). Dela só se tiram siglas de UF.
TMapa Mapear(TTipoAba Tipo, const std::vector<const TLinhaXlsx*>& Linhas,
             const TLinhaXlsx* LinhaUF = nullptr) {
    // Works in two passes that share Tomadas: first the UF columns, then the named columns among
    // those left over. A trial on a single row and the final reading on one or two rows both use
    // it, and missing columns are recorded in Faltam instead of thrown.
    TMapa M;
    const auto Partes = PartesDoCabecalho(Linhas);
    std::set<std::size_t> Tomadas;
    std::optional<std::string> UfAnterior;
    // As UFs primeiro: "AC" nunca é confundido com outra coluna.
    if (Tipo != TTipoAba::Analitico) {
        for (std::size_t C = 0; C < Partes.size(); ++C) {
            auto Uf = UFDaColuna(Partes[C]);
            // The row above is consulted only when the heading itself names no UF.
            if (!Uf && LinhaUF && C < LinhaUF->Celulas.size())
                Uf = UFDaColuna({Normalizar(LinhaUF->Celulas[C].Texto)});
            const bool Parcela = EhParcela(Partes[C]);
            // For "AC" above a pair headed "Custo" and "%AS", the first column takes AC from the
            // row above and becomes its cost; the second has no UF in its own cell and inherits AC
            // through UfAnterior.
            if (!Uf && Parcela && UfAnterior && Tipo == TTipoAba::Composicoes) {
                // "%AS" sem UF logo depois da coluna de custo: é da mesma UF.
                M.Parcela.emplace(*UfAnterior, static_cast<int32_t>(C));
                Tomadas.insert(C);
                // Cleared after use, so that a second %AS column in sequence is not attributed to
                // the same UF.
                UfAnterior.reset();
                continue;
            }
            // The inheritance reaches just the next column. Any other column in between breaks the
            // link.
            UfAnterior.reset();
            if (!Uf)
                continue;
            Tomadas.insert(C);
            if (Parcela && Tipo == TTipoAba::Composicoes) {
                // emplace keeps the first column found for a UF; a later repeat does not replace
                // it.
                M.Parcela.emplace(*Uf, static_cast<int32_t>(C));
            } else if (M.Custo.emplace(*Uf, static_cast<int32_t>(C)).second) {
                UfAnterior = Uf;
            }
        }
    }
    // For each rule the leftmost free column that matches wins.
    for (const auto& P : ColunasProcuradas(Tipo)) {
        for (std::size_t C = 0; C < Partes.size(); ++C) {
            if (Tomadas.count(C))
                continue;
            // The parts of both header rows are joined by a space before the test, so "codigo da"
            // above "composicao" satisfies a rule that needs both words.
            std::string Junto;
            for (const auto& T : Partes[C])
                Junto += (Junto.empty() ? "" : " ") + T;
            if (!Junto.empty() && P.Casa(Junto)) {
                M.Colunas[P.Nome] = static_cast<int32_t>(C);
                Tomadas.insert(C);
                break;
            }
        }
        // The message starts with the column name, which PareceCabecalho relies on to recognize
        // the code entries.
        if (P.Obrigatoria && !M.Colunas.count(P.Nome))
            M.Faltam.push_back(std::string(P.Nome) + " (\"" + P.Exemplo + "\")");
    }
    if (Tipo == TTipoAba::Analitico) {
        const bool AlgumCodigo = M.Colunas.count("código da composição") ||
                                 M.Colunas.count("código do item") || M.Colunas.count("código");
        if (!AlgumCodigo)
            M.Faltam.push_back("código (\"Código da Composição\" e \"Código do Item\")");
    } else {
        // Every UF needs a price column. When all are missing one general message is enough; when
        // some are, they are listed. Both messages contain "UF", the mark PareceCabecalho uses to
        // tolerate them.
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
    // The original texts, trimmed but not normalized and without repeats, so the user sees them as
    // they are in the sheet.
    for (auto* L : Linhas)
        for (const auto& C : L->Celulas)
            if (!Aparar(C.Texto).empty() && std::find(M.TextosVistos.begin(), M.TextosVistos.end(),
                                                      Aparar(C.Texto)) == M.TextosVistos.end())
                M.TextosVistos.push_back(Aparar(C.Texto));
    return M;
}

// Os campos obrigatórios sem UF: o que basta para reconhecer a linha de cabeçalho.
bool PareceCabecalho(const TMapa& M, TTipoAba Tipo) {
    // A price tab with some UFs missing still counts as having a header. AcharCabecalho can then
    // name the missing UFs for that row, instead of saying that no header was found.
    for (const auto& F : M.Faltam)
        if (!Contem(F, "UF") && !(Tipo == TTipoAba::Analitico && F.rfind("código", 0) == 0))
            return false;
    // The analytic tab has no UF columns to tolerate, so nothing at all may be missing.
    if (Tipo == TTipoAba::Analitico)
        return M.Faltam.empty();
    return M.Custo.size() > 0;
}

// Carries a message ready to be shown to the user. It does not derive from std::exception, so a
// handler for that type does not catch it; ImportarPlanilhaSinapi has a separate handler for each.
struct TErroImportacao {
    std::string Mensagem;
};

// Acha o cabeçalho entre as primeiras linhas; uma segunda linha de cabeçalho (mesclado em duas) é juntada.
TMapa AcharCabecalho(const TAbaSinapi& Aba, const std::vector<TLinhaXlsx>& Primeiras,
                     const std::vector<TMesclaXlsx>& Mesclas) {
    // Neighbours in the vector may not be neighbours in the sheet, so the row numbers are
    // compared: with rows 3 and 5 buffered, row 5 has no row above it.
    auto Acima = [&](std::size_t I) -> const TLinhaXlsx* {
        return I > 0 && Primeiras[I - 1].Numero + 1 == Primeiras[I].Numero ? &Primeiras[I - 1] : nullptr;
    };
    std::optional<std::size_t> Achada;
    // The first row that looks like a header wins. Each candidate is mapped alone here; a second
    // header row is considered only afterwards.
    for (std::size_t I = 0; I < Primeiras.size() && !Achada; ++I)
        if (PareceCabecalho(Mapear(Aba.Tipo, {&Primeiras[I]}, Acima(I)), Aba.Tipo))
            Achada = I;
    if (!Achada) {
        // O que se viu: a linha com mais textos, a mais parecida com um cabeçalho.
        std::size_t Melhor = 0, Textos = 0;
        // Counts the non-empty text cells of each row, leaving numbers out. On a tie the earlier
        // row stays.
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
    // A first map from the header row alone, needed to know in which column a code would stand on
    // the next row.
    const TMapa Primeiro = Mapear(Aba.Tipo, Linhas, Acima(I));
    // Continuação do cabeçalho: a linha seguinte coberta por uma mescla que começa no cabeçalho, ou com
    // textos em três colunas ou mais e sem um código na coluna do código (uma linha de grupo tem um texto
    // só).
    if (I + 1 < Primeiras.size() && Primeiras[I + 1].Numero == Primeiras[I].Numero + 1) {
        const TLinhaXlsx& Prox = Primeiras[I + 1];
        // When neither code column exists the index stays -1, Celula answers with an empty cell,
        // and the digits test below is false.
        int32_t ColCodigo = Primeiro.Col("código");
        if (ColCodigo < 0)
            ColCodigo = Primeiro.Col("código da composição");
        // The merge has to cover both rows: it starts at the header or above it and reaches the
        // next row.
        const bool Mesclada = std::any_of(Mesclas.begin(), Mesclas.end(), [&](const TMesclaXlsx& M) {
            return M.Linha1 <= Primeiras[I].Numero && M.Linha2 >= Prox.Numero;
        });
        const auto Textos = std::count_if(Prox.Celulas.begin(), Prox.Celulas.end(), [](const TCelulaXlsx& C) {
            return !C.Numerica && !Aparar(C.Texto).empty();
        });
        // A next row with "AC", "AL" and "AP" under the header has three texts and no code, so it
        // is joined. The first data row may also have three texts (description, unit, origin), but
        // its code, such as 370, keeps it out of the header.
        if (Mesclada || (Textos >= 3 && !SoDigitos(TextoCodigo(Celula(Prox, ColCodigo)))))
            Linhas.push_back(&Prox);
    }
    // Mapped again from the beginning with the joined rows, because the second row can complete
    // headings or add UFs that the first one lacked.
    TMapa M = Mapear(Aba.Tipo, Linhas, Acima(I));
    M.LinhaCabecalho = Linhas.front()->Numero;
    M.UltimaLinhaCabecalho = Linhas.back()->Numero;
    // PareceCabecalho accepts a row with missing UFs, so this is where an incomplete header stops
    // the import.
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
    // The map is ordered by name; the pairs are turned around and sorted so that the columns
    // appear in sheet order.
    for (const auto& [Nome, Col] : M.Colunas)
        Ordem.emplace_back(Col, Nome);
    std::sort(Ordem.begin(), Ordem.end());
    for (const auto& [Col, Nome] : Ordem)
        R += (R.empty() ? "" : ", ") + Nome + "=" + NomeColuna(static_cast<uint32_t>(Col));
    if (!M.Custo.empty()) {
        // Shows the extremes of the price columns. Other columns, such as those of %AS, may lie
        // between them.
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
    // Descriptor 2 is stderr, where the progress goes. On a terminal the same line is rewritten
    // every 5000 rows; in a log or pipe a full line comes out every 50000.
    explicit TProgresso(std::string Aba) : FAba(std::move(Aba)), FTerminal(::isatty(2)) {}
    void Linha(uint32_t N) {
        if (N % (FTerminal ? 5000 : 50000) != 0)
            return;
        std::fprintf(stderr, FTerminal ? "\r%s: %u linhas lidas..." : "%s: %u linhas lidas...\n",
                     FAba.c_str(), N);
        std::fflush(stderr);
        FMostrou = true;
    }
    // Clears the progress line if one was shown on a terminal. As a destructor it also runs when
    // an exception leaves LerAba.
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

std::string TextoOrigemPreco(const std::string& Sigla);

// Holds the state of one import. AcharAbas must run before MesDoTitulo and the tab methods,
// because they look up NomeReal; Db and Mes must be set before the methods that write or
// calculate.
struct TImportador {
    // There is no destructor to close it: ImportarPlanilhaSinapi opens it and closes it on both
    // the success and the failure path.
    sqlite3* Db = nullptr;
    // Bound to the month parameter of the statements here. AtualizarEsquema changes it for a while
    // to recalculate other months.
    std::string Mes; // "aaaa-mm-01"
    TLeitorXlsx Leitor;
    std::map<std::string, std::string> NomeReal; // nome procurado -> nome na planilha
    // Filled in by Contar from the tables, not added up while reading.
    uint64_t TotalInsumos = 0, TotalComposicoes = 0, TotalItens = 0;
    // Runs on across all tabs of the import and is not reset between them.
    uint64_t BytesGravados = 0;

    // O texto de uma coluna para o banco, com teto: um texto compartilhado de 1 MiB repetido em 500 insumos
    // fazia um banco de 1 GB.
    std::string Gravavel(const TAbaSinapi& Aba, const TLinhaXlsx& L, const TMapa& M, const char* Campo) {
        // The length is measured in bytes after trimming, so 4096 bytes pass and 4097 stop the
        // import. A missing optional column gives an empty text and adds nothing to the total.
        std::string T = Aparar(Celula(L, M.Col(Campo)).Texto);
        if (T.size() > MaxTextoGravado)
            throw TErroImportacao{"Aba \"" + Aba.Nome + "\", linha " + std::to_string(L.Numero) + ": " +
                                  Campo + " com " + std::to_string(T.size()) + " bytes (o limite é " +
                                  std::to_string(MaxTextoGravado) + ")."};
        // Rows that are refused later also count here, because the callers read the description
        // before they judge the code.
        BytesGravados += T.size();
        if (BytesGravados > MaxBytesGravados)
            throw TErroImportacao{"Aba \"" + Aba.Nome + "\", linha " + std::to_string(L.Numero) +
                                  ": a planilha passa de " + std::to_string(MaxBytesGravados >> 20) +
                                  " MiB de textos a gravar."};
        return T;
    }

    void AcharAbas() {
        const auto Vistas = Leitor.Abas();
        // Both names are normalized before the comparison, so "ANALITICO" finds "Analítico". The
        // first missing tab stops the import, and this happens before the database is opened.
        for (const auto& A : AbasSinapi()) {
            auto It = std::find_if(Vistas.begin(), Vistas.end(),
                                   [&](const std::string& V) { return Normalizar(V) == Normalizar(A.Nome); });
            if (It == Vistas.end())
                throw TErroImportacao{"A planilha não tem a aba \"" + A.Nome + "\" (" + A.Descricao +
                                      ").\n  Abas vistas: " + ListaTextos(Vistas)};
            // Keeps the name exactly as the workbook has it, since that is the one later passed to
            // the reader.
            NomeReal[A.Nome] = *It;
        }
    }

    // Lê uma aba: guarda as primeiras linhas até achar o cabeçalho e passa as seguintes a Tratar.
    void LerAba(const TAbaSinapi& Aba, const std::function<bool(const TLinhaXlsx&, const TMapa&)>& Tratar) {
        std::vector<TLinhaXlsx> Primeiras;
        // Empty while rows are still being buffered; once filled, rows go straight to Processar.
        std::optional<TMapa> Mapa;
        uint32_t Lidas = 0, Mantidas = 0;
        TProgresso Progresso(Aba.Nome);
        auto Processar = [&](const TLinhaXlsx& L) {
            // Drops the title block and the header rows, which are in the buffer together with the
            // first data rows.
            if (L.Numero <= Mapa->UltimaLinhaCabecalho)
                return;
            ++Lidas;
            // The bool returned by Tratar is added as 0 or 1, so a handler must return true only
            // for a row it kept.
            Mantidas += Tratar(L, *Mapa);
        };
        // Decides the header and then replays the buffer, so data rows read before the decision
        // are not lost and stay in sheet order.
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
                if (!Mapa) {
                    // Uma linha além das 60: a de continuação de um cabeçalho na linha 60.
                    if (L.Numero <= LinhasDoCabecalho + 1) {
                        // Copies the row, because it is needed after this callback has returned.
                        Primeiras.push_back(L);
                        return true;
                    }
                    // Reached at the first row numbered above 61. Row 62, for example, triggers
                    // the decision on the buffered rows and is then processed itself.
                    Decidir();
                }
                Processar(L);
                return true;
            },
            Erro, LinhasDoCabecalho + 2);
        // Tested before the header decision, so a read failure is reported as such and not as a
        // missing header.
        if (!Ok)
            throw TErroImportacao{"Aba \"" + Aba.Nome + "\": não foi possível ler: " + Erro};
        // A sheet that ends within the first 61 rows has not triggered the decision yet; it is
        // made here with what was buffered.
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

    // Linhas que parecem de dados (têm descrição) mas cujo código não serve: 0, vazio ou repetido na aba.
    // Ficam fora do catálogo e são relatadas no fim da aba.
    struct TLinhasComErro {
        uint64_t Total = 0;
        std::vector<uint32_t> Primeiras;
        void Anotar(uint32_t Linha) {
            ++Total;
            // Only the first ten row numbers are kept, so a badly broken tab does not flood the
            // output; Total still counts them all.
            if (Primeiras.size() < 10)
                Primeiras.push_back(Linha);
        }
        void Relatar() const {
            if (!Total)
                return;
            std::string L;
            for (auto N : Primeiras)
                L += (L.empty() ? "" : ", ") + std::to_string(N);
            std::cout << "  " << Total << (Total == 1 ? " linha" : " linhas")
                      << " com código inválido (0, vazio ou repetido), fora do catálogo: " << L
                      << (Total > Primeiras.size() ? ", …" : "") << "\n";
        }
    };

    // Runs once per input tab. Each run fills its own regime column of precos_insumo: the first
    // inserts the row for a code and UF, and the following ones update it through the conflict
    // clause without touching the other regimes.
    void ImportarInsumos(const TAbaSinapi& Aba) {
        TInstrucao Codigo(Db, "INSERT OR IGNORE INTO codigos_insumo(codigo) VALUES(?1)");
        TInstrucao Insumo(
            Db, "INSERT INTO insumos(mes, codigo, nome, nome_busca, unidade, classificacao, origem) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(mes, codigo) DO NOTHING");
        // A column name cannot be a bound parameter in SQL, so it is concatenated from the fixed
        // table of tabs.
        const std::string Sql = std::string("INSERT INTO precos_insumo(mes, codigo, uf, ") + Aba.Regime +
                                ") VALUES(?1, ?2, ?3, ?4) ON CONFLICT(mes, codigo, uf) DO UPDATE SET " +
                                Aba.Regime + " = excluded." + Aba.Regime;
        TInstrucao Preco(Db, Sql.c_str());
        uint64_t Ilegiveis = 0;
        TLinhasComErro Erros;
        // Local to one tab, since the same code is expected again in the tabs of the other
        // regimes.
        std::set<std::string> Vistos;
        LerAba(Aba, [&](const TLinhaXlsx& L, const TMapa& M) {
            const std::string Cod = TextoCodigo(Celula(L, M.Col("código")));
            const std::string Nome = Gravavel(Aba, L, M, "descrição");
            // The validity test comes first, so invalid codes do not enter Vistos. When a code is
            // repeated in the tab, its first row stays.
            if (!CodigoValido(Cod) || !Vistos.insert(Cod).second) {
                // Uma linha de grupo (só um título, sem descrição) não é erro.
                if (!Nome.empty())
                    Erros.Anotar(L.Numero);
                return false;
            }
            Codigo.Texto(1, Cod).Executar();
            Insumo.Texto(1, Mes)
                .Texto(2, Cod)
                .Texto(3, Nome)
                .Texto(4, NormalizarBusca(Nome))
                .Texto(5, Gravavel(Aba, L, M, "unidade"))
                .Texto(6, Gravavel(Aba, L, M, "classificação"))
                .Texto(7, TextoOrigemPreco(Gravavel(Aba, L, M, "origem do preço")))
                .Executar();
            // A row is written for each mapped UF even without a price; V is then empty. An
            // unreadable price is counted and stored in the same way.
            for (const auto& [Uf, Col] : M.Custo) {
                std::optional<double> V;
                if (!LerValor(Celula(L, Col), V))
                    ++Ilegiveis;
                Preco.Texto(1, Mes).Texto(2, Cod).Texto(3, Uf).Real(4, V).Executar();
            }
            return true;
        });
        Erros.Relatar();
        if (Ilegiveis)
            std::cout << "  " << Ilegiveis << " preços ilegíveis gravados como ausentes\n";
    }

    // Follows the same scheme as ImportarInsumos, with two values per UF: the cost and the %AS
    // share.
    void ImportarComposicoes(const TAbaSinapi& Aba) {
        TInstrucao Comp(Db, "INSERT INTO composicoes(mes, codigo, nome, nome_busca, unidade, grupo) "
                            "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(mes, codigo) DO NOTHING");
        // Os nomes de coluna vêm da tabela fixa das abas, nunca da planilha.
        const std::string Sql =
            std::string("INSERT INTO precos_composicao(mes, codigo, uf, ") + Aba.Regime + ", " +
            Aba.ColunaAS + ") VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(mes, codigo, uf) DO UPDATE SET " +
            Aba.Regime + " = excluded." + Aba.Regime + ", " + Aba.ColunaAS + " = excluded." + Aba.ColunaAS;
        TInstrucao Preco(Db, Sql.c_str());
        uint64_t Ilegiveis = 0;
        TLinhasComErro Erros;
        std::set<std::string> Vistos;
        LerAba(Aba, [&](const TLinhaXlsx& L, const TMapa& M) {
            const std::string Cod = TextoCodigo(Celula(L, M.Col("código")));
            const std::string Nome = Gravavel(Aba, L, M, "descrição");
            if (!CodigoValido(Cod) || !Vistos.insert(Cod).second) {
                if (!Nome.empty())
                    Erros.Anotar(L.Numero);
                return false;
            }
            // Composition codes are stored as integers, while input codes remain text.
            // CodigoValido has already limited the digits, so stoll cannot go out of range.
            const int64_t Codigo = std::stoll(Cod);
            Comp.Texto(1, Mes)
                .Inteiro(2, Codigo)
                .Texto(3, Nome)
                .Texto(4, NormalizarBusca(Nome))
                .Texto(5, Gravavel(Aba, L, M, "unidade"))
                .Texto(6, Gravavel(Aba, L, M, "grupo"))
                .Executar();
            for (const auto& [Uf, Col] : M.Custo) {
                std::optional<double> V, P;
                // The test for "sem custo" stands before LerValor, which would report that text as
                // unreadable and raise the count.
                const TCelulaXlsx& Custo = Celula(L, Col);
                // Custo 0 ou "SEM CUSTO": a composição não tem preço nesta UF, como um insumo em branco.
                if (Normalizar(Custo.Texto) != "sem custo" && !LerValor(Custo, V))
                    ++Ilegiveis;
                if (V && *V == 0)
                    V.reset();
                // A UF without a %AS column leaves P empty and is not counted as unreadable.
                auto Parcela = M.Parcela.find(Uf);
                if (Parcela != M.Parcela.end() && !LerValor(Celula(L, Parcela->second), P))
                    ++Ilegiveis;
                Preco.Texto(1, Mes).Inteiro(2, Codigo).Texto(3, Uf).Real(4, V).Real(5, P).Executar();
            }
            return true;
        });
        Erros.Relatar();
        if (Ilegiveis)
            std::cout << "  " << Ilegiveis << " valores ilegíveis gravados como ausentes\n";
    }

    // Reads the tab as a sequence of groups: a row with an empty item type opens a composition,
    // and the typed rows after it are its items. The state kept between rows is which composition
    // is open and which one was refused.
    void ImportarAnalitico(const TAbaSinapi& Aba) {
        TInstrucao Item(Db,
                        "INSERT INTO itens(mes, composicao, ordem, tipo, codigo, nome, unidade, coeficiente) "
                        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        TInstrucao Comp(Db, "INSERT INTO composicoes(mes, codigo, nome, nome_busca, unidade, grupo) "
                            "VALUES(?1, ?2, ?3, ?4, ?5, '') ON CONFLICT(mes, codigo) DO NOTHING");
        // Atual is the composition that owns the following items. Recusada is a code whose second
        // opening was refused. At most one of them has a value, and both are empty after an
        // invalid code.
        std::optional<int64_t> Atual, Recusada;
        // One counter per composition, not per group, so the order goes on correctly if items of
        // the same composition arrive apart from each other.
        std::map<int64_t, int64_t> Ordem;
        std::set<int64_t> Abertas;
        TLinhasComErro Erros;
        LerAba(Aba, [&](const TLinhaXlsx& L, const TMapa& M) {
            // Falls back to the general code column when the specific one is absent; with a single
            // code column ColComp and ColItem are equal.
            const int32_t ColComp =
                M.Col("código da composição") >= 0 ? M.Col("código da composição") : M.Col("código");
            const int32_t ColItem = M.Col("código do item") >= 0 ? M.Col("código do item") : M.Col("código");
            const std::string Tipo = Normalizar(Celula(L, M.Col("tipo do item")).Texto);
            const std::string CodComp = TextoCodigo(Celula(L, ColComp));
            const std::string Nome = Gravavel(Aba, L, M, "descrição");
            const std::string Unidade = Gravavel(Aba, L, M, "unidade");
            if (Tipo.empty()) {
                // Linha da própria composição: abre o grupo dos itens que vêm depois. Uma composição
                // aberta duas vezes juntaria os itens das duas: a segunda é erro da linha.
                if (!CodigoValido(CodComp) || !Abertas.insert(std::stoll(CodComp)).second) {
                    // Closing the open composition keeps the items that follow from being added to
                    // the previous one. With an invalid code there is no owner. With a repeated
                    // 87292, Recusada holds 87292, so items that name it in their own composition
                    // column are refused too.
                    Atual.reset();
                    Recusada.reset();
                    if (CodigoValido(CodComp))
                        Recusada = std::stoll(CodComp);
                    if (!Nome.empty())
                        Erros.Anotar(L.Numero);
                    return false;
                }
                Atual = std::stoll(CodComp);
                Recusada.reset();
                // Adds a composition that the price tabs did not bring. For one that already
                // exists the insert does nothing.
                Comp.Texto(1, Mes)
                    .Inteiro(2, *Atual)
                    .Texto(3, Nome)
                    .Texto(4, NormalizarBusca(Nome))
                    .Texto(5, Unidade)
                    .Executar();
                return true;
            }
            const bool EhInsumo = Tipo == "insumo", EhComposicao = Tipo == "composicao";
            // Rows with another item type are skipped without being counted as errors.
            if (!EhInsumo && !EhComposicao)
                return false;
            // O item é da composição aberta; a coluna da composição, quando tem um código, confirma.
            std::optional<int64_t> Dona = Atual;
            // The comparison of the columns matters: with a single code column, CodComp is the
            // code of the item itself and would make the item its own owner.
            if (ColComp != ColItem && CodigoValido(CodComp))
                Dona = std::stoll(CodComp);
            const std::string CodItem = TextoCodigo(Celula(L, ColItem));
            std::optional<double> Coef;
            // Os itens de uma composição recusada (aberta de novo) vão junto com ela.
            if (!Dona || Dona == Recusada || !CodigoValido(CodItem) ||
                !LerValor(Celula(L, M.Col("coeficiente")), Coef) || !Coef) {
                Erros.Anotar(L.Numero);
                return false;
            }
            // The counter starts at zero in the map, so the first item gets order 1. A composition
            // code goes through stoll to lose leading zeros and agree with the integer codes of
            // composicoes; an input code stays as text, the form used in insumos.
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
        Erros.Relatar();
    }

    // A participação da mão de obra de cada composição, por UF, nos regimes desonerado e não desonerado:
    // a composição explodida até os insumos, com os preços da UF naquele regime; a parte do custo que cai
    // nos insumos classificados "MÃO DE OBRA". Ausente quando falta um preço necessário. Um ciclo no
    // Analítico é relatado com os códigos, e as composições que passam por ele ficam sem participação.
    void CalcularMaoObra() {
        // Insumos do mês: posição, se é mão de obra e os preços por UF nos dois regimes.
        std::map<std::string, std::size_t> PosInsumo;
        // Indexed by the positions in PosInsumo, as are the rows of the price tables below.
        std::vector<bool> MaoDeObra;
        std::map<std::string, std::size_t> PosUf;
        for (std::size_t U = 0; U < UFsDaPlanilha().size(); ++U)
            PosUf.emplace(UFsDaPlanilha()[U], U);
        const std::size_t NU = UFsDaPlanilha().size();
        // Flat tables with NU entries per input. With 27 UFs, the input at position 2 and the UF
        // at position 5 are at 2 * 27 + 5 = 59.
        std::vector<std::optional<double>> PrecoDes, PrecoNao; // [insumo * NU + uf]
        {
            TInstrucao S(Db, "SELECT codigo, classificacao FROM insumos WHERE mes = ?1");
            S.Texto(1, Mes);
            while (S.Passo()) {
                // The size before push_back is the position the next element will have, so both
                // containers stay in step.
                PosInsumo.emplace(S.ColTexto(0), MaoDeObra.size());
                MaoDeObra.push_back(Normalizar(S.ColTexto(1)) == "mao de obra");
            }
            // Sized only now, when the number of inputs is known. Entries start empty, so a price
            // without a row counts as missing.
            PrecoDes.resize(MaoDeObra.size() * NU);
            PrecoNao.resize(MaoDeObra.size() * NU);
            TInstrucao P(Db,
                         "SELECT codigo, uf, desonerado, nao_desonerado FROM precos_insumo WHERE mes = ?1");
            P.Texto(1, Mes);
            while (P.Passo()) {
                auto I = PosInsumo.find(P.ColTexto(0));
                auto U = PosUf.find(P.ColTexto(1));
                if (I == PosInsumo.end() || U == PosUf.end())
                    continue;
                PrecoDes[I->second * NU + U->second] = P.ColReal(2);
                PrecoNao[I->second * NU + U->second] = P.ColReal(3);
            }
        }
        // Itens de cada composição; um insumo que não está no mês é marcado com a posição "nenhuma".
        constexpr std::size_t Nenhum = SIZE_MAX;
        // EhComposicao says which field counts: Composicao for a composition, Insumo for an input.
        struct TFilho {
            bool EhComposicao;
            std::size_t Insumo;
            int64_t Composicao;
            double Coef;
        };
        std::map<int64_t, std::vector<TFilho>> Filhos;
        {
            TInstrucao S(Db, "SELECT composicao, tipo, codigo, coeficiente FROM itens WHERE mes = ?1 "
                             "ORDER BY composicao, ordem");
            S.Texto(1, Mes);
            while (S.Passo()) {
                TFilho F{S.ColTexto(1) == "COMPOSICAO", Nenhum, 0, S.ColReal(3).value_or(0)};
                if (F.EhComposicao) {
                    F.Composicao = std::stoll(S.ColTexto(2));
                } else {
                    auto I = PosInsumo.find(S.ColTexto(2));
                    // The mark is carried through the explosion on purpose: Parcela then gives no
                    // result, where dropping the item would make the cost look smaller than it is.
                    F.Insumo = I == PosInsumo.end() ? Nenhum : I->second;
                }
                Filhos[S.ColInteiro(0)].push_back(F);
            }
        }
        // Explosão com memória: cada composição uma vez só. Nula quando passa por um ciclo.
        using TExplosao = std::vector<std::pair<std::size_t, double>>;
        // An entry with an empty optional means "calculated, but it reaches a cycle"; no entry
        // means "not calculated yet". References into a std::map stay valid across insertions, so
        // Explodir can return them.
        std::map<int64_t, std::optional<TExplosao>> Pronta;
        // Caminho keeps the order of the compositions being expanded, needed to write out a cycle;
        // NoCaminho holds the same codes for a quick test.
        std::vector<int64_t> Caminho;
        std::set<int64_t> NoCaminho;
        std::vector<std::string> Ciclos;
        std::function<const std::optional<TExplosao>&(int64_t)> Explodir =
            [&](int64_t C) -> const std::optional<TExplosao>& {
            if (auto It = Pronta.find(C); It != Pronta.end())
                return It->second;
            // Composition C is still being expanded higher up, so the path has come back to it.
            // With the path 10, 20, 30 and a return to 20, the text starts at the first 20 and
            // reads "20 → 30 → 20".
            if (NoCaminho.count(C)) {
                std::string T;
                for (auto It = std::find(Caminho.begin(), Caminho.end(), C); It != Caminho.end(); ++It)
                    T += std::to_string(*It) + " → ";
                Ciclos.push_back(T + std::to_string(C));
                // A static empty value, because the function returns a reference. Nothing goes
                // into Pronta here: the outer call for C stores its own result when it ends.
                static const std::optional<TExplosao> Nada;
                return Nada;
            }
            Caminho.push_back(C);
            NoCaminho.insert(C);
            // Adds up the quantities per input over all paths. A composition with 0.3 of an input,
            // plus 2 units of another that uses 0.5 of it, ends up with 0.3 + 2 * 0.5 = 1.3.
            std::map<std::size_t, double> Soma;
            bool Ok = true;
            if (auto F = Filhos.find(C); F != Filhos.end())
                for (const TFilho& Filho : F->second) {
                    if (!Filho.EhComposicao) {
                        Soma[Filho.Insumo] += Filho.Coef;
                        continue;
                    }
                    const auto& Sub = Explodir(Filho.Composicao);
                    if (!Sub) {
                        // The result is already lost, but the loop goes on so that cycles under
                        // the other children are found and reported too.
                        Ok = false;
                        continue;
                    }
                    for (const auto& [I, Q] : *Sub)
                        Soma[I] += Filho.Coef * Q;
                }
            // Left before the result is stored: reaching C again from another branch is ordinary
            // reuse, not a cycle.
            Caminho.pop_back();
            NoCaminho.erase(C);
            std::optional<TExplosao> R;
            // A composition without items gets an empty list, which differs from the null of a
            // cycle; the writing loop treats both as having no share.
            if (Ok)
                R = TExplosao(Soma.begin(), Soma.end());
            // Failures are stored as well, so a composition that reaches a cycle is not expanded
            // again.
            return Pronta[C] = std::move(R);
        };

        // An UPDATE, so it needs the price rows to be there already. A composition known just from
        // the analytic tab has none, and the statement changes nothing for it.
        TInstrucao Gravar(Db, "UPDATE precos_composicao SET mo_desonerado = ?4, mo_nao_desonerado = ?5 "
                              "WHERE mes = ?1 AND codigo = ?2 AND uf = ?3");
        std::vector<int64_t> Codigos;
        {
            TInstrucao S(Db, "SELECT codigo FROM composicoes WHERE mes = ?1 ORDER BY codigo");
            S.Texto(1, Mes);
            while (S.Passo())
                Codigos.push_back(S.ColInteiro(0));
        }
        auto Parcela = [&](const TExplosao& E, const std::vector<std::optional<double>>& Precos,
                           std::size_t U) -> std::optional<double> {
            // With 2 units of labour at 30 and 1 unit of material at 40, Total is 100 and Mao is
            // 60, so the share is 60 percent. One missing price gives no result at all, since a
            // partial total would distort the share.
            double Total = 0, Mao = 0;
            for (const auto& [I, Q] : E) {
                if (I == Nenhum || !Precos[I * NU + U])
                    return std::nullopt;
                const double V = Q * *Precos[I * NU + U];
                Total += V;
                if (MaoDeObra[I])
                    Mao += V;
            }
            // Avoids dividing by zero when the prices or coefficients are all zero.
            if (Total <= 0)
                return std::nullopt;
            return Centavos(Mao / Total * 100.0);
        };
        for (int64_t C : Codigos) {
            const auto& E = Explodir(C);
            for (std::size_t U = 0; U < NU; ++U) {
                std::optional<double> Des, Nao;
                // Without a usable explosion both values stay empty and the UPDATE still runs,
                // writing them as absent.
                if (E && !E->empty()) {
                    Des = Parcela(*E, PrecoDes, U);
                    Nao = Parcela(*E, PrecoNao, U);
                }
                Gravar.Texto(1, Mes)
                    .Inteiro(2, C)
                    .Texto(3, UFsDaPlanilha()[U])
                    .Real(4, Des)
                    .Real(5, Nao)
                    .Executar();
            }
        }
        for (const auto& T : Ciclos)
            std::cout << "Analítico: ciclo entre composições (" << T
                      << "); a explosão não desce pelo ramo que volta e essas composições ficam sem a "
                         "participação da mão de obra.\n";
    }

    void Contar() {
        auto Um = [&](const char* Sql) {
            TInstrucao S(Db, Sql);
            S.Texto(1, Mes);
            return S.Passo() ? static_cast<uint64_t>(S.ColInteiro(0)) : 0;
        };
        // Counted in the tables because an input appears in three tabs; adding up the rows kept
        // would count it more than once.
        TotalInsumos = Um("SELECT count(*) FROM insumos WHERE mes = ?1");
        TotalComposicoes = Um("SELECT count(*) FROM composicoes WHERE mes = ?1");
        TotalItens = Um("SELECT count(*) FROM itens WHERE mes = ?1");
    }

    // "Mês de Referência" do bloco de título (linhas acima do cabeçalho), como "aaaa-mm-01"; nulo quando
    // nenhuma aba de preços o traz. Abas que discordam entre si param a importação.
    std::optional<std::string> MesDoTitulo() {
        // Keeps the first month found and the tab it came from, so that a later disagreement can
        // name both tabs.
        std::optional<std::string> Achado;
        std::string AbaAchada;
        for (const auto& Aba : AbasSinapi()) {
            if (Aba.Tipo == TTipoAba::Analitico)
                continue;
            std::optional<std::string> DestaAba;
            std::string Erro;
            // The outcome of this read is not examined: a tab that gives no month is passed over,
            // and the full read in LerAba throws if the tab cannot be read.
            Leitor.LerAba(
                NomeReal.at(Aba.Nome),
                [&](const TLinhaXlsx& L) {
                    if (L.Numero > LinhasDoCabecalho)
                        return false;
                    for (std::size_t C = 0; C < L.Celulas.size() && !DestaAba; ++C) {
                        // The normalized text only tells whether the label is present; the digits
                        // are taken from the original. When the cell has none, find_first_of gives
                        // npos, which the min turns into the text length, so substr returns an
                        // empty text and does not throw.
                        const std::string T = Normalizar(L.Celulas[C].Texto);
                        const auto P = T.find("mes de referencia");
                        if (P == std::string::npos)
                            continue;
                        // O valor vem na mesma célula, depois do rótulo, ou numa das seguintes da linha.
                        DestaAba = LerMesTitulo(L.Celulas[C].Texto.substr(std::min(
                            L.Celulas[C].Texto.size(), L.Celulas[C].Texto.find_first_of("0123456789"))));
                        // Goes on through the cells to the right and stops at the first that can
                        // be read as a month.
                        for (std::size_t D = C + 1; D < L.Celulas.size() && !DestaAba; ++D)
                            DestaAba = LerMesCelula(L.Celulas[D]);
                    }
                    // Returning false ends the reading of this tab as soon as the month is known.
                    return !DestaAba;
                },
                Erro, 0);
            if (!DestaAba)
                continue;
            if (Achado && *Achado != *DestaAba)
                throw TErroImportacao{
                    "O bloco de título das abas diz meses diferentes: " + Achado->substr(0, 7) + " em \"" +
                    AbaAchada + "\" e " + DestaAba->substr(0, 7) + " em \"" + Aba.Nome + "\"."};
            if (!Achado) {
                Achado = DestaAba;
                AbaAchada = Aba.Nome;
            }
        }
        return Achado;
    }

    static std::optional<std::string> LerMesTitulo(const std::string& Texto) {
        std::smatch M;
        // The groups at both ends refuse neighbouring digits, so the month and year are whole
        // numbers. In "15/01/2025" the 15 is not followed by a four-digit year, so the match falls
        // on 01/2025 and gives "2025-01-01".
        if (std::regex_search(Texto, M, std::regex(R"((^|[^\d])(\d{1,2})\s*/\s*(\d{4})($|[^\d]))"))) {
            const int Mm = std::stoi(M[2].str());
            if (Mm >= 1 && Mm <= 12)
                return M[3].str() + "-" + (Mm < 10 ? "0" : "") + std::to_string(Mm) + "-01";
        }
        return std::nullopt;
    }

    // Texto "MM/AAAA" ou uma data guardada como número (dias desde 30/12/1899).
    static std::optional<std::string> LerMesCelula(const TCelulaXlsx& C) {
        // Text cells follow the same rule as the title text; only numeric cells are treated as day
        // counts.
        if (!C.Numerica)
            return LerMesTitulo(C.Texto);
        double Serial = 0;
        auto [Fim, Erro] = std::from_chars(C.Texto.data(), C.Texto.data() + C.Texto.size(), Serial);
        // Leaves out values outside the accepted range before the conversion to an integer.
        if (Erro != std::errc() || Serial < 1 || Serial > 2958465)
            return std::nullopt;
        // Dias civis a partir de 1970 (algoritmo de Howard Hinnant), com 25569 dias entre 1899-12-30 e 1970.
        int64_t Z = static_cast<int64_t>(Serial) - 25569 + 719468;
        // Serial 45658 gives Z = 739557, Era = 5, Doe = 9072, Yoe = 24, Doy = 306 and Mp = 10,
        // hence month 1 of year 24 + 2000 + 1 = 2025.
        const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
        const int64_t Doe = Z - Era * 146097;
        const int64_t Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
        const int64_t Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
        const int64_t Mp = (5 * Doy + 2) / 153;
        // The years of this calculation begin in March, which puts the leap day at the end. Mp 0
        // is March, and 10 and 11 are January and February, which belong to the next civil year;
        // the next line adds that one.
        const int64_t Mes = Mp < 10 ? Mp + 3 : Mp - 9;
        const int64_t Ano = Yoe + Era * 400 + (Mes <= 2 ? 1 : 0);
        char B[48];
        std::snprintf(B, sizeof B, "%04lld-%02lld-01", static_cast<long long>(Ano),
                      static_cast<long long>(Mes));
        return std::string(B);
    }
};

// "Origem de Preço" em palavras: a planilha traz só a sigla.
std::string TextoOrigemPreco(const std::string& Sigla) {
    // The comparison ignores case and outer blanks. An abbreviation not listed here is returned
    // trimmed, with its own case.
    const std::string S = Maiusculas(Aparar(Sigla));
    if (S == "C")
        return "Coletado";
    if (S == "CR")
        return "Coeficiente de representatividade";
    if (S == "AS")
        return "Atribuído de São Paulo";
    return Aparar(Sigla);
}

// "aaaa-mm" do nome do arquivo ("SINAPI_Referência_2025_01.xlsx", "SINAPI-2025-01-formato-xlsx.zip").
std::optional<std::string> MesDoNome(const std::vector<std::string>& Nomes) {
    std::smatch M;
    for (const auto& Nome : Nomes) {
        // Only the last part of the path is searched, so a month in a folder name has no effect.
        const std::string Base = std::filesystem::path(Nome).filename().string();
        // The month needs exactly two digits after "_" or "-", and another digit may not follow.
        // Both sides of the comparison have two digits, so comparing them as text gives the
        // numeric order.
        if (std::regex_search(Base, M, std::regex(R"((20\d{2})[_-](\d{2})(?!\d))")) && M[2] >= "01" &&
            M[2] <= "12")
            return M[1].str() + "-" + M[2].str() + "-01";
    }
    return std::nullopt;
}

// The whole option must have the form: "2025-01" gives "2025-01-01", while "2025-1" and "2025-13"
// give nothing.
std::optional<std::string> MesDaOpcao(const std::string& Opcao) {
    std::smatch M;
    if (std::regex_match(Opcao, M, std::regex(R"((\d{4})-(\d{2}))")) && M[2] >= "01" && M[2] <= "12")
        return M[1].str() + "-" + M[2].str() + "-01";
    return std::nullopt;
}

// Acrescenta a um banco antigo as colunas do %AS. As versões anteriores guardavam o %AS nas colunas da
// mão de obra: ele passa para as suas, e a mão de obra de cada mês já importado é calculada de novo.
void AtualizarEsquema(TImportador& Imp) {
    // Called inside the import transaction. SQLite also undoes ALTER TABLE on rollback, so a
    // failed import does not leave the table half converted.
    std::set<std::string> Colunas;
    {
        TInstrucao S(Imp.Db, "SELECT name FROM pragma_table_info('precos_composicao')");
        while (S.Passo())
            Colunas.insert(S.ColTexto(0));
    }
    // This column is the sign of an up-to-date table; when it exists there is nothing to move or
    // recalculate.
    if (Colunas.count("as_desonerado"))
        return;
    for (const char* C : {"as_desonerado", "as_nao_desonerado", "as_sem_encargos"})
        ExecutarSql(Imp.Db, (std::string("ALTER TABLE precos_composicao ADD COLUMN ") + C + " REAL").c_str());
    // SQL evaluates the right-hand sides with the values from before the update, so the old values
    // are copied and cleared in a single statement. The as_sem_encargos column has no source here
    // and stays NULL.
    ExecutarSql(Imp.Db,
                "UPDATE precos_composicao SET as_desonerado = mo_desonerado, "
                "as_nao_desonerado = mo_nao_desonerado, mo_desonerado = NULL, mo_nao_desonerado = NULL");
    std::vector<std::string> Meses;
    {
        TInstrucao S(Imp.Db, "SELECT mes FROM meses ORDER BY mes");
        while (S.Passo())
            Meses.push_back(S.ColTexto(0));
    }
    // CalcularMaoObra takes the month from Imp.Mes, so it is borrowed for each stored month and
    // put back at the end; the import that follows depends on it. The calculation uses just the
    // tables, not the open workbook.
    const std::string MesImportado = Imp.Mes;
    for (const auto& M : Meses) {
        std::cout << "Banco de uma versão anterior: o %AS de " << M.substr(0, 7)
                  << " passa para a sua coluna e a mão de obra é calculada pelo Analítico.\n";
        Imp.Mes = M;
        Imp.CalcularMaoObra();
    }
    Imp.Mes = MesImportado;
}

} // namespace

std::string ArquivoCatalogoSinapi(const std::string& PastaEstado) {
    return (std::filesystem::path(PastaEstado) / "catalogo-sinapi.db").string();
}

// Returns 0 after a complete import and 1 otherwise. Errors are printed to stderr, and both
// outcomes pass through the cleanup at the end.
int ImportarPlanilhaSinapi(const std::string& Arquivo, const std::string& PastaEstado,
                           const std::string& MesOpcao) {
    TImportador Imp;
    // Temporario and BancoNovo double as flags: while they hold a name, the cleanup at the end
    // removes that file.
    std::string Erro, Temporario, BancoNovo;
    std::vector<std::string> Nomes = {Arquivo};
    // Stays at 1 until the last step of the try block, so leaving it early counts as a failure.
    int Codigo = 1;
    try {
        // Checked before any file is touched, which also allows the option to be dereferenced
        // later without another test.
        if (!MesOpcao.empty() && !MesDaOpcao(MesOpcao))
            throw TErroImportacao{"Mês inválido: " + MesOpcao + " (use AAAA-MM)."};
        if (!Imp.Leitor.Abrir(Arquivo, Erro))
            throw TErroImportacao{"Não foi possível abrir a planilha: " + Erro};
        std::error_code E;
        std::filesystem::create_directories(PastaEstado, E);
        if (!Imp.Leitor.EhPlanilha()) {
            // O .zip mensal traz quatro pastas de trabalho (Referência, Família e Coeficiente, Mão de Obra,
            // Manutenções); os preços estão na de Referência. Os nomes têm acentos em UTF-8 sem a marca do
            // zip ou em CP850: o leitor os entrega convertidos, e a comparação é sem acento.
            std::vector<std::string> Planilhas;
            for (const auto& N : Imp.Leitor.Entradas()) {
                const std::string Base = std::filesystem::path(N).filename().string();
                // Leaves out a name that is nothing but the extension, the "~$" lock files of
                // Excel and the __MACOSX folder that macOS adds to zips.
                if (Normalizar(Base).size() > 5 && Normalizar(Base).ends_with(".xlsx") &&
                    Base.rfind("~$", 0) != 0 && !Contem(N, "__MACOSX"))
                    Planilhas.push_back(N);
            }
            if (Planilhas.empty())
                throw TErroImportacao{"O arquivo " + Arquivo +
                                      " não é uma planilha .xlsx nem um .zip que contenha uma."};
            std::string Escolhida;
            for (const auto& P : Planilhas)
                if (Contem(Normalizar(std::filesystem::path(P).filename().string()), "referencia")) {
                    Escolhida = P;
                    break;
                }
            // A single workbook is accepted whatever its name; with several, one must have
            // "referencia" in its name.
            if (Escolhida.empty() && Planilhas.size() == 1)
                Escolhida = Planilhas.front();
            if (Escolhida.empty())
                throw TErroImportacao{"O arquivo " + Arquivo +
                                      " tem várias planilhas e nenhuma de referência (\"SINAPI_Referência_"
                                      "AAAA_MM.xlsx\").\n  Planilhas vistas: " +
                                      ListaTextos(Planilhas)};
            // O nome do temporário é nosso, nunca o da entrada do zip.
            try {
                Temporario =
                    Utf8DeCaminho(CriarTemporarioAoLado(CaminhoDeUtf8(PastaEstado) / "importando.xlsx"));
            } catch (const std::exception&) {
                throw TErroImportacao{"Não foi possível criar um arquivo temporário em " + PastaEstado};
            }
            bool Copiou = false;
            {
                // The inner block closes the stream, and so flushes it, before the reader opens
                // the same file below.
                std::ofstream Saida(CaminhoDeUtf8(Temporario), std::ios::binary | std::ios::trunc);
                Copiou = Saida && Imp.Leitor.CopiarEntrada(Escolhida, Saida, Erro);
            }
            if (!Copiou)
                throw TErroImportacao{"Não foi possível extrair " + Escolhida + ": " + Erro};
            std::cout << "Planilha dentro do zip: " << Escolhida << "\n";
            // Put at the front so that the name of the workbook is searched for the month before
            // that of the zip; it is also the name shown and stored in meses.
            Nomes.insert(Nomes.begin(), Escolhida);
            if (!Imp.Leitor.Abrir(Temporario, Erro) || !Imp.Leitor.EhPlanilha())
                throw TErroImportacao{"Não foi possível abrir a planilha " + Escolhida + ": " + Erro};
        }
        // Must come before MesDoTitulo, which reads the tabs by the names found here.
        Imp.AcharAbas();
        // O mês: --mes; senão o bloco de título; senão o nome do arquivo. Título e nome que discordam param.
        if (!MesOpcao.empty()) {
            Imp.Mes = *MesDaOpcao(MesOpcao);
        } else {
            const auto Titulo = Imp.MesDoTitulo();
            const auto Nome = MesDoNome(Nomes);
            if (Titulo && Nome && *Titulo != *Nome)
                throw TErroImportacao{"O bloco de título diz o mês de referência " + Titulo->substr(0, 7) +
                                      ", mas o nome do arquivo diz " + Nome->substr(0, 7) +
                                      ".\n  Confira o arquivo, ou informe o mês com --mes AAAA-MM."};
            if (!Titulo && !Nome)
                throw TErroImportacao{
                    "Não achei o mês de referência nem no bloco de título (\"Mês de "
                    "Referência\") nem no nome do arquivo (\"..._AAAA_MM.xlsx\"); informe-o "
                    "com --mes AAAA-MM."};
            // When both sources exist they are equal at this point, so the choice matters only
            // when one is missing.
            Imp.Mes = Titulo ? *Titulo : *Nome;
        }

        // Um banco que ainda não existe nasce num temporário e só toma o nome no fim: uma importação
        // recusada não deixa um banco vazio para trás. Um que existe é alterado numa transação só.
        const std::string Banco = ArquivoCatalogoSinapi(PastaEstado);
        std::string Abrir = Banco;
        if (!std::filesystem::exists(CaminhoDeUtf8(Banco), E)) {
            try {
                BancoNovo = Utf8DeCaminho(CriarTemporarioAoLado(CaminhoDeUtf8(Banco)));
            } catch (const std::exception&) {
                throw TErroImportacao{"Não foi possível criar um arquivo temporário em " + PastaEstado};
            }
            Abrir = BancoNovo;
        }
        // SQLite normally hands back a handle even when the opening fails. It supplies the message
        // here and still has to be closed, which the cleanup does.
        if (sqlite3_open_v2(Abrir.c_str(), &Imp.Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            throw TErroImportacao{"Não foi possível abrir o banco " + Banco + ": " + sqlite3_errmsg(Imp.Db)};
        // IMMEDIATE takes the write lock at once, so a conflict with another writer shows up here
        // and not halfway through the import.
        ExecutarSql(Imp.Db, "BEGIN IMMEDIATE");
        ExecutarSql(Imp.Db, EsquemaSinapi);
        AtualizarEsquema(Imp);
        for (const char* Tabela :
             {"meses", "insumos", "precos_insumo", "composicoes", "precos_composicao", "itens"}) {
            // Importing a month again replaces it. The deletion is required: the inserts that do
            // nothing on conflict would keep the old names, and the items would be added to the
            // existing ones.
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
        // Thrown before the commit, so the rollback brings back the month deleted above.
        if (Imp.TotalInsumos == 0 && Imp.TotalComposicoes == 0)
            throw TErroImportacao{"Nenhum insumo nem composição foi lido da planilha."};
        // Needs the inputs, their prices, the items and the composition price rows already in
        // place, so it cannot move ahead of the loop over the tabs.
        Imp.CalcularMaoObra();
        TInstrucao(Imp.Db, "INSERT INTO meses(mes, arquivo) VALUES(?1, ?2)")
            .Texto(1, Imp.Mes)
            .Texto(2, std::filesystem::path(Nomes.front()).filename().string())
            .Executar();
        ExecutarSql(Imp.Db, "COMMIT");
        // Closed before the temporary database takes its final name, so the file is not open while
        // it is replaced.
        sqlite3_close(Imp.Db);
        // Tells the cleanup below that there is nothing left to roll back or close.
        Imp.Db = nullptr;
        if (!BancoNovo.empty()) {
            try {
                SubstituirPorTemporario(CaminhoDeUtf8(BancoNovo), CaminhoDeUtf8(Banco));
            } catch (const std::exception& Falha) {
                BancoNovo.clear(); // já apagado
                throw TErroImportacao{Falha.what()};
            }
            // The file now has its final name; clearing this keeps the cleanup from trying to
            // remove it.
            BancoNovo.clear();
        }
        std::cout << "Mês " << Imp.Mes.substr(0, 7) << " importado em " << Banco << ": " << Imp.TotalInsumos
                  << " insumos, " << Imp.TotalComposicoes << " composições, " << Imp.TotalItens
                  << " itens analíticos.\n";
        Codigo = 0;
    } catch (const TErroImportacao& E) {
        std::cerr << "servico-demo: " << E.Mensagem << "\n";
    } catch (const std::exception& E) {
        std::cerr << "servico-demo: erro no banco do catálogo: " << E.what() << "\n";
    }
    // The handle is still set only when the work stopped between opening and closing. If no
    // transaction had begun, ROLLBACK just returns an error, which is ignored.
    if (Imp.Db) {
        if (Codigo != 0)
            sqlite3_exec(Imp.Db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(Imp.Db);
    }
    std::error_code E;
    if (!BancoNovo.empty()) {
        std::filesystem::remove(CaminhoDeUtf8(BancoNovo), E);
        // SQLite names its rollback journal after the database with "-journal" added, so a failed
        // new database may leave that file as well.
        std::filesystem::remove(CaminhoDeUtf8(BancoNovo + "-journal"), E);
    }
    // The extracted workbook is removed after success and after failure. The error_code overload
    // keeps a failed removal from throwing or changing the returned code.
    if (!Temporario.empty())
        std::filesystem::remove(CaminhoDeUtf8(Temporario), E);
    return Codigo;
}
