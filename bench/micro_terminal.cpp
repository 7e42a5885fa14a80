// The terminal console's own work: rendering frames into terminal bytes and
// decoding key bytes. Drawing must never be slowed by the terminal writer.
#include <benchmark/benchmark.h>

#include "platform/key_decoder.h"
#include "platform/terminal_writer.h"

namespace {

using namespace vora::platform;

Frame Pattern(int seed) {
    Frame f;
    for (int i = 0; i < ScreenRows * ScreenCols; ++i)
        f.Cells[static_cast<size_t>(i)] = {static_cast<uint8_t>(' ' + (i * 7 + seed) % 200),
                                           static_cast<uint8_t>(((i / 13 + seed) % 8) << 4 | ((i / 5) % 16))};
    return f;
}

// Every cell changes: the worst case, a full repaint in many colours.
void BM_RenderFullChange(benchmark::State& state) {
    ScreenWriter w({static_cast<ColourMode>(state.range(0)), CursorStyle::Decscusr});
    Frame a = Pattern(0), b = Pattern(1);
    size_t bytes = 0;
    bool flip = false;
    w.Render(a);
    for (auto _ : state) {
        flip = !flip;
        bytes += w.Render(flip ? b : a).size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_RenderFullChange)->Arg(static_cast<int>(ColourMode::Sixteen))->Arg(static_cast<int>(ColourMode::TrueColour));

// One field's worth of cells changes, as while typing.
void BM_RenderSmallChange(benchmark::State& state) {
    ScreenWriter w({ColourMode::Sixteen, CursorStyle::Decscusr});
    Frame f = Pattern(0);
    w.Render(f);
    uint8_t c = 'a';
    for (auto _ : state) {
        for (int col = 10; col < 30; ++col) f.at(5, col).Ch = c;
        c = c == 'z' ? 'a' : static_cast<uint8_t>(c + 1);
        benchmark::DoNotOptimize(w.Render(f));
    }
}
BENCHMARK(BM_RenderSmallChange);

void BM_DecodeKeys(benchmark::State& state) {
    const std::string bytes = "abc\x1bOP\x1b[15;2~\x1b[1;5D\xc3\xa9\x1b[<35;10;10M\r\x1bx";
    KeyDecoder d;
    int64_t t = 0;
    for (auto _ : state) {
        d.Feed(bytes, ++t);
        while (d.HasInput()) benchmark::DoNotOptimize(d.Take());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeKeys);

}  // namespace
