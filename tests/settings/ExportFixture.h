#pragma once
// A small school whose texts hold everything an export can trip over: quotes,
// backslashes, percent signs, tabs, line breaks, umlauts, the euro sign and
// German quotation marks, a 60-character and an empty title.

#include "records/Globals.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

inline void BuildExportFixture(TestWorld &w, int copiesInBigSet = 700) {
    TGlobals &g = *w.g;
    auto *a = w.addSchueler(1, QStringLiteral("Zoë \"Zo\" O'Neil"), QStringLiteral("Müller\\Meier"),
                            QStringLiteral("7a"));
    a->Bemerkung = QStringLiteral("Zeile 1\r\nZeile 2 mit 50 % und a_b");
    a->SchuelerID = 123456;
    auto *b = w.addSchueler(2, QStringLiteral("Jörg\tTab"), QStringLiteral("Goethe"), QStringLiteral("Le"));
    b->Zusatz = QStringLiteral("von");
    b->Bemerkung = QStringLiteral("„Zitat“ kostet 5 €, Straße");
    w.addSchueler(3, QStringLiteral(""), QStringLiteral("Ohnevorname"), QStringLiteral(""));

    TBuchSatz *big = w.addSet(QStringLiteral("MA000001"), copiesInBigSet,
                              QStringLiteral("Mathematik für die Oberstufe – Band 1 „Analysis“ ‚neu‘"));
    big->Titel = QStringLiteral("Übungsbuch ") + QString(49, QLatin1Char('x')); // 60 characters
    big->Autor = QStringLiteral("O'Brien \\ Co");
    big->Verlag = QStringLiteral("Verlag \"Süd\"");
    big->Preis = QStringLiteral("12,50 €");
    big->Bemerkung = QStringLiteral("zwei\r\nZeilen");
    TBuchSatz *empty = w.addSet(QStringLiteral("DE000002"), 3, QString());
    empty->Titel.clear();

    // Lent, returned, withdrawn, lost (lent to a number nobody has) and never lent.
    TExemplar *e1 = big->FindExemplar(1);
    e1->Ausleihen(1, Day(2026, 9, 1));
    e1->Kommentar = QStringLiteral("Ecke \"geknickt\"\r\nund Fleck");
    TExemplar *e2 = big->FindExemplar(2);
    e2->Ausleihen(2, Day(2026, 8, 20));
    e2->Zurueckgeben(Day(2026, 11, 2));
    TExemplar *e3 = big->FindExemplar(3);
    e3->Schueler = -1;
    e3->Zurueck = false;
    e3->AnzahlAusleihen = -1;
    TExemplar *e4 = big->FindExemplar(4);
    e4->Ausleihen(77, Day(2025, 9, 1));
    TExemplar *d1 = empty->FindExemplar(1);
    d1->Ausleihen(3, Day(2026, 10, 5));
    (void)g;
}

// Runs a program and returns its standard output; fails the test on any error.
inline QByteArray RunTool(const QString &program, const QStringList &args, const QByteArray &input = {},
                          int timeoutMs = 60000) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString() << " (is it installed?)";
        return {};
    }
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}
