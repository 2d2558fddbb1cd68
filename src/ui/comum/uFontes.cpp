/*
 * Makes Qt draw text requested in a missing font with a bundled family.
 */
#include "ui/comum/uFontes.h"

#include <QFont>
#include <QFontDatabase>

QString FamiliaSubstituta() {
    return QStringLiteral("Carlito");
}

void RegistrarFonteSubstituta() {
    if (QFontDatabase::hasFamily(QStringLiteral("Segoe UI")))
        return;
    for (const QString& Desenhada : {QStringLiteral("Segoe UI"), QStringLiteral("Segoe UI Semibold")}) {
        // Clearing first matters: insertSubstitution would append after any earlier substitute.
        QFont::removeSubstitutions(Desenhada);
        QFont::insertSubstitution(Desenhada, FamiliaSubstituta());
    }
}
