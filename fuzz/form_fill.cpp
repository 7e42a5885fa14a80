// Any text as a FormFile that may include two more files (also any text):
// reading it must stay within its bounds (includes resolved or refused, the
// text at most MaxFormText), leave no FIELD: line and keep every
// placeholder's length; filling it with any values must end without a
// crash, and filling it again from the same calculation state must give the
// same text, as must filling it from the values as a stored record.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "datafile/screen_file.h"
#include "forms/form_merge.h"
#include "forms/form_read.h"
#include "fuzz_input.h"
#include "platform/headless_console.h"
#include "program/program.h"

namespace {

bool HasFieldLine(const std::string& text) {
    for (size_t at = text.find("FIELD:"); at != std::string::npos; at = text.find("FIELD:", at + 1))
        if (at == 0 || text[at - 1] == '\n') return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vora::fuzz::FuzzInput in(data, size);
    int unmapped = 0;
    const std::string a = vora::FormFileText(in.String(48), unmapped);
    const std::string b = vora::FormFileText(in.String(48), unmapped);
    std::vector<std::string> values;
    for (int i = 0; i < 3; ++i) values.push_back(in.String(12));
    const std::string_view rest = in.Rest();
    std::string text = vora::FormFileText(rest, unmapped);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\x1A' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))) std::abort();

    int loads = 0;
    const bool fits = text.size() <= vora::MaxFormText;
    const bool whole = fits && vora::ResolveIncludes(text, [&](const std::string& name) {
        ++loads;
        vora::IncludedForm f;
        if (name == "A" || name == "B") {
            f.Kind = vora::IncludedForm::Kind::Found;
            f.Text = name == "A" ? a : b;
        }
        return f;
    });
    if (loads > vora::MaxFormIncludes) std::abort();
    if (!whole) return 0;
    if (text.size() > vora::MaxFormText || text.find("FORM:") != std::string::npos) std::abort();

    vora::FormText form;
    form.Text = text;
    vora::CollectFormVariables(form.Text, form.Variables);
    if (HasFieldLine(form.Text)) std::abort();
    const size_t length = form.Text.size();
    vora::RewritePlaceholders(form.Text);
    if (form.Text.size() != length) std::abort();

    static vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    auto p = std::make_unique<vora::Program>(console, vora::platform::Clock(true, "1991-03-14T12:00:00"));
    vora::DimFieldTable(*p, 3);
    vora::FieldTable& t = p->Fields;
    t.FieldCount = 3;
    const char* names[] = {"A", "B$", "C"};
    const int widths[] = {10, 6, 12};
    for (int i = 1; i <= 3; ++i) {
        t.At(i).Name = names[i - 1];
        t.At(i).Width = widths[i - 1];
        t.At(i).Value = values[static_cast<size_t>(i - 1)];
        t.At(i).Value.resize(static_cast<size_t>(widths[i - 1]), ' ');
    }
    t.At(3).Calculation = std::string("DATE\0", 5);
    vora::FormMerger merger(*p, form);
    std::string out, again;
    // An assignment puts in the result of the last operation anywhere (so
    // X!=5 gives what came before it): the second fill starts from the same.
    const vora::CalcState calc = p->Calc;
    merger.Fill(out);
    p->Calc = calc;
    merger.Fill(again);
    if (again != out) std::abort();
    // Filled from the same values as a stored record, read where they stand,
    // it is the same text (a form with variables has the record split into
    // the field values first, as they are here).
    if (form.Variables.empty()) {
        std::string record;
        for (const vora::FieldDef& f : t.Fields()) record += f.Value;
        vora::FormMerger fromRecord(*p, form);
        fromRecord.UseRecord(record);
        std::string stored;
        fromRecord.Fill(stored);
        if (stored != out) std::abort();
    }
    return 0;
}
