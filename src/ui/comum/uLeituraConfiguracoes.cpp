/*
 * Turns an exception from CarregarConfiguracoes into an error box on Pai, so it does not reach the
 * Qt event loop; the two functions differ in what the caller is left with after a failure.
 */
#include "ui/comum/uLeituraConfiguracoes.h"

#include "ui/comum/uDialogos.h"

#include <exception>

TConfiguracoes CarregarConfiguracoesNaJanela(QWidget* Pai) {
    try {
        return CarregarConfiguracoes();
    } catch (const std::exception& Erro) {
        MostrarErro(Pai, QString(), QString::fromUtf8(Erro.what()));
    } catch (...) {
        MostrarErro(Pai, QString(), QStringLiteral("Não foi possível ler as preferências."));
    }
    return TConfiguracoes{};
}

bool LerConfiguracoesNaJanela(QWidget* Pai, TConfiguracoes& Config) {
    try {
        // A throwing read never reaches the assignment, so Config keeps its previous values.
        Config = CarregarConfiguracoes();
        return true;
    } catch (const std::exception& Erro) {
        MostrarErro(Pai, QString(), QString::fromUtf8(Erro.what()));
    } catch (...) {
        MostrarErro(Pai, QString(), QStringLiteral("Não foi possível ler as preferências."));
    }
    return false;
}
