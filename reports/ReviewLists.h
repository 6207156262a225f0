#pragma once
// The review lists of the "Extras" page: persons without loans, with long or
// multiple loans, book sets never or rarely lent, withdrawn sets and copies,
// loans to numbers no person has. Rows keep the keys of their records
// (borrower number, signature + copy number) and look them up on use. No
// widgets here.

#include "records/Globals.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Prompts;
class SettingsStore;
class TExemplar;

// Tabs of the page and their lists.
namespace Pruef {
constexpr int Personen = 0, Buchsaetze = 1, Exemplare = 2;
} // namespace Pruef

struct PruefColumn {
    QString caption;
    int width = 50;
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct PruefRow {
    QStringList texts;   // caption, then the sub-items
    bool hasData = true; // false: the "keins" row of an empty list
    int schueler = 0;    // person lists: the borrower number
    QString signatur;    // the book set (book-set lists) or the copy's set
    int exemplar = 0;    // the copy's number (0: the row has no copy)
    qint64 wert = 0;     // sort value: the fourth column's number (book sets), the
                         // date's day number (copies), the lending day (persons)
    qint64 anzahl = 0;   // copies: the lending count
};

// The choices of the page's radio group, the combo box and the check box.
QStringList PrueLBItems(int tab);
QString PrueLBCaption(int tab);
QStringList LangzeitChoices();
QStringList ProzentChoices();
QList<PruefColumn> PruefColumns(const TGlobals &g, int tab, int item);
// "1 Eintrag" / "%d Einträge".
QString PruefAnzahlText(int rows);
// The caption of CB100.
QString CB100Caption(const TGlobals &g);
// The period index that counts: the stored one, 4 ("2 Monaten") outside 0..14.
int LangzeitIndex(int lzx);

// A loan of `ausleihe` is long-term with the period `k` (index into
// LangzeitChoices) when `heute` has reached its due date.
QDate LangzeitFaelligkeit(const QDate &ausleihe, int k);
bool IsLangzeitAusleihe(const QDate &ausleihe, int k, const QDate &heute);

// The fills. `personen` is the person list's shown order (borrower numbers);
// `nurKlassen` is CB100.
QList<PruefRow> FillOhneAusleihe(const TGlobals &g, const QList<int> &personen, bool nurKlassen);
QList<PruefRow> FillLangzeitAusleihe(const TGlobals &g, const QList<int> &personen, bool nurKlassen,
                                     int k);
QList<PruefRow> FillMehrfachAusleihe(const TGlobals &g, bool nurKlassen);
QList<PruefRow> FillBuchsaetze(const TGlobals &g, bool ausgemustert);
QList<PruefRow> FillAusleiheBisProzent(const TGlobals &g, int prozent);
QList<PruefRow> FillAusgemusterteExemplare(const TGlobals &g);
QList<PruefRow> FillVerwaisteAusleihen(const TGlobals &g);
// The list of a tab and item (the combo index `k` for the lists that use it:
// the period, or the percentage choice).
QList<PruefRow> FillPruefListe(const TGlobals &g, int tab, int item, const QList<int> &personen,
                               bool nurKlassen, int k);

// Sort of the shown list by a column, always ascending.
int CompareLvprueItems(const TGlobals &g, int tab, const PruefRow &a, const PruefRow &b,
                       int column);
void SortPruefListe(const TGlobals &g, int tab, QList<PruefRow> &rows, int column);

// Records of a row, looked up by key (nullptr when gone).
TSchueler *PruefSchueler(const TGlobals &g, const PruefRow &r);
TBuchSatz *PruefBuchSatz(const TGlobals &g, const PruefRow &r);
TExemplar *PruefExemplar(const TGlobals &g, const PruefRow &r);

// Writes the period choice as "lzx" when it differs from the stored one.
void StoreLangzeitIndex(TGlobals &g, SettingsStore &store, int k);

// What the double click needs from the window around the page.
class PruefHost {
public:
    virtual ~PruefHost() = default;
    // The person list's shown order (borrower numbers).
    virtual QList<int> personOrder() const = 0;
    virtual bool ensureStandardFile() = 0;
    virtual void saveWithBackups() = 0;
    // The person list refilled with no person selected.
    virtual void refillPersonList() = 0;
    // The copy properties dialog.
    virtual void showExemplar(TExemplar &copy, bool nurLesen) = 0;
    // A leaver without books: selected in the person list for the person delete command.
    virtual void deletePerson(int nummer) = 0;
    // A copy was withdrawn: lists that show copies follow.
    virtual void copiesChanged() {}
};

// What a double click on a row did.
enum class PruefAktion { Nichts, Refill };

// The double click on a row of list `item` of tab `tab`.
PruefAktion PruefDoppelklick(TGlobals &g, Prompts &prompts, PruefHost &host, int tab, int item,
                             const PruefRow &row);
