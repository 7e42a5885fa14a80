// The calculation evaluator on a typical field calculation, and a whole
// record's calculation run over a datafile-sized field table.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "calc/calculate_fields.h"
#include "calc/eval_expr.h"
#include "calc/number_text.h"
#include "datafile/screen_file.h"
#include "platform/headless_console.h"
#include "program/program.h"

namespace {

// A price, a quantity and a discount after substitution: what one line of a
// field calculation looks like when it reaches the evaluator.
void BM_EvalExprFieldLine(benchmark::State& state) {
    vora::CalcState calc;
    const std::string line = "(1234.5*3)-(1234.5*3)*15/100+2.75";
    for (auto _ : state) {
        std::string text = line;
        benchmark::DoNotOptimize(vora::EvalExpr(calc, text));
    }
}
BENCHMARK(BM_EvalExprFieldLine);

void BM_EvalExprLongSum(benchmark::State& state) {
    vora::CalcState calc;
    std::string line;
    for (int i = 0; i < state.range(0); ++i) line += "1/7+";
    line += "0";
    for (auto _ : state) {
        std::string text = line;
        benchmark::DoNotOptimize(vora::EvalExpr(calc, text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_EvalExprLongSum)->Arg(10)->Arg(1000);

void BM_NumberToText(benchmark::State& state) {
    long double v = 1.0L / 3;
    for (auto _ : state) benchmark::DoNotOptimize(vora::NumberToText(v));
}
BENCHMARK(BM_NumberToText);

// Alt-F2 on a record of N fields, every fourth one calculated from two others.
void BM_CalculateAllFields(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    auto p = std::make_unique<vora::Program>(console, vora::platform::Clock(true, "1991-03-14T12:00:00"));
    vora::DimFieldTable(*p, n);
    vora::FieldTable& t = p->Fields;
    t.FieldCount = n;
    for (int i = 1; i <= n; ++i) {
        vora::FieldDef& f = t.At(i);
        f.Name = "F" + std::to_string(i);
        f.Width = 10;
        f.Value = std::to_string(i * 3) + ".25";
        f.Value.resize(10, ' ');
        if (i % 4 == 0)
            f.Calculation = "[F" + std::to_string(i - 1) + "]*[F" + std::to_string(i - 2) + "]" + '\0';
    }
    for (auto _ : state) vora::CalculateFields(*p, 0);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CalculateAllFields)->Arg(20)->Arg(250);

}  // namespace
