// Any text as a configuration file, and any value typed into a setting:
// what a save writes must read back as the same settings, and the colour
// pairs once normalised must read back as the same palette.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <cstdlib>
#include <string>

#include "config/colours.h"
#include "config/config_file.h"
#include "fuzz_input.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"

namespace {

// The configuration a fresh program holds after reading `text` as its
// configuration file, as a save would write it.
std::string SavedForm(std::string_view text) {
    static const std::string path = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "vora-fuzz-XXXXXX").string();
        if (!mkdtemp(dir.data())) std::abort();
        return dir + "/VORA.CNF";
    }();
    vora::platform::WriteFileAtomic(path, std::string(text));
    vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    vora::Program p(console);
    p.Settings.ConfigFileName = path;
    vora::LoadConfig(p);
    return vora::ConfigText(p.Settings);
}

void CheckColours(vora::fuzz::FuzzInput& in) {
    static const char* const Names[] = {"BLACK", "BLUE", "WHITE", "YELLOW", "HIWHITE", "BLKUNDERLINE",
                                         "UNDERLINE", "HIUNDERLINE", "GRAY", "LRED", "RED", ""};
    vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    vora::Program p(console);
    p.Settings.DisplayType = in.Bool() ? 0 : 4;
    for (int k : {1, 4, 6}) {
        std::string pair;
        if (in.Bool()) {
            pair = in.String(20);
        } else {
            pair = std::string(Names[in.Byte() % 12]) + "/" + Names[in.Byte() % 12];
        }
        vora::ParseColourPair(p, pair, k);
    }
    vora::NormaliseColours(p);
    for (int k : {1, 4, 6})
        if (p.Settings.Palette[k] == p.Settings.Palette[k + 1]) std::abort();

    vora::Program again(console);
    again.Settings.DisplayType = p.Settings.DisplayType;
    vora::ParseColourPair(again, p.Settings.TextColours, 1);
    vora::ParseColourPair(again, p.Settings.HighlightColours, 4);
    vora::ParseColourPair(again, p.Settings.DataColours, 6);
    vora::NormaliseColours(again);
    for (int k = 1; k <= 7; ++k)
        if (k != 3 && again.Settings.Palette[k] != p.Settings.Palette[k]) std::abort();
    if (again.Settings.TextAttr != p.Settings.TextAttr || again.Settings.DataAttr != p.Settings.DataAttr ||
        again.Settings.HighlightAttr != p.Settings.HighlightAttr)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vora::fuzz::FuzzInput in(data, size);
    const int mode = in.Int(0, 2);
    if (mode == 0) {
        CheckColours(in);
        return 0;
    }
    if (mode == 1) {
        // A value as the settings menu stores it, saved and read back.
        vora::Settings s;
        s.DataDir = in.String(40);
        s.DateForm = "MM/DD/YYYY";
        vora::Settings back;
        vora::ReadConfigText(back, vora::ConfigText(s));
        std::string_view typed = s.DataDir;
        while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
        while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
        // A double quote followed by a comma would end the quoted item early;
        // the settings menu stores typed quotes as apostrophes, and directory
        // names are real host paths kept as they are.
        if (typed.find_first_of("\r\n\x1A\"", 0, 4) == std::string_view::npos && back.DataDir != typed) std::abort();
        return 0;
    }
    const std::string once = SavedForm(in.Rest());
    if (SavedForm(once) != once) std::abort();
    return 0;
}
