/*
 * Keeps an INI file as a vector of text lines and scans those lines again on each read or write,
 * so there is no separate key table that could drift from the text. A lookup takes two steps:
 * AcharSecao finds the line range of a section, then AcharChave looks for the key inside that
 * range. Ler, Gravar and Apagar share this path, and the typed variants only convert around Ler
 * and Gravar. Changes stay in memory until Salvar joins the lines with Texto and passes the result
 * to GravarArquivoAtomico.
 */
#include "config/uIni.h"

#include "app/uDominio.h"
#include "config/uPlataforma.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

// Trims only spaces and tabs. The result is a view into the caller's text, so it lives no longer
// than that text.
std::string_view AparaBrancos(std::string_view Texto) {
    while (!Texto.empty() && (Texto.front() == ' ' || Texto.front() == '\t'))
        Texto.remove_prefix(1);
    while (!Texto.empty() && (Texto.back() == ' ' || Texto.back() == '\t'))
        Texto.remove_suffix(1);
    return Texto;
}

bool EhLinhaEmBranco(std::string_view Linha) {
    return AparaBrancos(Linha).empty();
}

// Nome da seção quando a linha é um cabeçalho "[nome]".
std::optional<std::string_view> NomeSecao(std::string_view Linha) {
    const std::string_view Texto = AparaBrancos(Linha);
    if (Texto.empty() || Texto.front() != '[')
        return std::nullopt;
    // The first "]" closes the name and whatever follows is ignored. A "[" line without "]" is no
    // header, and SinalIgual refuses it as a key too, so it is just carried along.
    const std::size_t Fecha = Texto.find(']');
    if (Fecha == std::string_view::npos)
        return std::nullopt;
    // Fecha is at least 1 because position 0 holds "[". For "[ Cache ]" Fecha is 8, substr(1, 7)
    // gives " Cache " and the trim leaves "Cache".
    return AparaBrancos(Texto.substr(1, Fecha - 1));
}

// Posição do "=" quando a linha é "chave=valor" (comentários e cabeçalhos não são).
std::optional<std::size_t> SinalIgual(std::string_view Linha) {
    const std::string_view Texto = AparaBrancos(Linha);
    if (Texto.empty() || Texto.front() == ';' || Texto.front() == '#' || Texto.front() == '[')
        return std::nullopt;
    // Searches the untrimmed line, since Ler and Gravar cut the stored line at this index. In "  a
    // = b=c" the answer is 4, and the value keeps its own "=".
    const std::size_t Igual = Linha.find('=');
    if (Igual == std::string_view::npos || AparaBrancos(Linha.substr(0, Igual)).empty())
        return std::nullopt;
    return Igual;
}

std::string SemControles(std::string_view Valor) {
    std::string Limpo;
    Limpo.reserve(Valor.size());
    // The cast matters where char is signed: the bytes of accented UTF-8 letters would be
    // negative, compare below 32 and be dropped.
    for (char C : Valor)
        if (static_cast<unsigned char>(C) >= 32)
            Limpo += C;
    return Limpo;
}

} // namespace

TArquivoIni TArquivoIni::DoTexto(std::string_view Texto) {
    TArquivoIni Ini;
    // The mark is taken off so that a header on the first line is still recognised; FTemBom makes
    // Texto put it back.
    if (Texto.substr(0, Bom.size()) == Bom) {
        Ini.FTemBom = true;
        Texto.remove_prefix(Bom.size());
    }
    while (!Texto.empty()) {
        const std::size_t Quebra = Texto.find('\n');
        // Without a final line break Quebra is npos and substr takes the rest. Text ending in "\n"
        // adds no extra empty line: "a=1\n" gives one line.
        std::string_view Linha = Texto.substr(0, Quebra);
        Texto.remove_prefix(Quebra == std::string_view::npos ? Texto.size() : Quebra + 1);
        if (!Linha.empty() && Linha.back() == '\r')
            Linha.remove_suffix(1);
        Ini.FLinhas.emplace_back(Linha);
    }
    return Ini;
}

TArquivoIni TArquivoIni::Abrir(const std::filesystem::path& Caminho) {
    const std::string Nome = Utf8DeCaminho(Caminho);
    std::error_code Erro;
    const auto Situacao = std::filesystem::status(Caminho, Erro);
    // Tested before Erro because a missing path can set the error code as well, and absence must
    // give an empty INI, not an exception.
    if (Situacao.type() == std::filesystem::file_type::not_found)
        return {};
    if (Erro)
        throw std::runtime_error("Não foi possível ler o arquivo " + Nome + ": " + Erro.message());
    // On POSIX systems opening a directory for reading can succeed, so it is refused here with a
    // clear reason.
    if (std::filesystem::is_directory(Situacao))
        throw std::runtime_error("Não foi possível ler o arquivo " + Nome + ": " +
                                 std::make_error_code(std::errc::is_a_directory).message());
    std::ifstream Entrada(Caminho, std::ios::binary);
    if (!Entrada)
        throw std::runtime_error("Não foi possível ler o arquivo " + Nome + ": " +
                                 std::generic_category().message(errno));
    std::ostringstream Conteudo;
    Conteudo << Entrada.rdbuf();
    if (Entrada.bad())
        throw std::runtime_error("Não foi possível ler o arquivo " + Nome + ".");
    return DoTexto(Conteudo.str());
}

// The range is half open: for "[A]", "x=1", "[B]" section A gives {0, 2}. The search stops at the
// first header that matches, so keys under a repeated header are not reached.
std::optional<TArquivoIni::TFaixaSecao> TArquivoIni::AcharSecao(std::string_view Secao) const {
    for (std::size_t I = 0; I < FLinhas.size(); ++I) {
        const auto Nome = NomeSecao(FLinhas[I]);
        if (!Nome || !IgualSemCaixa(*Nome, Secao))
            continue;
        std::size_t Fim = I + 1;
        while (Fim < FLinhas.size() && !NomeSecao(FLinhas[Fim]))
            ++Fim;
        return TFaixaSecao{I, Fim};
    }
    return std::nullopt;
}

std::optional<std::size_t> TArquivoIni::AcharChave(const TFaixaSecao& Faixa, std::string_view Chave) const {
    for (std::size_t I = Faixa.Cabecalho + 1; I < Faixa.Fim; ++I) {
        const std::string_view Linha = FLinhas[I];
        const auto Igual = SinalIgual(Linha);
        if (Igual && IgualSemCaixa(AparaBrancos(Linha.substr(0, *Igual)), Chave))
            return I;
    }
    return std::nullopt;
}

std::optional<std::string> TArquivoIni::Ler(std::string_view Secao, std::string_view Chave) const {
    const auto Faixa = AcharSecao(Secao);
    if (!Faixa)
        return std::nullopt;
    const auto Linha = AcharChave(*Faixa, Chave);
    if (!Linha)
        return std::nullopt;
    const std::string_view Texto = FLinhas[*Linha];
    // Dereferencing SinalIgual is valid because AcharChave returns only lines where it found a
    // sign. "k=" yields an empty string, not nullopt, so LerTexto returns that empty text instead
    // of the default.
    return std::string(AparaBrancos(Texto.substr(*SinalIgual(Texto) + 1)));
}

std::string TArquivoIni::LerTexto(std::string_view Secao, std::string_view Chave,
                                  const std::string& Padrao) const {
    return Ler(Secao, Chave).value_or(Padrao);
}

int32_t TArquivoIni::LerInteiro(std::string_view Secao, std::string_view Chave, int32_t Padrao) const {
    const auto Valor = Ler(Secao, Chave);
    int32_t Numero = 0;
    if (!Valor || !LerInteiro32(*Valor, Numero))
        return Padrao;
    return Numero;
}

bool TArquivoIni::LerBooleano(std::string_view Secao, std::string_view Chave, bool Padrao) const {
    const auto Valor = Ler(Secao, Chave);
    if (!Valor || Valor->empty())
        return Padrao;
    return Valor->front() == '1';
}

void TArquivoIni::Gravar(std::string_view Secao, std::string_view Chave, std::string_view Valor) {
    const std::string Limpo = SemControles(Valor);
    const auto Faixa = AcharSecao(Secao);
    if (!Faixa) {
        // Adds one blank separator, but not at the top of an empty file nor after a line that is
        // already blank.
        if (!FLinhas.empty() && !EhLinhaEmBranco(FLinhas.back()))
            FLinhas.emplace_back();
        std::string Cabecalho = "[";
        Cabecalho.append(Secao).append("]");
        FLinhas.push_back(std::move(Cabecalho));
        FLinhas.push_back(std::string(Chave) + "=" + Limpo);
        return;
    }
    if (const auto Linha = AcharChave(*Faixa, Chave)) {
        // Mantém a grafia da chave como está no arquivo; só o valor muda.
        std::string& Texto = FLinhas[*Linha];
        // Everything up to and including "=" stays, while blanks after it go: "Email = a" set to
        // "b" becomes "Email =b".
        Texto = Texto.substr(0, *SinalIgual(Texto) + 1) + Limpo;
        return;
    }
    // Depois da última linha não vazia da seção: a linha em branco antes da seção seguinte fica.
    std::size_t Posicao = Faixa->Fim;
    // For "[A]", "x=1", "", "[B]" Posicao moves from 3 to 2 and the key lands before the blank
    // line. The lower bound keeps it below the header when the section holds only blanks.
    while (Posicao > Faixa->Cabecalho + 1 && EhLinhaEmBranco(FLinhas[Posicao - 1]))
        --Posicao;
    FLinhas.insert(FLinhas.begin() + static_cast<std::ptrdiff_t>(Posicao), std::string(Chave) + "=" + Limpo);
}

void TArquivoIni::GravarInteiro(std::string_view Secao, std::string_view Chave, int32_t Valor) {
    Gravar(Secao, Chave, std::to_string(Valor));
}

void TArquivoIni::GravarBooleano(std::string_view Secao, std::string_view Chave, bool Valor) {
    Gravar(Secao, Chave, Valor ? "1" : "0");
}

void TArquivoIni::Apagar(std::string_view Secao, std::string_view Chave) {
    const auto Faixa = AcharSecao(Secao);
    if (!Faixa)
        return;
    if (const auto Linha = AcharChave(*Faixa, Chave))
        FLinhas.erase(FLinhas.begin() + static_cast<std::ptrdiff_t>(*Linha));
}

// A last line that had no line break gains one, and CRLF files come out with LF, since DoTexto
// dropped the CR.
std::string TArquivoIni::Texto() const {
    std::string Resultado;
    if (FTemBom)
        Resultado += Bom;
    for (const auto& Linha : FLinhas) {
        Resultado += Linha;
        Resultado += '\n';
    }
    return Resultado;
}

void TArquivoIni::Salvar(const std::filesystem::path& Caminho) const {
    // A bare file name has no folder to create. An existing folder is not an error for
    // create_directories.
    if (Caminho.has_parent_path()) {
        std::error_code Erro;
        std::filesystem::create_directories(Caminho.parent_path(), Erro);
        if (Erro)
            throw std::runtime_error("Não foi possível criar a pasta " +
                                     Utf8DeCaminho(Caminho.parent_path()) + ": " + Erro.message());
    }
    GravarArquivoAtomico(Caminho, Texto());
}
