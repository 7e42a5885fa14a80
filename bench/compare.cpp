// Runs the program's own operations on a large datafile, each as a whole
// process (the key-script mode, or the batch import and export), beside
// sqlite3 doing the same work on the same data and a raw sequential read of
// the file the operation reads. The three sides of a row run several times,
// taking turns; the one table shows the median time, the largest peak
// resident memory of each side (from wait4) and the ratios. An operation the
// program does not have yet shows "-".
// The record test alone is timed by micro_search.
//
//   compare [--records N] [--runs K] [--vora PATH] [--keep DIR]
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "datagen.h"

namespace {

namespace fs = std::filesystem;

constexpr long kPeakLimitKb = 16 * 1024;  // every operation stays below this

struct Measure {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a command through /bin/sh in `dir`, standard input from `input`.
Measure RunOnce(const std::string& dir, const std::string& command, const std::string& input) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        std::string full = "exec " + command + " <" + input + " >/dev/null 2>&1";
        execl("/bin/sh", "sh", "-c", full.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    Measure m;
    m.seconds = Since(start);
    m.peakKb = ru.ru_maxrss;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

// One side of a row: `prepare` before each run, `check` after it.
struct Job {
    std::function<void()> prepare;
    std::function<Measure()> run;
    std::function<bool()> check;
};

// Runs the jobs of one row `runs` times, taking turns so that all of them
// see the same load on a shared machine (a missing job is skipped): for each
// the median time, the largest peak, and ok only when every run was.
std::vector<Measure> RunTogether(int runs, const std::vector<const Job*>& jobs) {
    std::vector<std::vector<double>> times(jobs.size());
    std::vector<Measure> out(jobs.size());
    for (Measure& m : out) m.ok = true;
    for (int i = 0; i < runs; ++i)
        for (size_t k = 0; k < jobs.size(); ++k) {
            const Job* j = jobs[k];
            if (!j) continue;
            if (j->prepare) j->prepare();
            const Measure m = j->run();
            out[k].ok = out[k].ok && m.ok && (!j->check || j->check());
            out[k].peakKb = std::max(out[k].peakKb, m.peakKb);
            times[k].push_back(m.seconds);
        }
    for (size_t k = 0; k < jobs.size(); ++k) {
        std::sort(times[k].begin(), times[k].end());
        out[k].seconds = times[k].empty() ? 0 : times[k][times[k].size() / 2];
    }
    return out;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// True when the last screen written to `path` shows `text`.
bool LastScreenShows(const std::string& path, const std::string& text) {
    std::string all = ReadText(path);
    size_t last = all.size() > 25 * 81 ? all.size() - 25 * 81 : 0;
    return all.find(text, last) != std::string::npos;
}

// Field 5 (CITY, 15 wide at offset 85) of every record of the file reads `city`.
bool EveryCityIs(const std::string& path, const std::string& city, int records) {
    std::string q = ReadText(path);
    std::string want = bench::Pad(city, 15);
    if (q.size() != static_cast<size_t>(records) * 200) return false;
    for (int i = 0; i < records; ++i)
        if (q.compare(static_cast<size_t>(i) * 200 + 85, 15, want) != 0) return false;
    return true;
}

// How often each byte value occurs in a file: the same counts before and
// after a sort show that no record was lost or damaged in bulk.
std::vector<long> ByteCounts(const std::string& path) {
    std::vector<long> counts(256, 0);
    for (unsigned char c : ReadText(path)) ++counts[c];
    return counts;
}

// The file holds `records` of 200 bytes in order of field 1 (LAST NAME,
// 20 wide at offset 0), with the byte counts `counts`.
bool SortedByLastName(const std::string& path, const std::vector<long>& counts, int records) {
    std::string q = ReadText(path);
    if (q.size() != static_cast<size_t>(records) * 200) return false;
    for (int i = 1; i < records; ++i)
        if (q.compare(static_cast<size_t>(i - 1) * 200, 20, q, static_cast<size_t>(i) * 200, 20) > 0) return false;
    return ByteCounts(path) == counts;
}

std::string Cell(const Measure& m, bool seconds) {
    char b[32];
    if (!m.ok) return "failed";
    if (!seconds && m.peakKb > kPeakLimitKb) {
        std::snprintf(b, sizeof b, "%ld!", m.peakKb);
        return b;
    }
    if (seconds) std::snprintf(b, sizeof b, "%.4f", m.seconds);
    else std::snprintf(b, sizeof b, "%ld", m.peakKb);
    return b;
}

// Every record of the restructured file is the old record followed by
// `added` blanks (the new field).
bool ExtendedBy(const std::string& path, const std::string& oldPath, int added, int records) {
    const std::string q = ReadText(path), old = ReadText(oldPath);
    const size_t L = 200 + static_cast<size_t>(added);
    if (q.size() != static_cast<size_t>(records) * L || old.size() != static_cast<size_t>(records) * 200) return false;
    for (int i = 0; i < records; ++i) {
        const size_t at = static_cast<size_t>(i) * L;
        if (q.compare(at, 200, old, static_cast<size_t>(i) * 200, 200) != 0) return false;
        if (q.find_first_not_of(' ', at + 200) < at + L) return false;
    }
    return true;
}

std::string Ratio(const Measure& a, const Measure& b, const char* form) {
    char buf[32] = "-";
    if (a.ok && b.ok && b.seconds > 0) std::snprintf(buf, sizeof buf, form, a.seconds / b.seconds);
    return buf;
}

}  // namespace


int main(int argc, char** argv) {
    // A child starts with the resident pages of this process: the large
    // buffers of the checks are given back when freed, so they never count
    // towards a child's peak.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    int records = 32767, runs = 5;
    std::string vora = VORA_BENCH_BINARY;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--records" && i + 1 < argc) records = std::atoi(argv[++i]);
        else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--vora" && i + 1 < argc) vora = argv[++i];
        else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
    }
    std::string dir = keep;
    if (dir.empty()) {
        char tmpl[] = "/tmp/vora-bench-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    fs::create_directories(dir);
    if (!bench::WriteDatafile(dir, "BENCH", records)) {
        std::fprintf(stderr, "cannot write the datafile in %s\n", dir.c_str());
        return 1;
    }
    const auto overwrite = fs::copy_options::overwrite_existing;
    fs::copy_file(dir + "/BENCH.QBX", dir + "/BENCH.QBX.orig", overwrite);
    fs::copy_file(dir + "/BENCH.SCR", dir + "/BENCH.SCR.orig", overwrite);
    auto restoreRecords = [&] { fs::copy_file(dir + "/BENCH.QBX.orig", dir + "/BENCH.QBX", overwrite); };
    auto restoreDatafile = [&] {
        restoreRecords();
        fs::copy_file(dir + "/BENCH.SCR.orig", dir + "/BENCH.SCR", overwrite);
        for (const char* f : {"/BENCH.OLD", "/BENCH.cal"}) fs::remove(dir + f);
    };
    auto restoreDb = [&] { fs::copy_file(dir + "/bench.db.orig", dir + "/bench.db", overwrite); };
    auto removeImported = [&] {
        for (const char* ext : {".SCR", ".QBX", ".cal"}) fs::remove(dir + "/IMPORTED" + ext);
    };

    // sqlite3: the same rows imported from the text, then the same work.
    std::string columns;
    for (size_t k = 0; k < bench::Layout().size(); ++k) columns += (k ? "," : "") + ("c" + std::to_string(k));
    WriteText(dir + "/import.sql", "CREATE TABLE t(" + columns + ");\n.mode csv\n.import BENCH.CSV t\n");
    WriteText(dir + "/last.sql", "SELECT * FROM t ORDER BY rowid DESC LIMIT 1;\n");
    WriteText(dir + "/all.sql", "SELECT * FROM t;\n");
    WriteText(dir + "/csv.sql", ".mode csv\nSELECT * FROM t;\n");
    WriteText(dir + "/scan.sql", "SELECT * FROM t WHERE c0 LIKE 'ZZLASTONE%';\n");
    WriteText(dir + "/index.sql", "CREATE INDEX ic0 ON t(c0);\nSELECT * FROM t WHERE c0 = 'ZZLASTONE';\n");
    WriteText(dir + "/update.sql", "UPDATE t SET c4 = 'NEWTOWN';\n");
    WriteText(dir + "/rollback.sql", "BEGIN;\nUPDATE t SET c4 = 'NEWTOWN';\nROLLBACK;\n");
    WriteText(dir + "/report.sql", ".output sqlreport.txt\nSELECT * FROM t;\nSELECT SUM(c10), AVG(c10) FROM t;\n");
    WriteText(dir + "/order.sql", "CREATE TABLE s AS SELECT * FROM t ORDER BY c0;\n");
    WriteText(dir + "/alter.sql", "BEGIN;\nCREATE TABLE n AS SELECT *, '' AS c12 FROM t;\nDROP TABLE t;\n"
                                  "ALTER TABLE n RENAME TO t;\nCOMMIT;\n");
    WriteText(dir + "/forms.sql", ".output sqlforms.txt\n"
                                  "SELECT printf('%s %s\n%s\n%s\n%s, %s %s\n\nDear %s,\n\nyour balance of %s is due.\n"
                                  "Customer since %s, %s\n\f', c1, c0, c2, c3, c4, c5, c6, c1, c10, c9, c8) FROM t;\n");
    auto sqlite = [&](const std::string& script, const std::string& db = "bench.db") {
        return [&dir, script, db] { return RunOnce(dir, "sqlite3 " + db, script); };
    };
    fs::remove(dir + "/bench.db");
    if (!RunOnce(dir, "sqlite3 bench.db", "import.sql").ok) {
        std::fprintf(stderr, "sqlite3 cannot import the text\n");
        return 1;
    }
    fs::copy_file(dir + "/bench.db", dir + "/bench.db.orig", overwrite);

    // The floor: the file each operation reads, read through once.
    auto cat = [&](const char* file) {
        return Job{nullptr, [&dir, file] { return RunOnce(dir, std::string("cat ") + file, "/dev/null"); }, nullptr};
    };
    const Job rawRecords = cat("BENCH.QBX"), rawText = cat("BENCH.CSV");

    // The program: each operation a key script, its result checked after every run.
    // The fixed clock comes through the environment, so no extra process starts.
    setenv("VORA_NOW", "2026-01-01T09:00:00", 1);
    const std::string run = vora + " --keys ";
    auto keys = [&](const std::string& name, const std::string& script, const std::string& datafile = "BENCH") {
        WriteText(dir + "/" + name + ".keys", script);
        return [&dir, &run, name, datafile] {
            return RunOnce(dir, run + name + ".keys --screen " + name + ".out " + datafile, "/dev/null");
        };
    };
    auto shows = [&](const std::string& name, const std::string& text) {
        return [&dir, name, text] { return LastScreenShows(dir + "/" + name + ".out", text); };
    };

    struct Row {
        std::string name;
        std::optional<Job> vora;  // none: the program does not have the operation yet
        std::string sqlName;
        Job sqlite;
        const Job* raw;
        std::function<void()> after;  // puts the files back for the next row
    };
    std::vector<Row> rows;
    // A full file opens on its last record; any other on the new record after it.
    const std::string toLast = records >= 32767 ? "" : "{PgUp}";
    rows.push_back({"open, show the last record", Job{nullptr, keys("open", toLast), shows("open", "ZZLASTONE")},
                    "show the last row", Job{nullptr, sqlite("last.sql"), nullptr}, &rawRecords, nullptr});
    rows.push_back({"page through every record",
                    Job{nullptr, keys("page", Repeat("{PgDn}", records)), shows("page", "ZZLASTONE")},
                    "read every row", Job{nullptr, sqlite("all.sql"), nullptr}, &rawRecords, nullptr});
    rows.push_back({"F4 search matching the last record",
                    Job{nullptr, keys("search", "{F3}ZZLASTONE{Enter}{F4}"), shows("search", "ZZLASTONE")},
                    "unindexed LIKE query", Job{nullptr, sqlite("scan.sql"), nullptr}, &rawRecords, nullptr});
    // Shift-F3: CITY (the fifth field) replaced in every record, no query, no confirmation.
    rows.push_back({"Shift-F3 replace CITY everywhere",
                    Job{restoreRecords,
                        keys("replace", "{S-F3}{Down}{Down}{Down}{Down}{Enter}{Enter}NEWTOWN{Enter}{Esc}{Enter}"),
                        [&] { return EveryCityIs(dir + "/BENCH.QBX", "NEWTOWN", records); }},
                    "UPDATE every row", Job{restoreDb, sqlite("update.sql"), nullptr}, &rawRecords, restoreRecords});
    // The same pass undone with Ctrl-U: the undo alone is this row less the one before.
    const std::string replaceKeys = "{S-F3}{Down}{Down}{Down}{Down}{Enter}{Enter}NEWTOWN{Enter}{Esc}{Enter}";
    rows.push_back({"Shift-F3 replace, then Ctrl-U undo",
                    Job{restoreRecords, keys("undo", replaceKeys + "{C-U}"),
                        [&] { return ReadText(dir + "/BENCH.QBX") == ReadText(dir + "/BENCH.QBX.orig"); }},
                    "UPDATE, ROLLBACK", Job{restoreDb, sqlite("rollback.sql"), nullptr}, &rawRecords,
                    restoreRecords});

    // Shift-F4 over every record with AMOUNT$ (the eleventh field) totalled, saved to a file.
    const std::string reportKeys = Repeat("{Enter}", 10) + "{C-F6}{S-F4}{F10}sREPORT.TXT{Enter}{Esc}{Esc}";
    rows.push_back({"report with totals to a file",
                    Job{[&] { fs::remove(dir + "/REPORT.TXT"); }, keys("report", reportKeys),
                        [&] { return ReadText(dir + "/REPORT.TXT").find("Tot: ") != std::string::npos; }},
                    "rows, SUM, AVG to file", Job{nullptr, sqlite("report.sql"), nullptr}, &rawRecords, nullptr});

    // Alt-F8 on LAST NAME: F6 makes the field under the cursor (the first) the sort field.
    const std::vector<long> counts = ByteCounts(dir + "/BENCH.QBX.orig");
    rows.push_back({"Alt-F8 sort on LAST NAME",
                    Job{restoreRecords, keys("sort", "{F6}{A-F8}y{Enter}"),
                        [&] { return SortedByLastName(dir + "/BENCH.QBX", counts, records); }},
                    "ORDER BY into a table", Job{restoreDb, sqlite("order.sql"), nullptr}, &rawRecords,
                    restoreRecords});
    // The same text as a new datafile, and every record back out as lines.
    rows.push_back({"--import the text as a new datafile",
                    Job{removeImported, [&] { return RunOnce(dir, vora + " --import BENCH.CSV IMPORTED", "/dev/null"); },
                        [&] { return fs::exists(dir + "/IMPORTED.SCR") && fs::file_size(dir + "/IMPORTED.QBX") > 0; }},
                    "import the text",
                    Job{[&] { fs::remove(dir + "/imported.db"); }, sqlite("import.sql", "imported.db"), nullptr},
                    &rawText, removeImported});
    rows.push_back({"--export every record",
                    Job{nullptr, [&] { return RunOnce(dir, vora + " --export BENCH", "/dev/null"); }, nullptr},
                    ".mode csv, every row", Job{nullptr, sqlite("csv.sql"), nullptr}, &rawRecords, nullptr});
    // Datafiles, Modify, BENCH: a field NEW: of 9 added on row 18, saved; every record is rewritten.
    const std::string restructure = "{Down}{Down}{Down}{Enter}{Enter}aNEW:{Enter}" + Repeat("{Up}", 5) +
                                    Repeat("{Right}", 2) + "{Enter}" + Repeat("{Right}", 9) + "{Enter}{Esc}{Enter}";
    rows.push_back({"restructure: a field added",
                    Job{restoreDatafile, keys("restructure", restructure, ""),
                        [&] { return ExtendedBy(dir + "/BENCH.QBX", dir + "/BENCH.QBX.orig", 9, records); }},
                    "a column added, rewritten", Job{restoreDb, sqlite("alter.sql"), nullptr}, &rawRecords,
                    restoreDatafile});

    // The same letter for every record of a report (every record), filled into a disk file.
    WriteText(dir + "/LETTER.FRM", "<FIRST NAME:> <LAST NAME:>\r\n[COMPANY:]\r\n[ADDRESS:]\r\n"
                                   "[CITY:], [STATE:] [ZIP:]\r\n\r\nDear <FIRST NAME:>,\r\n\r\n"
                                   "your balance of [AMOUNT$] is due.\r\nCustomer since [SINCE:], [EMAIL:]\r\n\f");
    rows.push_back({"form fill of every record to a file",
                    Job{[&] { fs::remove(dir + "/LETTERS.TXT"); }, keys("forms", "{S-F4}{F10}f{Enter}dLETTERS.TXT{Enter}{Esc}{Esc}"),
                        [&] { return ReadText(dir + "/LETTERS.TXT").find("Dear ") != std::string::npos; }},
                    "a letter a row to file", Job{nullptr, sqlite("forms.sql"), nullptr}, &rawRecords, nullptr});

    rows.push_back({"index, indexed query", std::nullopt, "index, indexed query",
                    Job{restoreDb, sqlite("index.sql"), nullptr}, &rawRecords, restoreDb});

    std::printf("%d records of 200 bytes, median of %d runs, each a whole process; peak resident memory in KB\n",
                records, runs);
    std::printf("raw read: cat of the file the operation reads (the record file, or the text for --import)\n\n");
    std::printf("%-36s %8s %8s | %-26s %8s %8s | %8s | %9s %7s\n", "vora", "seconds", "peak KB", "sqlite3", "seconds",
                "peak KB", "raw read", "vs sqlite", "vs raw");
    long largest = 0;
    double replaceSeconds = 0, undoSeconds = 0;
    for (const Row& r : rows) {
        const std::vector<Measure> m = RunTogether(runs, {r.vora ? &*r.vora : nullptr, &r.sqlite, r.raw});
        if (r.name == "Shift-F3 replace CITY everywhere") replaceSeconds = m[0].seconds;
        if (r.name == "Shift-F3 replace, then Ctrl-U undo") undoSeconds = m[0].seconds - replaceSeconds;
        if (r.after) r.after();
        const bool has = r.vora.has_value();
        const Measure& v = m[0];
        if (has && v.ok) largest = std::max(largest, v.peakKb);
        std::printf("%-36s %8s %8s | %-26s %8s %8s | %8s | %9s %7s\n", r.name.c_str(),
                    has ? Cell(v, true).c_str() : "-", has ? Cell(v, false).c_str() : "-", r.sqlName.c_str(),
                    Cell(m[1], true).c_str(), Cell(m[1], false).c_str(), Cell(m[2], true).c_str(),
                    has ? Ratio(v, m[1], "%.2f").c_str() : "-", has ? Ratio(v, m[2], "%.1f").c_str() : "-");
        std::fflush(stdout);
    }
    std::printf("\nCtrl-U undoing the replace pass: %.4f s, the pass itself %.4f s%s.\n", undoSeconds,
                replaceSeconds, undoSeconds > replaceSeconds ? " (the undo took longer)" : "");
    std::printf("\nvs sqlite < 1: vora was faster. Largest vora peak %ld KB (limit %ld KB%s).\n", largest,
                kPeakLimitKb, largest > kPeakLimitKb ? ", exceeded: marked !" : "");
    std::printf("\nFiles in %s\n", dir.c_str());
    if (keep.empty()) fs::remove_all(dir);
    return 0;
}
