// Any bytes as an actionfile: every step read is a key or a datafile name
// with no line end and no blanks around it; the steps play in order, one at
// each key wait, and the run ends after the last; a first step naming the
// open datafile is passed over; and the steps written the way "Create"
// writes them read back as the same steps.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "entry/actionfile.h"
#include "fuzz_input.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"

namespace {

using vora::fuzz::FuzzInput;

const std::string& Path() {
    static const std::string path = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "vora-fuzz-XXXXXX").string();
        if (!mkdtemp(dir.data())) std::abort();
        return dir + "/RUN.ACT";
    }();
    return path;
}

bool SameSteps(const std::vector<vora::ActionStep>& a, const std::vector<vora::ActionStep>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].IsKey != b[i].IsKey || a[i].Code != b[i].Code || a[i].Datafile != b[i].Datafile) return false;
    return true;
}

std::vector<vora::ActionStep> Load(vora::Program& p, const std::string& bytes, const std::string& open) {
    vora::platform::WriteFileAtomic(Path(), bytes);
    FUZZ_CHECK(vora::LoadActionfile(p, Path(), open));
    FUZZ_CHECK(p.Action.ActionCount == static_cast<int>(p.Action.Steps.size()) && p.Action.ActionPos == 0);
    return p.Action.Steps;
}

std::string Capitals(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const bool capitals = in.Bool();
    const std::string bytes(in.Rest());
    vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    vora::Program p(console);
    const std::vector<vora::ActionStep> steps = Load(p, bytes, "");
    bool writable = true;  // no name begins with a NUL: none on any file system does
    for (const vora::ActionStep& s : steps) {
        if (s.IsKey) {
            FUZZ_CHECK(s.Code != '\n' && s.Datafile.empty());
            continue;
        }
        const std::string& d = s.Datafile;
        FUZZ_CHECK(!d.empty() && d.find('\n') == std::string::npos);
        FUZZ_CHECK(d.front() != ' ' && d.front() != '\t' && d.back() != ' ' && d.back() != '\t');
        if (d.front() == '\0') writable = false;
    }

    // Played one step at each key wait.
    for (const vora::ActionStep& s : steps) {
        vora::ActionfileStep(p);
        FUZZ_CHECK(vora::ActionfileRunning(p));
        if (s.IsKey) FUZZ_CHECK(p.Keys.PendingKey && p.Keys.Pending == vora::Ext(s.Code));
        else FUZZ_CHECK(!p.Keys.PendingKey && p.Settings.PendingDatafile == s.Datafile);
        p.Keys.PendingKey = false;
    }
    vora::ActionfileStep(p);
    FUZZ_CHECK(!vora::ActionfileRunning(p));

    // The open datafile named first is passed over.
    if (!steps.empty() && !steps.front().IsKey) {
        const std::string open = capitals ? Capitals(steps.front().Datafile) : steps.front().Datafile;
        const std::vector<vora::ActionStep> rest = Load(p, bytes, open);
        FUZZ_CHECK(SameSteps(rest, std::vector<vora::ActionStep>(steps.begin() + 1, steps.end())));
    }

    if (writable) {
        std::string text;
        for (const vora::ActionStep& s : steps)
            text += (s.IsKey ? std::string{'\0', static_cast<char>(s.Code)} : s.Datafile) + "\r\n";
        FUZZ_CHECK(SameSteps(Load(p, text, ""), steps));
    }
    return 0;
}
