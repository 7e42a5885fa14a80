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
    return a.fieldCount == b.fieldCount && a.clauseListSize == b.clauseListSize && a.params == b.params &&
           a.reportList == b.reportList && a.totalList == b.totalList && a.activeSort.field == b.activeSort.field &&
           a.activeSort.ascending == b.activeSort.ascending && a.chosenSort.field == b.chosenSort.field &&
           a.chosenSort.ascending == b.chosenSort.ascending;
}

void CheckRead(const vora::ReportSetup& s) {
    FUZZ_CHECK(s.fieldCount >= 0 && s.fieldCount <= vora::MaxFields);
    FUZZ_CHECK(s.params.size() == static_cast<size_t>(s.fieldCount));
    for (int f : s.reportList) FUZZ_CHECK(f >= 1 && f <= s.fieldCount);
    for (size_t i = 0; i < s.totalList.size(); ++i) {
        FUZZ_CHECK(s.totalList[i] >= 1 && s.totalList[i] <= s.fieldCount);
        FUZZ_CHECK(std::find(s.totalList.begin(), s.totalList.begin() + static_cast<long>(i), s.totalList[i]) ==
              s.totalList.begin() + static_cast<long>(i));
    }
    for (int f : {s.activeSort.field, s.chosenSort.field}) FUZZ_CHECK(f >= 0 && f <= s.fieldCount);
    for (const std::string& param : s.params) FUZZ_CHECK(param.find_first_of("\n\x1A") == std::string::npos);
}

// A setup as the program holds one: fields of its count, totals once.
vora::ReportSetup Generated(FuzzInput& in) {
    vora::ReportSetup s;
    s.fieldCount = in.Int(0, 8);
    s.clauseListSize = in.Int(-2, 300);
    for (int f = 0; f < s.fieldCount; ++f) {
        std::string param = in.String(20);
        for (char& c : param)
            if (c == '\n' || c == '\x1A') c = ' ';
        s.params.push_back(param);
    }
    if (s.fieldCount > 0) {
        for (int i = in.Int(0, 6); i > 0; --i) s.reportList.push_back(in.Int(1, s.fieldCount));
        for (int i = in.Int(0, 6); i > 0; --i) {
            const int f = in.Int(1, s.fieldCount);
            if (std::find(s.totalList.begin(), s.totalList.end(), f) == s.totalList.end()) s.totalList.push_back(f);
        }
    }
    s.activeSort = {in.Int(0, s.fieldCount), in.Bool()};
    s.chosenSort = {in.Int(0, s.fieldCount), in.Bool()};
    return s;
}

// The setup applied to a datafile of its field count, then taken back.
void ApplyAndTake(const vora::ReportSetup& s) {
    if (s.fieldCount < 1) return;
    vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    vora::Program p(console);
    vora::FieldTable& t = p.fields;
    t.Resize(s.fieldCount);
    t.FieldCount = s.fieldCount;
    t.Header.Text = "F";
    for (vora::FieldDef& f : t.Fields()) {
        f.Name = "F";
        f.Width = 4;
    }
    t.RecordLength = 4 * s.fieldCount;
    vora::ApplyReportSetup(p, s);
    vora::ReportSetup back = vora::CurrentReportSetup(p);
    back.clauseListSize = s.clauseListSize;  // rebuilt from the parameters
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
