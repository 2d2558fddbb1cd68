/*
 * Writes a budget as an xlsx workbook through libxlsxwriter and also builds its synthetic and
 * analytic views as generic TAba tables. In the workbook, prices with BDI, totals and weights are
 * live formulas, each stored with the result the program computed, so formula and program must
 * round alike. ExportarOrcamentoXlsx passes EscreverPasta to GravarPorTemporario; it creates the
 * formats, writes both sheets, appends the extra tabs, closes the workbook and only then decides
 * whether it succeeded. The TAba versions hold text already formatted, without formulas.
 */
#include "orcamento/uExportarOrcamento.h"

#include "exportacao/uExportar.h"

#include "app/uDominio.h"
#include "config/uPlataforma.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <stdexcept>

namespace {

// Colunas do sintético (A..J).
enum : lxw_col_t {
    // The order is the column order on the sheet. These values index the Titulos and Larguras
    // arrays and become letters in Celula, so moving a column means moving its entry in both
    // arrays too.
    ColItem,
    ColCodigo,
    ColBanco,
    ColDescricao,
    ColUnidade,
    ColQuant,
    ColCusto,
    ColPreco,
    ColTotal,
    ColPeso
};

// Builds a spreadsheet reference from zero-based indexes: row 5, column 1 gives "B6", or "$B$6"
// when absolute. The letter is a single character, so the column must be at most 25 (Z).
std::string Celula(lxw_row_t Linha, lxw_col_t Coluna, bool Absoluta = false) {
    std::string Texto;
    if (Absoluta)
        Texto += '$';
    Texto += static_cast<char>('A' + Coluna);
    if (Absoluta)
        Texto += '$';
    return Texto + std::to_string(Linha + 1);
}

// For cell values only: sums are kept in integer centavos and converted at the end, so no binary
// fractions accumulate.
double Reais(int64_t Centavos) {
    return static_cast<double>(Centavos) / 100.0;
}

// The formats belong to the workbook, which releases them when it is closed; these pointers must
// not be used after workbook_close.
struct TFormatosOrcamento {
    lxw_format* Titulo;
    lxw_format* Negrito;
    lxw_format* Dinheiro;
    lxw_format* DinheiroNegrito;
    lxw_format* Quantidade;
    lxw_format* Percentual;
    lxw_format* PercentualNegrito;
    lxw_format* Mes;
    lxw_format* Coeficiente;

    explicit TFormatosOrcamento(lxw_workbook* Livro) {
        // A null pattern keeps the default number format, which is enough for the text-only
        // formats.
        auto Novo = [Livro](const char* Padrao, bool Forte) {
            lxw_format* F = workbook_add_format(Livro);
            if (Padrao != nullptr)
                format_set_num_format(F, Padrao);
            if (Forte)
                format_set_bold(F);
            return F;
        };
        Titulo = Novo(nullptr, true);
        format_set_font_size(Titulo, 14);
        Negrito = Novo(nullptr, true);
        // The inner quotes make "R$ " literal text. Comma and point are the fixed separators of
        // the file format; the spreadsheet program shows them according to the user's regional
        // settings.
        Dinheiro = Novo("\"R$ \"#,##0.00", false);
        DinheiroNegrito = Novo("\"R$ \"#,##0.00", true);
        // Shows at least two and at most four decimals: 1.5 appears as 1.50 and 1.2345 appears
        // whole.
        Quantidade = Novo("#,##0.00##", false);
        Percentual = Novo("0.00%", false);
        PercentualNegrito = Novo("0.00%", true);
        Mes = Novo("mmm/yyyy", false);
        Coeficiente = Novo("#,##0.0000000", false);
    }
};

// Collects the results of a long run of writes so that each call need not be checked. Only the
// first error is kept; later results do not replace it, so EscreverPasta reports the original
// cause.
class TEscrita {
public:
    lxw_error Erro = LXW_NO_ERROR;
    void operator()(lxw_error Resultado) {
        if (Erro == LXW_NO_ERROR)
            Erro = Resultado;
    }
};

// Writes the header, the table and the totals, in that order, on rows computed beforehand.
// Failures do not interrupt the writing, except when the sheet itself cannot be created; they are
// gathered in Anotar.
void EscreverSintetico(lxw_workbook* Livro, TFormatosOrcamento& F, const TOrcamento& Orcamento,
                       const TCabecalhoPlanilha& Cabecalho, TEscrita& Anotar) {
    lxw_worksheet* Folha = workbook_add_worksheet(Livro, "Orçamento sintético");
    if (Folha == nullptr) {
        Anotar(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
    }
    // These totals become the stored results of the formulas below, which readers that do not
    // recalculate will display.
    const TTotaisOrcamento Totais = CalcularTotais(Orcamento);

    // Bloco de título; a célula do BDI é a que as fórmulas dos preços usam.
    Anotar(worksheet_write_string(Folha, 0, 0, "Orçamento sintético", F.Titulo));
    // The label is written even when the value is empty, so the header rows keep their places.
    auto Campo = [&](lxw_row_t Linha, const char* Rotulo, const std::string& Valor) {
        Anotar(worksheet_write_string(Folha, Linha, 0, Rotulo, F.Negrito));
        if (!Valor.empty())
            Anotar(worksheet_write_string(Folha, Linha, 1, Valor.c_str(), nullptr));
    };
    Campo(1, "Obra", Orcamento.Obra);
    Campo(2, "Estado", Cabecalho.RotuloEstado);
    Campo(3, "Regime", Cabecalho.RotuloRegime);
    Anotar(worksheet_write_string(Folha, 4, 0, "Referência", F.Negrito));
    int Ano = 0, Mes = 0;
    // A readable reference becomes a real date, the first day of its month, displayed as month and
    // year. Spreadsheet dates start in 1900, so earlier years fall to the branch below and are
    // written as plain text, as is a reference that cannot be read.
    if (LerReferencia(Orcamento.Base.Referencia, Ano, Mes) && Ano >= 1900 && Ano <= 9999) {
        lxw_datetime Data{Ano, Mes, 1, 0, 0, 0.0};
        Anotar(worksheet_write_datetime(Folha, 4, 1, &Data, F.Mes));
    } else if (!Orcamento.Base.Referencia.empty()) {
        Anotar(worksheet_write_string(Folha, 4, 1, Orcamento.Base.Referencia.c_str(), nullptr));
    }
    // Zero-based, so the rate lands in cell B6; CelulaBdi is built from this same constant and
    // follows it if the row moves.
    const lxw_row_t LinhaBdi = 5;
    Anotar(worksheet_write_string(Folha, LinhaBdi, 0, "BDI", F.Negrito));
    // Spreadsheet percentages are fractions: a Bdi of 2500 is written as 0.25 and displayed as
    // 25.00%.
    Anotar(worksheet_write_number(Folha, LinhaBdi, 1, static_cast<double>(Orcamento.Bdi) / 10000.0,
                                  F.Percentual));
    Anotar(worksheet_write_string(Folha, 6, 0, "Fonte: SINAPI", nullptr));
    // A zero year means there is no export time to show; the row is then left blank and the table
    // does not move.
    if (Cabecalho.Momento.Ano != 0) {
        Anotar(worksheet_write_string(Folha, 7, 0, "Exportado em", F.Negrito));
        Anotar(worksheet_write_string(Folha, 7, 1, FormatarDataHora(Cabecalho.Momento).c_str(), nullptr));
    }

    const lxw_row_t LinhaTitulos = 9;
    const char* Titulos[] = {"Item",
                             "Código",
                             "Banco",
                             "Descrição",
                             "Unid.",
                             "Quant.",
                             "Custo unit. (R$)",
                             "Preço unit. c/ BDI (R$)",
                             "Total (R$)",
                             "Peso (%)"};
    for (lxw_col_t C = 0; C <= ColPeso; ++C)
        Anotar(worksheet_write_string(Folha, LinhaTitulos, C, Titulos[C], F.Negrito));

    // Primeira e última linha da tabela e, abaixo dela, os totais (o peso divide pelo total geral).
    std::size_t LinhasTabela = 0;
    // One row per stage plus one per item, counted in advance because the weight formulas refer to
    // a total cell that lies below the table. Two stages with 3 and 2 items give 7 rows: Primeira
    // is 10, Ultima 16, LinhaTotal 20, and the total is cell $I$21.
    for (const TEtapaOrcamento& Etapa : Orcamento.Etapas)
        LinhasTabela += 1 + Etapa.Itens.size();
    const lxw_row_t Primeira = LinhaTitulos + 1;
    // An empty budget is counted as one blank row; otherwise Ultima would fall before Primeira and
    // the ranges in the totals would reach up into the titles.
    const lxw_row_t Ultima = Primeira + static_cast<lxw_row_t>(LinhasTabela == 0 ? 1 : LinhasTabela) - 1;
    const lxw_row_t LinhaCustoDireto = Ultima + 2;
    const lxw_row_t LinhaValorBdi = LinhaCustoDireto + 1;
    const lxw_row_t LinhaTotal = LinhaCustoDireto + 2;
    const lxw_row_t LinhaSemPreco = LinhaCustoDireto + 3;
    const std::string CelulaTotal = Celula(LinhaTotal, ColTotal, true);
    const std::string CelulaBdi = Celula(LinhaBdi, 1, true);
    const double TotalGeral = Reais(Totais.TotalComBdi);
    // Takes the amount in centavos for the stored result, while the formula reads the total cell
    // of the same row. Both give 0 when the grand total is zero, avoiding a division by zero.
    auto EscreverPeso = [&](lxw_row_t Linha, int64_t Valor, lxw_format* Formato) {
        const std::string Formula =
            "=IF(" + CelulaTotal + "=0,0," + Celula(Linha, ColTotal) + "/" + CelulaTotal + ")";
        const double Fracao = Totais.TotalComBdi == 0 ? 0 : Reais(Valor) / TotalGeral;
        Anotar(worksheet_write_formula_num(Folha, Linha, ColPeso, Formula.c_str(), Formato, Fracao));
    };

    lxw_row_t Linha = Primeira;
    for (std::size_t E = 0; E < Orcamento.Etapas.size(); ++E) {
        const TEtapaOrcamento& Etapa = Orcamento.Etapas[E];
        // The stage row is reserved here, but its subtotal is written only after the items, when
        // Linha already points just past the last of them.
        const lxw_row_t LinhaEtapa = Linha++;
        Anotar(worksheet_write_string(Folha, LinhaEtapa, ColItem, NumeroEtapa(E).c_str(), F.Negrito));
        Anotar(worksheet_write_string(Folha, LinhaEtapa, ColDescricao, Etapa.Nome.c_str(), F.Negrito));
        for (std::size_t I = 0; I < Etapa.Itens.size(); ++I, ++Linha) {
            const TItemOrcamento& Item = Etapa.Itens[I];
            const TValoresItem V = ValoresItem(Item, Orcamento.Bdi);
            // Códigos sempre como texto: os zeros à esquerda contam.
            Anotar(worksheet_write_string(Folha, Linha, ColItem, NumeroItem(E, I).c_str(), nullptr));
            Anotar(worksheet_write_string(Folha, Linha, ColCodigo, Item.Codigo.c_str(), nullptr));
            Anotar(worksheet_write_string(Folha, Linha, ColBanco, "SINAPI", nullptr));
            Anotar(worksheet_write_string(Folha, Linha, ColDescricao, Item.Descricao.c_str(), nullptr));
            Anotar(worksheet_write_string(Folha, Linha, ColUnidade, Item.Unidade.c_str(), nullptr));
            // Dividing by the scale restores the decimal quantity: 15000 is written as 1.5.
            Anotar(worksheet_write_number(Folha, Linha, ColQuant,
                                          static_cast<double>(Item.Quantidade) / EscalaQuantidade,
                                          F.Quantidade));
            if (!V.TemPreco) {
                Anotar(worksheet_write_string(Folha, Linha, ColTotal, TextoSemPreco, nullptr));
                continue;
            }
            Anotar(worksheet_write_number(Folha, Linha, ColCusto, Reais(V.Custo), F.Dinheiro));
            // The price is rounded to the centavo before it is used any further: a cost of 10.01
            // with 25% BDI is 12.5125 and becomes 12.51.
            const std::string Preco = "=ROUND(" + Celula(Linha, ColCusto) + "*(1+" + CelulaBdi + "),2)";
            Anotar(worksheet_write_formula_num(Folha, Linha, ColPreco, Preco.c_str(), F.Dinheiro,
                                               Reais(V.PrecoComBdi)));
            // Multiplies the price already rounded, so the total agrees with the price shown: 3 ×
            // 12.51 is 37.53, whereas the unrounded 12.5125 would lead to 37.54.
            const std::string Total =
                "=ROUND(" + Celula(Linha, ColQuant) + "*" + Celula(Linha, ColPreco) + ",2)";
            Anotar(worksheet_write_formula_num(Folha, Linha, ColTotal, Total.c_str(), F.Dinheiro,
                                               Reais(V.Total)));
            EscreverPeso(Linha, V.Total, F.Percentual);
        }
        // Subtotal da etapa: a soma dos totais dos seus itens ("sem preço" é texto e a SOMA o ignora).
        const std::string Soma = Etapa.Itens.empty() ? std::string("=0")
                                                     : "=SUM(" + Celula(LinhaEtapa + 1, ColTotal) + ":" +
                                                           Celula(Linha - 1, ColTotal) + ")";
        // The sum runs from the row after the stage to Linha - 1. In an empty stage that range
        // would be inverted and include the subtotal's own cell, a circular reference, hence "=0".
        // Totais.Etapas is read with the same index as Orcamento.Etapas.
        Anotar(worksheet_write_formula_num(Folha, LinhaEtapa, ColTotal, Soma.c_str(), F.DinheiroNegrito,
                                           Reais(Totais.Etapas[E].Total)));
        EscreverPeso(LinhaEtapa, Totais.Etapas[E].Total, F.PercentualNegrito);
    }

    // Totais: o custo direto soma quantidade × custo de cada item, ao centavo; o total com BDI soma só as
    // linhas de item (as do banco), sem contar os subtotais das etapas.
    auto Intervalo = [&](lxw_col_t C) { return Celula(Primeira, C) + ":" + Celula(Ultima, C); };
    Anotar(worksheet_write_string(Folha, LinhaCustoDireto, ColPreco, "Custo direto", F.Negrito));
    // SUMPRODUCT makes ROUND work row by row without an array formula. Stage rows and unpriced
    // items have a blank cost, which counts as zero in the product.
    const std::string CustoDireto =
        "=SUMPRODUCT(ROUND(" + Intervalo(ColQuant) + "*" + Intervalo(ColCusto) + ",2))";
    Anotar(worksheet_write_formula_num(Folha, LinhaCustoDireto, ColTotal, CustoDireto.c_str(),
                                       F.DinheiroNegrito, Reais(Totais.CustoDireto)));
    Anotar(worksheet_write_string(Folha, LinhaValorBdi, ColPreco, "BDI (R$)", F.Negrito));
    // Taken as a difference instead of applying the rate to the direct cost, so that the three
    // lines add up exactly even though each item was rounded separately.
    const std::string ValorBdi =
        "=" + Celula(LinhaTotal, ColTotal) + "-" + Celula(LinhaCustoDireto, ColTotal);
    Anotar(worksheet_write_formula_num(Folha, LinhaValorBdi, ColTotal, ValorBdi.c_str(), F.DinheiroNegrito,
                                       Reais(Totais.ValorBdi)));
    Anotar(worksheet_write_string(Folha, LinhaTotal, ColPreco, "Total com BDI", F.Negrito));
    // The criterion has to be the same text that the item loop writes in ColBanco. Stage rows
    // leave that column blank, which is what keeps their subtotals from being counted twice.
    const std::string Total = "=SUMIF(" + Intervalo(ColBanco) + ",\"SINAPI\"," + Intervalo(ColTotal) + ")";
    Anotar(worksheet_write_formula_num(Folha, LinhaTotal, ColTotal, Total.c_str(), F.DinheiroNegrito,
                                       TotalGeral));
    Anotar(worksheet_write_string(Folha, LinhaSemPreco, ColPreco, "Itens sem preço", F.Negrito));
    Anotar(worksheet_write_number(Folha, LinhaSemPreco, ColTotal, Totais.SemPreco, nullptr));

    // Widths in characters, one per column in the order of the enum.
    const double Larguras[] = {8, 12, 9, 60, 8, 12, 16, 22, 16, 10};
    for (lxw_col_t C = 0; C <= ColPeso; ++C)
        Anotar(worksheet_set_column(Folha, C, C, Larguras[C], nullptr));
    // Keeps everything down to the table titles visible while scrolling; it must follow
    // LinhaTitulos.
    worksheet_freeze_panes(Folha, LinhaTitulos + 1, 0);
}

// Writes one block per composition, stacked on a single sheet: heading, column titles, items and
// total. Linha is the cursor, and each block leaves it one blank row below its end.
void EscreverAnalitico(lxw_workbook* Livro, TFormatosOrcamento& F, const TOrcamento& Orcamento,
                       const std::vector<TAnaliticoComposicao>& Analitico, TEscrita& Anotar) {
    lxw_worksheet* Folha = workbook_add_worksheet(Livro, "Analítico");
    if (Folha == nullptr) {
        Anotar(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
    }
    Anotar(worksheet_write_string(Folha, 0, 0, "Analítico", F.Titulo));
    Anotar(worksheet_write_string(Folha, 1, 0, ("Obra: " + Orcamento.Obra).c_str(), nullptr));
    Anotar(worksheet_write_string(Folha, 2, 0, "Fonte: SINAPI", nullptr));
    lxw_row_t Linha = 4;
    const char* Titulos[] = {"Tipo",        "Código",           "Descrição", "Unid.",
                             "Coeficiente", "Preço unit. (R$)", "Total (R$)"};
    for (const TAnaliticoComposicao& Composicao : Analitico) {
        std::string Cabeca = Composicao.Codigo + " - " + Composicao.Descricao;
        if (!Composicao.Unidade.empty())
            Cabeca += " (" + Composicao.Unidade + ")";
        Anotar(worksheet_write_string(Folha, Linha++, 0, Cabeca.c_str(), F.Negrito));
        // A composition whose items could not be obtained keeps its heading and gets a notice in
        // place of the table, so its absence is visible. Advancing by two leaves the separating
        // blank row.
        if (!Composicao.Carregada) {
            Anotar(worksheet_write_string(
                Folha, Linha, 0, "Itens da composição indisponíveis na base do orçamento.", nullptr));
            Linha += 2;
            continue;
        }
        for (lxw_col_t C = 0; C < 7; ++C)
            Anotar(worksheet_write_string(Folha, Linha, C, Titulos[C], F.Negrito));
        ++Linha;
        // Start of the range summed by this block's total, fixed before the items move the cursor.
        const lxw_row_t Primeira = Linha;
        int64_t Soma = 0;
        for (const TLinhaAnalitica& Item : Composicao.Itens) {
            Anotar(worksheet_write_string(Folha, Linha, 0, Item.Tipo.c_str(), nullptr));
            Anotar(worksheet_write_string(Folha, Linha, 1, Item.Codigo.c_str(), nullptr));
            Anotar(worksheet_write_string(Folha, Linha, 2, Item.Descricao.c_str(), nullptr));
            Anotar(worksheet_write_string(Folha, Linha, 3, Item.Unidade.c_str(), nullptr));
            Anotar(worksheet_write_number(Folha, Linha, 4, Item.Coeficiente, F.Coeficiente));
            // Price and total are tested separately: a missing price is spelled out, while a
            // missing total leaves the cell blank. SUM ignores either one.
            if (Item.PrecoUnitario)
                Anotar(worksheet_write_number(Folha, Linha, 5, Reais(*Item.PrecoUnitario), F.Dinheiro));
            else
                Anotar(worksheet_write_string(Folha, Linha, 5, TextoSemPreco, nullptr));
            // Adds the same amounts the formula will add, in centavos, to serve as its stored
            // result.
            if (Item.Total) {
                Anotar(worksheet_write_number(Folha, Linha, 6, Reais(*Item.Total), F.Dinheiro));
                Soma += *Item.Total;
            }
            ++Linha;
        }
        Anotar(worksheet_write_string(Folha, Linha, 5, "Total", F.Negrito));
        // Without items, Primeira is the total row itself and the range would include the
        // formula's own cell, so a constant zero is used.
        const std::string Formula = Composicao.Itens.empty()
                                        ? std::string("=0")
                                        : "=SUM(" + Celula(Primeira, 6) + ":" + Celula(Linha - 1, 6) + ")";
        Anotar(worksheet_write_formula_num(Folha, Linha, 6, Formula.c_str(), F.DinheiroNegrito, Reais(Soma)));
        Linha += 2;
    }
    const double Larguras[] = {14, 12, 60, 8, 14, 16, 16};
    for (lxw_col_t C = 0; C < 7; ++C)
        Anotar(worksheet_set_column(Folha, C, C, Larguras[C], nullptr));
}

// Creates the whole workbook at Caminho and returns false with the reason in Motivo. After
// workbook_new succeeds there is no early exit before workbook_close, since closing both writes
// the file and frees the workbook.
bool EscreverPasta(const TOrcamento& Orcamento, const TCabecalhoPlanilha& Cabecalho,
                   const std::vector<TAnaliticoComposicao>& Analitico, const TPastaTrabalho& Extras,
                   const std::string& Caminho, std::string& Motivo) {
    lxw_workbook* Livro = workbook_new(Caminho.c_str());
    if (Livro == nullptr) {
        Motivo = "não há memória para montar a planilha";
        return false;
    }
    TFormatosOrcamento Formatos(Livro);
    TEscrita Anotar;
    EscreverSintetico(Livro, Formatos, Orcamento, Cabecalho, Anotar);
    EscreverAnalitico(Livro, Formatos, Orcamento, Analitico, Anotar);
    std::string MotivoExtras;
    // The extra tabs are added to the same open workbook, after the two main sheets, and so appear
    // after them. Their result is kept and examined only after closing.
    const bool ExtrasEscritas = AcrescentarAbasXlsx(Livro, Extras, MotivoExtras);
    // Successful calls do not reset errno, so it is cleared first and copied right after closing,
    // before another call can change it.
    errno = 0;
    const lxw_error Fechamento = workbook_close(Livro);
    const int CodigoSistema = errno;
    // Closing may succeed even if some cell was refused, so an assembly error makes the export
    // fail on its own. It is tested first, then the extra tabs, and the closing error last.
    if (Anotar.Erro != LXW_NO_ERROR) {
        Motivo = std::string("a planilha não pôde ser montada (") + lxw_strerror(Anotar.Erro) + ")";
        return false;
    }
    if (!ExtrasEscritas) {
        Motivo = MotivoExtras;
        return false;
    }
    if (Fechamento != LXW_NO_ERROR) {
        // The system's reason, such as a full disk, tells the user more than the library's generic
        // message, which is used only when errno stayed at zero.
        Motivo = CodigoSistema != 0
                     ? TextoErroSistema(CodigoSistema)
                     : std::string("a planilha não pôde ser gravada (") + lxw_strerror(Fechamento) + ")";
        return false;
    }
    return true;
}

} // namespace

// Lists each composition code once, in order of first appearance. The set only answers whether a
// code was already seen; the vector keeps the budget's order, which a set would replace with
// alphabetical order. Items of other types are skipped.
std::vector<std::string> ComposicoesDoOrcamento(const TOrcamento& Orcamento) {
    std::vector<std::string> Codigos;
    std::set<std::string> Vistos;
    for (const TEtapaOrcamento& Etapa : Orcamento.Etapas)
        for (const TItemOrcamento& Item : Etapa.Itens)
            if (Item.Tipo == TTipoItemOrcamento::Composicao && Vistos.insert(Item.Codigo).second)
                Codigos.push_back(Item.Codigo);
    return Codigos;
}

// Converts the service's answer for one composition into analytic lines. The code comes from the
// caller and not from the answer, so the block can be identified even when the answer has no
// items.
TAnaliticoComposicao AnaliticoDaResposta(const std::string& Codigo, const std::string& Regime,
                                         const TJson& Resposta) {
    TAnaliticoComposicao Composicao;
    Composicao.Codigo = Codigo;
    Composicao.Descricao = LerTextoJSON(Resposta, "nome");
    Composicao.Unidade = LerTextoJSON(Resposta, "unidade");
    const TJson* Itens = MembroArrayJSON(Resposta, "itens");
    // Without the "itens" array the result goes back before Carregada is set to true. An array
    // that exists but is empty counts as loaded and yields a block with a zero total.
    if (Itens == nullptr)
        return Composicao;
    Composicao.Carregada = true;
    // The tax regime determines which member holds the price, so the name is resolved once for all
    // the items.
    const std::string CampoPreco = CampoPrecoDoRegime(Regime);
    for (const TJson& Item : *Itens) {
        TLinhaAnalitica Linha;
        Linha.Tipo = LerTextoJSON(Item, "tipo");
        Linha.Codigo = LerTextoJSON(Item, "codigo");
        Linha.Descricao = LerTextoJSON(Item, "nome");
        Linha.Unidade = LerTextoJSON(Item, "unidade");
        LerNumeroMembroJSON(Item, "quantidade", Linha.Coeficiente);
        double Preco = 0;
        int64_t Centavos = 0;
        // Price and total are filled in together or not at all: a price that is missing or does
        // not convert to centavos leaves the line marked as having no price instead of costing
        // zero.
        if (LerNumeroMembroJSON(Item, CampoPreco, Preco) && CentavosDoServico(Preco, Centavos)) {
            Linha.PrecoUnitario = Centavos;
            Linha.Total = CustoParcialAnalitico(Linha.Coeficiente, Centavos);
        }
        Composicao.Itens.push_back(std::move(Linha));
    }
    return Composicao;
}

// The writing function must use the path it receives in Caminho and not Arquivo, because the final
// file is put in place by GravarPorTemporario.
bool ExportarOrcamentoXlsx(const TOrcamento& Orcamento, const TCabecalhoPlanilha& Cabecalho,
                           const std::vector<TAnaliticoComposicao>& Analitico, const std::string& Arquivo,
                           std::string& Mensagem, const TPastaTrabalho& Extras) {
    return GravarPorTemporario(
        Arquivo,
        [&](const std::string& Caminho, std::string& Motivo) {
            return EscreverPasta(Orcamento, Cabecalho, Analitico, Extras, Caminho, Motivo);
        },
        Mensagem);
}

// Same content as the synthetic sheet, but with every cell as text formatted for reading. Rows
// come from LinhasSinteticas and the closing lines from CalcularTotais.
TAba AbaSintetica(const TOrcamento& Orcamento, const TCabecalhoPlanilha& Cabecalho) {
    TAba Aba;
    Aba.Nome = "Orçamento sintético";
    Aba.Bloco.Titulo =
        "Orçamento sintético" + (Orcamento.Obra.empty() ? std::string() : " - " + Orcamento.Obra);
    Aba.Bloco.Estado = Cabecalho.RotuloEstado;
    Aba.Bloco.Regime = Cabecalho.RotuloRegime;
    Aba.Bloco.Referencia = Orcamento.Base.Referencia;
    Aba.Bloco.Exportacao = Cabecalho.Momento;
    Aba.Bloco.Campos.push_back(
        {"BDI", TTipoColuna::Texto, 2, TCelula::DeTexto(FormatarBdi(Orcamento.Bdi) + "%")});
    // Os números vêm escritos como no orçamento; no papel, à direita (a partir de "Quant.").
    for (const char* Titulo : {"Item", "Código", "Banco", "Descrição", "Unid."})
        Aba.Colunas.push_back({Titulo, TTipoColuna::Texto, 2});
    for (const char* Titulo :
         {"Quant.", "Custo unit. (R$)", "Preço unit. c/ BDI (R$)", "Total (R$)", "Peso (%)"})
        Aba.Colunas.push_back({Titulo, TTipoColuna::Texto, 2, true});
    for (const TLinhaSintetica& L : LinhasSinteticas(Orcamento)) {
        std::vector<TCelula> Linha;
        // The order must match the ten columns declared above. Pointers avoid copying each string
        // into the list and are valid only while L is.
        for (const std::string* Texto : {&L.Numero, &L.Codigo, &L.Banco, &L.Descricao, &L.Unidade,
                                         &L.Quantidade, &L.Custo, &L.PrecoComBdi, &L.Total, &L.Peso})
            Linha.push_back(TCelula::DeTexto(*Texto));
        Aba.Linhas.push_back(std::move(Linha));
    }
    const TTotaisOrcamento T = CalcularTotais(Orcamento);
    auto Total = [&](const std::string& Rotulo, const std::string& Valor) {
        // Ten cells, one per column: the label goes under the price with BDI and the amount under
        // the total, the same columns the workbook uses.
        std::vector<TCelula> Linha(10);
        Linha[7] = TCelula::DeTexto(Rotulo);
        Linha[8] = TCelula::DeTexto(Valor);
        Aba.Linhas.push_back(std::move(Linha));
    };
    Total("Custo direto", FormatarCentavos(T.CustoDireto));
    Total("BDI (R$)", FormatarCentavos(T.ValorBdi));
    Total("Total com BDI", FormatarCentavos(T.TotalComBdi));
    // The count appears only when some item lacks a price; the workbook writes that line even when
    // it is zero.
    if (T.SemPreco > 0)
        Total("Itens sem preço", std::to_string(T.SemPreco));
    return Aba;
}

// Flattens all compositions into one table: a row that identifies the composition, its items and a
// total row. The "COMPOSIÇÃO" in the type column separates the blocks, since there are no blank
// rows between them.
TAba AbaAnalitica(const std::vector<TAnaliticoComposicao>& Analitico) {
    TAba Aba;
    Aba.Nome = "Analítico";
    Aba.Bloco.Titulo = "Analítico";
    for (const char* Titulo : {"Tipo", "Código", "Descrição", "Unid."})
        Aba.Colunas.push_back({Titulo, TTipoColuna::Texto, 2});
    for (const char* Titulo : {"Coeficiente", "Preço unit. (R$)", "Total (R$)"})
        Aba.Colunas.push_back({Titulo, TTipoColuna::Texto, 2, true});
    for (const TAnaliticoComposicao& C : Analitico) {
        Aba.Linhas.push_back({TCelula::DeTexto("COMPOSIÇÃO"), TCelula::DeTexto(C.Codigo),
                              TCelula::DeTexto(C.Descricao), TCelula::DeTexto(C.Unidade)});
        // The notice goes in the description column, the third, and this composition gets no total
        // row.
        if (!C.Carregada) {
            Aba.Linhas.push_back(
                {{}, {}, TCelula::DeTexto("Itens da composição indisponíveis na base do orçamento.")});
            continue;
        }
        // Restarted for each composition and kept in centavos. Items without a total add zero to
        // it, although their own cell stays empty.
        int64_t Soma = 0;
        for (const TLinhaAnalitica& I : C.Itens) {
            Aba.Linhas.push_back(
                {TCelula::DeTexto(I.Tipo), TCelula::DeTexto(I.Codigo), TCelula::DeTexto(I.Descricao),
                 TCelula::DeTexto(I.Unidade), TCelula::DeTexto(FormatarNumero(I.Coeficiente, 7, ".", ",")),
                 TCelula::DeTexto(I.PrecoUnitario ? FormatarCentavos(*I.PrecoUnitario) : TextoSemPreco),
                 TCelula::DeTexto(I.Total ? FormatarCentavos(*I.Total) : "")});
            Soma += I.Total.value_or(0);
        }
        // Five empty cells place the label under the unit price and the sum under the total
        // column.
        Aba.Linhas.push_back(
            {{}, {}, {}, {}, {}, TCelula::DeTexto("Total"), TCelula::DeTexto(FormatarCentavos(Soma))});
    }
    return Aba;
}
