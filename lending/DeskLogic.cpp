/*
 * Runs the logic of a lending and return desk over a model of four edits (person number search,
 * signature, copy number, comment) plus check boxes, labels and an info panel, all addressed by
 * DeskField. The view reports key, text, caret and focus events; these are routed by field to
 * per-field change, enter and exit handlers through a small table, and the handlers look up the
 * book set and copy from the typed text. The current set and copy are kept only as m_aktSig and
 * m_aktNr and are looked up again on each use. BActionClick re-reads both fields and then calls
 * lend or giveBack, which change copies, may open dialogs or create special entries, save the set
 * and reset the fields. The person and loan lists belong to the host; writes made by this code
 * itself sit inside BusyGuard scopes, and the handlers that test m_busy skip their work while it
 * is set.
 */
#include "lending/DeskLogic.h"

#include "lending/DeskRules.h"

#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/TextRules.h"
#include "records/LibraryInUse.h"

#include <QLocale>

#include <algorithm>

#include <iterator>

using TextRules::formatInt;

namespace {
// Every Enter test also checks Qt::Key_Enter, so the main Return key and the keypad Enter act
// alike.
constexpr int KeyEnter = Qt::Key_Return;

using DeskRules::IsDigit;
// The single digit test used for filtering typed or pasted text and for key handling; it forwards
// to DeskRules::IsDigit.
bool isDigit(QChar c) {
    return IsDigit(c);
}
// True only for a non-empty string of digits, e.g. "0042" is true while "" and "4a" are false.
bool allDigits(const QString &s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!isDigit(c))
            return false;
    return true;
}
// Day, month and four-digit year separated by dots, with two-digit day and month.
QString shortDate(TDateTime t) {
    return DateTimeToDate(t).toString(QStringLiteral("dd.MM.yyyy"));
}
bool isCapital(QChar c) {
    return DeskRules::IsCapitalLetter(c);
}
// A copy-number field read as a number; no number (or one out of range) is -1.
int numberOf(const QString &text) {
    // Callers test the result with > 0, >= 1 or >= 0, so the -1 for unreadable text never counts
    // as a copy number.
    return DeskRules::ParseNumber(text).value_or(-1);
}
} // namespace

// m_s bundles the globals, prompts, sound and host for the free helper functions called below. The
// panel starts in the lending colour ColA, the same colour the tab switch sets for lending.
DeskLogic::DeskLogic(TGlobals &g, Prompts &prompts, Sound &sound, DeskHost &host)
    : g(g), m_s{g, prompts, sound, host} {
    // The search field starts at three characters; ESuchNummExit later sets SNL or 0, and the '%'
    // handling sets 0, where 0 means no limit (see TextEdited).
    model.ESuchNumm.maxLength = 3;
    model.EdSig.maxLength = g.SigLen;
    model.EdNum.maxLength = g.NrLen;
    model.panelColor = g.ColA;
}

// No pointer is kept: the set is found anew from the stored signature on every call, and an empty
// signature gives null without a lookup.
TBuchSatz *DeskLogic::AktBuchSatz() const {
    return m_aktSig.isEmpty() ? nullptr : g.Buchliste.FindBySignatur(m_aktSig);
}

// Null unless both a set and a copy number are held and that set contains the number.
TExemplar *DeskLogic::AktExemplar() const {
    TBuchSatz *b = AktBuchSatz();
    return b && m_aktNr ? b->FindExemplar(*m_aktNr) : nullptr;
}

// With null only the copy number is dropped; the signature stays, so the set remains current.
void DeskLogic::setAktExemplar(const TExemplar *e) {
    if (e) {
        m_aktSig = e->BuchSatz->Signatur;
        m_aktNr = e->Nummer;
    } else {
        m_aktNr.reset();
    }
}

// Any field other than the first three, None and the list or check-box fields included, gets
// EdKomment.
DeskEdit &DeskLogic::edit(DeskField f) {
    switch (f) {
    case DeskField::ESuchNumm:
        return model.ESuchNumm;
    case DeskField::EdSig:
        return model.EdSig;
    case DeskField::EdNum:
        return model.EdNum;
    default:
        return model.EdKomment;
    }
}

// The change, enter and exit handlers of the four edits, by field.
const DeskLogic::FieldHandlers &DeskLogic::handlersOf(DeskField f) {
    // The table below is indexed by the enum value, so these values must match the row order.
    static_assert(int(DeskField::ESuchNumm) == 1 && int(DeskField::EdSig) == 2 &&
                  int(DeskField::EdNum) == 3 && int(DeskField::EdKomment) == 4);
    // A missing handler is nullptr; run skips it, so for example leaving the comment field runs
    // nothing.
    static const FieldHandlers table[] = {
        {nullptr, nullptr, nullptr}, // None
        {&DeskLogic::ESuchNummChange, nullptr, &DeskLogic::ESuchNummExit},
        {&DeskLogic::EdSigChange, &DeskLogic::EdSigEnter, &DeskLogic::EdSigExit},
        {&DeskLogic::EdNumChange, &DeskLogic::EdNumEnter, &DeskLogic::EdNumExit},
        {&DeskLogic::EdKommentChange, &DeskLogic::EdKommentEnter, nullptr},
    };
    const auto i = size_t(f);
    // Any field beyond the four edits falls back to row 0, which has no handlers.
    return i < std::size(table) ? table[i] : table[0];
}

void DeskLogic::run(Handler h) {
    if (h)
        (this->*h)();
}

// A write made by the code. The change handler runs only when the text actually differs, so
// writing the same text twice fires nothing.
void DeskLogic::setText(DeskField f, const QString &text) {
    DeskEdit &e = edit(f);
    // This reset comes before the equality test, so an already empty copy field still drops the
    // current copy.
    if (f == DeskField::EdNum && text.isEmpty())
        m_aktNr.reset(); // an empty copy field never keeps a current copy
    if (e.text == text)
        return;
    e.text = text;
    // A written text leaves the caret at its end.
    e.caretAt(int(text.size()));
    run(handlersOf(f).change);
}

// Goes through setText, so EdNumChange runs when the field held text.
void DeskLogic::clearCopyNumber() {
    setText(DeskField::EdNum, QString());
}

// The view reports a user edit here. The signature is upper-cased, the number fields are reduced
// to digits, and the change handler runs only when the resulting text differs from what the model
// holds.
void DeskLogic::TextEdited(DeskField f, const QString &text, int cursor) {
    DeskEdit &e = edit(f);
    QString t = f == DeskField::EdSig ? TextRules::upper(text) : text;
    // The number fields hold digits only, also after pasting.
    if (f == DeskField::EdNum || f == DeskField::ESuchNumm) {
        QString digits;
        int caret = 0;
        // The new caret counts only the digits before the old cursor, e.g. "1a2|3" with cursor 3
        // gives "123" with caret 2.
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (!isDigit(t[i]))
                continue;
            digits += t[i];
            if (i < cursor)
                ++caret;
        }
        t = digits;
        cursor = caret;
        // As the edit itself: no more digits than the field takes (a copy
        // number of many digits would otherwise reach the 16-bit copy numbers).
        const int limit = e.maxLength > 0 ? std::max(e.maxLength, int(e.text.size())) : 0;
        if (limit > 0 && t.size() > limit)
            t.truncate(limit);
    }
    if (f == DeskField::EdNum && t.isEmpty())
        m_aktNr.reset();
    if (t == e.text)
        return;
    e.text = t;
    // The cursor from the view may lie past the filtered text, so it is clamped to 0..length.
    e.caretAt(std::clamp(cursor, 0, int(t.size())));
    run(handlersOf(f).change);
}

// Mirrors the widget's caret; without a selection, selStart follows the cursor.
void DeskLogic::SetCaret(DeskField f, int cursor, int selStart, int selLength) {
    DeskEdit &e = edit(f);
    e.cursor = cursor;
    e.selStart = selLength > 0 ? selStart : cursor;
    e.selLength = selLength;
}

// focusSerial rises on every call, even when f already has the focus and moveFocus does nothing.
void DeskLogic::SetFocus(DeskField f) {
    ++model.focusSerial;
    moveFocus(f, true);
}

// A loss of focus to nothing is ignored while a list holds the focus, so the list keeps it.
void DeskLogic::FocusChanged(DeskField f) {
    if (f == DeskField::None &&
        (model.focus == DeskField::LVSchue || model.focus == DeskField::LVBue))
        return;
    moveFocus(f, false);
}

// The leave handler of the old field runs before the enter handler of the new
// one. An edit focused by the program selects its text, as the original edits did.
void DeskLogic::moveFocus(DeskField f, bool byProgram) {
    // A repeated focus on the same field runs no handlers.
    if (model.focus == f)
        return;
    const DeskField old = model.focus;
    // model.focus already names the new field while the old field's exit handler runs.
    model.focus = f;
    run(handlersOf(old).exit);
    if (byProgram) {
        // Only the edits have a change handler, so this test limits select-all to the four edits.
        if (handlersOf(f).change)
            edit(f).selectAll();
        // The person list takes its keyboard focus through the host.
        if (f == DeskField::LVSchue)
            m_s.host.focusPersonList();
    }
    run(handlersOf(f).enter);
}

// Plays the notice sound through the shared helper.
void DeskLogic::hinweis() {
    PlayHinweisTon(g, m_s.sound);
}

// Name and class of the person, as used in the status lines.
QString DeskLogic::personText(const TSchueler &p) const {
    return p.GetNameKlasse(g);
}

// ---------------------------------------------------------------- keys

bool DeskLogic::KeyDown(DeskField f, int &key, bool shift) {
    switch (f) {
    case DeskField::ESuchNumm:
        // In lending mode, Enter moves on to the signature only when a person is selected, but
        // Enter is consumed either way.
        if (key == KeyEnter || key == Qt::Key_Enter) {
            if (!lendingMode() || m_s.host.selectedPerson())
                SetFocus(DeskField::EdSig);
            return true;
        }
        return false;
    case DeskField::EdSig:
        return EdSigKeyDown(key);
    case DeskField::EdNum:
        return EdNumKeyDown(key, shift);
    case DeskField::EdKomment:
        return EdKommentKeyDown(key);
    default:
        return false;
    }
}

// Typed characters arrive here. A scanner start character in either comment check box jumps to the
// signature.
bool DeskLogic::KeyPress(DeskField f, QChar &ch) {
    switch (f) {
    case DeskField::ESuchNumm:
        return ESuchNummKeyPress(ch);
    case DeskField::EdSig:
        return EdSigKeyPress(ch);
    case DeskField::EdNum:
        return EdNumKeyPress(ch);
    case DeskField::EdKomment:
        return EdKommentKeyPress(ch);
    case DeskField::ChBAuslKomConst:
    case DeskField::ChkKomment:
        return DetectScanStart(ch);
    default:
        return false;
    }
}

// When DeskRules recognises ch as a scanner's start character, input is sent to the signature and
// ScanLaeuft is set. EdSigKeyPress reads that flag to apply FixScannerYZ, and EdSigExit clears it.
bool DeskLogic::DetectScanStart(QChar &key) {
    if (!DeskRules::IsScanStartKey(g, key))
        return false;
    // Without ScanStartGross the start character is swallowed and the signature is emptied.
    if (!g.ScanStartGross) {
        setText(DeskField::EdSig, QString());
        SetFocus(DeskField::EdSig);
        g.ScanLaeuft = true;
        return true;
    }
    // With ScanStartGross the start character becomes the first character of the signature.
    setText(DeskField::EdSig, QString(key));
    SetFocus(DeskField::EdSig);
    // SetFocus has just selected all of the text, so the caret is set after the single character;
    // the next scanned character then follows it instead of meeting a selection.
    model.EdSig.caretAt(1);
    g.ScanLaeuft = true;
    return true;
}

// A '%' typed into an empty field starts a person-number scan: the focus jumps to the search field
// and its length limit is lifted so the whole number fits. ESuchNummExit sets the limit again.
bool DeskLogic::DetectSchuelerNrScan(DeskField f, QChar &key) {
    if (key != u'%' || !edit(f).text.isEmpty())
        return false;
    SetFocus(DeskField::ESuchNumm);
    model.ESuchNumm.maxLength = 0;
    return true;
}

bool DeskLogic::ESuchNummKeyPress(QChar &key) {
    // A '%' typed inside the search field only lifts the limit and is swallowed.
    if (key == u'%') {
        model.ESuchNumm.maxLength = 0;
        return true;
    }
    // A letter or '$' is either a scanner start or the start of a name search, which is passed to
    // the person list as type-ahead.
    if (key.isLetter() || key == u'$') {
        if (DetectScanStart(key))
            return true;
        SetFocus(DeskField::LVSchue);
        m_s.host.typeAheadToPersonList(key);
        return true;
    }
    // Only backspace and digits reach the edit; every other character is swallowed.
    if (key == u'\b' || isDigit(key))
        return false;
    return true;
}

bool DeskLogic::EdSigKeyPress(QChar &key) {
    if (DetectSchuelerNrScan(DeskField::EdSig, key))
        return true;
    DeskEdit &e = model.EdSig;
    // With the caret at the start and two or more characters selected, the whole signature is
    // cleared so the new character starts it afresh. Enter is excluded so it cannot wipe the
    // selection.
    if (e.caret() == 0 && e.selLength >= 2 && key != u'\r') {
        setText(DeskField::EdSig, QString()); // typing over a selected signature starts afresh
        e.caretAt(0);
    }
    // Enter itself is handled in EdSigKeyDown.
    if (key == u'\r')
        return true;
    const int caret = e.caret();
    // From the third position on, only digits and backspace pass, so a signature is two letters
    // followed by digits. For example, after "AB", '5' passes and 'C' is swallowed.
    if (caret >= 2)
        return !(isDigit(key) || key == u'\b');
    // With capital-letter scanners, a capital typed in the first two positions marks a running
    // scan.
    if (g.ScanStartGross && isCapital(key))
        g.ScanLaeuft = true;
    // With '$' scanners, '$' starts a scan with an empty signature and is swallowed.
    if (!g.ScanStartGross && key == u'$') {
        g.ScanLaeuft = true;
        setText(DeskField::EdSig, QString());
        e.caretAt(0);
        return true;
    }
    // The first two positions take letters or backspace only.
    if (!key.isLetter() && key != u'\b')
        return true;
    if (g.ScanLaeuft)
        key = g.FixScannerYZ(key);
    // A selection is cut by the code before the letter goes to the edit, while the desk is marked
    // busy.
    if (e.selLength > 0 && key != u'\b') {
        BusyGuard busy(*this);
        e.text.remove(e.selStart, e.selLength);
        e.caretAt(e.selStart);
    }
    return false;
}

bool DeskLogic::EdSigKeyDown(int &key) {
    DeskEdit &e = model.EdSig;
    // With a valid set, Enter is turned into Right so the test below can move on to the copy
    // number. Without a valid set, the text is selected for retyping.
    if (key == KeyEnter || key == Qt::Key_Enter) {
        if (AktBuchSatz()) {
            key = Qt::Key_Right;
        } else {
            e.selectAll();
            return true;
        }
    }
    // Right with the caret, or the end of the selection, at the end of the text jumps to the copy
    // field with its caret at the end.
    if (key == Qt::Key_Right && e.caret() + e.selLength == e.text.size()) {
        SetFocus(DeskField::EdNum);
        model.EdNum.caretAt(int(model.EdNum.text.size()));
        return true;
    }
    return false;
}

bool DeskLogic::EdNumKeyPress(QChar &key) {
    // A scanner start character is checked before the digit test, so a scan begun in the copy
    // field restarts in the signature.
    if (DetectScanStart(key))
        return true;
    if (DetectSchuelerNrScan(DeskField::EdNum, key))
        return true;
    if (isDigit(key))
        return false;
    // Backspace at the start of the copy field moves to the end of the signature, so deleting
    // carries on across the two fields.
    if (key == u'\b') {
        if (model.EdNum.caret() == 0) {
            SetFocus(DeskField::EdSig);
            model.EdSig.caretAt(int(model.EdSig.text.size()));
            return true;
        }
        return false;
    }
    return true;
}

bool DeskLogic::EdNumKeyDown(int &key, bool shift) {
    DeskEdit &e = model.EdNum;
    // Left at position 0 with no selection moves to the end of the signature.
    if (key == Qt::Key_Left && e.cursor == 0 && e.selLength == 0) {
        SetFocus(DeskField::EdSig);
        model.EdSig.caretAt(int(model.EdSig.text.size()));
        return true;
    }
    if (key != KeyEnter && key != Qt::Key_Enter)
        return false;
    // Shift+Enter runs the action at once, whatever the comment settings.
    if (shift) {
        BActionClick();
        return true;
    }
    // Enter on an empty copy field is swallowed.
    if (e.text.isEmpty())
        return true;
    // In lending mode, a constant comment runs the action directly; otherwise the comment field
    // comes next. In return mode, the comment field comes next only when comments are to be
    // replaced. This matches the text of SpeedButton1Click.
    if (lendingMode()) {
        if (model.ChBAuslKomConstChecked) {
            if (model.BActionEnabled)
                BActionClick();
        } else {
            SetFocus(DeskField::EdKomment);
        }
    } else {
        if (model.ChkKommentChecked)
            SetFocus(DeskField::EdKomment);
        else if (model.BActionEnabled)
            BActionClick();
    }
    return true;
}

bool DeskLogic::EdKommentKeyPress(QChar &key) {
    // DeskRules decides what the key means in the comment. A kept '$' stays in the text and is
    // remembered for the barcode check on Enter; a scanner start leaves the field; otherwise only
    // a carriage return is swallowed.
    switch (DeskRules::CommentDollarKey(g, key, model.EdKomment.text.isEmpty())) {
    case DeskRules::CommentDollar::Kept:
        m_dollarImKommentar = true;
        return false;
    case DeskRules::CommentDollar::ScanStart:
        return DetectScanStart(key);
    default:
        return key == u'\r';
    }
}

bool DeskLogic::EdKommentKeyDown(int &key) {
    if (key != KeyEnter && key != Qt::Key_Enter)
        return false;
    // Enter runs the action, when it is enabled, unless a '$' was kept while '$' scanners are in
    // use.
    if (!m_dollarImKommentar || g.ScanStartGross) {
        if (model.BActionEnabled)
            BActionClick();
        return true;
    }
    // The flag is cleared first, so a second Enter runs the action without this check.
    m_dollarImKommentar = false;
    const QString &t = model.EdKomment.text;
    const qsizetype p = t.indexOf(u'$');
    // Exactly BarcodeLen characters after the first '$' look like a scanned barcode. For example,
    // with BarcodeLen 8, "x$12345678" gives 10 - 1 - 1 = 8 and the note is shown. Either way this
    // Enter does not run the action.
    if (p >= 0 && t.size() - p - 1 == g.BarcodeLen)
        m_s.prompts.info(
            QStringLiteral(
                "Der Inhalt des Kommentarfeldes lässt vermuten, dass hier ein Barcode "
                "eingescannt wurde.\rKorrigieren Sie den Kommentar oder übernehmen Sie ihn "
                "mit dem Schalter '") +
                (lendingMode() ? QStringLiteral("Ausleihe") : QStringLiteral("Rückgabe")) +
                QStringLiteral(" ausführen' statt mit der Eingabetaste."),
            QStringLiteral("Hinweis"));
    return true;
}

// ---------------------------------------------------------------- field handlers

void DeskLogic::ResetAuslRueckPanel() {
    m_busy = false;
    m_dollarImKommentar = false;
    m_suchAktiv = false;
    model.lbSuch.clear();
    model.Lvorhanden.clear();
}

void DeskLogic::ESuchNummChange() {
    if (m_busy)
        return;
    m_s.host.restartTimer();
    const QString text = model.ESuchNumm.text;
    // In return mode with no person number but a current copy, the person selection is cleared
    // while busy, so the host's selection callbacks do nothing. The copy state is then recomputed,
    // which can select the copy's borrower.
    if (!lendingMode() && text.isEmpty() && AktExemplar()) {
        {
            BusyGuard busy(*this);
            m_s.host.selectSchuelerByNummer(QString());
            model.lbKeinerVisible = false;
        }
        ShowAusleiherInfo();
        EdNumChange();
        return;
    }
    const bool found = m_s.host.selectSchuelerByNummer(text);
    // The "nobody" label shows only for a non-empty number that selects no one.
    model.lbKeinerVisible = !text.isEmpty() && !found;
    LVSchueSelectItem();
}

void DeskLogic::ESuchNummExit() {
    // The limit lifted by '%' is set back: SNL when NummerZaehlerAus is set, otherwise none.
    model.ESuchNumm.maxLength = g.NummerZaehlerAus ? g.SNL : 0;
    if (model.ESuchNumm.text.isEmpty())
        return;
    BusyGuard busy(*this);
    TSchueler *p = m_s.host.selectedPerson();
    // A non-empty entry is replaced by the selected person's formatted number, or emptied when no
    // one is selected. It is written directly, so no change handler runs.
    model.ESuchNumm.text = p ? g.FormatSchuelerNr(p->Nummer) : QString();
    model.ESuchNumm.caretAt(int(model.ESuchNumm.text.size()));
}

void DeskLogic::ESuchNummMouseUp() {
    model.ESuchNumm.selectAll();
}

void DeskLogic::EdSigChange() {
    if (m_busy)
        return;
    m_s.host.restartTimer();
    // The comment label belongs to a copy, so any change of the signature clears it.
    model.LabelK.clear();
    const QString text = model.EdSig.text;
    TBuchSatz *b = nullptr;
    // When the text names a set, the title shows in navy. The copy is recomputed only when the
    // copy field holds a positive number.
    FindBuchSatzByText(g, b, text);
    if (b) {
        m_aktSig = b->Signatur;
        model.STTitel = b->Titel;
        model.STTitelColor = DeskColor::Navy;
        if (numberOf(model.EdNum.text) > 0)
            EdNumChange();
        else
            m_aktNr.reset();
        // A signature typed to full length moves on to the copy number by itself.
        if (text.size() == g.SigLen)
            SetFocus(DeskField::EdNum);
    } else {
        m_aktSig.clear();
        m_aktNr.reset();
        if (!text.isEmpty()) {
            model.STTitel = QStringLiteral("ungültige Signatur");
            model.STTitelColor = DeskColor::Red;
            // The notice sound comes only for an invalid signature of full length, so partial
            // typing stays silent.
            if (text.size() == g.SigLen)
                hinweis();
        } else {
            model.STTitel.clear();
        }
    }
}

// Entering the signature drops any loan selection and the availability text; with a constant
// comment, the comment is emptied too.
void DeskLogic::EdSigEnter() {
    if (m_busy)
        return;
    ClearAusleiheSelection();
    model.Lvorhanden.clear();
    if (model.EdSig.text.isEmpty())
        model.STTitel.clear();
    if (g.KommentarKonstant)
        setText(DeskField::EdKomment, QString());
}

void DeskLogic::EdSigExit() {
    DeskEdit &e = model.EdSig;
    const int len = int(e.text.size());
    // Only an all-digit number part is brought to its full width.
    if (len >= 3 && len <= 7 && allDigits(e.text.mid(2))) {
        bool ok = false;
        const qint64 n = e.text.mid(2).toLongLong(&ok);
        if (ok) {
            BusyGuard busy(*this);
            e.text = e.text.left(2) + formatInt(g.SigFormat, n);
            e.caretAt(int(e.text.size()));
        }
    }
    // Leaving the signature ends any running scan and restores the signature length limit.
    g.ScanLaeuft = false;
    e.maxLength = g.SigLen;
}

// Entering the copy field resolves the typed signature. A shorter text is replaced by the set's
// full signature while busy, and the copy becomes current only when the number is at least 1 and
// exists in the set.
void DeskLogic::EdNumEnter() {
    TBuchSatz *b = nullptr;
    if (FindBuchSatzByText(g, b, model.EdSig.text)) {
        if (model.EdSig.text.size() < g.SigLen) {
            BusyGuard busy(*this);
            model.EdSig.text = b->Signatur;
        }
        m_aktSig = b->Signatur;
        const int nr = numberOf(model.EdNum.text);
        if (nr >= 1 && b->FindExemplar(nr))
            m_aktNr = nr;
        else
            m_aktNr.reset();
    } else {
        m_aktSig.clear();
        m_aktNr.reset();
        model.STTitel = QStringLiteral("ungültige Signatur");
        model.STTitelColor = DeskColor::Red;
    }
}

// Leaving the copy field pads a readable number with NrFormat; unreadable text stays as it is. The
// length limit is restored either way.
void DeskLogic::EdNumExit() {
    if (m_busy)
        return;
    DeskEdit &e = model.EdNum;
    if (!e.text.isEmpty()) {
        BusyGuard busy(*this);
        if (const auto n = DeskRules::ParseNumber(e.text))
            e.text = formatInt(g.NrFormat, *n);
        e.caretAt(int(e.text.size()));
    }
    e.maxLength = g.NrLen;
}

// Does nothing while a person number is typed. Otherwise it clears the borrower labels and the
// person selection and refills the loan list.
void DeskLogic::ClearAusleiher() {
    if (!model.ESuchNumm.text.isEmpty())
        return;
    BusyGuard busy(*this);
    model.lbAusleiher.clear();
    model.lbKlasse.clear();
    model.ausleiherNummer = 0;
    m_s.host.selectPerson(std::nullopt);
    m_s.host.fillAusleiheList();
}

void DeskLogic::EdNumChange() {
    if (m_busy)
        return;
    m_s.host.restartTimer();
    // The current copy is dropped first and set again only when the lookup finds one.
    m_aktNr.reset();
    TBuchSatz *b = AktBuchSatz();
    TExemplar *x = nullptr;
    // 0 nothing, 1 lent, 2 in stock, 3 withdrawn, 4 number too high, 5 no such copy
    int state = 0;
    const DeskRules::CopyLookup c = b ? DeskRules::LookupCopy(b, model.EdNum.text)
                                      : DeskRules::CopyLookup{};
    x = c.exemplar;
    switch (c.state) {
    case DeskRules::CopyState::InStock:
        state = 2;
        break;
    case DeskRules::CopyState::Lent:
    case DeskRules::CopyState::Withdrawn:
        // A lent or withdrawn copy counts as lent when it has a borrower number of 1 or more,
        // otherwise as withdrawn.
        state = x->Schueler >= 1 ? 1 : 3;
        break;
    case DeskRules::CopyState::TooHigh:
        state = 4;
        break;
    case DeskRules::CopyState::Missing:
        state = 5;
        break;
    default:
        break;
    }
    if (x)
        m_aktNr = x->Nummer;
    model.LabelK = x ? x->Kommentar : QString();
    // A copy with Ausleihdatum 0 shows "OK" instead of a loan date.
    auto lentText = [&] {
        return x->Ausleihdatum == 0
                   ? QStringLiteral("OK")
                   : QStringLiteral("ausgeliehen am ") + shortDate(x->Ausleihdatum);
    };
    if (lendingMode()) {
        // In lending mode the info panel shows for a lent copy or a problem, and the availability
        // line shows for a copy in stock.
        model.pnInfoVisible = state == 1 || state >= 3;
        switch (state) {
        case 1: {
            model.lbInfo1 = QStringLiteral("ausgeliehen von Nr. ") + QString::number(x->Schueler);
            TSchueler *h = g.Schuelerliste.FindByNummer(x->Schueler);
            model.lbInfo2 = h ? h->GetNameKomma() : QStringLiteral("UNBEKANNT");
            model.lbInfo3 = h ? QStringLiteral("Klasse: ") + h->Klasse : QString();
            break;
        }
        case 2:
            model.Lvorhanden = QStringLiteral("ist verfügbar");
            break;
        case 3:
        case 4:
        case 5:
            model.lbInfo1.clear();
            model.lbInfo3.clear();
            model.lbInfo2 = state == 3   ? QStringLiteral("AUSGEMUSTERT")
                            : state == 4 ? QStringLiteral("Exemplarnummer zu hoch")
                                         : QStringLiteral("Exemplar existiert nicht");
            if (state == 4)
                hinweis();
            break;
        // With no copy found, the availability text is cleared, and a constant comment is emptied.
        default:
            model.Lvorhanden.clear();
            if (g.KommentarKonstant)
                setText(DeskField::EdKomment, QString());
            break;
        }
        // A constant comment follows the copy's stored comment for a lent or in-stock copy.
        if ((state == 1 || state == 2) && g.KommentarKonstant)
            setText(DeskField::EdKomment, x->Kommentar);
    } else {
        // In return mode the info panel shows for anything other than a lent copy or no input; the
        // lent branches below may show it as well.
        model.pnInfoVisible = state >= 2;
        switch (state) {
        case 0:
            ClearAusleiher();
            model.Lvorhanden.clear();
            ClearAusleiheSelection();
            break;
        case 1: {
            TSchueler *sel = m_s.host.selectedPerson();
            TSchueler *h = g.Schuelerliste.FindByNummer(x->Schueler);
            const QString sig = x->BuchSatz->Signatur;
            const int nr = x->Nummer;
            // With a person number typed, a copy lent to that person marks its loan row. A copy
            // lent to someone else shows that borrower, with the sound once the copy number is
            // fully typed.
            if (!model.ESuchNumm.text.isEmpty()) {
                if (sel && sel->Nummer == x->Schueler) {
                    BusyGuard busy(*this);
                    m_s.host.selectLoanRow(sig, nr);
                    model.Lvorhanden = lentText();
                } else {
                    model.pnInfoVisible = true;
                    model.lbInfo1 = QStringLiteral("ausgeliehen von (") +
                                    g.FormatSchuelerNr(x->Schueler) + u')';
                    if (model.EdNum.text.size() == g.NrLen)
                        hinweis();
                    model.lbInfo2 = h ? h->GetName() : QStringLiteral("UNBEKANNT");
                    model.lbInfo3 = h ? h->Klasse : QString();
                    ClearAusleiheSelection();
                }
            } else if (h) {
                {
                    BusyGuard busy(*this);
                    m_s.host.selectPerson(h->Nummer);
                    m_s.host.fillAusleiheList();
                    m_s.host.selectLoanRow(sig, nr);
                }
                model.lbAusleiher = h->GetName();
                model.lbKlasse = h->Klasse;
                model.ausleiherNummer = h->Nummer;
                model.Lvorhanden = lentText();
            } else {
                model.lbAusleiher.clear();
                model.lbKlasse.clear();
                model.ausleiherNummer = 0;
                model.pnInfoVisible = true;
                hinweis();
                model.lbInfo1 =
                    QStringLiteral("ausgeliehen von (") + g.FormatSchuelerNr(x->Schueler) + u')';
                model.lbInfo2 = QStringLiteral("UNBEKANNT");
                model.lbInfo3.clear();
                if (m_s.host.selectedPerson()) {
                    m_s.host.selectPerson(std::nullopt);
                    LVSchueSelectItem();
                }
            }
            break;
        }
        default:
            model.lbInfo2 = state == 2   ? QStringLiteral("nicht ausgeliehen!")
                            : state == 3 ? QStringLiteral("Exemplar ist ausgemustert")
                            : state == 4 ? QStringLiteral("Exemplarnummer zu hoch")
                                         : QStringLiteral("Exemplarnummer existiert nicht");
            if (state == 4)
                hinweis();
            model.lbInfo1.clear();
            model.lbInfo3.clear();
            // The loan selection is cleared while busy, so LVBueSelectItem does not overwrite the
            // fields just evaluated.
            ClearAusleiher();
            {
                BusyGuard busy(*this);
                ClearAusleiheSelection();
            }
            break;
        }
    }
    // The availability line and the info panel are never shown together.
    model.LvorhandenVisible = !model.pnInfoVisible;
}

void DeskLogic::EdKommentChange() {
    if (m_busy)
        return;
    m_s.host.restartTimer();
}

// Entering the comment resets the kept-'$' flag and, in lending mode, sounds the notice when the
// info panel reports a problem.
void DeskLogic::EdKommentEnter() {
    m_dollarImKommentar = false;
    if (lendingMode() && model.pnInfoVisible)
        hinweis();
}

void DeskLogic::ChBAuslKomConstClick(bool checked) {
    // The box state is stored even while busy, so the model matches the view; the effects below
    // run only when not busy.
    model.ChBAuslKomConstChecked = checked;
    if (m_busy)
        return;
    m_s.host.restartTimer();
    g.KommentarKonstant = checked;
    model.ChkKommentEnabled = !checked;
    model.EdKomment.readOnly = checked;
    BusyGuard busy(*this);
    // A constant comment makes the field read-only and fills it from the current copy's comment,
    // and the suggestion box is unchecked and disabled. Unchecking restores the suggestion setting
    // and empties the field.
    if (checked) {
        model.ChkKommentChecked = false;
        setText(DeskField::EdKomment, model.LabelK);
    } else {
        model.ChkKommentChecked = g.KommentarVorschlagen;
        setText(DeskField::EdKomment, QString());
    }
}

void DeskLogic::ChkKommentClick(bool checked) {
    model.ChkKommentChecked = checked;
    if (m_busy)
        return;
    m_s.host.restartTimer();
    // In lending mode the box stores the suggestion setting. In return mode it stores the replace
    // setting, and a read-only field shows the copy's own comment.
    if (lendingMode()) {
        g.KommentarVorschlagen = checked;
    } else {
        g.KommentarErsetzen = checked;
        model.EdKomment.readOnly = !checked;
        if (model.EdKomment.readOnly)
            setText(DeskField::EdKomment, model.LabelK);
    }
}

// Explains how Enter acts in the copy field, worded for the current mode.
void DeskLogic::SpeedButton1Click() {
    m_s.host.restartTimer();
    const QString w = lendingMode() ? QStringLiteral("Ausleihe") : QStringLiteral("Rückgabe");
    m_s.prompts.info(
        QStringLiteral("Bei der Eingabe der Exemplarnummer gilt:\r\rWenn kein neuer Kommentar "
                       "zugelassen ist, wird mit der Eingabetaste die ") +
            w + QStringLiteral(" sofort ausgeführt.\r") +
            QStringLiteral("Sonst gelangen Sie zur Eingabe des neuen Kommentars.\r\r") +
            QStringLiteral("Wenn der neue Kommentar bereits korrekt ist,") +
            QStringLiteral(" können Sie die ") + w +
            QStringLiteral(" mit Umschalt-Eingabe sofort ausführen."),
        QStringLiteral("Hinweis zur Wirkung der Eingabetaste"), MsgIcon::Information);
}

void DeskLogic::TabCtrlAuslRueckChange(int index) {
    // Index 1 gives mode 1; any other index gives mode 0.
    model.mode = index == 1 ? 1 : 0;
    m_s.host.restartTimer();
    setText(DeskField::EdSig, QString());
    clearCopyNumber();
    model.LabelK.clear();
    model.STTitel.clear();
    TSchueler *p = m_s.host.selectedPerson();
    // The person's number is taken before the list switches its selection mode, and the selection
    // is restored from it at the end.
    const std::optional<int> remembered = p ? std::optional<int>(p->Nummer) : std::nullopt;
    {
        BusyGuard busy(*this);
        m_s.host.setLoanMultiSelect(model.mode == 1);
    }
    const bool active = m_s.host.deskPageActive();
    if (lendingMode()) {
        model.panelColor = g.ColA;
        model.LHint = QStringLiteral("Ausleihe für");
        model.Label43 = QStringLiteral(
            "Wählen Sie für die Ausleihe erst die Person (über Liste oder Suche) und "
            "geben Sie dann das Buch ein.");
        model.ChBAuslKomConstVisible = true;
        model.ChBAuslKomConstChecked = g.KommentarKonstant;
        model.ChkKommentChecked = g.KommentarKonstant ? false : g.KommentarVorschlagen;
        model.ChkKommentEnabled = !g.KommentarKonstant;
        model.ChkKommentCaption =
            QStringLiteral("Gleichen Kommentar bei nächster Ausleihe vorschlagen");
        model.EdKomment.readOnly = g.KommentarKonstant;
        ShowAusleiherInfo();
        model.BActionCaption = QStringLiteral("Ausleihe aus&führen");
        // In lending mode, a remembered person sends the focus to the signature, otherwise to the
        // search field; the focus moves only while the desk page is active.
        if (active)
            SetFocus(remembered ? DeskField::EdSig : DeskField::ESuchNumm);
        ClearAusleiheSelection();
        // The comment is prefilled with the last lending comment only when suggestions are on.
        setText(DeskField::EdKomment, model.ChkKommentChecked ? LetzterKommentar : QString());
    } else {
        model.panelColor = g.ColR;
        model.Label43 = QStringLiteral(
            "Wählen Sie für die Rückgabe Person und Buch oder geben Sie Signatur und "
            "Exemplarnummer ein.");
        model.ChBAuslKomConstVisible = false;
        setText(DeskField::EdKomment, QString());
        if (active)
            SetFocus(DeskField::ESuchNumm);
        ShowAusleiherInfo();
        model.BActionCaption = QStringLiteral("Rückgabe aus&führen");
        model.ChkKommentEnabled = true;
        model.ChkKommentChecked = g.KommentarErsetzen;
        model.ChkKommentCaption = QStringLiteral("Kommentar(e) bei Rückgabe(n) ersetzen durch:");
        model.EdKomment.readOnly = !model.ChkKommentChecked;
        model.LHint = QStringLiteral("Rückgabe von");
        ClearAusleiheSelection();
        // A return starts with an empty person number.
        setText(DeskField::ESuchNumm, QString());
    }
    // The person is reselected and both list handlers run, so labels, loans and the search field
    // follow the new mode.
    m_s.host.selectPerson(remembered);
    LVSchueSelectItem();
    LVSchueClick();
}

// ---------------------------------------------------------------- lists

void DeskLogic::ShowAusleiherInfo() {
    // Borrower labels from the selected person; with no one selected, the number is 0.
    TSchueler *p = m_s.host.selectedPerson();
    model.lbAusleiher = p ? p->GetNameKomma() : QString();
    model.lbKlasse = p ? p->Klasse : QString();
    model.ausleiherNummer = p ? p->Nummer : 0;
}

void DeskLogic::ClearAusleiheSelection() {
    // With no loan rows selected, nothing is cleared and LVBueSelectItem does not run.
    if (m_s.host.selectedLoanRows().isEmpty())
        return;
    m_s.host.clearLoanSelection();
    LVBueSelectItem();
}

int DeskLogic::CountSelectedAusleihen() const {
    // Counts the selected loan rows that are not special entries.
    int n = 0;
    for (const LoanRowRef &r : m_s.host.selectedLoanRows())
        if (!r.sonder)
            ++n;
    return n;
}

void DeskLogic::LVSchueSelectItem() {
    if (m_busy)
        return;
    m_s.host.restartTimer();
    ShowAusleiherInfo();
    TSchueler *p = m_s.host.selectedPerson();
    {
        BusyGuard busy(*this);
        // The search field shows the person's number unless the user is typing there, so their
        // input is not overwritten.
        if (model.focus != DeskField::ESuchNumm) {
            model.ESuchNumm.text = p ? g.FormatSchuelerNr(p->Nummer) : QString();
            model.ESuchNumm.caretAt(int(model.ESuchNumm.text.size()));
        }
    }
    m_s.host.fillAusleiheList();
    // In return mode, with a person and any copy input, the copy state is recomputed against the
    // new person.
    if (p && !lendingMode() && !(model.EdSig.text + model.EdNum.text).isEmpty())
        EdNumChange();
}

void DeskLogic::LVBueSelectItem() {
    // Only in return mode does a loan selection fill the fields.
    if (m_busy || lendingMode())
        return;
    BusyGuard busy(*this);
    model.pnInfoVisible = false;
    model.LvorhandenVisible = true;
    QList<LoanRowRef> loans;
    for (const LoanRowRef &r : m_s.host.selectedLoanRows())
        if (!r.sonder)
            loans.append(r);
    const int k = int(loans.size());
    // Two or more loans clear the fields; the "Siehe unten: k Bücher" summary shows only while the
    // loan list has the focus. A single loan fills signature, copy number, title and comment from
    // its row.
    if (k >= 2) {
        model.EdKomment.text.clear();
        model.EdNum.text.clear();
        model.EdSig.text.clear();
        model.STTitel.clear();
        model.Lvorhanden =
            m_s.host.loanListFocused()
                ? QStringLiteral("Siehe unten: ") + QString::number(k) + QStringLiteral(" Bücher")
                : QString();
        model.LabelK.clear();
    } else if (k == 0) {
        model.EdSig.text.clear();
        model.EdNum.text.clear();
        model.Lvorhanden.clear();
    } else {
        TBuchSatz *b = g.Buchliste.FindBySignatur(loans[0].signatur);
        TExemplar *x = b ? b->FindExemplar(loans[0].nummer) : nullptr;
        model.EdSig.text = loans[0].signatur;
        model.EdNum.text = g.FormatExemplarNr(loans[0].nummer);
        if (x) {
            model.Lvorhanden = x->Ausleihdatum != 0
                                   ? QStringLiteral("entliehen am ") + shortDate(x->Ausleihdatum)
                                   : QStringLiteral("1 Buch");
            model.STTitel = b->Titel;
            model.STTitelColor = DeskColor::Navy;
            model.LabelK = x->Kommentar;
        }
        // The selected loan becomes the current copy; a row whose copy is not found drops only the
        // copy number.
        setAktExemplar(x);
    }
    model.EdSig.caretAt(int(model.EdSig.text.size()));
    model.EdNum.caretAt(int(model.EdNum.text.size()));
    // Fields written directly above run no change handler, so the current set and copy are dropped
    // here when their fields are empty.
    if (model.EdSig.text.isEmpty()) {
        m_aktSig.clear();
        m_aktNr.reset();
    }
    if (model.EdNum.text.isEmpty())
        m_aktNr.reset();
}

// ---------------------------------------------------------------- action

void DeskLogic::BActionClick() {
    // Nothing is booked while the library is in use or the file is open read-only.
    if (g.LibraryInUse) {
        m_s.prompts.info(LibraryInUseText());
        return;
    }
    if (g.ReadOnlyFile) {
        m_s.prompts.info(QStringLiteral(
            "Die aktuelle Datei ist nur zur Ansicht geöffnet, Sie können keine Änderungen "
            "am Buchsatz übernehmen, bevor Sie nicht die aktuelle Datei als "
            "Standardbuchdatei eingerichtet haben (siehe Menü/Datei)."));
        return;
    }
    m_s.host.restartTimer();
    if (model.pnInfoVisible)
        hinweis();
    m_s.host.clearBookSetSelection();
    // The current set and copy always follow the two fields.
    {
        TBuchSatz *b = nullptr;
        FindBuchSatzByText(g, b, model.EdSig.text);
        m_aktSig = b ? b->Signatur : QString();
        const int nr = numberOf(model.EdNum.text);
        m_aktNr.reset();
        if (b && nr >= 0 && b->FindExemplar(nr))
            m_aktNr = nr;
    }
    // The mode chooses lending or return.
    if (lendingMode())
        lend();
    else
        giveBack();
}

// Offers a special entry for an invalid signature. The question defaults to No, and the entry is
// made only on Yes and when SondereintragIdsFrei agrees. QString::toInt gives 0 for a copy number
// it cannot read.
void DeskLogic::AskSignaturSondereintrag(bool isAusleihe, TSchueler &person) {
    const QString text =
        QStringLiteral("Die angebene Signatur ist ungültig.\rMöchten Sie für dieses Exemplar "
                       "dennoch einen ") +
        (isAusleihe ? QStringLiteral("Ausleihe") : QStringLiteral("Rückgabe")) +
        QStringLiteral("-Sondereintrag erzeugen?");
    TSoEintrag *e = nullptr;
    const QString sig = model.EdSig.text;
    const QString nr = model.EdNum.text;
    if (m_s.prompts.ask(text, QStringLiteral("Signaturfehler?"), MsgButtons::YesNo,
                        MsgButton::No) == MsgButton::Yes &&
        SondereintragIdsFrei(m_s))
        e = AddSondereintrag(g, sig, nr.toInt(), person.Nummer, kKeinSchueler2,
                             model.EdKomment.text, 2, isAusleihe ? 1 : 3);
    // Without an entry, the focus returns to the signature for correction.
    if (e) {
        // The id is read before the list is sorted and is then used to report the entry.
        const quint16 id = e->Id;
        g.Sonderliste.SortBySchueler();
        m_s.host.setLetzteAktion(QStringLiteral("Sondereintrag über ") + sig + u'-' + nr +
                                 QStringLiteral(" bei ") + personText(person));
        entryFromInput(id);
    } else {
        SetFocus(DeskField::EdSig);
    }
}

// A special entry was made from the desk's input: the fields are emptied, the
// loan list shows the entry, the focus goes back to the signature, and the
// idle autosave counts afresh.
void DeskLogic::entryFromInput(quint16 id) {
    setText(DeskField::EdSig, QString());
    clearCopyNumber();
    m_s.host.fillAusleiheList();
    NotifySondereintragAdded(m_s, id);
    SetFocus(DeskField::EdSig);
    afterBooking();
}

// The timer is restarted and enabled only when something was changed.
void DeskLogic::afterBooking() {
    if (g.Modified) {
        m_s.host.restartTimer();
        m_s.host.enableTimer();
    }
}

// The checks run in order: a selected person, a valid borrower number, both fields filled, a valid
// set, an existing copy, a repeated loan, and a copy lent to someone else. Each check that fails
// shows its message and stops.
void DeskLogic::lend() {
    TSchueler *person = m_s.host.selectedPerson();
    if (!person) {
        m_s.prompts.info(model.ESuchNumm.text.isEmpty()
                             ? QStringLiteral("Wählen Sie den Schüler, der das Buch erhalten soll!")
                             : QStringLiteral("Die Schülernummer ist ungültig."));
        SetFocus(DeskField::ESuchNumm);
        return;
    }
    // A copy keeps its borrower as a signed 16-bit number: a loan to a number
    // outside 1..32767 would come back from the file as no loan at all.
    if (person->SignedNummer() < 1) {
        m_s.prompts.info(QStringLiteral("Die Schülernummer ist ungültig."));
        SetFocus(DeskField::ESuchNumm);
        return;
    }
    if (model.EdSig.text.isEmpty() || model.EdNum.text.isEmpty()) {
        // With selected loan rows but incomplete fields, a return was probably meant, so that is
        // suggested instead of the missing-field notice.
        if (!m_s.host.selectedLoanRows().isEmpty()) {
            m_s.prompts.message(
                {QStringLiteral(
                     "Für die Rückgabe des markierten Exemplars wählen Sie bitte 'Rückgabe'!"),
                 QStringLiteral("War Rückgabe beabsichtigt?"), MsgIcon::None, MsgButtons::Ok,
                 MsgButton::None});
        } else {
            hinweis();
            m_s.prompts.info(QStringLiteral("Signatur bzw. Exemplar fehlt."));
        }
        return;
    }
    TBuchSatz *b = AktBuchSatz();
    if (!b) {
        AskSignaturSondereintrag(true, *person);
        return;
    }
    const QString kommentar = model.EdKomment.text;
    if (!AktExemplar()) {
        QString nummer = model.EdNum.text;
        // The typed number is read before the dialog, which may change or empty the text.
        const int typed = nummer.toInt();
        quint16 id = 0;
        const int r = AskFehlendesExemplar(m_s, *b, nummer, *person, kommentar, id, true);
        if (nummer.isEmpty())
            clearCopyNumber();
        if (r == DeskResult::Entry) {
            entryFromInput(id);
            return;
        }
        // Added means the copy now exists, so it becomes current and lending goes on. Any result
        // other than Entry or Added returns to the copy field.
        if (r != DeskResult::Added) {
            SetFocus(DeskField::EdNum);
            return;
        }
        m_aktNr = typed;
    }
    TExemplar *x = AktExemplar();
    if (!x)
        return;
    const QString sig = x->BuchSatz->Signatur;
    const int nr = x->Nummer;
    // A copy already lent to this same person goes to the repeated-loan dialog instead of being
    // booked again.
    if (!x->Zurueck && x->Schueler == person->Nummer) {
        quint16 id = 0;
        if (AskDoppelteAusleihe(m_s, *x, *person, kommentar, id))
            entryFromInput(id);
        else
            SetFocus(DeskField::EdNum);
        return;
    }
    bool booked = true;
    // A copy lent to someone else goes through the Irrtum dialog. Entry records a special entry
    // and skips the booking, Ok lends the copy anyway, and any other result aborts.
    if (!x->Zurueck) {
        IrrtumLogic irrtum(m_s, person->Nummer, sig, nr, true, kommentar.trimmed());
        const int r = m_s.host.showIrrtum(irrtum);
        if (r == DeskResult::Entry) {
            m_s.host.fillAusleiheList();
            NotifySondereintragAdded(m_s, irrtum.Eintrag);
            booked = false;
        } else if (r != DeskResult::Ok) {
            SetFocus(DeskField::EdNum);
            return;
        }
        // The dialog may have changed the lists: look everything up again.
        person = m_s.host.selectedPerson();
        b = g.Buchliste.FindBySignatur(sig);
        x = b ? b->FindExemplar(nr) : nullptr;
        if (!person || !x)
            return;
    }
    if (booked) {
        // Unless the comment is constant, the typed comment is stored in the copy and kept as the
        // next suggestion only when suggestions are on.
        if (!g.KommentarKonstant) {
            LetzterKommentar = model.ChkKommentChecked ? model.EdKomment.text : QString();
            x->Kommentar = model.EdKomment.text;
        }
        // Books the loan to the person with today's date, logs it, relists the loans, saves the
        // set and marks the data modified.
        x->Ausleihen(person->Nummer, g.Heute());
        m_s.host.setLetzteAktion(QStringLiteral("Ausleihe von ") + sig + u'-' +
                                 formatInt(QStringLiteral("%.3d"), nr) + QStringLiteral(" an ") +
                                 personText(*person));
        m_s.host.fillAusleiheList();
        m_s.host.saveTemp(*x->BuchSatz);
        g.Modified = true;
    }
    SetFocus(DeskField::EdSig);
    {
        BusyGuard busy(*this);
        m_s.host.selectLoanRow(sig, nr);
    }
    // The comment field takes the kept suggestion, which is empty when suggestions are off, ready
    // for the next copy.
    setText(DeskField::EdKomment, LetzterKommentar);
    clearCopyNumber();
    afterBooking();
}

void DeskLogic::multiReturn(TSchueler *person, int n) {
    // The copies are collected by key first: the dialogs shown during the loop
    // may refill the loan list.
    QList<LoanRowRef> keys;
    for (const LoanRowRef &r : m_s.host.selectedLoanRows())
        if (!r.sonder)
            keys.append(r);
    // With no selected loans, the current copy is returned when it is lent to this person.
    if (keys.isEmpty()) {
        TExemplar *x = AktExemplar();
        if (person && x && !x->Zurueck && x->Schueler == person->Nummer)
            keys.append({false, x->BuchSatz->Signatur, x->Nummer, 0});
    }
    // m counts the selected special entries, which are not processed here and are reported by
    // finishReturn.
    const int m = int(m_s.host.selectedLoanRows().size()) - n;
    if (keys.isEmpty()) {
        hinweis();
        finishReturn(m);
        return;
    }
    const QString kommentar = model.EdKomment.text;
    const bool ersetzen = model.ChkKommentChecked;
    QStringList sets, returned;
    QList<QString> returnedSig;
    for (const LoanRowRef &k : keys) {
        TBuchSatz *b = g.Buchliste.FindBySignatur(k.signatur);
        TExemplar *x = b ? b->FindExemplar(k.nummer) : nullptr;
        if (!x)
            continue;
        // Comments are replaced only when the replace box is checked.
        if (ersetzen)
            x->Kommentar = kommentar;
        x->Zurueckgeben(g.Heute());
        returned.append(k.signatur + u'-' + g.FormatExemplarNr(k.nummer));
        if (!sets.contains(k.signatur))
            sets.append(k.signatur);
        ShowSonderRueckForExemplar(m_s, *x);
    }
    // Each touched set is saved once, however many of its copies were returned.
    for (const QString &sig : sets)
        if (TBuchSatz *b = g.Buchliste.FindBySignatur(sig))
            m_s.host.saveTemp(*b);
    g.Modified = true;
    {
        BusyGuard busy(*this);
        m_s.host.fillAusleiheList();
        model.EdNum.text.clear();
        model.EdNum.caretAt(0);
        m_aktNr.reset();
    }
    TSchueler *p = m_s.host.selectedPerson();
    const QString who = p ? personText(*p) : QString();
    m_s.host.setLetzteAktion(QStringLiteral("Rückgabe von ") + returned.join(QStringLiteral(", ")) +
                             QStringLiteral(" durch ") + who);
    SetFocus(DeskField::EdSig);
    finishReturn(m);
}

// Reports how many selected special entries were left for double-click editing, then runs the
// after-booking timer step.
void DeskLogic::finishReturn(int m) {
    if (m > 0)
        m_s.prompts.info(QStringLiteral("Sie hatten Sondereinträge markiert (") +
                         QString::number(m) +
                         QStringLiteral(").\rKlicken Sie diese doppelt an, um sie zu bearbeiten."));
    afterBooking();
}

void DeskLogic::giveBack() {
    const QList<LoanRowRef> selected = m_s.host.selectedLoanRows();
    const int n = CountSelectedAusleihen();
    // n counts the selected ordinary loans and m the selected special entries.
    const int m = int(selected.size()) - n;
    TSchueler *person = m_s.host.selectedPerson();
    // Focus goes to the signature when it is empty, else to the copy number; the remark about
    // special entries follows.
    auto rf = [&] {
        SetFocus(model.EdSig.text.isEmpty() ? DeskField::EdSig : DeskField::EdNum);
        finishReturn(m);
    };
    // Selected loans are returned; without them both fields are needed.
    auto loansOrIncomplete = [&] {
        // Returns true when the call is dealt with, either by returning the selected loans or by
        // sounding the notice for incomplete fields. It returns false only when no loans are
        // selected and both fields are filled.
        if (n > 0)
            multiReturn(person, n);
        else if (model.EdSig.text.isEmpty() || model.EdNum.text.isEmpty())
            hinweis();
        else
            return false;
        return true;
    };

    // With no person number typed, the copy itself decides what happens.
    if (model.ESuchNumm.text.isEmpty()) {
        TExemplar *x = AktExemplar();
        if (!x) {
            if (loansOrIncomplete())
                return;
            m_s.prompts.info(QStringLiteral(
                "Ungültige Rückgabe-Anweisung!\r\rDas Exemplar existiert nicht, es ist kein "
                "Schüler gewählt,\rbei dem ein Sondereintrag erfolgen könnte."));
            rf();
            return;
        }
        if (x->Zurueck) {
            m_s.prompts.info(QStringLiteral(
                "Das Buch ist nicht ausgeliehen!\rEs ist kein Schüler gewählt, für den ein "
                "Rückgabevermerk eingetragen werden könnte."));
            rf();
            return;
        }
        // With a person selected, multiReturn returns the selected loans or the current copy when
        // it is lent to that person.
        if (person) {
            multiReturn(person, n);
            return;
        }
        // A lent copy with no person selected is offered back into stock. kAusgeschieden chooses
        // between the "withdrawn" and "lost" wording.
        const QString text = QStringLiteral("Dieses Exemplar war ") +
                             (x->Schueler == kAusgeschieden ? QStringLiteral("ausgemustert")
                                                            : QStringLiteral("verschollen")) +
                             QStringLiteral(". Soll es wieder in den Bestand aufgenommen werden?");
        if (m_s.prompts.ask(text, QStringLiteral("Rückgabe von UNBEKANNT"), MsgButtons::YesNo,
                            MsgButton::No) == MsgButton::Yes) {
            x->Zurueckgeben(g.Heute());
            m_s.host.saveTemp(*x->BuchSatz);
            g.Modified = true;
            m_s.host.setLetzteAktion(x->BuchSatz->Signatur + u'-' + QString::number(x->Nummer) +
                                     QStringLiteral(" wieder im Bestand"));
            clearCopyNumber();
        }
        rf();
        return;
    }

    // A number in the person field that selects nobody is no person.
    if (!person) {
        m_s.prompts.info(QStringLiteral("Die Schülernummer ist ungültig."));
        SetFocus(DeskField::ESuchNumm);
        return;
    }
    // From here on a person is known. Selected loans are returned first; otherwise both fields
    // must be filled.
    if (loansOrIncomplete())
        return;
    TBuchSatz *b = AktBuchSatz();
    TExemplar *x = AktExemplar();
    const QString kommentar = model.EdKomment.text;
    if (!x && !b) {
        AskSignaturSondereintrag(false, *person);
        return;
    }
    if (!x) {
        SetFocus(DeskField::EdNum);
        QString nummer = model.EdNum.text;
        // The typed number is kept for the status line, since the dialog may change the text.
        const QString typed = nummer;
        quint16 id = 0;
        const int r = AskFehlendesExemplar(m_s, *b, nummer, *person, kommentar, id, false);
        if (nummer.isEmpty())
            clearCopyNumber();
        if (r == DeskResult::Entry) {
            m_s.host.setLetzteAktion(QStringLiteral("Sondereintrag über ") + b->Signatur + u'-' +
                                     typed + QStringLiteral(" bei ") + personText(*person));
            entryFromInput(id);
        } else {
            SetFocus(DeskField::EdNum);
        }
        rf();
        return;
    }
    const QString sig = x->BuchSatz->Signatur;
    const int nr = x->Nummer;
    const QString entryStatus = QStringLiteral("Sondereintrag über ") + sig + u'-' +
                                QString::number(nr) + QStringLiteral(" bei ") + personText(*person);
    // A copy not on loan can only get a return special entry for this person.
    if (x->Zurueck) {
        quint16 id = 0;
        if (AskRueckgabeEintrag(m_s, *x, *person, kommentar, id)) {
            m_s.host.setLetzteAktion(entryStatus);
            entryFromInput(id);
        } else {
            SetFocus(DeskField::EdNum);
        }
        rf();
        return;
    }
    // A copy lent to this person is returned normally.
    if (x->Schueler == person->Nummer) {
        multiReturn(person, n);
        return;
    }
    IrrtumLogic irrtum(m_s, person->Nummer, sig, nr, false, kommentar.trimmed());
    const int r = m_s.host.showIrrtum(irrtum);
    // Ok returns the copy anyway; it is looked up again because the dialog may have changed the
    // lists. The user is then offered to clear the person number so later returns skip this
    // question.
    if (r == DeskResult::Ok) {
        b = g.Buchliste.FindBySignatur(sig);
        x = b ? b->FindExemplar(nr) : nullptr;
        if (x) {
            x->Zurueckgeben(g.Heute());
            ShowSonderRueckForExemplar(m_s, *x);
            if (TBuchSatz *bb = g.Buchliste.FindBySignatur(sig))
                m_s.host.saveTemp(*bb);
            g.Modified = true;
            m_s.host.fillAusleiheList();
        }
        if (m_s.prompts.ask(
                QStringLiteral(
                    "Sie vermeiden diese Rückfrage nach Sondereinträgen, wennn das Feld für die "
                    "FT-Nr. leer ist.\rMöchten Sie jetzt die FT-Nr. für weitere Rückgaben "
                    "löschen?"),
                QStringLiteral("Hinweis"), MsgButtons::YesNo, MsgButton::None,
                MsgIcon::None) == MsgButton::Yes)
            setText(DeskField::ESuchNumm, QString());
    } else if (r == DeskResult::Entry) {
        m_s.host.fillAusleiheList();
        NotifySondereintragAdded(m_s, irrtum.Eintrag);
        m_s.host.setLetzteAktion(entryStatus);
    } else {
        SetFocus(DeskField::EdNum);
        return;
    }
    setText(DeskField::EdSig, QString());
    clearCopyNumber();
    rf();
}

// ---------------------------------------------------------------- pending input

bool DeskLogic::CheckPendingInput(int reason) {
    if (model.EdNum.text.isEmpty() || model.EdSig.text.isEmpty()) {
        setText(DeskField::EdNum, QString());
        setText(DeskField::EdSig, QString());
        ClearAusleiheSelection();
        return true;
    }
    // A lending with no person selected cannot be carried out, so the input is discarded with a
    // note.
    if (lendingMode() && !m_s.host.selectedPerson()) {
        m_s.prompts.info(
            QStringLiteral("Sie haben ein Exemplar für eine Ausleihe angegeben, aber keinen Person "
                           "gewählt.\rDie unvollständige Eingabe wird verworfen!"),
            QStringLiteral("Hinweis"));
        setText(DeskField::EdNum, QString());
        setText(DeskField::EdSig, QString());
        return true;
    }
    const QString aktion = lendingMode() ? QStringLiteral("Ausleihe") : QStringLiteral("Rückgabe");
    switch (m_s.host.askPendingInput(reason, aktion)) {
    case PendingAnswer::Ausfuehren:
        BActionClick();
        // After running the action, pending events are processed before returning.
        m_s.host.processEvents();
        break;
    case PendingAnswer::Ignorieren:
        setText(DeskField::EdNum, QString());
        setText(DeskField::EdSig, QString());
        break;
    default:
        return false; // stay: the input is left exactly as it was
    }
    ClearAusleiheSelection();
    return true;
}

// Tag 1 speaks of the program and quitting, tag 2 of the field and leaving, and any other tag of
// the window and closing. Tag 1 names only "Programm"; the others prefix the action, so tag 2 with
// "Rückgabe" gives "Rückgabe-Feld" and the execute button "Rückgabe ausführen" followed by a line
// break and "und Feld verlassen". The caption is the same for every tag.
PendingInputTexts MakePendingInputTexts(int tag, const QString &aktion) {
    const QString object = tag == 1
                               ? QStringLiteral("Programm")
                               : (tag == 2 ? QStringLiteral("Feld") : QStringLiteral("Fenster"));
    const QString verb =
        tag == 1 ? QStringLiteral("beenden")
                 : (tag == 2 ? QStringLiteral("verlassen") : QStringLiteral("schließen"));
    const QString p = tag == 1 ? object : aktion + u'-' + object;
    PendingInputTexts t;
    t.caption = QStringLiteral("Fenster schließen?");
    t.Memo1 =
        QStringLiteral("Sie haben ein Exemplar angegeben: Vermutlich ist also eine ") + aktion +
        QStringLiteral(
            " geplant, die noch nicht ausgeführt wurde. Sie beabsichtigen nun jedoch, das ") +
        p + QStringLiteral(" zu ") + verb + QStringLiteral(".\r\n") +
        QStringLiteral(
            "Entscheiden Sie mit einem der Schalter über das weitere Vorgehen!\r\n\r\n") +
        QStringLiteral(
            "(Löschen Sie gegebenenfalls die Signatur oder die Exemplarnummer, um diese Rückfrage "
            "zu vermeiden.)");
    t.BAusfuehren = aktion + QStringLiteral(" ausführen\r\nund ") + object + u' ' + verb;
    t.BIgnore = aktion + QStringLiteral(" NICHT ausführen\r\nund ") + object + u' ' + verb;
    t.BCancel =
        QStringLiteral("Nochmal überdenken,\r\n") + p + QStringLiteral("\r\nnoch nicht ") + verb;
    return t;
}
