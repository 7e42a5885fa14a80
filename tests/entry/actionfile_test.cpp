// Actionfiles run over the whole program: the opening menu's "Execute" and
// "Create", Alt-F5 and Ctrl-F7 on the data entry screen, and vora --run.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "datafile/datafile_fixture.h"
#include "entry/actionfile.h"
#include "macros/macro_store.h"
#include "support/headless_program.h"
#include "support/pad.h"
#include "support/run_command.h"
#include "support/temp_tree.h"
#include "ui/keys.h"

namespace vora {
namespace {

using testing::Pad;
using testing::ReadBytes;
using testing::WriteBytes;

std::string Line(uint8_t code, const std::string& keys) { return std::string(1, static_cast<char>(code)) + keys; }
// Keys as macros and actionfiles hold them: a 0 byte, then the scan code.
std::string Stored(uint8_t scan) { return {'\0', static_cast<char>(scan)}; }
const std::string F1 = Stored(key::F1);  // save the record
const std::string CtrlF7 = Stored(key::CtrlF7);
const std::string AltA = Stored(key::AltA), AltB = Stored(key::AltB);

// CLIENTS and ORDERS, each with NAME: (6) and CITY: (4), in a temporary
// directory; the program runs from start-up.
struct ActionfileTest : ::testing::Test, testing::HeadlessProgram {
    testing::TempTree Tree;
    std::filesystem::path Dir = Tree.Root();

    void SetUp() override {
        Tree.Enter("");
        Datafiles("ab" + F1, "xy" + F1);
        WriteBytes("MACROS.QBX",
                   CatalogueRecord("CLIENTS", key::AltA, "add ab") + CatalogueRecord("ORDERS", key::AltB, "add xy"));
    }
    void TearDown() override { P.reset(); }
    // CLIENTS's macro on Alt-A and ORDERS's on Alt-B, and no records.
    static void Datafiles(const std::string& clients, const std::string& orders) {
        WriteBytes("CLIENTS.SCR", testing::ScreenFileText(testing::TwoFields, "CLIENTS", {Line(key::AltA, clients)}));
        WriteBytes("ORDERS.SCR", testing::ScreenFileText(testing::TwoFields, "ORDERS", {Line(key::AltB, orders)}));
        WriteBytes("CLIENTS.QBX", "");
        WriteBytes("ORDERS.QBX", "");
    }
    static void Actionfile(const std::string& bytes) { WriteBytes("RUN.ACT", bytes); }
    // Runs the program on `script`; true when it ended rather than waiting for more keys.
    bool Run(const std::string& script, const std::string& argument = "") {
        StartProgram(script);
        return RunProgram(*P, argument);
    }
};

const std::string Both = "CLIENTS\r\n" + AltA + "\r\nORDERS\r\n" + AltB + "\r\n";
const std::string Execute = "ae{Enter}";  // "Actionfiles", "Execute", the first actionfile

TEST_F(ActionfileTest, RunAcrossTwoDatafilesLeavesTheRecordsItsMacrosMake) {
    struct Case {
        const char* What;
        std::string Actionfile, Script, Argument;
    } cases[] = {
        {"Execute", Both, Execute, ""},
        // Alt-F5 in CLIENTS: the first line names it and is dropped.
        {"Alt-F5", Both, "{A-F5}{Enter}", "CLIENTS"},
        // Written by hand: LF alone, no line end at the last line, blank lines.
        {"hand-written", "\nCLIENTS\n" + AltA + "\n\nORDERS \n" + AltB,
         Execute, ""},
    };
    for (const Case& c : cases) {
        Datafiles("ab" + F1, "xy" + F1);
        Actionfile(c.Actionfile);
        EXPECT_FALSE(Run(c.Script, c.Argument)) << c.What;
        EXPECT_EQ(ReadBytes("CLIENTS.QBX"), Pad("ab", 10)) << c.What;
        EXPECT_EQ(ReadBytes("ORDERS.QBX"), Pad("xy", 10)) << c.What;
        EXPECT_EQ(P->Settings.DatafileName, "ORDERS") << c.What;
        EXPECT_FALSE(ActionfileRunning(*P)) << c.What;
        EXPECT_TRUE(Console->Finished()) << c.What;
    }
}

// A key step bound to no macro acts as that key: F1 here saves what Alt-A typed.
TEST_F(ActionfileTest, KeyStepWithoutAMacroActsAsTheKey) {
    Datafiles("ab", "");
    Actionfile("CLIENTS\r\n" + AltA + "\r\n" + F1 + "\r\n");
    EXPECT_FALSE(Run(Execute));
    EXPECT_EQ(ReadBytes("CLIENTS.QBX"), Pad("ab", 10));
}

TEST_F(ActionfileTest, EscAndCtrlF7) {
    struct Case {
        const char* What;
        std::string Script, Clients, Orders;
        bool Paused;
    } cases[] = {
        // Esc typed ahead of the first step: nothing runs.
        {"Esc before a step", "{A-F5}{Enter}{Ahead}{Esc}", "", "", false},
        // The macro pauses the run; z is typed; Ctrl-F7 resumes both.
        {"paused and resumed", "{A-F5}{Enter}z{C-F7}", Pad("azb", 10), Pad("xy", 10), false},
        // Esc while the run's macro plays stops the macro and the whole run.
        {"Esc while a macro plays", "{A-F5}{Enter}{C-F7}{Ahead}{Esc}", "", "", false},
        {"left paused", "{A-F5}{Enter}", "", "", true},
    };
    for (const Case& c : cases) {
        Datafiles("a" + CtrlF7 + "b" + F1, "xy" + F1);
        Actionfile(Both);
        EXPECT_FALSE(Run(c.Script, "CLIENTS")) << c.What;
        EXPECT_EQ(ReadBytes("CLIENTS.QBX"), c.Clients) << c.What;
        EXPECT_EQ(ReadBytes("ORDERS.QBX"), c.Orders) << c.What;
        EXPECT_FALSE(ActionfileRunning(*P)) << c.What;
        EXPECT_EQ(P->Action.PausedCount > 0, c.Paused) << c.What;
        EXPECT_FALSE(Shows("Close CLIENTS file")) << c.What;  // Esc never reached the screen
        EXPECT_TRUE(Console->Finished()) << c.What;
    }
}

// A run that cannot go on ends with a note on the opening menu, and its
// remaining key steps never reach a datafile opened by hand afterwards.
TEST_F(ActionfileTest, RunThatCannotGoOnEndsAtTheOpeningMenu) {
    struct Case {
        const char* What;
        std::string Actionfile;
        const char* Note;
    } cases[] = {
        {"missing datafile", "NOPE\r\n" + AltA + "\r\n", "datafile NOPE cannot be opened"},
        {"broken datafile", "BROKEN\r\n" + AltA + "\r\n", "datafile BROKEN cannot be opened"},
        {"no datafile for a key", AltA + "\r\n", "no datafile is open for its keys"},
    };
    WriteBytes("BROKEN.SCR", "3500,\"B\",1,1,0\r\n\x1A");
    for (const Case& c : cases) {
        Actionfile(c.Actionfile);
        // After the run, CLIENTS opened by hand: Datafiles, Open, the second in the picker.
        EXPECT_FALSE(Run(Execute + "{Snap}")) << c.What;
        EXPECT_TRUE(Shows(std::string("Actionfile stopped: ") + c.Note)) << c.What;
        EXPECT_FALSE(ActionfileRunning(*P)) << c.What;
        EXPECT_FALSE(P->Keys.PendingKey) << c.What;
        EXPECT_TRUE(Shows("VORA Ver.4")) << c.What;
        EXPECT_FALSE(Run(Execute + "{Enter}{Enter}{Down}{Enter}")) << c.What;
        EXPECT_EQ(P->Settings.DatafileName, "CLIENTS") << c.What;
        EXPECT_EQ(P->Fields.At(1).Value, Pad("", 6)) << c.What;
    }
}

TEST_F(ActionfileTest, EmptyActionfileRunsNothing) {
    Actionfile("");
    EXPECT_FALSE(Run(Execute));
    EXPECT_TRUE(Shows("VORA Ver.4"));
    EXPECT_FALSE(ActionfileRunning(*P));
    EXPECT_FALSE(Shows("Actionfile stopped"));
}

// NAME.ACT on the command line opens datafile NAME and runs nothing.
TEST_F(ActionfileTest, CommandLineActionfileOpensItsDatafileOnly) {
    WriteBytes("CLIENTS.ACT", Both);
    EXPECT_FALSE(Run("", "clients.act"));
    EXPECT_EQ(P->Settings.DatafileName, "CLIENTS");
    EXPECT_FALSE(ActionfileRunning(*P));
    EXPECT_EQ(ReadBytes("CLIENTS.QBX"), "");
}

TEST_F(ActionfileTest, CreateWritesAStepPairForEachMacroChosen) {
    const std::string pairs = "CLIENTS\r\n" + AltA + "\r\nORDERS\r\n" + AltB + "\r\n";
    struct Case {
        const char* What;
        std::string Script, Act;
        bool Created;
    } cases[] = {
        // "Actionfiles", "Create", the name, two choices, Esc, the message.
        {"two macros", "ac" "new{Enter}" "{Enter}" "{Down}{Enter}" "{Esc}" "{Enter}", pairs, true},
        {"Esc at the first list", "ac" "NEW{Enter}" "{Esc}" "{Enter}", "", true},
        {"the same macro twice", "acNEW{Enter}{Enter}{Enter}{Esc}{Enter}",
         "CLIENTS\r\n" + AltA + "\r\nCLIENTS\r\n" + AltA + "\r\n", true},
        // An existing file: N keeps it and asks for a name again; an empty one ends.
        {"overwrite declined", "acOLD{Enter}n{Enter}{Enter}", "old", false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("NEW.ACT");
        WriteBytes("OLD.ACT", "old");
        bool message = false;
        StartProgram(c.Script);
        Console->OnWait([&](const platform::Frame&) { message |= Shows("Actionfile has been created."); });
        RunProgram(*P, "");
        EXPECT_EQ(ReadBytes(c.Created ? "NEW.ACT" : "OLD.ACT"), c.Act) << c.What;
        EXPECT_EQ(message, c.Created) << c.What;
        EXPECT_FALSE(P->Keys.PendingKey) << c.What;
        EXPECT_TRUE(Console->Finished()) << c.What;
        EXPECT_TRUE(Shows("Execute")) << c.What;  // back at the pull-down
    }
    // No catalogue: its message, and the actionfile created empty.
    std::filesystem::remove("MACROS.QBX");
    std::filesystem::remove("NEW.ACT");
    StartProgram("acNEW{Enter}{Enter}{Enter}");
    RunProgram(*P, "");
    EXPECT_EQ(ReadBytes("NEW.ACT"), "");
}

using testing::Outcome;

Outcome Vora(const std::string& args) {
    return testing::Shell(std::string("VORA_NOW=2026-01-01T09:00:00 ") + VORA_BINARY + " " + args);
}

// From a shell: vora --run, and a key-script run that goes on unattended.
TEST_F(ActionfileTest, BatchRuns) {
    Actionfile(Both);
    Outcome run = Vora("--run RUN.ACT");
    EXPECT_EQ(run.Status, 0) << run.Out;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(ReadBytes("CLIENTS.QBX"), Pad("ab", 10));
    EXPECT_EQ(ReadBytes("ORDERS.QBX"), Pad("xy", 10));

    Datafiles("ab" + F1, "xy" + F1);
    WriteBytes("keys.txt", Execute);
    Outcome keys = Vora("--keys keys.txt --screen /dev/null");
    EXPECT_EQ(keys.Status, 0) << keys.Out;
    EXPECT_EQ(ReadBytes("CLIENTS.QBX"), Pad("ab", 10));
    EXPECT_EQ(ReadBytes("ORDERS.QBX"), Pad("xy", 10));

    struct Case {
        const char* What;
        std::string Actionfile, Args, Reason;
        std::string Clients = "ab" + F1, Orders = "xy" + F1;  // the macros on Alt-A and Alt-B
        std::string ClientsFile = "";
    } failures[] = {
        {"missing datafile", "NOPE\r\n" + AltA + "\r\n", "--run RUN", "datafile NOPE cannot be opened"},
        {"a step waits for a key", "CLIENTS\r\n" + Stored(key::F10) + "\r\n", "--run RUN.ACT",
         "step 2 waited for a key"},
        {"no such actionfile", Both, "--run NONE.ACT", "NONE.ACT: actionfile cannot be read"},
        {"values typed, not saved", Both, "--run RUN.ACT", "values typed into ORDERS were not saved", "ab" + F1,
         "xy", Pad("ab", 10)},
        // Ctrl-F7 in a step's macro, or as a step of its own.
        {"paused by a macro", Both, "--run RUN.ACT", "step 2 paused the run (Ctrl-F7) and it waited for a key",
         "a" + CtrlF7 + "b" + F1},
        {"paused by a step", "CLIENTS\r\n" + CtrlF7 + "\r\n" + AltA + "\r\n", "--run RUN.ACT",
         "step 2 paused the run (Ctrl-F7) and it waited for a key"},
    };
    for (const Case& c : failures) {
        Datafiles(c.Clients, c.Orders);
        Actionfile(c.Actionfile);
        Outcome o = Vora(c.Args);
        EXPECT_EQ(o.Status, 1) << c.What;
        EXPECT_EQ(o.Out, "vora: " + c.Reason + "\n") << c.What;
        EXPECT_EQ(ReadBytes("CLIENTS.QBX"), c.ClientsFile) << c.What;
    }
}

}  // namespace
}  // namespace vora
