// Uma sessão roteirizada completa (login, pesquisas, as duas janelas de detalhe com todas as abas)
// e depois a varredura: nem a senha nem o token aparecem em arquivo algum da pasta de configuração
// (preferências e cache incluídos) nem no que o programa escreveu na saída padrão e de erro.

#include "DialogosRoteirizados.h"
#include "ServidorTeste.h"
#include "api/uApiCliente.h"
#include "cache/uCacheLocal.h"
#include "ui/composicao/uDetalheComposicao.h"
#include "ui/inicio/uLogin.h"
#include "ui/insumo/uDetalheInsumo.h"
#include "ui/principal/uPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

// Declarada antes das cadeias cruas: o moc se perde nelas.
class TesteSegredos : public QObject {
    Q_OBJECT

private slots:
    void senhaETokenNaoFicamEmArquivoNemNaSaida();
};

namespace fs = std::filesystem;

namespace {

const std::string Senha = "S3nh@-Secreta-de-Teste!";
const std::string Token = "7f3a9c0e5b1d4f2a8c6e0b3d5f7a9c1e3b5d7f9a1c3e5b7d9f1a3c5e7b9d1f3a";

std::string LerArquivo(const fs::path& Caminho) {
    std::ifstream Arquivo(Caminho, std::ios::binary);
    std::ostringstream Texto;
    Texto << Arquivo.rdbuf();
    return Texto.str();
}

// Desvia um descritor (1 ou 2) para um arquivo enquanto vive, e devolve o que foi escrito.
class TCaptura {
public:
    TCaptura(int Descritor, const fs::path& Arquivo) : FDescritor(Descritor), FArquivo(Arquivo) {
        std::fflush(nullptr);
        FCopia = dup(Descritor);
        std::FILE* Destino = std::fopen(Arquivo.c_str(), "wb");
        dup2(fileno(Destino), Descritor);
        std::fclose(Destino);
    }
    std::string Terminar() {
        std::fflush(nullptr);
        dup2(FCopia, FDescritor);
        close(FCopia);
        return LerArquivo(FArquivo);
    }

private:
    int FDescritor;
    fs::path FArquivo;
    int FCopia;
};

// A janela de detalhe processa eventos antes de ficar modal: espera ela aparecer para agir e fechar.
void FecharModalDepois(const std::function<void(QDialog*)>& Acao) {
    QTimer::singleShot(10, [Acao] {
        auto* Janela = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!Janela) {
            FecharModalDepois(Acao);
            return;
        }
        Acao(Janela);
        Janela->reject();
    });
}

// Percorre todas as abas da janela de detalhe, o que dispara as consultas de cada uma.
void PercorrerAbas(QDialog* Janela) {
    auto* Abas = Janela->findChild<QTabWidget*>(QStringLiteral("pgDetalhes"));
    if (!Abas)
        return;
    for (int I = 0; I < Abas->count(); ++I) {
        Abas->setCurrentIndex(I);
        QCoreApplication::processEvents();
    }
}

} // namespace

void TesteSegredos::senhaETokenNaoFicamEmArquivoNemNaSaida() {
    const fs::path Pasta = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString();
    fs::remove_all(Pasta);
    fs::create_directories(Pasta);
    const fs::path Saida = fs::temp_directory_path() / ("tarvelindaro-segredos-" + std::to_string(getpid()));
    fs::create_directories(Saida);

    TServidorTeste Servidor;
    DefinirEnderecoServicoParaTestes(Servidor.Endereco());
    DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
    auto* Dialogos = TDialogosRoteirizados::Instalar();
    Servidor.Roteirizar("/api/desktop/login.php",
                        TRespostaRoteirizada::Json(200, R"({"success":true,"token":")" + Token + "\"}"));
    Servidor.Roteirizar("/api/desktop/referencias.php",
                        TRespostaRoteirizada::Json(200, R"({"success":true,"referencias":["2026-11-01"]})"));
    Servidor.Roteirizar(
        "/api/desktop/insumos.php",
        TRespostaRoteirizada::Json(
            200,
            R"({"pagina":1,"total_paginas":1,"total_resultados":1,"estado":"SP","dados":[{"codigo":"00370",)"
            R"("nome":"CIMENTO","unidade":"KG","tipo":"MATERIAL","preco_desonerado":0.71,)"
            R"("preco_naodesonerado":0.74,"preco_semencargos":0.69,"data_referencia":"2026-11-01"}]})"));
    Servidor.Roteirizar(
        "/api/desktop/composicoes.php",
        TRespostaRoteirizada::Json(
            200, R"({"pagina":1,"total_paginas":1,"total_resultados":1,"dados":[{"codigo":87878,)"
                 R"("descricao":"CHAPISCO","unidade":"M2","grupo":"REVESTIMENTO","preco_desonerado":5.1,)"
                 R"("data_referencia":"2026-11-01"}]})"));
    Servidor.Roteirizar("/api/desktop/composicao.php",
                        TRespostaRoteirizada::Json(200, R"({"codigo":87878,"nome":"CHAPISCO","itens":[]})"));
    Servidor.Roteirizar("/api/desktop/composicao_explode.php",
                        TRespostaRoteirizada::Json(200, R"({"insumos":[],"valor_total":0})"));
    Servidor.Roteirizar(
        "/api/desktop/historico.php",
        TRespostaRoteirizada::Json(200, R"({"historico":[{"data":"2026-11-01","preco_desonerado":1}]})"));

    TCaptura CapturaSaida(1, Saida / "stdout.txt");
    TCaptura CapturaErro(2, Saida / "stderr.txt");
    {
        TfrmLogin Login;
        Login.edEmail->setText(QStringLiteral("  ana@exemplo.com.br "));
        Login.edSenha->setText(QString::fromStdString(Senha));
        Login.chkLembrarEmail->setChecked(true);
        Login.btnEntrarClick();
    }
    QCOMPARE(QString::fromStdString(Sessao.Token), QString::fromStdString(Token));
    {
        TfrmPrincipal Principal;
        Principal.edPesquisa->setText(QStringLiteral("cimento"));
        Principal.btnPesquisarClick();
        Principal.cbEstado->setCurrentIndex(25); // SP
        Principal.edPesquisaComposicao->setText(QStringLiteral("chapisco"));
        Principal.btnPesquisarComposicaoClick();
        FecharModalDepois(PercorrerAbas);
        AbrirDetalheInsumo(&Principal, "00370", "SP", "DESONERADO", "2026-11-01");
        FecharModalDepois(PercorrerAbas);
        AbrirDetalheComposicao(&Principal, "87878", "SP", "DESONERADO", "2026-11-01");
    }
    FinalizarCache();
    const std::string Escrito = CapturaSaida.Terminar() + CapturaErro.Terminar();

    // A sessão de fato aconteceu: o serviço recebeu a senha e as consultas levaram o token.
    QVERIFY(!Servidor.RequisicoesPara("/api/desktop/historico.php").empty());
    QVERIFY(!Servidor.RequisicoesPara("/api/desktop/composicao_explode.php").empty());
    QVERIFY(fs::exists(ArquivoCache()));
    QVERIFY(Dialogos->Textos().isEmpty());

    int Arquivos = 0;
    for (const auto& Item : fs::recursive_directory_iterator(Pasta)) {
        if (!Item.is_regular_file())
            continue;
        ++Arquivos;
        const std::string Conteudo = LerArquivo(Item.path());
        QVERIFY2(Conteudo.find(Senha) == std::string::npos, Item.path().c_str());
        QVERIFY2(Conteudo.find(Token) == std::string::npos, Item.path().c_str());
    }
    QVERIFY(Arquivos >= 2); // preferências e cache, ao menos
    QVERIFY(Escrito.find(Senha) == std::string::npos);
    QVERIFY(Escrito.find(Token) == std::string::npos);
    fs::remove_all(Saida);
}

QTEST_MAIN(TesteSegredos)
#include "TesteSegredos.moc"
