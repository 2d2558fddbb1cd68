/*
 * Turns text and JSON values into numbers, flags, regime codes, state positions and month names,
 * and formats numbers back into display text. Numeric text goes through LerNumero, whether it
 * arrives directly or inside a JSON member, so both paths accept the same spellings. Fixed-decimal
 * output goes through DigitosFixos and then AplicarSeparadores, while the sign is decided
 * separately by the caller. Readers that return bool write their output parameter only on success,
 * so a caller's default survives a failed read. The only lasting data are constant tables, and the
 * regime and state functions depend on their order and on the first two characters of each state
 * label.
 */
#include "app/uDominio.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

// ---- Texto ----

namespace {

// The cast matters where char is signed: bytes of 128 and above, as in UTF-8 accented letters,
// would be negative, pass the <= 32 test and be trimmed away.
bool EhBrancoOuControle(char C) {
    return static_cast<unsigned char>(C) <= 32;
}

// Bytes outside A-Z pass unchanged, so UTF-8 sequences are never altered.
char MinusculaAscii(char C) {
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
}

} // namespace

std::string Aparar(std::string_view Texto) {
    std::size_t Inicio = 0;
    std::size_t Fim = Texto.size();
    while (Inicio < Fim && EhBrancoOuControle(Texto[Inicio]))
        ++Inicio;
    // Stopping at Inicio keeps the length from going negative: text made only of blanks ends with
    // both indexes equal and gives an empty string.
    while (Fim > Inicio && EhBrancoOuControle(Texto[Fim - 1]))
        --Fim;
    return std::string(Texto.substr(Inicio, Fim - Inicio));
}

bool IgualSemCaixa(std::string_view A, std::string_view B) {
    // Equal size is required first, which also keeps B[I] in range in the loop below. Accented
    // letters are compared byte by byte, so "É" and "é" differ.
    if (A.size() != B.size())
        return false;
    for (std::size_t I = 0; I < A.size(); ++I)
        if (MinusculaAscii(A[I]) != MinusculaAscii(B[I]))
            return false;
    return true;
}

std::string MinusculasAscii(std::string_view Texto) {
    std::string Resultado(Texto);
    for (char& C : Resultado)
        C = MinusculaAscii(C);
    return Resultado;
}

// ---- Números ----

bool LerNumero(std::string_view Texto, double& Valor) {
    std::string_view Resto = Texto;
    // from_chars não aceita "+"; aceitamos o sinal explícito só diante de um dígito ou ponto.
    if (!Resto.empty() && Resto.front() == '+') {
        Resto.remove_prefix(1);
        // Without this check "+-5" would pass, because from_chars accepts the minus left after the
        // plus is removed.
        if (Resto.empty() || !((Resto.front() >= '0' && Resto.front() <= '9') || Resto.front() == '.'))
            return false;
    }
    if (Resto.empty())
        return false;
    double Lido = 0;
    const char* Fim = Resto.data() + Resto.size();
    auto [Ponteiro, Erro] = std::from_chars(Resto.data(), Fim, Lido, std::chars_format::general);
    // from_chars stops at the first character it can't use, so "12abc" is caught only by comparing
    // the pointer with the end. It also accepts "inf" and "nan", which the isfinite test rejects.
    if (Erro != std::errc() || Ponteiro != Fim || !std::isfinite(Lido))
        return false;
    Valor = Lido;
    return true;
}

namespace {

// Letters beyond F get values from 16 up and other characters get 99, so the caller's single test
// against the base rejects them all.
int ValorDigito(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'z')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'Z')
        return C - 'A' + 10;
    return 99;
}

} // namespace

bool LerInteiro32(std::string_view Texto, int32_t& Valor) {
    std::string_view Resto = Texto;
    // The sign is taken before the base prefix, so "-$10" reads as -16 while "$-10" fails on the
    // "-" digit.
    bool Negativo = false;
    if (!Resto.empty() && (Resto.front() == '+' || Resto.front() == '-')) {
        Negativo = Resto.front() == '-';
        Resto.remove_prefix(1);
    }
    int Base = 10;
    // This case must look at two characters, since a lone leading zero is no prefix: "010" stays
    // decimal and reads as 10.
    if (Resto.size() >= 2 && Resto[0] == '0' && (Resto[1] == 'x' || Resto[1] == 'X')) {
        Base = 16;
        Resto.remove_prefix(2);
    } else if (!Resto.empty() && (Resto[0] == '$' || Resto[0] == 'x' || Resto[0] == 'X')) {
        Base = 16;
        Resto.remove_prefix(1);
    } else if (!Resto.empty() && Resto[0] == '&') {
        Base = 8;
        Resto.remove_prefix(1);
    } else if (!Resto.empty() && Resto[0] == '%') {
        Base = 2;
        Resto.remove_prefix(1);
    }
    // Catches empty text as well as a bare sign or prefix, such as "-" or "0x".
    if (Resto.empty())
        return false;
    // O módulo cabe em 64 bits enquanto não passar do limite; paramos assim que passar.
    const uint64_t Limite = Negativo ? 2147483648ull : 2147483647ull;
    uint64_t Modulo = 0;
    for (char C : Resto) {
        const int Digito = ValorDigito(C);
        if (Digito >= Base)
            return false;
        // Modulo is at most 2147483648 on entry, so even times 16 plus 15 it stays far below the
        // 64-bit limit. The check that follows then accepts "-2147483648" but refuses
        // "2147483648".
        Modulo = Modulo * static_cast<uint64_t>(Base) + static_cast<uint64_t>(Digito);
        if (Modulo > Limite)
            return false;
    }
    // Negation happens in 64 bits because 2147483648 has no positive int32_t form, although its
    // negative does.
    Valor = Negativo ? static_cast<int32_t>(-static_cast<int64_t>(Modulo)) : static_cast<int32_t>(Modulo);
    return true;
}

namespace {

// Texto de |Valor| com Decimais casas e "." decimal, arredondado corretamente sobre o valor exato.
std::string DigitosFixos(double Modulo, int Decimais) {
    // Um double em notação fixa tem até 309 dígitos inteiros, mais o ponto e as casas: com poucas casas
    // cabe na pilha (cada preço de uma página passa por aqui; zerar 330 bytes no heap custava mais que ele).
    char Pilha[360];
    std::string Grande;
    char* Inicio = Pilha;
    std::size_t Tamanho = sizeof Pilha;
    // Up to 20 places need at most 309 + 1 + 20 = 330 characters, which fit in the 360 of the
    // stack buffer. Above that, Grande holds the text and must outlive the to_chars call, since
    // Inicio points into it.
    if (Decimais > 20) {
        Grande.assign(static_cast<std::size_t>(330 + Decimais), '\0');
        Inicio = Grande.data();
        Tamanho = Grande.size();
    }
    auto [Fim, Erro] = std::to_chars(Inicio, Inicio + Tamanho, Modulo, std::chars_format::fixed, Decimais);
    if (Erro != std::errc())
        return {};
    // to_chars writes no terminating null, so the string is built from the two pointers.
    return std::string(Inicio, Fim);
}

// Empty text also counts as all zeros, so callers that need to tell a failed conversion apart test
// for empty first.
bool SoZeros(std::string_view Digitos) {
    for (char C : Digitos)
        if (C != '0' && C != '.')
            return false;
    return true;
}

// Troca o "." pelo separador dado e agrupa a parte inteira de três em três.
std::string AplicarSeparadores(std::string_view Digitos, std::string_view SeparadorMilhar,
                               std::string_view SeparadorDecimal) {
    const std::size_t Ponto = Digitos.find('.');
    // With no point, Ponto is npos and substr takes the whole text as the integer part.
    const std::string_view Inteira = Digitos.substr(0, Ponto);
    std::string Resultado;
    Resultado.reserve(Digitos.size() + (Inteira.size() / 3) * SeparadorMilhar.size() +
                      SeparadorDecimal.size());
    for (std::size_t I = 0; I < Inteira.size(); ++I) {
        // Counts the digits still to be written: in "1234567" a separator goes in before index 1
        // (6 left) and index 4 (3 left), giving "1.234.567". The I > 0 test stops "123" from
        // starting with one.
        if (I > 0 && (Inteira.size() - I) % 3 == 0)
            Resultado += SeparadorMilhar;
        Resultado += Inteira[I];
    }
    if (Ponto != std::string_view::npos) {
        Resultado += SeparadorDecimal;
        Resultado += Digitos.substr(Ponto + 1);
    }
    return Resultado;
}

} // namespace

std::string FormatarNumero(double Valor, int Decimais, std::string_view SeparadorMilhar,
                           std::string_view SeparadorDecimal) {
    if (!std::isfinite(Valor))
        return "-";
    if (Decimais < 0)
        Decimais = 0;
    // The absolute value keeps the minus out of the digits, where it would be counted as a digit
    // when grouping.
    const std::string Digitos = DigitosFixos(std::fabs(Valor), Decimais);
    if (Digitos.empty())
        return "-";
    // Um negativo que arredonda para zero não leva sinal: "-0,00" só confunde.
    const bool ComSinal = std::signbit(Valor) && !SoZeros(Digitos);
    // append em vez de "+" com literal: o GCC 12 acusa um falso -Wrestrict nessa forma em -O2.
    std::string Texto = ComSinal ? "-" : "";
    Texto.append(AplicarSeparadores(Digitos, SeparadorMilhar, SeparadorDecimal));
    return Texto;
}

std::string FormatarMoeda(double Valor) {
    // Checked here too, otherwise a non-finite value would come out as "R$ -" instead of a plain
    // "-".
    if (!std::isfinite(Valor))
        return "-";
    return "R$ " + FormatarNumero(Valor, 2, ".", ",");
}

std::string FormatarVariacao(double Valor) {
    if (!std::isfinite(Valor))
        return "-";
    // Rounding comes before the choice of sign: 0.004 becomes "0.00" and shows as "0,00", while
    // 0.006 shows as "+0,01". Thousands are not grouped, so 1234.5 gives "+1234,50".
    const std::string Digitos = DigitosFixos(std::fabs(Valor), 2);
    // O zero usa a seção sem sinal, também quando só o arredondamento chega a zero.
    if (Digitos.empty() || SoZeros(Digitos))
        return "0,00";
    std::string Texto = std::signbit(Valor) ? "-" : "+";
    Texto.append(AplicarSeparadores(Digitos, "", ","));
    return Texto;
}

int64_t ArredondarPar(double Valor) {
    // Converting NaN or an out-of-range double to an integer is undefined behaviour, so these
    // cases are settled before the cast.
    if (std::isnan(Valor))
        return 0;
    // Limite exato em double: 2^63.
    constexpr double Teto = 9223372036854775808.0;
    if (Valor >= Teto)
        return std::numeric_limits<int64_t>::max();
    // The comparison is strict here, unlike the upper one, because -2^63 itself fits in int64_t
    // and 2^63 does not.
    if (Valor < -Teto)
        return std::numeric_limits<int64_t>::min();
    // nearbyint no modo padrão arredonda empates para o par.
    return static_cast<int64_t>(std::nearbyint(Valor));
}

// ---- Regimes ----

const char* const RegimeDesonerado = "DESONERADO";
const char* const RegimeNaoDesonerado = "NAO_DESONERADO";
const char* const RegimeSemEncargos = "SEM_ENCARGOS";
// Has no position of its own: PosicaoDoRegime gives 0 for it, the same as for DESONERADO.
const char* const RegimeTodos = "TODOS";

const std::vector<std::string>& RotulosRegimes() {
    // The order must match the numbers in RegimeDaPosicao and PosicaoDoRegime, or a chosen label
    // would select another regime.
    static const std::vector<std::string> Rotulos = {"Desonerado", "Não desonerado", "Sem encargos"};
    return Rotulos;
}

std::string RegimeDaPosicao(int Posicao) {
    if (Posicao == 1)
        return RegimeNaoDesonerado;
    if (Posicao == 2)
        return RegimeSemEncargos;
    return RegimeDesonerado;
}

int PosicaoDoRegime(std::string_view Codigo) {
    // Codigo is a string_view, so this compares the characters and not the pointer.
    if (Codigo == RegimeNaoDesonerado)
        return 1;
    if (Codigo == RegimeSemEncargos)
        return 2;
    return 0;
}

std::string CampoPrecoDoRegime(std::string_view Codigo) {
    if (Codigo == RegimeDesonerado)
        return "preco_desonerado";
    if (Codigo == RegimeNaoDesonerado)
        return "preco_naodesonerado";
    return "preco_semencargos";
}

std::string CampoMaoObraDoRegime(std::string_view Codigo) {
    if (Codigo == RegimeDesonerado)
        return "percentual_mao_obra_desonerado";
    if (Codigo == RegimeNaoDesonerado)
        return "percentual_mao_obra_naodesonerado";
    return {};
}

// ---- Estados ----

const std::vector<std::string>& RotulosEstados() {
    // Each label must start with its two-letter code, which UFDoRotulo and PosicaoDaUF cut out.
    // The codes are ASCII, so cutting two bytes never splits an accented character.
    static const std::vector<std::string> Rotulos = {
        "BR - Brasil (Média nacional)",
        "AC - Acre",
        "AL - Alagoas",
        "AP - Amapá",
        "AM - Amazonas",
        "BA - Bahia",
        "CE - Ceará",
        "DF - Distrito Federal",
        "ES - Espírito Santo",
        "GO - Goiás",
        "MA - Maranhão",
        "MT - Mato Grosso",
        "MS - Mato Grosso do Sul",
        "MG - Minas Gerais",
        "PA - Pará",
        "PB - Paraíba",
        "PR - Paraná",
        "PE - Pernambuco",
        "PI - Piauí",
        "RJ - Rio de Janeiro",
        "RN - Rio Grande do Norte",
        "RS - Rio Grande do Sul",
        "RO - Rondônia",
        "RR - Roraima",
        "SC - Santa Catarina",
        "SP - São Paulo",
        "SE - Sergipe",
        "TO - Tocantins",
    };
    return Rotulos;
}

std::string UFDoRotulo(std::string_view Rotulo) {
    return std::string(Rotulo.substr(0, 2));
}

int PosicaoDaUF(const std::vector<std::string>& Rotulos, std::string_view UF) {
    // The match is exact in case and length: "SP" is found, "sp" is not.
    for (std::size_t I = 0; I < Rotulos.size(); ++I)
        if (std::string_view(Rotulos[I]).substr(0, 2) == UF)
            return static_cast<int>(I);
    return -1;
}

// ---- Mês de referência ----

std::string NomeMes(int Mes) {
    static const char* const Nomes[] = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                                        "Maio",     "Junho",     "Julho",    "Agosto",
                                        "Setembro", "Outubro",   "Novembro", "Dezembro"};
    if (Mes < 1 || Mes > 12)
        return {};
    return Nomes[Mes - 1];
}

namespace {

// Só dígitos decimais: a data vem do serviço e nenhum sinal ou prefixo de base faz sentido nela.
bool LerDigitos(std::string_view Texto, int& Valor) {
    if (Texto.empty())
        return false;
    int Lido = 0;
    for (char C : Texto) {
        if (C < '0' || C > '9')
            return false;
        // No overflow check is needed for the lengths LerReferencia passes, at most four digits. A
        // longer text would need one.
        Lido = Lido * 10 + (C - '0');
    }
    Valor = Lido;
    return true;
}

} // namespace

bool LerReferencia(std::string_view Data, int& Ano, int& Mes) {
    // The size is tested first, which makes the fixed indexes and the substr calls below valid.
    if (Data.size() != 10 || Data[4] != '-' || Data[7] != '-')
        return false;
    if (Data.substr(8, 2) != "01")
        return false;
    // Read into locals so that a valid year followed by a bad month leaves both outputs untouched.
    int AnoLido = 0;
    int MesLido = 0;
    if (!LerDigitos(Data.substr(0, 4), AnoLido))
        return false;
    if (!LerDigitos(Data.substr(5, 2), MesLido) || MesLido < 1 || MesLido > 12)
        return false;
    Ano = AnoLido;
    Mes = MesLido;
    return true;
}

bool ReferenciaValida(std::string_view Data) {
    int Ano = 0;
    int Mes = 0;
    return LerReferencia(Data, Ano, Mes);
}

std::string FormatarReferencia(std::string_view Data) {
    int Ano = 0;
    int Mes = 0;
    // Dates on another day, such as "2024-03-15", also fail here and come back as they were.
    if (!LerReferencia(Data, Ano, Mes))
        return std::string(Data);
    return NomeMes(Mes) + "/" + std::to_string(Ano);
}

// ---- Leitura de membros JSON ----

namespace {

// Membro de um objeto, ou nullptr quando o valor não é objeto ou não tem o membro.
const TJson* AcharMembro(const TJson& Objeto, std::string_view Membro) {
    if (!Objeto.is_object())
        return nullptr;
    // Busca pela própria string_view (o comparador do objeto é transparente): sem cópia da chave.
    auto It = Objeto.find(Membro);
    if (It == Objeto.end())
        return nullptr;
    // The pointer refers to the value inside Objeto, so it is valid only while that object lives
    // and the member is not removed or moved.
    return &*It;
}

} // namespace

std::string TextoDoValorJSON(const TJson& Valor) {
    switch (Valor.type()) {
    case TJson::value_t::null:
    case TJson::value_t::discarded:
        return {};
    case TJson::value_t::string:
        return Valor.get_ref<const std::string&>();
    case TJson::value_t::boolean:
        return Valor.get<bool>() ? "True" : "False";
    case TJson::value_t::number_integer:
        return std::to_string(Valor.get<int64_t>());
    case TJson::value_t::number_unsigned:
        // Kept apart from the signed case so that values above the int64_t maximum keep their
        // digits.
        return std::to_string(Valor.get<uint64_t>());
    default:
        // Reais, arrays e objetos: o texto JSON; UTF-8 inválido é trocado em vez de lançar.
        return Valor.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
    }
}

std::string LerTextoJSON(const TJson& Objeto, std::string_view Membro) {
    const TJson* Valor = AcharMembro(Objeto, Membro);
    if (Valor == nullptr || Valor->is_null())
        return {};
    return TextoDoValorJSON(*Valor);
}

bool LerNumeroMembroJSON(const TJson& Objeto, std::string_view Membro, double& Valor) {
    const TJson* Membro_ = AcharMembro(Objeto, Membro);
    if (Membro_ == nullptr)
        return false;
    // A JSON boolean is not a number here, so true falls through to the final false instead of
    // reading as 1.
    if (Membro_->is_number()) {
        const double Lido = Membro_->get<double>();
        if (!std::isfinite(Lido))
            return false;
        Valor = Lido;
        return true;
    }
    // The text is not trimmed and must use a decimal point, so " 12" and "1,5" are refused.
    if (Membro_->is_string())
        return LerNumero(Membro_->get_ref<const std::string&>(), Valor);
    return false;
}

std::string LerMoedaJSON(const TJson& Objeto, std::string_view Membro) {
    double Valor = 0;
    if (!LerNumeroMembroJSON(Objeto, Membro, Valor))
        return "-";
    return FormatarMoeda(Valor);
}

const TJson* MembroArrayJSON(const TJson& Objeto, std::string_view Membro) {
    if (!Objeto.is_object())
        return nullptr;
    const auto It = Objeto.find(std::string(Membro));
    return It != Objeto.end() && It->is_array() ? &*It : nullptr;
}

bool LerBooleanoJSON(const TJson& Valor, bool& Resultado) {
    if (Valor.is_boolean()) {
        Resultado = Valor.get<bool>();
        return true;
    }
    if (Valor.is_number()) {
        const double Numero = Valor.get<double>();
        // NaN differs from zero and would otherwise read as true.
        if (std::isnan(Numero))
            return false;
        Resultado = Numero != 0;
        return true;
    }
    if (Valor.is_string()) {
        const std::string& Texto = Valor.get_ref<const std::string&>();
        if (IgualSemCaixa(Texto, "true")) {
            Resultado = true;
            return true;
        }
        if (IgualSemCaixa(Texto, "false")) {
            Resultado = false;
            return true;
        }
        double Numero = 0;
        // Numeric text follows the same rule as JSON numbers: "0.0" is false and "2" is true. Text
        // such as "yes" fails here and reaches the final return, leaving Resultado unchanged.
        if (LerNumero(Texto, Numero)) {
            Resultado = Numero != 0;
            return true;
        }
    }
    return false;
}
