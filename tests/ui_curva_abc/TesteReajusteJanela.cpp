// Reajuste dirigido pela janela do orçamento (fora da tela) contra o servidor HTTPS roteirizado: um item
// que perdeu o preço na base nova é marcado e sai dos dois totais, um que a base não tem é "não
// encontrado", a variação por etapa aparece na troca de mês, a cópia salva abre com a base nova e o
// arquivo original fica byte a byte igual (também com acento no caminho); cancelar no meio não abre janela
// nenhuma; a planilha com a curva avisa o regime e as falhas, e falha sem gravar quando um valor não cabe.
#include "api/uApiCliente.h"
#include "cache/uCacheLocal.h"
#include "orcamento/uArquivoOrcamento.h"
#include "ui/comum/uImpressao.h"
#include "ui/orcamento/uCurvaAbcJanela.h"
#include "ui/orcamento/uOrcamento.h"
#include "ui/orcamento/uReajusteJanela.h"

#include "DialogosRoteirizados.h"
#include "ListaDeAtalhos.h"
#include "ServidorTeste.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Março: os preços de sempre. Junho: o concreto sobe 10 %, o cimento perde o preço e 92000 some da base.
TRespostaRoteirizada Responder(const TRequisicaoGravada& Pedido) {
    const TJson Corpo = TJson::parse(Pedido.Corpo, nullptr, false);
    const std::string Codigo = Corpo.value("codigo", Corpo.value("termo", ""));
    const bool Junho = Corpo.value("data_ref", "") == "2024-06-01";
    if (Junho && Codigo == "92000")
        return TRespostaRoteirizada::Json(404, R"({"message": "Composição não encontrada: 92000."})");
    double Preco = Codigo == "00123" ? 10.05 : Codigo == "87316" ? 100.00 : 55.55;
    if (Junho && Codigo == "87316")
        Preco = 110.00;
    TJson Item = {
        {"codigo", Codigo}, {"nome", "ITEM " + Codigo}, {"unidade", "M3"}, {"preco_desonerado", Preco}};
    if (Junho && Codigo == "00123")
        Item["preco_desonerado"] = nullptr;
    if (Pedido.Caminho == "/api/desktop/composicao_explode.php")
        return TRespostaRoteirizada::Json(
            200, R"({"insumos": [{"tipo": "MATERIAL", "codigo": "00370", "nome": "AREIA",
            "unidade": "M3", "quantidade": 2, "preco_unitario": 50}]})");
    if (Pedido.Caminho == "/api/desktop/composicao.php")
        return TRespostaRoteirizada::Json(200, Item.dump());
    return TRespostaRoteirizada::Json(200, TJson{{"dados", TJson::array({Item})}}.dump());
}

void SalvarCaptura(QWidget* W, const QString& Nome) {
    const QString Pasta = qEnvironmentVariable("TARVELINDARO_ARTEFATOS");
    if (!Pasta.isEmpty())
        QVERIFY(W->grab().save(Pasta + "/" + Nome));
}

QByteArray Bytes(const QString& Arquivo) {
    QFile F(Arquivo);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

} // namespace

class TesteReajusteJanela : public QObject {
    Q_OBJECT

    std::unique_ptr<TServidorTeste> Servidor;
    TDialogosRoteirizados* Dialogos_ = nullptr;
    QTemporaryDir Pasta;

    // Orçamento salvo em março, SP, desonerado, BDI 20 %: duas etapas, três itens.
    std::unique_ptr<TfrmOrcamento> Abrir(const QString& Arquivo, const char* Regime = "DESONERADO") {
        TOrcamento O;
        O.Obra = "Posto de Saúde";
        O.Base = {"SP", Regime, "2024-03-01"};
        O.Bdi = 2000;
        const auto Item = [&O](const char* Codigo, TTipoItemOrcamento Tipo, int64_t Quantidade,
                               int64_t Custo) {
            return TItemOrcamento{Codigo, Tipo,  std::string("ITEM ") + Codigo, "M3", Quantidade,
                                  Custo,  O.Base};
        };
        O.Etapas = {{"Fundações",
                     {Item("87316", TTipoItemOrcamento::Composicao, 20000, 10000),
                      Item("00123", TTipoItemOrcamento::Insumo, 30000, 1005)}},
                    {"Estrutura", {Item("92000", TTipoItemOrcamento::Composicao, 15000, 5555)}}};
        std::string Mensagem;
        if (!SalvarOrcamento(O, Arquivo.toStdString(), Mensagem))
            qFatal("%s", Mensagem.c_str());
        ContextoOrcamento() = {{"2024-06-01", "2024-03-01"}, O.Base};
        auto J = std::make_unique<TfrmOrcamento>();
        J->CriarComponentes();
        if (!J->AbrirArquivo(Arquivo.toStdString()))
            qFatal("não abriu");
        J->show();
        return J;
    }

private slots:
    void initTestCase() {
        Servidor = std::make_unique<TServidorTeste>();
        DefinirEnderecoServicoParaTestes(Servidor->Endereco());
        DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
        Sessao.Token = std::string(64, 'a');
        QVERIFY(Pasta.isValid());
    }

    void init() {
        Servidor->LimparRoteiros();
        Servidor->LimparRequisicoes();
        Servidor->ZerarContagens();
        Servidor->DefinirConexao(TServidorTeste::TConexao::Manter);
        Servidor->DefinirPadrao(Responder);
        Dialogos_ = TDialogosRoteirizados::Instalar();
        // Sem preços nem listas guardados de um caso para o outro.
        std::string MensagemCache;
        QVERIFY(LimparCache(MensagemCache));
    }

    void cleanupTestCase() {
        InstalarDialogos(nullptr);
        DefinirEnderecoServicoParaTestes({});
        DefinirCertificadosCAParaTestes({});
        Servidor.reset();
    }

    void itemSemPrecoNaBaseNovaFicaForaDosDoisTotais() {
        const QString Original = Pasta.filePath(QStringLiteral("posto.orcamento"));
        auto J = Abrir(Original);
        const QByteArray Antes = Bytes(Original);
        QVERIFY(!Antes.isEmpty());

        // Pela caixa: junho no lugar de março.
        QTimer::singleShot(0, [] {
            auto* Caixa = qobject_cast<TfrmEscolherBase*>(QApplication::activeModalWidget());
            QVERIFY(Caixa != nullptr);
            QVERIFY2(!Caixa->btnComparar->isEnabled(), "a mesma base não compara");
            Caixa->cbReferencia->setCurrentIndex(Caixa->cbReferencia->findData(QStringLiteral("2024-06-01")));
            QVERIFY(Caixa->btnComparar->isEnabled());
            Caixa->btnComparar->click();
        });
        J->findChild<QAction*>(QStringLiteral("actCompararBase"))->trigger();
        auto* R = J->findChild<TfrmReajuste*>();
        QVERIFY(R != nullptr);
        // Uma consulta por código na base nova, em junho.
        QCOMPARE(Servidor->Requisicoes().size(), std::size_t{3});
        for (const auto& Req : Servidor->Requisicoes())
            QCOMPARE(TJson::parse(Req.Corpo).value("data_ref", ""), std::string("2024-06-01"));

        // Com BDI de 20 %: concreto 120,00 → 132,00 (2 × = 240,00 → 264,00, +10 %); o cimento sem preço em
        // junho e o 92000 não encontrado ficam fora dos dois totais.
        QTableWidget* G = R->grdReajuste;
        QCOMPARE(G->rowCount(), 3);
        const auto Linha = [G](int L) {
            QStringList Celulas;
            for (int C = 0; C < G->columnCount(); ++C)
                Celulas << G->item(L, C)->text();
            return Celulas;
        };
        QCOMPARE(Linha(0), (QStringList{"1.1", "87316", "ITEM 87316", "M3", "2,0000", "R$ 120,00",
                                        "R$ 132,00", "R$ 12,00", "10,00%", "R$ 240,00", "R$ 264,00", ""}));
        QCOMPARE(Linha(1), (QStringList{"1.2", "00123", "ITEM 00123", "M3", "3,0000", "R$ 12,06", "", "", "",
                                        "R$ 36,18", "", "sem preço na base nova"}));
        QCOMPARE(Linha(2).mid(0, 2), (QStringList{"2.1", "92000"}));
        QCOMPARE(Linha(2).at(11), QStringLiteral("não encontrado"));
        QCOMPARE(Linha(2).at(6), QString());
        QCOMPARE(R->lblTotais->text(),
                 QStringLiteral(
                     "Total na base atual: R$ 240,00   |   Total na base nova: R$ 264,00   |   Diferença: "
                     "R$ 24,00   |   Variação: +10,00%   |   Fora dos dois totais: 2 itens marcados"));
        // Troca de mês: a variação por etapa aparece; a estrutura não tem item comparável.
        QVERIFY(R->MostraEtapas());
        QVERIFY(!R->grdEtapas->isHidden());
        QCOMPARE(R->grdEtapas->rowCount(), 2);
        QCOMPARE(R->grdEtapas->item(0, 0)->text(), QStringLiteral("1 - Fundações"));
        QCOMPARE(R->grdEtapas->item(0, 4)->text(), QStringLiteral("10,00%"));
        QCOMPARE(R->grdEtapas->item(1, 4)->text(), QString());
        R->resize(1300, 720);
        SalvarCaptura(R, QStringLiteral("reajuste.png"));
        R->resize(R->minimumSize());
        SalvarCaptura(R, QStringLiteral("reajuste-minima.png"));

        // A cópia na base nova: abre com junho, o concreto a 110,00, o cimento e o 92000 sem preço.
        const QString Copia = Pasta.filePath(QStringLiteral("posto-junho.orcamento"));
        Dialogos_->Arquivos.push_back({Copia, QString()});
        R->btnSalvarNovo->click();
        QCOMPARE(R->lblStatus->text(),
                 QStringLiteral("Cópia na base nova salva em ") + Copia + QStringLiteral("."));
        TOrcamento Lido;
        std::string Mensagem;
        QVERIFY2(AbrirOrcamento(Copia.toStdString(), Lido, Mensagem), Mensagem.c_str());
        QCOMPARE(Lido.Base, (TBasePreco{"SP", "DESONERADO", "2024-06-01"}));
        QCOMPARE(Lido.Etapas.at(0).Itens.at(0).Custo, std::optional<int64_t>(11000));
        QVERIFY(!Lido.Etapas.at(0).Itens.at(1).Custo);
        QVERIFY(!Lido.Etapas.at(1).Itens.at(0).Custo);
        QCOMPARE(Lido.Obra, std::string("Posto de Saúde"));
        // O original, no disco e na janela, não mudou.
        QCOMPARE(Bytes(Original), Antes);
        QCOMPARE(J->Orcamento().Base.Referencia, std::string("2024-03-01"));
        QVERIFY(!J->Alterado());

        // Salvar por cima do original é recusado.
        Dialogos_->Limpar();
        Dialogos_->Arquivos.push_back({Original, QString()});
        R->btnSalvarNovo->click();
        QCOMPARE(Dialogos_->Textos().last(),
                 QStringLiteral("Escolha outro arquivo: o orçamento original não é modificado."));
        QCOMPARE(Bytes(Original), Antes);

        // Exportação: as duas abas (itens e etapas).
        QCOMPARE(R->PastaReajuste().Abas.size(), std::size_t{2});
        QCOMPARE(R->DocumentoReajuste().Secoes.size(), std::size_t{2});
        R->close();
    }

    void outraUFSemEtapasECancelarNaoAbreJanela() {
        auto J = Abrir(Pasta.filePath(QStringLiteral("uf.orcamento")));
        TfrmReajuste* R = J->CompararComBase({"RJ", "DESONERADO", "2024-03-01"});
        QVERIFY(R != nullptr);
        QVERIFY(!R->MostraEtapas());
        QVERIFY(R->grdEtapas->isHidden());
        QCOMPARE(R->PastaReajuste().Abas.size(), std::size_t{1});
        QCOMPARE(R->Reajuste().Geral.Variacao, std::optional<int64_t>(0));
        R->close();

        // Cancelar no meio: nada abre e o orçamento fica como estava.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(J->findChildren<TfrmReajuste*>().isEmpty());
        J->AoReceberPreco = [&J] { J->CancelarPrecificacao(); };
        QVERIFY(J->CompararComBase({"SP", "DESONERADO", "2024-06-01"}) == nullptr);
        QVERIFY(J->findChildren<TfrmReajuste*>().isEmpty());
        QCOMPARE(J->lblStatus->text(), QStringLiteral("Comparação cancelada."));
        QVERIFY(!J->Alterado());
    }

    void planilhaDoOrcamentoComACurvaAbc() {
        auto J = Abrir(Pasta.filePath(QStringLiteral("planilha.orcamento")));
        const QString Xlsx = Pasta.filePath(QStringLiteral("planilha.xlsx"));
        // Pelo Ctrl+E: a caixa de salvar e a pergunta da curva, respondida com Sim.
        Dialogos_->Arquivos.push_back({Xlsx, QString()});
        Dialogos_->Respostas.push_back(true);
        J->ExportarEscolhido();
        QVERIFY(Dialogos_->Textos().contains(
            QStringLiteral("Incluir na planilha as abas da curva ABC de serviços e de insumos?")));
        QCOMPARE(Servidor->RequisicoesPara("/api/desktop/composicao_explode.php").size(), std::size_t{2});
        QProcess Leitor;
        Leitor.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import openpyxl,sys; p=openpyxl.load_workbook(sys.argv[1]); "
                            "print('|'.join(p.sheetnames)); f=p['Curva ABC de insumos']; "
                            "r=[c.row for c in f['A'] if c.value == 'Posição'][0] + 1; "
                            "print(f.cell(r, 3).value, f.cell(r, 8).value, f.cell(r, 10).number_format)"),
             Xlsx});
        QVERIFY(Leitor.waitForFinished(60000));
        QCOMPARE(Leitor.exitCode(), 0);
        // As duas composições pedem 2 × 2 + 2 × 1,5 = 7 m³ de areia a R$ 50,00.
        QCOMPARE(QString::fromUtf8(Leitor.readAllStandardOutput()),
                 QStringLiteral("Orçamento sintético|Analítico|Curva ABC de serviços|Curva ABC de insumos\n"
                                "00370 350 0.00%\n"));
        // Sem a curva (a resposta padrão, Não), as duas abas de sempre.
        Servidor->LimparRequisicoes();
        Dialogos_->Arquivos.push_back({Xlsx, QString()});
        J->ExportarEscolhido();
        QVERIFY(Servidor->RequisicoesPara("/api/desktop/composicao_explode.php").empty());
    }

    // Uma quantidade de insumo que não cabe: a exportação falha com a mensagem, nada é gravado e o
    // orçamento segue aberto.
    void planilhaComCurvaQueNaoCabeFalhaSemGravar() {
        Servidor->DefinirPadrao([](const TRequisicaoGravada& R) {
            if (R.Caminho == "/api/desktop/composicao_explode.php")
                return TRespostaRoteirizada::Json(
                    200, R"({"insumos": [{"tipo": "MATERIAL", "codigo": "00370", "nome": "AREIA",
                    "unidade": "M3", "quantidade": 900000000, "preco_unitario": 50}]})");
            return Responder(R);
        });
        auto J = Abrir(Pasta.filePath(QStringLiteral("enorme.orcamento")));
        const QString Xlsx = Pasta.filePath(QStringLiteral("enorme.xlsx"));
        Dialogos_->Arquivos.push_back({Xlsx, QString()});
        Dialogos_->Respostas.push_back(true);
        J->ExportarEscolhido();
        QVERIFY(!QFileInfo::exists(Xlsx));
        QVERIFY2(Dialogos_->Textos().contains(QStringLiteral("valor grande demais para o orçamento")),
                 qPrintable(Dialogos_->Textos().join(QLatin1Char('|'))));
        // Uma caixa só, com o motivo: não foi um Cancelar.
        QVERIFY(!Dialogos_->Textos().contains(QStringLiteral("Exportação cancelada.")));
        QVERIFY(J->isVisible());
        QVERIFY(!J->Alterado());
    }

    // Sem encargos: a aba de insumos diz que as listas vieram no desonerado e quais composições ficaram
    // de fora e por quê, como a janela da curva.
    void planilhaSemEncargosAvisaORegimeEAsFalhas() {
        Servidor->DefinirPadrao([](const TRequisicaoGravada& R) {
            if (R.Caminho == "/api/desktop/composicao_explode.php" &&
                TJson::parse(R.Corpo).value("codigo", "") == "92000")
                return TRespostaRoteirizada::Json(404, R"({"message": "Composição não encontrada: 92000."})");
            return Responder(R);
        });
        auto J = Abrir(Pasta.filePath(QStringLiteral("sem-encargos.orcamento")), "SEM_ENCARGOS");
        const QString Xlsx = Pasta.filePath(QStringLiteral("sem-encargos.xlsx"));
        Dialogos_->Arquivos.push_back({Xlsx, QString()});
        Dialogos_->Respostas.push_back(true);
        J->ExportarEscolhido();
        QVERIFY(QFileInfo::exists(Xlsx));
        QProcess Leitor;
        Leitor.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import openpyxl,sys; f=openpyxl.load_workbook(sys.argv[1])['Curva ABC de "
                            "insumos']\nfor l in f.iter_rows(values_only=True):\n"
                            " print('|'.join(str(c) for c in l if c is not None))"),
             Xlsx});
        QVERIFY(Leitor.waitForFinished(60000));
        QCOMPARE(Leitor.exitCode(), 0);
        const QString Texto = QString::fromUtf8(Leitor.readAllStandardOutput());
        QVERIFY2(Texto.contains(QStringLiteral("Sem encargos (listas explodidas no regime desonerado)")),
                 qPrintable(Texto));
        QVERIFY2(Texto.contains(QStringLiteral(
                     "Composições sem lista explodida, fora da curva de insumos: 92000 (Composição não "
                     "encontrada: 92000.). A lista explodida não tem o regime sem encargos: os insumos estão "
                     "no regime desonerado.")),
                 qPrintable(Texto));
    }

    // Caminho com acento, escrito de outro jeito: ainda é o original, e a cópia não vai por cima dele.
    void originalComAcentoContinuaProtegido() {
        QVERIFY(QDir(Pasta.path()).mkpath(QStringLiteral("março")));
        const QString Original = Pasta.filePath(QStringLiteral("março/orçamento-açúcar.orcamento"));
        auto J = Abrir(Original);
        const QByteArray Antes = Bytes(Original);
        TfrmReajuste* R = J->CompararComBase({"RJ", "DESONERADO", "2024-03-01"});
        QVERIFY(R != nullptr);
        Dialogos_->Limpar();
        Dialogos_->Arquivos.push_back(
            {Pasta.filePath(QStringLiteral("março/../março/orçamento-açúcar.orcamento")), QString()});
        R->btnSalvarNovo->click();
        QVERIFY(!Dialogos_->Textos().isEmpty());
        QCOMPARE(Dialogos_->Textos().last(),
                 QStringLiteral("Escolha outro arquivo: o orçamento original não é modificado."));
        QCOMPARE(Bytes(Original), Antes);
        R->close();
    }

    // F1 na caixa de escolher a base: a lista dos atalhos.
    void f1NaEscolhaDaBaseMostraOsAtalhos() {
        TfrmEscolherBase Caixa(nullptr, {"SP", "DESONERADO", "2024-03-01"}, {"2024-06-01"});
        Caixa.show();
        Caixa.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Caixa));
        QCOMPARE(TituloDaListaDeAtalhos(&Caixa), QStringLiteral("Atalhos do teclado"));
    }

    void curvaAbcPeloMenuDoOrcamento() {
        auto J = Abrir(Pasta.filePath(QStringLiteral("abc.orcamento")));
        J->findChild<QAction*>(QStringLiteral("actCurvaAbc"))->trigger();
        auto* Curva = J->findChild<TfrmCurvaAbc*>();
        QVERIFY(Curva != nullptr);
        // Os serviços com BDI, como o orçamento soma: 240,00 + 36,18 + 1,5 × 66,66 = 99,99.
        QCOMPARE(Curva->CurvaServicos().TotalCentavos, int64_t{24000 + 3618 + 9999});
        QCOMPARE(Curva->CurvaServicos().Linhas.front().Codigo, std::string("87316"));
        Curva->close();
    }
};

int ExecutarTesteReajusteJanela(int argc, char** argv) {
    TesteReajusteJanela T;
    return QTest::qExec(&T, argc, argv);
}

#include "TesteReajusteJanela.moc"
