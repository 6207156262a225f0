#pragma once
// Shared fixtures: a fresh program state on a fixed clock, and small builders.

#include "platform/Clock.h"
#include "records/Globals.h"

#include <QTemporaryDir>

#include <memory>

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

// Days since 30.12.1899 of a calendar date.
TDateTime Day(int y, int m, int d);
