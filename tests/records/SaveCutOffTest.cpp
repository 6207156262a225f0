// A save cut off after any single file-system step, as by a crash or a power
// cut, and the next start on what it left: the newest complete data are
// loaded or offered every time, and no start shows an empty library while a
// complete file exists.

#include "DataFileTestSupport.h"

#include "records/DataFile.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"
#include "records/TempFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {
struct Cut {}; // the process ends here

// The real file system; the save ends before its `cutAt`-th step.
class CuttingFileOps : public QtFileOps {
public:
    int cutAt = 0; // 0: never
    int steps = 0;
    bool noHardLinks = false;
    QStringList kinds; // the steps done, by kind

    void step(const char *kind) {
        if (++steps == cutAt)
            throw Cut{};
        kinds << QString::fromLatin1(kind);
    }

    class Writer : public FileWriter {
    public:
        Writer(CuttingFileOps &ops, std::unique_ptr<FileWriter> inner)
            : m_ops(ops), m_inner(std::move(inner)) {}
        bool write(const QByteArray &data) override {
            m_ops.step("write");
            return m_inner->write(data);
        }
        bool flush() override {
            m_ops.step("flush");
            return m_inner->flush();
        }
        bool close() override { return m_inner->close(); }

    private:
        CuttingFileOps &m_ops;
        std::unique_ptr<FileWriter> m_inner;
    };

    std::unique_ptr<FileWriter> create(const QString &path) override {
        step("create");
        auto inner = QtFileOps::create(path);
        return inner ? std::make_unique<Writer>(*this, std::move(inner)) : nullptr;
    }
    std::unique_ptr<FileWriter> createNew(const QString &path) override {
        step("create");
        auto inner = QtFileOps::createNew(path);
        return inner ? std::make_unique<Writer>(*this, std::move(inner)) : nullptr;
    }
    bool remove(const QString &path) override {
        step("remove");
        return QtFileOps::remove(path);
    }
    bool rename(const QString &from, const QString &to) override {
        step("rename");
        return QtFileOps::rename(from, to);
    }
    bool replace(const QString &from, const QString &to) override {
        step("replace");
        return QtFileOps::replace(from, to);
    }
    bool link(const QString &from, const QString &to) override {
        step("link");
        return !noHardLinks && QtFileOps::link(from, to);
    }
    bool setLastModified(const QString &path, const QDateTime &t) override {
        step("time");
        return QtFileOps::setLastModified(path, t);
    }
    bool syncFolder(const QString &path) override {
        step("sync");
        return QtFileOps::syncFolder(path);
    }
};

// Answers the question after a missing standard file with Yes (restore).
struct RestoringPrompts : FakePrompts {
    QStringList asked;
    MsgButton message(const MessageRequest &r) override {
        asked << r.text;
        return r.buttons == MsgButtons::YesNo ? MsgButton::Yes : MsgButton::Ok;
    }
};

// The next start on the data folder of `before` (whose program has ended):
// what the library shows.
QString TitleAfterRestart(ControllerWorld &before, QStringList &asked, int &books) {
    before.c.ReleaseLibrary();
    TestWorld t;
    TGlobals &g = *t.g;
    g.DatenPfad = before.g.DatenPfad;
    g.BkC = before.g.BkC;
    g.BkH = before.g.BkH;
    RestoringPrompts prompts;
    MemorySettingsStore settings;
    RecordingHost host; // OK on the recovery dialog with the marks as offered
    DataFileController c(g, prompts, settings, host);
    c.OpenStandardFileAtStart();
    c.ScanTempFilesAtStart();
    c.WaitForRetiredBackup();
    asked = prompts.asked;
    books = g.Buchliste.Count();
    return books ? g.Buchliste[0]->Titel : QString();
}
} // namespace

TEST(SaveCutOff, EveryStepOfASaveLeavesTheNewestDataToTheNextStart) {
    const struct Variant {
        const char *name;
        bool lettered, linked, noHardLinks;
    } variants[] = {
        {"numbered chain", false, false, false},
        {"lettered chain through a symbolic link", true, true, false},
        {"numbered chain through a symbolic link, without hard links", false, true, true},
        {"lettered chain without hard links", true, false, true},
    };
    for (const Variant &v : variants) {
        QStringList kindsOfAFullSave;
        int cuts = 0;
        for (int cutAt = 1;; ++cutAt) {
            SCOPED_TRACE(std::string(v.name) + ", cut before step " + std::to_string(cutAt));
            ControllerWorld x;
            x.g.BkC = 5;
            x.g.BkH = 3;
            x.g.Modified = false;
            QDir(x.w.dir.path()).mkdir("geteilt");
            QDir(x.w.dir.path()).mkdir("zweit");
            x.g.SichrgPfad = x.path("zweit");
            const QDateTime old = x.now().addDays(-10);
            for (const char *b : {"~01", "~02", "~03", "~04", "~05", "~ A", "~ B", "~ C"})
                x.writeData(x.path(QStringLiteral("Biblioth.") + b), QStringLiteral("alt") + b,
                            old);
            if (v.linked) {
                ASSERT_TRUE(QFile::link(x.path("geteilt/Bibliothek.bd"), x.std()));
            }
            x.openStandard("alt", v.lettered ? x.now().addSecs(-3600) : x.now().addDays(-1));
            ASSERT_EQ(x.c.TagesBackupErstellt(), v.lettered);
            // A booking: its temporary file first, then the save.
            x.change("neu");
            ASSERT_TRUE(SaveTemp(x.g, *x.g.Buchliste[0], x.ops));

            x.c.ReleaseLibrary(); // the program of the save below is this one
            CuttingFileOps ops;
            ops.cutAt = cutAt;
            ops.noHardLinks = v.noHardLinks;
            bool cut = false;
            {
                DataFileController c(x.g, x.prompts, x.settings, x.host, &ops, &x.media);
                c.SetTagesBackupErstellt(v.lettered);
                try {
                    EXPECT_TRUE(c.SaveWithBackups());
                } catch (const Cut &) {
                    cut = true;
                }
            }
            EXPECT_TRUE(QFile::exists(x.std())); // never a moment without the data file
            EXPECT_EQ(QFileInfo(x.std()).isSymLink(), v.linked);

            // A new file written in full holds what the save held: the next
            // start keeps it under a name of its own and says where.
            const QString neu = StandardNewFile(x.g);
            const QString kept = FreeAsideName(DefaultFileOps(), neu, "gefunden");
            const bool complete = QFile::exists(neu) && IsCompleteDataImage(ReadBytes(neu));
            QStringList asked;
            int books = 0;
            EXPECT_EQ(TitleAfterRestart(x, asked, books), "neu");
            EXPECT_EQ(books, 1);
            // The data file is there every time: nothing to ask.
            EXPECT_EQ(asked, complete ? QStringList{CutOffFilesKeptText(kept, {})} : QStringList());
            EXPECT_FALSE(QFile::exists(neu));
            if (complete) {
                EXPECT_EQ(Marker(kept), "neu");
            }
            if (!cut) {
                kindsOfAFullSave = ops.kinds;
                break;
            }
            ++cuts;
        }
        SCOPED_TRACE(v.name);
        // Every kind of step of the save was cut off once.
        for (const char *kind : {"create", "write", "flush", "rename", "replace", "remove", "sync"})
            EXPECT_TRUE(kindsOfAFullSave.contains(QString::fromLatin1(kind))) << kind;
        EXPECT_TRUE(kindsOfAFullSave.contains(v.noHardLinks ? "time" : "link"));
        EXPECT_EQ(cuts, kindsOfAFullSave.size()) << kindsOfAFullSave.join(u' ').toStdString();
    }
}

// A booking cut off after its temporary file's working file was flushed,
// before that took the file's name. The next start, answered as it comes,
// offers it like any temporary file, and its loans reach the library; when
// the name is taken (by an earlier booking of that set), it is kept under a
// name of its own and said.
TEST(SaveCutOff, AFlushedTemporaryWorkingFileReachesTheLibraryAtTheNextStart) {
    for (const bool nameTaken : {false, true}) {
        SCOPED_TRACE(nameTaken ? "an earlier booking's file has its name" : "its name is free");
        QTemporaryDir dir;
        const QDateTime now(QDate(2026, 12, 14), QTime(8, 0));
        const QString standard = dir.filePath("Biblioth.bd");
        WriteLibrary(standard, "Mathematik", QDateTime::currentDateTime().addSecs(-3600));
        QString temp;
        QByteArray cutOff;
        {
            ProgramRun r(dir.path(), now);
            r.start(MsgButton::No);
            ASSERT_TRUE(r.opened);
            TBuchSatz *set = r.g.Buchliste[0];
            temp = TempFileName(r.g, set->Signatur);
            set->FindExemplar(1)->Ausleihen(1, Day(2026, 12, 14));
            if (nameTaken) {
                ASSERT_EQ(r.c.SaveTempFile(*set), DataFileController::TempWrite::Written);
            }
            set->FindExemplar(2)->Ausleihen(1, Day(2026, 12, 14));
            cutOff = TempFileImage(*set);
            ASSERT_TRUE(WriteBytes(temp + ".neu", cutOff)); // and the power went
        }
        ProgramRun next(dir.path(), now.addSecs(600));
        next.start(MsgButton::No);
        ASSERT_TRUE(next.opened);
        // A file kept under a name of its own is offered from there, without
        // a tick, after the others; without one it stays as it is.
        const QString kept = dir.filePath("~AB000001_gefunden.tmp");
        ASSERT_EQ(next.host.tempRows.size(), nameTaken ? 2 : 1);
        EXPECT_TRUE(next.host.tempRows[0].checked);
        if (nameTaken) {
            EXPECT_EQ(next.host.tempRows[1].path, kept);
            EXPECT_FALSE(next.host.tempRows[1].checked);
        }
        EXPECT_FALSE(QFile::exists(temp + ".neu"));
        TestWorld saved;
        LoadDataFile(*saved.g, standard, DefaultFileOps());
        const TBuchSatz *set = saved.g->Buchliste[0];
        EXPECT_TRUE(set->FindExemplar(1)->IsAusgeliehen());
        EXPECT_EQ(set->FindExemplar(2)->IsAusgeliehen(), !nameTaken);
        if (nameTaken) {
            EXPECT_EQ(ReadBytes(kept), cutOff);
            ASSERT_EQ(next.prompts.shown.size(), 1u);
            EXPECT_EQ(next.prompts.shown[0].text,
                      QString::fromUtf8("Die Zwischendatei einer abgebrochenen Buchung, deren "
                                        "Name schon vergeben war, wurde unter eigenem Namen "
                                        "aufbewahrt; sie kann Ausleihen oder Sondereinträge "
                                        "enthalten, die in der Standard-Buchdatei fehlen:\r\r") +
                          kept +
                          QString::fromUtf8(
                              "\r\rAnschließend bietet Ihnen das Fenster \"Achtung: "
                              "Zwischengespeicherte Dateien gefunden!\" sie ohne Häkchen an. "
                              "Ohne Häkchen bleibt sie, wo sie liegt, und wird nicht wieder "
                              "angeboten. Mit Häkchen ersetzt sie die Daten ihres Buchsatzes: "
                              "Was seit ihrem Datum in diesem Buchsatz gebucht wurde, tragen Sie "
                              "danach noch einmal ein.\r"));
            // Not offered again.
            next.c.ReleaseLibrary();
            ProgramRun again(dir.path(), now.addSecs(1200));
            again.start(MsgButton::No);
            EXPECT_TRUE(again.host.tempRows.isEmpty());
            EXPECT_TRUE(again.prompts.shown.empty());
            EXPECT_EQ(ReadBytes(kept), cutOff);
        } else {
            EXPECT_TRUE(next.prompts.shown.empty());
        }
    }
}
