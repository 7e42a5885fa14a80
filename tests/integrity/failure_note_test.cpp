// A failed file operation is told the same way by every command: beside
// the command's own message, a note names what was attempted, the file and
// the system's reason, and the keys do what they did without a fault.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>

#include "program/program.h"
#include "app/startup.h"
#include "datafile/design_switch.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "support/file_faults.h"
#include "support/headless_program.h"
#include "support/temp_tree.h"
#include "ui/note_text.h"

namespace vora::integrity {
namespace {

using platform::FileOp;

void Write(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

std::string Field(const std::string& v) { return v + std::string(10 - v.size(), ' '); }

// T: NAME: and CITY:, 10 each, holding records NAMEi CITYi in the order given.
void WriteT(std::initializer_list<int> records) {
    Write("T.SCR", "3500,\"T\",1,30,2\r\n\"NAME:\",10,3,5,\"\"\r\n\"CITY:\",10,4,5,\"\"\r\n\x1A");
    std::string qbx;
    for (int i : records) qbx += Field("NAME" + std::to_string(i)) + Field("CITY" + std::to_string(i));
    Write("T.QBX", qbx);
}

struct Case {
    const char* Name;
    std::function<void()> Setup;
    const char* Keys;  // after T is opened
    FileOp Op;         // the kind of operation that fails, from its first one on
    int Err;
    const char* Told;  // the command's own message
    const char* Note;  // what failed and why
};

const Case Cases[] = {
    {"save a new record", [] { WriteT({}); }, "X{F1}", FileOp::Write, ENOSPC, "Disk space or Write error",
     "Cannot write T.QBX: No space left on device"},
    {"delete a record", [] { WriteT({1, 2, 3}); }, "{PgDn}{C-F5}y{Enter}{Enter}", FileOp::Write, EIO,
     "Disk space or Write error", "Cannot write T.QBX: Input/output error"},
    {"undo an added record", [] { WriteT({}); }, "X{F1}{C-U}", FileOp::Truncate, EIO,
     "Disk space or Write error - not undone", "Cannot truncate T.QBX: Input/output error"},
    {"export the current record", [] { WriteT({1, 2, 3}); }, "{PgDn}{A-F7}C{Enter}X.TXT{Enter}", FileOp::Write, ENOSPC,
     "Disk space or Write error", "Cannot write X.TXT: No space left on device"},
    {"import into the open datafile", [] { WriteT({1, 2, 3}); Write("IN.TXT", "a,b\r\n"); },
     "{S-F5}IN.TXT{Enter}n{Enter}{Enter}", FileOp::Open, EACCES, "Can't find IN.TXT",
     "Cannot open IN.TXT: Permission denied"},
    {"sort the datafile", [] { WriteT({3, 1, 2}); }, "{F6}{A-F8}y{Enter}{Esc}", FileOp::Write, ENOSPC,
     "Disk/File Error while sorting", "Cannot write T.QB$: No space left on device"},
    {"save the report setup", [] { WriteT({1, 2, 3}); }, "{F10}qsSETUP{Enter}y{Enter}", FileOp::Write, ENOSPC,
     "Disk space or Write error", "Cannot write SETUP.RPT: No space left on device"},
};

// Whether a screen showed the command's message and the note together, and
// the screens' texts.
struct Seen {
    bool Told = false;
    std::string Screens;
};

// Runs T on the case's keys with every operation of its kind failing once
// the datafile is open (the first wait for a key).
Seen RunWithFault(const Case& c) {
    testing::HeadlessProgram h;
    h.StartProgram(c.Keys);
    Seen seen;
    bool armed = false;
    h.Console->OnWait([&](const platform::Frame& f) {
        if (!armed) {
            armed = true;
            platform::ClearFaults();
            platform::InjectFault(c.Op, 1, c.Err, true);
            return;
        }
        const std::string text = platform::HeadlessConsole::ScreenText(f, false);
        if (text.find(c.Told) != std::string::npos && text.find(c.Note) != std::string::npos) seen.Told = true;
        seen.Screens += text + "\n";
    });
    try {
        RunProgram(*h.P, "T");
    } catch (const platform::ScriptEnded&) {
    }
    platform::ClearFaults();
    return seen;
}

TEST(FailureNotes, EachCommandNamesTheFileAndTheReasonBesideItsMessage) {
    for (const Case& c : Cases) {
        testing::TempTree tree;
        tree.Enter("");
        c.Setup();
        const Seen failed = RunWithFault(c);
        EXPECT_TRUE(failed.Told) << c.Name << ": no screen shows \"" << c.Told << "\" with \"" << c.Note << "\"\n"
                                 << failed.Screens;
    }
}

// The note is on the status line, shortened from the left so the file's
// own name stays: a long path and a long reason still fit the row.
TEST(FailureNotes, TheNoteKeepsTheFileNameWithinTheStatusLine) {
    const platform::IoError e("write", "/home/someone/with/a/long/directory/path/CUSTOMER.QBX", ENOSPC);
    const std::string note = FailureNote(e);
    EXPECT_LE(note.size(), 55u) << note;
    EXPECT_EQ(note.substr(0, 10), "Cannot wri");
    EXPECT_NE(note.find("CUSTOMER.QBX: No space left on device"), std::string::npos) << note;
    EXPECT_EQ(std::string(e.what()),
              "write /home/someone/with/a/long/directory/path/CUSTOMER.QBX: No space left on device");
}

// A rename whose files cannot all be moved back keeps its marker, so that
// the next opening of the new name joins the datafile under it.
TEST(FailureNotes, ARenameLeftSplitIsJoinedByTheNextOpening) {
    testing::TempTree tree;
    tree.Enter("");
    WriteT({1, 2});
    Write("T.cal", "");
    platform::InjectFault(FileOp::Rename, 2, EIO, true);  // the second file, and every move back
    EXPECT_EQ(MoveDatafile("T", "U"), MoveResult::Failed);
    platform::ClearFaults();
    FinishDesignSwitch("U");
    for (const char* ext : {".SCR", ".QBX", ".cal"}) {
        EXPECT_TRUE(platform::PathExists(std::string("U") + ext)) << ext;
        EXPECT_FALSE(platform::PathExists(std::string("T") + ext)) << ext;
    }
}

}  // namespace
}  // namespace vora::integrity
