/*
 * Gives the window tests a scripted server, a clean user folder and scripted dialogs. The server
 * and the table of replies are process-wide, so state would leak from case to case without
 * PrepararCaso, which resets them and installs the dialogs; EncerrarCaso shuts down the cache and
 * removes the dialogs. Between the two, a test scripts replies with Responder, drives the window,
 * then reads back the request bodies and grid texts. Preferences are saved after PrepararCaso,
 * since it empties the folder.
 */
#include "Apoio.h"

#include "api/uApiCliente.h"
#include "cache/uCacheLocal.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

TServidorTeste& Servidor() {
    static TServidorTeste S;
    return S;
}

namespace {
std::map<std::string, TRespostaRoteirizada>& RespostasAtuais() {
    static std::map<std::string, TRespostaRoteirizada> M;
    return M;
}
} // namespace

// Clears the server's scripts and replays the whole table, so a second reply for a path replaces
// the first while other paths keep theirs.
void Responder(const std::string& Caminho, TRespostaRoteirizada Resposta) {
    auto& M = RespostasAtuais();
    M[Caminho] = std::move(Resposta);
    Servidor().LimparRoteiros();
    for (const auto& [C, R] : M)
        Servidor().Roteirizar(C, R);
}

QString PastaUsuarioTestes() {
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}

TDialogosRoteirizados* PrepararCaso() {
    FinalizarCache();
    const QString Pasta = PastaUsuarioTestes();
    // An empty path would make QDir mean the current directory, and the loop would delete its
    // contents.
    if (!Pasta.isEmpty()) {
        QDir Dir(Pasta);
        for (const QString& Nome : Dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString Caminho = Dir.filePath(Nome);
            if (QFileInfo(Caminho).isDir())
                QDir(Caminho).removeRecursively();
            else
                QFile::remove(Caminho);
        }
    }
    auto& S = Servidor();
    // Cleared along with the server's scripts, or the next Responder would replay the previous
    // case's replies.
    RespostasAtuais().clear();
    S.LimparRoteiros();
    S.LimparRequisicoes();
    DefinirEnderecoServicoParaTestes(S.Endereco());
    DefinirCertificadosCAParaTestes(TServidorTeste::ArquivoCA());
    Sessao.Token = std::string(64, 'a');
    Sessao.Email = "  ana@exemplo.com.br ";
    // Default reply with two months; a case can override it by calling Responder for the same
    // path.
    Responder(CaminhoReferencias, TRespostaRoteirizada::Json(
                                      200, R"({"success":true,"referencias":["2024-03-01","2024-02-01"]})"));
    return TDialogosRoteirizados::Instalar();
}

void EncerrarCaso() {
    FinalizarCache();
    InstalarDialogos(nullptr);
}

void GravarPreferencias(const TConfiguracoes& Config) {
    SalvarConfiguracoes(Config);
}

TConfiguracoes PreferenciasSemCarga(const std::string& Estado) {
    TConfiguracoes C;
    C.Estado = Estado;
    C.CarregarInsumosAoIniciar = false;
    return C;
}

// The offsets show which price was read: Base 12.5 gives 12.5, 1012.5 and 2012.5.
TJson LinhaInsumo(const std::string& Codigo, const std::string& Nome, double Base) {
    TJson L = TJson::object();
    L["codigo"] = Codigo;
    L["nome"] = Nome;
    L["unidade"] = "KG";
    L["tipo"] = "Material";
    L["preco_desonerado"] = Base;
    L["preco_naodesonerado"] = Base + 1000;
    L["preco_semencargos"] = Base + 2000;
    L["data_referencia"] = "2024-03-01";
    return L;
}

TJson LinhaComposicao(const std::string& Codigo, const std::string& Descricao, double Base) {
    TJson L = TJson::object();
    L["codigo"] = Codigo;
    L["descricao"] = Descricao;
    L["unidade"] = "M2";
    L["grupo"] = "Paredes";
    L["preco_desonerado"] = Base;
    L["preco_naodesonerado"] = Base + 1000;
    L["preco_semencargos"] = Base + 2000;
    L["percentual_mao_obra_desonerado"] = "41,50";
    L["percentual_mao_obra_naodesonerado"] = "43,25";
    L["data_referencia"] = "2024-03-01";
    return L;
}

std::string Pagina(int PaginaAtual, int TotalPaginas, int TotalResultados, const TJson& Dados) {
    TJson R = TJson::object();
    R["success"] = true;
    R["pagina"] = PaginaAtual;
    R["total_paginas"] = TotalPaginas;
    R["total_resultados"] = TotalResultados;
    R["dados"] = Dados;
    return R.dump();
}

std::vector<TJson> Corpos(const std::string& Caminho) {
    std::vector<TJson> R;
    // With exceptions off, a malformed body becomes a discarded value, keeping one entry per
    // request.
    for (const auto& Req : Servidor().RequisicoesPara(Caminho))
        R.push_back(TJson::parse(Req.Corpo, nullptr, false));
    return R;
}

QStringList TextosLinhaGrade(const QTableWidget* Grade, int Linha) {
    QStringList L;
    for (int C = 0; C < Grade->columnCount(); ++C) {
        const auto* Item = Grade->item(Linha, C);
        L << (Item ? Item->text() : QString());
    }
    return L;
}

QStringList TextosColuna(const QTableWidget* Grade, int Coluna) {
    QStringList L;
    for (int R = 0; R < Grade->rowCount(); ++R) {
        const auto* Item = Grade->item(R, Coluna);
        L << (Item ? Item->text() : QString());
    }
    return L;
}

struct TFechadorModal::TImpl {
    QTimer Timer;
    // QPointer turns null when its window dies, so a new window at the same address still counts
    // as unseen.
    QList<QPointer<QWidget>> Vistas;
};

TFechadorModal::TFechadorModal(std::function<void(QWidget*)> Acao) : Impl(std::make_unique<TImpl>()) {
    Impl->Timer.setInterval(20);
    // Timers keep firing inside a modal dialog's own event loop, which lets this reach a dialog
    // that blocks the test.
    QObject::connect(&Impl->Timer, &QTimer::timeout, [this, Acao] {
        QWidget* W = QApplication::activeModalWidget();
        if (!W)
            return;
        if (!Impl->Vistas.contains(QPointer<QWidget>(W))) {
            Impl->Vistas << QPointer<QWidget>(W);
            Abertas << QString::fromLatin1(W->metaObject()->className());
            if (Acao) {
                Acao(W);
                // Acao may have destroyed W, so it is not touched again; if still modal, it is
                // closed on a later tick.
                return;
            }
        }
        W->close();
    });
    Impl->Timer.start();
}

// Defined here because unique_ptr needs the complete TImpl to delete it.
TFechadorModal::~TFechadorModal() = default;
