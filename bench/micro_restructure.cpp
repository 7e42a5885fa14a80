// Restructuring a full datafile (32,767 records): the conversion into the
// new layout written beside the RecordFile, and the whole save of a design
// with its switch into place (including the syncs to the disk).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "designer/restructure.h"
#include "designer/save_design.h"
#include "platform/headless_console.h"
#include "program/program.h"

namespace {

constexpr int Records = 32767;

struct Datafile {
    std::filesystem::path Dir, Start;
    Datafile() {
        Start = std::filesystem::current_path();
        std::string tmpl = (std::filesystem::temp_directory_path() / "vora-bench-XXXXXX").string();
        Dir = mkdtemp(tmpl.data());
        std::filesystem::current_path(Dir);
        std::ofstream("K.SCR", std::ios::binary)
            << "3500,\"K\",1,1,3\r\n\"A:\",10,3,1,\"\"\r\n\"B:\",20,4,1,\"\"\r\n\"C:\",8,5,1,\"\"\r\n\x1A";
        std::string rec(38, 'x');
        std::ofstream out("K.QBX", std::ios::binary);
        for (int i = 0; i < Records; ++i) out << rec;
    }
    ~Datafile() {
        std::filesystem::current_path(Start);
        std::filesystem::remove_all(Dir);
    }
};

// C first, A widened, B kept, a new blank field D.
const vora::RecordMap Map{{0, 3, 1, 2, 0}, {0, 8, 14, 20, 5}, {0, 10, 20, 8}};

void BM_ConvertRecordFile(benchmark::State& state) {
    Datafile d;
    for (auto _ : state) benchmark::DoNotOptimize(vora::ConvertRecordFile("K.QBX", "K.QB$", Map));
    state.SetItemsProcessed(state.iterations() * Records);
}
BENCHMARK(BM_ConvertRecordFile)->Unit(benchmark::kMillisecond);

void BM_SaveDesignWidened(benchmark::State& state) {
    Datafile d;
    vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    vora::Program p(console);
    vora::InitWindowing(p);
    int width = 10;
    for (auto _ : state) {
        vora::LoadDesign(p, "K.SCR");
        p.Fields.At(1).Width = width = width == 10 ? 11 : 10;  // a change each time
        benchmark::DoNotOptimize(vora::SaveDesign(p, "K.SCR"));
    }
    state.SetItemsProcessed(state.iterations() * Records);
}
BENCHMARK(BM_SaveDesignWidened)->Unit(benchmark::kMillisecond);

}  // namespace
