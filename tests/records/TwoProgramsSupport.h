#pragma once
// Programs on one shared data folder: two computers (each with its own
// settings and program folder) or two users of one computer, followed over
// whole sequences of starts, bookings, crashes and closes.

#include "DataFileTestSupport.h"

#include "platform/LibraryMarker.h"
#include "records/TempFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

inline const QDateTime kMorning(QDate(2026, 12, 14), QTime(8, 0));

// One computer: its own program folder, settings and clock, the school's
// shared data folder.
struct Computer : ProgramRun {
    Computer(const QString &shared, const QString &name, const QString &user = "lehrer",
             FaultyFileOps *fileOps = nullptr)
        : ProgramRun(shared, kMorning, QString(), fileOps) {
        c.SetWorkplace({name, user, 4242});
    }
    void start(std::initializer_list<MsgButton> answers = {}) {
        prompts.answers.assign(answers);
        ProgramRun::start(MsgButton::No);
    }
    // Lends copy `nr` of "MA000001" to borrower 1 as the desk does: its
    // temporary file at once, the data file later.
    void lend(int nr) {
        TBuchSatz *set = g.Buchliste.FindBySignatur("MA000001");
        ASSERT_NE(set, nullptr);
        set->FindExemplar(nr)->Ausleihen(1, Day(2026, 12, 14));
        ASSERT_EQ(c.SaveTempFile(*set), DataFileController::TempWrite::Written);
        g.Modified = true;
        w.clock.advanceSecs(60);
    }
    // Closing: the save of what changed, then the marker goes.
    bool close() {
        const bool saved = !g.Modified || c.SaveWithBackups();
        c.ReleaseLibrary();
        return saved;
    }
    // A start answered as it comes that finds the library as it should: it
    // opens without a word and offers nothing; then a loan of copy `nr`, and
    // the close.
    void startQuietlyAndLend(int nr) {
        start();
        ASSERT_TRUE(opened);
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_TRUE(host.tempRows.isEmpty());
        lend(nr);
        EXPECT_TRUE(close());
    }
    // The program ends at once (a crash, a power cut): nothing is saved, and
    // its marker stays behind without anybody holding it.
    void crash() {
        const QString marker = LibraryMarker::markerPath(g.StandardFilePath());
        const QByteArray left = ReadBytes(marker);
        c.ReleaseLibrary();
        ASSERT_TRUE(WriteBytes(marker, left));
    }
};

// The school's library: one set of six copies, one borrower.
inline void WriteSchoolLibrary(const QString &file) {
    TestWorld t;
    t.addSet("MA000001", 6, "Mathematik 7");
    t.addSchueler(1, "Anna", "Berg", "7a");
    ASSERT_TRUE(SaveDataFile(*t.g, file, DefaultFileOps(), nullptr));
    SetFileTime(file, kMorning.addDays(-1));
}

// Which copies of "MA000001" a data file has lent.
inline QList<int> LentIn(const QString &file, const char *signatur = "MA000001", int copies = 6) {
    TestWorld r;
    LoadDataFile(*r.g, file, DefaultFileOps());
    QList<int> lent;
    const TBuchSatz *set = r.g->Buchliste.FindBySignatur(signatur);
    for (int nr = 1; set && nr <= copies; ++nr)
        if (set->FindExemplar(nr) && !set->FindExemplar(nr)->Zurueck)
            lent << nr;
    return lent;
}

// The school's library in a folder of its own.
struct SchoolFolder {
    QTemporaryDir shared;
    const QString standard = shared.filePath("Biblioth.bd");
    SchoolFolder() { WriteSchoolLibrary(standard); }
};
