#pragma once
// A school on a printer whose pixels are 1/100 cm (254 dpi, no unprintable
// edges): x in cm maps to 200 + 100·x pixels, y to 150 + 100·y with the
// start margins (left 2.0, top 1.5). Printable area 17.5 × 26.2 cm.

#include "platform/gui/Canvas.h"
#include "reports/PrintDevice.h"
#include "reports/PrintTargetRecording.h"
#include "reports/UDruckenAusleihe.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/TestSupport.h"

inline DeviceCaps CentimetrePrinter() {
    DeviceCaps c;
    c.dpiX = c.dpiY = 254;
    c.physWidth = c.horzRes = 2100;
    c.physHeight = c.vertRes = 2970;
    return c;
}

struct ReportWorld {
    TestWorld w;
    PrintDevice dev{*w.g};
    RecordingPrintTarget target{CentimetrePrinter()};
    FakePrompts prompts;
    ReportEnv env{*w.g, dev, target, prompts, QStringLiteral("Testschule")};

    explicit ReportWorld(bool shortMode = false) : w(shortMode) { dev.ReadPrinterMetrics(target); }

    // Lends copies first..last of a set (created when missing) to a borrower.
    void lend(const QString &sig, int first, int last, int schueler, TDateTime datum) {
        TBuchSatz *b = w.g->Buchliste.FindBySignatur(sig);
        if (!b)
            b = w.addSet(sig, 0);
        for (int i = first; i <= last; ++i) {
            TExemplar *e = b->FindExemplar(i);
            if (!e)
                e = b->AddExemplar(
                    std::make_unique<TExemplar>(i, 0, QString(), 0, 0, 0, true, nullptr));
            b->Exemplare.SortExemplare();
            e->Ausleihen(schueler, datum);
            if (datum == 0)
                e->Ausleihdatum = 0;
        }
    }

    RecordingCanvas &canvas(size_t job = 0) { return *target.jobs.at(job).canvas; }
};

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

// Text calls as "page:x:y:text" for compact comparisons.
inline QStringList TextLines(const RecordingCanvas &c) {
    QStringList r;
    for (const RecordingCanvas::Call *k : c.texts())
        r.append(QString::number(k->page) + u':' + QString::number(k->x()) + u':' +
                 QString::number(k->y()) + u':' + k->text);
    return r;
}
