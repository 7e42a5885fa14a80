#include "interchange/batch.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <utility>

#include "datafile/datafile_fixture.h"
#include "datafile/screen_file.h"
#include "interchange/import_new.h"
#include "interchange/delimited_text.h"
#include "platform/cp437.h"
#include "platform/text_encoding.h"
#include "support/file_faults.h"
#include "support/run_command.h"

namespace vora {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

struct BatchTest : testing::DatafileTest {
    std::ostringstream Out, Err;
    // Standard output as a pipe (read from a copy) or as a file (read as written).
    OutputWaits Waits = OutputWaits::Maybe;

    int Export(const std::string& datafile, const std::string& file = "",
               platform::Charset charset = platform::Charset::Utf8) {
        Out.str("");
        Err.str("");
        return ExportCommandLine(datafile, file, charset, Out, Err, {}, Waits);
    }
    int Import(const std::string& file, const std::string& datafile, const std::string& input = "",
               bool header = false) {
        Err.str("");
        std::istringstream in(input);
        return ImportCommandLine(file, datafile, header, in, Err);
    }
};

const char* const Lines =
    "\"Smith\",\"Boston, MA\",\"\"\r\n\"  Jones\",\"Paris\",\"1\"\r\n\"Brown\",\"\",\"it's\"\r\n";

TEST_F(BatchTest, ImportThenExportGivesBackTheSameLines) {
    WriteBytes("IN.CSV", Lines);
    EXPECT_EQ(Import("IN.CSV", "people"), 0);
    EXPECT_EQ(Err.str(), "");
    EXPECT_TRUE(std::filesystem::exists("PEOPLE.SCR"));  // created in capitals
    EXPECT_EQ(Export("people"), 0);
    EXPECT_EQ(Out.str(), Lines);
    // Into the datafile that now exists: new records after the old ones, from standard input.
    EXPECT_EQ(Import("-", "PEOPLE", "Green,Rome,2\n"), 0);
    EXPECT_EQ(Export("PEOPLE", "OUT.TXT"), 0);
    EXPECT_EQ(Export("PEOPLE", "OUT.TXT"), 0);  // appended
    const std::string all = std::string(Lines) + "\"Green\",\"Rome\",\"2\"\r\n";
    EXPECT_EQ(ReadBytes("OUT.TXT"), all + all);
}

TEST_F(BatchTest, ExportAgreesWithSqlite3LineForLine) {
    if (testing::RunCommand("command -v sqlite3").empty()) GTEST_SKIP() << "sqlite3 is not installed";
    WriteBytes("IN.CSV", Lines);
    ASSERT_EQ(Import("IN.CSV", "PEOPLE"), 0);
    ASSERT_EQ(Export("PEOPLE", "OUT.CSV"), 0);
    WriteBytes("load.sql", "CREATE TABLE t(a, b, c);\n.mode csv\n.import OUT.CSV t\n");
    testing::RunCommand("sqlite3 people.db < load.sql");
    const std::string theirs = testing::RunCommand("sqlite3 -csv people.db 'SELECT * FROM t'");
    const std::string ours = ReadBytes("OUT.CSV");
    // Line for line, the same values (sqlite3 quotes only where it must).
    size_t a = 0, b = 0;
    std::string x, y;
    int lines = 0;
    while (NextDelimitedLine(ours, a, x)) {
        ASSERT_TRUE(NextDelimitedLine(theirs, b, y)) << theirs;
        EXPECT_EQ(SplitDelimitedLine(x), SplitDelimitedLine(y)) << y;
        ++lines;
    }
    EXPECT_FALSE(NextDelimitedLine(theirs, b, y));
    EXPECT_EQ(lines, 3);
}

// Another copy deletes record 1 (the last record moved into its place,
// then blanked) at each step of an export, as soon as it can have the
// datafile's lock: the export shows the records as they stood before the
// delete or after it, never one twice or one left out.
// Records too many to hold in memory are exported from a copy taken at one
// moment, whole and in order.
TEST_F(BatchTest, AnExportOfAFileLargerThanMemoryHoldsIsWholeAndInOrder) {
    const int count = 22000;  // records of 400 bytes: over the 8 MB kept in memory
    WriteBytes("BIG.SCR", "1\r\n\"NAME:\",400,3,5,\"\"\r\n\x1A");
    std::string records, lines;
    for (int i = 1; i <= count; ++i) {
        std::string r = "R" + std::to_string(i);
        lines += "\"" + r + "\"\r\n";
        r.resize(400, ' ');
        records += r;
    }
    WriteBytes("BIG.QBX", records);
    for (OutputWaits waits : {OutputWaits::Maybe, OutputWaits::Never}) {
        Waits = waits;
        ASSERT_EQ(Export("BIG", "", platform::Charset::Cp437), 0) << Err.str();
        const std::string text = Out.str();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), count);
        EXPECT_EQ(text.substr(0, 6), "\"R1\"\r\n");
        EXPECT_EQ(text.substr(text.size() - 10), "\"R22000\"\r\n");
        EXPECT_TRUE(text == lines);  // every line, the records split across reads too
    }
}

TEST_F(BatchTest, AnExportShowsTheRecordsOfOneMoment) {
    constexpr int Records = 30000;  // more than one piece read
    WriteBytes("T.SCR", testing::ScreenFileText(testing::TwoFields));
    const std::string records = testing::Records(Records);
    auto linesOf = [](const std::string& stored) {
        std::string lines;
        for (size_t at = 0; at < stored.size(); at += 10) {
            std::string name = stored.substr(at, 6);
            name.erase(name.find_last_not_of(' ') + 1);
            lines += "\"" + name + "\",\"\"\r\n";
        }
        return lines;
    };
    const std::string before = linesOf(records);
    const std::string after = linesOf(records.substr(records.size() - 10) + records.substr(10, records.size() - 20));
    // The other copy, without the observer's file layer: nothing when the lock is held.
    bool deleted = false;
    auto deleteFirst = [&] {
        const int lock = open("T.LCK", O_RDONLY);
        if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0) {
            const int f = open("T.QBX", O_RDWR);
            char last[10];
            ASSERT_EQ(pread(f, last, 10, (Records - 1) * 10), 10);
            ASSERT_EQ(pwrite(f, last, 10, 0), 10);
            ASSERT_EQ(ftruncate(f, (Records - 1) * 10), 0);
            close(f);
            deleted = true;
        }
        if (lock >= 0) close(lock);
    };
    // Read from a copy, or as the lines are written out; and into a file.
    for (OutputWaits waits : {OutputWaits::Maybe, OutputWaits::Never}) {
        for (const std::string target : {"", "OUT.TXT"}) {
            Waits = waits;
            auto exported = [&] {
                if (target.empty()) return Out.str();
                const std::string text = ReadBytes(target);
                std::filesystem::remove(target);
                return text;
            };
            WriteBytes("T.QBX", records);
            platform::ClearFaults();
            ASSERT_EQ(Export("T", target), 0);
            int steps = 0;
            for (platform::FileOp op : {platform::FileOp::Open, platform::FileOp::Read, platform::FileOp::Write,
                                        platform::FileOp::Truncate, platform::FileOp::Rename, platform::FileOp::Remove})
                steps += platform::CountOps(op);
            ASSERT_EQ(exported(), before);
            for (int step = 1; step <= steps; ++step) {
                WriteBytes("T.QBX", records);
                deleted = false;
                platform::ClearFaults();
                platform::RunBeforeOp(step, deleteFirst);
                ASSERT_EQ(Export("T", target), 0) << Err.str();
                platform::ClearFaults();
                const std::string shown = exported();
                EXPECT_TRUE(shown == before || (deleted && shown == after))
                    << "the delete before step " << step << " of " << steps << " left the export to \"" << target
                    << "\" showing " << std::count(shown.begin(), shown.end(), '\n') << " lines, the first \""
                    << shown.substr(0, shown.find('\r')) << "\"";
            }
        }
    }
}

// An import whose records cannot be taken back after a failure says so,
// instead of saying that nothing changed.
TEST_F(BatchTest, AFailedImportThatCannotBeTakenBackSaysSo) {
    WriteBytes("T.SCR", testing::ScreenFileText(testing::TwoFields));
    WriteBytes("T.QBX", testing::Records(3));
    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += "x,y\r\n";
    WriteBytes("MORE.CSV", lines);
    platform::InjectFault(platform::FileOp::Write, 2, ENOSPC, true);
    platform::InjectFault(platform::FileOp::Truncate, 1, EIO, true);
    EXPECT_EQ(Import("MORE.CSV", "T"), 1);
    platform::ClearFaults();
    EXPECT_EQ(Err.str(), "vora: Disk space or Write error: write T.QBX: No space left on device - what was written "
                         "may not have been taken back: truncate T.QBX: Input/output error\n");
}

TEST_F(BatchTest, RefusedOrFailedWorkChangesNothing) {
    std::string many;
    for (int i = 0; i <= MaxRecords; ++i) many += "a,b\r\n";
    WriteBytes("MANY.CSV", many);
    EXPECT_EQ(Import("MANY.CSV", "NEW"), 1);
    EXPECT_EQ(Err.str(), "vora: Too many records to import - Maximum is 32,767\n");
    EXPECT_FALSE(std::filesystem::exists("NEW.SCR"));

    EXPECT_EQ(Import("NOPE.CSV", "NEW"), 1);
    EXPECT_EQ(Err.str(), "vora: Can't find NOPE.CSV\n");
    std::filesystem::create_directory("DIR.CSV");
    EXPECT_EQ(Import("DIR.CSV", "NEW"), 1);
    EXPECT_EQ(Err.str(), "vora: Can't find DIR.CSV\n");
    EXPECT_EQ(Export("NOPE"), 1);
    EXPECT_EQ(Err.str(), "vora: Can't find NOPE.SCR\n");

    // An existing datafile one record short of full takes one line, not two.
    WriteBytes("T.SCR", testing::ScreenFileText(testing::TwoFields));
    const std::string full = testing::Records(MaxRecords - 1);
    WriteBytes("T.QBX", full);
    WriteBytes("TWO.CSV", "a,b\r\nc,d\r\n");
    EXPECT_EQ(Import("TWO.CSV", "T"), 1);
    EXPECT_EQ(Err.str(), "vora: Maximum file size is 32,767 records.\n");
    EXPECT_EQ(ReadBytes("T.QBX"), full);

    // A disk that fills up part of the way.
    WriteBytes("T.QBX", testing::Records(3));
    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += "x,y\r\n";
    WriteBytes("MORE.CSV", lines);
    platform::InjectFault(platform::FileOp::Write, 2, ENOSPC, true);  // after the journal
    EXPECT_EQ(Import("MORE.CSV", "T"), 1);
    platform::ClearFaults();
    EXPECT_EQ(Err.str(), "vora: Disk space or Write error: write T.QBX: No space left on device\n");
    EXPECT_EQ(ReadBytes("T.QBX"), testing::Records(3));
    EXPECT_FALSE(std::filesystem::exists("T.QBJ"));

    // A record file that cannot be opened.
    std::filesystem::create_directory("D.QBX");
    WriteBytes("D.SCR", testing::ScreenFileText(testing::TwoFields));
    EXPECT_EQ(Export("D"), 1);
    EXPECT_EQ(Err.str(), "vora: Disk/File Error: D.QBX\n");

    WriteBytes("OUT.TXT", "kept\r\n");
    platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, true);
    EXPECT_EQ(Export("T", "OUT.TXT"), 1);
    platform::ClearFaults();
    EXPECT_EQ(ReadBytes("OUT.TXT"), "kept\r\n");

    // The records failing to read at the last read, after lines were written
    // (to a file, as they are read; to a pipe, from a copy).
    WriteBytes("T.QBX", testing::Records(30000));
    for (const std::string target : {"OUT.TXT", ""}) {
        platform::ClearFaults();
        ASSERT_EQ(Export("T", target), 0);
        const int reads = platform::CountOps(platform::FileOp::Read);
        WriteBytes("OUT.TXT", "kept\r\n");
        platform::ClearFaults();
        platform::InjectFault(platform::FileOp::Read, reads, EIO, true);
        EXPECT_EQ(Export("T", target), 1) << target;
        platform::ClearFaults();
        EXPECT_EQ(Err.str().substr(0, 27), "vora: Disk/File Error: read") << Err.str();
        EXPECT_EQ(ReadBytes("OUT.TXT"), "kept\r\n");
    }

    platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, true);
    EXPECT_EQ(Import("TWO.CSV", "NEW"), 1);
    platform::ClearFaults();
    EXPECT_EQ(Err.str(), "vora: Not enough free disk space: write NEW.QB$: No space left on device\n");
    EXPECT_FALSE(std::filesystem::exists("NEW.SCR"));
    EXPECT_FALSE(std::filesystem::exists("NEW.QB$"));
}

TEST_F(BatchTest, WhatTheTextNeededIsToldAndTheWorkDone) {
    WriteBytes("IN.CSV", "\xEF\xBB\xBF" "caf\xC3\xA9,\xE2\x82\xAC\r\n");
    EXPECT_EQ(Import("IN.CSV", "N"), 0);
    EXPECT_EQ(Err.str(), "vora: 1 character became \"?\"\n");
    EXPECT_EQ(ReadBytes("N.QBX"), "caf\x82?");
    WriteBytes("ONE.CSV", "just text\r\n");
    EXPECT_EQ(Import("ONE.CSV", "ONE"), 0);
    EXPECT_EQ(Err.str(), "vora: Cannot determine fields - File must be Ascii comma delimited.\n");
}

std::vector<std::string> Names(const FieldTable& t) {
    std::vector<std::string> names;
    for (const FieldDef& f : t.Fields()) names.push_back(f.Name);
    return names;
}

// Gives the exit code, or -1 if the command did not end by itself, for example through a signal.
// std::system returns a wait status, which has to be unpacked first.
int Status(const std::string& command) {
    const int raw = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST_F(BatchTest, TheProgramRunsThemWithoutATerminal) {
    const std::string vora = VORA_BINARY;
    WriteBytes("IN.CSV", Lines);
    EXPECT_EQ(Status(vora + " --import IN.CSV PEOPLE </dev/null"), 0);
    EXPECT_EQ(testing::RunCommand(vora + " --export PEOPLE </dev/null"), Lines);
    EXPECT_EQ(testing::RunCommand("printf 'a,b,c\\n' | " + vora + " --import - PEOPLE && " + vora + " --export PEOPLE"),
              std::string(Lines) + "\"a\",\"b\",\"c\"\r\n");
    EXPECT_EQ(Status(vora + " --export NOPE"), 1);
    EXPECT_EQ(Status(vora + " --import IN.CSV"), 2);
    EXPECT_EQ(Status(vora + " --export"), 2);
    EXPECT_EQ(testing::RunCommand("{ " + vora + " --export NOPE 2>&1; }"), "vora: Can't find NOPE.SCR\n");
}

// Status and standard error of a shell command (standard output dropped).
std::pair<int, std::string> StatusAndErrors(const std::string& command) {
    // The command's own redirections come after the group's, so they hold.
    const std::string all =
        testing::RunCommand("( { " + command + "; echo \"status $?\" >&2; } 2>&1 >/dev/null )");
    const size_t at = all.rfind("status ");
    return {at == std::string::npos ? -1 : std::atoi(all.c_str() + at + 7), all.substr(0, at)};
}

TEST_F(BatchTest, AnExportIntoAPipeNeverKeepsOtherCopiesWaitingForItsReader) {
    // More lines than a pipe holds: the export waits for its reader to read
    // on, without the lock, which another copy takes meanwhile. Into a file
    // it writes the lines as it reads the records: the same lines.
    const std::string vora = VORA_BINARY;
    WriteBytes("BIG.SCR", "1\r\n\"NAME:\",100,3,5,\"\"\r\n\x1A");
    WriteBytes("BIG.QBX", testing::Records(20000, 100));
    FILE* lines = popen((vora + " --export BIG").c_str(), "r");
    ASSERT_NE(lines, nullptr);
    char first;
    ASSERT_EQ(std::fread(&first, 1, 1, lines), 1u);
    const int lock = open("BIG.LCK", O_RDONLY);
    EXPECT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    close(lock);
    std::string piped(1, first);
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, lines)) > 0;) piped.append(buffer, got);
    EXPECT_EQ(pclose(lines), 0);
    EXPECT_EQ(std::count(piped.begin(), piped.end(), '\n'), 20000);
    EXPECT_EQ(std::system((vora + " --export BIG >OUT.TXT").c_str()), 0);
    EXPECT_TRUE(ReadBytes("OUT.TXT") == piped);
    EXPECT_EQ(Status(vora + " --export BIG"), 0);  // into /dev/null
}

TEST_F(BatchTest, StandardStreamsClosedOrFailingNeverReachADatafile) {
    const std::string vora = VORA_BINARY;
    WriteBytes("T.SCR", testing::ScreenFileText(testing::TwoFields));
    WriteBytes("T.QBX", testing::Records(3));
    // With standard output closed, the record file would be opened as it.
    EXPECT_EQ(StatusAndErrors(vora + " --export T >&-"),
              std::make_pair(1, std::string("vora: Disk space or Write error: standard output\n")));
    EXPECT_EQ(StatusAndErrors(vora + " --export T >/dev/full"),
              std::make_pair(1, std::string("vora: Disk space or Write error: standard output\n")));
    EXPECT_EQ(ReadBytes("T.QBX"), testing::Records(3));
    // Closed standard input reads as empty; a closed error stream keeps the status.
    EXPECT_EQ(StatusAndErrors(vora + " --import - T <&-").first, 0);
    EXPECT_EQ(StatusAndErrors(vora + " --export T >&- 2>&-").first, 1);
    EXPECT_EQ(ReadBytes("T.QBX"), testing::Records(3));
    WriteBytes("IN.CSV", "a,b\r\n");
    EXPECT_EQ(StatusAndErrors(vora + " --import IN.CSV T >&- 2>&- <&-").first, 0);
    EXPECT_EQ(ReadBytes("T.QBX"), testing::Records(3) + "a     b   ");
}

TEST_F(BatchTest, AnExportIntoAFileOfTheDatafileIsRefused) {
    const std::string vora = VORA_BINARY;
    WriteBytes("T.SCR", testing::ScreenFileText(testing::TwoFields));
    WriteBytes("T.QBX", testing::Records(3));
    WriteBytes("T.CAL", "");
    std::filesystem::create_hard_link("T.QBX", "LINKED");
    std::filesystem::create_symlink("T.SCR", "POINTER");
    for (const char* target : {"T.QBX", "t.qbx", "LINKED", "POINTER", "T.CAL"}) {
        EXPECT_EQ(Export("T", target), 1) << target;
        EXPECT_NE(Err.str().find("Cannot export into T."), std::string::npos) << Err.str();
    }
    EXPECT_EQ(StatusAndErrors(vora + " --export T >>T.QBX"),
              std::make_pair(1, std::string("vora: Cannot export into T.QBX: it is a file of datafile T\n")));
    EXPECT_EQ(ReadBytes("T.QBX"), testing::Records(3));
    EXPECT_EQ(ReadBytes("T.CAL"), "");
    EXPECT_EQ(Export("T", "OTHER.TXT"), 0);  // a file of its own is written
}

TEST_F(BatchTest, ANewDatafileNeverReplacesFilesLeftWithoutTheirScreenFile) {
    WriteBytes("IN.CSV", "x,y\r\n");
    struct Case {
        const char* File;
        const char* Message;
    } cases[] = {
        {"T.QBX", "vora: T.QBX has no ScreenFile T.SCR - nothing imported\n"},
        {"T.CAL", "vora: T.CAL has no ScreenFile T.SCR - nothing imported\n"},
        {"t.qbx", "vora: t.qbx has no ScreenFile T.SCR - nothing imported\n"},
    };
    for (const Case& c : cases) {
        WriteBytes(c.File, testing::Records(2));
        EXPECT_EQ(Import("IN.CSV", "T"), 1) << c.File;
        EXPECT_EQ(Err.str(), c.Message);
        EXPECT_EQ(ReadBytes(c.File), testing::Records(2));
        EXPECT_FALSE(std::filesystem::exists("T.SCR"));
        std::filesystem::remove(c.File);
    }
}

TEST_F(BatchTest, InputIsReadAsAStreamWithinBounds) {
    const std::string vora = VORA_BINARY;
    // A line longer than 64 KB ends the import, whatever kind of file it comes from.
    WriteBytes("LONG.CSV", "a,b\r\nc,d\r\n" + std::string(MaxLineBytes + 1, 'x') + "\r\n");
    EXPECT_EQ(Import("LONG.CSV", "NEW"), 1);
    EXPECT_EQ(Err.str(), "vora: Line 3 too long to import - Maximum is 65,536 characters\n");
    WriteBytes("LONG.CSV", "a," + std::string(MaxLineBytes - 2, 'x') + "\r\n");
    EXPECT_EQ(Import("LONG.CSV", "NEW"), 0);  // 64 KB exactly is read
    std::filesystem::remove("NEW.SCR");
    std::filesystem::remove("NEW.QBX");
    std::filesystem::remove("NEW.CAL");
    // Endless input ends quickly, within little memory (read whole it took
    // gigabytes). The sanitizers reserve more address space than the bound.
#if defined(__SANITIZE_ADDRESS__)
    const std::string bounded;
#else
    const std::string bounded = "ulimit -v 400000; ";
#endif
    EXPECT_EQ(StatusAndErrors(bounded + vora + " --import /dev/zero Z"),
              std::make_pair(1, std::string("vora: Line 1 too long to import - Maximum is 65,536 characters\n")));
    EXPECT_EQ(StatusAndErrors(bounded + "yes a,b | " + vora + " --import - Z"),
              std::make_pair(1, std::string("vora: Too many records to import - Maximum is 32,767\n")));
    EXPECT_EQ(StatusAndErrors(bounded + "cat /dev/zero | " + vora + " --import - Z").first, 1);
    EXPECT_FALSE(std::filesystem::exists("Z.SCR"));
    // A pipe is read once, and its copy serves the passes a new datafile takes.
    EXPECT_EQ(StatusAndErrors("printf 'x,\"ab\"\\ny,\"c\\nd\"\\n' | " + vora + " --import - P"),
              std::make_pair(0, std::string("vora: 1 line break inside quotes read as blanks\n")));
    EXPECT_EQ(ReadBytes("P.QBX"), "xab yc d");
    // Into an existing datafile a full one refuses the input before reading it all.
    WriteBytes("T.SCR", testing::ScreenFileText(testing::TwoFields));
    WriteBytes("T.QBX", testing::Records(3));
    EXPECT_EQ(StatusAndErrors(bounded + "yes a,b | " + vora + " --import - T").first, 1);
    EXPECT_EQ(ReadBytes("T.QBX"), testing::Records(3));
}

TEST_F(BatchTest, ExportsAreUtf8UnlessTheStoredBytesAreAskedFor) {
    WriteBytes("T.SCR", testing::ScreenFileText(testing::TwoFields));
    // Code page 437: u-umlaut, e-acute, a smiley (code 1), the pound sign.
    WriteBytes("T.QBX", std::string("Z\x81rich") + "Caf\x82" + "\x01 x\x9C  " + "    ");
    EXPECT_EQ(Export("T"), 0);
    EXPECT_EQ(Out.str(), "\"Z\xC3\xBCrich\",\"Caf\xC3\xA9\"\r\n\"\xE2\x98\xBA x\xC2\xA3\",\"\"\r\n");
    EXPECT_EQ(Export("T", "", platform::Charset::Cp437), 0);
    EXPECT_EQ(Out.str(), "\"Z\x81rich\",\"Caf\x82\"\r\n\"\x01 x\x9C\",\"\"\r\n");
    // Read back, either gives the stored bytes again.
    for (auto charset : {platform::Charset::Utf8, platform::Charset::Cp437}) {
        ASSERT_EQ(Export("T", "", charset), 0);
        for (const char* f : {"BACK.SCR", "BACK.QBX", "BACK.cal"}) std::filesystem::remove(f);
        ASSERT_EQ(Import("-", "BACK", Out.str()), 0);
        EXPECT_EQ(ReadBytes("BACK.QBX"), std::string("Z\x81richCaf\x82") + "\x01 x\x9C      ");
    }
}

TEST_F(BatchTest, AHeaderLineNamesTheFieldsOfANewDatafile) {
    WriteBytes("IN.CSV",
               "name,Town Name,\"e-mail: \",@#total,,name,a very long column name indeed,[x],Wide\r\n"
               "Smith,Boston,s@x.org,1,,Sam,long,y," + std::string(70, 'w') + "\r\n");
    ASSERT_EQ(Import("-", "H", ReadBytes("IN.CSV"), true), 0);
    FieldTable t;
    ASSERT_TRUE(ParseScreenFile(ReadBytes("H.SCR"), t, LoadPurpose::DataEntry));
    EXPECT_EQ(Names(t),
              (std::vector<std::string>{"NAME:", "TOWN NAME:", "E-MAIL:", "TOTAL:", "F5:", "NAME2:",
                                        "A VERY LONG COLUMN N:", "X:", "WIDE:"}));
    EXPECT_EQ(ReadBytes("H.SCR").find_first_of("@#"), std::string::npos);  // no marks taken from the text
    EXPECT_EQ(t.At(9).Width, 70);
    // The header line is no record.
    EXPECT_EQ(ReadBytes("H.QBX").substr(0, 5), "Smith");
    EXPECT_EQ(ReadBytes("H.QBX").size(), static_cast<size_t>(t.RecordLength));
    // Into an existing datafile the first line is skipped.
    WriteBytes("MORE.CSV", "name,Town Name\r\nJones,Paris\r\n");
    ASSERT_EQ(Import("MORE.CSV", "H", "", true), 0);
    ASSERT_EQ(Export("H"), 0);
    EXPECT_EQ(Out.str().substr(Out.str().find("\r\n") + 2, 16), "\"Jones\",\"Paris\",");
    // A label leaves its data area room on the row; names stay different.
    EXPECT_EQ(HeaderLabels({"Wide column"}, {0, 75}), std::vector<std::string>({"", "WIDE:"}));
    EXPECT_EQ(HeaderLabels({"Wide", "WIDE"}, {0, 1, 1}), std::vector<std::string>({"", "WIDE:", "WIDE2:"}));
}

TEST_F(BatchTest, Sqlite3ReadsTheExportAndWritesWhatTheImportNamesItsFieldsFrom) {
    if (testing::RunCommand("command -v sqlite3").empty()) GTEST_SKIP() << "sqlite3 is not installed";
    const std::string vora = VORA_BINARY;
    WriteBytes("make.sql", R"(CREATE TABLE people(name, city, "Zip Code", note);
INSERT INTO people VALUES('Zürich Bank', 'Köln', '8001', 'café, "crème"');
INSERT INTO people VALUES('Müller', 'Málaga', '01000', '{"a": 1}');
INSERT INTO people VALUES('O''Brien', 'Genève', '1200', '');
.headers on
.mode csv
.once FROM.CSV
SELECT * FROM people;
)");
    testing::RunCommand("sqlite3 db.sqlite < make.sql");
    ASSERT_EQ(StatusAndErrors(vora + " --import --header FROM.CSV PEOPLE").first, 0);
    FieldTable t;
    ASSERT_TRUE(ParseScreenFile(ReadBytes("PEOPLE.SCR"), t, LoadPurpose::DataEntry));
    EXPECT_EQ(Names(t),
              (std::vector<std::string>{"NAME:", "CITY:", "ZIP CODE:", "NOTE:"}));
    ASSERT_EQ(StatusAndErrors(vora + " --export PEOPLE > OUT.CSV").first, 0);
    WriteBytes("load.sql", "CREATE TABLE back(name, city, zip, note);\n.import --csv OUT.CSV back\n");
    testing::RunCommand("sqlite3 db.sqlite < load.sql");
    // The same text, accents and all; quotes become apostrophes, as every export makes them.
    WriteBytes("ours.sql", ".mode csv\nSELECT * FROM back;\n");
    WriteBytes("theirs.sql", R"(.mode csv
SELECT name, city, "Zip Code", replace(note, '"', '''') FROM people;
)");
    const std::string ours = testing::RunCommand("sqlite3 db.sqlite < ours.sql");
    const std::string theirs = testing::RunCommand("sqlite3 db.sqlite < theirs.sql");
    EXPECT_NE(ours.find("Zürich Bank"), std::string::npos) << ours;
    EXPECT_EQ(ours, theirs);
}

// The values of every record of datafile `base`, trailing blanks removed, in UTF-8.
std::vector<std::vector<std::string>> StoredValues(const std::string& base) {
    FieldTable t;
    std::vector<std::vector<std::string>> records;
    if (!ParseScreenFile(ReadBytes(base + ".SCR"), t, LoadPurpose::DataEntry) || t.RecordLength <= 0) return records;
    const std::string bytes = ReadBytes(base + ".QBX");
    for (size_t at = 0; at + static_cast<size_t>(t.RecordLength) <= bytes.size(); at += t.RecordLength) {
        std::vector<std::string> values;
        size_t from = at;
        for (int f = 1; f <= t.FieldCount; ++f) {
            std::string v = bytes.substr(from, static_cast<size_t>(t.At(f).Width));
            from += static_cast<size_t>(t.At(f).Width);
            v.erase(v.find_last_not_of(' ') + 1);
            values.push_back(platform::Cp437ToUtf8(v));
        }
        records.push_back(values);
    }
    return records;
}

// The files of csv-spectrum, a public acid test for CSV readers, each read
// with its header line. Where this program's rules give another value than
// the test's own answer, the case says so.
TEST_F(BatchTest, ThePublicCsvAcidTestFilesReadAsTheLineRulesSay) {
    using RecordRows = std::vector<std::vector<std::string>>;
    const RecordRows oneTwoThree = {{"1", "2", "3"}};
    const RecordRows newlines = {{"1", "2", "3"}, {"Once upon  a time", "5", "6"}, {"7", "8", "9"}};
    struct Case {
        const char* Name;
        std::string Csv;
        RecordRows Records;
        const char* Note;
    } cases[] = {
        {"simple", "a,b,c\n1,2,3\n", oneTwoThree, ""},
        {"simple_crlf", "a,b,c\r\n1,2,3\r\n", oneTwoThree, ""},
        {"utf8", "a,b,c\n1,2,3\n4,5,\xCA\xA4\n", {{"1", "2", "3"}, {"4", "5", "?"}},
         "vora: 1 character became \"?\"\n"},  // code page 437 has no U+02A4
        {"empty", "a,b,c\n1,\"\",\"\"\n2,3,4\n", {{"1", "", ""}, {"2", "3", "4"}}, ""},
        {"empty_crlf", "a,b,c\r\n1,\"\",\"\"\r\n2,3,4\r\n", {{"1", "", ""}, {"2", "3", "4"}}, ""},
        {"comma_in_quotes", "first,last,address,city,zip\nJohn,Doe,120 any st.,\"Anytown, WW\",08123\n",
         {{"John", "Doe", "120 any st.", "Anytown, WW", "08123"}}, ""},
        // A line break inside quotes is read as a blank.
        {"newlines", "a,b,c\n1,2,3\n\"Once upon \na time\",5,6\n7,8,9\n", newlines,
         "vora: 1 line break inside quotes read as blanks\n"},
        {"newlines_crlf", "a,b,c\r\n1,2,3\r\n\"Once upon \r\na time\",5,6\r\n7,8,9\r\n", newlines,
         "vora: 1 line break inside quotes read as blanks\n"},
        {"escaped_quotes", "a,b\n1,\"ha \"\"ha\"\" ha\"\n3,4\n", {{"1", "ha \"ha\" ha"}, {"3", "4"}}, ""},
        {"quotes_and_newlines", "a,b\n1,\"ha \n\"\"ha\"\" \nha\"\n3,4\n", {{"1", "ha  \"ha\"  ha"}, {"3", "4"}},
         "vora: 2 line breaks inside quotes read as blanks\n"},
        {"json", "key,val\n1,\"{\"\"type\"\": \"\"Point\"\", \"\"coordinates\"\": [102.0, 0.5]}\"\n",
         {{"1", "{\"type\": \"Point\", \"coordinates\": [102.0, 0.5]}"}}, ""},
        {"null", "a,b,c\n1,,2\n3,\"NULL\",4\n5,NULL,6\n", {{"1", "", "2"}, {"3", "NULL", "4"}, {"5", "NULL", "6"}}, ""},
        // Differs: text that is not UTF-8 is code page 437, so Latin-1's
        // copyright sign (A9) reads as the code page's "⌐".
        {"latin1", "a,b,c\n1,2,3\n4,5,\xA9\n", {{"1", "2", "3"}, {"4", "5", "\xE2\x8C\x90"}}, ""},
        // Differs twice: Latin-1's degree sign (B0) is "░" in code page 437,
        // and an unquoted item loses its quotes.
        {"location_coordinates",
         "Contact Phone Number,Location Coordinates,Cities,Counties\n"
         "02095257564,37\xB0" "36'37.8\"N 121\xB0" "2'17.9\"W,Modesto,Stanislaus",
         {{"02095257564", "37\xE2\x96\x91" "36'37.8N 121\xE2\x96\x91" "2'17.9W", "Modesto", "Stanislaus"}}, ""},
        // Differs: a CR alone ends no line (every CR is dropped), so the
        // whole file is one header line of nine items and no record.
        {"newlines_cr", "a,b,c\r1,2,3\r\"Once upon \ra time\",5,6\r7,8,9\r", {}, ""},
    };
    for (const Case& c : cases) {
        const std::string base = std::string("S") + std::to_string(&c - cases);
        EXPECT_EQ(Import("-", base, c.Csv, true), 0) << c.Name << ": " << Err.str();
        EXPECT_EQ(Err.str(), c.Note) << c.Name;
        EXPECT_EQ(StoredValues(base), c.Records) << c.Name;
    }
}

}  // namespace
}  // namespace vora
