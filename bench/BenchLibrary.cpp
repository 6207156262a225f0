/*
 * Shared setup for the benchmark programs: a main window wired to services that ask nothing, a
 * runner that starts an offscreen Qt application around Google Benchmark, a generator of a
 * synthetic school, and a feeder that types text into a desk as a scanner does. BuildSchool adds
 * all borrowers before the book sets, sorts each set's copies and then the set list, so callers
 * receive sorted data. ScanAtDesk drives DeskLogic one character at a time and edits the focused
 * field itself only when neither key handler took the character.
 */
#include "bench/BenchLibrary.h"

#include "app/UMain.h"
#include "lending/DeskLogic.h"

#include <QApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

BenchWindow::BenchWindow(TGlobals &g) {
    MainServices s;
    s.g = &g;
    s.prompts = &prompts;
    s.settings = &settings;
    s.sound = &sound;
    s.help = &help;
    s.printers = &printers;
    main = std::make_unique<TFMain>(s);
    main->resize(798, 572);
}

BenchWindow::~BenchWindow() = default;

int RunGuiBenchmarks(int argc, char **argv) {
    // Must be set before QApplication is constructed, because the platform plugin is chosen then;
    // offscreen lets widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

std::unique_ptr<TGlobals> BuildSchool(const Clock *clock, int borrowers, int sets,
                                      int copiesPerSet) {
    auto g = std::make_unique<TGlobals>(clock, QStringLiteral("/tmp"));
    g->ShortSignatureMode = false;
    g->SetNummernFormate();
    static const char *klassen[] = {"5a", "5b", "6a", "7c", "8b", "9a", "10", "E1", "QI", "13"};
    for (int i = 0; i < borrowers; ++i) {
        // Surnames are scrambled against the index by (i * 7919) % borrowers; with 100 borrowers,
        // i = 1 gets "Nachname19". Borrower numbers run from 1 to borrowers.
        auto s = std::make_unique<TSchueler>(QStringLiteral("Vorname%1").arg(i), QString(),
                                             QStringLiteral("Nachname%1").arg((i * 7919) % borrowers),
                                             QString::fromLatin1(klassen[i % 10]), quint16(i + 1));
        g->Schuelerliste.Add(std::move(s));
    }
    const TDateTime day = g->Heute() - 30;
    for (int b = 0; b < sets; ++b) {
        // Two letters from b followed by b + 1 in six digits: b = 0 gives "AA000001", b = 27 gives
        // "BB000028".
        const QString sig = QString(QChar(u'A' + (b / 26) % 26)) + QChar(u'A' + b % 26) +
                            QStringLiteral("%1").arg(b + 1, 6, 10, QLatin1Char('0'));
        auto set = std::make_unique<TBuchSatz>(QStringLiteral("Titel %1").arg(b), QStringLiteral("Autor"),
                                               QStringLiteral("Verlag"), sig, QStringLiteral("9,90"), QString());
        for (int c = 1; c <= copiesPerSet; ++c) {
            // Every third copy (c = 3, 6, 9, ...) is lent, on a date 30 days back, to a borrower
            // in 1..borrowers; for example b = 0, c = 3 with 100 borrowers gives 1 + 93 = 94.
            // Copies in stock get borrower 0 and no date.
            const bool lent = (c % 3) == 0;
            const int who = lent ? 1 + ((b * copiesPerSet + c) * 31) % borrowers : 0;
            set->AddExemplar(std::make_unique<TExemplar>(c, who, QString(), lent ? day : 0, 0,
                                                         lent ? 1 : 0, !lent, nullptr));
        }
        set->Exemplare.SortExemplare();
        g->Buchliste.Add(std::move(set));
    }
    g->SortBuchliste();
    return g;
}

void ScanAtDesk(DeskLogic &d, const QString &text) {
    for (QChar c : text) {
        const DeskField f = d.model.focus;
        // A carriage return becomes Key_Return; any other character is passed as its code.
        int key = c == u'\r' ? int(Qt::Key_Return) : int(c.unicode());
        if (d.KeyDown(f, key, false))
            continue;
        QChar ch = c;
        // KeyPress may change ch; a carriage return is never inserted, even when no handler took
        // it.
        if (d.KeyPress(f, ch) || ch == u'\r')
            continue;
        // Any focus other than the first three fields falls through to ESuchNumm.
        DeskEdit &e = f == DeskField::EdSig       ? d.model.EdSig
                      : f == DeskField::EdNum     ? d.model.EdNum
                      : f == DeskField::EdKomment ? d.model.EdKomment
                                                  : d.model.ESuchNumm;
        QString t = e.text;
        int pos = e.caret();
        if (e.selLength > 0)
            t.remove(e.selStart, e.selLength);
        t.insert(pos, ch);
        d.TextEdited(f, t, pos + 1);
    }
}
