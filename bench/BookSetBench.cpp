// Book sets and copies on a school of 2,000 borrowers, 600 book sets and
// 60,000 copies: filling and sorting the book-set dialog's copy list for a
// set of 9,999 copies, and withdrawing and deleting a set of 100 copies
// (the records only, without the save of the data file).

#include "app/BookSetCommands.h"
#include "app/BookSetCopyList.h"
#include "bench/BenchLibrary.h"

#include <benchmark/benchmark.h>

namespace {
struct School {
    FixedClock clock;
    std::unique_ptr<TGlobals> g = BuildSchool(&clock);
};

// A set "ZZ999999" with `copies` copies: every third lent, every tenth
// withdrawn, a comment on every seventh; the others in stock, half of them
// returned by someone.
TBuchSatz *AddBigSet(TGlobals &g, int copies, const QString &sig = QStringLiteral("ZZ999999")) {
    auto b = std::make_unique<TBuchSatz>(QStringLiteral("Großer Satz"), QString(), QString(), sig,
                                         QString(), QString());
    const TDateTime day = g.Heute() - 30;
    for (int c = 1; c <= copies; ++c) {
        const int who = 1 + (c * 37) % 2000;
        const QString k = c % 7 == 0 ? QStringLiteral("Kommentar %1").arg(c % 13) : QString();
        if (c % 10 == 0)
            b->AddExemplar(
                std::make_unique<TExemplar>(c, -1, k, day - c % 50, 0, 1, false, nullptr));
        else if (c % 3 == 0)
            b->AddExemplar(
                std::make_unique<TExemplar>(c, who, k, day - c % 40, 0, 1, false, nullptr));
        else
            b->AddExemplar(std::make_unique<TExemplar>(c, c % 2 ? who : 0, k, 0, day - c % 60, 1,
                                                       true, nullptr));
    }
    b->Exemplare.SortExemplare();
    TBuchSatz *p = g.Buchliste.Add(std::move(b));
    g.SortBuchliste();
    return p;
}
// A fresh 100-copy set for each round of a benchmark that removes it again.
TBuchSatz *NextSet(TGlobals &g, const char *prefix, int &round) {
    const QString sig = QLatin1String(prefix) +
                        QStringLiteral("%1").arg(++round % 1000000, 6, 10, QLatin1Char('0'));
    return AddBigSet(g, 100, sig);
}
} // namespace

// FillExemplarList and the sort by borrower that every opening of the dialog runs.
static void BM_FillAndSortBLV3_9999(benchmark::State &state) {
    School s;
    TBuchSatz *b = AddBigSet(*s.g, 9999);
    for (auto _ : state) {
        CopyList::Rows r = CopyList::Build(*s.g, *b);
        auto order = CopyList::SortOrder(*s.g, *b, r.rows, 2, 1);
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_FillAndSortBLV3_9999)->Unit(benchmark::kMillisecond);

// One header click on the filled list, for each column (withdrawn copies last).
static void BM_SortBLV3_9999_ByColumn(benchmark::State &state) {
    School s;
    s.g->Ausg_End = true;
    TBuchSatz *b = AddBigSet(*s.g, 9999);
    const CopyList::Rows r = CopyList::Build(*s.g, *b);
    const int column = int(state.range(0));
    for (auto _ : state) {
        auto order = CopyList::SortOrder(*s.g, *b, r.rows, column, -1);
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_SortBLV3_9999_ByColumn)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Withdrawing a whole set of 100 copies, then deleting it with its special entries.
static void BM_WithdrawAndDeleteSet100(benchmark::State &state) {
    School s;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TBuchSatz *b = NextSet(*s.g, "ZY", round);
        const QString sig = b->Signatur;
        for (int c = 1; c <= 5; ++c)
            s.g->Sonderliste.Add(std::make_unique<TSoEintrag>(
                sig, quint16(c * 3), quint16(60000 + c), 0, s.g->Heute(), quint16(c),
                kKeinSchueler2, QStringLiteral("x"), 0, 1));
        state.ResumeTiming();
        BookSet::AusmusternBuchSatz(*b, s.g->Heute());
        QList<int> all;
        for (const auto &e : b->Exemplare)
            all << e->Nummer;
        BookSet::LoescheExemplare(*s.g, *b, all, true);
        BookSet::LoescheBuchSatz(*s.g, sig);
    }
}
BENCHMARK(BM_WithdrawAndDeleteSet100)->Unit(benchmark::kMicrosecond);

// Withdrawing 100 selected copies of a 100-copy set in the book-set dialog
// (with the special-entry check), then deleting them.
static void BM_WithdrawThenDelete100Copies(benchmark::State &state) {
    School s;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TBuchSatz *b = NextSet(*s.g, "ZX", round);
        const QString sig = b->Signatur;
        QList<int> all;
        for (int c = 1; c <= 100; ++c)
            all << c;
        state.ResumeTiming();
        bool entries = false;
        for (int n : all)
            entries = entries || ExemplarHasSondereintrag(s.g->Sonderliste, b->FindExemplar(n));
        BookSet::AusmusternExemplare(*s.g, *b, all, entries, s.g->Heute());
        BookSet::LoescheExemplare(*s.g, *b, all, entries);
        state.PauseTiming();
        BookSet::LoescheBuchSatz(*s.g, sig);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WithdrawThenDelete100Copies)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
