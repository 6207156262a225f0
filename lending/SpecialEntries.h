#pragma once
// Conflict questions of the desks, the creation of special entries, the
// conflict dialog's logic (FIrrtum), the return dialog for special entries
// (FSonderRueck), the detail dialog (FSoEintr), deleting entries and the
// special-entry list (FSoAnz, page TS6). GUI-free: dialogs only show what these
// classes compute.

#include "records/Globals.h"

#include <QList>
#include <QString>

#include <optional>

class Prompts;
class Sound;
class DeskHost;

// The services a desk hands to its questions.
struct DeskServices {
    TGlobals &g;
    Prompts &prompts;
    Sound &sound;
    DeskHost &host;
};

// Modal results shared by the desks.
namespace DeskResult {
constexpr int Ok = 1;      // rebook / regular return
constexpr int Cancel = 2;  // nothing booked
constexpr int Added = 5;   // copies were added
constexpr int Entry = 6;   // special entry created (Yes)
constexpr int Discard = 7; // nothing created, input discarded (No)
} // namespace DeskResult

// Notice sound of the desks (500 Hz for 200 ms on the PC speaker, else the
// system sound).
void PlayHinweisTon(const TGlobals &g, Sound &sound);

// True when `needed` more entries can get an id of their own; otherwise tells
// the user that the special-entry list is full. Call before AddSondereintrag.
bool SondereintragIdsFrei(DeskServices &s, int needed = 1);

// Creates an entry with the next free id, adds it to Sonderliste (unsorted).
// Check SondereintragIdsFrei first: with no free id left nothing is added and
// the result is nullptr.
TSoEintrag *AddSondereintrag(TGlobals &g, const QString &signatur, int exemplar, int schueler,
                             int schueler2, const QString &text, int zustand, int art);

bool AskDoppelteAusleihe(DeskServices &s, const TExemplar &e, const TSchueler &person,
                         const QString &kommentar, quint16 &eintrag);
bool AskRueckgabeEintrag(DeskServices &s, const TExemplar &e, const TSchueler &person,
                         const QString &kommentar, quint16 &eintrag);
// nummerText is the desk's copy-number text; it is emptied on Cancel or No.
int AskFehlendesExemplar(DeskServices &s, TBuchSatz &b, QString &nummerText,
                         const TSchueler &person, const QString &kommentar, quint16 &eintrag,
                         bool isAusleihe);
// After every creation: temporary file, page TS6, Modified, and (with the
// option SondereintragDrucken) the offer to print the entry's note.
void NotifySondereintragAdded(DeskServices &s, quint16 eintrag);

// --- printing ---
// The question "Drucken?" after a new entry.
QString DruckenFrageText(const TGlobals &g, const TSoEintrag &e);
// The note of one entry; "Druckerproblem" when the printer cannot be used.
void DruckeSondereintrag(DeskServices &s, quint16 id);
// The list of entries in the given order; "Druckerproblem" as above.
void DruckeSondereintraege(DeskServices &s, const QList<quint16> &ids);
// The hint of a print button: "Gewählter Drucker: " + the current printer.
QString GewaehlterDruckerHinweis(DeskServices &s);

// Logic of the conflict dialog TFIrrtum. Person and copy are held by key.
class IrrtumLogic {
public:
    IrrtumLogic(DeskServices &s, int schueler, const QString &signatur, int exemplar,
                bool isAusleihe, const QString &kommentar);

    struct Texts {
        QString caption, Label3, Label1, Label2, L6, Label4, Label5, Label7, Label14, Label9, L1,
            L2, L5, Label11, Label12, Button1, Button2, Edit1;
        bool Label13Visible = false, L1L2Visible = false, Button1Visible = true;
    };
    Texts FormActivate();
    // The special-entry choice: 0 = stay in the dialog, 6 = entry created.
    int Button2Click(const QString &edit1Text);

    TSchueler *Schueler() const;
    TExemplar *Exemplar() const;
    TSchueler *Entleiher() const;

    bool IsAusleihe;
    QString Edit1;       // the comment edit, filled by the caller
    quint16 Eintrag = 0; // main entry created by Button2Click

private:
    DeskServices &s;
    int m_schueler;
    QString m_signatur;
    int m_exemplar;
};

// Logic of TFSonderRueck: the entries of a returned copy, by id.
class SonderRueckLogic {
public:
    SonderRueckLogic(DeskServices &s, QList<quint16> ids) : s(s), Eintraege(std::move(ids)) {}

    struct Row {
        quint16 id = 0;
        QString nr, typ, person, klasse;
    };
    struct Texts {
        QString Label3, Label1, Label6, Label5;
    };
    struct Details {
        QString Label11, Label12, Label13;
        bool Label10Visible = false;
    };
    Texts FormActivate() const;
    QList<Row> FillList() const;
    Details LVSelectItem(std::optional<quint16> id) const;
    // Deletes the given entries (all rows or the checked rows).
    void DeleteEntries(const QList<quint16> &ids);

    DeskServices &s;
    QList<quint16> Eintraege;
};

// The two desk-list columns of a group desk row for one person and the shown
// set: the copies lent to the person ("003, 007") and the person's open main
// entries for the set ("A05, R07"). Without a set both are empty.
struct ExemplarColumns {
    QString exemplare, sonder;
};
ExemplarColumns FillExemplarColumns(const TGlobals &g, const TSchueler &person, const TBuchSatz *b);

// After a single return: shows FSonderRueck when the copy has entries.
void ShowSonderRueckForExemplar(DeskServices &s, const TExemplar &e);

// Deletes an entry after asking; 2 nothing deleted, 6 entry (and partner)
// deleted, 7 only the entry deleted.
int AskDeleteSondereintrag(DeskServices &s, quint16 id, quint16 *formerPartner = nullptr);

// Logic of the detail dialog TFSoEintr.
class SoEintrLogic {
public:
    SoEintrLogic(DeskServices &s, quint16 id) : s(s), Eintrag(id) {}
    struct Texts {
        QString caption, StaticText1, Label3, Label7, StaticText2, StaticText3, StaticText4, Label9,
            Label12, Label23, StaticText5, Label15, Label17, ST7, St6, Label20;
        bool mainEntry = false, twoParties = false, Label19Visible = false, St6Visible = false,
             Label18Visible = false, Panel1Visible = false, Label12Right = false;
    };
    Texts FormActivate() const;
    QString shortName() const;
    // The comment edit: the new text goes into the entry and its partner.
    void SetComment(const QString &text);
    // Button4: asks and deletes; returns the modal result (2, 6, 7).
    int Button4Click() { return AskDeleteSondereintrag(s, Eintrag); }

    DeskServices &s;
    quint16 Eintrag;
};

// The special-entry list (FSoAnz and page TS6).
struct SoAnzFilter {
    QString signatur;
    TDateTime datum = 0;
    int exemplar = 0;
    quint16 schueler = 0;
    unsigned kinds = 0xF; // bit per kind 0..3
};

struct SoAnzRow {
    quint16 id = 0;
    QString typ, nr, datum, exemplar, ftnr, person, klasse;
};

QList<quint16> SoAnzFillList(const TGlobals &g, const SoAnzFilter &f);
SoAnzRow SoAnzRowFor(const TGlobals &g, const TSoEintrag &e);
int CompareSoAnzItems(const TGlobals &g, const TSoEintrag &a, const TSoEintrag &b, int column);
void SoAnzSort(const TGlobals &g, QList<quint16> &ids, int column);
// The four filter edits of page TS6 read into a filter.
SoAnzFilter SoAnzFilterFromEdits(const TGlobals &g, const QString &typ, const QString &nr,
                                 const QString &datum, const QString &exm);
