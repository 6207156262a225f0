// The year end and the merge on a school of 2,000 borrowers, 600 book sets and
// 60,000 copies: promoting everybody with the person list's refill (no save),
// deleting about 300 leavers who hold books (their copies withdrawn), and one
// merge of twins.

#include "app/PersonCommands.h"
#include "app/UMain.h"
#include "app/YearEnd.h"
#include "bench/BenchLibrary.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

namespace {
// Members are built in order: clock, school, window. `main` refers to `bench.main`.
struct Window {
    FixedClock clock{QDateTime(QDate(2026, 9, 1), QTime(10, 0))};
    std::unique_ptr<TGlobals> g = BuildSchool(&clock);
    BenchWindow bench{*g};
    std::unique_ptr<TFMain> &main = bench.main;
};
} // namespace

static void BM_PromoteAllWithRefill(benchmark::State &state) {
    Window w;
    // The first refill is done untimed, so the timed refills replace a full list.
    w.main->RefillSchuelerListSorted(0);
    // VersetzeAlle changes class, remark and first name. These are saved here and written back,
    // untimed, after each iteration, so every iteration promotes the same starting school.
    QStringList klassen, bemerkungen, vornamen;
    for (const auto &s : w.g->Schuelerliste) {
        klassen << s->Klasse;
        bemerkungen << s->Bemerkung;
        vornamen << s->Vorname;
    }
    for (auto _ : state) {
        VersetzeAlle(*w.g);
        w.main->RefillSchuelerListSorted(0);
        state.PauseTiming();
        int i = 0;
        // The restore matches values by position, so it relies on the promotion and refill keeping
        // Schuelerliste's order and count.
        for (const auto &s : w.g->Schuelerliste) {
            s->Klasse = klassen[i];
            s->Bemerkung = bemerkungen[i];
            s->Vorname = vornamen[i];
            ++i;
        }
        state.ResumeTiming();
    }
    state.counters["persons"] = w.g->Schuelerliste.Count();
}
BENCHMARK(BM_PromoteAllWithRefill)->Unit(benchmark::kMillisecond);

static void BM_DeleteLeaversWithdrawingTheirBooks(benchmark::State &state) {
    FixedClock clock;
    int deleted = 0, withdrawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh school is built untimed on each iteration, because deleting leavers changes it.
        std::unique_ptr<TGlobals> g = BuildSchool(&clock);
        // Every borrower whose number is a multiple of 7 gets class "14".
        for (const auto &s : g->Schuelerliste)
            if (s->Nummer % 7 == 0)
                s->Klasse = QStringLiteral("14");
        state.ResumeTiming();
        // Only the deletion is timed. Its return value is kept as the number of borrowers deleted.
        deleted = LoescheAbgaenger(*g, LoeschOption::LoeschenUndAusmustern);
        state.PauseTiming();
        // This counts all copies flagged as withdrawn after the deletion, untimed, including any
        // that were already withdrawn in the built school.
        withdrawn = 0;
        for (const auto &b : g->Buchliste)
            for (const auto &e : b->Exemplare)
                withdrawn += e->IsAusgeschieden() ? 1 : 0;
        // The school is freed while paused, so destroying 60,000 copies is not timed.
        g.reset();
        state.ResumeTiming();
    }
    state.counters["deleted"] = deleted;
    state.counters["withdrawn"] = withdrawn;
}
// The iteration count is fixed because each iteration rebuilds the whole school.
BENCHMARK(BM_DeleteLeaversWithdrawingTheirBooks)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_MergeTwins(benchmark::State &state) {
    FixedClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TGlobals> g = BuildSchool(&clock);
        // The preparation on a fresh school is untimed. Only the merge of borrowers 57 and 1500
        // below is measured.
        g->Schuelerliste.FindByNummer(1500)->SchuelerID = 815;
        state.ResumeTiming();
        benchmark::DoNotOptimize(MergeSchueler(*g, 57, 1500, true, false));
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeTwins)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv) { return RunGuiBenchmarks(argc, argv); }
