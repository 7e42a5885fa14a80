#include "config/config_file.h"

#include <algorithm>
#include <array>

#include "config/colours.h"
#include "dates/dates.h"
#include "platform/files.h"
#include "program/program.h"
#include "ui/edit_field.h"

namespace vora {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

struct ConfigKey {
    const char* Key;
    std::string Settings::*Setting;
};

// The keys in the order a save writes them.
const std::array<ConfigKey, 15> Keys{{
    {"DATAHOME", &Settings::DataDir},
    {"FORMHOME", &Settings::FormsDir},
    {"SAVEDRIVE", &Settings::SaveDir},
    {"COMPORT", &Settings::ComPort},
    {"DIALSTRING", &Settings::DialPrefix},
    {"PHONEFIELD", &Settings::PhoneField},
    {"DATEFORM", &Settings::DateForm},
    {"PRINTER", &Settings::Printer},
    {"PRINTDEF", &Settings::PrintDef},
    {"PRINTERSETUP", &Settings::PrinterSetup},
    {"ENDPRINT", &Settings::EndPrint},
    {"FIELDSEPERATOR", &Settings::FieldSeparator},
    {"TEXT", &Settings::TextColours},
    {"HIGHLIGHT", &Settings::HighlightColours},
    {"DATA", &Settings::DataColours},
}};

// Built-in values of settings left empty. Directories are settled by start-up.
void ApplyDefaults(Settings& s) {
    const std::pair<std::string Settings::*, const char*> defaults[] = {
        {&Settings::ComPort, "COM1:1200,N,8,1,DS,RS,CS,CD"},
        {&Settings::DialPrefix, "ATDP"},
        {&Settings::PhoneField, "TELEPHONE:"},
        {&Settings::DateForm, "MM/DD/YYYY"},
        {&Settings::Printer, "LPT1:"},
        {&Settings::PrintDef, "GENERIC.PRN"},
        {&Settings::FieldSeparator, " "},
    };
    for (const auto& [setting, value] : defaults)
        if ((s.*setting).empty()) s.*setting = value;
}

// TEMPDRIVE and COMSETUP are not in the table: read like any unknown key and never written.
void ApplyItem(Settings& s, std::string_view item) {
    std::string key;
    std::string_view value;
    const size_t eq = item.find('=');
    const bool hasValue = eq != std::string_view::npos && eq >= 1 && eq + 1 < item.size();
    // "KEY=" is how a save writes an empty setting, so it empties it like the key alone.
    const bool keyFirst = hasValue || (eq != std::string_view::npos && eq >= 1);
    for (char c : keyFirst ? item.substr(0, eq) : item)
        if (!IsBlank(c)) key += ToCapital(c);
    if (hasValue) value = Trim(item.substr(eq + 1));
    // A date form the date rules cannot read back would turn dates into
    // other dates (and a hand-made giant one would stall every date field):
    // it is ignored, and the date form stays as it was.
    if (key == "DATEFORM" && !value.empty() &&
        (value.size() > DateFormLength || !IsReadableDateForm(ToCapitals(std::string(value)))))
        return;
    for (const ConfigKey& k : Keys)
        if (key == k.Key) s.*k.Setting = value;
    if (key == "DATEFORM") s.DateForm = ToCapitals(s.DateForm);
    if (key == "AUTOCALC") s.AutocalcAtOpen = ToCapitals(std::string(value)) == "ON";
    if (key == "CHARSET") s.Charset = ToCapitals(std::string(value));
}

}  // namespace

std::vector<std::string> SplitConfigItems(std::string_view line) {
    std::vector<std::string> items;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        std::string item;
        if (pos < line.size() && line[pos] == '"') {
            // The closing quote is the first one followed (after blanks) by a comma or the end.
            size_t end = pos + 1;
            for (;; ++end) {
                end = line.find('"', end);
                if (end == std::string_view::npos) break;
                size_t after = end + 1;
                while (after < line.size() && IsBlank(line[after])) ++after;
                if (after == line.size() || line[after] == ',') break;
            }
            if (end == std::string_view::npos) {
                item = line.substr(pos + 1);
                pos = line.size();
            } else {
                item = line.substr(pos + 1, end - pos - 1);
                pos = line.find(',', end + 1);
                pos = pos == std::string_view::npos ? line.size() : pos + 1;
            }
        } else {
            size_t comma = line.find(',', pos);
            std::string_view raw = line.substr(pos, comma == std::string_view::npos ? std::string_view::npos
                                                                                   : comma - pos);
            for (char c : raw)
                if (c != '"') item += c;
            pos = comma == std::string_view::npos ? line.size() : comma + 1;
        }
        item = std::string(Trim(item));
        if (!item.empty()) items.push_back(std::move(item));
    }
    return items;
}

void ReadConfigText(Settings& s, std::string_view text) {
    // A DOS end-of-file byte ends the text.
    text = text.substr(0, text.find('\x1A'));
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (const std::string& item : SplitConfigItems(line)) ApplyItem(s, item);
    }
}

std::string ConfigText(const Settings& s) {
    std::string text;
    for (const ConfigKey& k : Keys) text += std::string("\"") + k.Key + "=" + s.*k.Setting + "\"\r\n";
    // Written only when on, so that without it the file is the fifteen lines.
    if (s.AutocalcAtOpen) text += "\"AUTOCALC=ON\"\r\n";
    // Written only when set, so that a file without it stays as it was.
    if (!s.Charset.empty()) text += "\"CHARSET=" + s.Charset + "\"\r\n";
    return text;
}

std::string WithoutQuotes(std::string text) {
    for (char& c : text)
        if (c == '"') c = '\'';
    return text;
}

std::string ConfigFilePath(const Settings& s) {
    return s.ConfigFileName.empty() ? s.ProgramDir + "VORA.CNF" : s.ConfigFileName;
}

void LoadConfig(Program& p, platform::DirectoryListings* listings) {
    Settings& s = p.Settings;
    const std::string path = ConfigFilePath(s);
    if (platform::IsRegularFile(path, listings))
        if (auto text = platform::ReadWholeFile(path, MaxConfigBytes)) ReadConfigText(s, *text);
    ApplyDefaults(s);
    for (auto [form, k] : {std::pair{&s.TextColours, 1}, {&s.HighlightColours, 4}, {&s.DataColours, 6}})
        if (!form->empty()) ParseColourPair(p, *form, k);
    NormaliseColours(p);
}

void SaveConfig(Program& p) { platform::WriteFileAtomic(ConfigFilePath(p.Settings), ConfigText(p.Settings)); }

}  // namespace vora
