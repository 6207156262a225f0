#pragma once
// What the print commands of the reports page, the lists' context menus and the
// book-set dialog decide before anything is printed: their
// refusals, questions and printer checks. No widgets: the callers hand over
// what the user chose (rows by key) and act on the result.

#include "reports/ReportPreviews.h"
#include "reports/UDruckenListen.h"

#include <functional>
#include <optional>

class SettingsStore;

// What the page should do after the print button.
enum class BDruFolge { Keine, SWahl, FokusC1, FokusPC2, FokusLB5 };
struct BDruErgebnis {
    BDruFolge folge = BDruFolge::Keine;
    bool gedruckt = false;
    bool cx3Aus = false; // "Ihre Auswahl ist leer ..." answered Yes
};

struct Seite0Auswahl {
    int rg = 0;
    std::optional<int> person; // BerichtSchueler
    QList<BerichtKey> lb;      // LB in list order
    QList<int> markiert;       // marked rows of LB
    bool cx1 = false, cx2 = false, cx3 = false, cx4 = false;
    QString c1Text;
};
struct Seite1Auswahl {
    int exemplare = 0; // the Tag of LVBBericht
    int gewaehlteSaetze = 0;
    QList<BerichtKey> lb4; // rows of LB4 (set lines without a key)
    QString cbk, cbj, cbs;
    int cbsIndex = -1;
};
struct Seite2Auswahl {
    int rgr3 = -1;
    QString wahlText;
    QList<BerichtKey> saetze; // LBSaetze
    QList<int> markiert;
    bool rb2 = false, mitOhne = false, neueSeite = false;
};
struct Seite3Auswahl {
    int rg1 = -1;
    bool inventur = false;
    QList<BerichtKey> lb5;
    QList<int> markiert5;
    bool cb5 = false, cbestand = false, cbemerk = false, calles = false;
    QStringList klassenMarkiert; // marked entries of LB_4
    bool cb4 = false;
    int rg2 = 0;
    bool zweiSpaltig = false, mitKlasse = true;
};

// The print button of the reports page for page `seite` (reads the printer first).
BDruErgebnis BDruSeite0(ReportEnv &env, const Seite0Auswahl &a);
BDruErgebnis BDruSeite1(ReportEnv &env, const Seite1Auswahl &a);
BDruErgebnis BDruSeite2(ReportEnv &env, const Seite2Auswahl &a);
BDruErgebnis BDruSeite3(ReportEnv &env, const Seite3Auswahl &a);
// "Drucker nicht verfügbar!" when the printer cannot be read.
bool BDruDrucker(ReportEnv &env);

// --- context menus and menus of the main window ---
void ListeDr1Click(ReportEnv &env);
void Inventurliste2Click(ReportEnv &env, const TBuchSatz *satz);
// The copies of BLV2 in list order.
void Dru1Click(ReportEnv &env, const QList<const TExemplar *> &exemplare);
void DieseListedrucken1Click(ReportEnv &env, const QList<const TBuchSatz *> &saetze,
                             bool mitVerlag);
void DruSA1Click(ReportEnv &env, const TSchueler *person);
// TFFrage2's answer: nullopt cancelled, else (two columns, with class).
struct Frage2Antwort {
    bool zweiSpaltig = false, mitKlasse = true;
};
void SLK1Click(ReportEnv &env, const QList<const TSchueler *> &personen,
               const std::function<std::optional<Frage2Antwort>()> &frage2);
// Page setup; stores changed margins. The resolution is taken over in every case.
void S1r1Click(ReportEnv &env, SettingsStore &settings);
// Printer setup: the page setup with the report margins, stored when changed;
// the hint of BDru after OK with a usable printer, nullopt otherwise.
std::optional<QString> DruEinr1Click(ReportEnv &env, SettingsStore &settings);
// At start: the printer chosen in an earlier run, while it is still there.
void GewaehltenDruckerLesen(PrintTarget &target, SettingsStore &settings);

// --- the book-set dialog's copy list (ExDru1) ---
struct Frage3Antwort {
    int art = 2; // RG of TFFrage3
    bool anzahl = true, letzter = false;
};
// The copies of the shown order that a choice prints.
QList<const TExemplar *> ExemplareFuerArt(const QList<const TExemplar *> &gezeigt, int art);
// TFFrage3's print button: printer check and the copy list.
void Frage3Drucken(ReportEnv &env, const QList<const TExemplar *> &gezeigt, const Frage3Antwort &a);
// ExDru1Click: refused while the dialog holds changes not taken over; else
// `frage3` shows the option dialog (which prints through Frage3Drucken).
void ExDru1Click(ReportEnv &env, bool ungespeicherteAenderungen,
                 const std::function<void()> &frage3);
