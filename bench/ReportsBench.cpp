// The stock reports and the reports page's heaviest preview for a school of
// 2,000 borrowers, 600 book sets and 60,000 copies: every inventory list to
// PDF, a two-column list of all persons to PDF, the book list with counts to
// PDF, and the "alle Klassen" preview.

#include "bench/BenchLibrary.h"
#include "platform/Services.h"
#include "reports/QtPrintTarget.h"
#include "reports/ReportPreviews.h"
#include "reports/UDruckenListen.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Every print job goes to one PDF file in a scratch folder.
class PdfPrompts : public BenchPrompts {
public:
    explicit PdfPrompts(QString file) : file(std::move(file)) {}
    std::optional<QString> saveFile(const FileRequest &) override { return file; }
    QString file;
};

struct Reports {
    FixedClock clock;
    std::unique_ptr<TGlobals> g = BuildSchool(&clock);
    QTemporaryDir dir;
    PdfPrompts prompts{dir.filePath(QStringLiteral("bericht.pdf"))};
    FixedPrinters keine;
    QtPrintTarget target{keine, prompts};
    PrintDevice dev{*g};
    ReportEnv env{*g, dev, target, prompts, QStringLiteral("Schule")};
    Reports() { dev.ReadPrinterMetrics(target); }
};

void BM_AllInventoryListsToPdf(benchmark::State &state) {
    Reports r;
    for (auto _ : state)
        for (const auto &b : r.g->Buchliste)
            PrintInventurliste(r.env, *b);
    state.counters["sets"] = r.g->Buchliste.Count();
}
BENCHMARK(BM_AllInventoryListsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TwoColumnPersonListToPdf(benchmark::State &state) {
    Reports r;
    QList<const TSchueler *> p;
    for (const auto &s : r.g->Schuelerliste)
        p.append(s.get());
    SortSchuelerliste(*r.g, p, 0);
    for (auto _ : state)
        PrintSchuelerliste(r.env, p, true, true);
    state.counters["persons"] = double(p.size());
}
BENCHMARK(BM_TwoColumnPersonListToPdf)->Unit(benchmark::kMillisecond);

void BM_BookListWithCountsToPdf(benchmark::State &state) {
    Reports r;
    QList<const TBuchSatz *> s;
    for (const auto &b : r.g->Buchliste)
        s.append(b.get());
    for (auto _ : state)
        PrintBuecherliste(r.env, s, true, false, false);
}
BENCHMARK(BM_BookListWithCountsToPdf)->Unit(benchmark::kMillisecond);

// "Alle Klassen": the lent sets of every class, then the preview of all of them.
void BM_AllClassesPreview(benchmark::State &state) {
    FixedClock clock;
    std::unique_ptr<TGlobals> g = BuildSchool(&clock);
    QStringList klassen;
    g->FillKlassenList(klassen, true);
    for (auto _ : state) {
        const KlassenSaetze k = BuildKlassenSaetze(*g, 1, -1, QString(), klassen);
        QList<const TBuchSatz *> saetze;
        for (const PreviewRow &row : k.rows)
            saetze.append(SatzOf(*g, row.key));
        const QStringList lines = BuildKlassenPreview(*g, 1, -1, QString(), saetze, true);
        benchmark::DoNotOptimize(lines.size());
        state.counters["lines"] = double(lines.size());
    }
}
BENCHMARK(BM_AllClassesPreview)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) { return RunGuiBenchmarks(argc, argv); }
