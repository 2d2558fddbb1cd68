#pragma once
// Implementação roteirizada da costura de diálogos: grava cada texto mostrado e dá as respostas pedidas.

#include "ui/uDialogos.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

struct TDialogoGravado {
    enum class TTipo { Mensagem, Confirmacao, Navegador } Tipo;
    TTipoMensagem TipoMensagem = TTipoMensagem::Informacao;
    QString Titulo;
    QString Texto;
    bool Aviso = false;
};

class TDialogosRoteirizados final : public IDialogos {
public:
    std::vector<TDialogoGravado> Gravados;
    std::deque<bool> Respostas; // respostas às próximas confirmações (vazio: Não)
    bool NavegadorAbre = true;  // resultado de AbrirEndereco

    void Mensagem(QWidget*, TTipoMensagem Tipo, const QString& Titulo, const QString& Texto) override {
        Gravados.push_back({TDialogoGravado::TTipo::Mensagem, Tipo, Titulo, Texto, false});
    }
    bool Confirmar(QWidget*, const QString& Texto, bool Aviso) override {
        Gravados.push_back(
            {TDialogoGravado::TTipo::Confirmacao, TTipoMensagem::Informacao, {}, Texto, Aviso});
        if (Respostas.empty())
            return false;
        const bool R = Respostas.front();
        Respostas.pop_front();
        return R;
    }
    bool AbrirEndereco(const QString& Endereco) override {
        Gravados.push_back(
            {TDialogoGravado::TTipo::Navegador, TTipoMensagem::Informacao, {}, Endereco, false});
        return NavegadorAbre;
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
