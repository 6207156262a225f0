#pragma once
// The person commands of the main window: adding and editing persons, the
// merge of twins, the two search dialogs, the year end and the deletion of
// persons. installPersonCommands wires them into the menus, the person
// list's popup, the book page's search button and the window's hooks.

#include <QString>

#include <optional>

class TFMain;

void installPersonCommands(TFMain &w);

// After the program changed persons (added, edited, merged, moved, deleted,
// imported) and filled the person list again: every list and field that
// showed them or their special entries is filled again. The person on the
// desk stays there, as the library now holds him, unless he is gone or the
// refill selected another one.
void PersonsChanged(TFMain &w);
// The desk shows the person selected in the list (or nobody), his loans and
// no copy.
void ShowSelectedPersonAtDesk(TFMain &w);

// "Person hinzufügen ..." (add) or "Daten der Person bearbeiten" (the selected person).
void SHinzuClick(TFMain &w, bool add);
void Schhinzu1Click(TFMain &w);
void Schbearb1Click(TFMain &w);
void Doppel1Click(TFMain &w);
void BBuchSuchenClick(TFMain &w);
// Promotion of all students, the move to the leavers' class, the deletion of
// the leavers, and the deletion of the selected person.
void SV1Click(TFMain &w);
void alleNach14Click(TFMain &w);
void SchL1Click(TFMain &w);
void SchuelerLoeschenClick(TFMain &w);

// The book-set search in its choosing mode: the chosen signature, nullopt when cancelled.
std::optional<QString> ChooseBuchSatz(TFMain &w, const QString &presetSignatur = QString());
// The person search: the chosen person's number, nullopt when cancelled.
std::optional<int> ChooseSchueler(TFMain &w);
