// Every example of the user's guide runs as the guide says it does.
//
// docs/GUIDE.md marks its examples with the info string of a fenced block:
//   ```console       "$ command" lines ("> " lines continue one), each followed
//                    by the exact output (standard output and error) it gives,
//                    blanks at the ends of lines aside
//   ```keys [NAME]   a key script, run by `vora --keys SCRIPT [NAME]`
//   ```screen        lines that the screen after the last key script shows,
//                    each somewhere on a row, top to bottom in this order
//   ```file NAME     a file the examples after it use, written as shown
// Every "## " section starts on a fresh copy of examples/, and its examples run
// in order on that copy, as a reader trying them one after another would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_tree.h"

namespace vora {
namespace {

namespace fs = std::filesystem;

struct Block {
    std::string Kind;  // console, keys, screen, file
    std::string Argument;
    std::vector<std::string> Lines;
    int Line = 0;  // of the opening fence in the guide
};

struct Section {
    std::string Title;
    std::vector<Block> Blocks;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<Section> ReadGuide(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::vector<std::string> lines = Lines(ss.str());
    std::vector<Section> sections(1);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.rfind("## ", 0) == 0) {
            sections.push_back({l.substr(3), {}});
            continue;
        }
        if (l.rfind("```", 0) != 0 || l.size() == 3) {
            // A fence without an info string is shown text, skipped to its end.
            if (l == "```")
                while (++i < lines.size() && lines[i] != "```") {
                }
            continue;
        }
        Block b;
        std::istringstream info(l.substr(3));
        info >> b.Kind;
        std::getline(info >> std::ws, b.Argument);
        b.Line = static_cast<int>(i) + 1;
        while (++i < lines.size() && lines[i] != "```") b.Lines.push_back(lines[i]);
        if (b.Kind == "console" || b.Kind == "keys" || b.Kind == "screen" || b.Kind == "file")
            sections.back().Blocks.push_back(std::move(b));
    }
    return sections;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

std::string RightTrimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

struct GuideExamples : ::testing::Test {
    testing::TempTree Tree;
    std::string Guide = std::string(VORA_SOURCE_DIR) + "/docs/GUIDE.md";

    void SetUp() override {
        // `vora` in the examples is the one just built; the surroundings are fixed.
        Tree.Dir("bin");
        fs::create_symlink(VORA_BINARY, Tree.Path("bin/vora"));
        setenv("PATH", (Tree.Path("bin") + ":" + getenv("PATH")).c_str(), 1);
        setenv("VORA_NOW", "2027-01-04T09:30:00", 1);
        for (const char* name : {"VORA_DRIVES", "VORA_LPT1", "VORA_LPT2", "VORA_LPT3", "VORA_COM1", "VORA_COM2",
                                 "VORA_COM3", "VORA_COM4", "NO_COLOR", "COLORTERM"})
            unsetenv(name);
    }

    // A fresh copy of examples/ for a section.
    std::string FreshCopy(int n) {
        const std::string dir = Tree.Path("section" + std::to_string(n));
        fs::copy(std::string(VORA_SOURCE_DIR) + "/examples", dir, fs::copy_options::recursive);
        return dir;
    }

    static std::string Shell(const std::string& dir, const std::string& command) {
        // The inner group's errors join its output, past RunCommand's own redirection.
        return testing::RunCommand("{ cd '" + dir + "' && { " + command + "\n} 2>&1; }");
    }

    void RunConsole(const std::string& dir, const Block& b) {
        size_t i = 0;
        while (i < b.Lines.size()) {
            if (b.Lines[i].rfind("$ ", 0) != 0) {
                ADD_FAILURE() << "GUIDE.md:" << b.Line + 1 + static_cast<int>(i) << ": output before a command";
                return;
            }
            const int at = b.Line + 1 + static_cast<int>(i);
            std::string command = b.Lines[i++].substr(2);
            while (i < b.Lines.size() && b.Lines[i].rfind("> ", 0) == 0) command += "\n" + b.Lines[i++].substr(2);
            std::vector<std::string> expected;
            while (i < b.Lines.size() && b.Lines[i].rfind("$ ", 0) != 0) expected.push_back(b.Lines[i++]);
            // Blanks at the ends of lines are not seen on a terminal, nor kept in the guide.
            std::vector<std::string> got = Lines(Shell(dir, command));
            for (std::string& l : got) l = RightTrimmed(l);
            for (std::string& l : expected) l = RightTrimmed(l);
            EXPECT_EQ(Joined(got), Joined(expected))
                << "GUIDE.md:" << at << ": $ " << command;
        }
    }

    std::vector<std::string> RunKeys(const std::string& dir, const Block& b) {
        // Script and screens live outside the section's directory, which the examples list.
        const std::string script = Tree.Path("guide.keys"), screens = Tree.Path("guide.screens");
        std::ofstream(script, std::ios::binary) << Joined(b.Lines);
        std::string command = "vora --keys '" + script + "' --screen '" + screens + "'";
        if (!b.Argument.empty()) command += " " + b.Argument;
        const std::string said = Shell(dir, command);
        std::ifstream in(screens, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::vector<std::string> out = Lines(ss.str());
        fs::remove(screens);
        if (out.size() < 25) {
            ADD_FAILURE() << "GUIDE.md:" << b.Line << ": no screen from the keys:\n" << said;
            return {};
        }
        return {out.end() - 25, out.end()};
    }

    static void CheckScreen(const std::vector<std::string>& screen, const Block& b) {
        size_t row = 0;
        for (const std::string& raw : b.Lines) {
            const std::string want = RightTrimmed(raw);
            if (want.empty()) continue;
            while (row < screen.size() && screen[row].find(want) == std::string::npos) ++row;
            if (row == screen.size()) {
                ADD_FAILURE() << "GUIDE.md:" << b.Line << ": the screen does not show, in this order: \"" << want
                              << "\"\n" << Joined(screen);
                return;
            }
            ++row;
        }
    }
};

TEST_F(GuideExamples, EveryExampleGivesWhatTheGuideSays) {
    ASSERT_TRUE(fs::exists(Guide));
    const std::vector<Section> sections = ReadGuide(Guide);
    int examples = 0;
    for (size_t n = 0; n < sections.size(); ++n) {
        if (sections[n].Blocks.empty()) continue;
        SCOPED_TRACE("section \"" + sections[n].Title + "\"");
        const std::string dir = FreshCopy(static_cast<int>(n));
        std::vector<std::string> screen;
        for (const Block& b : sections[n].Blocks) {
            ++examples;
            if (b.Kind == "file") {
                std::ofstream(dir + "/" + b.Argument, std::ios::binary) << Joined(b.Lines);
            } else if (b.Kind == "console") {
                RunConsole(dir, b);
            } else if (b.Kind == "keys") {
                screen = RunKeys(dir, b);
            } else if (screen.empty()) {
                ADD_FAILURE() << "GUIDE.md:" << b.Line << ": a screen without keys before it";
            } else {
                CheckScreen(screen, b);
            }
        }
    }
    EXPECT_GT(examples, 0) << "the guide marks no example";
}

}  // namespace
}  // namespace vora
