#pragma once
// The single lending desk of page TS2 without its widgets: the four input
// fields, the copy display, the key rules of scanner and keyboard, the action
// (lend / return) with its conflict questions and the pending-input question.
//
// The desk widget mirrors DeskModel and forwards the events of its fields; the
// logic moves the focus itself (running the leave and enter handlers of the two
// fields, as the original form did) and the widget follows `model.focus`.

#include "lending/DeskHost.h"
#include "lending/SpecialEntries.h"

#include <QString>

#include <optional>

enum class DeskField {
    None,
    ESuchNumm,
    EdSig,
    EdNum,
    EdKomment,
    ChBAuslKomConst,
    ChkKomment,
    BAction,
    LVSchue,
    LVBue
};

enum class DeskColor { Default, Navy, Red };

struct DeskEdit {
    QString text;
    int maxLength = 0; // 0: unlimited
    int cursor = 0;
    int selStart = 0;
    int selLength = 0;
    bool readOnly = false;
    int caret() const { return selLength > 0 ? selStart : cursor; }
    void selectAll() {
        selStart = 0;
        selLength = int(text.size());
        cursor = int(text.size());
    }
    void caretAt(int p) {
        cursor = p;
        selStart = p;
        selLength = 0;
    }
};

struct DeskModel {
    int mode = 0; // TabCtrlAuslRueck: 0 lending, 1 return
    DeskEdit ESuchNumm, EdSig, EdNum, EdKomment;
    QString STTitel;
    DeskColor STTitelColor = DeskColor::Default;
    QString LabelK, Lvorhanden;
    bool LvorhandenVisible = true;
    bool pnInfoVisible = false;
    QString lbInfo1, lbInfo2, lbInfo3;
    QString lbAusleiher, lbKlasse, lbSuch;
    int ausleiherNummer = 0; // the person lbAusleiher shows, 0: nobody
    bool lbKeinerVisible = false;
    QString LHint, Label43, BActionCaption;
    bool BActionEnabled = true;
    bool ChBAuslKomConstVisible = true, ChBAuslKomConstChecked = false;
    bool ChkKommentChecked = false, ChkKommentEnabled = true;
    QString ChkKommentCaption;
    quint32 panelColor = 0;
    DeskField focus = DeskField::None;
    int focusSerial = 0; // counts focus moves made by the logic
};

class DeskLogic {
public:
    DeskLogic(TGlobals &g, Prompts &prompts, Sound &sound, DeskHost &host);

    DeskModel model;

    // --- state of the desk ---
    bool Busy() const { return m_busy; }
    bool DollarImKommentar() const { return m_dollarImKommentar; }
    QString LetzterKommentar;
    TBuchSatz *AktBuchSatz() const;
    TExemplar *AktExemplar() const;
    DeskServices &services() { return m_s; }

    // --- generic entry points for the widget ---
    // Text typed by the user (upper-casing of EdSig included); runs the change handler.
    void TextEdited(DeskField f, const QString &text, int cursor);
    // Caret and selection of an edit as the widget shows them.
    void SetCaret(DeskField f, int cursor, int selStart, int selLength);
    // The user moved the focus (mouse, Tab): leave and enter handlers run.
    void FocusChanged(DeskField f);
    // Key down: returns true when swallowed. `key` may be replaced (Enter becomes Right).
    bool KeyDown(DeskField f, int &key, bool shift);
    // Key press of a character ('\r' Enter, '\b' Backspace): true when swallowed;
    // `ch` may be replaced.
    bool KeyPress(DeskField f, QChar &ch);
    // Moves the focus as the program does (leave and enter handlers run).
    void SetFocus(DeskField f);

    // --- handlers of the form ---
    void ResetAuslRueckPanel();
    void ESuchNummChange();
    void ESuchNummExit();
    void ESuchNummMouseUp();
    void EdSigChange();
    void EdSigEnter();
    void EdSigExit();
    void EdNumChange();
    void EdNumEnter();
    void EdNumExit();
    void EdKommentChange();
    void EdKommentEnter();
    void ChBAuslKomConstClick(bool checked);
    void ChkKommentClick(bool checked);
    void SpeedButton1Click();
    void TabCtrlAuslRueckChange(int index);
    void BActionClick();
    bool CheckPendingInput(int reason);
    // Selection handlers of the person list and the loan list (user changes).
    void LVSchueSelectItem();
    void LVBueSelectItem();
    void LVSchueClick() { model.lbSuch.clear(); }
    // Type-ahead in the person list: a key that starts a scanned book code goes
    // to the signature field (true: taken); a scanned borrower card ('%') goes
    // to the number field, which then takes a code of any length.
    bool PersonListScanStart(QChar &key) { return DetectScanStart(key); }
    void PersonListCardScan() {
        SetFocus(DeskField::ESuchNumm);
        model.ESuchNumm.maxLength = 0;
    }

    int CountSelectedAusleihen() const;
    void ShowAusleiherInfo();
    void ClearAusleiheSelection();

private:
    struct BusyGuard {
        explicit BusyGuard(DeskLogic &d) : d(d), old(d.m_busy) { d.m_busy = true; }
        ~BusyGuard() { d.m_busy = old; }
        DeskLogic &d;
        bool old;
    };
    DeskEdit &edit(DeskField f);
    void setText(DeskField f, const QString &text); // runs the change handler (unless Busy)
    void clearCopyNumber();                         // EdNum emptied, current copy cleared
    using Handler = void (DeskLogic::*)();
    struct FieldHandlers {
        Handler change, enter, exit;
    };
    static const FieldHandlers &handlersOf(DeskField f);
    void run(Handler h);
    void moveFocus(DeskField f, bool byProgram);
    bool DetectScanStart(QChar &key);
    bool DetectSchuelerNrScan(DeskField f, QChar &key);
    bool EdSigKeyDown(int &key);
    bool EdNumKeyDown(int &key, bool shift);
    bool EdKommentKeyDown(int &key);
    bool ESuchNummKeyPress(QChar &key);
    bool EdSigKeyPress(QChar &key);
    bool EdNumKeyPress(QChar &key);
    bool EdKommentKeyPress(QChar &key);
    void ClearAusleiher();
    void hinweis();
    void setAktExemplar(const TExemplar *e);
    QString personText(const TSchueler &p) const;
    bool lendingMode() const { return model.mode == 0; }
    void lend();
    void giveBack();
    void multiReturn(TSchueler *person, int n);
    void finishReturn(int m); // R-G
    void AskSignaturSondereintrag(bool isAusleihe, TSchueler &person);
    void afterBooking();
    void entryFromInput(quint16 id);

    TGlobals &g;
    DeskServices m_s;
    bool m_busy = false;
    bool m_dollarImKommentar = false;
    bool m_suchAktiv = false;
    QString m_aktSig;
    std::optional<int> m_aktNr;
};

// Texts of the pending-input question TFEinzlCloseQu (Tag 0 window, 1 program,
// 2 field; aktion "Ausleihe" or "Rückgabe").
struct PendingInputTexts {
    QString caption, Memo1, BAusfuehren, BIgnore, BCancel;
};
PendingInputTexts MakePendingInputTexts(int tag, const QString &aktion);
