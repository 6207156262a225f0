// Copy label sheets and card pictures at the size a school prints them: a
// sheet run of 1,000 labels to PDF, and a series of 1,000 borrower pictures.

#include "bench/BenchLibrary.h"
#include "platform/FileOps.h"
#include "platform/Services.h"
#include "reports/QtPrintTarget.h"
#include "reports/SchuelerBarcodeBild.h"
#include "reports/UDruckeBarcodes.h"
#include "reports/UDruckenAusleihe.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Saves every print job to one PDF file.
class PdfPrompts : public BenchPrompts {
public:
    explicit PdfPrompts(QString file) : file(std::move(file)) {}
    std::optional<QString> saveFile(const FileRequest &) override { return file; }
    QString file;
};

int PdfPages(const QString &file) {
    // Each page object of Qt's PDF writer is one "/Type /Page" entry.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray d = f.readAll();
    return int(d.count("/Type /Page\n") + d.count("/Type /Page\r") + d.count("/Type /Page "));
}
} // namespace

// 1,000 labels of one set, 4 × 15 to a sheet, into a PDF file.
static void BM_EtikettenPdf1000(benchmark::State &state) {
    FixedClock clock;
    auto g = BuildSchool(&clock, 100, 10, 10);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("etiketten.pdf"));
    PdfPrompts prompts(pdf);
    FixedPrinters keine;
    QtPrintTarget target(keine, prompts);
    PrintDevice dev(*g);
    ReportEnv env{*g, dev, target, prompts, QString()};
    const TBuchSatz &set = *g->Buchliste[0];
    for (auto _ : state) {
        if (!PrintExemplarBarcodes(env, set, 1, 1000, 1, 1, 15, 4))
            state.SkipWithError("no sheet printed");
    }
    state.counters["pages"] = PdfPages(pdf);
    state.counters["kB"] = double(QFileInfo(pdf).size()) / 1024.0;
    state.counters["labels/s"] =
        benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EtikettenPdf1000)->Unit(benchmark::kMillisecond);

// The pictures of the numbers 1 to 1,000 as Windows metafiles in one folder.
static void BM_SchuelerBilder1000(benchmark::State &state) {
    FixedClock clock;
    TGlobals g(&clock);
    g.NummerZaehlerAus = false;
    BenchPrompts prompts;
    SchuelerBarcodeBild bild(g, DefaultFileOps(), prompts);
    bild.Klarschrift = state.range(0) != 0;
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("0001.wmf"));
    for (auto _ : state) {
        if (bild.Speichern(QStringLiteral("1"), QStringLiteral("1000"), true, first) != 1000)
            state.SkipWithError("series incomplete");
    }
    qint64 bytes = 0;
    for (const QFileInfo &f : QDir(dir.path()).entryInfoList(QDir::Files))
        bytes += f.size();
    state.counters["files"] = double(QDir(dir.path()).entryList(QDir::Files).size());
    state.counters["kB"] = double(bytes) / 1024.0;
    state.counters["pictures/s"] =
        benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SchuelerBilder1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return RunGuiBenchmarks(argc, argv); }
