// Search and replace on a large datafile: each operation runs as a whole
// process through the key-script mode, beside sqlite3 doing the same query
// and update on the same data in the same run, and the record test alone is
// timed in process over records held in memory. Prints one table.
//
//   search_compare [--records N] [--vora PATH] [--keep DIR]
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

#include "app/program.h"
#include "datafile/screen_file.h"
#include "datagen.h"
#include "platform/headless_console.h"
#include "search/query.h"

namespace {

namespace fs = std::filesystem;

// A Measure counts as failed until ok is set, and Cell then prints "failed" in place of both
// numbers.
struct Measure {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a command through /bin/sh in `dir` with standard input from `input`.
Measure Run(const std::string& dir, const std::string& command, const std::string& input = "/dev/null") {
    // The clock starts before the fork, so the time includes starting the shell and the program as
    // well as the work itself.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        // Only the child changes directory. The command's file names are therefore read from dir,
        // while the parent's own paths keep their meaning.
        if (chdir(dir.c_str()) != 0) _exit(127);
        // With exec the shell is replaced by the command, so the process waited for below is the
        // program itself and not a shell around it. For the import this gives "exec sqlite3
        // bench.db <import.sql >/dev/null 2>&1".
        std::string full = "exec " + command + " <" + input + " >/dev/null 2>&1";
        execl("/bin/sh", "sh", "-c", full.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves without flushing the stdio buffers copied from
        // the parent, which would otherwise be written twice.
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    // wait4 returns the usage of this one child; getrusage with RUSAGE_CHILDREN would give the
    // largest peak of all the children so far.
    wait4(pid, &status, 0, &ru);
    Measure m;
    m.seconds = Since(start);
    m.peakKb = ru.ru_maxrss;
    // Death by a signal counts as failure, just like a non-zero exit code.
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The last screen written to `path` shows `text`.
bool LastScreenShows(const std::string& path, const std::string& text) {
    std::string all = ReadText(path);
    // A screen is taken as 25 lines of 81 bytes, 2,025 in all. In a file of 6,075 bytes the search
    // starts at 4,050, so text on earlier screens cannot match; a file of one screen or less is
    // searched from its start.
    size_t last = all.size() > 25 * 81 ? all.size() - 25 * 81 : 0;
    return all.find(text, last) != std::string::npos;
}

// Field 5 (CITY, 15 wide at offset 85) of every record of the file reads `city`.
bool EveryCityIs(const std::string& path, const std::string& city, int records) {
    std::string q = ReadText(path);
    // Padded to the full field width, so remains of a longer old city after the new one also fail
    // the comparison.
    std::string want = bench::Pad(city, 15);
    // The size must be exact, so a lost or added record fails before any field is read. Below, the
    // third record (i = 2) has its city at 2 * 200 + 85 = 485.
    if (q.size() != static_cast<size_t>(records) * 200) return false;
    for (int i = 0; i < records; ++i)
        if (q.compare(static_cast<size_t>(i) * 200 + 85, 15, want) != 0) return false;
    return true;
}

// The record test alone over the records in memory: seconds for one pass and the matches.
double MatchPass(const std::string& dir, const std::vector<std::string>& params, int& matches) {
    // The datafile is opened by its bare name, so the working directory moves to dir and goes back
    // once everything is read. A relative --keep directory would not be found by the next probe
    // otherwise.
    fs::path old = fs::current_path();
    fs::current_path(dir);
    vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    vora::Program p(console, vora::platform::Clock(true, "2026-01-01T09:00:00"));
    p.settings.DatafileName = "BENCH";
    vora::LoadScreenFile(p);
    const std::string data = ReadText("BENCH.QBX");
    fs::current_path(old);
    vora::SizeQuery(p);
    // QueryParams counts from 1, so the third entry of a probe is the test on field 3. The clause
    // list is built after this loop, once the parameters are in place.
    for (size_t i = 0; i < params.size(); ++i) p.search.QueryParams[i + 1] = params[i];
    vora::BuildClauseList(p);
    const size_t L = static_cast<size_t>(p.fields.RecordLength);
    matches = 0;
    // Loading the file and building the clauses are done by now, so only the record tests are
    // timed.
    auto start = std::chrono::steady_clock::now();
    // Steps by whole records and ignores a shorter remainder at the end; the string_view hands
    // over each record without copying it.
    for (size_t off = 0; off + L <= data.size(); off += L)
        matches += vora::MatchRecord(p, std::string_view(data).substr(off, L)) ? 1 : 0;
    return Since(start);
}

std::string Cell(const Measure& m, bool seconds) {
    char b[32];
    if (!m.ok) return "failed";
    if (seconds) std::snprintf(b, sizeof b, "%.4f", m.seconds);
    else std::snprintf(b, sizeof b, "%ld", m.peakKb);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    int records = 32767;
    std::string vora = VORA_BENCH_BINARY;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last without its value is ignored, as is an argument not known here.
        if (a == "--records" && i + 1 < argc) records = std::atoi(argv[++i]);
        else if (a == "--vora" && i + 1 < argc) vora = argv[++i];
        else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
    }
    std::string dir = keep;
    if (dir.empty()) {
        char tmpl[] = "/tmp/vora-search-bench-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    fs::create_directories(dir);
    if (!bench::WriteDatafile(dir, "BENCH", records)) {
        std::fprintf(stderr, "cannot write the datafile in %s\n", dir.c_str());
        return 1;
    }
    // The replace run rewrites BENCH.QBX, so this copy is what puts the original records back for
    // the in-process probes.
    fs::copy_file(dir + "/BENCH.QBX", dir + "/BENCH.QBX.orig", fs::copy_options::overwrite_existing);

    // The same rows in sqlite3, imported once.
    std::string columns;
    // Columns are named by position from 0: c0 is the first field and c4 the fifth, CITY, as the
    // queries below use them.
    for (size_t k = 0; k < bench::Layout().size(); ++k) columns += (k ? "," : "") + ("c" + std::to_string(k));
    // The table is created first because .import into an existing table takes every CSV row as
    // data, not the first one as column names.
    WriteText(dir + "/import.sql", "CREATE TABLE t(" + columns + ");\n.mode csv\n.import BENCH.CSV t\n");
    WriteText(dir + "/open.sql", "SELECT count(*) FROM t;\n");
    WriteText(dir + "/search.sql", "SELECT * FROM t WHERE c0 LIKE 'ZZLASTONE%';\n");
    WriteText(dir + "/update.sql", "UPDATE t SET c4 = 'NEWTOWN';\n");
    // A kept directory may hold the database of an earlier run, in which CREATE TABLE would fail.
    fs::remove(dir + "/bench.db");
    if (!Run(dir, "sqlite3 bench.db", "import.sql").ok) {
        std::fprintf(stderr, "sqlite3 could not import the data\n");
        return 1;
    }

    // The program's side: open and leave; F3 on the first field and F4; Shift-F3
    // replacing CITY (the fifth field) in every record (empty query), all at once.
    WriteText(dir + "/open.keys", "");
    WriteText(dir + "/search.keys", "{F3}ZZLASTONE{Enter}{F4}");
    // Four {Down} keys lead from field 1 to field 5.
    WriteText(dir + "/replace.keys", "{S-F3}{Down}{Down}{Down}{Down}{Enter}{Enter}NEWTOWN{Enter}{Esc}{Enter}");
    const std::string run = "env VORA_NOW=2026-01-01T09:00:00 " + vora + " --keys ";
    // For "search.keys" this passes --keys search.keys --screen search.keys.out BENCH, and the
    // .out file is what LastScreenShows reads afterwards.
    auto op = [&](const std::string& keys) { return Run(dir, run + keys + " --screen " + keys + ".out BENCH"); };

    // The runs follow one another, the program and then sqlite3, so the two never compete for the
    // machine.
    Measure vOpen = op("open.keys"), sOpen = Run(dir, "sqlite3 bench.db", "open.sql");
    Measure vSearch = op("search.keys"), sSearch = Run(dir, "sqlite3 bench.db", "search.sql");
    // A clean exit does not prove that the record was found, so the last screen must show it too.
    vSearch.ok = vSearch.ok && LastScreenShows(dir + "/search.keys.out", "ZZLASTONE");
    Measure vReplace = op("replace.keys"), sReplace = Run(dir, "sqlite3 bench.db", "update.sql");
    // Has to come before the copy below, which undoes the replacement.
    vReplace.ok = vReplace.ok && EveryCityIs(dir + "/BENCH.QBX", "NEWTOWN", records);
    fs::copy_file(dir + "/BENCH.QBX.orig", dir + "/BENCH.QBX", fs::copy_options::overwrite_existing);

    struct Row {
        const char* name;
        Measure vora;
        const char* sql;
        Measure sqlite;
    } rows[] = {
        {"start, open the datafile, leave", vOpen, "count the rows", sOpen},
        {"F4: search matching the last record", vSearch, "LIKE 'ZZLASTONE%' scan", sSearch},
        {"Shift-F3: replace CITY everywhere", vReplace, "UPDATE every row", sReplace},
    };
    std::printf("%d records of 200 bytes, each operation a whole process\n\n", records);
    std::printf("%-37s %9s %8s | %-24s %9s %8s | %9s\n", "vora --keys", "seconds", "peak KB", "sqlite3", "seconds",
                "peak KB", "vs sqlite");
    for (const Row& r : rows) {
        // The dash stays unless both runs succeeded and sqlite3 took measurable time, which also
        // avoids dividing by zero. 0.0300 s against 0.0200 s prints 1.50.
        char ratio[32] = "-";
        if (r.vora.ok && r.sqlite.ok && r.sqlite.seconds > 0)
            std::snprintf(ratio, sizeof ratio, "%.2f", r.vora.seconds / r.sqlite.seconds);
        std::printf("%-37s %9s %8s | %-24s %9s %8s | %9s\n", r.name, Cell(r.vora, true).c_str(),
                    Cell(r.vora, false).c_str(), r.sql, Cell(r.sqlite, true).c_str(), Cell(r.sqlite, false).c_str(),
                    ratio);
    }

    // The record test alone, in process.
    struct Probe {
        const char* what;
        // One entry per field in order, empty for a field without a test; fields after the last
        // entry are not set.
        std::vector<std::string> params;
    } probes[] = {
        {"prefix on the first field", {"ZZLASTONE"}},
        {"SMITH;JONES and a numeric range", {"SMITH;JONES", "", "", "", "", "", "", "", "", "", ">#100;<#500"}},
        {"contains, to the end of the record", {"", "", "", "", "|NOTHERE"}},
        {"contains in one field", {"", "", "~TRADING 99"}},
    };
    std::printf("\nrecord test alone over %d records in memory\n", records);
    for (const Probe& pr : probes) {
        int matches = 0;
        double s = MatchPass(dir, pr.params, matches);
        // Seconds to nanoseconds per record: 0.0032767 s over 32,767 records prints 100.0.
        std::printf("  %-36s %8.4f s  %7.1f ns/record  %6d matches\n", pr.what, s, s * 1e9 / records, matches);
    }
    std::printf("\nratio > 1: vora took longer. Files in %s\n", dir.c_str());
    // Only the temporary directory made here is deleted; one named with --keep stays.
    if (keep.empty()) fs::remove_all(dir);
    return 0;
}
