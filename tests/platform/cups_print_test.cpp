// LPT1: through a real CUPS spooler: a private cupsd (its own configuration,
// socket and backend directory) with one raw queue whose backend appends
// each job to a file. The test stops the daemon it started.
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
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/printer_device.h"
#include "support/run_command.h"

extern char** environ;

namespace vora::platform {
namespace {

namespace fs = std::filesystem;
using vora::testing::RunCommand;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Appends the job (its file, or standard input) to the path after "voratest:".
const char* const kBackend =
    "#!/bin/sh\n"
    "[ $# -eq 0 ] && { echo 'direct voratest \"Unknown\" \"VORA test\"'; exit 0; }\n"
    "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi >> \"${DEVICE_URI#voratest:}\"\n"
    "exit 0\n";

struct CupsPrintTest : ::testing::Test {
    fs::path dir;
    pid_t cupsd = -1;
    std::string why;  // why the spooler could not be started

    void SetUp() override {
        for (const char* v : {"VORA_LPT1", "PRINTER", "LPDEST"}) unsetenv(v);
        if (!fs::exists("/usr/sbin/cupsd") || RunCommand("command -v lp lpadmin lpstat").empty()) {
            why = "cupsd, lp or lpadmin is not installed (scripts/setup installs cups-daemon and cups-client)";
            return;
        }
        char tmpl[] = "/tmp/vora-cups-XXXXXX";
        dir = mkdtemp(tmpl);
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        for (const char* d : {"bin/backend", "spool/tmp", "cache", "state", "conf", "log"})
            fs::create_directories(dir / d);
        fs::create_directory_symlink("/usr/lib/cups/daemon", dir / "bin/daemon");
        Write(dir / "bin/backend/voratest", kBackend);
        fs::permissions(dir / "bin/backend/voratest", fs::perms::owner_all);  // 0700: run as the daemon's user
        const std::string d = dir.string();
        Write(dir / "conf/cupsd.conf", "Listen " + d + "/cups.sock\nWebInterface no\nBrowsing no\n"
                                       "DefaultAuthType None\n<Location />\nOrder allow,deny\nAllow all\n"
                                       "</Location>\n<Policy default>\n<Limit All>\nOrder allow,deny\n"
                                       "Allow all\n</Limit>\n</Policy>\n");
        Write(dir / "conf/cups-files.conf", "ServerBin " + d + "/bin\nServerRoot " + d + "/conf\nRequestRoot " +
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
        const int rc = posix_spawn(&cupsd, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            cupsd = -1;
            why = "cupsd could not be started";
            return;
        }
        setenv("CUPS_SERVER", (d + "/cups.sock").c_str(), 1);
        // Ready when the scheduler answers (or gone when it gave up).
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (waitpid(cupsd, &status, WNOHANG) == cupsd) {
                cupsd = -1;
                why = "cupsd stopped at start: " + ReadAll(dir / "log/stdout") + ReadAll(dir / "log/error_log");
                return;
            }
            if (RunCommand("lpstat -r").find("is running") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (RunCommand("lpstat -r").find("is running") == std::string::npos) {
            why = "cupsd did not answer";
            return;
        }
        RunCommand("lpadmin -p voraq -E -v voratest:" + d + "/received.bin && lpadmin -d voraq && echo ok");
        if (RunCommand("lpstat -d").find("voraq") == std::string::npos) why = "the test queue could not be added";
    }

    void TearDown() override {
        if (cupsd > 0) {
            kill(cupsd, SIGTERM);
            int status = 0;
            waitpid(cupsd, &status, 0);
        }
        unsetenv("CUPS_SERVER");
        unsetenv("PRINTER");
        if (!dir.empty()) fs::remove_all(dir);
    }

    // The file the backend writes, once it holds `size` bytes (or the wait ran out).
    std::string Received(size_t size) {
        const fs::path out = dir / "received.bin";
        for (int i = 0; i < 300; ++i) {
            std::error_code ec;
            if (fs::exists(out) && fs::file_size(out, ec) >= size) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return ReadAll(out);
    }
};

TEST_F(CupsPrintTest, Lpt1JobArrivesByteForByte) {
    if (!why.empty()) GTEST_SKIP() << "no CUPS spooler here: " << why;
    std::string job = "\x1b\x0f\x1b" "4\r";  // a start sequence, then every byte value
    for (int b = 0; b < 256; ++b) job += static_cast<char>(b);
    job += "Report from T file\r\n\x0c\r\n";
    std::string error;
    ASSERT_TRUE(SendPrintJob("LPT1:", job, error)) << error;
    EXPECT_EQ(Received(job.size()), job);
}

TEST_F(CupsPrintTest, RefusedJobIsReported) {
    if (!why.empty()) GTEST_SKIP() << "no CUPS spooler here: " << why;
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
