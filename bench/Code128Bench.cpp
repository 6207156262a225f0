// Symbol building for label sheets (one symbol per label) and a packed
// lending list for a whole class.

#include "bench/BenchLibrary.h"
#include "platform/gui/Canvas.h"
#include "reports/PrintTargetRecording.h"
#include "reports/UCode128vollst.h"
#include "reports/UDruckenAusleihe.h"

#include <benchmark/benchmark.h>

namespace {
// Draws nothing; counts what would be drawn.
class CountingCanvas : public RecordingCanvas {
public:
    void fillRect(const QRect &, QRgb) override { ++fills; }
    void textOut(int, int, const QString &) override { ++texts; }
    void drawText(const QRect &, const QString &, int) override { ++texts; }
    long fills = 0, texts = 0;
};
} // namespace

// Each round encodes "AB123456" plus nr % 10000 padded to four digits, so nr = 7 gives
// "AB1234560007" and the contents cycle through 10,000 values.
static void BM_Code128Label(benchmark::State &state) {
    CountingCanvas canvas;
    int nr = 1;
    for (auto _ : state) {
        TCode128vollst c(
            100, 100,
            QStringLiteral("AB123456") + QString::number(nr % 10000).rightJustified(4, u'0'), 4);
        c.Draw(canvas, 4, true);
        ++nr;
    }
    // Keeps the counted fills observable so the drawing is not optimised away.
    benchmark::DoNotOptimize(canvas.fills);
}
BENCHMARK(BM_Code128Label);

static void BM_AusleihlistenKlasse(benchmark::State &state) {
    FixedClock clock;
    auto g = BuildSchool(&clock);
    QList<const TSchueler *> klasse;
    // The first 30 borrowers, or fewer if the school is smaller, stand for one class.
    for (int i = 0; i < 30 && i < g->Schuelerliste.Count(); ++i)
        klasse.append(g->Schuelerliste[i]);
    PrintDevice dev(*g);
    BenchPrompts prompts(MsgButton::Yes);
    for (auto _ : state) {
        // A fresh target each round keeps recorded jobs from piling up, and the device reads its
        // metrics from it before the report uses them.
        RecordingPrintTarget target;
        dev.ReadPrinterMetrics(target);
        ReportEnv env{*g, dev, target, prompts, QStringLiteral("Schule")};
        PrintAusleihlisten(env, klasse, false, true, true, QStringLiteral("Klasse"));
        benchmark::DoNotOptimize(target.jobs.size());
    }
}
BENCHMARK(BM_AusleihlistenKlasse)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
