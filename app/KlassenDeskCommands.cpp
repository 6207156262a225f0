/*
 * Builds one KAuslDesk for the whole run, kept alive by the shared_ptr copies in both button
 * lambdas. Each click refreshes the desk's print hooks and trace flag before opening it.
 */
#include "app/KlassenDeskCommands.h"

#include "app/UMain.h"
#include "lending/KAuslDesk.h"
#include "ui_UMain.h"

#include <QPushButton>

#include <memory>

namespace {
// Handler of Button4 and Button5: the desk opens in lending mode for Button4.
void Button4Click(TFMain &w, KAuslDesk &desk, bool ausleihe) {
    // A failed standard-file check leaves the desk untouched.
    if (!w.EnsureStandardFile())
        return;
    // Hooks are copied on every click, so hooks set on the window after installation still take
    // effect.
    desk.prints.klassenausleihe = w.hooks.printKlassenausleihe;
    desk.prints.jahrgangsausleihe = w.hooks.printJahrgangsausleihe;
    desk.prints.aktuelleAusleihe = w.hooks.printAktuelleAusleihe;
    // With no arguments, value(0) gives a default QString, so tracing is off.
    desk.trace = w.arguments().value(0) == QLatin1String("t");
    desk.open(ausleihe);
}
} // namespace

void installKlassenDesk(TFMain &w) {
    auto desk = std::make_shared<KAuslDesk>(w.globals(), w.prompts(), w.sound(), w.help(), w,
                                            w.kursDesk(), &w);
    QObject::connect(w.ui()->Button4, &QPushButton::clicked, &w,
                     [&w, desk] { Button4Click(w, *desk, true); });
    QObject::connect(w.ui()->Button5, &QPushButton::clicked, &w,
                     [&w, desk] { Button4Click(w, *desk, false); });
}
