#pragma once
// Aparência comum das janelas: fontes, cores da paleta, controles criados com nome e posição, layout
// sem borda, centralização e a guarda que marca uma janela ocupada durante uma consulta.

#include "app/uGrafico.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Texto UTF-8 do núcleo como QString.
inline QString Qs(const std::string& Texto) {
    return QString::fromStdString(Texto);
}

// ---- Fontes ----
// A família do desenho das janelas; sem ela instalada o sistema põe outra face no lugar.
inline QString FamiliaSegoe() {
    return QStringLiteral("Segoe UI");
}
enum class TMedidaFonte { Pixels, Pontos };
struct TEstiloFonte {
    bool Negrito = false;
    bool Sublinhado = false;
    bool Suavizada = false; // antisserrilhado preferido
};
// Uma fonte só com a família dada (a do desenho, por padrão), no tamanho dado em pixels ou pontos.
QFont Fonte(int Tamanho, TMedidaFonte Medida, TEstiloFonte Estilo = {},
            const QString& Familia = FamiliaSegoe());
// A fonte de um controle com outro tamanho e peso; Familia vazia mantém a dele.
QFont FonteDe(const QWidget* Base, int Tamanho, TMedidaFonte Medida, TEstiloFonte Estilo = {},
              const QString& Familia = {});

// ---- Cores ----
// Fundo preenchido com a cor dada.
void PintarFundo(QWidget* Controle, const QColor& Cor);
// A cor nos papéis dados da paleta, nos grupos dados (todos, por padrão).
void PintarTexto(QWidget* Controle, const QColor& Cor, std::initializer_list<QPalette::ColorRole> Papeis,
                 std::initializer_list<QPalette::ColorGroup> Grupos = {QPalette::All});
// Cinza de texto do sistema: o texto desabilitado da paleta do controle (sem controle, a do programa).
QColor CinzaSistema(const QWidget* Controle = nullptr);
// A cor de um papel da paleta comum (app/uGrafico.h); o cinza do sistema vem da paleta do programa.
QColor Cor(const TCorGrafico& C);

// ---- Controles com nome e posição ----
QFrame* NovoPainel(QWidget* Pai, const char* Nome); // sem moldura
QLabel* NovoRotulo(QWidget* Pai, const char* Nome, const QString& Texto);
QLabel* NovoRotulo(QWidget* Pai, const char* Nome, const QString& Texto, const QRect& Geometria);
// No ponto dado, do tamanho do texto.
QLabel* NovoRotulo(QWidget* Pai, const char* Nome, const QString& Texto, QPoint Posicao);
// A fábrica de rótulos das janelas: sempre texto simples, nunca HTML (um "<b>" vindo do serviço aparece
// como chegou), na fonte dada, com Cor válida nessa cor de texto, com Geometria válida nessa posição e com
// Alinhamento dado nesse alinhamento.
QLabel* NovoRotulo(QWidget* Pai, const char* Nome, const QString& Texto, const QFont& FonteRotulo,
                   const QColor& Cor, const QRect& Geometria = {}, Qt::Alignment Alinhamento = {});
// O mesmo na fonte "Segoe UI" em pontos: o rótulo de texto que vem do serviço (códigos, nomes, mensagens).
QLabel* NovoRotuloTextoSimples(QWidget* Pai, const char* Nome, const QString& Texto, int Pontos, bool Negrito,
                               const QColor& Cor);
QPushButton* NovoBotao(QWidget* Pai, const char* Nome, const QString& Texto, const QRect& Geometria);
QCheckBox* NovaCaixa(QWidget* Pai, const char* Nome, const QString& Texto, const QRect& Geometria);
// Lista suspensa não editável, com os itens dados.
QComboBox* NovaLista(QWidget* Pai, const char* Nome, const QRect& Geometria,
                     const std::vector<std::string>& Itens = {});

// Layout vertical que ocupa o controle inteiro: sem margens nem espaço entre os filhos.
QVBoxLayout* LayoutSemBorda(QWidget* Controle);

// Centra a janela sobre o dono ou, sem dono, na área livre da tela em que ela está.
void Centrar(QWidget* Janela, const QWidget* Dono = nullptr);
// Janela de detalhe: aberta de outra janela de detalhe, em cascata a partir dela (um passo fixo, dentro da
// tela); aberta da principal, centrada na tela. Marca a janela como de detalhe para as que ela abrir.
void PosicionarDetalhe(QWidget* Janela, const QWidget* Dona);

// Enquanto vive, liga as marcas de ocupado e desabilita os controles; ao sair do escopo, por qualquer
// caminho (retorno antecipado ou exceção), desliga as marcas, reabilita os controles e roda AoSair.
class TGuardaOcupado {
public:
    TGuardaOcupado(std::initializer_list<bool*> Marcas, std::initializer_list<QWidget*> Controles,
                   std::function<void()> AoSair = {});
    ~TGuardaOcupado();
    TGuardaOcupado(const TGuardaOcupado&) = delete;
    TGuardaOcupado& operator=(const TGuardaOcupado&) = delete;

private:
    std::vector<bool*> FMarcas;
    std::vector<QWidget*> FControles;
    std::function<void()> FAoSair;
};
