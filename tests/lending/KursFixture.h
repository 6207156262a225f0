/*
 * Wires a KursLogic to an in-memory world and simulated services, then drives it the way a user or
 * scanner would, one key at a time. The constructor adds the set and persons and only then creates
 * the logic, handing it the services and dialogs. type() offers each character to the logic's key
 * handlers first. If neither handler takes it, type() edits the focused field's text itself and
 * reports the result through TextEdited. ScriptedKursDialogs records what the logic asked to show
 * and lets a test answer the group-return dialog.
 */
#pragma once
// A small school for the group-desk tests: the set MA012 (10 copies, short
// layout) or MA000012 (long layout), four persons of grade 12, one of grade 13,
// a teacher and a pupil of grade 4; the in-memory host and scripted dialogs.

#include "lending/KursLogic.h"
#include "tests/lending/DeskFixture.h"

struct ScriptedKursDialogs : KursDialogs {
    // Counts every call; without a scripted answer it returns 2, the result the tests use for a
    // cancelled dialog.
    int showMultiRueck(MultiRueckLogic &logic) override {
        ++multiCount;
        return onMulti ? onMulti(logic) : 2;
    }
    void showSoEintr(quint16 id) override { soEintrShown.append(id); }
    void showSoAnz(const SoAnzFilter &f) override { soAnzShown.append(f); }
    std::function<int(MultiRueckLogic &)> onMulti;
    int multiCount = 0;
    QList<quint16> soEintrShown;
    QList<SoAnzFilter> soAnzShown;
};

struct KursWorld {
    explicit KursWorld(bool shortMode = true) : w(shortMode) {
        sig = shortMode ? QStringLiteral("MA012") : QStringLiteral("MA000012");
        ma = w.addSet(sig, 10, QStringLiteral("Mathematik 12"));
        anna =
            w.addSchueler(17, QStringLiteral("Anna"), QStringLiteral("Berg"), QStringLiteral("12"));
        carl =
            w.addSchueler(23, QStringLiteral("Carl"), QStringLiteral("Dorn"), QStringLiteral("12"));
        ida =
            w.addSchueler(25, QStringLiteral("Ida"), QStringLiteral("Bohm"), QStringLiteral("12"));
        eva =
            w.addSchueler(30, QStringLiteral("Eva"), QStringLiteral("Fink"), QStringLiteral("13"));
        lena =
            w.addSchueler(40, QStringLiteral("Lena"), QStringLiteral("Lehr"), QStringLiteral("LE"));
        tim =
            w.addSchueler(41, QStringLiteral("Tim"), QStringLiteral("Klein"), QStringLiteral("4a"));
        // s and dialogs are members declared before k, so they are already built when passed here.
        k = std::make_unique<KursLogic>(s, dialogs);
    }

    // The window is shown in a mode.
    void show(bool ausleihe) {
        k->FormShow(ausleihe);
        // Sounds raised while showing are dropped, so a test counts only the events of its own
        // input.
        sound.events.clear();
    }
    // Each character as a key press to the focused field ('\r' Enter).
    void type(const QString &text, bool shift = false) {
        for (QChar ch : text) {
            const KursField f = k->model.focus;
            // Enter goes to KeyDown first as Key_Return and falls through to KeyPress only if
            // KeyDown did not consume it.
            if (ch == u'\r') {
                int key = Qt::Key_Return;
                if (k->KeyDown(f, key, shift))
                    continue;
            }
            QChar c = ch;
            // An Enter that neither handler took is dropped rather than inserted as text.
            if (k->KeyPress(f, c) || c == u'\r')
                continue;
            DeskEdit *e = editOf(f);
            // On a non-edit field such as the list, unconsumed characters are ignored.
            if (!e)
                continue;
            QString t = e->text;
            int caret = e->caret();
            // A selection is removed before the character goes in, as in a real edit.
            if (e->selLength > 0)
                t.remove(e->selStart, e->selLength);
            // Backspace deletes the character before the caret; at caret 0 it does nothing.
            if (c == u'\b') {
                if (caret > 0)
                    t.remove(--caret, 1);
            } else if (e->maxLength == 0 || t.size() < e->maxLength) {
                t.insert(caret++, c);
            }
            k->TextEdited(f, t, caret);
        }
    }
    // A scanned code: the scanner types it and Enter.
    void scan(const QString &code) { type(code + u'\r'); }
    // Non-edit fields give nullptr, which type() uses to skip text editing.
    DeskEdit *editOf(KursField f) {
        switch (f) {
        case KursField::Edit1:
            return &k->model.Edit1;
        case KursField::Edit2:
            return &k->model.Edit2;
        case KursField::Edit3:
            return &k->model.Edit3;
        case KursField::Edit4:
            return &k->model.Edit4;
        case KursField::Edit6:
            return &k->model.Edit6;
        case KursField::Edit8:
            return &k->model.Edit8;
        default:
            return nullptr;
        }
    }
    void focus(KursField f) { k->FocusChanged(f); }
    // Returns -1 for a nummer not in the list, so clickRow(-1) calls LVChange(-1).
    int rowOf(int nummer) const {
        for (int i = 0; i < k->model.rows.size(); ++i)
            if (k->model.rows[i].nummer == nummer)
                return i;
        return -1;
    }
    // rows.value(-1) yields a default row, so an absent person gives an empty string.
    QString exmpl(int nummer) const { return k->model.rows.value(rowOf(nummer)).exemplare; }
    void clickRow(int nummer) {
        focus(KursField::LV);
        k->LVChange(rowOf(nummer));
    }
    TExemplar *copy(int nr) const { return ma->FindExemplar(nr); }
    const KursModel &m() const { return k->model; }

    TestWorld w;
    FakePrompts prompts;
    RecordingSound sound;
    // Built from w.g, so w must be declared first; member order fixes construction order.
    DefaultDeskHost host{*w.g};
    DeskServices s{*w.g, prompts, sound, host};
    ScriptedKursDialogs dialogs;
    std::unique_ptr<KursLogic> k;
    QString sig;
    TBuchSatz *ma = nullptr;
    TSchueler *anna, *carl, *ida, *eva, *lena, *tim;
};
