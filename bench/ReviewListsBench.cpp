// The review lists of the "Extras" page on a school of 2,000 borrowers, 600
// book sets and 60,000 copies: long-term loans, multiple loans, sets lent up
// to a percentage, and the persons without loans printed to a PDF file.

#include "bench/BenchLibrary.h"
#include "platform/Services.h"
#include "reports/PrintDevice.h"
#include "reports/QtPrintTarget.h"
#include "reports/ReviewLists.h"
#include "reports/UDruckenSonder.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
struct School {
    FixedClock clock;
    std::unique_ptr<TGlobals> g = BuildSchool(&clock);
    QList<int> personen;
    School() {
        for (const auto &s : g->Schuelerliste)
            personen.append(s->Nummer);
        // Every tenth set has a borrower holding three copies of it.
        int set = 0;
        for (const auto &b : g->Buchliste) {
            if (set++ % 10 == 0)
                for (int c = 1; c <= 3; ++c)
                    if (TExemplar *e = b->FindExemplar(c); e && e->Zurueck)
                        e->Ausleihen(1 + set % 2000, g->Heute() - 400);
            b->Exemplare.SortExemplare();
        }
        // A hundred borrowers give their books back: the list without loans has rows.
        for (const auto &b : g->Buchliste)
            for (const auto &e : b->Exemplare)
                if (e->IsAusgeliehen() && e->Schueler <= 100)
                    e->Zurueckgeben(g->Heute());
    }
};

// Every PDF goes to the same file.
class PdfPrompts : public BenchPrompts {
public:
    explicit PdfPrompts(QString file) : file(std::move(file)) {}
    std::optional<QString> saveFile(const FileRequest &) override { return file; }
    QString file;
};
} // namespace

static void BM_Langzeitausleihe(benchmark::State &state) {
    School s;
    const int k = int(state.range(0));
    qsizetype rows = 0;
    for (auto _ : state)
        rows = FillLangzeitAusleihe(*s.g, s.personen, false, k).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_Langzeitausleihe)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

static void BM_Mehrfachausleihe(benchmark::State &state) {
    School s;
    qsizetype rows = 0;
    for (auto _ : state)
        rows = FillMehrfachAusleihe(*s.g, state.range(0) != 0).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_Mehrfachausleihe)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_AusleiheBisProzent(benchmark::State &state) {
    School s;
    qsizetype rows = 0;
    for (auto _ : state)
        rows = FillAusleiheBisProzent(*s.g, int(state.range(0))).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AusleiheBisProzent)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

static void BM_OhneAusleiheSortedByName(benchmark::State &state) {
    School s;
    for (auto _ : state) {
        QList<PruefRow> rows = FillOhneAusleihe(*s.g, s.personen, false);
        SortPruefListe(*s.g, 0, rows, 1);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_OhneAusleiheSortedByName)->Unit(benchmark::kMillisecond);

static void BM_OhneAusleiheToPdf(benchmark::State &state) {
    School s;
    QTemporaryDir dir;
    PdfPrompts prompts(dir.filePath(QStringLiteral("ohne.pdf")));
    FixedPrinters none;
    QtPrintTarget target(none, prompts);
    PrintDevice dev(*s.g);
    ReportEnv env{*s.g, dev, target, prompts, QString()};
    const QList<PruefRow> rows = FillOhneAusleihe(*s.g, s.personen, false);
    for (auto _ : state) {
        if (!DruckerBereit(env))
            state.SkipWithError("no PDF printer");
        PrintKategorieListe(env, 0, 0, rows, QString());
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_OhneAusleiheToPdf)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return RunGuiBenchmarks(argc, argv); }
