// Filling the main window's lists for a school of 2,000 borrowers, 600 book
// sets and 60,000 copies: the row building and sorting alone, and the window's
// fill routines with their models and views (offscreen).

#include "app/MainListViews.h"
#include "app/MainLists.h"
#include "app/UMain.h"
#include "bench/BenchLibrary.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

namespace {
// `clock` is declared before `g`, so BuildSchool receives the address of a clock that already
// exists. It is also destroyed after `g`.
struct School {
    FixedClock clock;
    std::unique_ptr<TGlobals> g = BuildSchool(&clock);
};

// Members are built in order: the school, then the window on top of it. `main` refers to
// `bench.main`, so it is valid only while this Window lives.
struct Window {
    School school;
    BenchWindow bench{*school.g};
    std::unique_ptr<TFMain> &main = bench.main;
};
} // namespace

static void BM_BuildAndSortSchuelerRows(benchmark::State &state) {
    School s;
    // Three columns, sorted by column 1, with one sign factor per column.
    ListSortState sort(3);
    sort.column = 1;
    sort.factors = {-1, 1, -1};
    for (auto _ : state) {
        // The rows are rebuilt on every iteration, so each sort starts from the unsorted build
        // order, and the timing covers building and sorting together.
        std::vector<ListRow> rows = BuildSchuelerRows(*s.g);
        benchmark::DoNotOptimize(SortOrderLVSchue(*s.g, rows, 1, sort));
    }
}
BENCHMARK(BM_BuildAndSortSchuelerRows)->Unit(benchmark::kMillisecond);

static void BM_BuildBuchsatzRows(benchmark::State &state) {
    School s;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildBuchsatzRows(*s.g));
}
BENCHMARK(BM_BuildBuchsatzRows)->Unit(benchmark::kMillisecond);

static void BM_RefillSchuelerListSorted(benchmark::State &state) {
    Window w;
    for (auto _ : state)
        w.main->RefillSchuelerListSorted(1000);
    // The row count is read once after the loop from the view named "LVSchue". It shows the size
    // of the last fill.
    state.counters["rows"] =
        w.main->findChild<ReportListView *>(QStringLiteral("LVSchue"))->rowCount();
}
BENCHMARK(BM_RefillSchuelerListSorted)->Unit(benchmark::kMillisecond);

static void BM_FillBuchsatzList(benchmark::State &state) {
    Window w;
    for (auto _ : state)
        w.main->FillBuchsatzList(QStringLiteral("LO000301"));
    state.counters["rows"] =
        w.main->findChild<ReportListView *>(QStringLiteral("BLV1"))->rowCount();
}
BENCHMARK(BM_FillBuchsatzList)->Unit(benchmark::kMillisecond);

static void BM_SortBookSetsByTitle(benchmark::State &state) {
    Window w;
    // The list is filled once, untimed, so each column click re-sorts a full list of book sets.
    w.main->FillBuchsatzList(QString());
    for (auto _ : state)
        w.main->BLV1ColumnClick(1);
}
BENCHMARK(BM_SortBookSetsByTitle)->Unit(benchmark::kMillisecond);

static void BM_SortByNumberOfBooks(benchmark::State &state) {
    Window w;
    // The person list is filled before timing, so every click sorts the full list.
    w.main->RefillSchuelerListSorted(0);
    for (auto _ : state)
        w.main->BuAnzSort1Click(true);
}
BENCHMARK(BM_SortByNumberOfBooks)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return RunGuiBenchmarks(argc, argv); }
