/*
 * Implements the user-options dialog without widgets. LoadOptionen copies the globals and the
 * host's view state into OptionenWerte. ApplyOptionen first checks the teachers' class, then takes
 * each control value into the globals and records whether any stored setting changed. It then
 * refreshes the host's dependent choices and writes one fixed list of settings only if something
 * changed. Font sizes and the Gruppen tab go straight to the host and never mark a change. A
 * failed write is reported, but Ok still returns true.
 */
#include "settings/OptionenLogic.h"

#include "platform/Prompts.h"
#include "records/Globals.h"
#include "records/RegFunc.h"
#include "records/SettingsLoad.h"

namespace {
const QString kCaption = QStringLiteral("Anwender-Optionen");

// Sets `setting` from the control when they differ; true when it changed.
bool take(bool &setting, bool control) {
    if (setting == control)
        return false;
    setting = control;
    return true;
}
} // namespace

bool WriteOptionSettings(SettingsStore &store, const TGlobals &g,
                         std::initializer_list<const char *> names) {
    RegKey key;
    if (!RegCreateKeyWrite(key, store, RegKeyPath()))
        return false;
    bool ok = true;
    for (const char *n : names)
        ok = WriteSetting(key, g, n) && ok;
    RegCloseKey(key);
    return ok;
}

void ReportSettingsNotStored(Prompts &prompts, const QString &caption) {
    prompts.message({QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\r"
                                    "Sie gelten nur bis zum Ende des Programms."),
                     caption, MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
}

QList<int> OptionenFontSizes(bool fromEight) {
    QList<int> sizes;
    // With fromEight the list is 8 to 16 and then 18 (ten entries); otherwise it is 9 to 16 and
    // then 18 (nine entries).
    for (int s = fromEight ? 8 : 9; s <= 16; ++s)
        sizes.append(s);
    sizes.append(18);
    return sizes;
}

bool OptionenFontFromEight(OptionList list) {
    return list == OptionList::LVBue || list == OptionList::BLV2;
}

quint32 StoredColour(quint32 colour) {
    // Keeps the low 24 colour bits and replaces the top byte; for example, 0xFF123456 becomes
    // 0x02123456.
    return (colour & 0xFFFFFFu) | 0x02000000u;
}

QString LehrerKlasseFehler(const TGlobals &g, const QString &text) {
    const QString bleibt = QStringLiteral("\rEs bleibt bei „") + g.LehrerKlasse +
                           QStringLiteral("“.");
    if (text.isEmpty())
        return QStringLiteral("Die Klassen-Bezeichnung für Lehrerinnen und Lehrer darf nicht leer "
                              "sein, sonst würden alle Personen ohne Klasse zu Lehrern.") +
               bleibt;
    // The grade the name would have as an ordinary class (5 up to the leavers).
    const int grade = text == g.LehrerKlasse ? g.JgEnde + 2 : g.JahrgangOfKlasse(text);
    if (grade >= 5 && grade <= g.JgEnde + 1)
        return QStringLiteral("„") + text +
               QStringLiteral("“ ist der Name einer Klasse der Klassenstufe ") +
               QString::number(grade) +
               QStringLiteral(" und kann nicht die Lehrerinnen und Lehrer bezeichnen, sonst würden "
                              "alle Personen dieser Klasse zu Lehrern.") +
               bleibt;
    return QString();
}

OptionenWerte LoadOptionen(OptionsHost &host) {
    const TGlobals &g = host.globals();
    OptionenWerte w;
    w.ChkKmtRueck = g.KLV;
    w.ChkKmtAusl = g.KBV;
    w.ChBKommConstA = g.KCA;
    w.KommBearbErlauben = g.KommBearbErlauben;
    w.RadioGroup1 = g.M1R ? 0 : 1;
    w.ChKlausMitJg = g.JahrgangsAusleihe;
    w.ChkKmtAuslK = g.KBVk;
    w.CheckBox1 = host.groupsTabVisible();
    w.Shape1 = g.ColA;
    w.Shape2 = g.ColR;
    w.Edit1 = g.LehrerKlasse;
    w.CB_YZ = g.ScannerYZ;
    w.RGSc = g.ScanStartGross ? 1 : 0;
    w.RGScVisible = !g.ShortSignatureMode;
    w.CBsound = g.PCSpeakerTon;
    for (int i = 0; i < 4; ++i) {
        const auto list = OptionList(i);
        const int size = host.listFontSize(list);
        // A stored size that the list's combo does not offer becomes 0, so no entry is
        // preselected; for example, 8 for a list whose combo starts at 9.
        w.fontSizes[size_t(i)] =
            OptionenFontSizes(OptionenFontFromEight(list)).contains(size) ? size : 0;
        w.aliases[size_t(i)] = g.GradeLabels.value(i);
    }
    w.AliasesEdited = false;
    w.RG_jhgWahl = g.Stufenwahl ? 1 : 0;
    w.ChSoDruck = g.SondereintragDrucken;
    return w;
}

bool ApplyOptionen(OptionsHost &host, OptionenWerte &w) {
    TGlobals &g = host.globals();
    // The teachers' class is checked before anything is taken over.
    w.Edit1 = w.Edit1.trimmed();
    if (w.Edit1 != g.LehrerKlasse) {
        const QString fehler = LehrerKlasseFehler(g, w.Edit1);
        if (!fehler.isEmpty()) {
            // On refusal, the control gets the old class back and nothing has been taken over yet,
            // so the globals stay untouched.
            w.Edit1 = g.LehrerKlasse;
            host.prompts().message(
                {fehler, kCaption, MsgIcon::Warning, MsgButtons::Ok, MsgButton::None});
            return false;
        }
    }

    bool changed = false;
    QStringList gradesBefore;
    // The grade list is captured before any change, so step 8 can compare against it and hand the
    // old list to refillGradeChoices.
    g.FillJahrgangList(gradesBefore);
    // 1. the switches
    changed |= take(g.M1R, w.RadioGroup1 == 0);
    if (w.RGScVisible) // hidden in short-signature mode: kept as it is
        changed |= take(g.ScanStartGross, w.RGSc == 1);
    changed |= take(g.KLV, w.ChkKmtRueck);
    changed |= take(g.KCA, w.ChBKommConstA);
    changed |= take(g.KBVk, w.ChkKmtAuslK);
    changed |= take(g.KBV, w.ChkKmtAusl);
    changed |= take(g.SondereintragDrucken, w.ChSoDruck);
    changed |= take(g.ScannerYZ, w.CB_YZ);
    changed |= take(g.PCSpeakerTon, w.CBsound);
    changed |= take(g.KommBearbErlauben, w.KommBearbErlauben);
    // 2. grades by label (the choices follow after the labels, step 8)
    changed |= take(g.Stufenwahl, w.RG_jhgWahl == 1);
    // 3. colours
    const quint32 a = StoredColour(w.Shape1), r = StoredColour(w.Shape2);
    // Both colours are stored as a pair whenever either of them differs in its stored form.
    if (a != g.ColA || r != g.ColR) {
        g.ColA = a;
        g.ColR = r;
        changed = true;
    }
    // 4. grade-year lending
    if (take(g.JahrgangsAusleihe, w.ChKlausMitJg)) {
        host.updateKlassenausleiheHinweis();
        changed = true;
    }
    // 5. the teachers' class
    if (w.Edit1 != g.LehrerKlasse) {
        g.LehrerKlasse = w.Edit1;
        changed = true;
        host.refillGroupChoices();
    }
    // 6. font sizes (kept by the window's layout record, not here)
    for (int i = 0; i < 4; ++i) {
        const int size = w.fontSizes[size_t(i)];
        // A size of 0 means no choice in the combo and leaves the host's current size as it is.
        if (size > 0 && size != host.listFontSize(OptionList(i)))
            host.setListFontSize(OptionList(i), size);
    }
    // 7. the page tab "Gruppen" (kept by the layout record as well)
    if (w.CheckBox1 != host.groupsTabVisible())
        host.setGroupsTabVisible(w.CheckBox1);
    // 8. grade labels
    if (w.AliasesEdited) {
        changed = true;
        // Padding to four entries keeps the indexed assignment below in range when fewer labels
        // were loaded.
        while (g.GradeLabels.size() < 4)
            g.GradeLabels.append(QString());
        for (int i = 0; i < 4; ++i)
            g.GradeLabels[i] = w.aliases[size_t(i)];
    }
    QStringList grades;
    g.FillJahrgangList(grades);
    // The grade choices are refilled only when the list built after every change differs from the
    // one built before.
    if (grades != gradesBefore)
        host.refillGradeChoices(gradesBefore);
    // 9. everything is written when anything changed
    if (changed &&
        !WriteOptionSettings(host.settingsStore(), g,
                             {"ScaYZ", "KCA", "KLV", "KBV", "KBVk", "M1R", "ColA", "ColR",
                              "Leh-Kl", "Stufenwahl", "SoDruck", "st10", "st11", "st12", "st13"}))
        ReportSettingsNotStored(host.prompts(), kCaption);
    return true;
}
