// Reading and writing dates: every date comparison, search and sort of a
// date field goes through these.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dates/dates.h"

namespace {

// Times parsing, formatting and sort-key building for dates, all with the pattern MM/DD/YYYY. The
// inputs here rotate through a plain date, a two-digit year, a 29 February that 1900 did not have,
// surrounding blanks and a month 13, so the result is an average over them.
void BM_DateToDayNumber(benchmark::State& state) {
    const std::vector<std::string> dates = {"12/31/1990", "1/5/90", "02/29/1900", " 7/04/1776 ", "13/05/1990"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vora::DateToDayNumber(dates[i], "MM/DD/YYYY", 1991));
        i = (i + 1) % dates.size();
    }
}
BENCHMARK(BM_DateToDayNumber);

void BM_FormatDayNumber(benchmark::State& state) {
    int32_t n = 726483;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vora::FormatDayNumber(n, "MM/DD/YYYY"));
        // Climbs from 726483 to 730035, 97 values, before starting over.
        n = n < 730000 ? n + 37 : 726483;
    }
}
BENCHMARK(BM_FormatDayNumber);

void BM_DateSortKey(benchmark::State& state) {
    std::vector<std::string> values(static_cast<size_t>(state.range(0)), "12/31/1990");
    for (auto _ : state) {
        // A fresh copy gives each pass the original dates; the copying counts towards the time.
        std::vector<std::string> keys = values;
        vora::DateSortKey("MM/DD/YYYY", keys);
        benchmark::DoNotOptimize(keys);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DateSortKey)->Arg(1000);

}  // namespace
