#pragma once
#include "lending/KursLogic.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "records/DataFileController.h"
#include "records/Globals.h"

#include <memory>

class DeskLogic;

// Builds a school: `borrowers` borrowers, `sets` book sets with `copiesPerSet`
// copies each, about a third of the copies lent.
std::unique_ptr<TGlobals> BuildSchool(const Clock *clock, int borrowers = 2000, int sets = 600,
                                      int copiesPerSet = 100);

// Prompts for runs that expect no question: every message box gets `answer`
// and is counted; file, folder and password questions are cancelled.
class BenchPrompts : public Prompts {
public:
    explicit BenchPrompts(MsgButton answer = MsgButton::Ok) : answer(answer) {}
    MsgButton message(const MessageRequest &) override {
        ++count;
        return answer;
    }
    std::optional<QString> openFile(const FileRequest &) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileRequest &) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const QString &, const QString &, const QString &,
                                        bool) override {
        return std::nullopt;
    }
    std::optional<QString> password(const QString &, const QString &) override {
        return std::nullopt;
    }
    MsgButton answer;
    int count = 0;
};

class TFMain;

// The main window offscreen on a school, with services that ask nothing.
struct BenchWindow {
    explicit BenchWindow(TGlobals &g);
    ~BenchWindow();
    BenchPrompts prompts;
    MemorySettingsStore settings;
    RecordingSound sound;
    NullHelp help;
    FixedPrinters printers{QStringList{QStringLiteral("Drucker")}};
    std::unique_ptr<TFMain> main;
};

// main() of a benchmark program that needs widgets: an offscreen
// application with the German locale around the registered benchmarks.
int RunGuiBenchmarks(int argc, char **argv);
// Feeds text to a desk as the scanner types it: key down, key press, and the
// edit's own insertion when the key was not taken.
void ScanAtDesk(DeskLogic &d, const QString &text);

// A main window for the data-file controller that drops every effect; a
// question would be a fault of the run.
class QuietDataFileHost : public DataFileHost {
public:
    void setWindowTitle(const QString &) override {}
    void setStatusText(const QString &) override {}
    void setStatusBarWide(bool) override {}
    void setHourglass(bool) override {}
    void setStandardFileItemsVisible(bool) override {}
    void showDeskPage() override {}
    void refreshReportsPage() override {}
    void refillLists() override {}
    Frage1Result askFrage1(const Frage1Texts &) override { return Frage1Result::Cancel; }
    bool askAdminPassword() override { return false; }
    bool askTempFiles(QList<TempFileEntry> &, const QString &, const QString &, bool) override {
        return false;
    }
};

// Prompts that remember the last message's text.
class CountingPrompts : public BenchPrompts {
public:
    using BenchPrompts::BenchPrompts;
    MsgButton message(const MessageRequest &r) override {
        last = r.text;
        return BenchPrompts::message(r);
    }
    QString last;
};

// The group desks' dialogs, answered without showing anything.
class NoDialogs : public KursDialogs {
public:
    int showMultiRueck(MultiRueckLogic &) override { return 2; }
    void showSoEintr(quint16) override {}
    void showSoAnz(const SoAnzFilter &) override {}
};
