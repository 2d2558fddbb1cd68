/*
 * Writes a workbook of typed tables to XLSX through libxlsxwriter, or a single table to CSV.
 * ExportarXlsx hands EscreverXlsx to GravarPorTemporario, which supplies the path to write to and
 * swaps the result into place. EscreverXlsx and AcrescentarAbasXlsx both lay out each sheet with
 * EscreverAba, which sends typed values through EscreverCelula. One TFormatos per call is shared
 * by the sheets, and its formats live only while the library's workbook is open. Failures travel
 * as lxw_error and become user text in MotivoXlsx.
 */
#include "exportacao/uExportar.h"

#include "app/uDominio.h"
#include "config/uPlataforma.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <stdexcept>
#include <system_error>

namespace {

// Limite de caracteres de uma célula de texto no Excel.
constexpr std::size_t MaximoTextoCelula = 32767;

std::string CortarTextoCelula(const std::string& Texto) {
    // A character takes at least one byte, so a text within the limit in bytes is also within it
    // in characters and needs no count.
    if (Texto.size() <= MaximoTextoCelula)
        return Texto;
    // Only bytes that start a UTF-8 character are counted. The cut falls at the start of character
    // 32768, when Contados is already 32767, so no multi-byte character is split.
    std::size_t Contados = 0;
    for (std::size_t I = 0; I < Texto.size(); ++I)
        if ((static_cast<unsigned char>(Texto[I]) & 0xC0) != 0x80 && Contados++ == MaximoTextoCelula)
            return Texto.substr(0, I);
    return Texto;
}

// Gives the decimal part of a number format: 2 becomes "0.00", while 0 or less becomes "0" with no
// trailing point.
std::string Casas(int Quantas) {
    return Quantas > 0 ? "0." + std::string(static_cast<std::size_t>(Quantas), '0') : "0";
}

// Formatos da pasta, criados uma vez por tipo e número de casas.
class TFormatos {
public:
    // The formats belong to the workbook and are freed by workbook_close, so this class releases
    // nothing and its pointers must not be used after the close.
    explicit TFormatos(lxw_workbook* Pasta) : FPasta(Pasta) {
        FNegrito = workbook_add_format(Pasta);
        format_set_bold(FNegrito);
        FTitulo = workbook_add_format(Pasta);
        format_set_bold(FTitulo);
        format_set_font_size(FTitulo, 14);
    }
    lxw_format* Negrito() const { return FNegrito; }
    lxw_format* Titulo() const { return FTitulo; }
    lxw_format* DoTipo(TTipoColuna Tipo, int QuantasCasas) {
        QuantasCasas = std::clamp(QuantasCasas, 0, 15);
        switch (Tipo) {
        case TTipoColuna::Dinheiro:
            // Money keeps two decimals whatever QuantasCasas says.
            return Numerico("\"R$ \"#,##0.00");
        case TTipoColuna::Percentual:
            // The "%" in a number format makes the spreadsheet show the value times 100, which is
            // why EscreverCelula divides by 100 first.
            return Numerico(Casas(QuantasCasas) + "%");
        case TTipoColuna::Mes:
            return Numerico("mmm/yyyy");
        default:
            return Numerico(Casas(QuantasCasas));
        }
    }

private:
    lxw_format* Numerico(const std::string& Padrao) {
        // try_emplace inserts a null placeholder only when the pattern is new. A repeated pattern
        // gets the pointer made the first time, so thousands of cells share one format.
        auto [Posicao, Novo] = FPorPadrao.try_emplace(Padrao, nullptr);
        if (Novo) {
            Posicao->second = workbook_add_format(FPasta);
            format_set_num_format(Posicao->second, Padrao.c_str());
        }
        return Posicao->second;
    }
    lxw_workbook* FPasta;
    lxw_format* FNegrito = nullptr;
    lxw_format* FTitulo = nullptr;
    std::map<std::string, lxw_format*> FPorPadrao;
};

// Escreve uma célula pelo tipo da coluna. O texto sempre pela escrita de texto: um "=" vindo do serviço
// fica texto, nunca fórmula.
lxw_error EscreverCelula(lxw_worksheet* Folha, lxw_row_t Linha, lxw_col_t Coluna, TTipoColuna Tipo,
                         int QuantasCasas, const TCelula& Celula, TFormatos& Formatos) {
    switch (Celula.Genero) {
    case TCelula::TGenero::Vazia:
        return LXW_NO_ERROR;
    case TCelula::TGenero::Texto: {
        int Ano = 0, Mes = 0;
        // A month that does not parse, or whose year is outside 1900 to 9999, falls through and is
        // written as plain text instead of being lost.
        if (Tipo == TTipoColuna::Mes && LerReferencia(Celula.Texto, Ano, Mes) && Ano >= 1900 && Ano <= 9999) {
            lxw_datetime Data{Ano, Mes, 1, 0, 0, 0.0};
            return worksheet_write_datetime(Folha, Linha, Coluna, &Data, Formatos.DoTipo(Tipo, 0));
        }
        if (Celula.Texto.empty())
            return LXW_NO_ERROR;
        return worksheet_write_string(Folha, Linha, Coluna, CortarTextoCelula(Celula.Texto).c_str(), nullptr);
    }
    case TCelula::TGenero::Numero:
        break;
    }
    // NaN e infinito não existem numa planilha: a célula fica vazia.
    if (!std::isfinite(Celula.Numero))
        return LXW_NO_ERROR;
    // A planilha guarda o percentual como fração: 45,3% é 0,453.
    const double Valor = Tipo == TTipoColuna::Percentual ? Celula.Numero / 100.0 : Celula.Numero;
    // A plain number in a month column would be read as a day serial: 5 would show as a month of
    // 1900. It takes the ordinary number format instead.
    const TTipoColuna TipoNumero = Tipo == TTipoColuna::Mes ? TTipoColuna::Coeficiente : Tipo;
    return worksheet_write_number(Folha, Linha, Coluna, Valor, Formatos.DoTipo(TipoNumero, QuantasCasas));
}

lxw_error EscreverAba(lxw_workbook* Pasta, const TAba& Aba, const std::string& Nome, TFormatos& Formatos) {
    lxw_worksheet* Folha = workbook_add_worksheet(Pasta, Nome.c_str());
    if (Folha == nullptr)
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    lxw_error Erro = LXW_NO_ERROR;
    // Keeps the first error and ignores later ones. Writing goes on after a failure, and the
    // caller learns of it from the return value.
    auto Anotar = [&](lxw_error Resultado) {
        if (Erro == LXW_NO_ERROR)
            Erro = Resultado;
    };

    lxw_row_t Linha = 0;
    if (!Aba.Bloco.Titulo.empty())
        Anotar(worksheet_write_string(Folha, Linha, 0, CortarTextoCelula(Aba.Bloco.Titulo).c_str(),
                                      Formatos.Titulo()));
    // Row 0 stays reserved even without a title. With four fields they take rows 1 to 4, row 5 is
    // blank, the headings land on row 6 and the data starts on row 7.
    ++Linha;
    for (const TCampo& Campo : CamposDoBloco(Aba.Bloco)) {
        Anotar(worksheet_write_string(Folha, Linha, 0, CortarTextoCelula(Campo.Rotulo).c_str(),
                                      Formatos.Negrito()));
        Anotar(EscreverCelula(Folha, Linha, 1, Campo.Tipo, Campo.Casas, Campo.Valor, Formatos));
        Anotar(EscreverCelula(Folha, Linha, 2, TTipoColuna::Texto, 0, TCelula::DeTexto(Campo.Complemento),
                              Formatos));
        ++Linha;
    }
    ++Linha; // uma linha em branco separa o bloco da tabela

    const lxw_row_t LinhaTitulos = Linha;
    const auto Colunas = static_cast<lxw_col_t>(Aba.Colunas.size());
    for (lxw_col_t C = 0; C < Colunas; ++C)
        Anotar(worksheet_write_string(Folha, LinhaTitulos, C,
                                      CortarTextoCelula(Aba.Colunas[C].Titulo).c_str(), Formatos.Negrito()));
    for (const auto& Celulas : Aba.Linhas) {
        // Advancing before the write leaves Linha on the last data row, or on the headings when
        // there are no rows; the autofilter below relies on that.
        ++Linha;
        // A row shorter than the headings leaves its last cells blank, and cells beyond the
        // headings are dropped.
        for (lxw_col_t C = 0; C < Colunas && C < Celulas.size(); ++C)
            Anotar(EscreverCelula(Folha, Linha, C, Aba.Colunas[C].Tipo, Aba.Colunas[C].Casas, Celulas[C],
                                  Formatos));
    }

    const std::vector<double> Larguras = LargurasColunas(Aba);
    // Runs over the widths, not the columns: the title block uses at least two columns even when
    // the table has fewer.
    for (std::size_t C = 0; C < Larguras.size(); ++C)
        Anotar(worksheet_set_column(Folha, static_cast<lxw_col_t>(C), static_cast<lxw_col_t>(C), Larguras[C],
                                    nullptr));
    // Títulos sempre à vista ao rolar, e o filtro sobre a tabela inteira.
    worksheet_freeze_panes(Folha, LinhaTitulos + 1, 0);
    // Without columns, Colunas - 1 would not be a valid last column.
    if (Colunas > 0)
        Anotar(worksheet_autofilter(Folha, LinhaTitulos, 0, Linha, Colunas - 1));
    return Erro;
}

std::string MotivoXlsx(lxw_error Erro) {
    if (Erro == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        return "a tabela passa do limite de linhas ou colunas de uma planilha";
    return std::string("a planilha não pôde ser montada (") + lxw_strerror(Erro) + ")";
}

// Escreve a pasta no caminho dado; falso com o motivo da falha.
bool EscreverXlsx(const TPastaTrabalho& Pasta, const std::string& Caminho, std::string& Motivo) {
    lxw_workbook* Livro = workbook_new(Caminho.c_str());
    if (Livro == nullptr) {
        Motivo = "não há memória para montar a planilha";
        return false;
    }
    TFormatos Formatos(Livro);
    lxw_error Erro = LXW_NO_ERROR;
    const std::vector<std::string> Nomes = NomesAbasValidos(Pasta.Abas);
    // Nomes holds one name per sheet in the same order, so the index pairs them. The loop stops at
    // the first sheet that fails.
    for (std::size_t I = 0; I < Pasta.Abas.size() && Erro == LXW_NO_ERROR; ++I)
        Erro = EscreverAba(Livro, Pasta.Abas[I], Nomes[I], Formatos);
    if (Pasta.Abas.empty())
        workbook_add_worksheet(Livro, nullptr);
    // O motivo de uma falha de disco vem do errno de quem falhou dentro da biblioteca.
    errno = 0;
    // The file is assembled and written here, and the workbook's memory is released, so the close
    // must run even when a sheet has failed.
    const lxw_error Fechamento = workbook_close(Livro);
    // Copied at once, because later calls may change errno.
    const int CodigoSistema = errno;
    // A sheet error comes before a closing error, since it happened first.
    if (Erro != LXW_NO_ERROR) {
        Motivo = MotivoXlsx(Erro);
        return false;
    }
    if (Fechamento != LXW_NO_ERROR) {
        Motivo = CodigoSistema != 0 ? TextoErroSistema(CodigoSistema) : MotivoXlsx(Fechamento);
        return false;
    }
    return true;
}

} // namespace

bool GravarPorTemporario(const std::string& Arquivo,
                         const std::function<bool(const std::string& Caminho, std::string& Motivo)>& Escrever,
                         std::string& Mensagem) {
    const std::filesystem::path Destino = CaminhoDeUtf8(Arquivo);
    try {
        // A biblioteca escreve num caminho: um temporário reservado ao lado do destino, trocado no fim.
        const std::filesystem::path Temporario = CriarTemporarioAoLado(Destino);
        std::string Motivo;
        if (!Escrever(Utf8DeCaminho(Temporario), Motivo)) {
            // With an error_code, a failed removal does not throw and cannot replace the writer's
            // reason in the message.
            std::error_code Ignorado;
            std::filesystem::remove(Temporario, Ignorado);
            Mensagem = "Não foi possível gravar o arquivo " + Arquivo + ": " + Motivo;
            return false;
        }
        // Reached only after the writer returned true; for XLSX that means the workbook is already
        // closed.
        SubstituirPorTemporario(Temporario, Destino);
    } catch (const std::exception& Erro) {
        Mensagem = Erro.what();
        return false;
    }
    Mensagem.clear();
    return true;
}

bool ExportarXlsx(const TPastaTrabalho& Pasta, const std::string& Arquivo, std::string& Mensagem) {
    return GravarPorTemporario(
        Arquivo,
        [&Pasta](const std::string& Caminho, std::string& Motivo) {
            return EscreverXlsx(Pasta, Caminho, Motivo);
        },
        Mensagem);
}

// Livro stays open and remains the caller's to close. Names are made unique only within
// Pasta.Abas, so the caller's own sheets need different ones. On failure, the sheets already added
// remain in Livro.
bool AcrescentarAbasXlsx(lxw_workbook* Livro, const TPastaTrabalho& Pasta, std::string& Motivo) {
    TFormatos Formatos(Livro);
    const std::vector<std::string> Nomes = NomesAbasValidos(Pasta.Abas);
    for (std::size_t I = 0; I < Pasta.Abas.size(); ++I) {
        const lxw_error Erro = EscreverAba(Livro, Pasta.Abas[I], Nomes[I], Formatos);
        if (Erro != LXW_NO_ERROR) {
            Motivo = MotivoXlsx(Erro);
            return false;
        }
    }
    return true;
}

bool ExportarCsv(const TAba& Aba, const std::string& Arquivo, std::string& Mensagem) {
    try {
        // The text is built whole in memory before writing. It holds only headings and rows,
        // without the title block, and failures arrive as exceptions.
        GravarArquivoAtomico(CaminhoDeUtf8(Arquivo), TextoCsv(Aba));
    } catch (const std::exception& Erro) {
        Mensagem = Erro.what();
        return false;
    }
    Mensagem.clear();
    return true;
}
