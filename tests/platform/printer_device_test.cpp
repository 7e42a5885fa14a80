/*
 * Print jobs are followed here from a device name to the bytes that arrive. A name is resolved to
 * a file, program, spooler or serial line through VORA_ environment variables, and a job is sent
 * there either in one call or piece by piece through a PrintDevice. Ordinary programs such as tee
 * and cat, a small script named lp and a pseudo-terminal play the printers, so the tests can read
 * back what was delivered. The mappings are process-wide state, so the fixtures clear them before
 * and after each test that uses them.
 */
#include "platform/printer_device.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vora::platform {
namespace {

// A file that cannot be opened reads as an empty string, so a job that never arrived shows up as a
// failed comparison.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every byte value once, and the ones a text path would touch again.
std::string AllBytes() {
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    // The two NULs need their explicit length: taken as a C string they would be empty. The job
    // comes to 256 + 6 + 2 = 264 bytes.
    return bytes + "\r\n\n\r\x1A\x0C" + std::string("\0\0", 2);
}

// A temporary directory; the device variables it sets are removed afterwards.
struct PrinterDeviceTest : ::testing::Test {
    vora::testing::TempTree Tree;
    // Initialised from Tree, so it must stay declared after it.
    std::filesystem::path Dir = Tree.Root();

    void SetUp() override {
        // REPORT.TXT is sent as a bare name and then looked for under Dir, which relies on the
        // working directory being the tree's root.
        Tree.Enter("");
        // A mapping inherited from the shell that runs the tests would otherwise send LPT1:
        // elsewhere or make the unmapped LPT3: succeed.
        Unmap();
    }
    void TearDown() override {
        Unmap();
    }
    static void Unmap() {
        for (const char* v : {"VORA_LPT1", "VORA_LPT2", "VORA_LPT3", "VORA_COM1", "VORA_COM2", "VORA_COM3",
                              "VORA_COM4"})
            unsetenv(v);
    }
    std::string Path(const char* name) const { return (Dir / name).string(); }
};

// Case and the final colon do not matter, and a COM name may carry line settings after its colon.
// Numbers stop at LPT3 and COM4, and LPT1.TXT is a file although it begins like a device.
TEST(PrintDeviceNames, DevicesAndFiles) {
    const struct {
        const char* Name;
        bool Device;
    } cases[] = {
        {"LPT1:", true}, {"lpt3:", true}, {"LPT2", true},  {"PRN", true},      {"prn:", true},
        {"COM1:", true}, {"com4:", true}, {"COM2:9600,N,8,1", true},           {"LPT4:", false},
        {"COM5:", false}, {"LPT1.TXT", false}, {"REPORT.TXT", false},         {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPrintDeviceName(c.Name), c.Device) << c.Name;
}

TEST_F(PrinterDeviceTest, WhereEachNameGoes) {
    // The doubled blank checks that a run of spaces separates words without making an empty
    // argument.
    setenv("VORA_LPT2", "|tee  -a out.bin", 1);
    setenv("VORA_COM2", Path("com.bin").c_str(), 1);
    DeviceTarget t;
    std::string error;

    ASSERT_TRUE(ResolvePrintDevice("lpt1:", t, error));  // the spooler's default queue
    EXPECT_EQ(t.Kind, DeviceTarget::Kind::Spooler);
    ASSERT_TRUE(ResolvePrintDevice("PRN", t, error));
    EXPECT_EQ(t.Kind, DeviceTarget::Kind::Spooler);

    ASSERT_TRUE(ResolvePrintDevice("LPT2:", t, error));
    EXPECT_EQ(t.Program, (std::vector<std::string>{"tee", "-a", "out.bin"}));  // words, no shell
    ASSERT_TRUE(ResolvePrintDevice("COM2:", t, error));                         // a mapped file
    EXPECT_EQ(t.Kind, DeviceTarget::Kind::File);
    EXPECT_EQ(t.Path, Path("com.bin"));
    ASSERT_TRUE(ResolvePrintDevice("COM1:", t, error));  // unmapped: the serial line
    EXPECT_EQ(t.Kind, DeviceTarget::Kind::SerialLine);

    EXPECT_FALSE(ResolvePrintDevice("LPT3:", t, error));  // no spooler default beyond LPT1:
    EXPECT_NE(error.find("VORA_LPT3"), std::string::npos);
    // A pipe sign followed by blanks names no program, so it is refused, not treated as a command
    // with no words.
    setenv("VORA_LPT3", "|  ", 1);
    EXPECT_FALSE(ResolvePrintDevice("LPT3:", t, error));
}

TEST_F(PrinterDeviceTest, ExactBytesReachFilesAndPrograms) {
    const std::string job = AllBytes();
    setenv("VORA_LPT1", Path("lpt1.bin").c_str(), 1);
    setenv("VORA_LPT2", ("|tee " + Path("lpt2.bin")).c_str(), 1);
    setenv("VORA_COM3", Path("com3.bin").c_str(), 1);
    const struct {
        const char* Device;
        const char* File;
    } cases[] = {{"LPT1:", "lpt1.bin"}, {"PRN", "lpt1.bin"}, {"lpt2:", "lpt2.bin"},
                 {"COM3:", "com3.bin"}, {"REPORT.TXT", "REPORT.TXT"}};
    for (const auto& c : cases) {
        // LPT1: and PRN share lpt1.bin and mapped files are appended to, so without this the PRN
        // case would find the job twice.
        std::filesystem::remove(Dir / c.File);
        std::string error;
        ASSERT_TRUE(SendPrintJob(c.Device, job, error)) << c.Device << ": " << error;
        EXPECT_EQ(ReadAll(Dir / c.File), job) << c.Device;
    }
    // Files and mapped files take later jobs after the earlier ones.
    std::string error;
    // lpt1.bin still holds the PRN case's 264 bytes, so the 6 added here must make 270.
    ASSERT_TRUE(SendPrintJob("LPT1:", "second", error));
    EXPECT_EQ(ReadAll(Dir / "lpt1.bin"), job + "second");
}

TEST_F(PrinterDeviceTest, StreamedJobArrivesWhole) {
    setenv("VORA_LPT2", ("|tee " + Path("out.bin")).c_str(), 1);
    const std::string page(100000, 'x');  // more than a pipe holds
    {
        PrintDevice out("LPT2:");
        out.Write("\x1b@");
        out.Write(page);
        out.Write("\x0c");
        // The file is read straight after this block, so tee must have taken its input and ended
        // by the time the block is left.
        out.Close();
    }
    EXPECT_EQ(ReadAll(Dir / "out.bin"), "\x1b@" + page + "\x0c");
}

TEST_F(PrinterDeviceTest, FailuresAreNeverTakenAsPrinted) {
    const std::string big(1 << 20, 'x');  // fills the pipe of a program that reads nothing
    const struct {
        const char* What;
        const char* Mapping;
        std::string Job;
        const char* Says;
    } cases[] = {
        {"the program fails", "|false", "job", ""},  // before or after taking the job
        {"the program reads the job and reports why", "|cat - /no/such/file", "job", "cat: /no/such/file"},
        {"the program is missing", "|/no/such/program -x", "job", "cannot start"},
        {"the program stops reading", "|true", big, "write failed"},
        {"the device path cannot be opened", "/no/such/dir/printer", "job", "cannot open"},
    };
    // The program true exits with 0, so its status alone would pass for success; the failed write
    // of 1,048,576 bytes is what tells. Writing to a pipe nobody reads also raises SIGPIPE, which
    // by default would end the test process before it could check anything.
    for (const auto& c : cases) {
        setenv("VORA_LPT2", c.Mapping, 1);
        std::string error;
        EXPECT_FALSE(SendPrintJob("LPT2:", c.Job, error)) << c.What;
        // The first case has an empty text to look for, which is found in every string, so that
        // case checks just the refusal.
        EXPECT_NE(error.find(c.Says), std::string::npos) << c.What << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(SendPrintJob("LPT3:", "job", error));  // unmapped
}

// Tabs, line ends and form feeds still count as text; Esc, backspace, NUL and DEL make a job raw.
// Text is converted to UTF-8 and loses a line end after its last form feed, while one after an
// earlier form feed stays. Raw bytes go through unchanged.
TEST(SpoolerJobs, PlainTextUnlessThePrinterHasCodes) {
    const struct {
        const char* What;
        std::string Job;
        bool Raw;
        std::string Bytes;  // what lp is given
    } cases[] = {
        // The line end after the last form feed would be a blank page of its own.
        {"report lines and pages", "\rReport\tA\r\n\x0c\r\nB\r\n\x0c\r\n", false, "\rReport\tA\r\n\x0c\r\nB\r\n\x0c"},
        {"a form without a form feed", "A\r\n\r\n", false, "A\r\n\r\n"},
        {"code page 437 letters and lines", "Z\x81rich \xC4\xB3\xFF", false, "Z\xC3\xBCrich \xE2\x94\x80\xE2\x94\x82\xC2\xA0"},
        {"an escape sequence", "\x1B\x0F\rZ\x81rich", true, "\x1B\x0F\rZ\x81rich"},
        {"a backspace", "a\bb", true, "a\bb"},
        {"a NUL", std::string("a\0b", 3), true, std::string("a\0b", 3)},
        {"DEL", "a\x7F", true, "a\x7F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HoldsPrinterCodes(c.Job), c.Raw) << c.What;
        const SpoolerJob job = MakeSpoolerJob(c.Job);
        EXPECT_EQ(job.Bytes, c.Bytes) << c.What;
        const std::vector<std::string> raw = {"lp", "-o", "raw"}, text = {"lp", "-o", "document-format=text/plain"};
        EXPECT_EQ(job.Command, c.Raw ? raw : text) << c.What;
    }
}

// An `lp` of our own first on PATH: it keeps its arguments and its input, or
// fails as lp does without a queue.
struct FakeSpoolerTest : PrinterDeviceTest {
    // Kept for TearDown. An unset PATH gives a null pointer, from which a std::string must not be
    // built.
    std::string OldPath = getenv("PATH") ? getenv("PATH") : "";
    void SetUp() override {
        PrinterDeviceTest::SetUp();
        std::filesystem::create_directories(Dir / "bin");
        // The stream is a temporary, so the script is closed at the end of this statement; Linux
        // refuses to run a file that is still open for writing.
        std::ofstream(Dir / "bin/lp") << "#!/bin/sh\n"
                                         "if [ -n \"$LP_FAILS\" ]; then echo 'lp: Error - No default destination.' >&2; exit 1; fi\n"
                                         "echo \"$*\" > \"$LP_DIR/args\"\ncat > \"$LP_DIR/job\"\n";
        std::filesystem::permissions(Dir / "bin/lp", std::filesystem::perms::owner_all);
        // The old PATH stays behind the new directory because the script itself needs cat.
        setenv("PATH", ((Dir / "bin").string() + ":" + OldPath).c_str(), 1);
        setenv("LP_DIR", Dir.c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", OldPath.c_str(), 1);
        unsetenv("LP_DIR");
        // Cleared here and not in the test that sets it, so a test that stops early leaves nothing
        // for the next.
        unsetenv("LP_FAILS");
        PrinterDeviceTest::TearDown();
    }
};

TEST_F(FakeSpoolerTest, Lpt1GoesToTheDefaultQueueAsTextOrRaw) {
    const struct {
        std::vector<std::string> Pieces;  // written one after another
        const char* Args;
        std::string Received;
    } cases[] = {
        {{"\r", "Z\x81rich\r\n", "\x0c\r\n"}, "-o document-format=text/plain\n", "\rZ\xC3\xBCrich\r\n\x0c"},
        // Codes anywhere in the job make all of it raw.
        {{"\r", "Z\x81rich\r\n", "\x1B@"}, "-o raw\n", "\rZ\x81rich\r\n\x1B@"},
    };
    for (const auto& c : cases) {
        {
            PrintDevice out("LPT1:");
            for (const std::string& piece : c.Pieces) out.Write(piece);
            // In the second case the first code comes in the third piece. Had the earlier pieces
            // already gone out as text, the ü would have been converted and the job could no
            // longer be raw.
            EXPECT_FALSE(std::filesystem::exists(Dir / "job"));  // nothing goes before the job is whole
            out.Close();
        }
        EXPECT_EQ(ReadAll(Dir / "args"), c.Args);
        EXPECT_EQ(ReadAll(Dir / "job"), c.Received);
        // The next round and the abandoned job below both check that this file is absent.
        std::filesystem::remove(Dir / "job");
    }
    // An abandoned job never reaches the queue.
    {
        PrintDevice out("LPT1:");
        out.Write("half a report");
    }
    EXPECT_FALSE(std::filesystem::exists(Dir / "job"));
}

TEST_F(FakeSpoolerTest, ARefusedJobGivesTheSpoolersWordsAndTheWayToChoose) {
    setenv("LP_FAILS", "1", 1);
    // A job larger than a pipe holds: lp's words, not the broken pipe's.
    for (const std::string& job : {std::string("job"), std::string(1 << 20, 'x')}) {
        std::string error;
        EXPECT_FALSE(SendPrintJob("LPT1:", job, error));
        // The failing script exits without reading its input, so the large job also meets a broken
        // pipe. Both sizes must give the same words, without the newline that echo adds.
        EXPECT_EQ(error, "LPT1: lp: Error - No default destination.");
    }
    EXPECT_NE(PrintRouteText("LPT1:").find("CUPS default queue"), std::string::npos);
    EXPECT_NE(PrintRouteText("LPT1:").find("lpoptions -d"), std::string::npos);
    EXPECT_NE(PrintRouteText("LPT1:").find("VORA_LPT1"), std::string::npos);
    setenv("VORA_LPT1", "|lp -d office", 1);
    // The alias is reported under its port name, and the mapping is quoted as it was set.
    EXPECT_EQ(PrintRouteText("prn"), "LPT1: goes to VORA_LPT1=|lp -d office");
    EXPECT_EQ(PrintRouteText("REPORT.TXT"), "");
}

TEST_F(PrinterDeviceTest, SerialPrinterGetsTheBytes) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // The sender opens the terminal by this path itself; our own slave descriptor stays open so
    // the line is not hung up before the read.
    setenv("VORA_COM2", ttyname(slave), 1);
    std::string error;
    // "DS" and "CS" alone: a pseudo-terminal has no modem-status lines to check.
    ASSERT_TRUE(SendPrintJob("COM2:9600,N,8,1,DS,CS", "AB\r\n\x1b\x0f", error)) << error;
    char buf[64];
    // A new pseudo-terminal turns each LF into CR LF on output, which would make these 6 bytes 7;
    // equality shows that the sender switched this off.
    const ssize_t n = read(master, buf, sizeof buf);
    // A failed read returns -1, which is clamped to 0 before the cast would make it a huge length.
    EXPECT_EQ(std::string(buf, static_cast<size_t>(std::max<ssize_t>(n, 0))), "AB\r\n\x1b\x0f");
    close(master);
    close(slave);
}

}  // namespace
}  // namespace vora::platform
