// Runs the program's own operations on a large datafile, each as a whole
// process through the key-script mode, beside sqlite3 doing the same work on
// the same data and a raw sequential read of the record file, and prints one
// table of time and peak memory with the ratios.
//
//   compare [--records N] [--vora PATH] [--keep DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datagen.h"

namespace {

struct Measure {
    double seconds = 0;
    long peakKb = 0;
    int status = 0;
};

// Runs a command through /bin/sh in `dir`, standard input from `input`.
Measure Run(const std::string& dir, const std::string& command, const std::string& input = "/dev/null") {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        std::string full = command + " <" + input + " >/dev/null 2>&1";
        execl("/bin/sh", "sh", "-c", ("exec " + full).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    Measure m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakKb = ru.ru_maxrss;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// True when the last screen written to `path` shows `text`.
bool ScreenShows(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t last = all.size() > 25 * 81 ? all.size() - 25 * 81 : 0;
    return all.find(text, last) != std::string::npos;
}

struct Row {
    std::string name;
    Measure vora;
    std::string sqliteName;
    Measure sqlite;
};

}  // namespace

int main(int argc, char** argv) {
    int records = 32767;
    std::string vora = VORA_BENCH_BINARY;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--records" && i + 1 < argc) records = std::atoi(argv[++i]);
        else if (a == "--vora" && i + 1 < argc) vora = argv[++i];
        else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
    }
    std::string dir = keep;
    if (dir.empty()) {
        char tmpl[] = "/tmp/vora-bench-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    std::filesystem::create_directories(dir);
    if (!bench::WriteDatafile(dir, "BENCH", records)) {
        std::fprintf(stderr, "cannot write the datafile in %s\n", dir.c_str());
        return 1;
    }
    const std::string pristine = dir + "/BENCH.QBX.orig";
    std::filesystem::copy_file(dir + "/BENCH.QBX", pristine, std::filesystem::copy_options::overwrite_existing);
    auto restore = [&] {
        std::filesystem::copy_file(pristine, dir + "/BENCH.QBX", std::filesystem::copy_options::overwrite_existing);
    };

    // The program's operations, as key scripts.
    WriteText(dir + "/open.keys", "{PgUp}");
    WriteText(dir + "/page.keys", Repeat("{PgDn}", records));
    WriteText(dir + "/search.keys", "{F3}ZZLASTONE{Enter}{F4}");
    WriteText(dir + "/replace.keys", "{S-F3}{Down}{Down}{Down}{Down}{Enter}{Enter}NEWTOWN{Enter}{Esc}N");
    std::string run = "env VORA_NOW=2026-01-01T09:00:00 " + vora + " --keys ";
    // Runs an operation and checks that its last screen shows what the work should have shown.
    auto op = [&](const std::string& keys, const std::string& expect) {
        Measure m = Run(dir, run + keys + " --screen " + keys + ".out BENCH");
        if (m.status == 0 && !ScreenShows(dir + "/" + keys + ".out", expect)) m.status = -2;
        return m;
    };

    // The same work for sqlite3.
    std::string columns;
    for (size_t k = 0; k < bench::Layout().size(); ++k) columns += (k ? "," : "") + ("c" + std::to_string(k));
    WriteText(dir + "/import.sql", "CREATE TABLE t(" + columns + ");\n.mode csv\n.import BENCH.CSV t\n");
    WriteText(dir + "/scan.sql", "SELECT * FROM t WHERE c0 = 'ZZLASTONE';\n");
    WriteText(dir + "/index.sql", "CREATE INDEX ic0 ON t(c0);\nSELECT * FROM t WHERE c0 = 'ZZLASTONE';\n");
    WriteText(dir + "/update.sql", "UPDATE t SET c4 = 'NEWTOWN';\n");
    std::filesystem::remove(dir + "/bench.db");
    Measure import = Run(dir, "sqlite3 bench.db", "import.sql");
    std::filesystem::copy_file(dir + "/bench.db", dir + "/bench.db.orig", std::filesystem::copy_options::overwrite_existing);

    Measure raw = Run(dir, "cat BENCH.QBX");
    std::vector<Row> rows;
    rows.push_back({"open, show the last record", op("open.keys", "ZZLASTONE"), "import the text", import});
    rows.push_back({"page through every record", op("page.keys", "ZZLASTONE"), "-", {}});
    rows.push_back({"search matching the last record", op("search.keys", "ZZLASTONE"), "unindexed query",
                    Run(dir, "sqlite3 bench.db", "scan.sql")});
    rows.push_back({"-", {}, "index and indexed query", Run(dir, "sqlite3 bench.db", "index.sql")});
    restore();
    std::filesystem::copy_file(dir + "/bench.db.orig", dir + "/bench.db", std::filesystem::copy_options::overwrite_existing);
    rows.push_back({"replace a field in every record", op("replace.keys", "NEWTOWN"), "update every row",
                    Run(dir, "sqlite3 bench.db", "update.sql")});
    restore();

    std::printf("%d records of %d bytes; raw sequential read of the record file: %.4f s, %ld KB\n\n", records, 200,
                raw.seconds, raw.peakKb);
    std::printf("%-34s %9s %9s | %-24s %9s %9s | %8s %8s\n", "vora operation", "seconds", "peak KB", "sqlite3",
                "seconds", "peak KB", "vs sqlite", "vs raw");
    for (const Row& r : rows) {
        std::string ratioSql = "-", ratioRaw = "-";
        char buf[32];
        if (r.name != "-" && r.sqliteName != "-" && r.vora.status == 0 && r.sqlite.seconds > 0) {
            std::snprintf(buf, sizeof buf, "%.2f", r.vora.seconds / r.sqlite.seconds);
            ratioSql = buf;
        }
        if (r.name != "-" && r.vora.status == 0 && raw.seconds > 0) {
            std::snprintf(buf, sizeof buf, "%.1f", r.vora.seconds / raw.seconds);
            ratioRaw = buf;
        }
        auto cell = [](const std::string& n, const Measure& m, bool secs) {
            char b[32];
            if (n == "-") return std::string("-");
            if (m.status == -2) return std::string("wrong");
            if (m.status != 0) return std::string("failed");
            if (secs) std::snprintf(b, sizeof b, "%.4f", m.seconds);
            else std::snprintf(b, sizeof b, "%ld", m.peakKb);
            return std::string(b);
        };
        std::printf("%-34s %9s %9s | %-24s %9s %9s | %8s %8s\n", r.name.c_str(), cell(r.name, r.vora, true).c_str(),
                    cell(r.name, r.vora, false).c_str(), r.sqliteName.c_str(),
                    cell(r.sqliteName, r.sqlite, true).c_str(), cell(r.sqliteName, r.sqlite, false).c_str(),
                    ratioSql.c_str(), ratioRaw.c_str());
    }
    std::printf("\nratio < 1 means vora was faster. Files in %s\n", dir.c_str());
    if (keep.empty()) std::filesystem::remove_all(dir);
    return 0;
}
