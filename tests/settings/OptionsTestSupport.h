/*
 * An OptionsHost for tests that keeps the program state in a TestWorld and the settings in memory,
 * asks its prompts through P, and wires a real DataFileController to those same globals, prompts
 * and store plus faulty file operations. Every window effect becomes a counter, flag or recorded
 * value that tests read after applying options. The declaration order carries the setup: g binds
 * to the world's globals, and the controller's initializer uses members declared above it.
 */
#pragma once
// A main window for the option dialogs' logic: the program state on a
// temporary folder, scripted prompts, settings in memory and a real
// data-file controller; the window effects are counted.

#include "platform/FileOps.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "records/DataFileController.h"
#include "records/Passwords.h"
#include "settings/OptionsHost.h"
#include "tests/records/DataFileTestSupport.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <array>

// `P`: the prompts, scripted (FakePrompts) or answering as they come.
template <class P> class OptionsHostOf : public OptionsHost {
public:
    // The short-mode flag goes to the TestWorld; g may bind here only because world is declared
    // before it.
    explicit OptionsHostOf(bool shortMode = false) : world(shortMode), g(*world.g) {
        pw.Iterationen = 2; // quick hashes
    }

    TGlobals &globals() override { return g; }
    Prompts &prompts() override { return fake; }
    SettingsStore &settingsStore() override { return store; }
    Help *help() override { return &helpShown; }
    // The enum value indexes the four-entry fonts array directly.
    int listFontSize(OptionList l) const override { return fonts[size_t(l)]; }
    void setListFontSize(OptionList l, int points) override { fonts[size_t(l)] = points; }
    bool groupsTabVisible() const override { return groupsTab; }
    void setGroupsTabVisible(bool v) override { groupsTab = v; }
    void updateKlassenausleiheHinweis() override { ++hinweis; }
    // Keeps the last list handed over, so tests can compare it with the grades before the change.
    void refillGradeChoices(const QStringList &previous) override {
        ++gradeChoices;
        previousGrades = previous;
    }
    void refillGroupChoices() override { ++groupChoices; }
    // Records the flag of every call in order.
    void playHinweisTon(bool pcSpeaker) override { tones.push_back(pcSpeaker); }
    TPasswoerter &passwoerter() override { return pw; }
    FileOps &fileOps() override { return ops; }
    DataFileController &files() override { return controller; }
    void bookSetsResorted() override { ++resorted; }
    void listsReplaced() override { ++replaced; }
    // Ignored; tests cannot observe this call.
    void setStandardFileItemsVisible(bool) override {}
    void setSonderPageVisible(bool v) override { sonderPage = v; }
    void showTestphase() override { ++testphase; }
    void gradeRangeChanged() override { ++gradeRange; }
    void signatureFormatChanged() override { ++format; }

    QString path(const QString &name) const { return world.path(name); }
    // Writes the content, "x" by default, into the file, replacing any earlier content.
    static void touch(const QString &file, const QByteArray &content = "x") {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }

    TestWorld world;
    TGlobals &g;
    P fake;
    MemorySettingsStore store;
    TPasswoerter pw;
    FaultyFileOps ops;
    RecordingHost window;
    // Built from g, fake, store, window and ops, which are all declared above it and so exist by
    // then.
    DataFileController controller{g, fake, store, window, &ops};
    NullHelp helpShown;
    // Starting sizes, one per OptionList value, that LoadOptionen reads through listFontSize.
    std::array<int, 4> fonts{9, 9, 10, 9};
    bool groupsTab = true, sonderPage = false;
    // All counters start at zero, so a test can expect exact call counts.
    int hinweis = 0, gradeChoices = 0, groupChoices = 0, resorted = 0, replaced = 0, testphase = 0,
        gradeRange = 0, format = 0;
    std::vector<bool> tones;
    QStringList previousGrades;
};
using FakeOptionsHost = OptionsHostOf<FakePrompts>;
