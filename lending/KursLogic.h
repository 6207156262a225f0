#pragma once
// The course desk (TFKurs) without its widgets: one book set lent to, or
// taken back from, the persons of one grade year (or the teachers) one after
// another, by keyboard or scanner. The window mirrors KursModel and forwards
// keys, edits, focus and clicks; the logic moves the focus itself and the
// window follows `model.focus`. Bookings go through GroupDeskCore.

#include "lending/DeskLogic.h"
#include "lending/GroupDesk.h"
#include "lending/MultiRueckLogic.h"

#include <functional>

// The fields of the window; the widgets carry these names (the window finds
// them in this order).
enum class KursField {
    None,
    ComboBox1,
    Edit1,
    Edit2,
    LV,
    Edit3,
    Edit4,
    Edit6,
    Edit8,
    ChBKoConstA,
    ChBxKomment,
    ChKommRueck,
    Other
};

struct KursModel {
    bool isAusleihe = true;
    QString caption, Wechs1Caption, Label3;
    QStringList jahrgaenge; // ComboBox1: item 0 the teachers
    int jahrgang = -1;
    DeskEdit Edit1, Edit2, Edit3, Edit4, Edit6, Edit8;
    QString Edit5, Edit7; // the old comments (read-only)
    QString LTitel;
    bool LErrorVisible = false;
    QString Label12, LSu;
    bool Label18Visible = false;
    QList<GroupRow> rows;
    int selected = -1;
    int scrollSerial = 0; // counts "scroll the selected row into view"
    // lending panel
    bool Label15Visible = false, Panel3Visible = false;
    QString Label16, Label7, Label17;
    bool ChBKoConstAChecked = false, ChBxKommentChecked = false, ChBxKommentEnabled = true;
    bool BKorrEnabled = false;
    // return panel
    QString L10;
    bool Panel4Visible = false;
    QString L19, Label10, L20;
    bool ChKommRueckChecked = false, Edit8Enabled = true;
    bool Sond1Visible = false;
    QString status; // SB panel 0
    KursField focus = KursField::None;
    int focusSerial = 0;
    int modalResult = 0; // 500: change to the single desk
};

// The dialogs the course desk opens besides those of DeskHost.
class KursDialogs {
public:
    virtual ~KursDialogs() = default;
    // TFMultiRueck after Prepare: 1 or 2.
    virtual int showMultiRueck(MultiRueckLogic &logic) = 0;
    virtual void showSoEintr(quint16 id) = 0;
    virtual void showSoAnz(const SoAnzFilter &filter) = 0;
};

class KursLogic {
public:
    static constexpr int AusleiheWechsel = 500;

    KursLogic(DeskServices &s, KursDialogs &dialogs);

    KursModel model;
    GroupDeskCore core;

    TBuchSatz *AktBuchSatz() const;
    TExemplar *AktExemplar() const; // from the shown set and the mode's copy field
    bool Bereit() const { return m_bereit; }
    bool ErsteAusleihe() const { return m_ersteAusleihe; }
    const GroupRow *selectedRow() const;

    // --- widget entry points ---
    void TextEdited(KursField f, const QString &text, int cursor);
    void SetCaret(KursField f, int cursor, int selStart, int selLength);
    void FocusChanged(KursField f);
    void SetFocus(KursField f);
    bool KeyDown(KursField f, int &key, bool shift);
    bool KeyPress(KursField f, QChar &ch);
    void KeyUp(KursField f, int key);

    // --- handlers ---
    void FormShow(bool isAusleihe);
    void ComboBox1Change(int index);
    void LVChange(int row); // the user selected a row (-1: none)
    void LVClick() { model.LSu.clear(); }
    void ChBKoConstAClick(bool checked);
    void ChBxKommentClick(bool checked);
    void ChKommRueckClick(bool checked);
    void BAuslClick();
    void BRueckgClick();
    void BKorrClick();
    void Sond1Click();
    void Wechs1Click();
    void SpeedButton1Click();
    // Grade-year sheet of the shown set, printed by the hook.
    void AuslDr1Click(const GroupSheetPrint &print);
    // True when the window may close.
    bool FormCloseQuery();
    int HelpContext() const { return model.isAusleihe ? 2105 : 2106; }
    void RefreshExemplarColumns();

private:
    DeskEdit &edit(KursField f);
    void setText(KursField f, const QString &text);
    void runChange(KursField f);
    void restart();
    void beep();
    void highBeep();
    KursField copyField() const { return model.isAusleihe ? KursField::Edit3 : KursField::Edit6; }
    void FillSchuelerList();
    void selectQuiet(int row);
    int rowOf(int nummer) const;
    QString personLabel(const TSchueler &p, bool klasseImmer) const;
    void updateRowCommands();
    void PromptSchuelerNotFound();
    bool DetectScanStart(QChar &key);
    bool DetectSchuelerNrScan(KursField f, QChar &key);
    bool Edit1KeyPress(QChar &key);
    bool Edit2KeyPress(QChar &key);
    bool CopyKeyPress(KursField f, QChar &key);
    bool CommentKeyPress(KursField f, QChar &key);
    bool LVKeyPress(QChar &key);
    bool Edit1KeyDown();
    bool Edit2KeyDown();
    bool Edit3KeyDown();
    bool Edit6KeyDown(bool shift);
    bool CommentKeyDown(KursField f);
    bool LVKeyDown(int key);
    // Splits a full scanned code in a copy field; false: stop.
    bool scannedCopy(KursField f, const QString &verb);
    void Edit1Change();
    void Edit1Exit();
    void Edit2Change();
    void Edit2Exit();
    void Edit3Change();
    void Edit6Change();
    void Edit6Enter();
    void CopyExit(KursField f);
    TBuchSatz *setOrTell(const QString &vorgang);
    void apply(const GroupBooking &b, KursField comment);
    void finish();

    DeskServices &s;
    KursDialogs &dialogs;
    bool m_bereit = false;
    bool m_dollarImKommentar = false;
    bool m_suchZeichen = false;
    bool m_scanGestartet = false;
    bool m_ersteAusleihe = true;
    QString m_aktSig;     // AktBuchSatz by key
    QString m_letzterSig; // LetzterBuchSatz by key
};

// What the group desks share around a person row: the row's special entries
// (looked up when asked; one entry in FSoEintr, several in FSoAnz) ...
void ShowGroupRowEntries(const TGlobals &g, KursDialogs &dialogs, const QString &signatur,
                         const GroupRow &row);
// ... and the correction of the row's loans through TFMultiRueck in correction
// mode. A changed copy is written to the set's temporary file and sets
// Modified whatever the dialog's result; true when copies were returned.
bool RunGroupCorrection(DeskServices &s, KursDialogs &dialogs, const QString &signatur,
                        int person, bool kommentarLoeschen);

// The key filter of the group desks' signature fields. Returns true when the
// key is swallowed; `clear` tells the caller to empty the field ('$' scan start).
bool FilterSignaturKey(TGlobals &g, DeskEdit &e, QChar &key, bool &clear);
