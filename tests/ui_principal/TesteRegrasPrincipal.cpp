// Regras da janela principal sem widget: chave do cache, colunas, paginação, largura e cores.
#include "regras/uRegrasNavegacao.h"
#include "regras/uRegrasPrincipal.h"

#include <QTest>

// Lets QVariant carry the enumeration, which addColumn and QFETCH depend on. It has to stay at
// global scope and before the first use.
Q_DECLARE_METATYPE(TTipoCatalogo)

namespace {

// Converts UTF-8 strings to a QStringList, so that accents compare correctly and QCOMPARE can
// report which item differs.
QStringList Lista(const std::vector<std::string>& Textos) {
    QStringList L;
    for (const auto& T : Textos)
        L << QString::fromStdString(T);
    return L;
}

// Mixes the forms a value may take: code as a number, prices as a number, as text and as null,
// percentages as text with a comma and as a number. The percentage without charges is left out on
// purpose.
TJson LinhaComposicao() {
    return TJson::parse(R"({"codigo":370,"descricao":"Alvenaria de vedação","unidade":"M2","grupo":"Paredes",
        "preco_desonerado":1234.5,"preco_naodesonerado":"99.994","preco_semencargos":null,
        "percentual_mao_obra_desonerado":"45,10","percentual_mao_obra_naodesonerado":47.25,
        "data_referencia":"2024-03-01"})");
}

} // namespace

// Tests plain functions that take data and return data, with no window or server. Most cases come
// in pairs: the _data slot fills a table and the slot of the same name runs once per row.
class TesteRegrasPrincipal : public QObject {
    Q_OBJECT
private slots:
    void chaveCache() {
        ConsultaPagina Q;
        Q.Texto = "cimento";
        Q.UF = "SP";
        Q.Pagina = 2;
        // The parts are, in order, search text, state, reference month, results per page and page,
        // separated by "|".
        QCOMPARE(ChaveCache(Q, "2024-03-01", 20), std::string("cimento|SP|2024-03-01|20|2"));
        Q.Texto.clear();
        Q.Pagina = 1;
        // An empty text keeps its separator, so the key starts with "|" and the other parts stay
        // in their places.
        QCOMPARE(ChaveCache(Q, "2024-03-01", 20), std::string("|SP|2024-03-01|20|1"));
        // Sem referência escolhida a parte fica vazia; o regime nunca entra na chave.
        Q.Regime = "DESONERADO";
        // Q.Regime is set just before this check, and the key does not change with it. One stored
        // page therefore serves the three regimes, since its rows carry all the prices.
        QCOMPARE(ChaveCache(Q, "", 100), std::string("|SP||100|1"));
        // The key itself does not say which catalogue it belongs to. An input search and a
        // composition search with the same text would share a key, so this type name tells them
        // apart.
        QCOMPARE(TipoCache(TTipoCatalogo::Insumos), std::string("INSUMO"));
        QCOMPARE(TipoCache(TTipoCatalogo::Composicoes), std::string("COMPOSICAO"));
    }

    void colunas() {
        // The position of a title is the column index used by the other rules: the price is 4 in
        // both catalogues, but the reference is 5 for inputs and 6 for compositions, which have
        // the labour column in between.
        QCOMPARE(Lista(TitulosColunas(TTipoCatalogo::Insumos)),
                 QStringList({"Código", "Descrição", "Unidade", "Tipo", "Preço unitário", "Referência"}));
        QCOMPARE(Lista(TitulosColunas(TTipoCatalogo::Composicoes)),
                 QStringList({"Código", "Descrição", "Unidade", "Grupo", "Preço unitário", "M.O. (%)",
                              "Referência"}));
        // There is one width per title, six for inputs and seven for compositions. Index 1, the
        // description, is the one LarguraDescricao recalculates.
        QCOMPARE(LargurasColunas(TTipoCatalogo::Insumos), std::vector<int>({85, 380, 75, 90, 125, 110}));
        QCOMPARE(LargurasColunas(TTipoCatalogo::Composicoes),
                 std::vector<int>({85, 380, 75, 100, 125, 90, 110}));
    }

    void textosLinha_data() {
        QTest::addColumn<TTipoCatalogo>("Tipo");
        QTest::addColumn<QString>("Linha");
        QTest::addColumn<QString>("Regime");
        QTest::addColumn<QStringList>("Esperado");
        // The same row is used for three regimes, so the only text that changes between them is
        // the price.
        const QString Insumo =
            R"({"codigo":"00370","nome":"Cimento Portland","unidade":"KG","tipo":"Material",
            "preco_desonerado":0.5,"preco_naodesonerado":1234.5,"preco_semencargos":"7",
            "data_referencia":"2024-03-01"})";
        // 0.5 becomes "R$ 0,50", with two decimals and a comma, and the first day of a month
        // becomes the month name and year.
        QTest::newRow("insumo desonerado")
            << TTipoCatalogo::Insumos << Insumo << "DESONERADO"
            << QStringList({"00370", "Cimento Portland", "KG", "Material", "R$ 0,50", "Março/2024"});
        QTest::newRow("insumo não desonerado")
            << TTipoCatalogo::Insumos << Insumo << "NAO_DESONERADO"
            << QStringList({"00370", "Cimento Portland", "KG", "Material", "R$ 1.234,50", "Março/2024"});
        // A price that comes as the text "7" is formatted like a number.
        QTest::newRow("insumo sem encargos, preço em texto")
            << TTipoCatalogo::Insumos << Insumo << "SEM_ENCARGOS"
            << QStringList({"00370", "Cimento Portland", "KG", "Material", "R$ 7,00", "Março/2024"});
        // Missing texts become empty, but a missing price becomes "-". The date is not the first
        // day of a month, so it is shown as it came.
        QTest::newRow("insumo com membros ausentes e data fora do padrão")
            << TTipoCatalogo::Insumos << R"({"codigo":12,"data_referencia":"2024-03-15"})"
            << "DESONERADO" << QStringList({"12", "", "", "", "-", "2024-03-15"});
        // The table column holds text, so the row is dumped here and parsed again in textosLinha.
        const QString Composicao = QString::fromStdString(LinhaComposicao().dump());
        // The percentage came as the text "45,10" and is shown unchanged, comma included.
        QTest::newRow("composição desonerado") << TTipoCatalogo::Composicoes << Composicao << "DESONERADO"
                                               << QStringList({"370", "Alvenaria de vedação", "M2", "Paredes",
                                                               "R$ 1.234,50", "45,10", "Março/2024"});
        // The text "99.994" is read as a number and rounded to 99,99. The percentage is the number
        // 47.25 and keeps its point, since percentages do not go through the price formatting.
        QTest::newRow("composição não desonerado")
            << TTipoCatalogo::Composicoes << Composicao << "NAO_DESONERADO"
            << QStringList(
                   {"370", "Alvenaria de vedação", "M2", "Paredes", "R$ 99,99", "47.25", "Março/2024"});
        // A null price and an absent percentage both give "-", so the user sees no difference
        // between them.
        QTest::newRow("composição sem encargos: preço nulo e M.O. sem campo")
            << TTipoCatalogo::Composicoes << Composicao << "SEM_ENCARGOS"
            << QStringList({"370", "Alvenaria de vedação", "M2", "Paredes", "-", "-", "Março/2024"});
        // The blank row still has one text per column, seven here and six for inputs, so code that
        // fills the grid by index stays within range. Even the price is empty, not "-".
        QTest::newRow("elemento que não é objeto dá linha em branco")
            << TTipoCatalogo::Composicoes << "\"370\""
            << "DESONERADO" << QStringList(7, QString());
        QTest::newRow("nulo em insumos também") << TTipoCatalogo::Insumos << "null"
                                                << "DESONERADO" << QStringList(6, QString());
    }
    void textosLinha() {
        QFETCH(TTipoCatalogo, Tipo);
        QFETCH(QString, Linha);
        QFETCH(QString, Regime);
        QFETCH(QStringList, Esperado);
        QCOMPARE(Lista(TextosLinha(Tipo, TJson::parse(Linha.toStdString()), Regime.toStdString())), Esperado);
    }

    void precoSemLinha() {
        // Null and an array are not rows, so the price is an empty string and no exception is
        // raised.
        QCOMPARE(PrecoDoRegime(TJson(), "DESONERADO"), std::string());
        QCOMPARE(PrecoDoRegime(TJson::array(), "DESONERADO"), std::string());
    }

    void totaisResposta_data() {
        QTest::addColumn<QString>("Resposta");
        QTest::addColumn<int>("Pagina");
        QTest::addColumn<int>("TotalPaginas");
        QTest::addColumn<int>("TotalResultados");
        // A consulta pediu a página 4 com totais anteriores 9 e 99.
        QTest::newRow("inteiros") << R"({"pagina":3,"total_paginas":3,"total_resultados":55})" << 3 << 3
                                  << 55;
        // Missing members are not treated alike: the page stays at the 4 that was requested, while
        // the totals drop to 0 and do not keep the earlier 9 and 99.
        QTest::newRow("ausentes") << "{}" << 4 << 0 << 0;
        // Text, a fraction and null all count as absent, even "2", which could be read as a
        // number.
        QTest::newRow("não inteiros")
            << R"({"pagina":"2","total_paginas":2.5,"total_resultados":null})" << 4 << 0 << 0;
        // 4294967296 is 2 to the power of 32 and would be cut to 0 in an int, so it is refused and
        // page 4 stays. 2147483647 is the largest int and is accepted.
        QTest::newRow("fora de 32 bits") << R"({"pagina":4294967296,"total_paginas":-4294967296,
            "total_resultados":2147483647})"
                                         << 4 << 0 << 2147483647;
    }
    void totaisResposta() {
        QFETCH(QString, Resposta);
        ConsultaPagina Q;
        // These earlier values differ from the expected results, so a field left untouched by
        // mistake shows up in the comparison.
        Q.Pagina = 4;
        Q.TotalPaginas = 9;
        Q.TotalResultados = 99;
        LerTotaisResposta(TJson::parse(Resposta.toStdString()), Q);
        QTEST(Q.Pagina, "Pagina");
        QTEST(Q.TotalPaginas, "TotalPaginas");
        QTEST(Q.TotalResultados, "TotalResultados");
    }

    void paginacao_data() {
        QTest::addColumn<int>("Pagina");
        QTest::addColumn<int>("TotalPaginas");
        QTest::addColumn<int>("TotalResultados");
        QTest::addColumn<QStringList>("Paginas");
        QTest::addColumn<int>("Selecionada");
        QTest::addColumn<bool>("Lista");
        QTest::addColumn<QString>("Rotulo");
        QTest::addColumn<bool>("Anterior");
        QTest::addColumn<bool>("Proxima");
        // The selected index is the page minus one, so page 3 is index 2. Next is off because 3 is
        // not below 3.
        QTest::newRow("última de três") << 3 << 3 << 55 << QStringList({"1", "2", "3"}) << 2 << true
                                        << "Página 3 de 3 | 55 resultados" << true << false;
        QTest::newRow("primeira de três") << 1 << 3 << 55 << QStringList({"1", "2", "3"}) << 0 << true
                                          << "Página 1 de 3 | 55 resultados" << false << true;
        QTest::newRow("meio") << 2 << 15 << 291
                              << QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
                                              "13", "14", "15"})
                              << 1 << true << "Página 2 de 15 | 291 resultados" << true << true;
        // With zero pages the list is empty and disabled, and -1 means no selection.
        QTest::newRow("nenhum resultado")
            << 1 << 0 << 0 << QStringList() << -1 << false << "Nenhum resultado encontrado" << false << false;
        // The label depends on the number of results and the list on the number of pages, so one
        // page with no results has an enabled list and still says that nothing was found.
        QTest::newRow("uma página e nenhum resultado") << 1 << 1 << 0 << QStringList({"1"}) << 0 << true
                                                       << "Nenhum resultado encontrado" << false << false;
        // Page 5 is not in a list of three, so nothing is selected. Previous stays on because 5 is
        // above 1, which gives the user a way back.
        QTest::newRow("página além do total") << 5 << 3 << 55 << QStringList({"1", "2", "3"}) << -1 << true
                                              << "Página 5 de 3 | 55 resultados" << true << false;
    }
    void paginacao() {
        QFETCH(int, Pagina);
        QFETCH(int, TotalPaginas);
        QFETCH(int, TotalResultados);
        ConsultaPagina Q;
        Q.Pagina = Pagina;
        Q.TotalPaginas = TotalPaginas;
        Q.TotalResultados = TotalResultados;
        const TEstadoPaginacao E = CalcularPaginacao(Q);
        QTEST(Lista(E.Paginas), "Paginas");
        QTEST(E.Selecionada, "Selecionada");
        QTEST(E.ListaHabilitada, "Lista");
        QTEST(QString::fromStdString(E.Rotulo), "Rotulo");
        QTEST(E.AnteriorHabilitado, "Anterior");
        QTEST(E.ProximaHabilitado, "Proxima");
    }

    // Totais acima do maior aceito (até o maior int32): a lista para no limite, sem uma string por página;
    // rótulo e botões continuam com os números da resposta.
    void paginacaoLimitada_data() {
        QTest::addColumn<int>("Pagina");
        QTest::addColumn<int>("TotalPaginas");
        QTest::addColumn<int>("Listadas");
        QTest::addColumn<int>("Selecionada");
        QTest::addColumn<QString>("Rotulo");
        QTest::addColumn<bool>("Proxima");
        // The labels expected below are written for a limit of 100000, so changing
        // MaximoTotalPaginas means updating these texts as well.
        const int Maximo = static_cast<int>(MaximoTotalPaginas);
        // The last page that still has an entry in the list: page 100000 is index 99999.
        QTest::newRow("no limite") << Maximo << Maximo << Maximo << Maximo - 1
                                   << "Página 100000 de 100000 | 7 resultados" << false;
        // One page too many: the list stops at 100000 entries, but the label shows 100001.
        QTest::newRow("um acima do limite")
            << 1 << Maximo + 1 << Maximo << 0 << "Página 1 de 100001 | 7 resultados" << true;
        QTest::newRow("maior int32") << 2 << 2147483647 << Maximo << 1
                                     << "Página 2 de 2147483647 | 7 resultados" << true;
        // Page 100001 has no entry in the list, so the selection is -1, yet next stays on because
        // the page is still below the total.
        QTest::newRow("página fora da lista") << Maximo + 1 << 2147483647 << Maximo << -1
                                              << "Página 100001 de 2147483647 | 7 resultados" << true;
        // Written as a subtraction because 2147483648 does not fit in an int, so the lowest value
        // cannot be typed directly as one. A negative total gives an empty, disabled list, and the
        // label repeats the number.
        QTest::newRow("total negativo")
            << 1 << -2147483647 - 1 << 0 << -1 << "Página 1 de -2147483648 | 7 resultados" << false;
    }
    void paginacaoLimitada() {
        QFETCH(int, Pagina);
        QFETCH(int, TotalPaginas);
        QFETCH(int, Listadas);
        ConsultaPagina Q;
        Q.Pagina = Pagina;
        Q.TotalPaginas = TotalPaginas;
        Q.TotalResultados = 7;
        const TEstadoPaginacao E = CalcularPaginacao(Q);
        // Checks the size and the two ends, which avoids building a second list of 100000 strings
        // for comparison.
        QCOMPARE(static_cast<int>(E.Paginas.size()), Listadas);
        // front() and back() are undefined on an empty vector, which is what the negative total
        // produces.
        if (Listadas > 0) {
            QCOMPARE(E.Paginas.front(), std::string("1"));
            QCOMPARE(E.Paginas.back(), std::to_string(Listadas));
        }
        QTEST(E.Selecionada, "Selecionada");
        QCOMPARE(E.ListaHabilitada, TotalPaginas >= 1);
        QTEST(QString::fromStdString(E.Rotulo), "Rotulo");
        QTEST(E.ProximaHabilitado, "Proxima");
    }

    void larguraDescricao_data() {
        QTest::addColumn<int>("LarguraUtil");
        QTest::addColumn<bool>("Composicoes");
        QTest::addColumn<int>("Esperada");
        // Insumos: 85+75+90+125+110 = 485; composições: 85+75+100+125+90+110 = 585.
        QTest::newRow("insumos larga") << 1200 << false << 1200 - 485 - 24;
        QTest::newRow("composições larga") << 1200 << true << 1200 - 585 - 24;
        // A width of 759 leaves exactly 250, the point where the calculated value and the minimum
        // meet.
        QTest::newRow("exatamente 250") << 485 + 24 + 250 << false << 250;
        // 600 - 485 - 24 would leave 91, so the minimum of 250 applies.
        QTest::newRow("estreita fica em 250") << 600 << false << 250;
        // With no width the sum is negative, -609, and the minimum still applies.
        QTest::newRow("sem largura") << 0 << true << 250;
    }
    void larguraDescricao() {
        QFETCH(int, LarguraUtil);
        QFETCH(bool, Composicoes);
        auto Larguras = LargurasColunas(Composicoes ? TTipoCatalogo::Composicoes : TTipoCatalogo::Insumos);
        // If this value were added to the others, the wide cases would fall to 250 and fail.
        Larguras[1] = 9999; // a própria descrição não entra na soma
        QTEST(LarguraDescricao(LarguraUtil, Larguras), "Esperada");
    }

    void aparenciaCelula_data() {
        QTest::addColumn<TTipoCatalogo>("Tipo");
        QTest::addColumn<int>("Coluna");
        QTest::addColumn<int>("Linha");
        QTest::addColumn<bool>("Selecionada");
        QTest::addColumn<bool>("Alterar");
        QTest::addColumn<QColor>("Fundo");
        QTest::addColumn<QColor>("Texto");
        QTest::addColumn<bool>("Negrito");
        // Odd rows use Branco and even rows use Par; row 0 is the titles, so the data starts on a
        // white row.
        const QColor Branco(255, 255, 255), Par(251, 249, 247), Comum(51, 51, 51);
        // Row 0 is recognised before the selection, so the titles keep their own colours and bold
        // even when selected.
        QTest::newRow("títulos, mesmo selecionados") << TTipoCatalogo::Insumos << 4 << 0 << true << true
                                                     << QColor(243, 238, 233) << QColor(85, 68, 51) << true;
        // Alterar is false here, so the colours and the bold in this row are placeholders that the
        // test does not compare.
        QTest::newRow("selecionada fica com o padrão") << TTipoCatalogo::Insumos << 1 << 3 << true << false
                                                       << QColor(0, 0, 0) << QColor(0, 0, 0) << false;
        QTest::newRow("linha ímpar") << TTipoCatalogo::Insumos << 1 << 1 << false << true << Branco << Comum
                                     << false;
        QTest::newRow("linha par") << TTipoCatalogo::Composicoes << 0 << 2 << false << true << Par << Comum
                                   << false;
        // The price is column 4 in both catalogues and the only data column shown in bold; the
        // background still follows the parity of the row.
        QTest::newRow("preço") << TTipoCatalogo::Composicoes << 4 << 2 << false << true << Par
                               << QColor(69, 95, 48) << true;
        QTest::newRow("referência dos insumos")
            << TTipoCatalogo::Insumos << 5 << 1 << false << true << Branco << QColor(119, 119, 119) << false;
        // Paired with the row above: the same column 5 is the grey reference for inputs and an
        // ordinary cell for compositions, so the rule needs the catalogue type as well as the
        // index.
        QTest::newRow("coluna 5 das composições é M.O.")
            << TTipoCatalogo::Composicoes << 5 << 1 << false << true << Branco << Comum << false;
        QTest::newRow("referência das composições")
            << TTipoCatalogo::Composicoes << 6 << 4 << false << true << Par << QColor(119, 119, 119) << false;
    }
    void aparenciaCelula() {
        QFETCH(TTipoCatalogo, Tipo);
        QFETCH(int, Coluna);
        QFETCH(int, Linha);
        QFETCH(bool, Selecionada);
        const TAparenciaCelula A = AparenciaCelula(Tipo, Coluna, Linha, Selecionada);
        QTEST(A.Alterar, "Alterar");
        // When nothing is to be altered the cell keeps the default drawing, and the remaining
        // fields have no meaning to check.
        if (!A.Alterar)
            return;
        QTEST(QColor(A.Fundo.R, A.Fundo.G, A.Fundo.B), "Fundo");
        QTEST(QColor(A.Texto.R, A.Texto.G, A.Texto.B), "Texto");
        QTEST(A.Negrito, "Negrito");
    }
};

// Returns the qExec result, 0 when every case passes, so the caller can combine it with the other
// test classes.
int ExecutarTesteRegrasPrincipal(int argc, char** argv) {
    TesteRegrasPrincipal T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteRegrasPrincipal.moc"
