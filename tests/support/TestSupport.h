#pragma once
// Shared fixtures: a fresh program state on a fixed clock, and small builders.

#include "platform/Clock.h"
#include "records/Globals.h"

#include <QTemporaryDir>

#include <memory>

#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#endif
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

struct TestWorld {
    FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 0))};
    QTemporaryDir dir;
    std::unique_ptr<TGlobals> g;

    explicit TestWorld(bool shortMode = false);
    QString path(const QString &name) const { return dir.filePath(name); }

    TBuchSatz *addSet(const QString &signatur, int copies, const QString &titel = QString());
    TSchueler *addSchueler(int nummer, const QString &vorname, const QString &nachname,
                           const QString &klasse);
};

// While it lives (and `on`), this program takes no file locks, as on a
// network share that passes none on: a library's marker is all there is.
struct NoFileLocks {
    bool on;
    explicit NoFileLocks(bool on = true) : on(on) {
        if (on)
            qputenv("LQT_NO_FILE_LOCKS", "1");
    }
    ~NoFileLocks() {
        if (on)
            qunsetenv("LQT_NO_FILE_LOCKS");
    }
    NoFileLocks(const NoFileLocks &) = delete;
    NoFileLocks &operator=(const NoFileLocks &) = delete;
};

// Days since 30.12.1899 of a calendar date.
TDateTime Day(int y, int m, int d);

#ifndef Q_OS_WIN
// Drops root's right to ignore file permissions in this thread while it
// lives, so that a permission check is real also when the tests run as root.
struct AsOtherUser {
    bool root = ::geteuid() == 0;
    AsOtherUser() {
#ifdef Q_OS_LINUX
        if (root)
            ::setfsuid(65534);
#endif
    }
    ~AsOtherUser() {
#ifdef Q_OS_LINUX
        if (root)
            ::setfsuid(0);
#endif
    }
    AsOtherUser(const AsOtherUser &) = delete;
    AsOtherUser &operator=(const AsOtherUser &) = delete;
};
#endif
