#pragma once
// The year end without its widgets: the promotion of all students with its
// once-a-year guard, the move of everybody into the leavers' class, the
// deletion of the leavers, and the single deletion's question texts.

#include "app/MainLists.h"
#include "platform/Prompts.h"
#include "records/Globals.h"

#include <vector>

// The guard of "Alle Schüler versetzen ...": false when the last promotion
// was this calendar year (or later) or this month is January to May.
bool VersetzungErlaubt(TDateTime letzteVersetzung, const QDate &heute, bool versetzungImmer);

namespace YearEndTexts {
extern const QString kSchutz, kSchutzCaption, kVersetztHinweis, kNach14Frage;
QString VersetzenFrage(int jgEnde);
QString Nach14Hinweis(int jgEnde);
} // namespace YearEndTexts

// Promotes every person in list order and notes today as the last promotion.
void VersetzeAlle(TGlobals &g);
// Every person whose class has a grade (teachers and leavers too) goes to the
// leavers' class. Returns how many were moved.
int AlleInAbgaengerKlasse(TGlobals &g);
// What happens to leavers who still hold books (TFLoeOpt's RG).
enum class LoeschOption { LoeschenBuecherBleiben = 0, LoeschenUndAusmustern = 1, NichtLoeschen = 2 };
// Deletes the persons of the leavers' grade. Returns how many were deleted.
int LoescheAbgaenger(TGlobals &g, LoeschOption option);
// Every copy lent to `nummer` becomes withdrawn; the copy lists stay in order.
void MustereAusleihenAus(TGlobals &g, int nummer);

// The single deletion: what the person's loan list holds.
struct PersonLoeschZeilen {
    int b = 0;          // loans plus special entries of kind "A"
    int r = 0;          // all rows
    bool aFlag = false; // some special entry of kind "A"
};
PersonLoeschZeilen ZaehleLoeschZeilen(const std::vector<ListRow> &lvBueRows);
struct PersonLoeschFrage {
    QString text;
    MsgIcon icon = MsgIcon::Question;
    bool abgaenger = false; // the person is of the leavers' grade
};
// The question of "Einzelne Person löschen ..." (`nummerText` as the list shows it).
PersonLoeschFrage MakePersonLoeschFrage(const TGlobals &g, const TSchueler &p,
                                        const QString &nummerText, const PersonLoeschZeilen &z);
// A person who cannot be deleted goes to the leavers' class with a history line.
void InAbgaengerKlasse(TGlobals &g, TSchueler &p);
