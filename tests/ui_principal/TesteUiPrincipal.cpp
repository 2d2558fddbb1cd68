// Fluxos da janela principal: início, filtros, pesquisa paginada com o cache real e o serviço roteirizado.
#include "Apoio.h"

#include "api/uApiCliente.h"
#include "cache/uCacheLocal.h"
#include "ui/comum/uSessaoExpirada.h"
#include "ui/principal/uPrincipal.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace {

TJson DuasLinhasInsumo() {
    return TJson::array(
        {LinhaInsumo("00370", "Cimento Portland CP II", 1234.5), LinhaInsumo("88316", "Servente", 20)});
}

// Same role for composições, with whole-number prices of 80 and 150. The regime test expects them
// as 1.080 and 1.150 under the second regime and 2.080 and 2.150 under the third, so both rows
// must follow the selected regime.
TJson DuasLinhasComposicao() {
    return TJson::array({LinhaComposicao("87471", "Alvenaria de vedação", 80),
                         LinhaComposicao("92873", "Lançamento de concreto", 150)});
}

// Pesquisa de insumos pelo botão, como o usuário faria.
void PesquisarInsumos(TfrmPrincipal& W, const QString& Texto) {
    // Setting the text alone sends nothing; the click does. The callers read the recorded requests
    // and the grid right after this returns, so they count on the whole query finishing inside the
    // click. A click on a disabled button is ignored by Qt.
    W.edPesquisa->setText(Texto);
    QTest::mouseClick(W.btnPesquisar, Qt::LeftButton);
}

void PesquisarComposicoes(TfrmPrincipal& W, const QString& Texto) {
    // Twin of the insumos helper for the other tab. The state must already be a real one: with
    // "BR" selected the click ends in a message and no request goes out.
    W.edPesquisaComposicao->setText(Texto);
    QTest::mouseClick(W.btnPesquisarComposicao, Qt::LeftButton);
}

} // namespace

// Qt Test runs each private slot as a case, except init, cleanup and the slots ending in _data,
// which feed rows to the slot of the same name. Cases share the scripted server, the session and
// the preferences path, so each one sets its preferences and answers before building the window.
// Q_OBJECT inside a .cpp is what makes the .moc include at the end necessary.
class TesteUiPrincipal : public QObject {
    Q_OBJECT

    TDialogosRoteirizados* D = nullptr;

private slots:
    // Qt Test calls init before every case and before every data row, so D is renewed each time
    // and the dialogs recorded by one row don't reach the next. The class only borrows the pointer
    // and never deletes it.
    void init() { D = PrepararCaso(); }
    void cleanup() { EncerrarCaso(); }

    // ---- Início ----

    void preferenciasPadraoNoInicio() {
        // The answer has to be scripted before the window exists, because the constructor itself
        // runs the first insumos query.
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasInsumo())));
        TfrmPrincipal W;
        QCOMPARE(W.windowTitle(), QStringLiteral("Tarvelindaro Consulta"));
        QCOMPARE(W.size(), QSize(1160, 720));
        QCOMPARE(W.minimumSize(), QSize(850, 550));
        QCOMPARE(W.lblEmailUsuario->text(), QStringLiteral("ana@exemplo.com.br"));
        QCOMPARE(W.lblStatusConexao->text(), QStringLiteral("Sessão autenticada"));
        QCOMPARE(W.lblVersao->text(), QStringLiteral("Tarvelindaro Consulta"));
        QCOMPARE(W.cbEstado->currentText(), QStringLiteral("BR - Brasil (Média nacional)"));
        // 26 states plus the Federal District make 27 entries, and the national average "BR" at
        // the top makes 28.
        QCOMPARE(W.cbEstado->count(), 28);
        QCOMPARE(W.cbRegime->currentIndex(), 0);
        QCOMPARE(W.cbBasededados->currentText(), QStringLiteral("SINAPI"));
        QCOMPARE(W.cbReferencia->currentText(), QStringLiteral("Março/2024"));
        QCOMPARE(W.pgPrincipal->currentWidget(), W.tabInsumos);

        // Carga automática: só insumos, página 1, texto vazio, UF "BR".
        const auto Pedidos = Corpos(CaminhoInsumos);
        QCOMPARE(Pedidos.size(), std::size_t(1));
        // The default "?" tells a missing field from an empty one: this passes only if "nome" was
        // really sent as an empty string. The same trick is used for the other fields, and
        // "detail" defaults to true so that its absence would fail the check for false.
        QCOMPARE(Pedidos[0].value("nome", "?"), std::string());
        QCOMPARE(Pedidos[0].value("estado", "?"), std::string("BR"));
        QCOMPARE(Pedidos[0].value("pagina", 0), 1);
        QCOMPARE(Pedidos[0].value("limite", 0), 20);
        QCOMPARE(Pedidos[0].value("regime", "?"), std::string("TODOS"));
        QCOMPARE(Pedidos[0].value("detail", true), false);
        QCOMPARE(Pedidos[0].value("data_ref", "?"), std::string("2024-03-01"));
        // The national average doesn't exist for composições, so with "BR" selected the automatic
        // load leaves that tab alone and its label asks for a state instead.
        QVERIFY(Servidor().RequisicoesPara(CaminhoComposicoes).empty());
        QCOMPARE(W.grdInsumos->rowCount(), 2);
        QVERIFY(W.ConsultaInsumos().Definida);
        QVERIFY(!W.ConsultaComposicoes().Definida);
        QCOMPARE(W.lblPaginacaoComposicoes->text(),
                 QStringLiteral("Selecione um estado para consultar composições."));
        QVERIFY(D->Textos().isEmpty());
    }

    void cargaInicialDesligada() {
        // Every preference here differs from the defaults, so each check on the window proves that
        // the value was read from the file and not left over from the initial state.
        TConfiguracoes C = PreferenciasSemCarga("SP");
        C.AbaInicial = "COMPOSICOES";
        C.Regime = "SEM_ENCARGOS";
        C.Referencia = "2024-02-01"; // no início vale sempre o primeiro mês
        GravarPreferencias(C);
        // An e-mail made only of blanks counts as no e-mail: the header then shows "Sessão
        // autenticada" instead of an invisible label.
        Sessao.Email = " \t";
        TfrmPrincipal W;
        QVERIFY(Servidor().RequisicoesPara(CaminhoInsumos).empty());
        QVERIFY(Servidor().RequisicoesPara(CaminhoComposicoes).empty());
        QCOMPARE(W.grdInsumos->rowCount(), 0);
        QCOMPARE(W.grdComposicoes->rowCount(), 0);
        QCOMPARE(W.lblPaginacao->text(), QStringLiteral("Nenhum resultado"));
        QCOMPARE(W.lblPaginacaoComposicoes->text(),
                 QStringLiteral("Consulta não realizada automaticamente."));
        QCOMPARE(W.lblEmailUsuario->text(), QStringLiteral("Sessão autenticada"));
        QCOMPARE(W.cbEstado->currentText(), QStringLiteral("SP - São Paulo"));
        QCOMPARE(W.cbRegime->currentIndex(), 2);
        QCOMPARE(W.cbReferencia->currentIndex(), 0);
        QCOMPARE(W.DataReferenciaSelecionada(), std::string("2024-03-01"));
        QCOMPARE(W.pgPrincipal->currentWidget(), W.tabComposicoes);
        QVERIFY(!W.btnAnterior->isEnabled());
        QVERIFY(!W.btnProxima->isEnabled());
        QVERIFY(!W.btnAnteriorComposicoes->isEnabled());
        QVERIFY(!W.btnProximaComposicoes->isEnabled());
        // The state is copied into both queries at startup even though neither has run, so UF
        // being filled doesn't mean that a query is defined.
        QCOMPARE(W.ConsultaInsumos().UF, std::string("SP"));
        QCOMPARE(W.ConsultaComposicoes().UF, std::string("SP"));
    }

    void inicioComEstadoCarregaAsDuas() {
        // Only the state is changed, so automatic loading keeps its default, which is on. With a
        // real state selected, the constructor queries both kinds, and both answers must be ready.
        TConfiguracoes C;
        C.Estado = "SP";
        GravarPreferencias(C);
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasInsumo())));
        Responder(CaminhoComposicoes,
                  TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasComposicao())));
        TfrmPrincipal W;
        const auto Pedidos = Corpos(CaminhoComposicoes);
        QCOMPARE(Pedidos.size(), std::size_t(1));
        // An empty search is sent differently by the two kinds: insumos send "nome" as an empty
        // string, while composições leave out both "nome" and "codigo".
        QVERIFY(!Pedidos[0].contains("nome") && !Pedidos[0].contains("codigo"));
        QCOMPARE(Pedidos[0].value("estado", "?"), std::string("SP"));
        QCOMPARE(W.grdComposicoes->rowCount(), 2);
        QCOMPARE(W.lblPaginacaoComposicoes->text(), QStringLiteral("Página 1 de 1 | 2 resultados"));
    }

    void estadoDesconhecidoFicaBR() {
        // A state code that isn't in the list must not leave the combo box without a selection; it
        // falls back to position 0, and EstadoSelecionado then gives "BR".
        GravarPreferencias(PreferenciasSemCarga("XX"));
        TfrmPrincipal W;
        QCOMPARE(W.cbEstado->currentIndex(), 0);
        QCOMPARE(W.EstadoSelecionado(), std::string("BR"));
    }

    void referencias_data() {
        // Each column name here must match the name used later by QFETCH or QTEST, and the stream
        // order in the rows must follow the order in which the columns are declared.
        QTest::addColumn<int>("Status");
        QTest::addColumn<QString>("Corpo");
        QTest::addColumn<QStringList>("Entradas");
        QTest::addColumn<QStringList>("Mensagens");
        QTest::addColumn<QString>("StatusConexao");
        // Five elements go in and two come out: 2024-02-15 isn't the first day of a month, 7 isn't
        // text and the object isn't either. The bad ones are dropped in silence, with no message
        // and no change to the status.
        QTest::newRow("data fora do dia 1 é pulada")
            << 200 << R"({"success":true,"referencias":["2024-03-01","2024-02-15","2024-02-01",7,{"a":1}]})"
            << QStringList({"Março/2024", "Fevereiro/2024"}) << QStringList() << "Sessão autenticada";
        // An empty list is a valid answer, so the user gets a message but the footer still says
        // that the session is authenticated. Only a failed request, as in the next row, changes
        // the footer.
        QTest::newRow("lista vazia") << 200 << R"({"success":true,"referencias":[]})" << QStringList()
                                     << QStringList({"Nenhuma referência válida foi encontrada."})
                                     << "Sessão autenticada";
        QTest::newRow("falha do serviço")
            << 500 << R"({"message":"Banco de dados indisponível"})" << QStringList()
            << QStringList({"Banco de dados indisponível"}) << "Erro ao carregar referências";
    }
    void referencias() {
        QFETCH(int, Status);
        QFETCH(QString, Corpo);
        GravarPreferencias(PreferenciasSemCarga("SP"));
        // This replaces the answer for the list of months, which the window requests while it is
        // being built. The query answer comes later, because automatic loading is off.
        Responder(CaminhoReferencias, TRespostaRoteirizada::Json(Status, Corpo.toStdString()));
        TfrmPrincipal W;
        QStringList Entradas;
        for (int I = 0; I < W.cbReferencia->count(); ++I)
            Entradas << W.cbReferencia->itemText(I);
        QTEST(Entradas, "Entradas");
        // The internal list must have exactly as many entries as the combo box: the selected
        // position is what picks the date, so a skipped month has to be missing from both.
        QCOMPARE(W.Referencias().size(), std::size_t(Entradas.size()));
        QTEST(D->Textos(), "Mensagens");
        QTEST(W.lblStatusConexao->text(), "StatusConexao");
        // Sem referência escolhida a consulta vai sem data.
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasInsumo())));
        PesquisarInsumos(W, "cimento");
        // With an empty list the field is still sent, as an empty string; if it were left out, the
        // default "?" would make the comparison fail. Otherwise position 0 gives 2024-03-01.
        QCOMPARE(Corpos(CaminhoInsumos).at(0).value("data_ref", "?"),
                 Entradas.isEmpty() ? std::string() : std::string("2024-03-01"));
    }

    void logoAoLadoDoExecutavel() {
        GravarPreferencias(PreferenciasSemCarga());
        // The window looks for the image in the executable's folder, not in the current directory,
        // so the test touches the same path that the window reads.
        const QString Logo = QDir(QCoreApplication::applicationDirPath()).filePath("logo-tarvelindaro.png");
        QVERIFY2(QFile::exists(Logo), "o logotipo é copiado ao lado do executável dos testes");
        {
            // The inner scope destroys this window before the file is renamed, so the second
            // window is the one that starts without the image.
            TfrmPrincipal W;
            QVERIFY(!W.imgLogo->isHidden());
            QVERIFY(!W.imgLogo->pixmap().isNull());
        }
        const QString Guardado = Logo + ".guardado";
        // QFile::rename doesn't overwrite an existing target, so a leftover from an interrupted
        // run would make the next line fail.
        QFile::remove(Guardado);
        QVERIFY(QFile::rename(Logo, Guardado));
        // A failed QVERIFY returns from the function at once. The guard puts the image back on
        // that path too, so the other cases still find it.
        const auto Devolver = qScopeGuard([&] { QFile::rename(Guardado, Logo); });
        TfrmPrincipal W;
        QVERIFY(W.imgLogo->isHidden());
    }

    void cacheIndisponivel() {
        GravarPreferencias(PreferenciasSemCarga());
        // Um arquivo comum no lugar da pasta do cache impede abrir o banco.
        const QString PastaApp = QFileInfo(QString::fromStdString(ArquivoConfiguracoes())).absolutePath();
        // Opening for writing creates an empty file under the name that the cache folder needs. A
        // folder can't be created where a file already exists, so opening the database fails.
        QFile Bloqueio(QDir(PastaApp).filePath("TarvelindaroConsulta"));
        QVERIFY(Bloqueio.open(QIODevice::WriteOnly));
        Bloqueio.close();
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasInsumo())));
        TfrmPrincipal W;
        QVERIFY(!W.CacheDisponivel());
        QCOMPARE(W.lblStatusConexao->text(), QStringLiteral("Cache local indisponível"));
        PesquisarInsumos(W, "cimento");
        // The repeated search is the point: with a working cache the second one would send
        // nothing, and here both must reach the service. The window stays usable, only without the
        // saving of requests.
        PesquisarInsumos(W, "cimento");
        QCOMPARE(Servidor().RequisicoesPara(CaminhoInsumos).size(), std::size_t(2));
        QCOMPARE(W.lblCacheInsumos->text(), QStringLiteral("Origem: API (consulta online)"));
        QCOMPARE(W.grdInsumos->rowCount(), 2);
        // Depois de um acesso novo o rodapé volta ao que a abertura deixou.
        emit AvisosSessao().Expirou();
        // The signals are emitted directly, without a real rejected request, because what is
        // tested is how the footer reacts. Renewing the session must restore "Cache local
        // indisponível" and not the usual "Sessão autenticada", since the cache is still closed.
        QCOMPARE(W.lblStatusConexao->text(), QStringLiteral("Sessão expirada"));
        emit AvisosSessao().Renovada();
        QCOMPARE(W.lblStatusConexao->text(), QStringLiteral("Cache local indisponível"));
    }

    // Texto do serviço que parece marcação aparece na dica da célula cortada como veio, não interpretado.
    void dicaDaCelulaCortadaMostraAMarcacaoComoVeio() {
        GravarPreferencias(PreferenciasSemCarga());
        Responder(CaminhoInsumos,
                  TRespostaRoteirizada::Json(
                      200, Pagina(1, 1, 1, TJson::array({LinhaInsumo("00370", "<b>x</b> CIMENTO", 10)}))));
        TfrmPrincipal W;
        // The window must be on screen: the position of the cell and the tooltip both depend on a
        // real layout and a visible widget.
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        PesquisarInsumos(W, "cimento");
        QCOMPARE(W.grdInsumos->item(0, 1)->text(), QStringLiteral("<b>x</b> CIMENTO"));
        // At 30 pixels the text no longer fits in the cell, which is the condition for the tooltip
        // under test.
        W.grdInsumos->setColumnWidth(1, 30);
        QWidget* Area = W.grdInsumos->viewport();
        const QPoint Ponto = W.grdInsumos->visualRect(W.grdInsumos->model()->index(0, 1)).center();
        // Sending the help event straight to the viewport avoids the hover delay. It carries the
        // point twice, in viewport coordinates to find the cell and in global coordinates to place
        // the tooltip.
        QHelpEvent Evento(QEvent::ToolTip, Ponto, Area->mapToGlobal(Ponto));
        QApplication::sendEvent(Area, &Evento);
        QVERIFY(Evento.isAccepted() && QToolTip::isVisible());
        // O que a dica desenha: o texto dela lido como a própria dica o lê (HTML só quando parece HTML).
        QTextDocument Desenhado;
        // The tooltip text is judged by what gets drawn, so either way of protecting it would
        // pass. If the raw text were handed over, Qt would take it for HTML and draw "x CIMENTO",
        // without the tags, and the comparison below would fail.
        if (Qt::mightBeRichText(QToolTip::text()))
            Desenhado.setHtml(QToolTip::text());
        else
            Desenhado.setPlainText(QToolTip::text());
        QCOMPARE(Desenhado.toPlainText(), QStringLiteral("<b>x</b> CIMENTO"));
        // The tooltip is global to the application, so it is closed here and doesn't stay visible
        // for the next case.
        QToolTip::hideText();
    }

    // Covers the worst start of the preferences: the window must open with defaults, say so once
    // as an error, and still let itself be closed.
    void preferenciasIlegiveisNaoDerrubamAJanela() {
        // Uma pasta no lugar do arquivo de preferências: ele existe e não se lê. A janela avisa, segue
        // com os padrões (carga de insumos do "BR" no início) e fecha sem pedir confirmação.
        QDir().mkpath(QString::fromStdString(ArquivoConfiguracoes()));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasInsumo())));
        {
            TfrmPrincipal W;
            QVERIFY(!D->Gravados.empty());
            // The first recorded dialog has to be the error about the preferences; the list is
            // checked for being non-empty just before, since indexing an empty one would be
            // undefined.
            QVERIFY(D->Gravados[0].TipoMensagem == TTipoMensagem::Erro);
            QCOMPARE(W.Config().Estado, std::string("BR"));
            QCOMPARE(W.grdInsumos->rowCount(), 2);
            bool PodeFechar = false;
            // The variable starts as false, so the check passes only if the handler sets it to
            // true. It is called directly to look at the decision without closing the window.
            W.FormCloseQuery(PodeFechar);
            QVERIFY(PodeFechar);
        }
        // The folder is removed after the window is gone, so that the preferences path is free
        // again to hold an ordinary file.
        QDir(QString::fromStdString(ArquivoConfiguracoes())).removeRecursively();
    }

    // ---- Pesquisa e cache ----

    void pesquisaDepoisMesmaDoCache() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        // The body is kept in a variable because it is compared again later with what the cache
        // stored.
        const std::string Resposta = Pagina(1, 1, 2, DuasLinhasInsumo());
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Resposta));
        TfrmPrincipal W;
        W.show();
        QCOMPARE(W.lblCacheInsumos->text(), QStringLiteral("Aguardando consulta"));
        // The blanks around the word must be trimmed before the request and before the cache key.
        // That is why the later search for "cimento" without blanks finds the same page.
        PesquisarInsumos(W, "  cimento ");

        const auto Pedidos = Corpos(CaminhoInsumos);
        QCOMPARE(Pedidos.size(), std::size_t(1));
        QCOMPARE(Pedidos[0].value("nome", "?"), std::string("cimento"));
        QCOMPARE(Pedidos[0].value("estado", "?"), std::string("SP"));
        QCOMPARE(Pedidos[0].value("regime", "?"), std::string("TODOS"));
        QCOMPARE(Pedidos[0].value("data_ref", "?"), std::string("2024-03-01"));
        QCOMPARE(W.lblCacheInsumos->text(), QStringLiteral("Origem: API (consulta online)"));
        QCOMPARE(W.grdInsumos->rowCount(), 2);
        // One full row fixes the column order and the formats: the date 2024-03-01 is shown as
        // "Março/2024" and the number 1234.5 as "R$ 1.234,50".
        QCOMPARE(TextosLinhaGrade(W.grdInsumos, 0), QStringList({"00370", "Cimento Portland CP II", "KG",
                                                                 "Material", "R$ 1.234,50", "Março/2024"}));
        QCOMPARE(W.lblPaginacao->text(), QStringLiteral("Página 1 de 1 | 2 resultados"));
        QCOMPARE(W.btnPesquisar->text(), QStringLiteral("Pesquisar"));
        QVERIFY(W.btnPesquisar->isEnabled());

        // O arquivo de cache guarda a resposta sob a chave dos parâmetros, sem o regime.
        std::string Guardada;
        // The key joins text, state, month, page size and page number with bars. The regime is
        // left out because one answer carries the prices of all regimes, so changing regime can
        // redraw from the same entry.
        QVERIFY(LerCache("INSUMO", "cimento|SP|2024-03-01|20|1", Guardada));
        // Comparing parsed JSON ignores spacing and key order, so the test asks for the same
        // content and not for the same bytes.
        QVERIFY(TJson::parse(Guardada) == TJson::parse(Resposta));

        // The log is cleared so that an empty list afterwards proves that the second search sent
        // nothing.
        Servidor().LimparRequisicoes();
        // Emptying the grid by hand makes the row check meaningful: the two rows can only be back
        // if the cached page was really drawn again.
        W.grdInsumos->setRowCount(0);
        PesquisarInsumos(W, "cimento");
        QVERIFY(Servidor().RequisicoesPara(CaminhoInsumos).empty());
        QCOMPARE(W.lblCacheInsumos->text(), QStringLiteral("Origem: cache local"));
        QCOMPARE(W.grdInsumos->rowCount(), 2);
        QCOMPARE(TextosColuna(W.grdInsumos, 0), QStringList({"00370", "88316"}));
        QVERIFY(D->Textos().isEmpty());
    }

    void mudancaRegimeRedesenhaDoCache_data() {
        QTest::addColumn<int>("Regime");
        QTest::addColumn<QStringList>("PrecosInsumos");
        QTest::addColumn<QStringList>("PrecosComposicoes");
        QTest::addColumn<QStringList>("MaoObra");
        // Each row of expected prices is the base price plus 1000 per regime step: 1234.5 gives
        // 2.234,50 here and 3.234,50 in the next row, and 20 gives 1.020 and 2.020. The labour
        // share goes from 41,50 to 43,25 and then to "-", when the regime has none to show.
        QTest::newRow("não desonerado")
            << 1 << QStringList({"R$ 2.234,50", "R$ 1.020,00"}) << QStringList({"R$ 1.080,00", "R$ 1.150,00"})
            << QStringList({"43,25", "43,25"});
        QTest::newRow("sem encargos")
            << 2 << QStringList({"R$ 3.234,50", "R$ 2.020,00"}) << QStringList({"R$ 2.080,00", "R$ 2.150,00"})
            << QStringList({"-", "-"});
    }
    void mudancaRegimeRedesenhaDoCache() {
        QFETCH(int, Regime);
        GravarPreferencias(PreferenciasSemCarga("SP"));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 3, 60, DuasLinhasInsumo())));
        Responder(CaminhoComposicoes,
                  TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasComposicao())));
        TfrmPrincipal W;
        // The answer says page 1 of 3, which is what enables the next-page button used below. This
        // load also saves page 1 under the empty search text, and the regime change will read it
        // from there.
        QTest::mouseClick(W.btnCarregarTodosInsumos, Qt::LeftButton);
        PesquisarComposicoes(W, "alvenaria");
        // Página 2 dos insumos, para ver a mudança de regime voltar à página 1.
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(2, 3, 60, DuasLinhasInsumo())));
        QTest::mouseClick(W.btnProxima, Qt::LeftButton);
        // The query must really be on page 2 before the change, otherwise the later check for page
        // 1 would prove nothing.
        QCOMPARE(W.ConsultaInsumos().Pagina, 2);
        QCOMPARE(TextosColuna(W.grdComposicoes, 5), QStringList({"41,50", "41,50"}));

        Servidor().LimparRequisicoes();
        // Changing the index by code emits currentIndexChanged, just as a user's choice does. Both
        // queries are redrawn, including the one on the hidden tab.
        W.cbRegime->setCurrentIndex(Regime);
        QVERIFY(Servidor().RequisicoesPara(CaminhoInsumos).empty());
        QVERIFY(Servidor().RequisicoesPara(CaminhoComposicoes).empty());
        QCOMPARE(W.lblCacheInsumos->text(), QStringLiteral("Origem: cache local"));
        QCOMPARE(W.lblCacheComposicoes->text(), QStringLiteral("Origem: cache local"));
        // The insumos query goes back from page 2 to page 1 without a request, because page 1 was
        // saved by the first load.
        QCOMPARE(W.ConsultaInsumos().Pagina, 1);
        QTEST(TextosColuna(W.grdInsumos, 4), "PrecosInsumos");
        QTEST(TextosColuna(W.grdComposicoes, 4), "PrecosComposicoes");
        QTEST(TextosColuna(W.grdComposicoes, 5), "MaoObra");
    }

    void mudancaReferenciaProcuraOutraChave() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasInsumo())));
        TfrmPrincipal W;
        // This search has two uses: it defines the query that the month change repeats, and it
        // saves the March page that the last step reads back.
        PesquisarInsumos(W, "cimento");
        Servidor().LimparRequisicoes();
        W.cbReferencia->setCurrentIndex(1);
        auto Pedidos = Corpos(CaminhoInsumos);
        // Unlike the regime, the month is part of the key, so the February page isn't saved yet
        // and exactly one request goes out, with the same text and the new date.
        QCOMPARE(Pedidos.size(), std::size_t(1));
        QCOMPARE(Pedidos[0].value("data_ref", "?"), std::string("2024-02-01"));
        QCOMPARE(Pedidos[0].value("nome", "?"), std::string("cimento"));
        // De volta ao primeiro mês: a página dele já está guardada.
        Servidor().LimparRequisicoes();
        W.cbReferencia->setCurrentIndex(0);
        QVERIFY(Servidor().RequisicoesPara(CaminhoInsumos).empty());
        QCOMPARE(W.lblCacheInsumos->text(), QStringLiteral("Origem: cache local"));
    }

    void mudancaRegimeSemConsultaNaoFazNada() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        TfrmPrincipal W;
        // With no query defined, neither change may trigger one. The label must also keep its
        // initial text, since a redraw without data would replace it.
        W.cbRegime->setCurrentIndex(1);
        W.cbReferencia->setCurrentIndex(1);
        QVERIFY(Servidor().RequisicoesPara(CaminhoInsumos).empty());
        QVERIFY(Servidor().RequisicoesPara(CaminhoComposicoes).empty());
        QCOMPARE(W.lblPaginacao->text(), QStringLiteral("Nenhum resultado"));
    }

    void mudancaEstadoLimpaSemConsultar() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        // Both answers say page 2 of 3, whatever page was asked for. A middle page enables
        // previous and next at once, so a single search is enough to see all four buttons being
        // turned off later.
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(2, 3, 60, DuasLinhasInsumo())));
        Responder(CaminhoComposicoes,
                  TRespostaRoteirizada::Json(200, Pagina(2, 3, 60, DuasLinhasComposicao())));
        TfrmPrincipal W;
        PesquisarInsumos(W, "cimento");
        PesquisarComposicoes(W, "alvenaria");
        QVERIFY(W.btnAnterior->isEnabled() && W.btnProxima->isEnabled());
        QVERIFY(W.btnAnteriorComposicoes->isEnabled() && W.btnProximaComposicoes->isEnabled());

        Servidor().LimparRequisicoes();
        // The signal handler clears both tabs. The old rows belong to another state, and keeping
        // them on screen under the new name would show wrong prices.
        W.cbEstado->setCurrentIndex(19); // RJ
        QVERIFY(Servidor().Requisicoes().empty());
        QCOMPARE(W.grdInsumos->rowCount(), 0);
        QCOMPARE(W.grdComposicoes->rowCount(), 0);
        QVERIFY(!W.btnAnterior->isEnabled() && !W.btnProxima->isEnabled());
        QVERIFY(!W.btnAnteriorComposicoes->isEnabled() && !W.btnProximaComposicoes->isEnabled());
        QCOMPARE(W.lblPaginacao->text(),
                 QStringLiteral("Estado alterado. Pesquise ou clique em Carregar todos."));
        QCOMPARE(W.lblPaginacaoComposicoes->text(),
                 QStringLiteral("Estado alterado. Pesquise ou clique em Carregar todas."));
        // The query is emptied, text and totals included, but the search box keeps what the user
        // typed, so one click repeats the search for the new state.
        QVERIFY(!W.ConsultaInsumos().Definida && !W.ConsultaComposicoes().Definida);
        QCOMPARE(W.ConsultaInsumos().Texto, std::string());
        QCOMPARE(W.ConsultaInsumos().TotalPaginas, 0);
        QCOMPARE(W.edPesquisa->text(), QStringLiteral("cimento"));

        // Nada revive a consulta abandonada: página, atualizar e regime não consultam.
        W.cbPaginaInsumos->setCurrentIndex(2);
        emit W.cbPaginaInsumos->activated(2);
        // The handler is called directly because the button is disabled and a click wouldn't reach
        // it. The check therefore covers the handler's own guard and not just the button state.
        W.btnProximaClick();
        W.cbRegime->setCurrentIndex(2);
        QVERIFY(Servidor().Requisicoes().empty());
        QTest::mouseClick(W.btnAtualizar, Qt::LeftButton);
        // The list holds exactly one message, which also proves that the page, next and regime
        // attempts before it were silent.
        QCOMPARE(D->Textos(), QStringList({"Não há uma consulta de insumos para atualizar."}));

        // A próxima pesquisa leva o estado novo.
        PesquisarInsumos(W, "cimento");
        // Position 0 works because the log was cleared before the state change and nothing was
        // sent since.
        QCOMPARE(Corpos(CaminhoInsumos).at(0).value("estado", "?"), std::string("RJ"));
    }

    void brRecusadoParaComposicoes_data() {
        QTest::addColumn<bool>("CarregarTodas");
        QTest::addColumn<QString>("Mensagem");
        // The two buttons refuse with different texts, so the rows differ in the message as well
        // as in the button pressed.
        QTest::newRow("pesquisa")
            << false << "Média nacional não disponível para composições. Por favor, selecione um estado.";
        QTest::newRow("carregar todas")
            << true << "Para carregar as composições, é necessário selecionar um estado.";
    }
    void brRecusadoParaComposicoes() {
        QFETCH(bool, CarregarTodas);
        QFETCH(QString, Mensagem);
        GravarPreferencias(PreferenciasSemCarga("BR"));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasInsumo())));
        TfrmPrincipal W;
        W.show();
        // Keyboard focus exists only in an active window; without this wait the later check on
        // focusWidget could see null.
        QVERIFY(QTest::qWaitForWindowActive(&W));
        W.edPesquisaComposicao->setText("alvenaria");
        if (CarregarTodas)
            QTest::mouseClick(W.btnCarregarTodasComposicoes, Qt::LeftButton);
        else
            QTest::mouseClick(W.btnPesquisarComposicao, Qt::LeftButton);
        QCOMPARE(D->Textos(), QStringList({Mensagem}));
        QVERIFY(Servidor().RequisicoesPara(CaminhoComposicoes).empty());
        // The refusal must come before the query is filled in: it stays undefined and without
        // text, while the box keeps "alvenaria".
        QVERIFY(!W.ConsultaComposicoes().Definida);
        QCOMPARE(W.ConsultaComposicoes().Texto, std::string());
        QCOMPARE(W.edPesquisaComposicao->text(), QStringLiteral("alvenaria"));
        // After the message the focus lands on the state list, which is what the user has to
        // change to go on.
        QCOMPARE(QApplication::focusWidget(), W.cbEstado);

        // Insumos aceitam a média nacional.
        PesquisarInsumos(W, "cimento");
        QCOMPARE(Corpos(CaminhoInsumos).at(0).value("estado", "?"), std::string("BR"));
        QCOMPARE(W.grdInsumos->rowCount(), 2);
    }

    void enterNasCaixasDePesquisa() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasInsumo())));
        Responder(CaminhoComposicoes,
                  TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasComposicao())));
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowActive(&W));
        // Three blanks count as an empty search, so Enter gives the message and puts the focus
        // back in the box without a request.
        W.edPesquisa->setText("   ");
        QTest::keyClick(W.edPesquisa, Qt::Key_Return);
        QCOMPARE(D->Textos(), QStringList({"Informe um código ou descrição para pesquisar."}));
        QCOMPARE(QApplication::focusWidget(), W.edPesquisa);
        QVERIFY(Servidor().RequisicoesPara(CaminhoInsumos).empty());

        W.edPesquisa->setText("00370");
        // Key_Return is the main Enter key and Key_Enter the one on the numeric keypad; Qt reports
        // them as different keys, so both are tried.
        QTest::keyClick(W.edPesquisa, Qt::Key_Enter);
        // A text made only of digits is sent as "codigo" instead of "nome". For insumos it stays a
        // string, so "00370" keeps its zeros.
        QCOMPARE(Corpos(CaminhoInsumos).at(0).value("codigo", "?"), std::string("00370"));
        QCOMPARE(W.grdInsumos->rowCount(), 2);

        W.edPesquisaComposicao->setText("00370");
        QTest::keyClick(W.edPesquisaComposicao, Qt::Key_Return);
        const auto Pedidos = Corpos(CaminhoComposicoes);
        QCOMPARE(Pedidos.size(), std::size_t(1));
        // For composições the code is sent as a JSON integer, so the same "00370" becomes 370. The
        // type is checked first, because a string "370" would be a different request.
        QVERIFY(Pedidos[0].at("codigo").is_number_integer());
        QCOMPARE(Pedidos[0].at("codigo").get<int>(), 370);
        QCOMPARE(W.grdComposicoes->rowCount(), 2);
        // Outras teclas passam.
        QTest::keyClick(W.edPesquisaComposicao, Qt::Key_A);
        // An ordinary letter must still reach the box: the handler for Enter may consume only its
        // own keys. The text was set by code, which leaves the cursor at the end, hence "00370a".
        QCOMPARE(W.edPesquisaComposicao->text(), QStringLiteral("00370a"));
    }

    void carregarTodosEsvaziaAPesquisa() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasInsumo())));
        TfrmPrincipal W;
        W.edPesquisa->setText("cimento");
        // The typed word must be dropped before the query is built, otherwise the list would be
        // filtered by a text that is no longer visible.
        QTest::mouseClick(W.btnCarregarTodosInsumos, Qt::LeftButton);
        QCOMPARE(W.edPesquisa->text(), QString());
        QCOMPARE(Corpos(CaminhoInsumos).at(0).value("nome", "?"), std::string());
        std::string Guardada;
        // The key starts with a bar because the search text is empty. The full list therefore has
        // its own entries and doesn't mix with those of a word.
        QVERIFY(LerCache("INSUMO", "|SP|2024-03-01|20|1", Guardada));
    }

    void atualizarPerguntaAoServico() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasInsumo())));
        TfrmPrincipal W;
        // Refreshing needs a previous query of the same kind; without one the user gets a message.
        // This runs before the insumos search, so the tab has nothing to repeat.
        QTest::mouseClick(W.btnAtualizarComposicoes, Qt::LeftButton);
        QCOMPARE(D->Textos(), QStringList({"Não há uma consulta de composições para atualizar."}));
        PesquisarInsumos(W, "cimento");

        // One row at 1500 instead of two rows at the old prices, so the grid and the cache show
        // clearly which of the two answers they hold.
        const std::string Nova =
            Pagina(1, 1, 1, TJson::array({LinhaInsumo("00370", "Cimento Portland CP II", 1500)}));
        Servidor().LimparRequisicoes();
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Nova));
        QTest::mouseClick(W.btnAtualizar, Qt::LeftButton);
        // The page was saved by the search just before, so this single request proves that the
        // refresh skips the cache.
        QCOMPARE(Servidor().RequisicoesPara(CaminhoInsumos).size(), std::size_t(1));
        QCOMPARE(W.lblCacheInsumos->text(), QStringLiteral("Origem: API (consulta online)"));
        QCOMPARE(TextosColuna(W.grdInsumos, 4), QStringList({"R$ 1.500,00"}));
        // The force flag must be down again once the refresh ends. If it stayed up, later searches
        // would go to the service every time and the cache would no longer be used.
        QVERIFY(!W.ForcarOnline());
        QVERIFY(W.btnAtualizar->isEnabled());
        QVERIFY(!W.ConsultaInsumos().Atualizando);
        std::string Guardada;
        QVERIFY(LerCache("INSUMO", "cimento|SP|2024-03-01|20|1", Guardada));
        // The refresh overwrites the entry under the same key, so the old price can't come back on
        // the next search.
        QVERIFY(TJson::parse(Guardada) == TJson::parse(Nova));

        // Depois de atualizar, a mesma pesquisa volta a usar o cache (já com a resposta nova).
        Servidor().LimparRequisicoes();
        PesquisarInsumos(W, "cimento");
        QVERIFY(Servidor().RequisicoesPara(CaminhoInsumos).empty());
        QCOMPARE(TextosColuna(W.grdInsumos, 4), QStringList({"R$ 1.500,00"}));
    }

    void rotuloEBotoesDaPaginacao_data() {
        QTest::addColumn<QString>("Resposta");
        QTest::addColumn<QStringList>("Paginas");
        QTest::addColumn<int>("Selecionada");
        QTest::addColumn<bool>("Lista");
        QTest::addColumn<QString>("Rotulo");
        QTest::addColumn<bool>("Anterior");
        QTest::addColumn<bool>("Proxima");
        QTest::addColumn<int>("Linhas");
        // The list position is the page number minus one: page 3 is position 2. On the last page
        // only the previous button is enabled.
        QTest::newRow("página 3 de 3")
            << QString::fromStdString(Pagina(3, 3, 55, DuasLinhasInsumo())) << QStringList({"1", "2", "3"})
            << 2 << true << "Página 3 de 3 | 55 resultados" << true << false << 2;
        // With zero pages the list is empty, its position is -1 and it is disabled, and the label
        // says that nothing was found instead of "Página 1 de 0".
        QTest::newRow("nenhum resultado")
            << QString::fromStdString(Pagina(1, 0, 0, TJson::array())) << QStringList() << -1 << false
            << "Nenhum resultado encontrado" << false << false << 0;
    }
    void rotuloEBotoesDaPaginacao() {
        QFETCH(QString, Resposta);
        GravarPreferencias(PreferenciasSemCarga("SP"));
        // The answer goes through the real parser of the window, so the test feeds JSON and looks
        // only at the widgets.
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Resposta.toStdString()));
        TfrmPrincipal W;
        PesquisarInsumos(W, "cimento");
        QStringList Paginas;
        for (int I = 0; I < W.cbPaginaInsumos->count(); ++I)
            Paginas << W.cbPaginaInsumos->itemText(I);
        QTEST(Paginas, "Paginas");
        QTEST(W.cbPaginaInsumos->currentIndex(), "Selecionada");
        QTEST(W.cbPaginaInsumos->isEnabled(), "Lista");
        QTEST(W.lblPaginacao->text(), "Rotulo");
        QTEST(W.btnAnterior->isEnabled(), "Anterior");
        QTEST(W.btnProxima->isEnabled(), "Proxima");
        QTEST(W.grdInsumos->rowCount(), "Linhas");
        // O preenchimento da lista não dispara consulta.
        QCOMPARE(Servidor().RequisicoesPara(CaminhoInsumos).size(), std::size_t(1));
    }

    void navegacaoEntrePaginas() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 3, 60, DuasLinhasInsumo())));
        TfrmPrincipal W;
        PesquisarInsumos(W, "cimento");
        // Page 1 has nothing before it. The check also sets the starting point for the previous
        // button, which must be enabled after the next step.
        QVERIFY(!W.btnAnterior->isEnabled());

        // The answer is replaced before each click, because the window believes the page number in
        // the answer. The request is checked separately to see that the right page was asked for.
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(2, 3, 60, DuasLinhasInsumo())));
        QTest::mouseClick(W.btnProxima, Qt::LeftButton);
        QCOMPARE(Corpos(CaminhoInsumos).back().value("pagina", 0), 2);
        QCOMPARE(W.cbPaginaInsumos->currentIndex(), 1);
        QVERIFY(W.btnAnterior->isEnabled() && W.btnProxima->isEnabled());

        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(3, 3, 60, DuasLinhasInsumo())));
        // Como o usuário: escolher na lista (activated), não só mudar a posição.
        W.cbPaginaInsumos->setCurrentIndex(2);
        // Qt emits activated only for a user's choice, so setCurrentIndex alone loads nothing.
        // That is what lets the window fill the list by code without starting a query, and why the
        // test emits the signal by hand.
        emit W.cbPaginaInsumos->activated(2);
        QCOMPARE(Corpos(CaminhoInsumos).back().value("pagina", 0), 3);
        QCOMPARE(W.lblPaginacao->text(), QStringLiteral("Página 3 de 3 | 60 resultados"));
        QTest::mouseClick(W.btnProxima, Qt::LeftButton); // desabilitado: nada
        // Three requests so far, one for each of pages 1, 2 and 3. The number stays the same
        // below, where page 2 comes from the cache.
        QCOMPARE(Corpos(CaminhoInsumos).size(), std::size_t(3));

        // A página 2 já está guardada: voltar não pergunta ao serviço.
        QTest::mouseClick(W.btnAnterior, Qt::LeftButton);
        QCOMPARE(Corpos(CaminhoInsumos).size(), std::size_t(3));
        QCOMPARE(W.lblCacheInsumos->text(), QStringLiteral("Origem: cache local"));
        QCOMPARE(W.ConsultaInsumos().Pagina, 2);
    }

    void falhaDoServicoMantemAGrade() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 3, 60, DuasLinhasInsumo())));
        TfrmPrincipal W;
        PesquisarInsumos(W, "cimento");
        // The row is copied before the failure so that it can be compared afterwards; a row count
        // alone wouldn't notice changed contents.
        const QStringList Antes = TextosLinhaGrade(W.grdInsumos, 0);

        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(503, R"({"message":"Serviço em manutenção"})"));
        QTest::mouseClick(W.btnProxima, Qt::LeftButton);
        QCOMPARE(D->Textos(), QStringList({"Serviço em manutenção"}));
        QCOMPARE(W.lblCacheInsumos->text(), QStringLiteral("Falha na consulta à API"));
        QCOMPARE(W.grdInsumos->rowCount(), 2);
        QCOMPARE(TextosLinhaGrade(W.grdInsumos, 0), Antes);
        QCOMPARE(W.lblPaginacao->text(), QStringLiteral("Página 1 de 3 | 60 resultados"));
        // Both page buttons stay off after the failure, although the label still describes page 1
        // of 3, while the search button must come back with its normal text so that the user can
        // try again.
        QVERIFY(!W.btnAnterior->isEnabled() && !W.btnProxima->isEnabled());
        QVERIFY(W.btnPesquisar->isEnabled());
        QCOMPARE(W.btnPesquisar->text(), QStringLiteral("Pesquisar"));
        // The query already points to page 2, the one that failed, while the grid and the label
        // still show page 1. Code that reads the query after a failure must not assume that it
        // matches what is on screen.
        QCOMPARE(W.ConsultaInsumos().Pagina, 2);
        std::string Guardada;
        // A failed answer isn't saved; otherwise the error would be served from the cache on the
        // next attempt.
        QVERIFY(!LerCache("INSUMO", "cimento|SP|2024-03-01|20|2", Guardada));
    }

    // Serviço fora do ar: a página guardada volta com a hora em que foi guardada; sem ela, a falha de sempre.
    void semConexaoMostraAPaginaGuardada() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 3, 60, DuasLinhasInsumo())));
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        // The clock of the cache is fixed just for this one save, so the label can be compared
        // exactly: 2024-03-05 14:07:09 is shown as 05/03/2024 14:07, without the seconds.
        DefinirDataHoraCacheParaTestes("2024-03-05 14:07:09");
        PesquisarInsumos(W, "cimento");
        DefinirDataHoraCacheParaTestes("");
        const QStringList Antes = TextosLinhaGrade(W.grdInsumos, 0);
        int PortaLivre = 0;
        {
            // A second server is opened only to learn a port number that is free. It closes at the
            // end of the block, so a connection to that port is then refused at once, without
            // waiting for a timeout.
            TServidorTeste Outro;
            PortaLivre = Outro.Porta();
        }
        DefinirEnderecoServicoParaTestes("https://127.0.0.1:" + std::to_string(PortaLivre));
        // The service address is global to the program. The guard restores it even when a check
        // fails and leaves the function early, so the next cases don't talk to a closed port.
        const auto Restaurar = qScopeGuard([] { DefinirEnderecoServicoParaTestes(Servidor().Endereco()); });
        // clearContents empties the cells but keeps the rows, so the text comparison below passes
        // only if the saved page was drawn again.
        W.grdInsumos->clearContents();

        QTest::mouseClick(W.btnAtualizar, Qt::LeftButton);
        QCOMPARE(W.lblCacheInsumos->text(),
                 QStringLiteral("Sem conexão: mostrando dados salvos em 05/03/2024 14:07"));
        QVERIFY(D->Textos().isEmpty());
        QCOMPARE(TextosLinhaGrade(W.grdInsumos, 0), Antes);
        QCOMPARE(W.lblPaginacao->text(), QStringLiteral("Página 1 de 3 | 60 resultados"));
        // The fallback counts as a successful page: no dialog appears and paging stays on, unlike
        // an ordinary failure, which turns both buttons off.
        QVERIFY(W.btnProxima->isEnabled());
        // O rótulo cresce para a esquerda sem cobrir a lista de páginas nem o botão Atualizar.
        QCOMPARE(W.lblCacheInsumos->geometry().right() + 1, 1038);
        // The label is aligned to the right and grows to the left, so the long offline text is the
        // case that could run over the buttons on that side.
        QVERIFY(W.lblCacheInsumos->geometry().left() > W.btnCarregarTodosInsumos->geometry().right());
        W.grab().save(QString::fromLocal8Bit(qgetenv("TARVELINDARO_ARTEFATOS")) +
                      "/principal-sem-conexao.png");
        // An empty tooltip means that the text fits at this width. At the minimum width below the
        // drawing is shortened, and the tooltip then has to repeat the full text.
        QCOMPARE(W.lblCacheInsumos->toolTip(), QString());
        // Na largura mínima o texto é encurtado no desenho, inteiro no rótulo e na dica.
        W.resize(W.minimumSize());
        // The resize is followed by deferred layout events, so the event loop runs briefly before
        // the geometry is read.
        QTest::qWait(20);
        QVERIFY(W.lblCacheInsumos->geometry().left() > W.btnCarregarTodosInsumos->geometry().right());
        QCOMPARE(W.lblCacheInsumos->text(),
                 QStringLiteral("Sem conexão: mostrando dados salvos em 05/03/2024 14:07"));
        QCOMPARE(W.lblCacheInsumos->toolTip(), W.lblCacheInsumos->text());
        W.grab().save(QString::fromLocal8Bit(qgetenv("TARVELINDARO_ARTEFATOS")) +
                      "/principal-sem-conexao-minimo.png");

        // A página 2 nunca foi guardada: a falha de sempre.
        QTest::mouseClick(W.btnProxima, Qt::LeftButton);
        // The cache is searched by page too. Page 2 has no entry, so the offline path ends in the
        // usual message and the grid keeps page 1.
        QCOMPARE(D->Textos(), QStringList({"Erro ao consultar os insumos. Verifique sua conexão."}));
        QCOMPARE(W.lblCacheInsumos->text(), QStringLiteral("Falha na consulta à API"));
        QCOMPARE(TextosLinhaGrade(W.grdInsumos, 0), Antes);
    }

    // Uma recusa do serviço (ele respondeu) não troca a falha pela página guardada.
    void recusaDoServicoNaoUsaAPaginaGuardada() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 3, 60, DuasLinhasInsumo())));
        TfrmPrincipal W;
        PesquisarInsumos(W, "cimento");
        // The page for this same key was saved by the search above, so a fallback would be
        // possible. The 403 shows that it is kept for lack of connection and isn't used when the
        // service answers with an error.
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(403, R"({"message":"Acesso negado."})"));
        QTest::mouseClick(W.btnAtualizar, Qt::LeftButton);
        QCOMPARE(D->Textos(), QStringList({"Acesso negado."}));
        QCOMPARE(W.lblCacheInsumos->text(), QStringLiteral("Falha na consulta à API"));
    }

    void paginaGuardadaQueNaoAnalisa_data() {
        QTest::addColumn<QString>("Guardada");
        // The two rows fail at different points: the first isn't valid JSON at all, and the second
        // parses well but isn't an object. Neither may reach the code that draws the page.
        QTest::newRow("texto quebrado") << "{\"pagina\":1,\"dados\":[";
        QTest::newRow("array em vez de objeto") << "[1,2,3]";
    }
    void paginaGuardadaQueNaoAnalisa() {
        QFETCH(QString, Guardada);
        GravarPreferencias(PreferenciasSemCarga("SP"));
        const std::string Resposta = Pagina(1, 1, 2, DuasLinhasInsumo());
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Resposta));
        TfrmPrincipal W;
        std::string Mensagem;
        // The entry is written after the window is built, which has already opened the cache. It
        // uses the exact key that the search below will look for.
        QVERIFY(GravarCache("INSUMO", "cimento|SP|2024-03-01|20|1", Guardada.toStdString(), Mensagem));
        PesquisarInsumos(W, "cimento");
        // An unreadable entry is treated as if it weren't there: one request goes out, the good
        // answer replaces the entry and the user sees no message.
        QCOMPARE(Servidor().RequisicoesPara(CaminhoInsumos).size(), std::size_t(1));
        QCOMPARE(W.lblCacheInsumos->text(), QStringLiteral("Origem: API (consulta online)"));
        QCOMPARE(W.grdInsumos->rowCount(), 2);
        std::string Nova;
        QVERIFY(LerCache("INSUMO", "cimento|SP|2024-03-01|20|1", Nova));
        QVERIFY(TJson::parse(Nova) == TJson::parse(Resposta));
        QVERIFY(D->Textos().isEmpty());
    }

    void respostasIncompletas() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasInsumo())));
        TfrmPrincipal W;
        PesquisarInsumos(W, "cimento");

        // "dados" ausente: mensagem, a grade fica, os totais já são os da resposta e a página foi guardada.
        Responder(CaminhoInsumos,
                  TRespostaRoteirizada::Json(200, R"({"pagina":1,"total_paginas":4,"total_resultados":70})"));
        // The new word "areia" makes this a different key, so the page saved for "cimento" can't
        // answer it.
        PesquisarInsumos(W, "areia");
        QCOMPARE(D->Textos(), QStringList({"A resposta da API não contém uma lista válida de insumos."}));
        QCOMPARE(W.grdInsumos->rowCount(), 2);
        // The totals are taken from the answer before the list is checked, so the query says 4
        // pages while the grid still shows the rows of the previous search.
        QCOMPARE(W.ConsultaInsumos().TotalPaginas, 4);
        std::string Guardada;
        // The page is saved because it is a valid JSON object, even without "dados". The same
        // search will therefore bring the message again from the cache, which is the case tested
        // further down.
        QVERIFY(LerCache("INSUMO", "areia|SP|2024-03-01|20|1", Guardada));

        // Totais ausentes e um elemento que não é objeto: linha em branco, nenhum resultado, sem travar.
        D->Limpar();
        Responder(CaminhoInsumos,
                  TRespostaRoteirizada::Json(
                      200, R"({"dados":[7,{"codigo":"1","nome":"Brita"}],"total_paginas":"2"})"));
        PesquisarInsumos(W, "brita");
        QVERIFY(D->Textos().isEmpty());
        QCOMPARE(W.grdInsumos->rowCount(), 2);
        // The element 7 still takes a row, with its six columns empty, so the rows of the grid
        // keep matching the positions in "dados".
        QCOMPARE(TextosLinhaGrade(W.grdInsumos, 0), QStringList(6, QString()));
        QCOMPARE(TextosLinhaGrade(W.grdInsumos, 1).at(1), QStringLiteral("Brita"));
        QCOMPARE(W.ConsultaInsumos().Pagina, 1);
        // "total_paginas" comes as the text "2" and the total of results is missing. Neither
        // counts as a number, so the label says that nothing was found even with two rows in the
        // grid, and the page stays at 1.
        QCOMPARE(W.lblPaginacao->text(), QStringLiteral("Nenhum resultado encontrado"));
        QVERIFY(!W.cbPaginaInsumos->isEnabled());

        // Composições: a mensagem do seu tipo.
        Responder(CaminhoComposicoes, TRespostaRoteirizada::Json(200, R"({"dados":{}})"));
        PesquisarComposicoes(W, "alvenaria");
        QCOMPARE(D->Textos().last(),
                 QStringLiteral("A resposta da API não contém uma lista válida de composições."));
    }

    // Guardada sem "dados" (o serviço a mandou assim): vinda do cache, sem pergunta nova, a mesma mensagem
    // com a janela em consulta atrás dela, a paginação desligada e, no fim, o botão de pesquisa inteiro.
    void paginaGuardadaSemDadosDesligaAPaginacao() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        // Page 2 of 3 turns both buttons on, so the later check that they are off shows a change
        // and not the initial state.
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(2, 3, 60, DuasLinhasInsumo())));
        TfrmPrincipal W;
        PesquisarInsumos(W, "cimento");
        QVERIFY(W.btnAnterior->isEnabled() && W.btnProxima->isEnabled());
        std::string Mensagem;
        // The entry is planted directly in the cache with a key for "areia" that the service was
        // never asked about. With the log cleared as well, an empty log proves where the message
        // came from.
        QVERIFY(GravarCache("INSUMO", "areia|SP|2024-03-01|20|1",
                            R"({"pagina":1,"total_paginas":4,"total_resultados":70})", Mensagem));
        Servidor().LimparRequisicoes();
        // Atrás da caixa, a janela em consulta: Pesquisar desligado com o texto de ocupado, sem paginação.
        QStringList AtrasDaCaixa;
        // The callback runs while the message is up, the only moment at which the busy state can
        // be seen. It captures local variables by reference, so it is removed right after the
        // search.
        D->AoMostrarMensagem = [&] {
            AtrasDaCaixa << W.btnPesquisar->text() << QString::number(W.btnPesquisar->isEnabled())
                         << QString::number(W.btnAnterior->isEnabled())
                         << QString::number(W.btnProxima->isEnabled());
        };
        PesquisarInsumos(W, "areia");
        D->AoMostrarMensagem = nullptr;
        QVERIFY(Servidor().RequisicoesPara(CaminhoInsumos).empty());
        QCOMPARE(D->Textos(), QStringList({"A resposta da API não contém uma lista válida de insumos."}));
        // QString::number turns false into "0", so the list reads: busy text, search off, previous
        // off, next off.
        QCOMPARE(AtrasDaCaixa, QStringList({"Pesquisando...", "0", "0", "0"}));
        QVERIFY(!W.btnAnterior->isEnabled() && !W.btnProxima->isEnabled());
        QCOMPARE(W.btnPesquisar->text(), QStringLiteral("Pesquisar"));
        QVERIFY(W.btnPesquisar->isEnabled());
    }

    void tamanhoDaPaginaEntraNaChave() {
        TConfiguracoes C = PreferenciasSemCarga("SP");
        C.ResultadosPorPagina = 50;
        GravarPreferencias(C);
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 2, DuasLinhasInsumo())));
        std::string Mensagem;
        // The cache has to be opened by the test here, because the entry is written before any
        // window exists to open it.
        QVERIFY(InicializarCache(Mensagem));
        QVERIFY(
            GravarCache("INSUMO", "cimento|SP|2024-03-01|20|1", Pagina(1, 1, 0, TJson::array()), Mensagem));
        TfrmPrincipal W;
        // The planted page has size 20 in its key and no rows. With 50 per page the key ends in
        // 50|1, so that entry isn't found and the two rows come from the service. A key without
        // the size would show an empty grid.
        PesquisarInsumos(W, "cimento");
        QCOMPARE(Corpos(CaminhoInsumos).at(0).value("limite", 0), 50);
        QCOMPARE(W.grdInsumos->rowCount(), 2);
    }

    // ---- Janela ----

    void capturaComGradeCheia() {
        // This case produces an image for a person to look at, so the data is varied: long and
        // short names, accents, a quote and superscript characters.
        GravarPreferencias(PreferenciasSemCarga("SP"));
        TJson Linhas = TJson::array();
        const char* Nomes[] = {"Cimento Portland composto CP II-32",
                               "Areia média lavada",
                               "Brita 1",
                               "Tijolo cerâmico furado 9 x 19 x 19 cm",
                               "Pedreiro com encargos complementares",
                               "Servente com encargos complementares",
                               "Aço CA-50, 10,0 mm, vergalhão",
                               "Tábua de pinho 2,5 x 30 cm",
                               "Prego de aço polido com cabeça 18 x 27",
                               "Argamassa colante AC I",
                               "Tinta látex acrílica premium",
                               "Eletroduto PVC 25 mm",
                               "Cabo de cobre flexível 2,5 mm²",
                               "Registro de gaveta bruto 3/4\""};
        int N = 0;
        for (const char* Nome : Nomes) {
            // N gives each row its own code and price. Row 0 has code 370 and price 0.37, and row
            // 13 has code 14891 and price 0.37 + 13.5 x 169 = 2281.87, so the price column shows
            // values from cents to thousands.
            Linhas.push_back(LinhaInsumo(std::to_string(370 + 1117 * N), Nome, 0.37 + 13.5 * N * N));
            ++N;
        }
        // 291 results at 20 per page make 15 pages, and page 2 leaves both page buttons enabled in
        // the picture.
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(2, 15, 291, Linhas)));
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        PesquisarInsumos(W, "cimento");
        // One row is selected so that the selection colours appear in the picture beside the
        // normal rows.
        W.grdInsumos->selectRow(2);
        QTest::qWait(20);
        QCOMPARE(W.grdInsumos->rowCount(), 14);
        const QString Artefatos = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
        // Without the variable the picture would go to an unintended folder, so the case fails
        // here instead.
        QVERIFY(!Artefatos.isEmpty());
        QVERIFY(W.grab().save(QDir(Artefatos).filePath("principal.png")));
    }

    // As cores lidas da grade desenhada: a primeira linha de dados conta como linha 1 (ímpar, branca),
    // porque a linha 0 é a de títulos.
    void coresDaGradeDesenhada() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        // Three rows are the minimum to see the alternation come back: white, tinted, white.
        const TJson Linhas =
            TJson::array({LinhaInsumo("00370", "Cimento", 1234.5), LinhaInsumo("00371", "Areia", 80),
                          LinhaInsumo("00372", "Brita", 95)});
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 3, Linhas)));
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        PesquisarInsumos(W, "cimento");
        QTableWidget* G = W.grdInsumos;
        QCOMPARE(G->rowCount(), 3);
        // Selection colours replace the row colours, so nothing may be selected while the normal
        // ones are measured.
        G->clearSelection();

        // Fundo: ponto vazio perto da borda direita da célula "Unidade".
        const auto Fundo = [G](const QImage& Imagem, int Linha) {
            // The point is 5 pixels from the right edge and 4 below the top of the cell. The unit
            // is a short text, so that corner shows only the background and not the grid line.
            return QColor(Imagem.pixel(G->columnViewportPosition(2) + G->columnWidth(2) - 5,
                                       G->rowViewportPosition(Linha) + 4));
        };
        // Texto: algum ponto da célula com exatamente a cor pedida (os traços cheios da letra).
        const auto TemCor = [G](const QImage& Imagem, int Linha, int Coluna, const QColor& Cor) {
            const QRect Celula(G->columnViewportPosition(Coluna), G->rowViewportPosition(Linha),
                               G->columnWidth(Coluna), G->rowHeight(Linha));
            for (int Y = Celula.top(); Y <= Celula.bottom(); ++Y)
                for (int X = Celula.left(); X <= Celula.right(); ++X)
                    if (QColor(Imagem.pixel(X, Y)) == Cor)
                        return true;
            // No pixel had the exact colour. Letter edges are blended with the background, so the
            // match depends on at least one pixel being fully covered by a stroke.
            return false;
        };
        // Only the viewport is captured, because the column and row positions used above are
        // relative to it and not to the whole table with its header.
        QImage Imagem = G->viewport()->grab().toImage();
        QCOMPARE(Fundo(Imagem, 0), QColor(255, 255, 255));
        QCOMPARE(Fundo(Imagem, 1), QColor(251, 249, 247));
        QCOMPARE(Fundo(Imagem, 2), QColor(255, 255, 255));
        QVERIFY(TemCor(Imagem, 1, 1, QColor(51, 51, 51)));
        QVERIFY(TemCor(Imagem, 1, 4, QColor(69, 95, 48)));
        QVERIFY(TemCor(Imagem, 1, 5, QColor(119, 119, 119)));
        // The negative check matters: the price must use its own colour in place of the common
        // text colour, and not in addition to it.
        QVERIFY(!TemCor(Imagem, 1, 4, QColor(51, 51, 51)));

        // The titles are drawn by a separate widget with its own viewport, so they need a capture
        // of their own. The columns have the same horizontal positions in both.
        const QImage Titulos = G->horizontalHeader()->viewport()->grab().toImage();
        QCOMPARE(QColor(Titulos.pixel(G->columnViewportPosition(2) + G->columnWidth(2) - 5, 4)),
                 QColor(243, 238, 233));

        // Linha selecionada: ficam as cores de seleção do estilo.
        G->selectRow(1);
        // The image is a copy of the moment it was taken, so a new capture is needed after the
        // selection. The background must then be neither of the two normal colours, while row 2
        // stays white.
        Imagem = G->viewport()->grab().toImage();
        QVERIFY(Fundo(Imagem, 1) != QColor(251, 249, 247));
        QVERIFY(Fundo(Imagem, 1) != QColor(255, 255, 255));
        QCOMPARE(Fundo(Imagem, 2), QColor(255, 255, 255));
    }

    void redimensionarSoMexeNaDescricao() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        // QCOMPARE returns only from the lambda when it fails; the failure is still recorded, but
        // the rest of the case goes on.
        const auto Conferir = [](QTableWidget* G, int Esperada) { QCOMPARE(G->columnWidth(1), Esperada); };
        const auto Outras = [](QTableWidget* G) {
            int S = 0;
            for (int C = 0; C < G->columnCount(); ++C)
                if (C != 1)
                    S += G->columnWidth(C);
            return S;
        };
        // A regra segue a área visível, que o layout adiado da grade atualiza: espera por ela.
        const auto Esticada = [&Outras](QTableWidget* G) {
            // The description takes what is left of the visible area after the other columns and a
            // 24 pixel margin, but never less than 250. With 1000 visible and 500 in the others it
            // would get 476.
            return G->columnWidth(1) == std::max(250, G->viewport()->width() - Outras(G) - 24);
        };
        const int Antes = W.grdInsumos->viewport()->width();
        W.resize(1400, 720);
        // The window grows from 1160 to 1400, so the visible area must gain the same 240. The QTRY
        // macros repeat the check while events are processed, which gives the deferred layout time
        // to arrive.
        QTRY_COMPARE(W.grdInsumos->viewport()->width(), Antes + 240);
        QTRY_VERIFY(Esticada(W.grdInsumos));
        QCOMPARE(W.grdInsumos->columnWidth(0), 85);
        QCOMPARE(W.grdInsumos->columnWidth(5), 110);
        Conferir(W.grdInsumos, W.grdInsumos->viewport()->width() - Outras(W.grdInsumos) - 24);
        // Controls tied to the right edge move by those 240 pixels without changing size, while
        // the page label stays in place and becomes 240 wider.
        QCOMPARE(W.btnAtualizar->x(), 1048 + 240);
        QCOMPARE(W.cbPaginaInsumos->x(), 1063 + 240);
        QCOMPARE(W.BitBtn1->x(), 1113 + 240);
        QCOMPARE(W.lblPaginacao->width(), 450 + 240);
        QCOMPARE(W.lblCacheInsumos->geometry().right() + 1, 1038 + 240);

        // The grid on the hidden tab gets its layout only when the tab is shown, so its width is
        // awaited after the switch.
        W.pgPrincipal->setCurrentWidget(W.tabComposicoes);
        QTRY_COMPARE(W.grdComposicoes->viewport()->width(), W.grdInsumos->viewport()->width());
        QTRY_VERIFY(Esticada(W.grdComposicoes));
        Conferir(W.grdComposicoes, W.grdComposicoes->viewport()->width() - Outras(W.grdComposicoes) - 24);

        W.resize(850, 550);
        // From 1400 to 850 is a loss of 550, so the visible area ends 310 below the starting
        // width.
        QTRY_COMPARE(W.grdComposicoes->viewport()->width(), Antes + 240 - (1400 - 850));
        QTRY_VERIFY(Esticada(W.grdComposicoes));
        // At the minimum window size the space left is under 250, so the lower limit applies and
        // the other columns keep their widths.
        Conferir(W.grdComposicoes, 250);
        QCOMPARE(W.grdComposicoes->columnWidth(6), 110);
    }

    // A regra da descrição vale já quando a janela aparece (e a aba escondida, quando aparece); a largura
    // arrastada pelo usuário fica numa carga de página, mesmo quando a barra de rolagem surge.
    void descricaoEsticadaAoAparecerELarguraArrastadaFica() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        TJson Linhas = TJson::array();
        // Forty rows at 28 pixels need 1120 pixels, more than the 720 of the whole window, so the
        // vertical scroll bar is sure to appear.
        for (int N = 0; N < 40; ++N)
            Linhas.push_back(LinhaInsumo(std::to_string(1000 + N), "VERGALHÃO DE AÇO CA-50", 10 + N));
        Responder(CaminhoInsumos, TRespostaRoteirizada::Json(200, Pagina(1, 1, 40, Linhas)));
        // The rule is calculated again here instead of being a fixed number, since the width of
        // the visible area depends on the style.
        const auto Regra = [](QTableWidget* G) {
            int Outras = 0;
            for (int C = 0; C < G->columnCount(); ++C)
                if (C != 1)
                    Outras += G->columnWidth(C);
            return std::max(250, G->viewport()->width() - Outras - 24);
        };
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        QCOMPARE(W.grdInsumos->columnWidth(1), Regra(W.grdInsumos));
        // A lower bound well above 250 shows that the column was really stretched, and that the
        // comparison above didn't pass just because both sides were at the minimum.
        QVERIFY(W.grdInsumos->columnWidth(1) > 600);

        W.pgPrincipal->setCurrentWidget(W.tabComposicoes);
        // O layout da grade é adiado pelo Qt: sob carga, uns milissegundos não bastam.
        QTRY_COMPARE(W.grdComposicoes->columnWidth(1), Regra(W.grdComposicoes));
        W.pgPrincipal->setCurrentWidget(W.tabInsumos);

        // Resizing the section stands in for the user's drag. It is done after the window has
        // settled, so that no pending layout undoes it.
        W.grdInsumos->horizontalHeader()->resizeSection(1, 400);
        PesquisarInsumos(W, "vergalhao");
        QCOMPARE(W.grdInsumos->rowCount(), 40);
        QTRY_VERIFY(W.grdInsumos->verticalScrollBar()->isVisible());
        // A barra que aparece muda a largura da área visível: a largura arrastada tem de ficar.
        QTest::qWait(50);
        // The appearance of the scroll bar narrows the visible area just as a smaller window
        // would, and stretching again at that moment would throw away the user's 400 pixels.
        QCOMPARE(W.grdInsumos->columnWidth(1), 400);
    }

    void geometriaDeProjeto() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        TfrmPrincipal W;
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        // Each geometry is relative to the widget's own parent, so equal coordinates in different
        // panels don't overlap. The three bands are full width: 64 of header, then 72 of filters,
        // and a footer that starts at 720 - 28 = 692.
        QCOMPARE(W.pnlCabecalho->geometry(), QRect(0, 0, 1160, 64));
        QCOMPARE(W.pnlFiltros->geometry(), QRect(0, 64, 1160, 72));
        QCOMPARE(W.pnlRodape->geometry(), QRect(0, 720 - 28, 1160, 28));
        QCOMPARE(W.btnConfiguracoes->geometry(), QRect(985, 20, 123, 26));
        QCOMPARE(W.BitBtn1->geometry(), QRect(1113, 20, 30, 26));
        QCOMPARE(W.cbRegime->geometry(), QRect(808, 29, 210, 23));
        QCOMPARE(W.edPesquisa->geometry(), QRect(16, 17, 340, 25));
        QCOMPARE(W.btnAtualizar->geometry(), QRect(1048, 17, 91, 26));
        QCOMPARE(W.btnProxima->geometry(), QRect(961, 10, 90, 27));
        QCOMPARE(W.cbPaginaInsumos->geometry(), QRect(1063, 10, 76, 25));
        QCOMPARE(W.Panel1->height(), 58);
        QCOMPARE(W.Panel2->height(), 48);
        QCOMPARE(W.Panel5->height(), 20);
        // QRect::right() gives left + width - 1, so one is added to get the real edge. The label
        // is checked by that edge because its left side depends on the length of the text.
        QCOMPARE(W.lblStatusConexao->geometry().right() + 1, 1140);
        QCOMPARE(W.grdInsumos->verticalHeader()->defaultSectionSize(), 28);
        QCOMPARE(W.grdInsumos->columnCount(), 6);
        // Composições have one column more than insumos, the labour share at position 5, which
        // pushes the month to position 6.
        QCOMPARE(W.grdComposicoes->columnCount(), 7);
        QCOMPARE(W.grdComposicoes->horizontalHeaderItem(5)->text(), QStringLiteral("M.O. (%)"));
        QVERIFY(!W.BitBtn1->icon().isNull());
        QCOMPARE(W.Label1->text(),
                 QStringLiteral("Dê duplo clique ou pressione Enter para ver os detalhes."));
    }

    void fecharPedeConfirmacaoLidaDeNovo() {
        GravarPreferencias(PreferenciasSemCarga("SP"));
        TfrmPrincipal W;
        W.show();
        // close() returns whether the window accepted the event. These preferences don't ask for
        // confirmation, so it closes without a dialog.
        QVERIFY(W.close());
        QVERIFY(D->Textos().isEmpty());

        // Ligada depois de a janela existir: vale já no próximo fechamento.
        TConfiguracoes C = PreferenciasSemCarga("SP");
        C.ConfirmarAoSair = true;
        GravarPreferencias(C);
        // Closing only hid the window, which still exists on the stack, so it can be shown again.
        // The new preference must be read from the file at closing time, because the window was
        // built before it was saved.
        W.show();
        // The answer is queued before the close, because the confirmation takes it during the
        // call. False means that the user gave up leaving, so the window must stay visible.
        D->Respostas.push_back(false);
        QVERIFY(!W.close());
        QVERIFY(W.isVisible());
        QCOMPARE(D->Textos(), QStringList({"Deseja realmente sair do Tarvelindaro Consulta?"}));
        // The type is checked besides the text, since a plain notice with the same words would
        // give the user no way to refuse.
        QCOMPARE(D->Gravados.at(0).Tipo, TDialogoGravado::TTipo::Confirmacao);
        D->Respostas.push_back(true);
        QVERIFY(W.close());
        QVERIFY(!W.isVisible());
    }
};

int ExecutarTesteUiPrincipal(int argc, char** argv) {
    // The object lives on the stack for the duration of the run. Widgets need a QApplication, so
    // the caller must have created one before this. The result is zero when everything passes and
    // non-zero when something fails.
    TesteUiPrincipal T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteUiPrincipal.moc"
