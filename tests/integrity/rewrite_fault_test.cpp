// Every path that writes records or files whole (imports, export, transfer,
// sort, macros and their catalogue, report setups, `vora --import`), run with
// the Nth file operation of each kind failing once or from then on: the
// failure is reported, and every datafile opens with each record as it was
// or as the path meant it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <sstream>

#include "app/startup.h"
#include "datafile/record_file.h"
#include "integrity_fixture.h"
#include "interchange/batch.h"
#include "macros/macro_store.h"
#include "opened_datafile.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "reports/report_setup_file.h"
#include "support/file_faults.h"
#include "support/headless_program.h"

namespace vora::integrity {
namespace {

namespace fs = std::filesystem;
using platform::FileOp;

// ---- The datafiles and files the paths start from ----

void Write(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// T's ScreenFile (NAME: and CITY:, 10 each) with macro lines, each a hot key code and its keys.
std::string TScreenFile(const std::vector<std::pair<int, std::string>>& macros = {}) {
    // Both fields are 10 characters wide, so one record of T is 20 bytes. WriteT and the paths
    // that set up macros build T.SCR here, so the field names must match those OpenedT expects.
    std::string s = "3500,\"T\",1,30,2\r\n\"NAME:\",10,3,5,\"\"\r\n\"CITY:\",10,4,5,\"\"\r\n";
    // The zero byte comes from a one-character std::string because the literal "\0" would be taken
    // as an empty C string and add nothing. The code is narrowed to one char, and each macro line
    // ends with CR LF.
    for (const auto& [code, keys] : macros) s += std::string(1, '\0') + static_cast<char>(code) + keys + "\r\n";
    // The end byte goes in after the macro lines, so a file with macros still has it last.
    return s + "\x1A";
}

// Serves both as the starting contents of T and as the expected result of the sort path, since it
// lists the records in ascending order.
std::vector<std::string> Five() { return {Record(1), Record(2), Record(3), Record(4), Record(5)}; }

// Records lie end to end with no separator, so their boundaries follow solely from the record
// length in the screen file.
std::string Joined(const std::vector<std::string>& records) {
    std::string s;
    for (const auto& r : records) s += r;
    return s;
}

// The names are relative, so the caller must already have entered the run's own temporary
// directory.
void WriteT(const std::vector<std::string>& records = Five()) {
    Write("T.SCR", TScreenFile());
    Write("T.QBX", Joined(records));
}

// The values are two characters long, shorter than T's fields, so the same source gives padded
// records in T and 4-byte records in a new datafile.
const char* const Source = "a1,b1\r\na2,b2\r\na3,b3\r\n";

// The three source lines as records of T, each value padded to its field by Field. The import into
// a new datafile expects "a1b1" and so on instead, because its fields are as wide as the values.
std::vector<std::string> Imported() { return {Field("a1") + Field("b1"), Field("a2") + Field("b2"), Field("a3") + Field("b3")}; }

// Builds the value that a reopened T is compared with as a whole: that it opens, its field names,
// its records and its macros. Because the macros take part, a path that should leave them alone is
// also caught if it adds or loses one.
Opened OpenedT(std::vector<std::string> records = Five(), std::vector<std::pair<int, std::string>> macros = {}) {
    return {true, {"NAME:", "CITY:"}, std::move(records), std::move(macros)};
}

// Work files left behind by a write that did not finish.
std::string Leftovers() {
    // Returns the names found, not a flag, so a failed comparison with "" prints which files were
    // left. Call it after State: opening a datafile can finish an interrupted switch, whose work
    // files are still there until then.
    std::string found;
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        if (name.ends_with(".vora-new") || name.ends_with(".SW$") || name.ends_with(".QB$") ||
            name.ends_with(".SC$") || name.ends_with(".CA$"))
            found += " " + name;
    }
    return found;
}

// ---- The paths ----

enum class FileState { Old, Done, Between, Broken };

// What State found after a run. The tests count the State and print What when an expectation
// fails, so the paths fill in What for good states too.
struct Verdict {
    FileState State;
    std::string What;  // for a broken state: what is wrong
};

Verdict Broken(const std::string& what) { return {FileState::Broken, what}; }

// Old when every part is old, Done when every part is done, else Between;
// Broken when a part is neither.
Verdict Combine(const std::vector<FileState>& parts, const std::string& what) {
    // For example {Old, Done} clears both flags and gives Between, as when a macro reached the
    // screen file but not the catalogue. A part that is itself Between also clears both, and one
    // Broken part decides the result at once.
    bool allOld = true, allDone = true;
    for (FileState s : parts) {
        if (s == FileState::Broken) return Broken(what);
        allOld = allOld && s == FileState::Old;
        allDone = allDone && s == FileState::Done;
    }
    return {allOld ? FileState::Old : allDone ? FileState::Done : FileState::Between, what};
}

// The records `records` start with `old` and go on with some of `added`, in order.
FileState OldThenPrefix(const std::vector<std::string>& records, const std::vector<std::string>& old,
                    const std::vector<std::string>& added) {
    // These bounds also keep the indexing below in range. With 5 old and 3 added records, sizes 5
    // to 8 pass, and record 5 is compared with added[0].
    if (records.size() < old.size() || records.size() > old.size() + added.size()) return FileState::Broken;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i] != (i < old.size() ? old[i] : added[i - old.size()])) return FileState::Broken;
    // With 5 old and 3 added records, size 5 is Old, 6 and 7 are Between, and 8 is Done. The
    // contents have been compared by now, so the size alone settles it.
    if (records.size() == old.size()) return FileState::Old;
    return records.size() == old.size() + added.size() ? FileState::Done : FileState::Between;
}

// For paths that replace a datafile as a whole: there is no Between, so a mixture of old and new
// contents counts as Broken.
FileState OneOf(const Opened& o, const Opened& old, const Opened& done) {
    return o == old ? FileState::Old : o == done ? FileState::Done : FileState::Broken;
}

// One way of writing files, as a row of the table in Paths. For every fault the test runs Setup in
// a fresh directory, plays Keys with the fault set, then calls State with the faults cleared to
// judge what is on disk.
struct Path {
    const char* Name;
    std::function<void()> Setup;  // writes the files in the current directory
    const char* Argument;         // the datafile named when the program starts; "" for the opening menu
    const char* Keys;
    std::vector<const char*> Told;  // the texts that report a failure
    bool BellTells;                 // a beep reports a failure (Transfer beeps and offers the picker)
    std::function<Verdict()> State;
};

// The export lines of T's first records, after the old contents of X.TXT.
const char* const OldExport = "\"OLD\",\"LINE\"\r\n";
// The values appear without the padding they have in the record, so the first line is
// "NAME1","CITY1" in quotes. Line i belongs to Record(i).
std::vector<std::string> ExportLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back("\"NAME" + std::to_string(i) + "\",\"CITY" + std::to_string(i) + "\"\r\n");
    return lines;
}
FileState ExportFileState(int count) {
    const std::string file = ReadFile("X.TXT");
    // The export adds to the file, so the earlier contents must survive at its start whatever
    // fails.
    if (!file.starts_with(OldExport)) return FileState::Broken;
    // A failed write is told and the export goes on: some lines may be missing, none torn.
    std::string rest = file.substr(std::string(OldExport).size());
    int matched = 0;
    for (const std::string& line : ExportLines(count)) {
        if (rest.starts_with(line)) {
            rest.erase(0, line.size());
            ++matched;
        }
    }
    // Anything left over is a torn, repeated or out-of-order line, because whole lines in order
    // would have been consumed.
    if (!rest.empty()) return FileState::Broken;
    // With a count of 1, matched is 0 or 1, so exporting the current record ends as Old or Done
    // and not as Between.
    return matched == 0 ? FileState::Old : matched == count ? FileState::Done : FileState::Between;
}

std::string Catalogue(const std::vector<std::tuple<std::string, int, std::string>>& entries) {
    std::string s;
    for (const auto& [datafile, code, text] : entries) s += CatalogueRecord(datafile, code, text);
    return s;
}
// Both entries use the same key code under different datafiles, so a change that looks up the key
// without the datafile would alter OTHER's entry and show up as Broken.
const std::vector<std::tuple<std::string, int, std::string>> CatalogueEntries = {{"T", key::AltQ, "quit"},
                                                                                 {"OTHER", key::AltQ, "other"}};

std::vector<Path> Paths() {
    // The lambdas below capture this by value because they are called after Paths has returned.
    const Opened five = OpenedT();
    return {
        {"import into the open datafile", [] { WriteT(); Write("IN.TXT", Source); }, "T",
         "{S-F5}IN.TXT{Enter}n{Enter}{Enter}", {"Disk space or Write error", " Disk/File Error ", "Can't find IN.TXT"},
         false,
         [] {
             const Opened t = Open("T");
             // OldThenPrefix looks at the records alone, so a datafile that does not open or whose
             // fields changed has to be caught first.
             if (!t.Opens || t.Fields != OpenedT().Fields) return Broken("T: " + Describe(t));
             return Verdict{OldThenPrefix(t.Records, Five(), Imported()), "T: " + Describe(t)};
         }},
        {"import a new datafile over NONAME",
         [] {
             WriteT();
             Write("NONAME.SCR", TScreenFile());
             Write("NONAME.QBX", Joined(Five()));
             Write("IN.TXT", Source);
         },
         "", "{Enter}iIN.TXT{Enter}{Enter}",
         {"Disk space or Write error", "Not enough free disk space", "File Create/Naming Error", " Disk/File Error "},
         false,
         [] {
             const Opened n = Open("NONAME");
             // The fields take the width of the values, two characters each, and have names of
             // their own instead of T's.
             const Opened done{true, {"F1:", "F2:"}, {"a1b1", "a2b2", "a3b3"}, {}};
             return Verdict{OneOf(n, OpenedT(), done), "NONAME: " + Describe(n)};
         }},
        {"export all matching records", [] { WriteT(); Write("X.TXT", OldExport); }, "T",
         "{A-F7}A{Enter}X.TXT{Enter}",
         {"Disk space or Write error", "File Create/Naming Error", " Disk/File Error "}, false,
         [five] {
             const Opened t = Open("T");
             // T is just the source of the export, so any difference in it is Broken, whatever
             // became of X.TXT.
             if (t != five) return Broken("T: " + Describe(t));
             return Verdict{ExportFileState(5), "X.TXT: " + ReadFile("X.TXT")};
         }},
        {"export the current record", [] { WriteT(); Write("X.TXT", OldExport); }, "T",
         "{PgDn}{A-F7}C{Enter}X.TXT{Enter}",
         {"Disk space or Write error", "File Create/Naming Error", " Disk/File Error "}, false,
         [five] {
             const Opened t = Open("T");
             if (t != five) return Broken("T: " + Describe(t));
             return Verdict{ExportFileState(1), "X.TXT: " + ReadFile("X.TXT")};
         }},
        {"transfer through the TransferFile",
         [] {
             WriteT();
             Write("T.XFR", "\"CUST\"\r\n\"NAME:\",\"NAME:\"\r\n");
             Write("CUST.SCR", "3500,\"C\",1,30,2\r\n\"NAME:\",10,3,5,\"\"\r\n\"ZIP:\",5,4,5,\"\"\r\n\x1A");
             Write("CUST.QBX", "OLD1      11111OLD2      22222");
         },
         "T", "{PgDn}{F7}", {" Disk/File Error "}, true,
         [five] {
             const Opened t = Open("T"), c = Open("CUST");
             if (t != five) return Broken("T: " + Describe(t));
             // CUST records are 15 bytes: 10 for NAME: and 5 for ZIP:. The transfer file maps
             // NAME: alone, so the added record ends in five blanks. With one record to add, the
             // outcome is Old or Done, with nothing between.
             const std::vector<std::string> old = {"OLD1      11111", "OLD2      22222"};
             if (!c.Opens) return Broken("CUST does not open");
             return Verdict{OldThenPrefix(c.Records, old, {Field("NAME1") + "     "}), "CUST: " + Describe(c)};
         }},
        {"sort the datafile", [] { WriteT({Record(5), Record(3), Record(1), Record(4), Record(2)}); }, "T",
         "{F6}{A-F8}y{Enter}", {"Disk/File Error while sorting", " Disk/File Error "}, false,
         [] {
             const Opened t = Open("T");
             // Compared as a whole with the shuffled order and the sorted one. A half-sorted
             // datafile, or one with a record lost or doubled, matches neither and is Broken.
             const Opened old = OpenedT({Record(5), Record(3), Record(1), Record(4), Record(2)});
             return Verdict{OneOf(t, old, OpenedT()), "T: " + Describe(t)};
         }},
        {"store a macro and catalogue it",
         [] {
             Write("T.SCR", TScreenFile({{key::AltQ, "q1"}}));
             Write("T.QBX", Joined(Five()));
             Write(CatalogueName, Catalogue(CatalogueEntries));
         },
         "T", "{C-F9}{A-N}desc{Enter}k{C-F9}", {"Disk space or Write error", " Disk/File Error "}, false,
         [] {
             const Opened t = Open("T");
             // The macros are compared in order, so the new one must follow the old.
             const FileState screen = OneOf(t, OpenedT(Five(), {{key::AltQ, "q1"}}),
                                            OpenedT(Five(), {{key::AltQ, "q1"}, {key::AltN, "k"}}));
             const std::string catalogue = ReadFile(CatalogueName);
             // The catalogue is compared byte for byte: either untouched, or with exactly one
             // record added at the end.
             const FileState cat = catalogue == Catalogue(CatalogueEntries) ? FileState::Old
                               : catalogue == Catalogue(CatalogueEntries) + CatalogueRecord("T", key::AltN, "desc")
                                   ? FileState::Done
                                   : FileState::Broken;
             // The screen file and the catalogue are two separate files, so a fault may fall
             // between them. That gives Between, which the test accepts if the failure was
             // reported.
             return Combine({screen, cat}, "T: " + Describe(t) + "\nMACROS.QBX: " + catalogue);
         }},
        {"write over a macro (delete, then store)",
         [] {
             Write("T.SCR", TScreenFile({{key::AltQ, "q1"}}));
             Write("T.QBX", Joined(Five()));
             Write(CatalogueName, Catalogue(CatalogueEntries));
         },
         "T", "{C-F9}{A-Q}y{Enter}desc{Enter}k{C-F9}", {"Disk space or Write error", " Disk/File Error "}, false,
         [] {
             const Opened t = Open("T");
             // Writing over deletes the old macro first; a failed store then leaves none.
             FileState screen = OneOf(t, OpenedT(Five(), {{key::AltQ, "q1"}}), OpenedT(Five(), {{key::AltQ, "k"}}));
             // This has to come after OneOf, which calls a T without macros Broken because it is
             // neither the old state nor the finished one.
             if (t == OpenedT(Five(), {})) screen = FileState::Between;
             const std::string catalogue = ReadFile(CatalogueName);
             // The new description must stand in the place of the old entry, ahead of OTHER's. A
             // catalogue that merely lacks T's entry is Broken, unlike a screen file that lacks
             // the macro.
             const FileState cat = catalogue == Catalogue(CatalogueEntries) ? FileState::Old
                               : catalogue == Catalogue({{"T", key::AltQ, "desc"}, {"OTHER", key::AltQ, "other"}})
                                   ? FileState::Done
                                   : FileState::Broken;
             return Combine({screen, cat}, "T: " + Describe(t) + "\nMACROS.QBX: " + catalogue);
         }},
        {"save the report setup", [] { WriteT(); Write("SETUP.RPT", "old setup\r\n"); }, "T",
         "{F10}qsSETUP{Enter}y{Enter}", {"Disk space or Write error", "File Create/Naming Error", " Disk/File Error "},
         false,
         [five] {
             const Opened t = Open("T");
             if (t != five) return Broken("T: " + Describe(t));
             const std::string file = ReadFile("SETUP.RPT");
             ReportSetup setup;
             std::string error;
             // The old text is tested before parsing, since it is no report setup and would
             // otherwise end up as Broken.
             if (file == "old setup\r\n") return Verdict{FileState::Old, ""};
             // Parsing alone is not enough: the setup must also hold T's two fields. A file that
             // fails either test is Broken.
             if (ParseReportSetup(file, setup, error) && setup.FieldCount == 2) return Verdict{FileState::Done, ""};
             return Broken("SETUP.RPT: " + file);
         }},
    };
}

// What one run showed: whether the fault was reached, whether the user was told, and the last
// screen, which is used just in failure messages.
struct Outcome {
    bool Fired = false;
    bool Told = false;
    std::string Screen;
};

// Runs the program on the path's keys; the fault is set once the program
// first waits for a key, so that starting up and opening go untouched.
Outcome RunWithFault(const Path& path, FileOp kind, int nth, bool persistent) {
    testing::HeadlessProgram h;
    h.StartProgram(path.Keys);
    Outcome run;
    bool armed = false;
    int bellsBefore = 0;
    // Called at every wait for a key. The first call arms the fault and returns; later calls
    // search the screen for the path's messages, so a message counts even if a later key clears it
    // away.
    h.Console->OnWait([&](const platform::Frame& f) {
        if (!armed) {
            armed = true;
            // Beeps made while starting up are taken as the baseline, so they are not mistaken for
            // a report of the failure.
            bellsBefore = h.Console->bells();
            platform::ClearFaults();
            platform::InjectFault(kind, nth, ENOSPC, persistent);
            return;
        }
        const std::string text = platform::HeadlessConsole::ScreenText(f, false);
        for (const char* message : path.Told)
            if (text.find(message) != std::string::npos) run.Told = true;
    });
    // Running out of scripted keys ends the program by an exception. That is an ordinary end here,
    // and the checks below still apply.
    try {
        RunProgram(*h.P, path.Argument);
    } catch (const platform::ScriptEnded&) {
    }
    // The fault was reached if at least nth operations of this kind took place. With 12 opens, nth
    // 12 fires and nth 13 does not. The count is read before ClearFaults, and without armed a run
    // that never waited for a key could count operations made with no fault set.
    run.Fired = armed && platform::CountOps(kind) >= nth;
    platform::ClearFaults();
    if (path.BellTells && h.Console->bells() > bellsBefore) run.Told = true;
    // Draws the program's final frame, so that the text kept for failure messages is what was on
    // screen when the run ended.
    h.Console->Present(h.P->Screen.Frame, true);
    run.Screen = platform::HeadlessConsole::ScreenText(h.Console->frame(), false);
    return run;
}

std::string Where(const char* name, FileOp kind, int nth, bool persistent) {
    // Indexed by the numeric value of FileOp, so the names must stay in the order of that enum.
    static const char* const Kinds[] = {"open", "read", "write", "truncate", "rename"};
    return std::string(name) + ": " + Kinds[static_cast<int>(kind)] + " #" + std::to_string(nth) +
           (persistent ? " failing from then on" : " failing once");
}

constexpr FileOp Kinds[] = {FileOp::Open, FileOp::Read, FileOp::Write, FileOp::Truncate, FileOp::Rename};

// Raises nth from 1 until a run no longer reaches its fault, for each path and kind, once with a
// single failure and once with a lasting one. Each run gets a new directory, so no run sees the
// files of another.
TEST(RewriteFaults, EveryPathTellsOfAFailureAndLeavesRecordsOldOrIntended) {
    for (const Path& path : Paths()) {
        // Indexed by the value of FileState: 0 Old, 1 Done, 2 Between, 3 Broken. Reordering that
        // enum would upset the sums and the printout below.
        int ends[4] = {};  // runs that left each state
        for (FileOp kind : Kinds) {
            for (bool persistent : {false, true}) {
                for (int nth = 1; nth < 300; ++nth) {
                    testing::TempTree tree;
                    tree.Enter("");
                    path.Setup();
                    const Outcome run = RunWithFault(path, kind, nth, persistent);
                    // State and Leftovers use relative names, so the directory is entered again in
                    // case the run moved away from it.
                    tree.Enter("");
                    const Verdict v = path.State();
                    const std::string where = Where(path.Name, kind, nth, persistent);
                    ++ends[static_cast<int>(v.State)];
                    EXPECT_NE(v.State, FileState::Broken) << where << "\n" << v.What << "\n" << run.Screen;
                    // Must follow State, whose opening of the datafile may still clear up an
                    // interrupted write.
                    EXPECT_EQ(Leftovers(), "") << where;
                    if (!run.Fired) {
                        // No fault reached the path: it did all its work.
                        EXPECT_EQ(v.State, FileState::Done) << where << "\n" << v.What << "\n" << run.Screen;
                        // If operation nth was not reached, a higher one would not be either, so
                        // this series is complete.
                        break;
                    }
                    // Part done needs a report just as nothing done does. A run that finished
                    // despite the fault may stay silent, for instance when a failed operation did
                    // not matter to the result.
                    if (v.State != FileState::Done) {
                        EXPECT_TRUE(run.Told) << where << ": the failure was not reported\n" << v.What << "\n"
                                              << run.Screen;
                    }
                    // Stops at the first failing run, because the following values of nth would
                    // mostly repeat the same long message.
                    if (HasFailure()) return;
                }
            }
        }
        // Faults must have stopped some runs, or the path was never reached.
        EXPECT_GT(ends[0] + ends[2], 0) << path.Name;
        // The arguments are in the order of the text, not of the enum: Old, then Between, then
        // Done.
        std::printf("%s: %d runs left it as it was, %d part done, %d done\n", path.Name, ends[0], ends[2], ends[1]);
    }
}

// `vora --import`, into a new datafile and into one that exists: a failure
// gives status 1 and its message on the error stream.
TEST(RewriteFaults, BatchImportTellsOfAFailureAndLeavesRecordsOldOrIntended) {
    // Plays the part of Path for the command line. There are no keys and no beeps: the exit status
    // and the error stream do the reporting.
    struct Case {
        const char* Name;
        const char* Datafile;
        std::function<void()> Setup;
        std::function<Verdict()> State;
    } cases[] = {
        {"vora --import into a new datafile", "NEW", [] { Write("IN.TXT", Source); },
         [] {
             const Opened n = Open("NEW");
             // Here Old means that neither file of the pair exists. If just one of them does, the
             // datafile has to equal the finished import or it is Broken. The check comes after
             // Open, so it sees the files as the opening left them.
             if (!fs::exists("NEW.SCR") && !fs::exists("NEW.QBX")) return Verdict{FileState::Old, ""};
             const Opened done{true, {"F1:", "F2:"}, {"a1b1", "a2b2", "a3b3"}, {}};
             return Verdict{n == done ? FileState::Done : FileState::Broken, "NEW: " + Describe(n)};
         }},
        {"vora --import into an existing datafile", "T", [] { WriteT(); Write("IN.TXT", Source); },
         [] {
             const Opened t = Open("T");
             if (!t.Opens || t.Fields != OpenedT().Fields) return Broken("T: " + Describe(t));
             return Verdict{OldThenPrefix(t.Records, Five(), Imported()), "T: " + Describe(t)};
         }},
    };
    // These carry the program's prefix, so the text must come from the command line's own error
    // report.
    const char* const Told[] = {"vora: Disk space or Write error", "vora: Not enough free disk space",
                                 "vora: Disk/File Error", "vora: Can't find IN.TXT"};
    for (const Case& c : cases) {
        for (FileOp kind : Kinds) {
            for (bool persistent : {false, true}) {
                for (int nth = 1; nth < 300; ++nth) {
                    testing::TempTree tree;
                    tree.Enter("");
                    c.Setup();
                    // Empty input, so nothing can be answered if the import asks a question.
                    std::istringstream in;
                    std::ostringstream err;
                    platform::ClearFaults();
                    // The fault is set before the import starts, so opening the datafile and
                    // reading the source are hit too, unlike in RunWithFault, which waits for the
                    // first key.
                    platform::InjectFault(kind, nth, ENOSPC, persistent);
                    const int status = ImportCommandLine("IN.TXT", c.Datafile, false, in, err);
                    const bool fired = platform::CountOps(kind) >= nth;
                    platform::ClearFaults();
                    // A switch past its marker is finished by the next opening.
                    const bool pending = fs::exists(std::string(c.Datafile) + ".SW$");
                    // Opening the datafile here can complete a pending switch and remove its
                    // marker, which is why pending is taken before this call.
                    const Verdict v = c.State();
                    const std::string where = Where(c.Name, kind, nth, persistent);
                    EXPECT_NE(v.State, FileState::Broken) << where << "\n" << v.What << "\n" << err.str();
                    EXPECT_EQ(Leftovers(), "") << where;
                    bool told = false;
                    for (const char* message : Told) told = told || err.str().find(message) != std::string::npos;
                    // Any nonzero status needs a message, even when the records turn out complete.
                    if (status != 0) {
                        EXPECT_TRUE(told) << where << ": " << err.str();
                    }
                    // With a switch pending, the import may report failure although the next
                    // opening completes the work, so status 0 is demanded just when nothing was
                    // pending.
                    if (v.State == FileState::Done && !pending) {
                        EXPECT_EQ(status, 0) << where << ": done, yet reported as failed: " << err.str();
                    }
                    // A partial import into the existing datafile, say 6 or 7 records of 8, must
                    // also give status 1.
                    if (v.State != FileState::Done) {
                        EXPECT_EQ(status, 1) << where << ": not done, yet reported as done\n" << v.What;
                    }
                    if (!fired) {
                        EXPECT_EQ(v.State, FileState::Done) << where << "\n" << v.What;
                        break;
                    }
                    if (HasFailure()) return;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vora::integrity
