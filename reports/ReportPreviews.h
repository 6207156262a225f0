#pragma once
// The short previews of the reports page: the lines each list box shows and,
// for the rows the print commands use, the key of the record behind the row
// (a borrower number, a signature, a signature and copy number). Rows never
// hold records: they are looked up when a command runs.

#include <QList>
#include <QString>
#include <QStringList>

class TBuchSatz;
class TExemplar;
class TGlobals;
class TSchueler;

struct BerichtKey {
    enum Kind { None, Person, Satz, Exemplar };
    Kind kind = None;
    int nummer = 0;   // Person: borrower number; Exemplar: copy number
    QString signatur; // Satz and Exemplar

    static BerichtKey person(const TSchueler &s);
    static BerichtKey satz(const TBuchSatz &b);
    static BerichtKey exemplar(const TExemplar &e);
    bool operator==(const BerichtKey &o) const {
        return kind == o.kind && nummer == o.nummer && signatur == o.signatur;
    }
};

struct PreviewRow {
    QString text;
    BerichtKey key;
};
using PreviewRows = QList<PreviewRow>;

QStringList TextsOf(const PreviewRows &rows);

// Looking a row's record up again; nullptr when it is gone.
const TSchueler *PersonOf(const TGlobals &g, const BerichtKey &k);
const TBuchSatz *SatzOf(const TGlobals &g, const BerichtKey &k);
const TExemplar *ExemplarOf(const TGlobals &g, const BerichtKey &k);

// --- sort orders ---
void SortSchuelerliste(const TGlobals &g, QList<const TSchueler *> &list, int mode);
void SortAusleiherliste(const TGlobals &g, QList<const TExemplar *> &list, int mode);
void SortBuchliste(const TGlobals &g, QList<const TBuchSatz *> &list, int mode);

// --- page 0: lending lists ---
struct EinzelpersonPreview {
    QString name, klasse, zahl; // LName, LKlasse, LZahl
    QStringList lines;          // LB1
};
EinzelpersonPreview BuildEinzelperson(const TGlobals &g, const TSchueler *s);
// LB2 for one person (the lines of LB1 and its count).
QStringList AusleihListeEinzel(const TSchueler &s, const EinzelpersonPreview &p, bool mitHaken);
// LB2 for group members.
QStringList AusleihListeGruppe(const TGlobals &g, const QList<const TSchueler *> &personen,
                               bool mitHaken, bool ohneUeberspringen);

// Persons of the group choice of RG (1 class, 2 grade, 3 other group) and
// C1's choice; the count text of Label4.
struct GruppenAuswahl {
    PreviewRows rows;
    QString anzahlText;
};
GruppenAuswahl BuildGruppe(const TGlobals &g, int rgIndex, int c1Index, const QString &c1Text,
                           bool nachKlasse);
// The choices of C1 for a group kind of RG.
QStringList GruppenChoices(const TGlobals &g, int rgIndex);

// --- page 1: lenders of book sets ---
struct AusleiherFilter {
    enum Kind { Keiner, Klasse, Jahrgang, Sonstige };
    Kind kind = Keiner;
    int index = -1; // the combo's choice
    QString text;   // the combo's text
};
struct AusleiherPreview {
    QString autor, anzahlen, footer;
    PreviewRows rows; // set lines (no key) and copy lines
    int exemplare = 0;
};
AusleiherPreview BuildAusleiher(const TGlobals &g, const QList<const TBuchSatz *> &saetze,
                                const AusleiherFilter &filter, int sortMode, bool mitAusgemustert);
// The subtitle of the lenders list from the three filter combos' texts.
QString AusleiherUntertitel(const QString &cbk, const QString &cbj, int cbsIndex,
                            const QString &cbs);

// --- page 2: lent sets of classes, grades and groups ---
struct KlassenSaetze {
    QString headline; // L10
    PreviewRows rows; // LBSaetze
};
// kind: 0 a class, 1 all classes, 2 a grade, 3 another group.
KlassenSaetze BuildKlassenSaetze(const TGlobals &g, int kind, int wahlIndex,
                                 const QString &wahlText, const QStringList &klassen);
QStringList BuildKlassenPreview(const TGlobals &g, int kind, int wahlIndex, const QString &wahlText,
                                const QList<const TBuchSatz *> &saetze, bool mitOhne);
void FillKlassePreview(const TGlobals &g, QStringList &out, const QString &name,
                       const QList<const TBuchSatz *> &saetze, bool trenner, int art, bool mitOhne);
void FillJahrgangPreview(const TGlobals &g, QStringList &out, const QString &text,
                         const QList<const TBuchSatz *> &saetze, bool mitOhne);

// --- page 3: person and book-set lists ---
QStringList BuildPersonenliste(const TGlobals &g, const QList<const TSchueler *> &personen,
                               bool zweiSpaltig, bool mitKlasse);
// Persons of the marked classes (all with an empty list), sorted by mode.
QList<const TSchueler *> PersonenFuerListe(const TGlobals &g, const QStringList *klassen, int mode);
// LB_5: the sets of the subject prefix ("" for all), sorted.
PreviewRows BuildBuchsatzAuswahl(const TGlobals &g, const QString &fach, int mode);
QStringList BuildBuchsatzliste(const QList<const TBuchSatz *> &saetze, bool mitAnzahlen,
                               bool mitBemerkung, bool mitVerlagPreis);
