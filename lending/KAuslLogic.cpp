/*
 * Drives the class lending and return desk: the window shows a model that this logic fills, and
 * feeds edits, focus moves, keys and clicks back through its handlers. FormShow resets the model
 * for one mode, RJhgClick fills the class or year list, KlassenLBClick fills the person rows, and
 * the signature field picks the current book set, which decides the check marks and the walk from
 * one checked row to the next. The m_bereit flag gates the list and change handlers, and NotReady
 * guards wrap the nested text changes that handlers make themselves. On a focus move the leave
 * handler of the old field runs before the enter handler of the new one, and most actions restart
 * the host timer.
 */
#include "lending/KAuslLogic.h"

#include "lending/DeskHost.h"
#include "lending/DeskRules.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/TextRules.h"

#include <QGuiApplication>

using DeskRules::CopyState;
using DeskRules::IsDigit;
using DeskRules::ParseNumber;
using TextRules::formatInt;

KAuslLogic::KAuslLogic(DeskServices &s, KursDialogs &dialogs) : core(s), s(s), dialogs(dialogs) {}

// The set is looked up by signature on each call instead of being kept as a pointer; an empty
// signature means no current set.
TBuchSatz *KAuslLogic::AktBuchSatz() const {
    return m_aktSig.isEmpty() ? nullptr : s.g.Buchliste.FindBySignatur(m_aktSig);
}

const GroupRow *KAuslLogic::selectedRow() const {
    // Null when nothing is selected (-1) or the index lies past the rows, as after the rows were
    // cleared.
    return model.selected >= 0 && model.selected < model.rows.size() ? &model.rows[model.selected]
                                                                     : nullptr;
}

DeskEdit &KAuslLogic::edit(KAuslField f) {
    switch (f) {
    case KAuslField::Edit1:
        return model.Edit1;
    case KAuslField::Edit2:
        return model.Edit2;
    case KAuslField::Edit3:
        return model.Edit3;
    case KAuslField::Edit7:
        return model.Edit7;
    // Every field without an edit of its own falls back to Edit4.
    default:
        return model.Edit4;
    }
}

void KAuslLogic::restart() {
    s.host.restartTimer();
}

void KAuslLogic::beep() {
    PlayHinweisTon(s.g, s.sound);
}

void KAuslLogic::finish() {
    // Only a modified data state restarts and enables the host timer.
    if (s.g.Modified) {
        restart();
        s.host.enableTimer();
    }
}

// Comment fields only restart the timer on a change; fields that are not edits do nothing.
void KAuslLogic::runChange(KAuslField f) {
    switch (f) {
    case KAuslField::Edit1:
        Edit1Change();
        break;
    case KAuslField::Edit2:
        Edit2Change();
        break;
    case KAuslField::Edit7:
        Edit7Change();
        break;
    case KAuslField::Edit3:
    case KAuslField::Edit4:
        restart();
        break;
    default:
        break;
    }
}

void KAuslLogic::setText(KAuslField f, const QString &text) {
    // The change handler runs only when Replace returns true.
    if (GroupEdit::Replace(edit(f), text))
        runChange(f);
}

void KAuslLogic::TextEdited(KAuslField f, const QString &text, int cursor) {
    // Signature input is upper-cased before it is stored; all other fields keep the text as typed.
    if (GroupEdit::Edited(edit(f), f == KAuslField::Edit1 ? TextRules::upper(text) : text, cursor))
        runChange(f);
}

void KAuslLogic::SetCaret(KAuslField f, int cursor, int selStart, int selLength) {
    GroupEdit::Caret(edit(f), cursor, selStart, selLength);
}

void KAuslLogic::SetFocus(KAuslField f) {
    // The serial rises on every call, even for a field that already has the focus.
    ++model.focusSerial;
    // Refocusing the same field neither runs leave or enter handlers nor reselects its text.
    if (model.focus == f)
        return;
    FocusChanged(f);
    switch (f) {
    case KAuslField::Edit1:
    case KAuslField::Edit2:
    case KAuslField::Edit3:
    case KAuslField::Edit4:
    case KAuslField::Edit7:
        // Entering an edit selects its whole text so the next input replaces it; lists, boxes and
        // buttons have nothing to select.
        edit(f).selectAll();
        break;
    default:
        break;
    }
}

// The leave handler of the old field runs before the enter handler of the new one.
void KAuslLogic::FocusChanged(KAuslField f) {
    if (model.focus == f)
        return;
    const KAuslField old = model.focus;
    model.focus = f;
    switch (old) {
    case KAuslField::Edit1:
        Edit1Exit();
        break;
    case KAuslField::Edit2:
    case KAuslField::Edit7:
        CopyExit(old);
        break;
    default:
        break;
    }
    // Entering the signature or a comment field drops any scanned number; comment fields also
    // forget a pending '$'.
    switch (f) {
    case KAuslField::Edit1:
        m_gescannteNummer.clear();
        break;
    case KAuslField::Edit3:
    case KAuslField::Edit4:
        m_dollarImKommentar = false;
        m_gescannteNummer.clear();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- show

void KAuslLogic::FormShow(bool isAusleihe) {
    TGlobals &g = s.g;
    // Every call starts from a fresh model, so a switch through Wechsel1Click drops all earlier
    // input.
    model = KAuslModel{};
    model.isAusleihe = isAusleihe;
    m_neuAusleiher.clear();
    m_scanGestartet = false;
    m_gescannteNummer.clear();
    m_dollarImKommentar = false;
    g.ScanLaeuft = false;
    model.Edit1.maxLength = g.SigLen;
    model.Edit2.maxLength = g.NrLen;
    model.Edit7.maxLength = g.NrLen;
    m_bereit = false;
    // The session flags are copied from their stored defaults at each opening, so changes made
    // through the check boxes last until the next FormShow.
    g.Einzelrueckgabe = g.M1R;
    g.GleicherKommentar = g.KBVk;
    g.KommentarKonstant = g.KCA;
    m_aktSig.clear();
    m_letzterSig.clear();
    m_aktExemplar.reset();
    if (isAusleihe) {
        model.Wechsel1Caption = QStringLiteral("Wechsel zur Rückgabe");
        model.ChBKoConstAChecked = g.KommentarKonstant;
        // A constant comment rules out the same-comment option: that box is unchecked and disabled
        // and Edit3 becomes read-only.
        model.ChBxKommentChecked = g.KommentarKonstant ? false : g.GleicherKommentar;
        model.ChBxKommentEnabled = !g.KommentarKonstant;
        model.Edit3.readOnly = g.KommentarKonstant;
        m_ersteAusleihe = true;
        model.RVisible = g.JahrgangsAusleihe;
        model.jahrgang = false;
    } else {
        model.jahrgang = false;
        model.RVisible = false;
        model.Wechsel1Caption = QStringLiteral("Wechsel zur Ausleihe");
        UpdateRueckgabeMode();
        model.Button3Enabled = false;
    }
    // Each opening starts in class mode with a filled class list.
    RJhgClick(false);
    model.klasse = -1;
    m_bereit = true;
    // Resetting to None makes the next call a real focus change, although RJhgClick already
    // focused the list.
    model.focus = KAuslField::None;
    SetFocus(KAuslField::KlassenLB);
    g.KommentarErsetzen = g.KLV;
    model.ChKommRueckChecked = g.KommentarErsetzen;
    model.Label4 = isAusleihe ? QStringLiteral("(Entfernen Sie das Häkchen bei einzelnen Schülern, "
                                               "wenn diese das Buch nicht erhalten sollen.)")
                              : QStringLiteral("(Entfernen Sie das Häkchen bei einzelnen Schülern, "
                                               "wenn diese ihr Exemplar nicht abgeben.)");
}

void KAuslLogic::RJhgClick(bool jahrgang) {
    TGlobals &g = s.g;
    // Year mode exists only for lending; in return mode the request falls back to class mode.
    model.jahrgang = jahrgang && model.isAusleihe;
    model.rows.clear();
    model.selected = -1;
    m_neuAusleiher.clear();
    // The button is shown only for year lending with a print hook set.
    model.LetzteVisible = model.jahrgang && model.isAusleihe && bool(prints.aktuelleAusleihe);
    model.klassen.clear();
    model.klasse = -1;
    if (model.jahrgang) {
        g.FillJahrgangList(model.klassen);
        model.Label1 = QStringLiteral("1. Jahrg. wählen");
        model.caption = QStringLiteral("AUSLEIHE eines Buchsatzes für einen Jahrgang");
    } else {
        model.caption = model.isAusleihe
                            ? QStringLiteral("AUSLEIHE eines Buchsatzes für eine Klasse")
                            : QStringLiteral("RÜCKGABE eines Buchsatzes für eine Klasse");
        g.FillKlassenList(model.klassen, true);
        model.Label1 = QStringLiteral("1. Klasse wählen");
    }
    model.Sond1Visible = false;
    SetFocus(KAuslField::KlassenLB);
}

void KAuslLogic::Wechsel1Click() {
    FormClose();
    FormShow(!model.isAusleihe);
}

// ---------------------------------------------------------------- class and persons

void KAuslLogic::FillSchuelerList(const QString &label) {
    const TGlobals &g = s.g;
    QList<const TSchueler *> taken;
    // In year mode the label is turned into a year and everyone whose class belongs to it is
    // taken; in class mode the class name must match exactly.
    const int jg = model.jahrgang ? g.JahrgangOfLabel(label) : 0;
    for (const auto &p : g.Schuelerliste)
        if (model.jahrgang ? g.JahrgangOfKlasse(p->Klasse) == jg : p->Klasse == label)
            taken.append(p.get());
    // The stable sort keeps the list order among persons whose names compare equal.
    std::stable_sort(taken.begin(), taken.end(), [](const TSchueler *a, const TSchueler *b) {
        return CompareSchuelerByName(a, b) < 0;
    });
    model.rows.clear();
    model.rows.reserve(taken.size());
    for (const TSchueler *p : taken)
        model.rows.append({p->Nummer, g.FormatSchuelerNr(p->Nummer), p->GetNameKomma(), {}, {}});
    model.selected = -1;
    model.Anzahl = QStringLiteral("Schüleranzahl: ") + QString::number(model.rows.size());
    if (model.isAusleihe)
        model.Label4Visible = true;
}

void KAuslLogic::KlassenLBClick(int index) {
    // The timer restarts even for an index outside the list, which is then ignored.
    restart();
    if (index < 0 || index >= model.klassen.size())
        return;
    model.klasse = index;
    {
        NotReady nr(m_bereit);
        FillSchuelerList(klassenLabel());
        if (model.isAusleihe)
            setText(KAuslField::Edit2, QString());
        setText(KAuslField::Edit3, QString());
        setText(KAuslField::Edit4, QString());
        m_ersteAusleihe = true;
        // Check marks are recomputed from the current set before any row is selected.
        RefreshChecks(true);
    }
    if (trace)
        s.prompts.info(QStringLiteral("erster Schüler (Items[0]) wird markiert:"));
    // The walk starts with the first person still to be served.
    if (AktBuchSatz() && !model.rows.isEmpty()) {
        const int first = NextChecked(-1);
        selectRow(first >= 0 ? first : 0);
    }
    if (trace)
        s.prompts.info(QStringLiteral("Eintrag ist markiert, es folgt \"NeuAusleiher.Clear\""));
    m_neuAusleiher.clear();
}

int KAuslLogic::rowOf(int nummer) const {
    for (int i = 0; i < model.rows.size(); ++i)
        if (model.rows[i].nummer == nummer)
            return i;
    return -1;
}

int KAuslLogic::NextChecked(int index) const {
    // The scan starts after index, and any index below zero starts at row 0; e.g. with checks on
    // rows 2 and 5, NextChecked(2) gives 5 and NextChecked(5) gives -1.
    for (int i = std::max(index + 1, 0); i < model.rows.size(); ++i)
        if (model.rows[i].checked)
            return i;
    return -1;
}

int KAuslLogic::PrevChecked(int index) const {
    // The start is clamped to the row count, so with 4 rows PrevChecked(4) scans rows 3 down to 0.
    for (int i = std::min(index, int(model.rows.size())) - 1; i >= 0; --i)
        if (model.rows[i].checked)
            return i;
    return -1;
}

void KAuslLogic::RefreshChecks(bool setChecks) {
    const TBuchSatz *b = AktBuchSatz();
    // The columns are refreshed even when no set is current.
    RefreshGroupColumns(s.g, model.rows, b);
    bool any = false;
    for (GroupRow &r : model.rows) {
        // In lending a row is checked when its person holds no copy of the set, a set is current
        // and year mode is off; in return it is checked when the person holds a copy.
        if (setChecks)
            r.checked = model.isAusleihe ? (r.exemplare.isEmpty() && b && !model.jahrgang)
                                         : !r.exemplare.isEmpty();
        any = any || r.checked;
    }
    // "None checked" counts only after a recompute over a non-empty list.
    const bool noneChecked = setChecks && !model.rows.isEmpty() && !any;
    if (model.isAusleihe && model.jahrgang)
        model.Label4 = QStringLiteral(
            "Setzen Sie das Häkchen bei den Schülern, die ein Exemplar erhalten sollen.");
    else if (model.isAusleihe)
        model.Label4 = noneChecked && b ? QStringLiteral(
                                              "Diese Schüler haben schon ein Exemplar des "
                                              "Buchsatzes. Setzen Sie ein Häkchen, wo eine "
                                              "Ausleihe erfolgen soll.")
                                        : QStringLiteral(
                                              "(Entfernen Sie das Häkchen bei einzelnen Schülern, "
                                              "wenn diese automatisch übersprungen werden sollen.)");
    else
        model.Label4 = noneChecked
                           ? QStringLiteral("Dieser Buchsatz ist in der Klasse ") + klassenLabel() +
                                 QStringLiteral(" nicht ausgeliehen.")
                           : QStringLiteral("(Entfernen Sie das Häkchen bei einzelnen Schülern, "
                                            "wenn diese ihr Exemplar nicht abgeben.)");
    const GroupRow *r = selectedRow();
    model.Sond1Visible = r && !r->sonder.isEmpty();
}

void KAuslLogic::Auswahlaufheben1Click() {
    for (GroupRow &r : model.rows)
        r.checked = false;
    // The change handler still honours m_bereit, so cleared marks may not be processed while not
    // ready.
    rowChanged();
}

void KAuslLogic::selectRow(int row) {
    // Indexes outside the rows select nothing; the scroll serial rises only for a real row.
    model.selected = row >= 0 && row < model.rows.size() ? row : -1;
    if (model.selected >= 0)
        ++model.scrollSerial;
    // m_bereit is forced true so rowChanged runs even inside a NotReady scope, and is then
    // restored.
    const bool old = m_bereit;
    m_bereit = true;
    rowChanged();
    m_bereit = old;
}

void KAuslLogic::walkOn() {
    // Past the last checked row the selection becomes -1.
    selectRow(NextChecked(model.selected));
}

void KAuslLogic::LvScChange(int row) {
    // Selection changes from the view are ignored while not ready.
    if (!m_bereit)
        return;
    model.selected = row >= 0 && row < model.rows.size() ? row : -1;
    rowChanged();
}

void KAuslLogic::LvScCheck(int row, bool check) {
    if (row < 0 || row >= model.rows.size())
        return;
    // The mark is stored even while not ready; only the handler waits.
    model.rows[row].checked = check;
    if (m_bereit)
        rowChanged();
}

// The list's change handler: selection and check marks.
void KAuslLogic::rowChanged() {
    if (!m_bereit)
        return;
    restart();
    if (model.isAusleihe) {
        // In lending exactly one checked row becomes the selection, whatever row was clicked; e.g.
        // a single check on row 3 selects row 3.
        int only = -1, count = 0;
        for (int i = 0; i < model.rows.size(); ++i)
            if (model.rows[i].checked) {
                only = i;
                ++count;
            }
        if (count == 1)
            model.selected = only;
        const GroupRow *r = selectedRow();
        model.LName = r ? r->name : QString();
    } else {
        const GroupRow *r = selectedRow();
        // The return button is enabled here once a selected row holds copies and is never disabled
        // in this handler.
        if (r && !r->exemplare.isEmpty())
            model.Button3Enabled = true;
        model.Edit6.clear();
        if (r && !r->exemplare.isEmpty()) {
            // With a single copy its stored comment shows in Edit6; with several copies Edit4 is
            // cleared.
            if (const auto one = SingleCopyOf(r->exemplare)) {
                const TBuchSatz *b = AktBuchSatz();
                const TExemplar *x = b ? b->FindExemplar(*one) : nullptr;
                model.Edit6 = x ? x->Kommentar : QString();
            } else {
                NotReady nr(m_bereit);
                setText(KAuslField::Edit4, QString());
            }
        }
        // Unless ChKommRueck is checked, Edit4 is preset with the comment shown in Edit6.
        if (!model.ChKommRueckChecked) {
            NotReady nr(m_bereit);
            setText(KAuslField::Edit4, model.Edit6);
        }
    }
    const GroupRow *r = selectedRow();
    model.Sond1Visible = r && !r->sonder.isEmpty();
}

void KAuslLogic::LvScDblClick() {
    const GroupRow *r = selectedRow();
    if (!model.isAusleihe || !r)
        return;
    // Double-click only acts in lending: a person without a copy goes to the copy field, one with
    // a copy goes to BKorrekturClick.
    if (r->exemplare.isEmpty())
        SetFocus(KAuslField::Edit2);
    else
        BKorrekturClick();
}

// ---------------------------------------------------------------- keys

bool KAuslLogic::KeyDown(KAuslField f, int key) {
    // Returns true when the key was handled and must not reach the widget.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    switch (f) {
    case KAuslField::KlassenLB:
        // Left is swallowed in the class list.
        if (key == Qt::Key_Left)
            return true;
        if (model.klasse < 0 && (key == Qt::Key_Down || key == Qt::Key_Up)) {
            KlassenLBClick(0); // nothing chosen yet: the arrows start at the top
            return true;
        }
        // Only Enter or Right move on from the class list, and only once a class is chosen.
        if (!enter && key != Qt::Key_Right)
            return false;
        if (model.klasse >= 0) {
            // Without a selection the first checked row is picked before the signature field gets
            // the focus.
            if (!selectedRow() && AktBuchSatz()) {
                const int first = NextChecked(-1);
                if (first >= 0)
                    selectRow(first);
            }
            SetFocus(KAuslField::Edit1);
        }
        return true;
    case KAuslField::Edit1:
        // Lending and return use different Enter handlers for the signature.
        return enter && (model.isAusleihe ? Edit1KeyDown() : Edit1KeyDownReturn());
    case KAuslField::Edit2:
        // Up and Down in the copy field move between checked rows only.
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            return UpDown(key);
        return enter && Edit2KeyDown();
    case KAuslField::Edit7:
        return enter && Edit7KeyDown();
    case KAuslField::Edit3:
    case KAuslField::Edit5:
    case KAuslField::Edit4:
        return enter && CommentKeyDown(f);
    case KAuslField::LvSc:
        if (!enter)
            return false;
        SetFocus(KAuslField::Edit1);
        return true;
    case KAuslField::RadioButton1:
    case KAuslField::RadioButton2:
        return false; // Enter comes as a key press
    default:
        return false;
    }
}

bool KAuslLogic::KeyPress(KAuslField f, QChar &ch) {
    switch (f) {
    case KAuslField::KlassenLB:
    case KAuslField::ChKommRueck:
        // The list and ChKommRueck only watch for the start of a scan.
        return DetectScanStart(ch);
    case KAuslField::ChBKoConstA:
    case KAuslField::ChBxKomment:
        if (DetectScanStart(ch))
            return true;
        // Enter on a comment check box moves on to the copy field.
        if (ch == u'\r') {
            SetFocus(KAuslField::Edit2);
            return true;
        }
        return false;
    case KAuslField::RadioButton1:
    case KAuslField::RadioButton2:
        return RadioKeyPress(f, ch);
    case KAuslField::Edit1: {
        bool clear = false;
        // The filter may ask for the field to be cleared before the key is applied.
        const bool swallowed = FilterSignaturKey(s.g, model.Edit1, ch, clear);
        if (clear)
            setText(KAuslField::Edit1, QString());
        // A scan started by the filter switches the copy handling into scan state.
        if (s.g.ScanLaeuft) {
            m_scanGestartet = true;
            UpdateRueckgabeMode();
        }
        return swallowed;
    }
    case KAuslField::Edit2:
    case KAuslField::Edit7:
        return CopyKeyPress(ch);
    case KAuslField::Edit3:
    case KAuslField::Edit4:
    case KAuslField::Edit5:
    case KAuslField::Edit6:
        return CommentKeyPress(f, ch);
    default:
        return false;
    }
}

bool KAuslLogic::DetectScanStart(QChar &key) {
    TGlobals &g = s.g;
    if (!DeskRules::IsScanStartKey(g, key))
        return false;
    m_scanGestartet = true;
    g.ScanLaeuft = true;
    KAuslField target = KAuslField::Edit1;
    // The scan goes to the copy field only with a current set: Edit2 in lending, Edit7 in return
    // if it is visible; otherwise it goes to the signature.
    if (AktBuchSatz() && (model.isAusleihe || model.Edit7Visible))
        target = model.isAusleihe ? KAuslField::Edit2 : KAuslField::Edit7;
    if (!model.isAusleihe)
        UpdateRueckgabeMode();
    SetFocus(target);
    DeskEdit &e = edit(target);
    // The length limit widens to a full barcode; CopyExit and Edit1Exit narrow it again.
    e.maxLength = g.BarcodeLen;
    // With ScanStartGross the start key itself belongs to the code, so it is written into the
    // field after FixScannerYZ with the caret at its end.
    if (g.ScanStartGross) {
        setText(target, QString(g.FixScannerYZ(key)));
        e.caretAt(int(e.text.size()));
    } else {
        e.selectAll(); // the scan replaces what the field held
    }
    return true;
}

bool KAuslLogic::CopyKeyPress(QChar &key) {
    // Enter is swallowed here and handled in KeyDown.
    if (key == u'\r')
        return true;
    // During a scan every character passes to the field.
    if (m_scanGestartet)
        return false;
    if (DetectScanStart(key))
        return true;
    // Typed input passes only digits and backspace.
    return !(IsDigit(key) || key == u'\b');
}

bool KAuslLogic::CommentKeyPress(KAuslField f, QChar &key) {
    // Edit5 and Edit6 are plain texts in the model; the other comment fields are edits.
    const bool empty = f == KAuslField::Edit5   ? model.Edit5.isEmpty()
                       : f == KAuslField::Edit6 ? model.Edit6.isEmpty()
                                                : edit(f).text.isEmpty();
    switch (DeskRules::CommentDollarKey(s.g, key, empty)) {
    case DeskRules::CommentDollar::ScanStart:
        return DetectScanStart(key);
    case DeskRules::CommentDollar::Kept:
        m_dollarImKommentar = true;
        return false;
    default:
        // Apart from scan and '$' handling, only Enter is swallowed.
        return key == u'\r';
    }
}

// Enter in a comment field: a '$' typed into a filled comment holds it back
// (it may be a scan that went into the comment).
bool KAuslLogic::CommentKeyDown(KAuslField f) {
    if (!s.g.ScanStartGross && m_dollarImKommentar) {
        m_dollarImKommentar = false;
        GroupTexts::DollarImKommentar(s.prompts);
        return true;
    }
    // Enter in Edit4 runs the return only in return mode with the button enabled; the key is
    // swallowed either way.
    if (f == KAuslField::Edit4) {
        if (model.Button3Enabled && !model.isAusleihe)
            Button3Click();
        return true;
    }
    // Enter in any other comment field carries out the lending.
    Button2Click();
    return true;
}

bool KAuslLogic::UpDown(int key) {
    const int sel = model.selected;
    int row;
    if (key == Qt::Key_Up)
        row = PrevChecked(sel >= 0 ? sel : int(model.rows.size()));
    else
        row = NextChecked(sel);
    // With no checked row in that direction the selection stays.
    if (row >= 0)
        selectRow(row);
    return true;
}

bool KAuslLogic::RadioKeyPress(KAuslField f, QChar &key) {
    if (DetectScanStart(key))
        return true;
    if (key != u'\r')
        return false;
    const bool einzel = f == KAuslField::RadioButton1;
    // Enter on the button that is not active switches the mode; on the active one it moves on,
    // from RadioButton2 to Edit4 or Button3, from RadioButton1 to Edit7 or Edit1.
    if (einzel != model.einzel) {
        RadioButton1Click(einzel);
    } else if (!einzel) {
        if (model.ChKommRueckChecked)
            SetFocus(KAuslField::Edit4);
        else if (model.Button3Enabled)
            SetFocus(KAuslField::Button3);
    } else {
        SetFocus(model.Edit7Visible ? KAuslField::Edit7 : KAuslField::Edit1);
    }
    return true;
}

// ---------------------------------------------------------------- signature

void KAuslLogic::Edit1Change() {
    // Changes made while not ready leave the set untouched.
    if (!m_bereit)
        return;
    restart();
    m_neuAusleiher.clear();
    TBuchSatz *b = nullptr;
    FindBuchSatzByText(s.g, b, model.Edit1.text);
    m_aktSig = b ? b->Signatur : QString();
    // Check marks are recomputed only when the signature names another set, so typing more text
    // that still matches no set keeps the current marks.
    if (m_aktSig != m_letzterSig) {
        NotReady nr(m_bereit);
        RefreshChecks(true);
        m_letzterSig = m_aktSig;
    }
    if (b) {
        model.LTitel = b->Titel;
        model.LErrorVisible = false;
        // With a class chosen the first checked row, or none, is selected.
        if (model.klasse >= 0)
            selectRow(NextChecked(-1));
        if (!model.isAusleihe)
            model.Label4Visible = true;
    } else {
        model.LErrorVisible = true;
        // A full barcode length typed by hand that names no set gives a warning tone.
        if (model.Edit1.text.size() == s.g.BarcodeLen && !s.g.ScanLaeuft)
            beep();
        model.LTitel.clear();
        selectRow(-1);
        if (!model.isAusleihe) {
            model.Label4Visible = false;
            model.Button3Enabled = false;
        }
    }
    // The copy state follows the set.
    if (model.isAusleihe) {
        NotReady nr(m_bereit);
        Edit2Change();
    }
}

void KAuslLogic::Edit1Exit() {
    TGlobals &g = s.g;
    const QString t = model.Edit1.text;
    // Entries from three characters up to below barcode length are normalised: the first two
    // characters stay and a numeric rest is re-formatted with SigFormat.
    if (t.size() >= 3 && t.size() < g.BarcodeLen) {
        if (const auto n = ParseNumber(t.mid(2))) {
            model.Edit1.text = t.left(2) + formatInt(g.SigFormat, *n);
            model.Edit1.caretAt(int(model.Edit1.text.size()));
        }
        if (!AktBuchSatz())
            beep();
    }
    // Leaving the field ends any scan and restores the signature length limit.
    g.ScanLaeuft = false;
    model.Edit1.maxLength = g.SigLen;
}

bool KAuslLogic::Edit1KeyDown() {
    TGlobals &g = s.g;
    // A full scanned code is split into signature and number and then handled like Enter in the
    // copy field.
    if (g.ScanLaeuft && model.Edit1.text.size() == g.BarcodeLen) {
        const DeskRules::ScannedCopy c = DeskRules::SplitScannedCopy(g, model.Edit1.text);
        if (c.ok) {
            setText(KAuslField::Edit1, c.signatur);
            SetFocus(KAuslField::Edit2);
            setText(KAuslField::Edit2, c.nummer);
            return Edit2KeyDown();
        }
        s.prompts.info(QStringLiteral("Die Eingabe kann nicht ausgewertet werden!"));
        model.Edit1.selectAll();
        return true;
    }
    // Otherwise Enter moves on only when the signature names a set.
    if (AktBuchSatz())
        SetFocus(KAuslField::Edit2);
    else
        s.prompts.info(QStringLiteral("Korrigieren Sie bitte die Signatur!"));
    return true;
}

// ---------------------------------------------------------------- copy field

void KAuslLogic::Edit2Change() {
    restart();
    const TGlobals &g = s.g;
    const DeskRules::CopyLookup c = DeskRules::LookupCopy(AktBuchSatz(), model.Edit2.text);
    const TExemplar *x = c.exemplar;
    // The copy is kept by number, not by pointer.
    m_aktExemplar = x ? std::optional<int>(x->Nummer) : std::nullopt;
    model.Edit5 = x ? x->Kommentar : QString();
    // With a constant comment, Edit3 mirrors the copy's stored comment.
    if (g.KommentarKonstant) {
        NotReady nr(m_bereit);
        setText(KAuslField::Edit3, model.Edit5);
    }
    // The status panel shows for every state but in stock and empty; in stock shows its own label.
    model.Panel4Visible = c.state != CopyState::InStock && c.state != CopyState::Empty;
    model.Label7Visible = c.state == CopyState::InStock;
    model.L1.clear();
    model.L2.clear();
    model.L3.clear();
    switch (c.state) {
    case CopyState::Lent: {
        model.L1 = QStringLiteral("Ausgeliehen von Nr. ") + formatInt(g.SchuelerNrFormat, x->Schueler);
        const TSchueler *h = g.Schuelerliste.FindByNummer(x->Schueler);
        model.L2 = h ? h->GetName() : QStringLiteral("Unbekannt");
        if (h)
            model.L3 = QStringLiteral("Klasse ") + h->Klasse;
        break;
    }
    case CopyState::Withdrawn:
        model.L2 = QStringLiteral("ausgemustert");
        break;
    case CopyState::TooHigh:
    case CopyState::Missing:
        model.L2 = QStringLiteral("Das Exemplar existiert nicht.");
        // The "too high" text and tone apply only to typed input; a running scan keeps the general
        // message.
        if (c.state == CopyState::TooHigh && !m_scanGestartet) {
            model.L2 = QStringLiteral("Exemplarnummer zu hoch!");
            if (g.PCSpeakerTon)
                s.sound.tone(800, 200);
            else
                s.sound.beep();
        }
        break;
    case CopyState::NoSet:
        model.L1 = QStringLiteral("Bitte korrigieren:");
        model.L2 = QStringLiteral("FALSCHE SIGNATUR!");
        if (!m_scanGestartet)
            beep();
        break;
    default:
        break;
    }
}

void KAuslLogic::CopyExit(KAuslField f) {
    // Leaving a copy field ends the scan and restores the number length limit.
    edit(f).maxLength = s.g.NrLen;
    m_scanGestartet = false;
}

bool KAuslLogic::scannedCode(KAuslField f, const QString &verb, const QString &gelesen) {
    TGlobals &g = s.g;
    DeskEdit &e = edit(f);
    // Input that is not barcode length is left to normal handling.
    if (e.text.size() != g.BarcodeLen)
        return true;
    const DeskRules::ScannedCopy c = DeskRules::SplitScannedCopy(g, e.text);
    // An unreadable code is cleared and the scan reset, but handling goes on.
    if (!c.ok || !IsValidSignatur(c.signatur)) { // digits only: no code of a copy
        setText(f, QString());
        m_scanGestartet = false;
        return true;
    }
    TBuchSatz *b = AktBuchSatz();
    // A copy of another set is cleared and reported, and false stops the caller.
    if (b && b->Signatur != c.signatur) {
        setText(f, QString());
        m_scanGestartet = false; // the scan is over; the next one starts afresh
        s.prompts.info(QStringLiteral("Das ") + gelesen + QStringLiteral(" Exemplar (") +
                           c.signatur + u'-' + c.nummer +
                           QStringLiteral(") hat nicht die Signatur des aktuellen Buchsatzes.") +
                           QStringLiteral("\rDiese ") + verb +
                           QStringLiteral(" wird nicht ausgeführt."),
                       QStringLiteral("Signaturfehler"), MsgIcon::Information);
        return false;
    }
    // Without a current set the signature is taken from the scan, and Edit1's change handler then
    // picks the set.
    if (!b)
        setText(KAuslField::Edit1, c.signatur);
    setText(f, c.nummer);
    return true;
}

bool KAuslLogic::Edit2KeyDown() {
    if (!scannedCode(KAuslField::Edit2, QStringLiteral("Ausleihe"), QStringLiteral("eingescannte")))
        return true;
    // A number that does not parse is cleared.
    if (!ParseNumber(model.Edit2.text))
        setText(KAuslField::Edit2, QString());
    // The comment field is visited when the comment is not constant, a number is present, and
    // either this is the first lending or the same-comment box is unchecked; otherwise lending
    // runs at once.
    if (!s.g.KommentarKonstant && (m_ersteAusleihe || !model.ChBxKommentChecked) &&
        !model.Edit2.text.isEmpty()) {
        SetFocus(KAuslField::Edit3);
        return true;
    }
    Button2Click();
    return true;
}

// ---------------------------------------------------------------- check boxes

void KAuslLogic::ChBxKommentClick(bool checked) {
    model.ChBxKommentChecked = checked;
    // The box state is stored even while not ready; the global flag changes only when ready.
    if (!m_bereit)
        return;
    restart();
    s.g.GleicherKommentar = checked;
}

void KAuslLogic::ChBKoConstAClick(bool checked) {
    model.ChBKoConstAChecked = checked;
    if (!m_bereit)
        return;
    restart();
    TGlobals &g = s.g;
    g.KommentarKonstant = checked;
    model.ChBxKommentEnabled = !checked;
    model.Edit3.readOnly = checked;
    NotReady nr(m_bereit);
    // Turning the constant comment on copies the copy's comment into Edit3; turning it off
    // restores the same-comment default and clears Edit3.
    if (checked) {
        model.ChBxKommentChecked = false;
        setText(KAuslField::Edit3, model.Edit5);
    } else {
        model.ChBxKommentChecked = g.GleicherKommentar;
        SetFocus(KAuslField::ChBxKomment);
        setText(KAuslField::Edit3, QString());
    }
}

void KAuslLogic::addNeuAusleiher(int nummer) {
    // Numbers are kept once each, in the order first added.
    if (!m_neuAusleiher.contains(nummer))
        m_neuAusleiher.append(nummer);
}
