// A start that read no library: what it found (backups, the new file of a
// cut-off save, temporary files, the second copy) belongs to that library.
// Followed over several starts and saves, since a loss shows only later.

#include "DataFileTestSupport.h"

#include "records/DataFileCandidates.h"
#include "records/TempFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {
const QString kAsideCaption = QStringLiteral("Gefundene Dateien aufbewahrt");

// Every file below `folder`, by content.
QList<QByteArray> ContentsBelow(const QString &folder) {
    QList<QByteArray> all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        all << ReadBytes(it.next());
    return all;
}

// The old library: yesterday's numbered backups, today's lettered ones, a
// booking's temporary file, and (optionally) the second copy.
struct OldLibrary {
    QTemporaryDir dir, second;
    QDateTime now{QDate(2026, 12, 20), QTime(10, 0)};
    QList<QByteArray> found; // what a start finds

    explicit OldLibrary(bool withSecond = false) {
        const struct {
            const char *name;
            int secsAgo;
        } files[] = {{"Biblioth.~04", 2 * 86400},
                     {"Biblioth.~05", 86400},
                     {"Biblioth.~ A", 3 * 3600},
                     {"Biblioth.~ B", 2 * 3600},
                     {"Biblioth.~ C", 3600}};
        for (const auto &f : files) {
            WriteLibrary(path(f.name), QString::fromLatin1(f.name), now.addSecs(-f.secsAgo));
            found << ReadBytes(path(f.name));
        }
        TestWorld t;
        t.g->DatenPfad = TGlobals::AddBackslash(dir.path());
        t.addSet("AB000001", 2, "gebucht");
        EXPECT_TRUE(SaveTemp(*t.g, *t.g->Buchliste[0], DefaultFileOps()));
        // An old run's booking, before all of the backups (whatever day the
        // tests run on).
        SetFileTime(TempFileName(*t.g, "AB000001"), now.addDays(-6));
        found << ReadBytes(TempFileName(*t.g, "AB000001"));
        if (withSecond) {
            WriteLibrary(second.filePath("Biblioth.bd"), "Zweitkopie", now.addSecs(-1800));
            found << ReadBytes(second.filePath("Biblioth.bd"));
        }
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QString secondPath() const { return second.path(); }
    // Every file found at the first start still exists with its content.
    void expectAllKept() const {
        QList<QByteArray> now = ContentsBelow(dir.path()) + ContentsBelow(second.path());
        for (int i = 0; i < found.size(); ++i)
            EXPECT_TRUE(now.contains(found[i])) << "file " << i << " of the old library is lost";
    }
};
} // namespace

TEST(FoundFiles, DecliningThenSavingOverThreeRunsKeepsEveryFileTheStartFound) {
    for (const bool withSecond : {false, true}) {
        SCOPED_TRACE(withSecond ? "with the second copy" : "without a second copy");
        OldLibrary old(withSecond);
        const QString second = withSecond ? old.secondPath() : QString();
        int asideSaid = 0;
        {
            ProgramRun r(old.dir.path(), old.now, second);
            r.start(MsgButton::No);
            EXPECT_FALSE(r.opened);
            r.save("neu 1");
            r.save("neu 2");
            asideSaid += r.prompts.count(kAsideCaption);
            EXPECT_EQ(Marker(r.g.StandardFilePath()), "neu 2");
        }
        {
            ProgramRun r(old.dir.path(), old.now.addDays(1), second);
            r.start(MsgButton::No);
            EXPECT_TRUE(r.opened);
            r.save("neu 3");
            r.save("neu 4");
            asideSaid += r.prompts.count(kAsideCaption);
        }
        {
            ProgramRun r(old.dir.path(), old.now.addDays(2), second);
            r.start(MsgButton::No);
            EXPECT_TRUE(r.prompts.shown.empty()); // a library is there again: no question
            for (int i = 5; i <= 7; ++i)
                r.save(QStringLiteral("neu %1").arg(i));
            asideSaid += r.prompts.count(kAsideCaption);
            EXPECT_EQ(Marker(r.g.StandardFilePath()), "neu 7");
            if (withSecond) {
                EXPECT_EQ(Marker(QDir(second).filePath("Biblioth.bd")), "neu 7");
            }
        }
        old.expectAllKept();
        EXPECT_EQ(asideSaid, 1); // said once, where they went
    }
}

TEST(FoundFiles, TheFirstSaveSetsThemAsideAndSaysWhere) {
    OldLibrary old(true);
    ProgramRun r(old.dir.path(), old.now, old.secondPath());
    r.start(MsgButton::No);
    EXPECT_TRUE(r.c.NoDataReadAtStart());
    const QString folder = old.path("Biblioth_gefunden_2026-12-20_10-01-00");
    const QString second = QDir(old.secondPath()).filePath("Biblioth_gefunden.bd");
    r.save("neu");
    ASSERT_EQ(r.prompts.count(kAsideCaption), 1);
    EXPECT_EQ(r.prompts.shown.back().text,
              QStringLiteral("Vor dem ersten Speichern wurden die Dateien der bisherigen "
                             "Buchdatei, die beim Programmstart gefunden wurden, "
                             "beiseitegelegt; dort bleiben sie unverändert erhalten:\r"
                             "\rSicherungs- und Zwischendateien im Ordner\r") +
                  QDir::toNativeSeparators(folder) +
                  QStringLiteral("\r\rdie zusätzliche Sicherungskopie als\r") +
                  QDir::toNativeSeparators(second) + u'\r');
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{"Biblioth.~ A", "Biblioth.~ B", "Biblioth.~ C", "Biblioth.~04",
                           "Biblioth.~05", "~AB000001.tmp"}));
    EXPECT_EQ(Marker(second), "Zweitkopie");
    EXPECT_EQ(QDir(old.dir.path()).entryList({"Biblioth*", "~*.tmp"}, QDir::Files),
              (QStringList{"Biblioth.bd", "Biblioth.verlauf"}));

    // A booking before any save writes its temporary file only once the
    // found ones are aside (with the working file of one cut off): none of
    // them is written over.
    OldLibrary booked;
    {
        TestWorld t;
        const QByteArray cutOff = TempFileImage(*t.addSet("AB000001", 2, "abgebrochen"));
        ASSERT_TRUE(WriteBytes(booked.path("~AB000001.tmp.neu"), cutOff));
        booked.found << cutOff;
    }
    ProgramRun c(booked.dir.path(), booked.now);
    c.start(MsgButton::No);
    c.w.addSet("AB000001", 2, "weiter gebucht"); // the name of the old booking's file
    ASSERT_EQ(c.c.SaveTempFile(*c.g.Buchliste[0]), DataFileController::TempWrite::Written);
    booked.expectAllKept();
    EXPECT_EQ(c.prompts.count(kAsideCaption), 1);
}

TEST(FoundFiles, AfterDecliningANewFileTheNextStartOffersItAgain) {
    QTemporaryDir dir;
    const QDateTime t(QDate(2026, 12, 20), QTime(10, 0));
    WriteLibrary(dir.filePath("Biblioth.~05"), "aelter", t.addDays(-1));
    WriteLibrary(dir.filePath("Biblioth.bd.neu"), "neu", t.addSecs(-600));
    for (const bool withBackup : {true, false}) {
        SCOPED_TRACE(withBackup ? "beside a backup" : "alone");
        if (!withBackup) {
            QFile::remove(dir.filePath("Biblioth.~05"));
            QFile::remove(dir.filePath("Biblioth.bd"));
            for (const QString &d : QDir(dir.path()).entryList({"Biblioth_gefunden_*"}, QDir::Dirs))
                ASSERT_TRUE(QDir(dir.filePath(d)).removeRecursively()); // (the backup set aside)
            ASSERT_TRUE(QFile::rename(dir.filePath("Biblioth_gefunden.bd"),
                                      dir.filePath("Biblioth.bd.neu")));
        }
        {
            ProgramRun r(dir.path(), t);
            r.start(MsgButton::No);
            EXPECT_FALSE(r.opened);
        }
        ProgramRun r(dir.path(), t.addSecs(600));
        r.start(MsgButton::Yes);
        ASSERT_TRUE(r.opened);
        // (without a history the backup is set aside, and said)
        ASSERT_EQ(r.prompts.shown.size(), withBackup ? 2u : 1u);
        if (withBackup) {
            EXPECT_TRUE(r.prompts.shown[1].text.contains("Biblioth.~05 vom 19.12.2026, 10:00:00"));
        }
        EXPECT_TRUE(r.prompts.shown[0].text.contains(
            withBackup
                ? QStringLiteral("Soll die neueste, Biblioth_gefunden.bd vom 20.12.2026, 09:50:00,")
                : QStringLiteral(
                      "Soll die Datei Biblioth_gefunden.bd vom 20.12.2026, 09:50:00 als")));
        EXPECT_EQ(r.g.Buchliste[0]->Titel, "neu");
    }
}

TEST(FoundFiles, DecliningThenClosingWithoutAChangeWritesNothingAndTheNextStartOffersItAgain) {
    OldLibrary old;
    {
        ProgramRun r(old.dir.path(), old.now);
        r.start(MsgButton::No, true); // a tick would take nothing over
        EXPECT_FALSE(r.host.tempTakeOver);
        EXPECT_EQ(r.g.Buchliste.Count(), 0);
        EXPECT_FALSE(r.g.Modified); // closing saves nothing
    }
    EXPECT_FALSE(QFile::exists(old.path("Biblioth.bd")));
    ProgramRun r(old.dir.path(), old.now.addSecs(600));
    r.host.tempOk = false; // the dialog closed without OK
    r.start(MsgButton::Yes);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.prompts.count(QStringLiteral("Standard-Buchdatei nicht gefunden")), 1);
    EXPECT_EQ(r.g.Buchliste[0]->Titel, "Biblioth.~ C"); // the newest complete file
    EXPECT_TRUE(r.host.tempTakeOver); // its temporary file is offered as after a crash
    old.expectAllKept();
}

TEST(FoundFiles, AReplacedUnreadableFileKeepsTheBackupsBesideItOverManySaves) {
    OldLibrary old;
    const QByteArray damaged = QByteArray::fromHex("0c0005000000414243");
    ASSERT_TRUE(WriteBytes(old.path("Biblioth.bd"), damaged));
    {
        ProgramRun r(old.dir.path(), old.now);
        r.start(MsgButton::No); // not the newest backup
        EXPECT_TRUE(r.c.StandardFileUnreadable());
        r.prompts.answer = MsgButton::Yes; // "Standard-Buchdatei nicht lesbar": replace it
        for (int i = 1; i <= 3; ++i)
            r.save(QStringLiteral("neu %1").arg(i));
        EXPECT_EQ(r.prompts.count(kAsideCaption), 1);
    }
    ProgramRun r(old.dir.path(), old.now.addDays(1));
    r.start(MsgButton::No);
    for (int i = 4; i <= 6; ++i)
        r.save(QStringLiteral("neu %1").arg(i));
    old.expectAllKept();
    EXPECT_EQ(ReadBytes(old.path("Biblioth_unlesbar.bd")), damaged);
}

TEST(FoundFiles, AnUnreadableStandardFileOffersTheNewestCompleteFileBesideIt) {
    OldLibrary old;
    const QByteArray damaged = QByteArray::fromHex("0c0005000000414243");
    ASSERT_TRUE(WriteBytes(old.path("Biblioth.bd"), damaged));
    ProgramRun r(old.dir.path(), old.now);
    FakePrompts exact;
    DataFileController c{r.g, exact, r.settings, r.host, &r.ops};
    const QString std = r.g.StandardFilePath();
    exact.expectFull(
        {QStringLiteral("Die Datei \"") + std +
             QStringLiteral("\" ist beschädigt oder unvollständig und kann nicht gelesen werden."
                            "\r\rIm Datenordner liegen aber noch vollständige Buchdateien, die "
                            "neueste zuerst:\r\r"
                            "Biblioth.~ C vom 20.12.2026, 09:00:00\r"
                            "Biblioth.~ B vom 20.12.2026, 08:00:00\r"
                            "Biblioth.~ A vom 20.12.2026, 07:00:00\r"
                            "Biblioth.~05 vom 19.12.2026, 10:00:00\r"
                            "Biblioth.~04 vom 18.12.2026, 10:00:00\r"
                            "\rSoll die neueste, Biblioth.~ C vom 20.12.2026, 09:00:00, als "
                            "Standard-Buchdatei wiederhergestellt und geöffnet werden? Die "
                            "unlesbare Datei wird dabei unter dem Namen\r") +
             old.path("Biblioth_unlesbar.bd") +
             QStringLiteral("\raufbewahrt.\r\rMit \"Nein\" startet das Programm ohne Daten; die "
                            "Datei wird nicht überschrieben, solange Sie das nicht ausdrücklich "
                            "bestätigen, und die gefundenen Dateien bleiben erhalten."),
         MsgButton::Yes, QStringLiteral("Standard-Buchdatei nicht lesbar"), MsgButtons::YesNo,
         MsgButton::Yes});
    // Without a history nothing tells which states it goes on from: the
    // other backups are set aside and named.
    const QString found = old.path("Biblioth_gefunden_2026-12-20_10-00-00");
    exact.expect(RestoredOffLineText(
        QDir::toNativeSeparators(old.path("Biblioth.~ C")), false, QDir::toNativeSeparators(found),
        {"Biblioth.~ A vom 20.12.2026, 07:00:00", "Biblioth.~ B vom 20.12.2026, 08:00:00",
         "Biblioth.~04 vom 18.12.2026, 10:00:00", "Biblioth.~05 vom 19.12.2026, 10:00:00"}));
    ASSERT_TRUE(c.OpenStandardFileAtStart());
    EXPECT_EQ(Marker(QDir(found).filePath("Biblioth.~ B")), "Biblioth.~ B");
    EXPECT_FALSE(c.StandardFileUnreadable());
    EXPECT_FALSE(c.NoDataReadAtStart());
    EXPECT_EQ(r.g.Buchliste[0]->Titel, "Biblioth.~ C");
    EXPECT_EQ(Marker(old.path("Biblioth.~ C")), "Biblioth.~ C");
    EXPECT_EQ(ReadBytes(old.path("Biblioth_unlesbar.bd")), damaged);
}

TEST(FoundFiles, EveryStartWithoutAStandardFileOffersTheNewestCompleteFileWhereverItLies) {
    const QDateTime t(QDate(2026, 12, 20), QTime(10, 0));
    struct Case {
        const char *what;
        // name and seconds before t (to the microsecond), pairs; "2:" in the
        // second copy's folder
        QStringList files;
        QStringList expected;
    };
    const Case cases[] = {
        // A ".neu" set aside by an earlier "Nein", alone or newer than the backups.
        {"set-aside new file alone", {"Biblioth_gefunden.bd", "600"}, {"Biblioth_gefunden.bd"}},
        {"set-aside new file",
         {"Biblioth_gefunden.bd", "600", "Biblioth.~05", "86400"},
         {"Biblioth_gefunden.bd", "Biblioth.~05"}},
        // What the first save of an earlier run set aside. Copies in the
        // backup-copy folder that this installation did not write may be
        // another library's: not offered, however new.
        {"set-aside folder and a second copy not written here",
         {"Biblioth_gefunden_2026-12-19_10-00-00/Biblioth.~ C", "3600",
          "Biblioth_gefunden_2026-12-19_10-00-00/Biblioth.~05", "90000", "2:Biblioth.bd", "60",
          "2:Biblioth_gefunden.bd", "7200"},
         {"Biblioth_gefunden_2026-12-19_10-00-00/Biblioth.~ C",
          "Biblioth_gefunden_2026-12-19_10-00-00/Biblioth.~05"}},
        // Equal times (a file system with two-second times): the newer by its
        // place in the chains first.
        {"equal times",
         {"Biblioth.~04", "2", "Biblioth.~05", "2", "Biblioth.~ A", "2", "Biblioth.~ B", "2",
          "Biblioth.bd.neu", "2"},
         {"Biblioth.bd.neu", "Biblioth.~ B", "Biblioth.~ A", "Biblioth.~05", "Biblioth.~04"}},
        // Times within one millisecond, apart on the file system (a folder in
        // memory): the newer first, wherever it stands in the chains.
        {"times within one millisecond",
         {"Biblioth.~ B", "2", "Biblioth_von_PC-BUECHEREI_2026-12-20_09-59-58.bd", "1.9996"},
         {"Biblioth_von_PC-BUECHEREI_2026-12-20_09-59-58.bd", "Biblioth.~ B"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        QTemporaryDir dir, second;
        auto where = [&](QString name) {
            return name.startsWith("2:") ? second.filePath(name.mid(2)) : dir.filePath(name);
        };
        for (qsizetype i = 0; i < k.files.size(); i += 2) {
            const QString file = where(k.files[i]);
            QDir().mkpath(QFileInfo(file).path());
            const double before = k.files[i + 1].toDouble();
            const qint64 whole = qint64(std::ceil(before));
            WriteLibrary(file, k.files[i], t.addSecs(-whole));
            // (the fraction past the millisecond as the file system keeps it)
            const std::filesystem::path p(QFile::encodeName(file).toStdString());
            std::filesystem::last_write_time(
                p, std::filesystem::last_write_time(p) +
                       std::chrono::microseconds(std::llround((double(whole) - before) * 1e6)));
        }
        ProgramRun r(dir.path(), t, second.path());
        const DataFileFindings f = FindDataFileCandidates(r.g, r.ops);
        QStringList got;
        for (const DataFileCandidate &c : f.complete)
            got << c.path;
        QStringList want;
        for (const QString &e : k.expected)
            want << where(e);
        EXPECT_EQ(got, want);

        // "Ja" restores the newest under the standard name; it stays where it was.
        r.start(MsgButton::Yes);
        EXPECT_TRUE(r.opened);
        EXPECT_EQ(r.g.Buchliste[0]->Titel, k.expected[0]);
        if (k.expected[0] != "Biblioth.bd.neu") {
            EXPECT_EQ(Marker(where(k.expected[0])), k.expected[0]);
        }
    }
}

TEST(FoundFiles, AnUnreadableFolderOrALinkToNowhereIsSaidAndWhatIsThereOnceBackIsNotReplaced) {
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "link to nowhere" : "folder without rights");
        OldLibrary old;
        ASSERT_TRUE(QDir().mkpath(old.path("Netz")));
        WriteLibrary(old.path(link ? "Netz/Biblioth.bd" : "Biblioth.bd"), "Bibliothek",
                     old.now.addDays(-1));
        const QString target = old.path("Netz/Biblioth.bd");
        QString text;
        if (link) {
            ASSERT_TRUE(QFile::rename(old.path("Netz"), old.path("Netz weg")));
            ASSERT_TRUE(QFile::link(target, old.path("Biblioth.bd")));
            text = QStringLiteral("Die Standard-Buchdatei\r") + old.path("Biblioth.bd") +
                   QStringLiteral("\rverweist auf\r") + target +
                   QStringLiteral("\rund ist nicht erreichbar (zum Beispiel ein Netzlaufwerk, "
                                  "das nicht verbunden ist).\r\rDas Programm startet ohne Daten. "
                                  "Verbinden Sie das Laufwerk und starten Sie das Programm neu.");
        } else {
            text = QStringLiteral("Der Datenordner\r") + QDir::toNativeSeparators(old.dir.path()) +
                   QStringLiteral("\rkann nicht gelesen werden (es fehlen die Zugriffsrechte)."
                                  "\r\rDas Programm startet ohne Daten. Lassen Sie die Rechte "
                                  "prüfen und starten Sie das Programm neu.");
        }
        ProgramRun r(old.dir.path(), old.now);
        FakePrompts exact;
        DataFileController c{r.g, exact, r.settings, r.host, &r.ops};
        exact.expectFull({text, MsgButton::Ok, QStringLiteral("Standard-Buchdatei nicht gefunden"),
                          MsgButtons::Ok, std::nullopt});
        {
#ifndef Q_OS_WIN
            if (!link) {
                ASSERT_EQ(::chmod(QFile::encodeName(old.dir.path()).constData(), 0), 0);
            }
            std::optional<AsOtherUser> other;
            if (!link)
                other.emplace();
#endif
            EXPECT_FALSE(c.OpenStandardFileAtStart());
            EXPECT_TRUE(c.NoDataReadAtStart());
            if (!link) {
                r.w.addSet("AB000001", 1, "leer");
                exact.expect(QStringLiteral("Der Datenordner\r") +
                             QDir::toNativeSeparators(old.dir.path()) +
                             QStringLiteral("\rkann nicht gelesen werden (es fehlen die "
                                            "Zugriffsrechte). Es wurde nichts gespeichert."));
                EXPECT_FALSE(c.SaveWithBackups());
            }
        }
#ifndef Q_OS_WIN
        ::chmod(QFile::encodeName(old.dir.path()).constData(), 0700);
#endif
        if (link) {
            ASSERT_TRUE(QFile::rename(old.path("Netz weg"), old.path("Netz")));
        }
        // Back with its library: this run never replaces it.
        if (r.g.Buchliste.Count() == 0)
            r.w.addSet("AB000001", 1, "leer");
        exact.expect(QStringLiteral("Die Standard-Buchdatei\r") + r.g.StandardFilePath() +
                     QStringLiteral("\rist wieder erreichbar, ihre Daten sind aber nicht "
                                    "geladen. Damit sie nicht ersetzt wird, wird nichts "
                                    "gespeichert.\r\rBitte starten Sie das Programm neu."));
        EXPECT_FALSE(c.SaveWithBackups());
        EXPECT_TRUE(r.g.Modified);
        EXPECT_EQ(Marker(r.g.StandardFilePath()), "Bibliothek");
        old.expectAllKept();
    }
}

TEST(FoundFiles, WhatCannotBeSetAsideYetIsSetAsideLaterAndNothingIsWrittenOverMeanwhile) {
    OldLibrary old(true);
    // The backup-copy medium is not there at the first save.
    const QString medium = old.secondPath() + QStringLiteral("/Stick");
    ASSERT_TRUE(QDir().mkpath(medium));
    ASSERT_TRUE(QFile::rename(old.second.filePath("Biblioth.bd"), medium + "/Biblioth.bd"));
    ASSERT_TRUE(QDir().rename(medium, medium + " ab"));
    ProgramRun r(old.dir.path(), old.now, medium);
    r.start(MsgButton::No);

    // A backup that cannot be moved: nothing is saved, and the save says why.
    r.ops.fault = FaultyFileOps::Fault::Rename;
    r.ops.onlyPathPart = QStringLiteral("Biblioth.~05");
    r.w.addSet("NE000001", 1, "neu");
    EXPECT_FALSE(r.c.SaveWithBackups());
    EXPECT_TRUE(r.g.Modified);
    EXPECT_FALSE(QFile::exists(r.g.StandardFilePath()));
    ASSERT_FALSE(r.prompts.shown.empty());
    EXPECT_EQ(r.prompts.shown.back().text,
              QStringLiteral("Die Dateien der bisherigen Buchdatei konnten nicht beiseitegelegt "
                             "werden (") +
                  QDir::toNativeSeparators(old.path("Biblioth.~05")) +
                  QStringLiteral("). Es wurde nichts gespeichert."));

    // The next save moves the rest; the medium's copy is set aside once it is back.
    r.ops.fault = FaultyFileOps::Fault::None;
    r.prompts.shown.clear();
    r.save("neu 1"); // the second copy cannot be written: it says so
    EXPECT_EQ(r.prompts.count(kAsideCaption), 1);
    ASSERT_TRUE(QDir().rename(medium + " ab", medium));
    r.save("neu 2");
    r.save("neu 3");
    EXPECT_EQ(r.prompts.count(kAsideCaption), 2);
    EXPECT_EQ(Marker(medium + "/Biblioth_gefunden.bd"), "Zweitkopie");
    EXPECT_EQ(Marker(medium + "/Biblioth.bd"), "neu 3");
    old.expectAllKept();
}

namespace {
const QByteArray kDamaged = QByteArray::fromHex("0c0005000000414243");

// Every file below the data folder, by content, holds `content`.
bool KeptBelow(const QString &folder, const QByteArray &content) {
    return ContentsBelow(folder).contains(content);
}
} // namespace

// A new file beside an unreadable standard file is the newest the library
// has: declining it, then agreeing to replace the unreadable file, two saves.
TEST(FoundFiles, ANewFileBesideAnUnreadableOneSurvivesItsReplacement) {
    QTemporaryDir dir;
    const QDateTime now(QDate(2026, 12, 20), QTime(10, 0));
    ASSERT_TRUE(WriteBytes(dir.filePath("Biblioth.bd"), kDamaged));
    WriteLibrary(dir.filePath("Biblioth.bd.neu"), "neu", now.addSecs(-600));
    WriteLibrary(dir.filePath("Biblioth.~05"), "aelter", now.addDays(-1));
    const QByteArray neu = ReadBytes(dir.filePath("Biblioth.bd.neu"));
    ProgramRun r(dir.path(), now);
    r.start(MsgButton::No);
    ASSERT_EQ(r.prompts.count(UnreadableStandardFileCaption()), 1);
    EXPECT_TRUE(r.prompts.shown[0].text.contains("Soll die neueste, Biblioth.bd.neu"));
    EXPECT_TRUE(r.prompts.shown[0].text.endsWith(
        "die gefundenen Dateien bleiben erhalten (Biblioth.bd.neu unter dem Namen "
        "Biblioth_gefunden.bd)."));
    EXPECT_EQ(ReadBytes(dir.filePath("Biblioth_gefunden.bd")), neu); // aside at once, as said
    r.prompts.answer = MsgButton::Yes; // "Soll sie jetzt ... ersetzt werden?"
    r.save("eins");
    r.save("zwei");
    EXPECT_EQ(Marker(r.g.StandardFilePath()), "zwei");
    EXPECT_TRUE(KeptBelow(dir.path(), neu));
    EXPECT_TRUE(KeptBelow(dir.path(), kDamaged));
}

// The data folder is out of reach at start, or may not be read; it comes
// back with a backup and the new file of a cut-off save, but without the
// data file. The first save keeps both.
TEST(FoundFiles, AFolderBackWithANewFileKeepsItAtTheFirstSave) {
    for (const bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable ? "folder without rights at start" : "folder missing at start");
        QTemporaryDir top;
        const QString folder = top.filePath("Netz");
        const QDateTime now(QDate(2026, 12, 20), QTime(10, 0));
        ProgramRun r(folder, now);
        if (unreadable) {
            ASSERT_TRUE(QDir().mkpath(folder));
#ifndef Q_OS_WIN
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0), 0);
            AsOtherUser other;
#endif
            r.start(MsgButton::No);
        } else {
            r.start(MsgButton::No);
        }
#ifndef Q_OS_WIN
        ::chmod(QFile::encodeName(top.path()).constData(), 0700);
        if (unreadable)
            ::chmod(QFile::encodeName(folder).constData(), 0700);
#endif
        EXPECT_FALSE(r.opened);
        ASSERT_EQ(r.prompts.count(MissingStandardFileCaption()), 1);
        ASSERT_TRUE(QDir().mkpath(folder));
        WriteLibrary(folder + "/Biblioth.~ A", "backup", now.addSecs(-3600));
        WriteLibrary(folder + "/Biblioth.bd.neu", "neu", now.addSecs(-600));
        const QByteArray neu = ReadBytes(folder + "/Biblioth.bd.neu");
        const QByteArray backup = ReadBytes(folder + "/Biblioth.~ A");
        r.save("eigen");
        EXPECT_EQ(Marker(folder + "/Biblioth.bd"), "eigen");
        EXPECT_TRUE(QFile::exists(folder + "/~$Biblioth.bd")); // marked from now on
        EXPECT_EQ(ReadBytes(folder + "/Biblioth_gefunden.bd"), neu);
        EXPECT_TRUE(KeptBelow(folder, backup));
        ASSERT_EQ(r.prompts.count(kAsideCaption), 1);
        EXPECT_EQ(r.prompts.shown.back().text,
                  FoundFilesAsideText(
                      QDir::toNativeSeparators(folder + "/Biblioth_gefunden_2026-12-20_10-01-00"),
                      QString(), QDir::toNativeSeparators(folder + "/Biblioth_gefunden.bd")));
        r.save("weiter");
        EXPECT_EQ(ReadBytes(folder + "/Biblioth_gefunden.bd"), neu);
        EXPECT_TRUE(KeptBelow(folder, backup));
    }
}

// The restore put the file in place, but the folder could not be flushed
// afterwards: the library in place is opened, and the user is told so.
TEST(FoundFiles, ARestoreWhoseFolderFlushFailsOpensWhatIsInPlace) {
    for (const char *candidate : {"Biblioth.bd.neu", "Biblioth.~05"}) {
        SCOPED_TRACE(candidate);
        QTemporaryDir dir;
        const QDateTime now(QDate(2026, 12, 20), QTime(10, 0));
        WriteLibrary(dir.filePath(candidate), "gerettet", now.addSecs(-600));
        const QByteArray restored = ReadBytes(dir.filePath(candidate));
        ProgramRun r(dir.path(), now);
        r.ops.fault = FaultyFileOps::Fault::SyncFolder;
        r.start(MsgButton::Yes);
        r.ops.fault = FaultyFileOps::Fault::None;
        ASSERT_TRUE(r.opened);
        EXPECT_FALSE(r.c.NoDataReadAtStart());
        EXPECT_EQ(r.g.Buchliste[0]->Titel, "gerettet");
        ASSERT_EQ(r.prompts.shown.size(), 2u);
        EXPECT_EQ(r.prompts.shown[1].text,
                  QStringLiteral("Die Datei ") + dir.filePath(candidate) +
                      QStringLiteral(" wurde als Standard-Buchdatei ") +
                      dir.filePath("Biblioth.bd") +
                      QStringLiteral(" wiederhergestellt und geöffnet. Der Datenordner konnte "
                                     "dabei nicht auf den Datenträger geschrieben werden; das "
                                     "geschieht beim nächsten Speichern."));
        for (int i = 1; i <= 4; ++i)
            r.save(QStringLiteral("weiter %1").arg(i));
        EXPECT_EQ(Marker(dir.filePath("Biblioth.bd")), "weiter 4");
        EXPECT_EQ(r.prompts.count(kAsideCaption), 0);
        if (QString::fromLatin1(candidate) != "Biblioth.bd.neu") {
            EXPECT_EQ(ReadBytes(dir.filePath(candidate)), restored);
        }
    }
}

#ifndef Q_OS_WIN
// The backup-copy folder is the data folder through a symbolic link: the
// unreadable standard file is no second copy, also when the first write of
// the run is a booking's temporary file; the save still asks.
TEST(FoundFiles, ABackupFolderThatIsTheDataFolderByAnotherNameHasNoSecondCopy) {
    QTemporaryDir dir, other;
    const QDateTime now(QDate(2026, 12, 20), QTime(10, 0));
    ASSERT_TRUE(WriteBytes(dir.filePath("Biblioth.bd"), kDamaged));
    const QString alias = other.filePath("Sicherung");
    ASSERT_TRUE(QFile::link(dir.path(), alias));
    ProgramRun r(dir.path(), now, alias);
    r.start(MsgButton::No);
    ASSERT_TRUE(r.c.StandardFileUnreadable());
    r.w.addSet("AB000001", 1, "gebucht");
    ASSERT_EQ(r.c.SaveTempFile(*r.g.Buchliste[0]), DataFileController::TempWrite::Written);
    EXPECT_EQ(ReadBytes(dir.filePath("Biblioth.bd")), kDamaged);
    EXPECT_FALSE(QFile::exists(dir.filePath("Biblioth_gefunden.bd")));

    const int asked = r.prompts.count(QStringLiteral("Standard-Buchdatei nicht lesbar"));
    r.prompts.answer = MsgButton::No;
    r.g.Modified = true;
    EXPECT_FALSE(r.c.SaveWithBackups());
    EXPECT_EQ(r.prompts.count(QStringLiteral("Standard-Buchdatei nicht lesbar")), asked + 1);
    EXPECT_EQ(ReadBytes(dir.filePath("Biblioth.bd")), kDamaged);
    r.prompts.answer = MsgButton::Yes;
    r.save("neu");
    EXPECT_EQ(ReadBytes(dir.filePath("Biblioth_unlesbar.bd")), kDamaged);
    EXPECT_EQ(Marker(dir.filePath("Biblioth.bd")), "neu");
    EXPECT_EQ(QDir(dir.path()).entryList({"Biblioth*.bd"}, QDir::Files),
              (QStringList{"Biblioth.bd", "Biblioth_unlesbar.bd"}));
}

// A standard file that is a link to nowhere: a save fails without moving
// anything, and once the share is back its library opens with its backups.
TEST(FoundFiles, ALinkToNowhereMovesNothingUntilItsLibraryIsBack) {
    OldLibrary old;
    const QString share = old.path("Netz");
    ASSERT_TRUE(QDir().mkpath(share));
    WriteLibrary(share + "/Biblioth.bd", "Bibliothek", old.now.addSecs(-600));
    ASSERT_TRUE(QFile::rename(share, share + " weg"));
    ASSERT_TRUE(QFile::link(share + "/Biblioth.bd", old.path("Biblioth.bd")));
    const QStringList before = QDir(old.dir.path()).entryList(QDir::Files | QDir::System);
    {
        ProgramRun r(old.dir.path(), old.now);
        r.start(MsgButton::No);
        EXPECT_TRUE(r.c.NoDataReadAtStart());
        r.w.addSet("AB000001", 1, "leer");
        r.g.Modified = true;
        r.prompts.shown.clear();
        EXPECT_FALSE(r.c.SaveWithBackups());
        r.w.addSet("AB000001", 1, "gebucht"); // a booking writes nothing either
        EXPECT_EQ(r.c.SaveTempFile(*r.g.Buchliste[0]), DataFileController::TempWrite::Refused);
        ASSERT_EQ(r.prompts.shown.size(), 2u);
        EXPECT_EQ(r.prompts.shown[0].text,
                  QStringLiteral("Die Standard-Buchdatei\r") + old.path("Biblioth.bd") +
                      QStringLiteral("\rverweist auf\r") + share +
                      QStringLiteral("/Biblioth.bd\rund ist nicht erreichbar. Es wurde nichts "
                                     "gespeichert."));
        EXPECT_EQ(r.prompts.count(kAsideCaption), 0);
        EXPECT_EQ(QDir(old.dir.path()).entryList(QDir::Files | QDir::System), before);
        EXPECT_TRUE(QDir(old.dir.path()).entryList({"Biblioth_gefunden_*"}, QDir::Dirs).isEmpty());
    }
    ASSERT_TRUE(QFile::rename(share + " weg", share));
    ProgramRun r(old.dir.path(), old.now.addSecs(600));
    r.start(MsgButton::No);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.g.Buchliste[0]->Titel, "Bibliothek");
    r.save("weiter");
    EXPECT_EQ(Marker(share + "/Biblioth.bd"), "weiter");
    EXPECT_TRUE(QFile::exists(old.path("Biblioth.~05"))); // its chain, still its own
}
#endif

// Smaller paths of the set-aside: a folder flush that failed is done and
// said by the next save; making another file the standard file after this
// run's first save keeps this run's library as a backup.
TEST(FoundFiles, ASetAsideRetriedAfterAFailedFlushFlushesAndSaysWhere) {
    OldLibrary old;
    ProgramRun r(old.dir.path(), old.now);
    r.start(MsgButton::No);
    r.ops.fault = FaultyFileOps::Fault::SyncFolder;
    r.ops.onlyPathPart = QStringLiteral("Biblioth_gefunden_");
    r.ops.failAt = 2; // the found folder, after the files were moved into it
    r.w.addSet("NE000001", 1, "neu");
    r.g.Modified = true;
    EXPECT_FALSE(r.c.SaveWithBackups());
    const QString folder = old.path("Biblioth_gefunden_2026-12-20_10-00-00");
    EXPECT_EQ(r.prompts.shown.back().text,
              QStringLiteral("Die Dateien der bisherigen Buchdatei konnten nicht beiseitegelegt "
                             "werden (") +
                  QDir::toNativeSeparators(folder) +
                  QStringLiteral("). Es wurde nichts gespeichert."));
    EXPECT_FALSE(QFile::exists(r.g.StandardFilePath()));
    r.ops.log.clear();
    r.save("neu");
    EXPECT_TRUE(r.ops.log.contains(QStringLiteral("sync ") + folder));
    ASSERT_EQ(r.prompts.count(kAsideCaption), 1);
    EXPECT_EQ(r.prompts.shown.back().text,
              FoundFilesAsideText(QDir::toNativeSeparators(folder), QString()));
    old.expectAllKept();

    // Another file made the standard file now: this run's own library joins
    // the backups, as the question says.
    WriteLibrary(old.path("anders.bd"), "anders", old.now.addDays(-3));
    r.prompts.fileAnswers.push_back(old.path("anders.bd"));
    ASSERT_TRUE(r.c.MIOpenClick(OpenSender::MIOpen));
    r.host.frage1Answer = Frage1Result::Ok;
    ASSERT_TRUE(r.c.EnsureStandardFile());
    EXPECT_EQ(Marker(r.g.StandardFilePath()), "anders");
    EXPECT_FALSE(QFile::exists(old.path("Biblioth_gefunden.bd")));
    EXPECT_EQ(Marker(old.path("Biblioth.~ B")), "neu"); // the newest lettered backup
}

// A new library made in the options under the name of an earlier one whose
// backups still lie in its folder: they are set aside before its first save,
// and the message says they were found by the new library, not at start.
TEST(FoundFiles, ANewLibraryUnderAnEarlierOnesNameSaysWhenItFoundItsFiles) {
    const QDateTime now(QDate(2026, 12, 14), QTime(8, 0));
    QTemporaryDir data, other;
    WriteLibrary(data.filePath("Biblioth.bd"), "heute", now.addDays(-1));
    WriteLibrary(other.filePath("Neu.~01"), "früher", now.addDays(-30));
    ProgramRun r(data.path(), now);
    r.start(MsgButton::No);
    ASSERT_TRUE(r.opened);
    ASSERT_EQ(r.c.MakeNewLibrary(other.filePath("Neu.bd")), DataFileController::NewLibrary::Made);
    const QStringList found = QDir(other.path()).entryList({"Neu_gefunden_*"}, QDir::Dirs);
    ASSERT_EQ(found.size(), 1);
    ASSERT_EQ(r.prompts.shown.size(), 1u);
    EXPECT_EQ(r.prompts.shown[0].text,
              FoundFilesAsideText(QDir::toNativeSeparators(other.filePath(found[0])), QString(),
                                  QString(), FoundWhen::NewLibrary));
    EXPECT_TRUE(r.prompts.shown[0].text.startsWith(
        "Vor dem ersten Speichern der neuen Buchdatei wurden die Dateien einer früheren "
        "Buchdatei dieses Namens, die in ihrem Ordner lagen, beiseitegelegt;"));
    r.c.ReleaseLibrary();
}
