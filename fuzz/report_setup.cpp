// Any text as a ReportSetup file, and any setup the program could save:
// what is read names only fields of its field count, each total once;
// saving what was read and reading it again gives the same setup; and a
// setup applied to a datafile of its field count is the setup the next
// "Save setup" writes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "reports/report_setup_file.h"

namespace {

using vora::fuzz::FuzzInput;

bool Same(const vora::ReportSetup& a, const vora::ReportSetup& b) {
    return a.FieldCount == b.FieldCount && a.ClauseListSize == b.ClauseListSize && a.Params == b.Params &&
           a.ReportList == b.ReportList && a.TotalList == b.TotalList && a.ActiveSort.Field == b.ActiveSort.Field &&
           a.ActiveSort.Ascending == b.ActiveSort.Ascending && a.ChosenSort.Field == b.ChosenSort.Field &&
           a.ChosenSort.Ascending == b.ChosenSort.Ascending;
}

void CheckRead(const vora::ReportSetup& s) {
    FUZZ_CHECK(s.FieldCount >= 0 && s.FieldCount <= vora::MaxFields);
    FUZZ_CHECK(s.Params.size() == static_cast<size_t>(s.FieldCount));
    for (int f : s.ReportList) FUZZ_CHECK(f >= 1 && f <= s.FieldCount);
    for (size_t i = 0; i < s.TotalList.size(); ++i) {
        FUZZ_CHECK(s.TotalList[i] >= 1 && s.TotalList[i] <= s.FieldCount);
        FUZZ_CHECK(std::find(s.TotalList.begin(), s.TotalList.begin() + static_cast<long>(i), s.TotalList[i]) ==
              s.TotalList.begin() + static_cast<long>(i));
    }
    for (int f : {s.ActiveSort.Field, s.ChosenSort.Field}) FUZZ_CHECK(f >= 0 && f <= s.FieldCount);
    for (const std::string& param : s.Params) FUZZ_CHECK(param.find_first_of("\n\x1A") == std::string::npos);
}

// A setup as the program holds one: fields of its count, totals once.
vora::ReportSetup Generated(FuzzInput& in) {
    vora::ReportSetup s;
    s.FieldCount = in.Int(0, 8);
    s.ClauseListSize = in.Int(-2, 300);
    for (int f = 0; f < s.FieldCount; ++f) {
        std::string param = in.String(20);
        for (char& c : param)
            if (c == '\n' || c == '\x1A') c = ' ';
        s.Params.push_back(param);
    }
    if (s.FieldCount > 0) {
        for (int i = in.Int(0, 6); i > 0; --i) s.ReportList.push_back(in.Int(1, s.FieldCount));
        for (int i = in.Int(0, 6); i > 0; --i) {
            const int f = in.Int(1, s.FieldCount);
            if (std::find(s.TotalList.begin(), s.TotalList.end(), f) == s.TotalList.end()) s.TotalList.push_back(f);
        }
    }
    s.ActiveSort = {in.Int(0, s.FieldCount), in.Bool()};
    s.ChosenSort = {in.Int(0, s.FieldCount), in.Bool()};
    return s;
}

// The setup applied to a datafile of its field count, then taken back.
void ApplyAndTake(const vora::ReportSetup& s) {
    if (s.FieldCount < 1) return;
    vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    vora::Program p(console);
    vora::FieldTable& t = p.Fields;
    t.Resize(s.FieldCount);
    t.FieldCount = s.FieldCount;
    t.Header.Text = "F";
    for (vora::FieldDef& f : t.Fields()) {
        f.Name = "F";
        f.Width = 4;
    }
    t.RecordLength = 4 * s.FieldCount;
    vora::ApplyReportSetup(p, s);
    vora::ReportSetup back = vora::CurrentReportSetup(p);
    back.ClauseListSize = s.ClauseListSize;  // rebuilt from the parameters
    FUZZ_CHECK(Same(back, s));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    vora::ReportSetup s;
    std::string error;
    if (in.Int(0, 2) == 0) {
        s = Generated(in);
    } else {
        const std::string_view text = in.Rest();
        if (!vora::ParseReportSetup(text, s, error)) {
            FUZZ_CHECK(!error.empty());
            return 0;
        }
        FUZZ_CHECK(error.empty());
        CheckRead(s);
    }
    const std::string saved = vora::ReportSetupText(s);
    vora::ReportSetup back;
    FUZZ_CHECK(vora::ParseReportSetup(saved, back, error) && Same(back, s));
    FUZZ_CHECK(vora::ReportSetupText(back) == saved);
    ApplyAndTake(s);
    return 0;
}
