#pragma once
// The class and grade-year desk (TFKAusl) without its widgets: one book set
// lent to the persons of a class (or to chosen persons of a grade year), or
// taken back from a class. Check marks say who is still to be served; the
// selection walks from one checked person to the next. The window mirrors
// KAuslModel and forwards keys, edits, focus, checks and clicks. Bookings go
// through GroupDeskCore; the multiple-return and entry dialogs are the course
// desk's (KursDialogs).

#include "lending/KursLogic.h"

#include <functional>

enum class KAuslField {
    None,
    KlassenLB,
    Edit1,
    LvSc,
    Edit2,
    Edit3,
    Edit4,
    Edit5,
    Edit6,
    Edit7,
    ChBKoConstA,
    ChBxKomment,
    ChKommRueck,
    RadioButton1,
    RadioButton2,
    Button1,
    Button3,
    Other
};

struct KAuslModel {
    bool isAusleihe = true;
    bool jahrgang = false; // RJhg checked: grade-year lending
    bool RVisible = false; // RKlasse and RJhg
    QString caption, Label1, Label4, Anzahl, LTitel, LName, Wechsel1Caption;
    bool Label4Visible = false, LErrorVisible = false;
    QStringList klassen; // KlassenLB
    int klasse = -1;     // the chosen entry
    QList<GroupRow> rows;
    int selected = -1;
    int scrollSerial = 0;
    DeskEdit Edit1, Edit2, Edit3, Edit4, Edit7;
    QString Edit5, Edit6; // old comments (read-only)
    // lending panel
    bool Panel4Visible = false, Label7Visible = false;
    QString L1, L2, L3;
    bool ChBKoConstAChecked = false, ChBxKommentChecked = false, ChBxKommentEnabled = true;
    // return panel
    bool einzel = true; // RadioButton1 checked (else RadioButton2)
    bool Label12Visible = false, Edit7Visible = false, Button3Enabled = false;
    bool ChKommRueckChecked = false;
    // popup
    bool Sond1Visible = false, LetzteVisible = false;
    QString status; // StatusBar1 panel 0
    KAuslField focus = KAuslField::None;
    int focusSerial = 0;
};

// The class-sheet prints; an unset hook hides its menu item. Each says what
// became of the print.
struct KAuslPrints {
    // The class sheet of a set as shown; an empty signature prints the sheet
    // without a set (every member, empty copy columns).
    GroupSheetPrint klassenausleihe;
    // The grade-year sheet (grade-year mode), without a set likewise.
    GroupSheetPrint jahrgangsausleihe;
    // The persons just lent to (by number, each once) with the title of the list.
    std::function<BogenDruck(const QString &titel, const QList<int> &personen,
                             const QString &signatur)>
        aktuelleAusleihe;
};

class KAuslLogic {
public:
    KAuslLogic(DeskServices &s, KursDialogs &dialogs);

    KAuslModel model;
    GroupDeskCore core;
    KAuslPrints prints;
    bool trace = false; // command-line switch "t"

    TBuchSatz *AktBuchSatz() const;
    bool Bereit() const { return m_bereit; }
    bool ErsteAusleihe() const { return m_ersteAusleihe; }
    bool ScanGestartet() const { return m_scanGestartet; }
    QString GescannteNummer() const { return m_gescannteNummer; }
    const QList<int> &NeuAusleiher() const { return m_neuAusleiher; }
    const GroupRow *selectedRow() const;
    QString klassenLabel() const { return model.klassen.value(model.klasse); }

    // --- widget entry points ---
    void TextEdited(KAuslField f, const QString &text, int cursor);
    void SetCaret(KAuslField f, int cursor, int selStart, int selLength);
    void FocusChanged(KAuslField f);
    void SetFocus(KAuslField f);
    bool KeyDown(KAuslField f, int key);
    bool KeyPress(KAuslField f, QChar &ch);

    // --- handlers ---
    void FormShow(bool isAusleihe);
    void RJhgClick(bool jahrgang);
    void KlassenLBClick(int index);
    void LvScChange(int row);            // the user selected a row (-1: none)
    void LvScCheck(int row, bool check); // the user changed a check mark
    void LvScDblClick();
    void ChBKoConstAClick(bool checked);
    void ChBxKommentClick(bool checked);
    void ChKommRueckClick(bool checked);
    void RadioButton1Click(bool einzel);
    void Button2Click();
    void Button3Click();
    void BKorrekturClick();
    void Sond1Click();
    void Auswahlaufheben1Click();
    void Wechsel1Click();
    void KlDru2Click();
    void LetzteAusleihenDruckenClick();
    void FormClose();
    int HelpContext() const { return model.isAusleihe ? 2103 : 2104; }

    int NextChecked(int index) const;
    int PrevChecked(int index) const;
    void RefreshChecks(bool setChecks);
    bool CheckRueckgabeExemplar();

private:
    DeskEdit &edit(KAuslField f);
    void setText(KAuslField f, const QString &text);
    void runChange(KAuslField f);
    void restart();
    void beep();
    void finish();
    void FillSchuelerList(const QString &label);
    void selectRow(int row); // selects, focuses and scrolls (-1: none)
    void rowChanged();       // what a change of the selection or checks shows
    void walkOn();           // the selection to the next checked row after the current one
    int rowOf(int nummer) const;
    void UpdateRueckgabeMode();
    bool DetectScanStart(QChar &key);
    bool CopyKeyPress(QChar &key);
    bool CommentKeyPress(KAuslField f, QChar &key);
    bool CommentKeyDown(KAuslField f);
    bool Edit1KeyDown();
    bool Edit1KeyDownReturn();
    bool Edit2KeyDown();
    bool Edit7KeyDown();
    bool UpDown(int key);
    bool RadioKeyPress(KAuslField f, QChar &key);
    void Edit1Change();
    void Edit1Exit();
    void Edit2Change();
    void CopyExit(KAuslField f);
    void Edit7Change();
    void addNeuAusleiher(int nummer);
    // A full scanned code in a copy field; false: stop (the field is emptied).
    bool scannedCode(KAuslField f, const QString &verb, const QString &gelesen);
    bool returnOne(int row, int nummer, bool &returned);
    bool returnSeveral(int row, bool &returned);
    void printSheet(bool mitSatz);

    DeskServices &s;
    KursDialogs &dialogs;
    bool m_bereit = false;
    bool m_dollarImKommentar = false;
    bool m_ersteAusleihe = true;
    bool m_scanGestartet = false;
    QString m_gescannteNummer;
    QList<int> m_neuAusleiher;
    QString m_aktSig, m_letzterSig; // AktBuchSatz, LetzterBuchSatz by key
    std::optional<int> m_aktExemplar; // AktExemplar by copy number
};
