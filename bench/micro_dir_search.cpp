// Directory search and the file picker over a large directory: the cost of
// listing, matching and sorting that every picker and existence test pays.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/dir_search.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "ui/file_picker.h"

namespace {

// Times a wildcard search and a scripted picker session in a temporary directory of 200 or 5,000
// one-byte files. Each benchmark builds its BigDirectory before the timed loop and the destructor
// deletes it afterwards, so neither is measured. Extensions alternate: 200 files give 100 .scr and
// 100 .TXT.
struct BigDirectory {
    std::filesystem::path Dir;
    explicit BigDirectory(int files) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vora-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the writable buffer of tmpl.
        Dir = mkdtemp(tmpl.data());
        for (int i = 0; i < files; ++i)
            std::ofstream(Dir / ("file" + std::to_string(i) + (i % 2 ? ".scr" : ".TXT"))) << "x";
    }
    ~BigDirectory() { std::filesystem::remove_all(Dir); }
};

void BM_SearchDirectory(benchmark::State& state) {
    BigDirectory big(static_cast<int>(state.range(0)));
    std::string pattern = (big.Dir / "*.SCR").string();
    for (auto _ : state) benchmark::DoNotOptimize(vora::platform::SearchDirectory(pattern, 0x20));
    // The rate counts files present, not matches.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SearchDirectory)->Arg(200)->Arg(5000);

void BM_FilePickerOpenAndEsc(benchmark::State& state) {
    BigDirectory big(static_cast<int>(state.range(0)));
    auto start = std::filesystem::current_path();
    // The picker's pattern has no directory, so the working directory must be the big one; it is
    // restored before big is destroyed.
    std::filesystem::current_path(big.Dir);
    std::vector<vora::platform::ScriptStep> steps;
    vora::platform::ScriptError err;
    vora::platform::ParseKeyScript("{End}{Esc}", steps, err);
    for (auto _ : state) {
        vora::platform::HeadlessConsole console(steps, nullptr, nullptr, false);
        vora::Program p(console);
        vora::InitWindowing(p);
        vora::FilePickerOptions o = vora::PickerAt(p, 4, 10);
        o.MaxHeight = 16;
        benchmark::DoNotOptimize(vora::FilePicker(p, "*.SCR", o));
    }
    std::filesystem::current_path(start);
}
BENCHMARK(BM_FilePickerOpenAndEsc)->Arg(200)->Arg(5000);

}  // namespace
