/*
 * Builds the caption and label of the class-lending group; the grade-year note and the sentence
 * about choosing students appear only when grade-year lending is on.
 */
#include "settings/KlassenHinweis.h"

KlassenHinweisTexts KlassenausleiheHinweis(bool jahrgangsAusleihe) {
    const QString a = jahrgangsAusleihe ? QStringLiteral(" (bei Ausleihe auch Jg. möglich)") : QString();
    const QString b = jahrgangsAusleihe ? QStringLiteral("\nSie können Schüler auswählen.")
                                        : QStringLiteral("..");
    KlassenHinweisTexts t;
    t.caption = jahrgangsAusleihe ? QStringLiteral("Klasse (Jahrgang)") : QStringLiteral("Klasse");
    // `b` follows the sentence's own full stop, so with grade-year lending off the label ends in
    // three dots.
    t.label = QStringLiteral("Die Schüler der Klasse") + a +
              QStringLiteral(" sind vorgegeben, alle Vorgänge betreffen den gleichen Buchsatz.") + b;
    return t;
}
