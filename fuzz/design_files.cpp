// A design as the designer holds it, built from the input, saved as its
// ScreenFile and CalcFile and loaded back for modification: the designer
// must get back exactly the design it saved.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "datafile/calc_file.h"
#include "datafile/design_switch.h"
#include "designer/design_files.h"
#include "designer/save_design.h"
#include "fuzz_input.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/control.h"
#include "program/program.h"

namespace {

using vora::fuzz::FuzzInput;

// A typed name, with the report and total marks in front when chosen.
std::string Name(FuzzInput& in) {
    static const char* const kMarks[] = {"", "", "@", "#", "@#"};
    const uint8_t pick = in.Byte();
    return std::string(kMarks[pick % 5]) + vora::SafeText(in.String(12));
}

// Calculation lines as the list editor keeps them (a line the reader would
// change, such as a comment or "EOB", is not one the designer can keep).
std::string Block(FuzzInput& in) {
    std::string block;
    for (int lines = in.Int(0, 3); lines > 0; --lines) {
        std::string line = vora::SafeText(in.String(16));
        std::string upper = line;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (line.empty() || vora::StripCalcComment(line) != line || upper == "EOB") continue;
        block += line;
        block += '\0';
    }
    return block;
}

void Expect(bool ok, const char* what, int index) {
    if (ok) return;
    std::fprintf(stderr, "design read back with a different %s (%d)\n", what, index);
    std::abort();
}

const std::string& Base() {
    static const std::string base = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "vora-fuzz-XXXXXX").string();
        if (!mkdtemp(dir.data())) std::abort();
        return dir + "/DESIGN";
    }();
    return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    vora::Program p(console);
    vora::NewDesign(p, "DESIGN.SCR");
    vora::FieldTable& t = p.Fields;
    t.Header.Text = vora::SafeText(in.String(20));
    if (!t.Header.Text.empty()) {
        t.Header.Row = in.Int(1, 24);
        t.Header.Column = in.Int(1, 80);
    }
    t.Header.Calculation = Block(in);
    t.FieldCount = in.Int(1, 10);
    int recordLength = 0;
    for (vora::FieldDef& f : t.Fields()) {
        f.Name = Name(in);
        const int label = static_cast<int>(vora::LabelOf(f.Name).size());
        f.Width = in.Byte() == 255 ? 32767 : in.Int(0, 40);
        f.Value.assign(static_cast<size_t>(f.Width), ' ');
        f.Row = in.Int(1, 24);
        f.Column = in.Int(1, 80 - label);  // the data starts on the screen
        f.Prompt = vora::SafeText(in.String(20));
        f.Calculation = Block(in);
        recordLength += f.Width;
    }
    t.MacroCount = in.Int(0, 3);
    for (int m = 1; m <= t.MacroCount; ++m) {
        t.MacroKey[m] = in.Byte();
        t.MacroText[m] = in.String(12);
        // Bytes that end a line or the file cannot be kept in a macro line.
        for (char& c : t.MacroText[m])
            if (c == '\n' || c == '\x1A') c = 'x';
        // 254 marks a deleted entry, which a saved design leaves out.
        if (t.MacroKey[m] == '\n' || t.MacroKey[m] == 0x1A || t.MacroKey[m] == 254) t.MacroKey[m] = 'k';
        t.MacroText[m] += 'm';  // not all FF bytes, which the reader takes as the empty macro
    }
    if (recordLength == 0) return 0;

    const std::string& base = Base();
    vora::platform::WriteFileAtomic(vora::DatafilePath(base, vora::FileOfDatafile::Screen), vora::ScreenFileText(t));
    vora::platform::WriteFileAtomic(vora::DatafilePath(base, vora::FileOfDatafile::Calc), vora::CalcFileText(t));

    vora::Program back(console);
    if (!vora::LoadDesign(back, base + ".SCR")) std::abort();  // a saved design that does not load
    const vora::FieldTable& b = back.Fields;
    Expect(b.FieldCount == t.FieldCount && b.MacroCount == t.MacroCount, "counts", 0);
    Expect(b.Header.Text == t.Header.Text && b.Header.Row == t.Header.Row && b.Header.Column == t.Header.Column,
           "header", 0);
    Expect(b.Header.Calculation == t.Header.Calculation, "global calculation", 0);
    for (int i = 1; i <= t.FieldCount; ++i) {
        const vora::FieldDef& x = b.At(i);
        const vora::FieldDef& y = t.At(i);
        Expect(x.Name == y.Name, "name", i);
        Expect(x.Width == y.Width && x.Row == y.Row && x.Column == y.Column, "place", i);
        Expect(x.Prompt == y.Prompt, "prompt", i);
        Expect(x.Calculation == y.Calculation, "calculation", i);
    }
    for (int m = 1; m <= t.MacroCount; ++m)
        Expect(b.MacroKey[m] == t.MacroKey[m] && b.MacroText[m] == t.MacroText[m], "macro", m);
    return 0;
}
