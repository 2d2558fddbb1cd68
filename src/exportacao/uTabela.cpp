#include "exportacao/uTabela.h"

#include "app/uDominio.h"
#include "config/uPlataforma.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Caracteres (pontos de código) de um texto UTF-8: é o que a largura de coluna e o limite de nome contam.
std::size_t CaracteresUtf8(std::string_view Texto) {
    std::size_t Total = 0;
    for (const char C : Texto)
        if ((static_cast<unsigned char>(C) & 0xC0) != 0x80)
            ++Total;
    return Total;
}

// Os primeiros Maximo caracteres, sem partir um caractere de vários bytes.
std::string PrefixoUtf8(std::string_view Texto, std::size_t Maximo) {
    std::size_t Contados = 0;
    for (std::size_t I = 0; I < Texto.size(); ++I) {
        if ((static_cast<unsigned char>(Texto[I]) & 0xC0) != 0x80) {
            if (Contados == Maximo)
                return std::string(Texto.substr(0, I));
            ++Contados;
        }
    }
    return std::string(Texto);
}

// Dígitos da parte inteira, sem formatar o número: a largura é calculada para cada célula.
int DigitosInteiros(double Valor) {
    const double Absoluto = std::fabs(Valor);
    if (!std::isfinite(Absoluto) || Absoluto < 10)
        return 1;
    return std::min(16, static_cast<int>(std::floor(std::log10(Absoluto))) + 1);
}

std::size_t LarguraCelula(const TColuna& Coluna, const TCelula& Celula) {
    if (Celula.Genero == TCelula::TGenero::Vazia)
        return 0;
    if (Celula.Genero == TCelula::TGenero::Texto)
        return Coluna.Tipo == TTipoColuna::Mes && ReferenciaValida(Celula.Texto)
                   ? 8
                   : CaracteresUtf8(Celula.Texto);
    const int Digitos = DigitosInteiros(Celula.Numero);
    const int Sinal = Celula.Numero < 0 ? 1 : 0;
    const int Casas = std::max(0, Coluna.Casas);
    switch (Coluna.Tipo) {
    case TTipoColuna::Dinheiro: // "R$ 1.234,56"
        return static_cast<std::size_t>(3 + Sinal + Digitos + (Digitos - 1) / 3 + 3);
    case TTipoColuna::Percentual:
        return static_cast<std::size_t>(Sinal + Digitos + (Casas > 0 ? Casas + 1 : 0) + 1);
    default:
        return static_cast<std::size_t>(Sinal + Digitos + (Casas > 0 ? Casas + 1 : 0));
    }
}

bool CaractereProibidoEmAba(char C) {
    return C == '[' || C == ']' || C == ':' || C == '*' || C == '?' || C == '/' || C == '\\';
}

std::string NumeroSimples(double Valor, int Casas) {
    if (!std::isfinite(Valor))
        return {};
    return FormatarNumero(Valor, std::max(0, Casas), "", ",");
}

bool Branco(char C) {
    return C == ' ' || C == '\t';
}

bool QuebraDeLinha(char C) {
    return C == '\r' || C == '\n';
}

// Cada linha conta: a planilha tira os brancos do começo (o HTML os junta) e uma quebra de linha pode
// virar célula nova. No CSV, cada vírgula também: quem separa por "," conta as aspas de outro jeito e
// pode começar uma célula logo depois de qualquer vírgula do texto. O apóstrofo vai no começo do pedaço,
// antes dos brancos (e das aspas, depois de uma vírgula).
std::string Neutralizar(std::string_view Texto, bool DepoisDeVirgula) {
    auto Perigoso = [&](std::size_t Inicio, bool PularAspas) {
        std::size_t I = Inicio;
        while (I < Texto.size() && (Branco(Texto[I]) || (PularAspas && Texto[I] == '"')))
            ++I;
        if (I == Texto.size())
            return false;
        const char C = Texto[I];
        return C == '=' || C == '+' || C == '-' || C == '@';
    };
    std::string Resultado;
    Resultado.reserve(Texto.size() + 1);
    if (!Texto.empty() && (Texto.front() == '\t' || Texto.front() == '\r' || Perigoso(0, false)))
        Resultado += '\'';
    for (std::size_t I = 0; I < Texto.size(); ++I) {
        Resultado += Texto[I];
        if (I + 1 == Texto.size())
            break;
        const bool Quebra = QuebraDeLinha(Texto[I]) && !QuebraDeLinha(Texto[I + 1]);
        const bool Virgula = DepoisDeVirgula && Texto[I] == ',';
        if ((Quebra && Perigoso(I + 1, false)) || (Virgula && Perigoso(I + 1, true)))
            Resultado += '\'';
    }
    return Resultado;
}

// Texto de uma célula para CSV, TSV e HTML: o texto de fora neutralizado, os nossos números como estão.
std::string CampoExterno(const TColuna& Coluna, const TCelula& Celula, bool Csv = false) {
    std::string Texto = TextoSimplesCelula(Coluna, Celula);
    if (Celula.Genero == TCelula::TGenero::Texto)
        return Neutralizar(Texto, Csv);
    return Texto;
}

const TCelula& CelulaOuVazia(const std::vector<TCelula>& Linha, std::size_t Coluna) {
    static const TCelula Vazia;
    return Coluna < Linha.size() ? Linha[Coluna] : Vazia;
}

// Texto sempre entre aspas: um leitor que separa por "," (e não por ";") não parte o campo ao meio nem
// começa uma célula nova no meio dele ("x,=1+1").
std::string CampoCsvTexto(const std::string& Texto) {
    std::string Resultado = "\"";
    for (const char C : Texto) {
        if (C == '"')
            Resultado += '"';
        Resultado += C;
    }
    Resultado += '"';
    return Resultado;
}

// Números nossos vão sem aspas (a planilha os lê como número); texto, sempre com aspas.
std::string CampoCsv(const TColuna& Coluna, const TCelula& Celula) {
    const std::string Texto = CampoExterno(Coluna, Celula, true);
    const bool Data = Coluna.Tipo == TTipoColuna::Mes && ReferenciaValida(Celula.Texto);
    if (Celula.Genero == TCelula::TGenero::Texto && !Data)
        return CampoCsvTexto(Texto);
    return Texto;
}

std::string CampoTsv(std::string Texto) {
    // Um tab ou uma quebra dentro do campo abriria outra célula na colagem.
    std::replace_if(
        Texto.begin(), Texto.end(), [](char C) { return C == '\t' || QuebraDeLinha(C); }, ' ');
    // Quem cola tira as aspas de um campo que começa com elas: "=1+1" entre aspas viraria fórmula. Entre
    // aspas de novo (as de dentro dobradas), o campo chega como está.
    const std::size_t Inicio = Texto.find_first_not_of(' ');
    if (Inicio != std::string::npos && Texto[Inicio] == '"')
        return CampoCsvTexto(Texto);
    return Texto;
}

std::string EscaparHtml(std::string_view Texto) {
    std::string Resultado;
    Resultado.reserve(Texto.size());
    for (const char C : Texto) {
        switch (C) {
        case '&':
            Resultado += "&amp;";
            break;
        case '<':
            Resultado += "&lt;";
            break;
        case '>':
            Resultado += "&gt;";
            break;
        case '"':
            Resultado += "&quot;";
            break;
        case '\'':
            Resultado += "&#39;";
            break;
        case '\n':
            Resultado += "<br>";
            break;
        case '\r':
            break;
        default:
            Resultado += C;
        }
    }
    return Resultado;
}

} // namespace

TDataHora DataHoraAgora() {
    std::tm Hora{};
    if (!HoraLocal(std::time(nullptr), Hora))
        return {};
    return {Hora.tm_year + 1900, Hora.tm_mon + 1, Hora.tm_mday, Hora.tm_hour, Hora.tm_min};
}

std::string FormatarDataHora(const TDataHora& Momento) {
    char Texto[40];
    std::snprintf(Texto, sizeof Texto, "%02d/%02d/%04d %02d:%02d", Momento.Dia, Momento.Mes, Momento.Ano,
                  Momento.Hora, Momento.Minuto);
    return Texto;
}

std::vector<TCampo> CamposDoBloco(const TBlocoTitulo& Bloco) {
    std::vector<TCampo> Campos;
    auto Acrescentar = [&](const char* Rotulo, TTipoColuna Tipo, const std::string& Valor) {
        if (!Valor.empty())
            Campos.push_back({Rotulo, Tipo, 0, TCelula::DeTexto(Valor)});
    };
    Acrescentar("Estado", TTipoColuna::Texto, Bloco.Estado);
    Acrescentar("Regime", TTipoColuna::Texto, Bloco.Regime);
    Acrescentar("Mês de referência", TTipoColuna::Mes, Bloco.Referencia);
    Acrescentar("Fonte", TTipoColuna::Texto, "SINAPI");
    if (Bloco.Exportacao.Ano > 0)
        Acrescentar("Exportado em", TTipoColuna::Texto, FormatarDataHora(Bloco.Exportacao));
    Campos.insert(Campos.end(), Bloco.Campos.begin(), Bloco.Campos.end());
    return Campos;
}

std::vector<std::string> NomesAbasValidos(const std::vector<TAba>& Abas) {
    std::vector<std::string> Nomes;
    std::vector<std::string> Usados; // em minúsculas: o Excel não distingue caixa nos nomes
    for (const TAba& Aba : Abas) {
        std::string Nome;
        for (const char C : Aba.Nome)
            Nome += CaractereProibidoEmAba(C) ? '_' : C;
        while (!Nome.empty() && Nome.front() == '\'')
            Nome.erase(Nome.begin());
        while (!Nome.empty() && Nome.back() == '\'')
            Nome.pop_back();
        Nome = PrefixoUtf8(Aparar(Nome), 31);
        if (Nome.empty())
            Nome = "Planilha";
        std::string Candidato = Nome;
        for (int N = 2; std::find(Usados.begin(), Usados.end(), MinusculasAscii(Candidato)) != Usados.end();
             ++N) {
            const std::string Sufixo = " (" + std::to_string(N) + ")";
            Candidato = PrefixoUtf8(Nome, 31 - Sufixo.size()) + Sufixo;
        }
        Usados.push_back(MinusculasAscii(Candidato));
        Nomes.push_back(Candidato);
    }
    return Nomes;
}

std::vector<double> LargurasColunas(const TAba& Aba) {
    const std::vector<TCampo> Campos = CamposDoBloco(Aba.Bloco);
    const bool TemComplemento =
        std::any_of(Campos.begin(), Campos.end(), [](const TCampo& C) { return !C.Complemento.empty(); });
    std::vector<std::size_t> Maiores(std::max<std::size_t>(Aba.Colunas.size(), TemComplemento ? 3 : 2), 0);
    // O bloco de título usa as duas primeiras colunas, rótulo na primeira e valor na segunda, e a terceira
    // quando algum campo tem complemento.
    for (const TCampo& Campo : Campos) {
        Maiores[0] = std::max(Maiores[0], CaracteresUtf8(Campo.Rotulo));
        Maiores[1] = std::max(Maiores[1], LarguraCelula({"", Campo.Tipo, Campo.Casas}, Campo.Valor));
        if (TemComplemento)
            Maiores[2] = std::max(Maiores[2], CaracteresUtf8(Campo.Complemento));
    }
    for (std::size_t C = 0; C < Aba.Colunas.size(); ++C)
        // O título vai em negrito e ganha o botão do filtro: três caracteres a mais.
        Maiores[C] = std::max(Maiores[C], CaracteresUtf8(Aba.Colunas[C].Titulo) + 3);
    for (const auto& Linha : Aba.Linhas)
        for (std::size_t C = 0; C < Aba.Colunas.size() && C < Linha.size(); ++C)
            Maiores[C] = std::max(Maiores[C], LarguraCelula(Aba.Colunas[C], Linha[C]));
    std::vector<double> Larguras;
    for (const std::size_t Maior : Maiores)
        Larguras.push_back(std::clamp(static_cast<double>(Maior) + 2, 8.0, 60.0));
    return Larguras;
}

std::string TextoSimplesCelula(const TColuna& Coluna, const TCelula& Celula) {
    switch (Celula.Genero) {
    case TCelula::TGenero::Vazia:
        return {};
    case TCelula::TGenero::Texto: {
        int Ano = 0, Mes = 0;
        if (Coluna.Tipo == TTipoColuna::Mes && LerReferencia(Celula.Texto, Ano, Mes)) {
            char Data[24];
            std::snprintf(Data, sizeof Data, "01/%02d/%04d", Mes, Ano);
            return Data;
        }
        return Celula.Texto;
    }
    case TCelula::TGenero::Numero:
        break;
    }
    switch (Coluna.Tipo) {
    case TTipoColuna::Dinheiro:
        return NumeroSimples(Celula.Numero, 2);
    case TTipoColuna::Percentual: {
        const std::string Texto = NumeroSimples(Celula.Numero, Coluna.Casas);
        return Texto.empty() ? Texto : Texto + "%";
    }
    default:
        return NumeroSimples(Celula.Numero, Coluna.Casas);
    }
}

std::string NeutralizarFormula(std::string_view Texto) {
    return Neutralizar(Texto, false);
}

std::string TextoCsv(const TAba& Aba) {
    std::string Texto = "\xEF\xBB\xBF";
    auto FecharLinha = [&] { Texto += "\r\n"; };
    for (std::size_t C = 0; C < Aba.Colunas.size(); ++C) {
        if (C > 0)
            Texto += ';';
        Texto += CampoCsvTexto(Neutralizar(Aba.Colunas[C].Titulo, true));
    }
    FecharLinha();
    for (const auto& Linha : Aba.Linhas) {
        for (std::size_t C = 0; C < Aba.Colunas.size(); ++C) {
            if (C > 0)
                Texto += ';';
            Texto += CampoCsv(Aba.Colunas[C], CelulaOuVazia(Linha, C));
        }
        FecharLinha();
    }
    return Texto;
}

std::string TextoTsv(const TAba& Aba) {
    std::string Texto;
    for (std::size_t C = 0; C < Aba.Colunas.size(); ++C) {
        if (C > 0)
            Texto += '\t';
        Texto += CampoTsv(NeutralizarFormula(Aba.Colunas[C].Titulo));
    }
    Texto += "\r\n";
    for (const auto& Linha : Aba.Linhas) {
        for (std::size_t C = 0; C < Aba.Colunas.size(); ++C) {
            if (C > 0)
                Texto += '\t';
            Texto += CampoTsv(CampoExterno(Aba.Colunas[C], CelulaOuVazia(Linha, C)));
        }
        Texto += "\r\n";
    }
    return Texto;
}

std::string TextoHtml(const TAba& Aba) {
    std::string Texto = "<html><head><meta charset=\"utf-8\"></head><body><table>\r\n<tr>";
    for (const TColuna& Coluna : Aba.Colunas)
        Texto += "<th>" + EscaparHtml(NeutralizarFormula(Coluna.Titulo)) + "</th>";
    Texto += "</tr>\r\n";
    for (const auto& Linha : Aba.Linhas) {
        Texto += "<tr>";
        for (std::size_t C = 0; C < Aba.Colunas.size(); ++C) {
            const TCelula& Celula = CelulaOuVazia(Linha, C);
            const bool Data = Aba.Colunas[C].Tipo == TTipoColuna::Mes && ReferenciaValida(Celula.Texto);
            // Texto marcado como texto: sem isso o Excel tira os zeros à esquerda dos códigos.
            const bool MarcarTexto = Celula.Genero == TCelula::TGenero::Texto && !Data;
            Texto += MarcarTexto ? "<td style='mso-number-format:\"\\@\"'>" : "<td>";
            Texto += EscaparHtml(CampoExterno(Aba.Colunas[C], Celula)) + "</td>";
        }
        Texto += "</tr>\r\n";
    }
    Texto += "</table></body></html>\r\n";
    return Texto;
}

std::string TextoColunaTsv(const std::vector<std::string>& Textos) {
    std::string Texto;
    for (std::size_t I = 0; I < Textos.size(); ++I) {
        if (I > 0)
            Texto += "\r\n";
        Texto += CampoTsv(NeutralizarFormula(Textos[I]));
    }
    return Texto;
}
