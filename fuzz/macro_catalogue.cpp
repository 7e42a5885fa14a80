// Any bytes as the MACROS.QBX catalogue, and records written into it: a
// record goes over the one of the same datafile and key or after the last
// in use, leaving every other record as it was, and writing it again
// changes nothing; the Alt-F9 list shows any catalogue and gives back a
// macro the catalogue holds.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "macros/choose_macro.h"
#include "macros/macro_store.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "ui/keys.h"

namespace {

using vora::fuzz::FuzzInput;

constexpr size_t kRecord = vora::CatalogueRecordSize;

// The catalogue is read from the working directory: one of the target's own,
// entered only while the list reads it.
const std::string& Directory() {
    static const std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / "vora-fuzz-XXXXXX").string();
        if (!mkdtemp(d.data())) std::abort();
        return d;
    }();
    return dir;
}

std::string_view Slot(const std::string& bytes, size_t r) {
    return r * kRecord < bytes.size() ? std::string_view(bytes).substr(r * kRecord, kRecord) : std::string_view{};
}

// A record nobody uses: its datafile, key and code all blanks or all NULs.
bool Free(std::string_view r) {
    const std::string_view id = r.substr(0, 22);
    return id.find_first_not_of(' ') == std::string_view::npos || id.find_first_not_of('\0') == std::string_view::npos;
}

void CheckWritten(const std::string& before, const std::string& record, const std::string& after) {
    if (before.size() < kRecord) {
        FUZZ_CHECK(after == record);
        return;
    }
    const size_t slots = (before.size() + kRecord - 1) / kRecord;
    size_t s = 0;  // where the record belongs
    while (s < slots && !(Slot(before, s).size() >= 22 && Slot(before, s).substr(0, 22) == record.substr(0, 22))) ++s;
    if (s == slots) {
        s = 0;
        for (size_t r = 0; r < slots; ++r)
            if (!Free(Slot(before, r))) s = r + 1;
    }
    FUZZ_CHECK(after.size() == std::max(before.size(), (s + 1) * kRecord));
    FUZZ_CHECK(Slot(after, s) == record);
    for (size_t r = 0; r * kRecord < after.size(); ++r) {
        if (r == s) continue;
        // Every other record as it was; a short last one made whole with blanks.
        const std::string_view now = Slot(after, r), was = Slot(before, r);
        FUZZ_CHECK(now.substr(0, was.size()) == was && now.find_first_not_of(' ', was.size()) == std::string_view::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const std::string datafile = in.String(10);
    const int code = in.Int(0, 255);
    const std::string description = in.String(70);
    const int downs = in.Int(0, 30);
    const std::string before(in.Rest());

    const std::string record = vora::CatalogueRecord(datafile, code, description);
    FUZZ_CHECK(record.size() == kRecord);
    const std::string after = vora::WithCatalogueRecord(before, record);
    CheckWritten(before, record, after);
    FUZZ_CHECK(vora::WithCatalogueRecord(after, record) == after);

    // The list over the catalogue, a line chosen by its place.
    vora::platform::WriteFileAtomic(Directory() + "/" + vora::CatalogueName, after);
    std::vector<vora::platform::ScriptStep> keys(static_cast<size_t>(downs), {.Key = vora::Ext(vora::key::Down)});
    keys.push_back({.Key = vora::Char(vora::key::Enter)});
    vora::platform::HeadlessConsole console(std::move(keys), nullptr, nullptr, false);
    vora::Program p(console);
    vora::MacroChoice choice;
    const std::string cwd = vora::platform::CurrentDirectory();
    FUZZ_CHECK(vora::platform::ChangeDirectory(Directory()));
    try {
        choice = vora::ChooseMacro(p, vora::MacroScope::Every);
    } catch (const vora::platform::ScriptEnded&) {
    }
    FUZZ_CHECK(vora::platform::ChangeDirectory(cwd));
    if (!choice.Chosen) {
        FUZZ_CHECK(!p.Keys.PendingKey);
        return 0;
    }
    FUZZ_CHECK(choice.Code >= 1 && p.Keys.PendingKey && p.Keys.Pending == vora::Ext(choice.Code));
    FUZZ_CHECK(!choice.Datafile.empty() && choice.Datafile.size() <= 8 && choice.Datafile.find(' ') == std::string::npos);
    bool held = false;
    for (size_t at = 0; at + kRecord <= after.size() && !held; at += kRecord) {
        const std::string_view r = std::string_view(after).substr(at, kRecord);
        std::string name(r.substr(0, 8));
        std::erase(name, ' ');
        held = name == choice.Datafile && r.substr(18, 4).find(std::to_string(choice.Code)) != std::string_view::npos;
    }
    FUZZ_CHECK(held);
    return 0;
}
