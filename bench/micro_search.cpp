// The record test (MatchRecord) over the 32,767 records of the benchmark
// datafile, one kind of clause at a time, and the F4 search for the last
// record through the record layer beside a plain read of the record file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "datafile/record_file.h"
#include "datafile/screen_file.h"
#include "datagen.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "search/query.h"
#include "search/search.h"

namespace {

constexpr int RecordCount = 32767;

// The datafile, written once in a directory of its own, and its records in memory.
struct BenchData {
    std::filesystem::path Dir;
    std::string Records;
    BenchData() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vora-bench-XXXXXX").string();
        Dir = mkdtemp(tmpl.data());
        bench::WriteDatafile(Dir.string(), "BENCH", RecordCount);
        std::ifstream in(Dir / "BENCH.QBX", std::ios::binary);
        Records.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~BenchData() { std::filesystem::remove_all(Dir); }
};

BenchData& Data() {
    static BenchData data;
    return data;
}

// A program with the benchmark datafile's field table loaded (and its record file open when asked).
struct Loaded {
    vora::platform::HeadlessConsole Console{{}, nullptr, nullptr, false};
    vora::Program P{Console, vora::platform::Clock(true, "2026-01-01T09:00:00")};
    explicit Loaded(bool open) {
        const auto start = std::filesystem::current_path();
        std::filesystem::current_path(Data().Dir);
        vora::InitWindowing(P);
        P.Settings.DatafileName = "BENCH";
        vora::LoadScreenFile(P);
        if (open) vora::OpenRecordFile(P);
        std::filesystem::current_path(start);
        vora::SizeQuery(P);
    }
    ~Loaded() {
        if (P.Records.File.IsOpen()) vora::CloseRecordFile(P);
    }
};

void Match(benchmark::State& state, std::vector<std::string> params) {
    const std::string& data = Data().Records;
    Loaded l(false);
    for (size_t i = 0; i < params.size(); ++i) l.P.Search.QueryParams[i + 1] = params[i];
    vora::BuildClauseList(l.P);
    const size_t L = static_cast<size_t>(l.P.Fields.RecordLength);
    int matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (size_t off = 0; off + L <= data.size(); off += L)
            matches += vora::MatchRecord(l.P, std::string_view(data).substr(off, L)) ? 1 : 0;
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = matches;
    state.counters["ns/record"] = benchmark::Counter(static_cast<double>(state.iterations()) * RecordCount,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Field 1 LAST NAME, 3 COMPANY, 5 CITY (to the end of the record), 11 AMOUNT$.
BENCHMARK_CAPTURE(Match, prefix_first_field, {"ZZLASTONE"});
BENCHMARK_CAPTURE(Match, alternatives_and_range,
                  {"SMITH;JONES", "", "", "", "", "", "", "", "", "", ">#100;<#500"});
BENCHMARK_CAPTURE(Match, contains_to_end_of_record, {"", "", "", "", "|NOTHERE"});
BENCHMARK_CAPTURE(Match, contains_in_one_field, {"", "", "~TRADING 99"});
BENCHMARK_CAPTURE(Match, contains_lower_case_text, {"", "", "~trading 99"});
BENCHMARK_CAPTURE(Match, contains_exact_case, {"", "", "!~TRADING 99"});
BENCHMARK_CAPTURE(Match, contains_one_letter, {"", "", "", "", "|Q"});

// F4 with the last name of the last record only, from record 1.
void BM_FindLastRecord(benchmark::State& state) {
    Loaded l(true);
    l.P.Search.QueryParams[1] = "ZZLASTONE";
    vora::BuildClauseList(l.P);
    l.P.Search.ListRunning = true;  // no box to draw
    for (auto _ : state) {
        l.P.Search.SearchPos = 0;
        vora::FindNext(l.P);
        if (l.P.Search.FoundRecord != RecordCount) state.SkipWithError("wrong record");
    }
}
BENCHMARK(BM_FindLastRecord)->Unit(benchmark::kMillisecond);

// The floor: the record file read in 64 KB pieces.
void BM_RawRead(benchmark::State& state) {
    const std::string path = (Data().Dir / "BENCH.QBX").string();
    std::vector<char> buf(65536);
    for (auto _ : state) {
        int fd = open(path.c_str(), O_RDONLY);
        size_t total = 0;
        for (ssize_t n; (n = read(fd, buf.data(), buf.size())) > 0;) total += static_cast<size_t>(n);
        close(fd);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

}  // namespace
