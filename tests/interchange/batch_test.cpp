#include "interchange/batch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "datafile/datafile_fixture.h"
#include "interchange/delimited_text.h"
#include "support/file_faults.h"
#include "support/run_command.h"

namespace vora {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

struct BatchTest : testing::DatafileTest {
    std::ostringstream out, err;

    int Export(const std::string& datafile, const std::string& file = "") {
        out.str("");
        err.str("");
        return ExportCommandLine(datafile, file, out, err);
    }
    int Import(const std::string& file, const std::string& datafile, const std::string& input = "") {
        err.str("");
        std::istringstream in(input);
        return ImportCommandLine(file, datafile, in, err);
    }
};

const char* const kLines =
    "\"Smith\",\"Boston, MA\",\"\"\r\n\"  Jones\",\"Paris\",\"1\"\r\n\"Brown\",\"\",\"it's\"\r\n";

TEST_F(BatchTest, ImportThenExportGivesBackTheSameLines) {
    WriteBytes("IN.CSV", kLines);
    EXPECT_EQ(Import("IN.CSV", "people"), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(std::filesystem::exists("PEOPLE.SCR"));  // created in capitals
    EXPECT_EQ(Export("people"), 0);
    EXPECT_EQ(out.str(), kLines);
    // Into the datafile that now exists: new records after the old ones, from standard input.
    EXPECT_EQ(Import("-", "PEOPLE", "Green,Rome,2\n"), 0);
    EXPECT_EQ(Export("PEOPLE", "OUT.TXT"), 0);
    EXPECT_EQ(Export("PEOPLE", "OUT.TXT"), 0);  // appended
    const std::string all = std::string(kLines) + "\"Green\",\"Rome\",\"2\"\r\n";
    EXPECT_EQ(ReadBytes("OUT.TXT"), all + all);
}

TEST_F(BatchTest, ExportAgreesWithSqlite3LineForLine) {
    if (testing::RunCommand("command -v sqlite3").empty()) GTEST_SKIP() << "sqlite3 is not installed";
    WriteBytes("IN.CSV", kLines);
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
TEST_F(BatchTest, AnExportShowsTheRecordsOfOneMoment) {
    constexpr int kRecords = 3000;
    WriteBytes("T.SCR", testing::ScreenFileText(testing::kTwoFields));
    const std::string records = testing::Records(kRecords);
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
            ASSERT_EQ(pread(f, last, 10, (kRecords - 1) * 10), 10);
            ASSERT_EQ(pwrite(f, last, 10, 0), 10);
            ASSERT_EQ(ftruncate(f, (kRecords - 1) * 10), 0);
            close(f);
            deleted = true;
        }
        if (lock >= 0) close(lock);
    };
    WriteBytes("T.QBX", records);
    platform::ClearFaults();
    ASSERT_EQ(Export("T"), 0);
    int steps = 0;
    for (platform::FileOp op : {platform::FileOp::Open, platform::FileOp::Read, platform::FileOp::Write,
                                platform::FileOp::Truncate, platform::FileOp::Rename, platform::FileOp::Remove})
        steps += platform::CountOps(op);
    ASSERT_EQ(out.str(), before);
    for (int step = 1; step <= steps; ++step) {
        WriteBytes("T.QBX", records);
        deleted = false;
        platform::ClearFaults();
        platform::RunBeforeOp(step, deleteFirst);
        ASSERT_EQ(Export("T"), 0) << err.str();
        platform::ClearFaults();
        const std::string shown = out.str();
        EXPECT_TRUE(shown == before || (deleted && shown == after))
            << "the delete before step " << step << " of " << steps << " left the export showing "
            << std::count(shown.begin(), shown.end(), '\n') << " lines, the first \""
            << shown.substr(0, shown.find('\r')) << "\"";
    }
}

TEST_F(BatchTest, RefusedOrFailedWorkChangesNothing) {
    std::string many;
    for (int i = 0; i <= MaxRecords; ++i) many += "a,b\r\n";
    WriteBytes("MANY.CSV", many);
    EXPECT_EQ(Import("MANY.CSV", "NEW"), 1);
    EXPECT_EQ(err.str(), "vora: Too many records to import - Maximum is 32,767\n");
    EXPECT_FALSE(std::filesystem::exists("NEW.SCR"));

    EXPECT_EQ(Import("NOPE.CSV", "NEW"), 1);
    EXPECT_EQ(err.str(), "vora: Can't find NOPE.CSV\n");
    EXPECT_EQ(Export("NOPE"), 1);
    EXPECT_EQ(err.str(), "vora: Can't find NOPE.SCR\n");

    // An existing datafile one record short of full takes one line, not two.
    WriteBytes("T.SCR", testing::ScreenFileText(testing::kTwoFields));
    const std::string full = testing::Records(MaxRecords - 1);
    WriteBytes("T.QBX", full);
    WriteBytes("TWO.CSV", "a,b\r\nc,d\r\n");
    EXPECT_EQ(Import("TWO.CSV", "T"), 1);
    EXPECT_EQ(err.str(), "vora: Maximum file size is 32,767 records.\n");
    EXPECT_EQ(ReadBytes("T.QBX"), full);

    // A disk that fills up part of the way.
    WriteBytes("T.QBX", testing::Records(3));
    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += "x,y\r\n";
    WriteBytes("MORE.CSV", lines);
    platform::InjectFault(platform::FileOp::Write, 3, ENOSPC, true);
    EXPECT_EQ(Import("MORE.CSV", "T"), 1);
    platform::ClearFaults();
    EXPECT_EQ(err.str(), "vora: Disk space or Write error\n");
    EXPECT_EQ(ReadBytes("T.QBX"), testing::Records(3));
    EXPECT_FALSE(std::filesystem::exists("T.QBJ"));

    // A record file that cannot be opened.
    std::filesystem::create_directory("D.QBX");
    WriteBytes("D.SCR", testing::ScreenFileText(testing::kTwoFields));
    EXPECT_EQ(Export("D"), 1);
    EXPECT_EQ(err.str(), "vora: Disk/File Error: D.QBX\n");

    WriteBytes("OUT.TXT", "kept\r\n");
    platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, true);
    EXPECT_EQ(Export("T", "OUT.TXT"), 1);
    platform::ClearFaults();
    EXPECT_EQ(ReadBytes("OUT.TXT"), "kept\r\n");

    platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, true);
    EXPECT_EQ(Import("TWO.CSV", "NEW"), 1);
    platform::ClearFaults();
    EXPECT_EQ(err.str(), "vora: Not enough free disk space\n");
    EXPECT_FALSE(std::filesystem::exists("NEW.SCR"));
    EXPECT_FALSE(std::filesystem::exists("NEW.QB$"));
}

TEST_F(BatchTest, WhatTheTextNeededIsToldAndTheWorkDone) {
    WriteBytes("IN.CSV", "\xEF\xBB\xBF" "caf\xC3\xA9,\xE2\x82\xAC\r\n");
    EXPECT_EQ(Import("IN.CSV", "N"), 0);
    EXPECT_EQ(err.str(), "vora: 1 character became \"?\"\n");
    EXPECT_EQ(ReadBytes("N.QBX"), "caf\x82?");
    WriteBytes("ONE.CSV", "just text\r\n");
    EXPECT_EQ(Import("ONE.CSV", "ONE"), 0);
    EXPECT_EQ(err.str(), "vora: Cannot determine fields - File must be Ascii comma delimited.\n");
}

int Status(const std::string& command) {
    const int raw = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST_F(BatchTest, TheProgramRunsThemWithoutATerminal) {
    const std::string vora = VORA_BINARY;
    WriteBytes("IN.CSV", kLines);
    EXPECT_EQ(Status(vora + " --import IN.CSV PEOPLE </dev/null"), 0);
    EXPECT_EQ(testing::RunCommand(vora + " --export PEOPLE </dev/null"), kLines);
    EXPECT_EQ(testing::RunCommand("printf 'a,b,c\\n' | " + vora + " --import - PEOPLE && " + vora + " --export PEOPLE"),
              std::string(kLines) + "\"a\",\"b\",\"c\"\r\n");
    EXPECT_EQ(Status(vora + " --export NOPE"), 1);
    EXPECT_EQ(Status(vora + " --import IN.CSV"), 2);
    EXPECT_EQ(Status(vora + " --export"), 2);
    EXPECT_EQ(testing::RunCommand("{ " + vora + " --export NOPE 2>&1; }"), "vora: Can't find NOPE.SCR\n");
}

}  // namespace
}  // namespace vora
