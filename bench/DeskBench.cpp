#include "bench/BenchLibrary.h"
#include "lending/DeskLogic.h"
#include "platform/Services.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct DeskBench {
    FixedClock clock;
    std::unique_ptr<TGlobals> g = BuildSchool(&clock);
    QTemporaryDir dir;
    BenchPrompts prompts{MsgButton::No}; // no question is expected on these bookings
    RecordingSound sound;
    DefaultDeskHost lendHost{*g}, returnHost{*g};
    DeskLogic lendDesk{*g, prompts, sound, lendHost};
    DeskLogic returnDesk{*g, prompts, sound, returnHost};

    DeskBench() {
        g->DatenPfad = dir.path() + u'/';
        lendDesk.TabCtrlAuslRueckChange(0);
        returnDesk.TabCtrlAuslRueckChange(1);
    }
};
} // namespace

// One lending and one return of the same copy at the desk: the scanned label
// goes in key by key, the booking writes the set's temporary file. Copies in
// stock walk through the sets; borrowers walk through the school.
static void BM_DeskLendAndReturn(benchmark::State &state) {
    DeskBench b;
    int set = 0, person = 1;
    for (auto _ : state) {
        TBuchSatz *bs = b.g->Buchliste[set];
        const QString label = QStringLiteral("$") + bs->Signatur + QStringLiteral("0001\r");
        b.lendHost.selectPerson(person);
        b.lendDesk.LVSchueSelectItem();
        ScanAtDesk(b.lendDesk, label + u'\r'); // Enter in the copy field, then in the comment

        ScanAtDesk(b.returnDesk, label);
        set = (set + 1) % b.g->Buchliste.Count();
        person = person % 2000 + 1;
    }
    if (b.prompts.count != 0 || !b.g->Buchliste[0]->FindExemplar(1)->Zurueck ||
        b.lendHost.tempWrites.isEmpty() ||
        b.lendHost.tempWrites.size() != b.returnHost.tempWrites.size())
        state.SkipWithError("a booking did not go through");
    state.SetItemsProcessed(2 * state.iterations());
    state.counters["per_booking_us"] =
        benchmark::Counter(2.0 * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeskLendAndReturn)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
