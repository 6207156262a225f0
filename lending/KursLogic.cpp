/*
 * Drives the course desk's model, where one book set is lent to or taken back from persons of a
 * chosen grade year, with g.LehrerKlasse listed first. The widget entry points (TextEdited,
 * KeyPress, KeyDown, KeyUp and focus changes) dispatch to per-field handlers. Text changes made by
 * the code go through setText and runChange, so the change handlers recompute labels, copy state
 * and the selected row. Those handlers test m_bereit, which NotReady scopes wrap while the code
 * fills fields itself. A scan starts with '$' or a capital letter, depending on ScanStartGross;
 * while g.ScanLaeuft is set, fields take BarcodeLen characters and Enter splits the code into
 * signature and copy number.
 */
#include "lending/KursLogic.h"

#include "lending/DeskRules.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/TextRules.h"

#include <QGuiApplication>

using DeskRules::CopyState;
using DeskRules::IsCapitalLetter;
using DeskRules::IsDigit;
using DeskRules::ParseNumber;
using TextRules::formatInt;

namespace {
// Enter means either the main Return key or the keypad Enter; KeyDown treats both alike.
constexpr int KeyEnter = Qt::Key_Return;
bool isEnter(int key) {
    return key == KeyEnter || key == Qt::Key_Enter;
}
} // namespace

// Returns true when the key is to be swallowed; clear asks the caller to empty the field. Return
// is always swallowed. A scan starts either with a capital typed into an empty field, which passes
// after FixScannerYZ, or with '$', which is swallowed and clears the field; both set the limit to
// 12. Otherwise the caret position before insertion decides. Positions 0–1 accept letters of
// either case, positions 2–8 accept digits, and both accept backspace. From 9 on, every key
// passes. Example: caret 3 and key 'x' are swallowed; caret 1 and 'x' pass, and TextEdited then
// upper-cases the text.
bool FilterSignaturKey(TGlobals &g, DeskEdit &e, QChar &key, bool &clear) {
    clear = false;
    if (key == u'\r')
        return true;
    if (g.ScanStartGross && e.text.isEmpty() && key >= u'A' && key <= u'Z') {
        key = g.FixScannerYZ(key);
        g.ScanLaeuft = true;
        e.maxLength = 12;
        return false;
    }
    if (!g.ScanStartGross && key == u'$') {
        g.ScanLaeuft = true;
        e.maxLength = 12;
        clear = true;
        return true;
    }
    const int caret = e.caret();
    if (caret <= 1) {
        if (g.ScanLaeuft)
            key = g.FixScannerYZ(key);
        return !((key >= u'A' && key <= u'Z') || (key >= u'a' && key <= u'z') || key == u'\b');
    }
    if (caret <= 8)
        return !(IsDigit(key) || key == u'\b');
    return false;
}

KursLogic::KursLogic(DeskServices &s, KursDialogs &dialogs) : core(s), s(s), dialogs(dialogs) {}

// Looks the set up again by its stored signature on every call rather than keeping a pointer; an
// empty m_aktSig gives null.
TBuchSatz *KursLogic::AktBuchSatz() const {
    return m_aktSig.isEmpty() ? nullptr : s.g.Buchliste.FindBySignatur(m_aktSig);
}

// The copy is read from Edit3 in lending mode and from Edit6 in return mode; it is null whenever
// there is no set or the number does not resolve.
TExemplar *KursLogic::AktExemplar() const {
    const DeskEdit &e = model.isAusleihe ? model.Edit3 : model.Edit6;
    return DeskRules::LookupCopy(AktBuchSatz(), e.text).exemplar;
}

const GroupRow *KursLogic::selectedRow() const {
    return model.selected >= 0 && model.selected < model.rows.size() ? &model.rows[model.selected]
                                                                     : nullptr;
}

// Any field without its own DeskEdit, including non-edit fields, falls back to Edit4, so callers
// must pass a real edit field.
DeskEdit &KursLogic::edit(KursField f) {
    switch (f) {
    case KursField::Edit1:
        return model.Edit1;
    case KursField::Edit2:
        return model.Edit2;
    case KursField::Edit3:
        return model.Edit3;
    case KursField::Edit6:
        return model.Edit6;
    case KursField::Edit8:
        return model.Edit8;
    default:
        return model.Edit4;
    }
}

void KursLogic::restart() {
    s.host.restartTimer();
}

void KursLogic::beep() {
    PlayHinweisTon(s.g, s.sound);
}

// Uses sound.tone when PCSpeakerTon is set and the plain beep otherwise; the copy handlers use it
// for a too-high copy number.
void KursLogic::highBeep() {
    if (s.g.PCSpeakerTon)
        s.sound.tone(800, 200);
    else
        s.sound.beep();
}

// The change handlers of the edits. The copy fields work out copy and state
// again whoever changed them, so the shown state always fits the field.
void KursLogic::runChange(KursField f) {
    switch (f) {
    case KursField::Edit1:
        Edit1Change();
        break;
    case KursField::Edit2:
        Edit2Change();
        break;
    case KursField::Edit3:
        // Only the copy field of the current mode has a change handler. It is forced ready for the
        // call and the old flag is restored afterwards, so an update made under NotReady still
        // refreshes the copy state.
        if (model.isAusleihe) {
            const bool old = m_bereit;
            m_bereit = true;
            Edit3Change();
            m_bereit = old;
        }
        break;
    case KursField::Edit6:
        if (!model.isAusleihe) {
            const bool old = m_bereit;
            m_bereit = true;
            Edit6Change();
            m_bereit = old;
        }
        break;
    // The comment fields only restart the idle timer, and only when the desk is ready.
    case KursField::Edit4:
    case KursField::Edit8:
        if (m_bereit)
            restart();
        break;
    default:
        break;
    }
}

// The change handler runs only when GroupEdit::Replace reports that the text was replaced.
void KursLogic::setText(KursField f, const QString &text) {
    if (GroupEdit::Replace(edit(f), text))
        runChange(f);
}

// Signature text is upper-cased before it is stored. Unlike setText, a user edit of a copy field
// reaches its handler only while the desk is ready.
void KursLogic::TextEdited(KursField f, const QString &text, int cursor) {
    if (!GroupEdit::Edited(edit(f), f == KursField::Edit1 ? TextRules::upper(text) : text, cursor))
        return;
    if (f == KursField::Edit3 || f == KursField::Edit6) {
        if (m_bereit)
            runChange(f);
        return;
    }
    runChange(f);
}

void KursLogic::SetCaret(KursField f, int cursor, int selStart, int selLength) {
    GroupEdit::Caret(edit(f), cursor, selStart, selLength);
}

// focusSerial grows on every call, even when the field already has the focus; only a real change
// runs the leave and enter handlers and selects the edit's text.
void KursLogic::SetFocus(KursField f) {
    ++model.focusSerial;
    if (model.focus == f)
        return;
    FocusChanged(f);
    switch (f) {
    case KursField::Edit1:
    case KursField::Edit2:
    case KursField::Edit3:
    case KursField::Edit4:
    case KursField::Edit6:
    case KursField::Edit8:
        edit(f).selectAll();
        break;
    default:
        break;
    }
}

// The leave handler of the old field runs before the enter handler of the new one.
void KursLogic::FocusChanged(KursField f) {
    if (model.focus == f)
        return;
    const KursField old = model.focus;
    model.focus = f;
    switch (old) {
    case KursField::Edit1:
        Edit1Exit();
        break;
    case KursField::Edit2:
        Edit2Exit();
        break;
    case KursField::Edit3:
    case KursField::Edit6:
        CopyExit(old);
        break;
    case KursField::LV:
        // Leaving the list drops the typed search prefix, so a later search starts from the first
        // row.
        model.LSu.clear();
        break;
    default:
        break;
    }
    switch (f) {
    case KursField::Edit4:
    case KursField::Edit8:
        // A new visit to a comment field forgets any '$' typed there before.
        m_dollarImKommentar = false;
        break;
    case KursField::Edit6:
        Edit6Enter();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- show

void KursLogic::FormShow(bool isAusleihe) {
    TGlobals &g = s.g;
    model.isAusleihe = isAusleihe;
    m_suchZeichen = false;
    model.LSu.clear();
    g.GleicherKommentar = g.KBVk;
    g.KommentarKonstant = g.KCA;
    m_bereit = false;
    model.Edit5.clear();
    model.Edit6 = DeskEdit{};
    model.Edit1 = DeskEdit{};
    model.Edit1.maxLength = g.SigLen;
    model.Edit3 = DeskEdit{};
    model.Edit3.maxLength = g.NrLen;
    model.Edit6.maxLength = g.NrLen;
    model.Edit4 = DeskEdit{};
    model.Edit8 = DeskEdit{};
    model.Edit7.clear();
    model.LTitel.clear();
    model.LErrorVisible = false;
    model.Label7.clear();
    model.Label10.clear();
    model.Label12.clear();
    model.status.clear();
    model.modalResult = 0;
    m_aktSig.clear();
    m_letzterSig.clear();
    g.KommentarErsetzen = g.KLV;
    model.ChKommRueckChecked = g.KommentarErsetzen;
    model.Edit8Enabled = model.ChKommRueckChecked;
    model.Edit2 = DeskEdit{};
    // The person field is limited to SNL characters only while NummerZaehlerAus is set; a '%' scan
    // sets the limit to 0, and Edit2Exit restores SNL.
    model.Edit2.maxLength = g.NummerZaehlerAus ? g.SNL : 0;
    model.Sond1Visible = false;
    model.BKorrEnabled = false;
    if (isAusleihe) {
        model.Wechs1Caption = QStringLiteral("Wechsel zur Rückgabe");
        model.caption = QStringLiteral("AUSLEIHE für einen Kurs");
        model.Label3 = QStringLiteral("3. Schüler &wählen und Exemplar zuordnen:");
        model.Panel3Visible = model.Label15Visible = model.Label18Visible = false;
        model.ChBKoConstAChecked = g.KommentarKonstant;
        // A constant comment unchecks and disables the same-comment box and makes the lending
        // comment read-only.
        model.ChBxKommentChecked = g.KommentarKonstant ? false : g.GleicherKommentar;
        model.ChBxKommentEnabled = !g.KommentarKonstant;
        model.Edit4.readOnly = g.KommentarKonstant;
        m_ersteAusleihe = true;
    } else {
        model.Label18Visible = true;
        model.Panel4Visible = false;
        model.L10.clear();
        model.Wechs1Caption = QStringLiteral("Wechsel zur Ausleihe");
        model.caption = QStringLiteral("RÜCKGABE für einen Kurs");
        model.Label3 = QStringLiteral("3. &Exemplarnummer für Rückgabe eingeben --->");
    }
    QStringList items;
    g.FillJahrgangList(items);
    items.insert(0, g.LehrerKlasse);
    model.jahrgaenge = items;
    // The list always holds at least g.LehrerKlasse, so the clamp's upper bound is never negative.
    // Example: JgStart 7 gives index 3, and with only three entries the index is clamped to 2.
    model.jahrgang = std::clamp(g.JgStart - 4, 0, int(items.size()) - 1);
    // Setting the focus to None first keeps SetFocus from running the leave handler of the field
    // focused before the form was shown again.
    model.focus = KursField::None;
    SetFocus(KursField::ComboBox1);
    m_bereit = true;
    FillSchuelerList();
    // The scan state is cleared last, after the list fill, so that no field change during the
    // reset sees a scan in progress.
    g.ScanLaeuft = false;
    m_scanGestartet = false;
}

// Switching the mode runs the whole FormShow again, so the signature, person and copy entered so
// far are dropped.
void KursLogic::Wechs1Click() {
    FormShow(!model.isAusleihe);
}

// Person and lending copy are emptied quietly and the rows rebuilt with no selection; the columns
// are refreshed after the guard so that updateRowCommands sees the new rows.
void KursLogic::FillSchuelerList() {
    {
        NotReady nr(m_bereit);
        setText(KursField::Edit2, QString());
        setText(KursField::Edit3, QString());
        model.rows = GroupRowsForJahrgang(s.g, model.jahrgang);
        model.selected = -1;
    }
    RefreshExemplarColumns();
}

// FillSchuelerList leaves Edit2 empty, so the Edit2Change call that follows clears the name label,
// selects no row and empties the mode's copy field. The next lending then counts as the first
// again.
void KursLogic::ComboBox1Change(int index) {
    restart();
    model.jahrgang = index;
    FillSchuelerList();
    Edit2Change();
    m_ersteAusleihe = true;
    RefreshExemplarColumns();
}

// Recomputes each row's copy and entry columns for the current set, passing null when there is
// none, then updates Sond1 and BKorr.
void KursLogic::RefreshExemplarColumns() {
    RefreshGroupColumns(s.g, model.rows, AktBuchSatz());
    updateRowCommands();
}

// Sond1 and BKorr follow the selected row's columns.
void KursLogic::updateRowCommands() {
    const GroupRow *r = selectedRow();
    model.Sond1Visible = r && !r->sonder.isEmpty();
    // Correction is offered only in lending mode, and only for a selected person who has copies of
    // the set.
    model.BKorrEnabled = model.isAusleihe && r && !r->exemplare.isEmpty();
}

// Linear search for the first row with this person number; -1 when the person is not in the list.
int KursLogic::rowOf(int nummer) const {
    for (int i = 0; i < model.rows.size(); ++i)
        if (model.rows[i].nummer == nummer)
            return i;
    return -1;
}

// Selects without LVChange's side effects on Edit2 and the labels. scrollSerial grows only for a
// real row, so the window scrolls only when there is a row to show.
void KursLogic::selectQuiet(int row) {
    model.selected = row;
    if (row >= 0)
        ++model.scrollSerial;
    updateRowCommands();
}

// The class is appended when asked for, or when the class's grade year lies below JgStart, since
// those persons would otherwise be hard to tell apart from the list.
QString KursLogic::personLabel(const TSchueler &p, bool klasseImmer) const {
    if (klasseImmer || s.g.JahrgangOfKlasse(p.Klasse) < s.g.JgStart)
        return p.GetName() + QStringLiteral(", ") + p.Klasse;
    return p.GetName();
}

// ---------------------------------------------------------------- keys

bool KursLogic::KeyDown(KursField f, int &key, bool shift) {
    if (!isEnter(key) && !(f == KursField::LV && key == Qt::Key_Escape))
        return false;
    switch (f) {
    case KursField::ComboBox1:
        SetFocus(KursField::Edit1);
        return true;
    case KursField::Edit1:
        return Edit1KeyDown();
    case KursField::Edit2:
        return Edit2KeyDown();
    case KursField::Edit3:
        return Edit3KeyDown();
    case KursField::Edit6:
        return Edit6KeyDown(shift);
    case KursField::Edit4:
    case KursField::Edit8:
        return CommentKeyDown(f);
    case KursField::LV:
        return LVKeyDown(key);
    default:
        return false;
    }
}

// Returns true to swallow the character; ch may be rewritten, for example by FixScannerYZ during a
// scan. In the combo box and the two check boxes only a scan start is watched for.
bool KursLogic::KeyPress(KursField f, QChar &ch) {
    switch (f) {
    case KursField::ComboBox1:
    case KursField::ChBKoConstA:
    case KursField::ChBxKomment:
        return DetectScanStart(ch);
    case KursField::Edit1:
        return Edit1KeyPress(ch);
    case KursField::Edit2:
        return Edit2KeyPress(ch);
    case KursField::Edit3:
    case KursField::Edit6:
        return CopyKeyPress(f, ch);
    case KursField::Edit4:
    case KursField::Edit8:
        return CommentKeyPress(f, ch);
    case KursField::LV:
        return LVKeyPress(ch);
    default:
        return false;
    }
}

// The key-up that follows a search character typed in the list is skipped once. Any other key that
// is neither Shift nor a letter (A–Z, Ä, Ö, Ü) ends the search prefix.
void KursLogic::KeyUp(KursField f, int key) {
    if (f != KursField::LV)
        return;
    if (m_suchZeichen) {
        m_suchZeichen = false;
        return;
    }
    const bool letter = (key >= Qt::Key_A && key <= Qt::Key_Z) || key == Qt::Key_Adiaeresis ||
                        key == Qt::Key_Odiaeresis || key == Qt::Key_Udiaeresis;
    if (key != Qt::Key_Shift && !letter)
        model.LSu.clear();
}

// m_scanGestartet records the outcome for every key, including false. Edit2Change reads it to keep
// a scanned lending copy. In capital mode the capital is written into Edit1 as the scan's first
// character before the target is chosen. The scan then goes to Edit1 when no set is current and to
// the copy field otherwise, with room for BarcodeLen characters.
bool KursLogic::DetectScanStart(QChar &key) {
    TGlobals &g = s.g;
    const bool taken = DeskRules::IsScanStartKey(g, key);
    if (taken && g.ScanStartGross) { // the capital is the scan's first character
        SetFocus(KursField::Edit1);
        setText(KursField::Edit1, QString(g.FixScannerYZ(key)));
        model.Edit1.caretAt(1);
    }
    m_scanGestartet = taken;
    if (!taken)
        return false;
    g.ScanLaeuft = true;
    const KursField target = !AktBuchSatz() ? KursField::Edit1 : copyField();
    SetFocus(target);
    edit(target).maxLength = g.BarcodeLen;
    if (target != KursField::Edit1 || !g.ScanStartGross)
        edit(target).selectAll(); // the scan replaces what the field held
    if (target == KursField::Edit1 && g.ScanStartGross)
        model.Edit1.caretAt(int(model.Edit1.text.size()));
    return true;
}

// A '%' in an empty field starts a person-number scan: the key is swallowed, the focus goes to
// Edit2 and its limit is set to 0.
bool KursLogic::DetectSchuelerNrScan(KursField f, QChar &key) {
    if (key != u'%' || !edit(f).text.isEmpty())
        return false;
    SetFocus(KursField::Edit2);
    model.Edit2.maxLength = 0;
    return true;
}

bool KursLogic::Edit1KeyPress(QChar &key) {
    if (DetectSchuelerNrScan(KursField::Edit1, key))
        return true;
    bool clear = false;
    const bool swallowed = FilterSignaturKey(s.g, model.Edit1, key, clear);
    if (clear)
        setText(KursField::Edit1, QString());
    return swallowed;
}

// Besides '%' and Return, which are swallowed, a '$' or, in capital mode, a capital starts a
// signature scan in Edit1. Other letters move to the list and begin the name search with that
// letter, passed as a copy so the person field stays unchanged. Only digits and backspace are
// typed here.
bool KursLogic::Edit2KeyPress(QChar &key) {
    TGlobals &g = s.g;
    if (key == u'%') {
        model.Edit2.maxLength = 0;
        return true;
    }
    if (key == u'\r')
        return true;
    if (!g.ScanStartGross && key == u'$') {
        model.Edit1.maxLength = g.BarcodeLen;
        g.ScanLaeuft = true;
        setText(KursField::Edit1, QString());
        SetFocus(KursField::Edit1);
        return true;
    }
    if (key.isLetter()) {
        if (g.ScanStartGross && IsCapitalLetter(key)) {
            model.Edit1.maxLength = g.BarcodeLen;
            g.ScanLaeuft = true;
            SetFocus(KursField::Edit1);
            setText(KursField::Edit1, QString(g.FixScannerYZ(key)));
            model.Edit1.caretAt(1);
            return true;
        }
        SetFocus(KursField::LV);
        QChar c = key;
        LVKeyPress(c);
        return true;
    }
    return !(IsDigit(key) || key == u'\b');
}

// The order matters. '%' is checked first, then a '$' scan start, which empties the field. Then
// comes a capital scan start, where the letter becomes the field's first character. The
// !ScanLaeuft test keeps later capitals of a running scan from restarting it. During a scan all
// other keys pass after the Y/Z correction; outside a scan, letters start the list search and only
// digits and backspace are typed.
bool KursLogic::CopyKeyPress(KursField f, QChar &key) {
    TGlobals &g = s.g;
    if (DetectSchuelerNrScan(f, key))
        return true;
    DeskEdit &e = edit(f);
    if (!g.ScanStartGross && key == u'$') {
        e.maxLength = g.BarcodeLen;
        g.ScanLaeuft = true;
        setText(f, QString());
        return true;
    }
    if (g.ScanStartGross && !g.ScanLaeuft && IsCapitalLetter(key)) {
        e.maxLength = g.BarcodeLen;
        g.ScanLaeuft = true;
        setText(f, QString(g.FixScannerYZ(key)));
        return true;
    }
    if (g.ScanLaeuft)
        key = g.FixScannerYZ(key);
    if (key == u'\r')
        return true;
    if (!g.ScanLaeuft) {
        if (key.isLetter()) {
            SetFocus(KursField::LV);
            QChar c = key;
            LVKeyPress(c);
            return true;
        }
        return !(IsDigit(key) || key == u'\b');
    }
    return false;
}

// Edit4 is paired with Edit3 and Edit8 with Edit6, and CommentDollarKey is told whether both are
// empty. A scan start is handed on. A kept '$' stays in the text and sets a flag, so the next
// Enter warns instead of booking. Otherwise only Return is swallowed.
bool KursLogic::CommentKeyPress(KursField f, QChar &key) {
    const KursField copy = f == KursField::Edit4 ? KursField::Edit3 : KursField::Edit6;
    switch (DeskRules::CommentDollarKey(s.g, key,
                                        edit(f).text.isEmpty() && edit(copy).text.isEmpty())) {
    case DeskRules::CommentDollar::ScanStart:
        return DetectScanStart(key);
    case DeskRules::CommentDollar::Kept:
        m_dollarImKommentar = true;
        return false;
    default:
        return key == u'\r';
    }
}

// Control characters are swallowed and scan-start keys handled first. The surname search grows a
// lower-case prefix. It restarts from the selected row when a prefix already exists, because a
// longer prefix can only match at or after the current match; otherwise it starts from the top.
// Example: 'm' selects the first surname starting with m, then 'e' searches for "me" from there.
// With no match the prefix is dropped with a beep.
bool KursLogic::LVKeyPress(QChar &key) {
    if (key == u'\r')
        return true;
    if (key.unicode() < 32 || DetectScanStart(key))
        return true;
    m_suchZeichen = true;
    int start = (model.selected >= 0 && !model.LSu.isEmpty()) ? model.selected : 0;
    model.LSu += TextRules::lowerChar(key);
    const QString su = model.LSu.toLower();
    for (int i = std::max(start, 0); i < model.rows.size(); ++i) {
        const TSchueler *p = s.g.Schuelerliste.FindByNummer(model.rows[i].nummer);
        if (p && p->Nachname.toLower().startsWith(su)) {
            if (model.selected != i) {
                model.selected = i;
                ++model.scrollSerial;
                LVChange(i);
            }
            return true;
        }
    }
    s.sound.beep();
    model.LSu.clear();
    return true;
}

// Escape only clears the search. Enter with a selected row moves to the signature when no set is
// current, otherwise to the copy field. Without a selection the key is not consumed.
bool KursLogic::LVKeyDown(int key) {
    if (key == Qt::Key_Escape) {
        model.LSu.clear();
        return true;
    }
    if (!selectedRow())
        return false;
    SetFocus(!AktBuchSatz() ? KursField::Edit1 : copyField());
    return true;
}

// ---------------------------------------------------------------- signature

void KursLogic::Edit1Change() {
    if (!m_bereit)
        return;
    restart();
    const TGlobals &g = s.g;
    QString key = model.Edit1.text;
    if (key.size() > 2 && key.size() < g.SigLen)
        if (const auto n = ParseNumber(key.mid(2)))
            key = key.left(2) + formatInt(g.SigFormat, *n);
    TBuchSatz *b = g.Buchliste.FindBySignatur(key);
    m_aktSig = b ? b->Signatur : QString();
    if (m_aktSig != m_letzterSig) {
        {
            NotReady nr(m_bereit);
            RefreshExemplarColumns();
        }
        m_letzterSig = m_aktSig;
    }
    // A new signature drops the copy of the old one in both modes.
    {
        NotReady nr(m_bereit);
        setText(copyField(), QString());
    }
    if (model.isAusleihe)
        m_ersteAusleihe = true;
    if (b) {
        model.LTitel = b->Titel;
        model.LErrorVisible = false;
        updateRowCommands();
    } else {
        // The error label and beep appear only once SigLen characters have been typed without a
        // match; a shorter text may still be incomplete.
        model.LErrorVisible = model.Edit1.text.size() == g.SigLen;
        if (model.LErrorVisible)
            beep();
        model.LTitel.clear();
        model.L10.clear();
        model.Panel4Visible = false;
    }
    // Both comment fields are emptied for the new signature.
    NotReady nr(m_bereit);
    setText(KursField::Edit4, QString());
    setText(KursField::Edit8, QString());
}

bool KursLogic::Edit1KeyDown() {
    TGlobals &g = s.g;
    if (model.LTitel.isEmpty() && !g.ScanLaeuft)
        return true;
    const bool scan = g.ScanLaeuft;
    if (scan) {
        const DeskRules::ScannedCopy c = DeskRules::SplitScannedCopy(g, model.Edit1.text);
        if (c.ok) {
            setText(KursField::Edit1, c.signatur);
            setText(copyField(), c.nummer);
        } else {
            setText(KursField::Edit1, QStringLiteral("???"));
            model.Edit1.selectAll();
        }
    }
    if (!AktBuchSatz()) {
        SetFocus(KursField::Edit1);
        model.Edit1.selectAll();
    } else if (model.isAusleihe || !scan) {
        SetFocus(KursField::Edit2);
    } else {
        SetFocus(model.ChKommRueckChecked ? KursField::Edit8 : KursField::Edit6);
    }
    return true;
}

// On leaving, a text of more than two characters is replaced by the set's full signature, assigned
// directly without the change handler, or marked as an error. The scan ends and the limit returns
// to SigLen.
void KursLogic::Edit1Exit() {
    TGlobals &g = s.g;
    if (model.Edit1.text.size() > 2) {
        if (TBuchSatz *b = AktBuchSatz()) {
            model.Edit1.text = b->Signatur;
            model.Edit1.caretAt(int(b->Signatur.size()));
        } else {
            model.LErrorVisible = true;
            beep();
        }
    }
    g.ScanLaeuft = false;
    model.Edit1.maxLength = g.SigLen;
}

// ---------------------------------------------------------------- person

void KursLogic::Edit2Change() {
    if (!m_bereit)
        return;
    restart();
    NotReady nr(m_bereit);
    if (!model.isAusleihe)
        setText(KursField::Edit6, QString());
    else if (!m_scanGestartet)
        setText(KursField::Edit3, QString());
    const QString text = model.Edit2.text;
    if (!text.isEmpty()) {
        const std::optional<int> n = ParseNumber(text);
        const TSchueler *p = n ? s.g.Schuelerliste.FindByNummer(*n) : nullptr;
        const int row = p ? rowOf(p->Nummer) : -1;
        if (row < 0) {
            selectQuiet(-1);
            model.Label12 = p ? p->GetName() + QStringLiteral(", ") + p->Klasse : QString();
        } else {
            selectQuiet(row);
            model.Label12 = personLabel(*p, false);
            model.Label18Visible = false;
        }
    } else {
        model.Label12.clear();
        if (!model.isAusleihe)
            model.Label18Visible = true;
        selectQuiet(-1);
    }
}

// Without a row, a lending prompts. A return with an empty person field goes on to the copy field,
// since a return needs no person; a return with a number prompts. With a row, the focus moves on.
// In return mode the copy field is filled when the person holds exactly one copy of the set.
bool KursLogic::Edit2KeyDown() {
    const GroupRow *r = selectedRow();
    if (!r) {
        if (model.isAusleihe) {
            model.Edit2.selectAll();
            if (!model.Edit2.text.isEmpty())
                PromptSchuelerNotFound();
            else
                s.prompts.info(QStringLiteral("Bitte einen Schüler wählen!"));
        } else if (model.Edit2.text.isEmpty()) {
            SetFocus(KursField::Edit6);
        } else {
            PromptSchuelerNotFound();
        }
        return true;
    }
    if (!AktBuchSatz()) {
        SetFocus(KursField::Edit1);
    } else if (model.isAusleihe) {
        SetFocus(KursField::Edit3);
    } else {
        if (const auto one = SingleCopyOf(r->exemplare))
            setText(KursField::Edit6, s.g.FormatExemplarNr(*one));
        SetFocus(KursField::Edit6);
    }
    return true;
}

// The number is reformatted by FormatSchuelerNr, assigned directly so that Edit2Change does not
// run again. The SNL limit is restored after a '%' scan.
void KursLogic::Edit2Exit() {
    if (!model.Edit2.text.isEmpty())
        if (const auto n = ParseNumber(model.Edit2.text)) {
            NotReady nr(m_bereit);
            model.Edit2.text = s.g.FormatSchuelerNr(*n);
            model.Edit2.caretAt(int(model.Edit2.text.size()));
        }
    if (s.g.NummerZaehlerAus)
        model.Edit2.maxLength = s.g.SNL;
}

// Entering the return copy field with a person number that matches no row prompts. The focus goes
// back to the person unless the user chose the single desk.
void KursLogic::Edit6Enter() {
    if (!selectedRow() && !model.Edit2.text.isEmpty()) {
        PromptSchuelerNotFound();
        if (model.modalResult == 0)
            SetFocus(KursField::Edit2);
    }
}

// Tells a number of a person outside the chosen grade year apart from an unknown number. " oder
// den Jahrgang" is added when the person's class gives a grade year below 20. A Yes sets
// AusleiheWechsel, which callers test before refocusing and FormCloseQuery tests before asking
// about pending input.
void KursLogic::PromptSchuelerNotFound() {
    const std::optional<int> n = ParseNumber(model.Edit2.text);
    const TSchueler *p = n ? s.g.Schuelerliste.FindByNummer(*n) : nullptr;
    QString caption, first, x;
    if (p) {
        caption = QStringLiteral("Person nicht im gewählten Jahrgang");
        first = QStringLiteral("Zur Nummer ") + QString::number(*n) + QStringLiteral(" gehört ") +
                p->GetName() + QStringLiteral(" aus der Klasse ") + p->Klasse + u'.';
        if (s.g.JahrgangOfKlasse(p->Klasse) < 20)
            x = QStringLiteral(" oder den Jahrgang");
    } else {
        caption = QStringLiteral("Person nicht gefunden");
        first = QStringLiteral("Diese FT-Nr. gibt es nicht.");
    }
    const QString text =
        first + QStringLiteral("\rSie müssen die Nummer") + x +
        QStringLiteral(" korrigieren.\r\n\r\nOder möchten Sie zur Einzel") +
        (model.isAusleihe ? QStringLiteral("ausleihe") : QStringLiteral("rückgabe")) +
        QStringLiteral(" wechseln?");
    if (s.prompts.message({text, caption, MsgIcon::Information, MsgButtons::YesNo,
                           MsgButton::No}) == MsgButton::Yes)
        model.modalResult = AusleiheWechsel;
}

// A row chosen in the list writes its number into Edit2 directly, so Edit2Change does not run. An
// out-of-range row counts as no selection. In return mode the copy field takes the person's single
// copy or is emptied.
void KursLogic::LVChange(int row) {
    if (!m_bereit)
        return;
    restart();
    NotReady nr(m_bereit);
    model.selected = row >= 0 && row < model.rows.size() ? row : -1;
    const GroupRow *r = selectedRow();
    if (r) {
        model.Edit2.text = r->nr;
        model.Edit2.caretAt(int(r->nr.size()));
        const TSchueler *p = s.g.Schuelerliste.FindByNummer(r->nummer);
        model.Label12 = p ? personLabel(*p, false) : QString();
        if (!model.isAusleihe)
            model.Label18Visible = false;
    } else {
        model.Edit2.text.clear();
        model.Edit2.caretAt(0);
        model.Label12.clear();
        if (!model.isAusleihe)
            model.Label18Visible = true;
    }
    updateRowCommands();
    if (!model.isAusleihe) {
        const std::optional<int> one = r ? SingleCopyOf(r->exemplare) : std::nullopt;
        setText(KursField::Edit6, one ? s.g.FormatExemplarNr(*one) : QString());
    }
}

// ---------------------------------------------------------------- copy fields

void KursLogic::CopyExit(KursField f) {
    DeskEdit &e = edit(f);
    if (!e.text.isEmpty() && e.text.size() < 4)
        if (const auto n = ParseNumber(e.text)) {
            e.text = s.g.FormatExemplarNr(*n);
            e.caretAt(int(e.text.size()));
        }
    e.maxLength = s.g.NrLen;
    s.g.ScanLaeuft = false;
}

// Edit5 shows the copy's current comment, which the lending comment copies while comments are
// constant. Label15 marks a copy in stock. Panel3 marks every other state except an empty field.
// During a scan the too-high and wrong-signature beeps are left out.
void KursLogic::Edit3Change() {
    if (!m_bereit)
        return;
    restart();
    const TGlobals &g = s.g;
    const DeskRules::CopyLookup c = DeskRules::LookupCopy(AktBuchSatz(), model.Edit3.text);
    const TExemplar *x = c.exemplar;
    model.Edit5 = x ? x->Kommentar : QString();
    if (g.KommentarKonstant) {
        NotReady nr(m_bereit);
        setText(KursField::Edit4, model.Edit5);
    }
    model.Label15Visible = c.state == CopyState::InStock;
    model.Panel3Visible = c.state != CopyState::InStock && c.state != CopyState::Empty;
    model.Label16.clear();
    model.Label17.clear();
    switch (c.state) {
    case CopyState::Lent: {
        model.Label16 =
            QStringLiteral("Ausgeliehen von Nr. ") + formatInt(g.SchuelerNrFormat, x->Schueler);
        const TSchueler *h = g.Schuelerliste.FindByNummer(x->Schueler);
        model.Label7 = h ? h->GetName() : QStringLiteral("Unbekannt");
        if (h)
            model.Label17 = QStringLiteral("Klasse ") + h->Klasse;
        break;
    }
    case CopyState::Withdrawn:
        model.Label7 = QStringLiteral("ausgemustert");
        break;
    case CopyState::TooHigh:
        model.Label7 = QStringLiteral("Exemplarnummer zu hoch!");
        if (!g.ScanLaeuft)
            highBeep();
        break;
    case CopyState::Missing:
        model.Label7 = QStringLiteral("Das Exemplar existiert nicht.");
        break;
    case CopyState::NoSet:
        model.Label7 = QStringLiteral("FALSCHE SIGNATUR!");
        if (!g.ScanLaeuft)
            beep();
        break;
    default:
        break;
    }
}

// Edit8 shows the copy's old comment unless a new comment is to replace it. Panel4 shows problems
// and is hidden for an empty field or a matching lender. For a lent copy, a person number that
// matches no row is cleared with a beep. A typed person is compared with the lender. Without a
// person, the lender's row is selected when it is in the list.
void KursLogic::Edit6Change() {
    if (!m_bereit)
        return;
    restart();
    const TGlobals &g = s.g;
    const DeskRules::CopyLookup c = DeskRules::LookupCopy(AktBuchSatz(), model.Edit6.text);
    const TExemplar *x = c.exemplar;
    model.Edit7 = x ? x->Kommentar : QString();
    if (!model.ChKommRueckChecked) {
        NotReady nr(m_bereit);
        setText(KursField::Edit8, model.Edit7);
    }
    model.L10.clear();
    model.L20.clear();
    model.Panel4Visible = true;
    switch (c.state) {
    case CopyState::Empty:
        model.Panel4Visible = false;
        return;
    case CopyState::InStock:
        model.L19 = QStringLiteral("Das Exemplar ist");
        model.Label10 = QStringLiteral("nicht ausgeliehen!");
        return;
    case CopyState::Withdrawn:
        model.L19 = QStringLiteral("Das Exemplar ist");
        model.Label10 = QStringLiteral("ausgemustert.");
        return;
    case CopyState::TooHigh:
        highBeep();
        model.L19.clear();
        model.Label10 = QStringLiteral("Exemplarnummer zu hoch!");
        return;
    case CopyState::Missing:
        model.L19 = QStringLiteral("Das Exemplar");
        model.Label10 = QStringLiteral("existiert nicht!");
        return;
    case CopyState::NoSet:
        model.L19 = QStringLiteral("Bitte korrigieren Sie die");
        model.Label10 = QStringLiteral("FALSCHE SIGNATUR!");
        if (!g.ScanLaeuft)
            beep();
        return;
    case CopyState::Lent:
        break;
    }
    const TSchueler *h = g.Schuelerliste.FindByNummer(x->Schueler);
    if (!h) {
        model.L19 =
            QStringLiteral("Das Exemplar ist ausgeliehen von ") + QString::number(x->Schueler);
        model.Label10 = QStringLiteral("UNBEKANNT");
        return;
    }
    NotReady nr(m_bereit);
    if (!selectedRow() && !model.Edit2.text.isEmpty()) {
        setText(KursField::Edit2, QString());
        s.sound.beep();
    }
    if (!model.Edit2.text.isEmpty()) {
        const GroupRow *r = selectedRow();
        if (r && r->nummer == h->Nummer) {
            model.Panel4Visible = false;
            model.L10 = QStringLiteral("Ok");
        } else {
            model.L19 = QStringLiteral("Entleiher ") + QString::number(h->Nummer);
            model.Label10 = h->GetName();
            model.L20 = QStringLiteral("Klasse ") + h->Klasse;
        }
        return;
    }
    const int row = rowOf(h->Nummer);
    if (row >= 0) {
        model.Panel4Visible = false;
        model.L10 = QStringLiteral("Ok");
        selectQuiet(row);
    } else {
        model.L19 = QStringLiteral("Entleiher ") + QString::number(h->Nummer) +
                    QStringLiteral(" nicht im Jahrgang:");
        model.Label10 = h->GetName();
        model.L20 = QStringLiteral("Klasse ") + h->Klasse;
        selectQuiet(-1);
    }
}

// Returns whether Enter handling may go on; text not of BarcodeLen length counts as typed and goes
// on. A failed split, or a signature other than the current set's, empties the field and stops.
// Without a set, the scanned signature and number are filled in; the lending goes on, while the
// return stops at this step.
bool KursLogic::scannedCopy(KursField f, const QString &verb) {
    TGlobals &g = s.g;
    DeskEdit &e = edit(f);
    if (e.text.size() != g.BarcodeLen)
        return true;
    const DeskRules::ScannedCopy c = DeskRules::SplitScannedCopy(g, e.text);
    if (!c.ok) {
        setText(f, QString());
        return false;
    }
    TBuchSatz *b = AktBuchSatz();
    if (b && b->Signatur != c.signatur) {
        setText(f, QString());
        s.prompts.info(
            QStringLiteral("Das eingescannte Exemplar (") + c.signatur + u'-' + c.nummer +
                QStringLiteral(") hat nicht die Signatur des aktuellen Buchsatzes.") +
                QStringLiteral("\rDiese ") + verb + QStringLiteral(" wird nicht ausgeführt."),
            QStringLiteral("Signaturfehler"), MsgIcon::Information);
        return false;
    }
    if (!b) {
        setText(KursField::Edit1, c.signatur);
        setText(f, c.nummer);
        return f == KursField::Edit3;
    }
    setText(f, c.nummer);
    return true;
}

// Non-numeric text is emptied. The comment field comes next unless comments are constant, or this
// is a later lending with the same-comment box checked; in those cases Enter books at once when
// the copy resolves.
bool KursLogic::Edit3KeyDown() {
    if (!scannedCopy(KursField::Edit3, QStringLiteral("Ausleihe")))
        return true;
    if (!ParseNumber(model.Edit3.text))
        setText(KursField::Edit3, QString());
    if (!s.g.KommentarKonstant && (m_ersteAusleihe || !model.ChBxKommentChecked) &&
        !model.Edit3.text.isEmpty()) {
        SetFocus(KursField::Edit4);
        return true;
    }
    if (AktExemplar())
        BAuslClick();
    return true;
}

// Shift-Enter returns at once even when a new comment is allowed, as the SpeedButton1 hint tells
// the user.
bool KursLogic::Edit6KeyDown(bool shift) {
    if (!scannedCopy(KursField::Edit6, QStringLiteral("Rückgabe")))
        return true;
    if (!model.ChKommRueckChecked || shift)
        BRueckgClick();
    else
        SetFocus(KursField::Edit8);
    return true;
}

// A '$' kept in the comment blocks the booking and shows a warning once, then the flag is cleared.
bool KursLogic::CommentKeyDown(KursField f) {
    if (m_dollarImKommentar) {
        m_dollarImKommentar = false;
        GroupTexts::DollarImKommentar(s.prompts);
        return true;
    }
    if (AktExemplar()) {
        if (f == KursField::Edit4)
            BAuslClick();
        else
            BRueckgClick();
    }
    return true;
}

// ---------------------------------------------------------------- check boxes

void KursLogic::ChBxKommentClick(bool checked) {
    model.ChBxKommentChecked = checked;
    if (!m_bereit)
        return;
    restart();
    s.g.GleicherKommentar = checked;
}

// Checked, the lending comment becomes a read-only copy of the current copy's comment and the
// same-comment box is unchecked. Unchecked, the box takes the global setting again, gets the
// focus, and the comment is emptied.
void KursLogic::ChBKoConstAClick(bool checked) {
    model.ChBKoConstAChecked = checked;
    if (!m_bereit)
        return;
    restart();
    TGlobals &g = s.g;
    g.KommentarKonstant = checked;
    model.ChBxKommentEnabled = !checked;
    model.Edit4.readOnly = checked;
    NotReady nr(m_bereit);
    if (checked) {
        model.ChBxKommentChecked = false;
        const TExemplar *x = AktExemplar();
        setText(KursField::Edit4, x ? x->Kommentar : QString());
    } else {
        model.ChBxKommentChecked = g.GleicherKommentar;
        SetFocus(KursField::ChBxKomment);
        setText(KursField::Edit4, QString());
    }
}

// Checked, Edit8 is emptied for a new comment. Unchecked, it shows the old comment from Edit7
// again, as Edit6Change does.
void KursLogic::ChKommRueckClick(bool checked) {
    restart();
    model.ChKommRueckChecked = checked;
    model.Edit8Enabled = checked;
    NotReady nr(m_bereit);
    setText(KursField::Edit8, checked ? QString() : model.Edit7);
}

void KursLogic::SpeedButton1Click() {
    s.prompts.info(
        QStringLiteral("Bei der Eingabe der Exemplarnummer gilt:\r\rWenn kein neuer Kommentar "
                       "zugelassen ist, wird mit der Eingabetaste die Rückgabe sofort "
                       "ausgeführt.\rSonst gelangen Sie zur Eingabe des neuen Kommentars.\r\rWenn "
                       "der neue Kommentar bereits korrekt ist (z.B. leer, d.h. er soll gelöscht "
                       "werden), können Sie die Rückgabe mit Umschalt-Eingabe sofort ausführen."),
        QStringLiteral("Hinweis zur Wirkung der Eingabetaste"), MsgIcon::Information);
}
