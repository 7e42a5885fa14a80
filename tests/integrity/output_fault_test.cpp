// The paths that write a report or filled forms to a disk file, appending or
// overwriting, run with the Nth file operation of each kind failing once or
// from then on: the failure is told, the datafile keeps every record, and
// the output file is the old one or the new one (appending: the old contents
// whole, then part or all of the new).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "app/startup.h"
#include "integrity_fixture.h"
#include "opened_datafile.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "support/file_faults.h"
#include "support/headless_program.h"

namespace vora::integrity {
namespace {

namespace fs = std::filesystem;
using platform::FileOp;

void Write(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

std::vector<std::string> Records(int count) {
    std::vector<std::string> r;
    for (int i = 1; i <= count; ++i) r.push_back(Record(i));
    return r;
}

constexpr int Count = 40;  // enough for a report of several pages
const char* const OldOutput = "OLD LINE\r\n";

void WriteFiles(const std::string& old) {
    Write("T.SCR", "3500,\"T\",1,30,2\r\n\"NAME:\",10,3,5,\"\"\r\n\"CITY:\",10,4,5,\"\"\r\n\x1A");
    std::string qbx;
    for (const auto& r : Records(Count)) qbx += r;
    Write("T.QBX", qbx);
    // Long enough that the forms are written in more than one piece.
    Write("FORM.FRM", "Dear [!NAME:] of [!CITY:]\r\n" + std::string(2000, '.') + "\r\n\f");
    Write("X.TXT", old);
}

enum class State { Old, Done, Between, Broken };

struct Path {
    const char* Name;
    const char* Keys;
    bool Overwrite;
    std::vector<const char*> Told;  // the texts that report a failure
    std::string Old = OldOutput;   // X.TXT before
};

// Save to the file name typed after the save directory offered.
std::vector<Path> Paths() {
    const std::vector<const char*> report = {"Device Not Ready or Output Error", " Disk/File Error "};
    // A form that cannot be read is told as not found, in a note; a file name
    // that cannot be created is told and asked again.
    const std::vector<const char*> form = {"Disk Error", " Disk/File Error ", "FORM.FRM not found",
                                            "File Create/Naming Error"};
    return {
        {"report saved, appended", "{S-F4}{F10}s{C-Right}X.TXT{Enter}a{Enter}{Esc}{Esc}", false, report},
        {"report saved, overwriting", "{S-F4}{F10}s{C-Right}X.TXT{Enter}o{Enter}{Esc}{Esc}", true, report},
        {"form fill from the record, appended", "{F9}{Enter}D{C-Right}X.TXT{Enter}a{Enter}", false, form},
        {"form fill from the record, overwriting", "{F9}{Enter}D{C-Right}X.TXT{Enter}o{Enter}", true, form},
        {"form fill from the report, appended", "{S-F4}{F10}f{Enter}D{C-Right}X.TXT{Enter}a{Enter}{Esc}", false, form},
        {"form fill from the report, overwriting", "{S-F4}{F10}f{Enter}D{C-Right}X.TXT{Enter}o{Enter}{Esc}", true,
         form},
        // Appended forms take the place of the end marks.
        {"form fill from the report, appended over end marks",
         "{S-F4}{F10}f{Enter}D{C-Right}X.TXT{Enter}a{Enter}{Esc}", false, form, std::string(OldOutput) + "\x1A\x1A"},
    };
}

// The output file against the old contents and `done`, the file a run with no fault leaves.
State OutputState(const std::string& file, const std::string& old, const std::string& done, bool overwrite) {
    if (file == old) return State::Old;
    if (file == done) return State::Done;
    if (overwrite) return State::Broken;
    return file.starts_with(OldOutput) && done.starts_with(file) ? State::Between : State::Broken;
}

struct Outcome {
    bool Fired = false;
    bool Told = false;
    std::string Screen;
};

// The fault is set once the program first waits for a key (kind < 0: none).
Outcome RunPath(const Path& path, int kind, int nth, bool persistent) {
    testing::HeadlessProgram h;
    h.StartProgram(path.Keys);
    Outcome run;
    bool armed = false;
    h.Console->OnWait([&](const platform::Frame& f) {
        if (!armed) {
            armed = true;
            platform::ClearFaults();
            if (kind >= 0) platform::InjectFault(static_cast<FileOp>(kind), nth, ENOSPC, persistent);
            return;
        }
        const std::string text = platform::HeadlessConsole::ScreenText(f, false);
        for (const char* message : path.Told)
            if (text.find(message) != std::string::npos) run.Told = true;
    });
    try {
        RunProgram(*h.P, "T");
    } catch (const platform::ScriptEnded&) {
    }
    run.Fired = kind >= 0 && armed && platform::CountOps(static_cast<FileOp>(kind)) >= nth;
    platform::ClearFaults();
    h.Console->Present(h.P->Screen.Frame, true);
    run.Screen = platform::HeadlessConsole::ScreenText(h.Console->frame(), false);
    return run;
}

std::string Leftovers() {
    std::string found;
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().ends_with(".vora-new")) found += " " + e.path().filename().string();
    return found;
}

std::string Where(const char* name, FileOp kind, int nth, bool persistent) {
    static const char* const Names[] = {"open", "read", "write", "truncate", "rename"};
    return std::string(name) + ": " + Names[static_cast<int>(kind)] + " #" + std::to_string(nth) +
           (persistent ? " failing from then on" : " failing once");
}

constexpr FileOp Kinds[] = {FileOp::Open, FileOp::Read, FileOp::Write, FileOp::Truncate, FileOp::Rename};

TEST(OutputFaults, EveryOutputPathTellsOfAFailureAndLeavesTheOldFileOrTheNew) {
    const Opened records{true, {"NAME:", "CITY:"}, Records(Count), {}};
    for (const Path& path : Paths()) {
        std::string done;
        {
            testing::TempTree tree;
            tree.Enter("");
            WriteFiles(path.Old);
            const Outcome run = RunPath(path, -1, 0, false);
            tree.Enter("");
            done = ReadFile("X.TXT");
            ASSERT_NE(done, path.Old) << path.Name << ": nothing written\n" << run.Screen;
            ASSERT_EQ(done.starts_with(OldOutput), !path.Overwrite) << path.Name << "\n" << done;
        }
        int ends[3] = {};  // runs that left the file old, done, part done
        for (FileOp kind : Kinds) {
            for (bool persistent : {false, true}) {
                for (int nth = 1; nth < 300; ++nth) {
                    testing::TempTree tree;
                    tree.Enter("");
                    WriteFiles(path.Old);
                    const Outcome run = RunPath(path, static_cast<int>(kind), nth, persistent);
                    tree.Enter("");
                    const std::string where = Where(path.Name, kind, nth, persistent);
                    const std::string file = ReadFile("X.TXT");
                    const State s = OutputState(file, path.Old, done, path.Overwrite);
                    EXPECT_NE(s, State::Broken) << where << "\nX.TXT: " << file << "\n" << run.Screen;
                    EXPECT_EQ(Open("T"), records) << where;
                    EXPECT_EQ(Leftovers(), "") << where;
                    if (s != State::Broken) ++ends[static_cast<int>(s)];
                    if (!run.Fired) {
                        EXPECT_EQ(s, State::Done) << where << "\n" << run.Screen;
                        break;
                    }
                    if (s != State::Done) {
                        EXPECT_TRUE(run.Told) << where << ": the failure was not reported\n" << run.Screen;
                    }
                    if (HasFailure()) return;
                }
            }
        }
        EXPECT_GT(ends[0] + ends[2], 0) << path.Name << ": no fault reached the output";
        std::printf("%s: %d runs left the old file, %d part done, %d done\n", path.Name, ends[0], ends[2], ends[1]);
    }
}

}  // namespace
}  // namespace vora::integrity
