#pragma once
// Apoio dos testes da janela principal: serviço roteirizado, preferências e cache limpos, páginas de exemplo.

#include "DialogosRoteirizados.h"
#include "ServidorTeste.h"
#include "app/uDominio.h"
#include "config/uConfiguracoes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QTableWidget;
class QWidget;

inline const std::string CaminhoReferencias = "/api/desktop/referencias.php";
inline const std::string CaminhoInsumos = "/api/desktop/insumos.php";
inline const std::string CaminhoComposicoes = "/api/desktop/composicoes.php";
inline const std::string CaminhoComposicao = "/api/desktop/composicao.php";

// Um servidor por processo; cada caso começa com roteiros, requisições, pasta do usuário e cache limpos.
TServidorTeste& Servidor();
// Limpa tudo, instala diálogos roteirizados, põe a sessão e roteiriza as referências 2024-03-01, 2024-02-01.
TDialogosRoteirizados* PrepararCaso();
void EncerrarCaso();
// Troca a resposta de um caminho (os roteiros do servidor fazem fila; aqui vale sempre a última dada).
void Responder(const std::string& Caminho, TRespostaRoteirizada Resposta);
// Pasta do usuário dos testes ($XDG_CONFIG_HOME).
QString PastaUsuarioTestes();

void GravarPreferencias(const TConfiguracoes& Config);
// Preferências com estado SP e sem carga no início: os casos começam sem consulta.
TConfiguracoes PreferenciasSemCarga(const std::string& Estado = "SP");

// Linhas de exemplo com os três preços e percentuais; preço = Base, Base+1000, Base+2000 por regime.
TJson LinhaInsumo(const std::string& Codigo, const std::string& Nome, double Base);
TJson LinhaComposicao(const std::string& Codigo, const std::string& Descricao, double Base);
std::string Pagina(int PaginaAtual, int TotalPaginas, int TotalResultados, const TJson& Dados);

// Corpos JSON das requisições gravadas a um caminho.
std::vector<TJson> Corpos(const std::string& Caminho);
// Textos de uma linha da tabela (linha 0 = primeira linha de dados).
QStringList TextosLinhaGrade(const QTableWidget* Grade, int Linha);
QStringList TextosColuna(const QTableWidget* Grade, int Coluna);

// Enquanto vivo, fecha toda janela modal que aparecer, guardando o nome da classe de cada uma;
// Acao, quando dada, roda na janela antes (e decide fechá-la ela mesma).
class TFechadorModal {
public:
    explicit TFechadorModal(std::function<void(QWidget*)> Acao = {});
    ~TFechadorModal();
    QStringList Abertas;

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};
