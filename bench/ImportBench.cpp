/*
 * Times the import of a school office list into the bench school. SchoolFile builds a 2,000-row
 * semicolon list, and BM_ImportSchool loads it into an ImportModel, maps its four columns and
 * merges it with RunImportOk into a freshly built school. The run reports the new and assigned
 * counts and how often the duplicate chooser was asked. BM_ReadImportFile times loading alone.
 * Building and destroying the school happen with the timer paused, so only the import itself is
 * measured.
 */
#include "bench/BenchLibrary.h"
#include "settings/ImportLogic.h"

#include <benchmark/benchmark.h>

namespace {

// Declines every duplicate choice by returning false and counts the calls, which end up in the
// "dialoge" counter.
class CountingChooser : public DublettenChooser {
public:
    bool Choose(DublettenWahlLogic &) override {
        ++count;
        return false;
    }
    int count = 0;
};

const char *const kKlassen[] = {"5a", "5b", "6a", "7c", "8b", "9a", "10", "E1", "QI", "13"};

// The school office's list for a school built by BuildSchool: 500 students known
// by their ID (with a new class), 1,000 known by name only, 500 new ones.
QByteArray SchoolFile() {
    QByteArray out = "Nachname;Vorname;Klasse;Schueler-ID\r\n";
    for (int i = 0; i < 2000; ++i) {
        QString vor, nach, klasse, id;
        if (i < 500) {
            vor = QStringLiteral("Vorname%1").arg(i);
            // Multiplying by 7919 and taking the remainder mod 2000 spreads the last names, e.g. i
            // = 1 gives Nachname1919 and i = 2 gives Nachname1838.
            nach = QStringLiteral("Nachname%1").arg((i * 7919) % 2000);
            // The index is shifted by one against the middle rows, so row 0 gets "5b" rather than
            // "5a".
            klasse = QString::fromLatin1(kKlassen[(i + 1) % 10]);
            id = QString::number(100000 + i);
        } else if (i < 1500) {
            vor = QStringLiteral("Vorname%1").arg(i);
            nach = QStringLiteral("Nachname%1").arg((i * 7919) % 2000);
            klasse = QString::fromLatin1(kKlassen[i % 10]);
        } else {
            // The umlauts make sure the list exercises the UTF-8 encoding done by toUtf8 below.
            vor = QStringLiteral("Jörg%1").arg(i);
            nach = QStringLiteral("Müller-Neu%1").arg(i);
            klasse = QStringLiteral("5c");
            // These IDs run from 201500 to 201999 and so never meet the 100000-based IDs of the
            // first 500 rows.
            id = QString::number(200000 + i);
        }
        // Middle rows have an empty id, so their lines end in a bare ';'.
        out += (nach + u';' + vor + u';' + klasse + u';' + id).toUtf8() + "\r\n";
    }
    return out;
}

} // namespace

// Reading, mapping, building and merging 2,000 rows into 2,000 borrowers.
static void BM_ImportSchool(benchmark::State &state) {
    FixedClock clock;
    const QByteArray file = SchoolFile();
    int neu = 0, zugeordnet = 0, dialoge = 0;
    for (auto _ : state) {
        // Each iteration needs a fresh school because the import changes it.
        state.PauseTiming();
        auto g = BuildSchool(&clock);
        g->MinSch = 50;
        // Gives the first 500 borrowers the IDs 100000 to 100499, matching the first 500 rows of
        // the file.
        for (int i = 0; i < 500; ++i)
            g->Schuelerliste[i]->SchuelerID = 100000 + i;
        BenchPrompts prompts; // the run asks none
        CountingChooser chooser;
        MemorySettingsStore store;
        state.ResumeTiming();

        ImportModel model;
        model.Load(file);
        // The column indexes 0 to 3 follow the header's order.
        model.Assign(kFeldNachname, 0);
        model.Assign(kFeldVorname, 1);
        model.Assign(kFeldKlasse, 2);
        model.Assign(kFeldSchuelerID, 3);
        ImportErgebnis erg;
        RunImportOk(model, *g, prompts, chooser, store, QStringLiteral("01"), &erg);
        // Only the last iteration's figures are kept for the counters.
        neu = erg.neu;
        zugeordnet = erg.zugeordnet;
        dialoge = chooser.count;
        benchmark::DoNotOptimize(g->Schuelerliste.Count());

        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.counters["neu"] = neu;
    state.counters["zugeordnet"] = zugeordnet;
    state.counters["dialoge"] = dialoge;
}
BENCHMARK(BM_ImportSchool)->Unit(benchmark::kMillisecond);

// Reading and decoding alone.
static void BM_ReadImportFile(benchmark::State &state) {
    const QByteArray file = SchoolFile();
    for (auto _ : state) {
        ImportModel model;
        model.Load(file);
        benchmark::DoNotOptimize(model.RowCount());
    }
}
BENCHMARK(BM_ReadImportFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
