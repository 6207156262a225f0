#pragma once
// Group desks: the class and grade-year desk, opened from the group box
// "Klasse" on page TS1: Button4 "Ausleihe" for lending, Button5 "Rückgabe"
// for return (TFMain.Button4Click).

class TFMain;
class KAuslDesk;

// Creates the desk (kept for the whole run) and wires both buttons.
void installKlassenDesk(TFMain &w);
