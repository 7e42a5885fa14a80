// Every rewriting operation, with the Nth file operation of each kind made to
// fail, once or from then on: the program must report the failure or go back
// to the opening menu, never crash, and leave every record as it was or as
// the operation meant it.
#include <gtest/gtest.h>

#include <cerrno>

#include "app/startup.h"
#include "integrity_fixture.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "support/file_faults.h"

namespace vora::integrity {
namespace {

struct Operation {
    const char* Name;
    const char* Keys;
    // The records the operation means to leave, from the five stored ones.
    std::vector<std::string> Intended;
    // States that an interruption may leave besides the old and the intended one.
    std::vector<std::vector<std::string>> AlsoSound;
};

std::vector<std::string> Five() { return {Record(1), Record(2), Record(3), Record(4), Record(5)}; }

std::vector<Operation> Operations() {
    auto rewritten = Five();
    rewritten[0] = Field("XAME1") + Field("CITY1");  // typing overwrites in place
    auto added = Five();
    added.push_back(Field("NEW") + Field(""));
    auto deleted = std::vector<std::string>{Record(1), Record(5), Record(3), Record(4)};
    auto replaced = Five();
    for (int i = 0; i < 5; ++i) replaced[i] = Field("NAME" + std::to_string(i + 1)) + Field("TOWN");
    std::vector<std::vector<std::string>> partlyReplaced;
    for (int done = 1; done < 5; ++done) {
        auto state = Five();
        for (int i = 0; i < done; ++i) state[i] = replaced[i];
        partlyReplaced.push_back(state);
    }
    return {
        {"rewrite", "{PgDn}X{F1}", rewritten, {}},
        {"append", "{F5}NEW{F1}", added, {}},
        {"delete", "{PgDn}{PgDn}{C-F5}Y{Enter}", deleted, {{Record(1), Record(5), Record(3), Record(4), Record(5)}}},
        {"replace", "{S-F3}{Down}{Enter}{Enter}TOWN{Enter}{Esc}N{Enter}", replaced, partlyReplaced},
    };
}

struct Outcome {
    bool FaultFired = false;
    bool Told = false;  // an error message or the opening menu was shown
    std::string Screen;
};

Outcome RunWithFault(const Datafile& df, const Operation& op, platform::FileOp kind, int nth, bool persistent) {
    std::vector<platform::ScriptStep> steps;
    platform::ScriptError err;
    EXPECT_TRUE(platform::ParseKeyScript(op.Keys, steps, err));
    platform::HeadlessConsole console(steps, nullptr, nullptr, false);
    auto p = std::make_unique<Program>(console);
    console.SetClock(&p->Clock);
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(df.Dir);
    platform::ClearFaults();
    platform::InjectFault(kind, nth, ENOSPC, persistent);
    Outcome run;
    console.OnWait([&run](const platform::Frame& f) {
        // The messages a failed write shows, or the opening box a failure returns to.
        static const char* const Told[] = {"Disk space or Write error", " Disk/File Error ", "VORA Ver.4"};
        const std::string text = platform::HeadlessConsole::ScreenText(f, false);
        for (const char* message : Told)
            if (text.find(message) != std::string::npos) run.Told = true;
    });
    try {
        RunProgram(*p, "T");
    } catch (const platform::ScriptEnded&) {
    }
    run.FaultFired = platform::CountOps(kind) >= nth;
    platform::ClearFaults();
    std::filesystem::current_path(old);
    console.Present(p->Screen.Frame, true);
    run.Screen = platform::HeadlessConsole::ScreenText(console.frame(), false);
    return run;
}

TEST(FaultInjection, EveryRewriteLeavesRecordsOldOrIntended) {
    using platform::FileOp;
    for (const Operation& op : Operations()) {
        for (FileOp kind : {FileOp::Open, FileOp::Read, FileOp::Write, FileOp::Truncate, FileOp::Rename}) {
            for (bool persistent : {false, true}) {
                for (int nth = 1; nth < 200; ++nth) {
                    Datafile df(5);
                    Outcome run = RunWithFault(df, op, kind, nth, persistent);
                    auto records = df.Records();
                    bool sound = records == Five() || records == op.Intended;
                    for (const auto& state : op.AlsoSound) sound = sound || records == state;
                    std::string where = std::string(op.Name) + " fault in op kind " +
                                        std::to_string(static_cast<int>(kind)) + " #" + std::to_string(nth) +
                                        (persistent ? " onwards" : " once");
                    EXPECT_TRUE(sound) << where << "\n" << run.Screen;
                    if (run.FaultFired && records != op.Intended) {
                        // Not done: the user was told, or the datafile was closed.
                        EXPECT_TRUE(run.Told) << where << ": failure not reported\n" << run.Screen;
                    }
                    if (!run.FaultFired) break;  // the operation needs no more operations of this kind
                }
            }
        }
    }
}

}  // namespace
}  // namespace vora::integrity
