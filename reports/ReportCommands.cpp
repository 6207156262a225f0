/*
 * Checks and prompts that come before a report is printed, for the print buttons of the reports
 * page, the menus, the context menus and the book-set dialog. Callers pass in keys or row indices;
 * these are turned into persons, book sets or copies. Empty choices are refused with a message,
 * the user is asked where a choice needs confirming, and the printer is checked through the
 * device's DruckerPruefen before a Print... function draws the report. The BDruSeite functions
 * return a BDruErgebnis telling the caller where to put the focus, whether anything was printed,
 * and whether to clear the "marked only" box. The setup commands query the print service through
 * checkPrinter first, then store margins and the chosen printer under RegKeyPath in the settings.
 */
#include "reports/ReportCommands.h"

#include "platform/Prompts.h"
#include "records/Globals.h"
#include "records/RegFunc.h"
#include "reports/UDruckenBogen.h"

namespace {
// Message used by the printer check when the caller gives none of its own.
const QString kDruckerproblem = QStringLiteral("Druckerproblem");

// Passes the target, the prompts and the message to the device's DruckerPruefen and returns its
// answer; callers print only when it returns true.
bool Drucker(ReportEnv &env, const QString &meldung = kDruckerproblem) {
    return env.dev.DruckerPruefen(env.target, env.prompts, meldung);
}

// Keys that PersonOf cannot resolve are dropped, so the result keeps the order of keys but may be
// shorter, or empty.
QList<const TSchueler *> Personen(const TGlobals &g, const QList<BerichtKey> &keys) {
    QList<const TSchueler *> r;
    for (const BerichtKey &k : keys)
        if (const TSchueler *s = PersonOf(g, k))
            r.append(s);
    return r;
}

// Works like Personen but resolves book sets through SatzOf.
QList<const TBuchSatz *> Saetze(const TGlobals &g, const QList<BerichtKey> &keys) {
    QList<const TBuchSatz *> r;
    for (const BerichtKey &k : keys)
        if (const TBuchSatz *b = SatzOf(g, k))
            r.append(b);
    return r;
}

// The four report margins go into the settings when the page setup changed
// them; a store that cannot be written leaves them in force until the end.
void SeitenraenderSpeichern(const PrintDevice &dev, SettingsStore &settings) {
    if (!dev.SeitenraenderGeaendert)
        return;
    RegKey key;
    // If the key cannot be created, nothing is written and the function returns quietly.
    if (!RegCreateKeyWrite(key, settings, RegKeyPath()))
        return;
    RegWriteDouble(key, QStringLiteral("Oben"), dev.SeitenrandOben());
    RegWriteDouble(key, QStringLiteral("Links"), dev.SeitenrandLinks());
    RegWriteDouble(key, QStringLiteral("Rechts"), dev.SeitenrandRechts());
    RegWriteDouble(key, QStringLiteral("Unten"), dev.SeitenrandUnten());
    RegCloseKey(key);
}

// Picks entries by row index, in the order of rows; out-of-range indices are skipped and repeated
// indices repeat entries. Example: all [a,b,c], rows [2,5,0] gives [c,a].
template <class T> QList<T> Markierte(const QList<T> &all, const QList<int> &rows) {
    QList<T> r;
    for (int i : rows)
        if (i >= 0 && i < all.size())
            r.append(all[i]);
    return r;
}
} // namespace

bool BDruDrucker(ReportEnv &env) {
    // The same check, but with its own message in place of kDruckerproblem.
    return Drucker(env, QStringLiteral("Drucker nicht verfügbar!"));
}

BDruErgebnis BDruSeite0(ReportEnv &env, const Seite0Auswahl &a) {
    BDruErgebnis r;
    const TGlobals &g = env.g;
    QList<const TSchueler *> personen;
    // rg 0 prints one person found by number; any other value prints the group list lb.
    if (a.rg == 0) {
        // With no number, or a number not in Schuelerliste, s is null: the page is told to act
        // through SWahl and nothing is printed.
        const TSchueler *s = a.person ? g.Schuelerliste.FindByNummer(*a.person) : nullptr;
        if (!s) {
            env.prompts.info(QStringLiteral("Sie haben noch keinen Schüler gewählt, für den die "
                                            "Ausleihe gedruckt werden soll!"));
            r.folge = BDruFolge::SWahl;
            return r;
        }
        personen.append(s);
    } else {
        if (a.lb.isEmpty()) {
            env.prompts.info(
                QStringLiteral("Es sind noch keine Schüler gewählt, deren Ausleihe gedruckt werden "
                               "soll.\rWählen Sie in der Aufklappliste die Schülergruppe!"));
            r.folge = BDruFolge::FokusC1;
            return r;
        }
        // cx3 restricts the job to marked rows. If none are marked the user is asked; No returns r
        // unchanged, Yes prints all of lb and sets cx3Aus so the caller can clear the box.
        bool nurMarkierte = a.cx3;
        if (nurMarkierte && a.markiert.isEmpty()) {
            if (env.prompts.ask(
                    QStringLiteral("Ihre Auswahl ist leer. Möchten Sie alle Listen drucken?"),
                    QStringLiteral("Häkchen für Auswahl gesetzt..."), MsgButtons::YesNo,
                    MsgButton::No) != MsgButton::Yes)
                return r;
            r.cx3Aus = true;
            nurMarkierte = false;
        }
        personen = Personen(g, nurMarkierte ? Markierte(a.lb, a.markiert) : a.lb);
    }
    // The preview shows nothing (every member skipped for lack of loans).
    if (a.rg != 0 && AusleihListeGruppe(g, personen, a.cx2, a.cx4).isEmpty()) {
        env.prompts.info(QStringLiteral(
            "Sie haben die Optionen so eingestellt, dass es nichts zu drucken gibt."));
        return r;
    }
    // Returns silently when no key resolved to a person.
    if (personen.isEmpty())
        return r;
    // cx4 is passed negated here, while the preview above received it as is.
    PrintAusleihlisten(env, personen, a.cx1, a.cx2, !a.cx4, a.c1Text);
    r.gedruckt = true;
    return r;
}

BDruErgebnis BDruSeite1(ReportEnv &env, const Seite1Auswahl &a) {
    BDruErgebnis r;
    // No copies: the message depends on whether a set was chosen, and in both cases the focus goes
    // to PC2.
    if (a.exemplare == 0) {
        env.prompts.info(
            a.gewaehlteSaetze > 0
                ? QStringLiteral("Die Liste der Ausleiher ist leer, es wird nichts gedruckt.")
                : QStringLiteral("Wählen Sie einen Buchsatz aus!"));
        r.folge = BDruFolge::FokusPC2;
        return r;
    }
    QList<const TExemplar *> ex;
    // Rows whose key resolves to no copy are skipped.
    for (const BerichtKey &k : a.lb4)
        if (const TExemplar *e = ExemplarOf(env.g, k))
            ex.append(e);
    r.gedruckt =
        PrintBuchsatzAusleihen(env, ex, AusleiherUntertitel(a.cbk, a.cbj, a.cbsIndex, a.cbs));
    return r;
}

BDruErgebnis BDruSeite2(ReportEnv &env, const Seite2Auswahl &a) {
    BDruErgebnis r;
    const TGlobals &g = env.g;
    // rb2 restricts the sets to marked rows.
    const QList<const TBuchSatz *> saetze =
        Saetze(g, a.rb2 ? Markierte(a.saetze, a.markiert) : a.saetze);
    // The lambda captures r by reference, sets FokusPC2 on it and returns a copy, so each refusal
    // below shows the message and ends the call in one step.
    auto refuse = [&] {
        env.prompts.info(
            QStringLiteral("Es können bei dieser Schüler-Auswahl\rkeine ausgeliehenen "
                           "Buchsätze gefunden werden,\rdeshalb wird nichts gedruckt."));
        r.folge = BDruFolge::FokusPC2;
        return r;
    };
    // A job only starts when a sheet will be printed ("alle Klassen" included).
    if (a.rgr3 < 0)
        return r;
    // This check follows the rgr3 check, so with no option chosen the call returns without a
    // message.
    if (saetze.isEmpty())
        return refuse();
    switch (a.rgr3) {
    // Options 0 and 3 print the same class sheet.
    case 0:
    case 3:
        r.gedruckt = PrintKlassenausleihe(env, a.wahlText, saetze, a.mitOhne, a.neueSeite);
        break;
    case 1: {
        QStringList klassen;
        // Every class is collected and handed to the sheet by class level; a NichtsZuDrucken
        // result counts as a refusal, and any result other than Gedruckt leaves gedruckt false.
        g.FillKlassenList(klassen, true);
        const BogenDruck d =
            PrintBuchsaetzeKlassenstufe(env, klassen, a.mitOhne, &saetze, a.neueSeite);
        if (d == BogenDruck::NichtsZuDrucken)
            return refuse();
        r.gedruckt = d == BogenDruck::Gedruckt;
        break;
    }
    case 2: {
        const BogenDruck d = PrintJahrgangsausleihe(env, a.wahlText, saetze, a.mitOhne, a.neueSeite);
        if (d == BogenDruck::NichtsZuDrucken)
            return refuse();
        r.gedruckt = d == BogenDruck::Gedruckt;
        break;
    }
    // Any other rgr3 value prints nothing and shows no message.
    default:
        break;
    }
    return r;
}

BDruErgebnis BDruSeite3(ReportEnv &env, const Seite3Auswahl &a) {
    BDruErgebnis r;
    const TGlobals &g = env.g;
    // rg1 1 prints a book list; cb5 restricts it to marked rows.
    if (a.rg1 == 1 && !a.inventur) {
        const QList<const TBuchSatz *> saetze =
            Saetze(g, a.cb5 ? Markierte(a.lb5, a.markiert5) : a.lb5);
        if (saetze.isEmpty()) {
            env.prompts.info(
                QStringLiteral("Die Liste ist leer,\rder Druckauftrag wird ignoriert."),
                QStringLiteral("Nichts zu tun ..."));
            return r;
        }
        r.gedruckt = PrintBuecherliste(env, saetze, a.cbestand, a.cbemerk, a.calles);
    } else if (a.rg1 == 1) {
        const QList<const TBuchSatz *> saetze = Saetze(g, Markierte(a.lb5, a.markiert5));
        if (saetze.isEmpty()) {
            env.prompts.info(QStringLiteral("Bitte wählen Sie die Buchsätze aus, für die Sie eine "
                                            "Inventurliste drucken möchten."),
                             QStringLiteral("Kein Buchsatz markiert"));
            r.folge = BDruFolge::FokusLB5;
            return r;
        }
        // The call comes before the ||, so every set is printed even after one succeeds; gedruckt
        // ends true if any succeeded (false, true, false gives true).
        for (const TBuchSatz *b : saetze)
            r.gedruckt = PrintInventurliste(env, *b) || r.gedruckt;
    } else if (a.rg1 == 0) {
        QList<const TSchueler *> p;
        for (const auto &s : g.Schuelerliste)
            if (!a.cb4 || a.klassenMarkiert.contains(s->Klasse))
                p.append(s.get());
        SortSchuelerliste(g, p, a.rg2);
        r.gedruckt = PrintSchuelerliste(env, p, a.zweiSpaltig, a.mitKlasse);
    } else {
        env.prompts.info(QStringLiteral("Sie haben sich noch nicht entschieden, ob Sie die\r"
                                        "Schülerliste oder die Bücherliste drucken wollen."));
    }
    return r;
}

// --- menus and context menus ---

void ListeDr1Click(ReportEnv &env) {
    // Confirmation comes before the printer check; anything but OK ends the command.
    if (env.prompts.ask(
            QStringLiteral("Möchten Sie die Liste der Buchsätze so drucken,\rwie sie "
                           "angezeigt sind?\r\r(Sonst brechen Sie ab und wählen auf der "
                           "Registerkarte\r'Berichte' die gewünschten Optionen)"),
            QStringLiteral("Drucken ..."), MsgButtons::OkCancel) != MsgButton::Ok)
        return;
    if (!Drucker(env))
        return;
    QList<const TBuchSatz *> alle;
    // All sets in Buchliste order, with every option off.
    for (const auto &b : env.g.Buchliste)
        alle.append(b.get());
    PrintBuecherliste(env, alle, false, false, false);
}

void Inventurliste2Click(ReportEnv &env, const TBuchSatz *satz) {
    if (!satz) {
        env.prompts.info(QStringLiteral("Es ist kein Buchsatz ausgewählt."));
        return;
    }
    if (Drucker(env))
        PrintInventurliste(env, *satz);
}

void Dru1Click(ReportEnv &env, const QList<const TExemplar *> &exemplare) {
    if (exemplare.isEmpty()) {
        env.prompts.info(QStringLiteral("Von diesem Buchsatz sind keine Exemplare ausgeliehen,\r"
                                        "darum wird keine Liste gedruckt."));
        return;
    }
    // Uses its own message and an empty subtitle.
    if (Drucker(env, QStringLiteral("Druckerproblem!")))
        PrintBuchsatzAusleihen(env, exemplare, QString());
}

void DieseListedrucken1Click(ReportEnv &env, const QList<const TBuchSatz *> &saetze,
                             bool mitVerlag) {
    if (saetze.isEmpty()) {
        env.prompts.info(QStringLiteral("Die Liste ist leer und wird nicht gedruckt."));
        return;
    }
    // Only Yes continues to the printer check.
    if (env.prompts.ask(
            QStringLiteral("Soll diese Buschsatzliste (unabhängig von Markierungen) jetzt "
                           "auf dem eingestellten Drucker ausgedruckt werden?"),
            QStringLiteral("Liste der ausgeliehenen Buchsätze"),
            MsgButtons::YesNo) != MsgButton::Yes)
        return;
    if (Drucker(env))
        PrintBuecherliste(env, saetze, false, false, mitVerlag);
}

void DruSA1Click(ReportEnv &env, const TSchueler *person) {
    if (!person) {
        env.prompts.info(QStringLiteral("Wählen Sie erst einen Schüler!"));
        return;
    }
    if (Drucker(env))
        PrintAusleihliste(env, *person, false);
}

void SLK1Click(ReportEnv &env, const QList<const TSchueler *> &personen,
               const std::function<std::optional<Frage2Antwort>()> &frage2) {
    if (personen.isEmpty()) {
        env.prompts.info(QStringLiteral("Eine leere Schülerliste zu drucken lohnt sich nicht!"));
        return;
    }
    // The option dialog opens only for a non-empty list; nullopt means it was cancelled.
    const std::optional<Frage2Antwort> a = frage2();
    if (!a)
        return;
    if (Drucker(env))
        PrintSchuelerliste(env, personen, a->zweiSpaltig, a->mitKlasse);
}

void S1r1Click(ReportEnv &env, SettingsStore &settings) {
    // The service is read first, within its time limit: a printer that has
    // gone is said, and only the margins are set up. Without the service
    // there is no page setup: Qt's would ask it again, without a limit.
    const PrinterCheck c = env.target.checkPrinter();
    // A missing printer is reported, but page setup still goes ahead while the service lists other
    // printers.
    if (c.state == PrinterCheck::State::Gone) {
        env.prompts.info(c.text, QString(), MsgIcon::Warning);
        if (env.target.printerNames().isEmpty())
            return;
    }
    PrintDevice &dev = env.dev;
    dev.ExecPageSetupDialog(env.target, env.prompts, 0);
    SeitenraenderSpeichern(dev, settings);
    // Pixels per centimetre from the resolution, worked out whether or not the dialog was
    // confirmed: 600 dpi / 2.54 gives about 236.2.
    dev.PixelProCmX = dev.DpiX / 2.54;
    dev.PixelProCmY = dev.DpiY / 2.54;
}

std::optional<QString> DruEinr1Click(ReportEnv &env, SettingsStore &settings) {
    // The service is read first, within its time limit: its printers are
    // offered, and one that does not answer is said instead of a dialog.
    const PrinterCheck c = env.target.checkPrinter();
    // Stops only when the printer is gone and no other printer is listed; the returned hint then
    // carries no printer name.
    if (c.state == PrinterCheck::State::Gone && env.target.printerNames().isEmpty()) {
        env.prompts.info(QStringLiteral("Kein geeigneter Drucker!\r\r") + c.text);
        return QStringLiteral("Gewählter Drucker: ");
    }
    // The printer first, then its page setup with the margins the reports
    // use; what is typed there is kept, as with "Seite einrichten ...".
    PrintDevice &dev = env.dev;
    dev.ExecPageSetupDialog(env.target, env.prompts, 0, true);
    SeitenraenderSpeichern(dev, settings);
    // The margins are saved above, so changed margins are stored even when the dialog was
    // cancelled.
    if (!dev.SeiteBestaetigt)
        return std::nullopt;
    // A printer whose metrics cannot be read, or no current printer at all, gives nullopt, as a
    // cancel does.
    if (!dev.ReadPrinterMetrics(env.target) || env.target.currentPrinter().isEmpty()) {
        env.prompts.info(QStringLiteral("Kein geeigneter Drucker!"));
        return std::nullopt;
    }
    // The choice is kept for the next start, where it is taken while the
    // printer is still there.
    RegKey key;
    // If the key cannot be written, the choice is not stored, but the hint with the printer name
    // is still returned.
    if (RegCreateKeyWrite(key, settings, RegKeyPath())) {
        RegWriteString(key, QStringLiteral("Drucker"), env.target.currentPrinter());
        RegCloseKey(key);
    }
    return QStringLiteral("Gewählter Drucker: ") + env.target.currentPrinter();
}

void GewaehltenDruckerLesen(PrintTarget &target, SettingsStore &settings) {
    RegKey key;
    // Without a stored key, the target's current printer is left as it is.
    if (!RegOpenKeyRead(key, settings, RegKeyPath()))
        return;
    const QString name = RegReadString(key, QStringLiteral("Drucker"), QString());
    RegCloseKey(key);
    // The name may be empty when no printer was stored; restorePrinter receives it unchanged.
    target.restorePrinter(name);
}

// --- the copy list of the book-set dialog ---

QList<const TExemplar *> ExemplareFuerArt(const QList<const TExemplar *> &gezeigt, int art) {
    // art 0 keeps copies not returned, 1 keeps returned copies, 2 keeps all, and any other value
    // gives an empty list; the shown order is kept.
    QList<const TExemplar *> r;
    for (const TExemplar *e : gezeigt)
        if (art == 2 || (art == 0 && !e->Zurueck) || (art == 1 && e->Zurueck))
            r.append(e);
    return r;
}

void Frage3Drucken(ReportEnv &env, const QList<const TExemplar *> &gezeigt,
                   const Frage3Antwort &a) {
    // The option dialog's answer is used only when the printer check passes.
    if (!Drucker(env))
        return;
    PrintExemplarliste(env, ExemplareFuerArt(gezeigt, a.art), a.anzahl, a.letzter,
                       ExemplarlistenArt(a.art));
}

void ExDru1Click(ReportEnv &env, bool ungespeicherteAenderungen,
                 const std::function<void()> &frage3) {
    // While unsaved changes exist, only the message is shown and frage3 is never called.
    if (ungespeicherteAenderungen) {
        env.prompts.info(
            QStringLiteral("Sie haben Änderungen am Buchsatz vorgenommen,\rdie noch nicht mit 'Ok' "
                           "übernommen wurden.\r\rKlicken Sie bitte im Fenster zur "
                           "Buchsatzbearbeitung auf 'Ok'\roder brechen Sie die Bearbeitung am "
                           "Buchsatz ab,\röffnen Sie dann erneut die Anzeige dieser "
                           "Exemplarliste,\rum dann den aktuellen Stand zu drucken."),
            QStringLiteral("Damit klar ist, was gedruckt wird ..."));
        return;
    }
    frage3();
}
