#pragma once
// Implementação roteirizada da costura de diálogos: grava cada texto mostrado e dá as respostas pedidas.

#include "ui/comum/uDialogos.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct TDialogoGravado {
    enum class TTipo { Mensagem, Confirmacao, Navegador, Salvar, Impressao, Local, Abrir, Escolha } Tipo;
    TTipoMensagem TipoMensagem = TTipoMensagem::Simples;
    QString Titulo;
    QString Texto;
    bool Aviso = false;
};

class TDialogosRoteirizados final : public IDialogos {
public:
    std::vector<TDialogoGravado> Gravados;
    std::deque<bool> Respostas; // respostas às próximas confirmações (vazio: Não)
    bool NavegadorAbre = true;  // resultado de AbrirEndereco e de AbrirLocal
    // Respostas às próximas caixas de salvar: caminho (vazio: cancela) e filtro escolhido.
    std::deque<std::pair<QString, QString>> Arquivos;
    QStringList FiltrosVistos; // os filtros da última caixa de salvar
    // Chamado no lugar da pré-visualização (o teste desenha onde quiser); vazio: só grava o pedido.
    std::function<void(const std::function<void(QPrinter&)>&)> AoPreVisualizar;

    // Chamado a cada mensagem, com a caixa "aberta": o teste olha a janela como o usuário a veria atrás dela.
    std::function<void()> AoMostrarMensagem;

    void Mensagem(QWidget*, TTipoMensagem Tipo, const QString& Titulo, const QString& Texto) override {
        Gravados.push_back({TDialogoGravado::TTipo::Mensagem, Tipo, Titulo, Texto, false});
        if (AoMostrarMensagem)
            AoMostrarMensagem();
    }
    bool Confirmar(QWidget*, const QString& Texto, bool Aviso) override {
        Gravados.push_back({TDialogoGravado::TTipo::Confirmacao, TTipoMensagem::Simples, {}, Texto, Aviso});
        if (Respostas.empty())
            return false;
        const bool R = Respostas.front();
        Respostas.pop_front();
        return R;
    }
    bool AbrirEndereco(const QString& Endereco) override {
        Gravados.push_back({TDialogoGravado::TTipo::Navegador, TTipoMensagem::Simples, {}, Endereco, false});
        return NavegadorAbre;
    }
    bool AbrirLocal(const QString& Caminho) override {
        Gravados.push_back({TDialogoGravado::TTipo::Local, TTipoMensagem::Simples, {}, Caminho, false});
        return NavegadorAbre;
    }

    QString EscolherArquivoSalvar(QWidget*, const QString& Titulo, const QString& Sugestao,
                                  const QStringList& Filtros, QString& FiltroEscolhido) override {
        Gravados.push_back({TDialogoGravado::TTipo::Salvar, TTipoMensagem::Simples, Titulo, Sugestao, false});
        FiltrosVistos = Filtros;
        if (Arquivos.empty())
            return {};
        auto [Caminho, Filtro] = Arquivos.front();
        Arquivos.pop_front();
        if (!Filtro.isEmpty())
            FiltroEscolhido = Filtro;
        return Caminho;
    }
    void PreVisualizarImpressao(QWidget*, const std::function<void(QPrinter&)>& Desenhar) override {
        Gravados.push_back({TDialogoGravado::TTipo::Impressao, TTipoMensagem::Simples, {}, {}, false});
        if (AoPreVisualizar)
            AoPreVisualizar(Desenhar);
    }

    // Respostas às próximas caixas de abrir (vazio: cancela) e às próximas escolhas (vazio: -1, fechada).
    std::deque<QString> ArquivosAbrir;
    std::deque<int> Escolhas;
    QStringList BotoesVistos; // os botões da última escolha
    QString EscolherArquivoAbrir(QWidget*, const QString& Titulo, const QString& Pasta,
                                 const QStringList& Filtros) override {
        Gravados.push_back({TDialogoGravado::TTipo::Abrir, TTipoMensagem::Simples, Titulo, Pasta, false});
        FiltrosVistos = Filtros;
        if (ArquivosAbrir.empty())
            return {};
        QString Caminho = ArquivosAbrir.front();
        ArquivosAbrir.pop_front();
        return Caminho;
    }
    int Escolher(QWidget*, const QString& Texto, const QStringList& Botoes) override {
        Gravados.push_back({TDialogoGravado::TTipo::Escolha, TTipoMensagem::Simples, {}, Texto, false});
        BotoesVistos = Botoes;
        if (Escolhas.empty())
            return -1;
        const int R = Escolhas.front();
        Escolhas.pop_front();
        return R;
    }

    QStringList Textos() const {
        QStringList L;
        for (const auto& G : Gravados)
            L << G.Texto;
        return L;
    }
    void Limpar() { Gravados.clear(); }

    // Instala uma instância nova e devolve o ponteiro para o teste ler (a costura é a dona).
    static TDialogosRoteirizados* Instalar() {
        auto P = std::make_unique<TDialogosRoteirizados>();
        auto* Bruto = P.get();
        InstalarDialogos(std::move(P));
        return Bruto;
    }
};
