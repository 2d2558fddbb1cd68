/*
 * Builds the sheets (TAba) to be exported from service JSON, price history or a state comparison,
 * and handles the file name, format, printed cell text and remembered folder around them. Each
 * sheet gets a heading block, its columns and then its rows; cells are matched to columns by
 * position alone, so both must change together. For a full catalogue, ObterTodasPaginas gathers
 * the pages, AbaCatalogo turns them into rows and FiltrarLinhas can keep a selection. The only
 * state saved between runs is the export folder, in the ini file.
 */
#include "regras/uRegrasExportacao.h"

#include "config/uConfiguracoes.h"
#include "config/uIni.h"
#include "config/uPlataforma.h"
#include "regras/uRegrasComposicao.h"
#include "regras/uRegrasDetalheInsumo.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// PastaExportacaoLembrada and LembrarPastaExportacao share these two names; changing either one
// makes folders already saved unreachable.
constexpr const char* SecaoExportacao = "Exportacao";
constexpr const char* ChavePasta = "UltimaPasta";

// Referência "aaaa-mm-01" dos primeiros dez caracteres ("2024-03-01 00:00:00" também serve); outro
// texto fica como veio, e a planilha o escreve como texto.
std::string ReferenciaDe(const std::string& Data) {
    // The length test ensures that exactly ten characters are validated. Since any other text
    // comes back unchanged, a caller that needs a real reference must validate the result again,
    // as BlocoExportacao does.
    if (Data.size() >= 10 && ReferenciaValida(std::string_view(Data).substr(0, 10)))
        return Data.substr(0, 10);
    return Data;
}

TCelula Texto(std::string Valor) {
    return TCelula::DeTexto(std::move(Valor));
}

// Número de um membro; ausente, nulo ou ilegível fica vazio (a planilha não inventa um zero).
TCelula Numero(const TJson& Objeto, std::string_view Membro) {
    double Valor = 0;
    if (!LerNumeroMembroJSON(Objeto, Membro, Valor))
        return {};
    return TCelula::DeNumero(Valor);
}

TCelula Mes(const TJson& Objeto, std::string_view Membro) {
    const std::string Data = LerTextoJSON(Objeto, Membro);
    // An empty date gives an empty cell, not a text cell without characters, so
    // TextoImpressoCelula returns before it tries to format a month.
    return Data.empty() ? TCelula{} : Texto(ReferenciaDe(Data));
}

std::string RotuloRegime(const std::string& Regime) {
    const auto& Rotulos = RotulosRegimes();
    // The position is used as an index without a range test, so PosicaoDoRegime must give a valid
    // position in RotulosRegimes for whatever name arrives here.
    return Rotulos[static_cast<std::size_t>(PosicaoDoRegime(Regime))];
}

const std::vector<TColuna>& ColunasDosItens() {
    // AbaComposicao and AbaExplodida both fill their rows in this order, so moving a column means
    // changing both. The last value of each entry is the number of decimal places.
    static const std::vector<TColuna> Colunas = {{"Tipo", TTipoColuna::Texto, 0},
                                                 {"Código", TTipoColuna::Texto, 0},
                                                 {"Descrição", TTipoColuna::Texto, 0},
                                                 {"Un.", TTipoColuna::Texto, 0},
                                                 {"Coeficiente", TTipoColuna::Coeficiente, 4},
                                                 {"Preço unitário", TTipoColuna::Dinheiro, 2},
                                                 {"Custo parcial", TTipoColuna::Dinheiro, 2}};
    return Colunas;
}

// Casas matters only for numbers. Text fields also carry the default 2, but TextoImpressoCelula
// does not look at it for them.
TCampo Campo(std::string Rotulo, TTipoColuna Tipo, TCelula Valor, int Casas = 2) {
    return {std::move(Rotulo), Tipo, Casas, std::move(Valor)};
}

} // namespace

// Each part of the heading falls back on its own: a UF not found in RotulosEstados is shown as
// received, and an empty Regime stays empty instead of being looked up.
TBlocoTitulo BlocoExportacao(std::string Titulo, const std::string& UF, const std::string& Regime,
                             const std::string& Referencia, const TDataHora& Momento) {
    TBlocoTitulo B;
    B.Titulo = std::move(Titulo);
    const auto& Estados = RotulosEstados();
    const int Posicao = PosicaoDaUF(Estados, UF);
    B.Estado = Posicao >= 0 ? Estados[static_cast<std::size_t>(Posicao)] : UF;
    B.Regime = Regime.empty() ? std::string() : RotuloRegime(Regime);
    const std::string Ref = ReferenciaDe(Referencia);
    // This second check drops what ReferenciaDe let through: "março" leaves the heading reference
    // empty, while a month cell made by Mes would keep the word.
    B.Referencia = ReferenciaValida(Ref) ? Ref : std::string();
    B.Exportacao = Momento;
    return B;
}

// Every column starts as text and is then corrected by position. The positions must agree with the
// cell order in CelulasCatalogo, where the price is the fifth cell for both kinds.
std::vector<TColuna> ColunasCatalogo(TTipoCatalogo Tipo) {
    const auto& Titulos = TitulosColunas(Tipo);
    std::vector<TColuna> Colunas;
    for (const auto& T : Titulos)
        Colunas.push_back({T, TTipoColuna::Texto, 0});
    Colunas[ColunaPreco] = {Titulos[ColunaPreco], TTipoColuna::Dinheiro, 2};
    // Index 5 is the labour percentage only for Composicoes; for Insumos the same position holds
    // the month, hence the test.
    if (Tipo == TTipoCatalogo::Composicoes)
        Colunas[5] = {Titulos[5], TTipoColuna::Percentual, 2};
    // Only the type changes here, so the title and the zero decimal places set in the loop remain.
    Colunas[static_cast<std::size_t>(ColunaReferencia(Tipo))].Tipo = TTipoColuna::Mes;
    return Colunas;
}

std::vector<TCelula> CelulasCatalogo(TTipoCatalogo Tipo, const TJson& Linha, const std::string& Regime) {
    // A row that is not an object becomes a row without cells. AbaCatalogo still adds it, which
    // keeps later row numbers in step with the data for FiltrarLinhas and TextoCodigos.
    if (!Linha.is_object())
        return {};
    const TCelula Preco = Numero(Linha, CampoPrecoDoRegime(Regime));
    if (Tipo == TTipoCatalogo::Insumos)
        return {Texto(LerTextoJSON(Linha, "codigo")),
                Texto(LerTextoJSON(Linha, "nome")),
                Texto(LerTextoJSON(Linha, "unidade")),
                Texto(LerTextoJSON(Linha, "tipo")),
                Preco,
                Mes(Linha, "data_referencia")};
    // "Sem encargos" não tem percentual de mão de obra: a célula fica vazia.
    const std::string CampoMaoObra = CampoMaoObraDoRegime(Regime);
    return {Texto(LerTextoJSON(Linha, "codigo")),
            Texto(LerTextoJSON(Linha, "descricao")),
            Texto(LerTextoJSON(Linha, "unidade")),
            Texto(LerTextoJSON(Linha, "grupo")),
            Preco,
            CampoMaoObra.empty() ? TCelula{} : Numero(Linha, CampoMaoObra),
            Mes(Linha, "data_referencia")};
}

// With the text "areia" on page 2 of 5, and only the shown page exported, an Insumos query gives:
// Insumos: pesquisa "areia" (página 2 de 5). A single-page result gets no page suffix.
std::string TituloConsulta(TTipoCatalogo Tipo, const ConsultaPagina& Consulta, bool SoPaginaMostrada) {
    std::string T = Tipo == TTipoCatalogo::Insumos ? "Insumos" : "Composições";
    T += Consulta.Texto.empty() ? ": todos" : ": pesquisa \"" + Consulta.Texto + "\"";
    if (SoPaginaMostrada && Consulta.TotalPaginas > 1)
        T += " (página " + std::to_string(Consulta.Pagina) + " de " + std::to_string(Consulta.TotalPaginas) +
             ")";
    return T;
}

TAba AbaCatalogo(TTipoCatalogo Tipo, const std::vector<TJson>& Paginas, const std::string& Regime,
                 TBlocoTitulo Bloco) {
    TAba Aba;
    Aba.Nome = Tipo == TTipoCatalogo::Insumos ? "Insumos" : "Composições";
    Aba.Bloco = std::move(Bloco);
    Aba.Colunas = ColunasCatalogo(Tipo);
    for (const TJson& Pagina : Paginas) {
        // A page without a "dados" array adds no rows and does not stop the others. Rows follow
        // the order of the pages received.
        const TJson* Dados = MembroArrayJSON(Pagina, "dados");
        if (Dados == nullptr)
            continue;
        for (const TJson& Linha : *Dados)
            Aba.Linhas.push_back(CelulasCatalogo(Tipo, Linha, Regime));
    }
    return Aba;
}

// Rows come out in the order of Linhas, not of the sheet: on a three-row sheet {2, 0, 9} gives row
// 2, then row 0, and 9 is skipped. A repeated index repeats its row.
TAba FiltrarLinhas(const TAba& Aba, const std::vector<int>& Linhas) {
    TAba R;
    R.Nome = Aba.Nome;
    R.Bloco = Aba.Bloco;
    R.Colunas = Aba.Colunas;
    for (const int L : Linhas)
        if (L >= 0 && static_cast<std::size_t>(L) < Aba.Linhas.size())
            R.Linhas.push_back(Aba.Linhas[static_cast<std::size_t>(L)]);
    return R;
}

std::string TextoCodigos(const TAba& Aba, std::size_t Coluna, const std::vector<int>& Linhas) {
    std::vector<std::string> Codigos;
    for (const int L : Linhas) {
        if (L < 0 || static_cast<std::size_t>(L) >= Aba.Linhas.size())
            continue;
        const auto& Celulas = Aba.Linhas[static_cast<std::size_t>(L)];
        // A row too short for Coluna still adds an empty code, so each valid index keeps its entry
        // in the copied column. Invalid indexes add nothing.
        Codigos.push_back(Coluna < Celulas.size() ? Celulas[Coluna].Texto : std::string());
    }
    // O código vem do serviço: sai com a mesma regra de todo texto de fora.
    return TextoColunaTsv(Codigos);
}

std::string TextoCopiados(std::size_t Quantidade, bool Codigos) {
    // Only 1 is singular; zero takes the plural, as in "0 linhas copiadas".
    const bool Uma = Quantidade == 1;
    const char* Nome = Codigos ? (Uma ? " código copiado" : " códigos copiados")
                               : (Uma ? " linha copiada" : " linhas copiadas");
    return std::to_string(Quantidade) + Nome;
}

std::string TextoExportado(const std::string& NomeArquivo) {
    return "Exportado: " + NomeArquivo;
}

TAba AbaComposicao(const TJson& Resposta, const std::string& Regime, const TDataHora& Momento) {
    using namespace RegrasComposicao;
    // Escolha names the price and labour members for both the item rows and the composition's own
    // figures, so the whole sheet uses one regime.
    const TRegimeComposicao Escolha = EscolherRegime(Regime);
    TAba Aba;
    Aba.Nome = "Composição";
    // A janela só mostra desonerado ou não desonerado: o bloco diz o que ela mostra.
    Aba.Bloco = BlocoExportacao("Composição " + LerTextoJSON(Resposta, "codigo") + " - " +
                                    LerTextoJSON(Resposta, "nome"),
                                LerTextoJSON(Resposta, "estado"), RegimeDaExplodida(Regime),
                                LerTextoJSON(Resposta, "data_referencia"), Momento);
    Aba.Colunas = ColunasDosItens();
    double Total = 0;
    if (const TJson* Itens = MembroArrayJSON(Resposta, "itens")) {
        for (const TJson& Item : *Itens) {
            // Como na grade: custo parcial de quantidade e preço, nenhum membro de custo da resposta.
            const double Quantidade = LerNumeroJSON(Item, "quantidade");
            const double Preco = LerNumeroJSON(Item, Escolha.CampoPreco);
            // The total adds unrounded products: 0.5 at 80 adds 40. It can therefore differ by
            // cents from a sum of the partial costs as displayed with two places.
            Total += Quantidade * Preco;
            Aba.Linhas.push_back({Texto(LerTextoJSON(Item, "tipo")), Texto(LerTextoJSON(Item, "codigo")),
                                  Texto(LerTextoJSON(Item, "nome")), Texto(LerTextoJSON(Item, "unidade")),
                                  TCelula::DeNumero(Quantidade), TCelula::DeNumero(Preco),
                                  TCelula::DeNumero(Quantidade * Preco)});
        }
    }
    // This is the composition's own price from the response, not the sum of the items. Total is
    // exported as a separate field and the two are not reconciled.
    const double Preco = LerNumeroJSON(Resposta, Escolha.CampoPreco);
    // The percentage is on a 0 to 100 scale, hence the division below: a price of 200 with 35
    // gives a labour cost of 70.
    const double Percentual = LerNumeroJSON(Resposta, Escolha.CampoMaoObra);
    Aba.Bloco.Campos = {
        Campo("Grupo", TTipoColuna::Texto, Texto(LerTextoJSON(Resposta, "grupo"))),
        Campo("Classe", TTipoColuna::Texto, Texto(LerTextoJSON(Resposta, "classe"))),
        Campo("Unidade", TTipoColuna::Texto, Texto(LerTextoJSON(Resposta, "unidade"))),
        Campo("Preço " + Escolha.Rotulo, TTipoColuna::Dinheiro, TCelula::DeNumero(Preco)),
        Campo("Mão de obra", TTipoColuna::Percentual, TCelula::DeNumero(Percentual)),
        Campo("Custo da mão de obra", TTipoColuna::Dinheiro, TCelula::DeNumero(Preco * Percentual / 100)),
        Campo("Total dos custos parciais", TTipoColuna::Dinheiro, TCelula::DeNumero(Total))};
    return Aba;
}

// The heading identity comes from Composicao, while the rows and the total come from Resposta.
// Unlike AbaComposicao, the partial cost is read from "valor_total" and not multiplied here.
TAba AbaExplodida(const TJson& Resposta, const TJson& Composicao, const std::string& RegimeExplodida,
                  const TDataHora& Momento) {
    using RegrasComposicao::LerNumeroJSON;
    TAba Aba;
    Aba.Nome = "Explodida";
    Aba.Bloco = BlocoExportacao("Composição explodida " + LerTextoJSON(Composicao, "codigo") + " - " +
                                    LerTextoJSON(Composicao, "nome"),
                                LerTextoJSON(Composicao, "estado"), RegimeExplodida,
                                LerTextoJSON(Composicao, "data_referencia"), Momento);
    Aba.Colunas = ColunasDosItens();
    if (const TJson* Insumos = MembroArrayJSON(Resposta, "insumos"))
        for (const TJson& E : *Insumos)
            Aba.Linhas.push_back({Texto(LerTextoJSON(E, "tipo")), Texto(LerTextoJSON(E, "codigo")),
                                  Texto(LerTextoJSON(E, "nome")), Texto(LerTextoJSON(E, "unidade")),
                                  TCelula::DeNumero(LerNumeroJSON(E, "quantidade")),
                                  TCelula::DeNumero(LerNumeroJSON(E, "preco_unitario")),
                                  TCelula::DeNumero(LerNumeroJSON(E, "valor_total"))});
    // O total é o do serviço, como na linha de status da janela.
    Aba.Bloco.Campos = {Campo("Custo total dos insumos", TTipoColuna::Dinheiro,
                              TCelula::DeNumero(LerNumeroJSON(Resposta, "valor_total")))};
    return Aba;
}

TAba AbaHistorico(const std::vector<THistoricoPreco>& Pontos, std::string Titulo, const std::string& UF,
                  const TDataHora& Momento) {
    TAba Aba;
    Aba.Nome = "Histórico";
    // Regime and reference are left empty because the sheet itself shows two regimes and one month
    // per row.
    Aba.Bloco = BlocoExportacao(std::move(Titulo), UF, {}, {}, Momento);
    Aba.Colunas = {{"Referência", TTipoColuna::Mes, 0},
                   {"Desonerado", TTipoColuna::Dinheiro, 2},
                   {"Não desonerado", TTipoColuna::Dinheiro, 2}};
    // The Tem flags decide between a number and an empty cell, so a month priced in only one
    // regime keeps its row and a price of zero is still written as zero.
    for (const THistoricoPreco& P : Pontos)
        Aba.Linhas.push_back({P.Data.empty() ? TCelula{} : Texto(ReferenciaDe(P.Data)),
                              P.TemDesonerado ? TCelula::DeNumero(P.PrecoDesonerado) : TCelula{},
                              P.TemNaoDesonerado ? TCelula::DeNumero(P.PrecoNaoDesonerado) : TCelula{}});
    return Aba;
}

TAba AbaInsumo(const TJson& Resposta, const std::string& Regime, const TDataHora& Momento) {
    const TJson* Dados = MembroArrayJSON(Resposta, "dados");
    static const TJson Vazio = TJson::object();
    // Only the first element of "dados" is exported. Vazio stands in when there is none, so the
    // reads below follow the same path without a separate branch.
    const TJson& Insumo = (Dados != nullptr && !Dados->empty()) ? Dados->front() : Vazio;
    TAba Aba;
    Aba.Nome = "Insumo";
    Aba.Bloco = BlocoExportacao(
        "Insumo " + LerTextoJSON(Insumo, "codigo") + " - " + LerTextoJSON(Insumo, "nome"),
        LerTextoJSON(Resposta, "estado"), Regime, LerTextoJSON(Insumo, "data_referencia"), Momento);
    Aba.Colunas = {{"Código", TTipoColuna::Texto, 0},          {"Descrição", TTipoColuna::Texto, 0},
                   {"Unidade", TTipoColuna::Texto, 0},         {"Tipo", TTipoColuna::Texto, 0},
                   {"Desonerado", TTipoColuna::Dinheiro, 2},   {"Não desonerado", TTipoColuna::Dinheiro, 2},
                   {"Sem encargos", TTipoColuna::Dinheiro, 2}, {"Referência", TTipoColuna::Mes, 0}};
    // Without an insumo the sheet has no rows, but its heading, columns and fields are still
    // filled in. The three prices are exported whatever the Regime, which only labels the heading.
    if (Insumo.is_object() && !Insumo.empty())
        Aba.Linhas.push_back({Texto(LerTextoJSON(Insumo, "codigo")), Texto(LerTextoJSON(Insumo, "nome")),
                              Texto(LerTextoJSON(Insumo, "unidade")), Texto(LerTextoJSON(Insumo, "tipo")),
                              Numero(Insumo, "preco_desonerado"), Numero(Insumo, "preco_naodesonerado"),
                              Numero(Insumo, "preco_semencargos"), Mes(Insumo, "data_referencia")});
    Aba.Bloco.Campos = {
        Campo("Família", TTipoColuna::Texto, Texto(LerTextoJSON(Insumo, "familia"))),
        Campo("Representatividade", TTipoColuna::Texto, Texto(TextoRepresentatividade(Insumo))),
        Campo("Origem do preço", TTipoColuna::Texto, Texto(LerTextoJSON(Insumo, "origem_preco"))),
        Campo("Descrição detalhada", TTipoColuna::Texto, Texto(TextoDescricaoInsumo(Insumo)))};
    return Aba;
}

// The order must match the rows built in AbaComparacao: UF, state name, the prices in L.Precos,
// then the difference from the median.
std::vector<TColuna> ColunasComparacao() {
    const auto& Titulos = TitulosComparacao();
    return {{Titulos[0], TTipoColuna::Texto, 0},    {Titulos[1], TTipoColuna::Texto, 0},
            {Titulos[2], TTipoColuna::Dinheiro, 2}, {Titulos[3], TTipoColuna::Dinheiro, 2},
            {Titulos[4], TTipoColuna::Dinheiro, 2}, {Titulos[5], TTipoColuna::Percentual, 2}};
}

TAba AbaComparacao(const TComparacaoMostrada& C, const TDataHora& Momento) {
    // An out-of-range value such as -1 becomes position 0. This must come first, because Regime
    // later indexes L.Precos.
    const int Regime = C.Regime >= 0 && C.Regime < QuantidadeRegimes ? C.Regime : 0;
    TAba Aba;
    Aba.Nome = "Comparação entre estados";
    Aba.Bloco =
        BlocoExportacao(std::string(C.Item == TItemComparado::Insumo ? "Insumo " : "Composição ") + C.Codigo +
                            (C.Nome.empty() ? std::string() : " - " + C.Nome) + " nos estados",
                        C.Estado, RegimeDaPosicao(Regime), C.Referencia, Momento);
    // The summary covers all of C.Linhas, not just those listed in Ordem. Minimo and Maximo are
    // indexes into C.Linhas, used below to fetch the UF.
    const TResumoComparacao Resumo = ResumirComparacao(C.Linhas, Regime);
    if (Resumo.Tem) {
        // Números que a planilha soma e compara, com a UF na coluna ao lado; a amplitude como o que é: a
        // diferença do máximo ao mínimo, em reais e em percentual do mínimo.
        Aba.Bloco.Campos = {
            Campo("Mediana dos estados", TTipoColuna::Dinheiro, TCelula::DeNumero(Resumo.Mediana)),
            {"Mínimo", TTipoColuna::Dinheiro, 2, TCelula::DeNumero(Resumo.PrecoMinimo),
             C.Linhas[Resumo.Minimo].UF},
            {"Máximo", TTipoColuna::Dinheiro, 2, TCelula::DeNumero(Resumo.PrecoMaximo),
             C.Linhas[Resumo.Maximo].UF},
            Campo("Diferença do máximo ao mínimo", TTipoColuna::Dinheiro,
                  TCelula::DeNumero(Resumo.PrecoMaximo - Resumo.PrecoMinimo))};
        // The percentage divides by the minimum, so it is written only when the summary holds an
        // Amplitude. With 80 and 100 the difference is 20, which is 25% of the minimum.
        if (Resumo.Amplitude)
            Aba.Bloco.Campos.push_back(Campo(
                "Diferença em % do mínimo", TTipoColuna::Percentual,
                TCelula::DeNumero((Resumo.PrecoMaximo - Resumo.PrecoMinimo) / Resumo.PrecoMinimo * 100)));
    }
    Aba.Colunas = ColunasComparacao();
    const auto Med = MedianaDosEstados(C.Linhas, Regime);
    auto Valor = [](std::optional<double> V) { return V ? TCelula::DeNumero(*V) : TCelula{}; };
    // Ordem sets the row order, and indexes beyond the list are skipped. A state left out of Ordem
    // gets no row but still counts towards the median.
    for (const std::size_t Indice : C.Ordem) {
        if (Indice >= C.Linhas.size())
            continue;
        const TLinhaComparacao& L = C.Linhas[Indice];
        std::vector<TCelula> Celulas = {Texto(L.UF), Texto(L.NomeEstado)};
        // A state that did not respond gets only three cells, with its message under the first
        // price column. Code reading these rows must not assume one cell per column.
        if (L.Respondeu) {
            for (const auto& Preco : L.Precos)
                Celulas.push_back(Valor(Preco));
            Celulas.push_back(Valor(DiferencaMediana(L.Precos[static_cast<std::size_t>(Regime)], Med)));
        } else {
            Celulas.push_back(Texto(TextoIndisponivel(L.Mensagem)));
        }
        Aba.Linhas.push_back(std::move(Celulas));
    }
    return Aba;
}

// Text is returned as it is for any column, which lets the message of an unavailable state appear
// in a price column.
std::string TextoCelulaComparacao(std::size_t Coluna, const TCelula& Celula) {
    if (Celula.Genero == TCelula::TGenero::Texto)
        return Celula.Texto;
    const std::optional<double> Valor =
        Celula.Genero == TCelula::TGenero::Numero ? std::optional<double>(Celula.Numero) : std::nullopt;
    // The difference is tested first because it comes after the price columns and would otherwise
    // pass the test below and be formatted as a price.
    if (Coluna == static_cast<std::size_t>(TColunaComparacao::Diferenca))
        return TextoDiferenca(Valor);
    if (Coluna >= static_cast<std::size_t>(TColunaComparacao::Desonerado))
        return TextoPreco(Valor);
    return {};
}

// All or nothing: a failure or a cancellation stops the loop and clears the pages already fetched,
// so a partial catalogue is never returned. Consulta is a copy, so changing its page does not
// affect the caller.
TTodasPaginas ObterTodasPaginas(TTipoCatalogo Tipo, ConsultaPagina Consulta,
                                const std::string& DataReferencia, int32_t Limite,
                                const TConsultaRemota& ConsultaRemota,
                                const std::function<bool(int32_t Feitas, int32_t Total)>& AoAvancar) {
    TTodasPaginas R;
    const int32_t Total = Consulta.TotalPaginas;
    // A negative total would turn into a huge size when converted, so it is raised to zero before
    // reserving.
    R.Paginas.reserve(static_cast<std::size_t>(std::max<int32_t>(Total, 0)));
    for (int32_t P = 1; P <= Total; ++P) {
        // Called before each page with the number already done: for three pages it receives 0, 1
        // and 2, and then 3 after the loop. An empty AoAvancar means no progress reports and no
        // way to cancel.
        if (AoAvancar && !AoAvancar(P - 1, Total)) {
            R.Fim = TFimBusca::Cancelada;
            R.Paginas.clear();
            return R;
        }
        Consulta.Pagina = P;
        TResultadoPagina Pagina;
        // A mesma política da paginação, sem forçar o serviço: a página guardada vale.
        if (!ObterPagina(Tipo, Consulta, DataReferencia, Limite, false, ConsultaRemota, Pagina)) {
            R.Fim = TFimBusca::Falhou;
            R.Mensagem = std::move(Pagina.Mensagem);
            R.Paginas.clear();
            return R;
        }
        R.Paginas.push_back(std::move(Pagina.Resposta));
    }
    // O cancelamento pedido durante a última página só chega aqui: vale como nos outros momentos.
    if (AoAvancar && !AoAvancar(Total, Total)) {
        R.Fim = TFimBusca::Cancelada;
        R.Paginas.clear();
    }
    return R;
}

// The position of each filter is the Filtro value that FormatoDoArquivo receives, so this order
// must match its Extensoes table.
const std::vector<std::string>& FiltrosExportacao() {
    static const std::vector<std::string> Filtros = {
        "Planilha do Excel (*.xlsx)", "CSV separado por ponto e vírgula (*.csv)", "PDF (*.pdf)"};
    return Filtros;
}

// A known extension in the path wins over the filter and leaves Caminho unchanged; otherwise the
// extension of the chosen filter is appended to it.
TFormatoExportacao FormatoDoArquivo(std::string& Caminho, int Filtro) {
    static const std::pair<const char*, TFormatoExportacao> Extensoes[] = {
        {".xlsx", TFormatoExportacao::Xlsx},
        {".csv", TFormatoExportacao::Csv},
        {".pdf", TFormatoExportacao::Pdf}};
    // Searching for separators as well as the dot keeps a dot in a folder name from counting as an
    // extension: in "v1.2/lista" the last match is the slash.
    const std::size_t Ponto = Caminho.find_last_of("./\\");
    if (Ponto != std::string::npos && Caminho[Ponto] == '.') {
        const std::string Extensao = MinusculasAscii(std::string_view(Caminho).substr(Ponto));
        for (const auto& [Texto, Formato] : Extensoes)
            if (Extensao == Texto)
                return Formato;
    }
    // An unknown extension is kept, not replaced: "lista.xls" with filter 1 becomes
    // "lista.xls.csv". The cast requires TFormatoExportacao, Extensoes and the filters to share
    // one order; a filter out of range means Xlsx.
    const auto Formato =
        (Filtro >= 0 && Filtro < 3) ? static_cast<TFormatoExportacao>(Filtro) : TFormatoExportacao::Xlsx;
    Caminho += Extensoes[static_cast<int>(Formato)].first;
    return Formato;
}

// The kind of cell is checked before the column type, so a message placed in a money column prints
// as text and an empty cell prints nothing.
std::string TextoImpressoCelula(const TColuna& Coluna, const TCelula& Celula) {
    if (Celula.Genero == TCelula::TGenero::Vazia)
        return {};
    if (Celula.Genero == TCelula::TGenero::Texto)
        return Coluna.Tipo == TTipoColuna::Mes ? FormatarReferencia(Celula.Texto) : Celula.Texto;
    switch (Coluna.Tipo) {
    case TTipoColuna::Dinheiro:
        return "R$ " + FormatarNumero(Celula.Numero, 2, ".", ",");
    case TTipoColuna::Percentual:
        // Percentages are written without a thousands separator, unlike money and coefficients.
        // The clamp keeps the decimal places between 0 and 15.
        return FormatarNumero(Celula.Numero, std::clamp(Coluna.Casas, 0, 15), "", ",") + "%";
    default:
        return FormatarNumero(Celula.Numero, std::clamp(Coluna.Casas, 0, 15), ".", ",");
    }
}

// Each run of other bytes becomes one hyphen, and none is added at the start. "Composição 123"
// gives "Composi-o-123", since the four bytes of "çã" collapse together. Hyphens already in the
// name are kept, so "A - B" gives "A--B".
std::string NomeArquivoSeguro(const std::string& Base) {
    std::string Nome;
    for (const char C : Base) {
        const bool Valido = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
                            C == '-' || C == '_';
        if (Valido)
            Nome += C;
        else if (!Nome.empty() && Nome.back() != '-')
            Nome += '-';
    }
    // Trailing hyphens go, including those from the original name. If nothing is left, the fixed
    // name below ensures that the result is never empty.
    while (!Nome.empty() && Nome.back() == '-')
        Nome.pop_back();
    return Nome.empty() ? "exportacao" : Nome;
}

std::string PastaExportacaoLembrada() {
    try {
        return TArquivoIni::Abrir(CaminhoDeUtf8(ArquivoConfiguracoes()))
            .LerTexto(SecaoExportacao, ChavePasta, {});
    } catch (const std::exception&) {
        // Preferências ilegíveis: o diálogo abre na pasta padrão.
        return {};
    }
}

// Unlike PastaExportacaoLembrada, nothing is caught here: an exception while opening or saving the
// preferences reaches the caller.
void LembrarPastaExportacao(const std::string& Pasta) {
    const auto Caminho = CaminhoDeUtf8(ArquivoConfiguracoes());
    TArquivoIni Ini = TArquivoIni::Abrir(Caminho);
    // When the folder has not changed, the function returns before Salvar and the file is not
    // rewritten.
    if (Ini.Ler(SecaoExportacao, ChavePasta) == Pasta)
        return;
    Ini.Gravar(SecaoExportacao, ChavePasta, Pasta);
    Ini.Salvar(Caminho);
}
