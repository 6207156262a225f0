// A save cut off after any single file-system step, as by a crash or a power
// cut, and the next start on what it left: the newest complete data are
// loaded or offered every time, and no start shows an empty library while a
// complete file exists.

#include "DataFileTestSupport.h"

#include "records/DataFile.h"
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

            QStringList asked;
            int books = 0;
            EXPECT_EQ(TitleAfterRestart(x, asked, books), "neu");
            EXPECT_EQ(books, 1);
            // The data file is there every time: nothing to ask.
            EXPECT_EQ(asked, QStringList());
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
