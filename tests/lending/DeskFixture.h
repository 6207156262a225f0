/*
 * Builds a small desk fixture from the shared test world and wires one DeskLogic to a scripted
 * prompt, a sound recorder and the in-memory host. Its helpers drive the desk the way a user
 * would: a focus change comes first, then the edit or selection event. DeskTest mixes it into a
 * gtest fixture so every test starts from a fresh world, and table-driven tests build a DeskWorld
 * per case instead. The free helpers build prompt expectations and name the answer buttons.
 */
#pragma once
// A small school for the desk tests: two book sets in the short layout
// (MA012 with 10 copies, DE005 with 5), three borrowers, a scripted prompt and
// the in-memory host.

#include "lending/DeskLogic.h"
#include "platform/Services.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

struct DeskWorld {
    // Members are built in declaration order, so w exists before host{*w.g} and desk use it. The
    // flag picks the short or the eight-character signature layout.
    explicit DeskWorld(bool shortMode = true) : w(shortMode) {
        ma =
            w.addSet(w.g->ShortSignatureMode ? QStringLiteral("MA012") : QStringLiteral("MA000012"),
                     10, QStringLiteral("Mathematik 7"));
        de =
            w.addSet(w.g->ShortSignatureMode ? QStringLiteral("DE005") : QStringLiteral("DE000005"),
                     5, QStringLiteral("Deutsch 5"));
        anna =
            w.addSchueler(17, QStringLiteral("Anna"), QStringLiteral("Berg"), QStringLiteral("7a"));
        carl =
            w.addSchueler(23, QStringLiteral("Carl"), QStringLiteral("Dorn"), QStringLiteral("8b"));
        eva =
            w.addSchueler(30, QStringLiteral("Eva"), QStringLiteral("Fink"), QStringLiteral("9c"));
        // The desk is built after the sets and borrowers exist. It is switched to lending mode
        // (0), and anything logged by the setup is dropped.
        desk = std::make_unique<DeskLogic>(*w.g, prompts, sound, host);
        desk->TabCtrlAuslRueckChange(0);
        resetCounters();
    }

    // Clears the beeps, temp writes and status line, but not prompt expectations or the Modified
    // flag.
    void resetCounters() {
        sound.events.clear();
        host.tempWrites.clear();
        host.letzteAktion.clear();
    }

    // The user clicks a person in the list.
    void selectPerson(std::optional<int> nr) {
        // As with a mouse click, the focus change reaches the desk before the selection event.
        desk->FocusChanged(DeskField::LVSchue);
        host.selectPerson(nr);
        desk->LVSchueSelectItem();
    }
    void setMode(int mode) {
        desk->TabCtrlAuslRueckChange(mode);
        resetCounters();
    }
    void typeField(DeskField f, const QString &text) {
        desk->FocusChanged(f);
        // The cursor position passed is the end of the new text.
        desk->TextEdited(f, text, int(text.size()));
    }
    void input(const QString &sig, const QString &nr) {
        typeField(DeskField::EdSig, sig);
        typeField(DeskField::EdNum, nr);
    }
    // Returns null where no such copy exists, for example copy 11 before it is added.
    TExemplar *copy(TBuchSatz *b, int nr) { return b->FindExemplar(nr); }
    void lendTo(TBuchSatz *b, int nr, int person, TDateTime when = Day(2026, 12, 1)) {
        b->FindExemplar(nr)->Ausleihen(person, when);
    }
    // Looks in the test world's directory, where the desk writes its "~<name>.tmp" files.
    bool tempFileExists(const QString &name) const { return QFile::exists(w.path(name)); }
    int beeps() const { return int(sound.events.size()); }
    QString status() const { return host.letzteAktion; }
    const DeskModel &m() const { return desk->model; }

    TestWorld w;
    FakePrompts prompts;
    RecordingSound sound;
    DefaultDeskHost host{*w.g};
    std::unique_ptr<DeskLogic> desk;
    TBuchSatz *ma = nullptr, *de = nullptr;
    TSchueler *anna = nullptr, *carl = nullptr, *eva = nullptr;
};

// An expected prompt; unset parts are not checked.
inline FakePrompts::Expect ask(const QString &text, MsgButton answer = MsgButton::Ok,
                               std::optional<QString> caption = std::nullopt,
                               std::optional<MsgButtons> buttons = std::nullopt,
                               std::optional<MsgButton> defaultButton = std::nullopt) {
    // Parts left unset are not compared, so callers give only the text and answer unless the
    // caption or buttons matter.
    FakePrompts::Expect e;
    e.text = text;
    e.answer = answer;
    e.caption = std::move(caption);
    e.buttons = buttons;
    e.defaultButton = defaultButton;
    return e;
}

inline MsgButton Yes() {
    return MsgButton::Yes;
}
inline MsgButton No() {
    return MsgButton::No;
}
inline MsgButton Cancel() {
    return MsgButton::Cancel;
}

class DeskTest : public ::testing::Test, public DeskWorld {};
