// LPT1: through a real CUPS spooler: a private cupsd (its own configuration,
// socket and backend directory) with one raw queue whose backend appends
// each job to a file, and where CUPS's text filter is installed a PDF
// printer's queue that renders text jobs. The test stops the daemon it
// started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/cp437.h"
#include "platform/printer_device.h"
#include "support/run_command.h"

extern char** environ;

namespace vora::platform {
namespace {

namespace fs = std::filesystem;
using vora::testing::RunCommand;

// A file that cannot be opened gives an empty string, so logs can be read even if the daemon never
// wrote them.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// text is on file before the next step runs.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Code page 437 letters as UTF-8, control codes kept.
std::string Cp437ToUtf8Text(std::string_view cp437) {
    std::string out;
    for (char ch : cp437) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 128)
            out += ch;
        else
            AppendUtf8(out, Cp437ToUnicode(c));
    }
    return out;
}

// Appends the job (its file, or standard input) to the path after
// "voratest:", and the job's document format, a line for each job, to that
// path with ".types" added.
const char* const Backend =
    "#!/bin/sh\n"
    "[ $# -eq 0 ] && { echo 'direct voratest \"Unknown\" \"VORA test\"'; exit 0; }\n"
    "echo \"$CONTENT_TYPE\" >> \"${DEVICE_URI#voratest:}.types\"\n"
    "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi >> \"${DEVICE_URI#voratest:}\"\n"
    "exit 0\n";

// A PDF printer: CUPS turns what it is given into PDF for it.
const char* const PdfPrinter =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"VORAPDF.PPD\"\n*Manufacturer: \"VORA\"\n"
    "*Product: \"(VORA test)\"\n*ModelName: \"VORA PDF\"\n*ShortNickName: \"VORA PDF\"\n*NickName: \"VORA PDF\"\n"
    "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
    "*FileSystem: False\n*Throughput: \"1\"\n*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
    "*OpenUI *PageSize/Page Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: A4\n"
    "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
    "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"18 36 577 806\"\n"
    "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n";

std::u32string CodePoints(std::string_view utf8) {
    std::u32string out;
    while (!utf8.empty()) {
        char32_t cp = 0;
        const size_t n = DecodeUtf8(utf8, cp);
        out += n == 0 ? U'?' : cp;
        utf8.remove_prefix(n == 0 ? 1 : n);
    }
    return out;
}

// Pages (split at form feeds) of lines without blanks, empty lines dropped.
std::vector<std::vector<std::u32string>> PagesOfLines(const std::u32string& text, const std::u32string& blanks) {
    std::vector<std::vector<std::u32string>> pages(1);
    std::u32string line;
    auto endLine = [&] {
        if (!line.empty()) pages.back().push_back(line);
        line.clear();
    };
    for (char32_t c : text) {
        if (c == U'\n' || c == U'\r') {
            endLine();
        } else if (c == U'\f') {
            endLine();
            pages.emplace_back();
        } else if (blanks.find(c) == std::u32string::npos) {
            line += c;
        }
    }
    endLine();
    while (!pages.empty() && pages.back().empty()) pages.pop_back();
    return pages;
}

// Whether pdftotext's `shown` is `expected`, page for page and line for line,
// each character standing for one glyph. CUPS's text filter embeds its font
// without a map back to Unicode, so pdftotext gives each character as its
// glyph's number: the test asks for one fixed character per glyph, the same
// both ways, rather than the letters themselves. Blanks are left out (the
// glyph of the blank comes out as a control character).
bool SameTextGlyphForGlyph(const std::string& expected, const std::string& shown, std::string& why) {
    const auto want = PagesOfLines(CodePoints(expected), U" \t");
    const auto got = PagesOfLines(CodePoints(shown), U" \t\x03");
    if (want.size() != got.size()) {
        why = std::to_string(got.size()) + " pages with text, not " + std::to_string(want.size());
        return false;
    }
    std::map<char32_t, char32_t> forth, back;
    for (size_t pg = 0; pg < want.size(); ++pg) {
        if (want[pg].size() != got[pg].size()) {
            why = "page " + std::to_string(pg + 1) + " has " + std::to_string(got[pg].size()) + " lines";
            return false;
        }
        for (size_t ln = 0; ln < want[pg].size(); ++ln) {
            const std::u32string &w = want[pg][ln], &g = got[pg][ln];
            if (w.size() != g.size()) {
                why = "page " + std::to_string(pg + 1) + " line " + std::to_string(ln + 1) + " differs in length";
                return false;
            }
            for (size_t i = 0; i < w.size(); ++i) {
                if (forth.emplace(w[i], g[i]).first->second != g[i] || back.emplace(g[i], w[i]).first->second != w[i]) {
                    why = "page " + std::to_string(pg + 1) + " line " + std::to_string(ln + 1) + " differs at " +
                          std::to_string(i + 1);
                    return false;
                }
            }
        }
    }
    return true;
}

struct CupsPrintTest : ::testing::Test {
    fs::path Dir;
    pid_t Cupsd = -1;
    std::string Why;  // why the spooler could not be started

    void SetUp() override {
        for (const char* v : {"VORA_LPT1", "PRINTER", "LPDEST"}) unsetenv(v);
        if (!fs::exists("/usr/sbin/cupsd") || RunCommand("command -v lp lpadmin lpstat").empty()) {
            Why = "cupsd, lp or lpadmin is not installed (scripts/setup installs cups-daemon and cups-client)";
            return;
        }
        char tmpl[] = "/tmp/vora-cups-XXXXXX";
        Dir = mkdtemp(tmpl);
        fs::permissions(Dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        for (const char* d : {"bin/backend", "spool/tmp", "cache", "state", "conf", "log"})
            fs::create_directories(Dir / d);
        fs::create_directory_symlink("/usr/lib/cups/daemon", Dir / "bin/daemon");
        if (fs::exists("/usr/lib/cups/filter")) fs::create_directory_symlink("/usr/lib/cups/filter", Dir / "bin/filter");
        Write(Dir / "bin/backend/voratest", Backend);
        fs::permissions(Dir / "bin/backend/voratest", fs::perms::owner_all);  // 0700: run as the daemon's user
        const std::string d = Dir.string();
        Write(Dir / "conf/cupsd.conf", "Listen " + d + "/cups.sock\nWebInterface no\nBrowsing no\n"
                                       "DefaultAuthType None\n<Location />\nOrder allow,deny\nAllow all\n"
                                       "</Location>\n<Policy default>\n<Limit All>\nOrder allow,deny\n"
                                       "Allow all\n</Limit>\n</Policy>\n");
        Write(Dir / "conf/cups-files.conf", "ServerBin " + d + "/bin\nServerRoot " + d + "/conf\nRequestRoot " +
                                                d + "/spool\nTempDir " + d + "/spool/tmp\nCacheDir " + d +
                                                "/cache\nStateDir " + d + "/state\nErrorLog " + d +
                                                "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " +
                                                d + "/log/page_log\nSandboxing relaxed\n");
        const std::string conf = d + "/conf/cupsd.conf", files = d + "/conf/cups-files.conf";
        std::vector<std::string> args = {"/usr/sbin/cupsd", "-f", "-c", conf, "-s", files};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (d + "/log/stdout").c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = posix_spawn(&Cupsd, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            Cupsd = -1;
            Why = "cupsd could not be started";
            return;
        }
        setenv("CUPS_SERVER", (d + "/cups.sock").c_str(), 1);
        // Ready when the scheduler answers (or gone when it gave up).
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (waitpid(Cupsd, &status, WNOHANG) == Cupsd) {
                Cupsd = -1;
                Why = "cupsd stopped at start: " + ReadAll(Dir / "log/stdout") + ReadAll(Dir / "log/error_log");
                return;
            }
            if (RunCommand("lpstat -r").find("is running") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (RunCommand("lpstat -r").find("is running") == std::string::npos) {
            Why = "cupsd did not answer";
            return;
        }
        RunCommand("lpadmin -p voraq -E -v voratest:" + d + "/received.bin && lpadmin -d voraq && echo ok");
        if (RunCommand("lpstat -d").find("voraq") == std::string::npos) Why = "the test queue could not be added";
    }

    void TearDown() override {
        if (Cupsd > 0) {
            kill(Cupsd, SIGTERM);
            int status = 0;
            waitpid(Cupsd, &status, 0);
        }
        unsetenv("CUPS_SERVER");
        unsetenv("PRINTER");
        if (!Dir.empty()) fs::remove_all(Dir);
    }

    // The file the backend writes, once it holds `size` bytes (or the wait ran out).
    std::string Received(size_t size, const std::string& name = "received.bin") {
        const fs::path out = Dir / name;
        for (int i = 0; i < 300; ++i) {
            std::error_code ec;
            if (fs::exists(out) && fs::file_size(out, ec) >= size) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return ReadAll(out);
    }
    // The document format of each job the backend was given, in turn.
    std::string Types(const std::string& name = "received.bin") { return ReadAll(Dir / (name + ".types")); }
    // A whole PDF file, once the backend has written it.
    std::string ReceivedPdf(const std::string& name) {
        const fs::path out = Dir / name;
        for (int i = 0; i < 300; ++i) {
            const std::string pdf = ReadAll(out);
            if (pdf.find("%%EOF") != std::string::npos) return pdf;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return ReadAll(out);
    }
};

TEST_F(CupsPrintTest, Lpt1JobArrivesByteForByte) {
    if (!Why.empty()) GTEST_SKIP() << "no CUPS spooler here: " << Why;
    std::string job = "\x1b\x0f\x1b" "4\r";  // a start sequence, then every byte value
    for (int b = 0; b < 256; ++b) job += static_cast<char>(b);
    job += "Report from T file\r\n\x0c\r\n";
    std::string error;
    ASSERT_TRUE(SendPrintJob("LPT1:", job, error)) << error;
    EXPECT_EQ(Received(job.size()), job);
    EXPECT_EQ(Types(), "application/vnd.cups-raw\n");
}

TEST_F(CupsPrintTest, Lpt1JobWithoutCodesGoesAsText) {
    if (!Why.empty()) GTEST_SKIP() << "no CUPS spooler here: " << Why;
    std::string error;
    ASSERT_TRUE(SendPrintJob("LPT1:", "\rZ\x81rich \xC4\xC4\r\n\x0c\r\n", error)) << error;
    const std::string text = "\rZ\xC3\xBCrich \xE2\x94\x80\xE2\x94\x80\r\n\x0c";
    EXPECT_EQ(Received(text.size()), text);
    EXPECT_EQ(Types(), "text/plain\n");
}

// A report as plain text through CUPS's own text filter to a PDF printer:
// the PDF holds its pages and lines.
TEST_F(CupsPrintTest, TextJobIsRenderedForAPdfPrinter) {
    if (!Why.empty()) GTEST_SKIP() << "no CUPS spooler here: " << Why;
    if (!fs::exists("/usr/lib/cups/filter/texttopdf") || RunCommand("command -v pdftotext pdfinfo").empty())
        GTEST_SKIP() << "CUPS's text filter or pdftotext is not installed (scripts/setup installs cups-filters "
                        "and poppler-utils)";
    const std::string d = Dir.string();
    Write(Dir / "pdf.ppd", PdfPrinter);
    RunCommand("lpadmin -p vorapdf -E -v voratest:" + d + "/printed.pdf -P " + d + "/pdf.ppd 2>/dev/null && lpadmin -d vorapdf");
    ASSERT_NE(RunCommand("lpstat -d").find("vorapdf"), std::string::npos) << "the PDF queue could not be added";

    const std::string job = "\rReport from CLIENTS file on 01-05-1991.                      Page 1  of 2\r\n\r\n"
                            "NAME:                AMOUNT:\r\nZ\x81RICH \xC4\xC4 \xB3 150.25\r\n\x0c"
                            "Page two\r\n\x0c\r\n";
    std::string error;
    ASSERT_TRUE(SendPrintJob("LPT1:", job, error)) << error;
    const std::string pdf = ReceivedPdf("printed.pdf");
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u) << "not a PDF: " << pdf.substr(0, 40);
    EXPECT_EQ(Types("printed.pdf"), "text/plain\n");
    const std::string pdfPath = d + "/printed.pdf";
    EXPECT_NE(RunCommand("pdfinfo " + pdfPath).find("Pages:           2"), std::string::npos)
        << RunCommand("pdfinfo " + pdfPath);
    const std::string shown = RunCommand("pdftotext " + pdfPath + " -");
    std::string differs;
    EXPECT_TRUE(SameTextGlyphForGlyph(Cp437ToUtf8Text(job), shown, differs)) << differs << "\n" << shown;
}

TEST_F(CupsPrintTest, RefusedJobIsReported) {
    if (!Why.empty()) GTEST_SKIP() << "no CUPS spooler here: " << Why;
    setenv("PRINTER", "no-such-queue", 1);  // lp's destination
    std::string error;
    EXPECT_FALSE(SendPrintJob("LPT1:", "job", error));
    EXPECT_EQ(error.rfind("LPT1: lp: ", 0), 0u) << error;  // the spooler's own words
    unsetenv("PRINTER");
    RunCommand("lpadmin -x voraq");
    EXPECT_FALSE(SendPrintJob("LPT1:", "job", error)) << "no queue at all";
    EXPECT_NE(error.find("No default destination"), std::string::npos) << error;
}

}  // namespace
}  // namespace vora::platform
