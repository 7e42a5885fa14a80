// Runs the program's own operations on a large datafile, each as a whole
// process (the key-script mode, or the batch import and export), beside sqlite3 doing the same work on
// the same data and a raw sequential read of the record file. Each is run
// several times; the table shows the median time and the largest peak memory,
// with the ratios. Then, in process: the record test alone, and a form filled
// for every record to a disk file.
//
//   compare [--records N] [--runs K] [--vora PATH] [--keep DIR]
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
#include <string>
#include <vector>

#include "app/program.h"
#include "app/startup.h"
#include "datafile/record_file.h"
#include "datafile/screen_file.h"
#include "datagen.h"
#include "forms/form_fill.h"
#include "platform/headless_console.h"
#include "platform/key_script.h"
#include "search/query.h"
#include "support/file_faults.h"

namespace {

namespace fs = std::filesystem;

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

// The whole program on `datafile` with `keys` after `setup` has changed its
// state: for settings that no key can make yet. It does what vora --keys
// does; compare runs it as a process of its own (--program-child).
int RunProgramWith(const std::string& datafile, const std::string& keys,
                   const std::function<void(vora::Program&)>& setup) {
    std::vector<vora::platform::ScriptStep> steps;
    vora::platform::ScriptError err;
    if (!vora::platform::ParseKeyScript(keys, steps, err)) return 2;
    vora::platform::Clock clock(true, "2026-01-01T09:00:00");
    vora::platform::HeadlessConsole console(steps, &clock, nullptr, false);
    vora::Program p(console, clock);
    console.SetClock(&p.clock);
    setup(p);
    vora::RunProgram(p, datafile);
    return 0;
}

// Alt-F8 with the first field (LAST NAME) as the sort field.
int SortChild(const std::string& datafile) {
    return RunProgramWith(datafile, "{F6}{A-F8}y{Enter}", [](vora::Program&) {});
}

// Runs `runs` times, `prepare` before each run and `check` after it: the
// median time, the largest peak, and ok only when every run was.
Measure RunMedian(int runs, const std::function<void()>& prepare, const std::function<Measure()>& run,
                  const std::function<bool()>& check) {
    std::vector<double> times;
    Measure all;
    all.ok = true;
    for (int i = 0; i < runs; ++i) {
        if (prepare) prepare();
        Measure m = run();
        all.ok = all.ok && m.ok && (!check || check());
        all.peakKb = std::max(all.peakKb, m.peakKb);
        times.push_back(m.seconds);
    }
    std::sort(times.begin(), times.end());
    all.seconds = times.empty() ? 0 : times[times.size() / 2];
    return all;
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

// The record test alone over the records in memory: seconds for one pass and the matches.
double MatchPass(const std::string& dir, const std::vector<std::string>& params, int& matches) {
    fs::path old = fs::current_path();
    fs::current_path(dir);
    vora::platform::HeadlessConsole console({}, nullptr, nullptr, false);
    vora::Program p(console, vora::platform::Clock(true, "2026-01-01T09:00:00"));
    p.settings.DatafileName = "BENCH";
    vora::LoadScreenFile(p);
    const std::string data = ReadText("BENCH.QBX");
    fs::current_path(old);
    vora::SizeQuery(p);
    for (size_t i = 0; i < params.size(); ++i) p.search.QueryParams[i + 1] = params[i];
    vora::BuildClauseList(p);
    const size_t L = static_cast<size_t>(p.fields.RecordLength);
    matches = 0;
    auto start = std::chrono::steady_clock::now();
    for (size_t off = 0; off + L <= data.size(); off += L)
        matches += vora::MatchRecord(p, std::string_view(data).substr(off, L)) ? 1 : 0;
    return Since(start);
}

// A letter with a calculated variable and a date, filled for every record in record order.
const char* const kBenchForm =
    "FIELD: DUE = $DATE:[$DATE]+30\r\n"
    "FIELD: GROSS = [AMOUNT$]*1.2\r\n"
    "[!FIRST NAME:] [!LAST NAME:]\r\n<Company:>\r\n<Address:>\r\n[!CITY:], [STATE:] [ZIP:]\r\n\r\n"
    "Dear [!FIRST NAME:],\r\n\r\nyour balance of [!AMOUNT$] ([GROSS]      with tax) is due on [!DUE].\r\n"
    "Customer since [SINCE:], [EMAIL:]                    \r\n\x0C\r\n";

struct FormFillRun {
    double seconds = 0;
    int reads = 0, writes = 0;  // of the record file and the output together
    uintmax_t bytes = 0;
    bool ok = false;
};

FormFillRun FormFillPass(const std::string& dir, int records) {
    fs::path old = fs::current_path();
    fs::current_path(dir);
    WriteText("BENCH.FRM", kBenchForm);
    fs::remove("FORMS.OUT");
    std::vector<vora::platform::ScriptStep> steps;
    vora::platform::ScriptError err;
    vora::platform::ParseKeyScript("DFORMS.OUT{Enter}", steps, err);  // "Disk file", the name
    vora::platform::HeadlessConsole console(steps, nullptr, nullptr, false);
    vora::Program p(console, vora::platform::Clock(true, "2026-01-01T09:00:00"));
    vora::InitWindowing(p);
    p.settings.DatafileName = "BENCH";
    vora::LoadScreenFile(p);
    vora::OpenRecordFile(p);
    p.forms.ChosenForm = "BENCH.FRM";
    std::vector<int> all;
    for (int n = 1; n <= records; ++n) all.push_back(n);
    vora::platform::ClearFaults();
    FormFillRun run;
    auto start = std::chrono::steady_clock::now();
    try {
        vora::FormFillRecords(p, all);
        run.ok = console.Finished();
    } catch (const vora::platform::ScriptEnded&) {
    }
    run.seconds = Since(start);
    run.reads = vora::platform::CountOps(vora::platform::FileOp::Read);
    run.writes = vora::platform::CountOps(vora::platform::FileOp::Write);
    vora::CloseRecordFile(p);
    std::error_code ec;
    run.bytes = fs::file_size("FORMS.OUT", ec);
    run.ok = run.ok && !ec && ReadText("FORMS.OUT").find("customer" + std::to_string(records) + "@") != std::string::npos;
    fs::current_path(old);
    return run;
}

std::string Cell(const Measure& m, bool seconds) {
    char b[32];
    if (!m.ok) return "failed";
    if (seconds) std::snprintf(b, sizeof b, "%.4f", m.seconds);
    else std::snprintf(b, sizeof b, "%ld", m.peakKb);
    return b;
}

std::string Ratio(const Measure& a, const Measure& b, const char* form) {
    char buf[32] = "-";
    if (a.ok && b.ok && b.seconds > 0) std::snprintf(buf, sizeof buf, form, a.seconds / b.seconds);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--sort-child") return SortChild(argv[2]);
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
    auto restoreRecords = [&] { fs::copy_file(dir + "/BENCH.QBX.orig", dir + "/BENCH.QBX", overwrite); };
    auto restoreDb = [&] { fs::copy_file(dir + "/bench.db.orig", dir + "/bench.db", overwrite); };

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
    WriteText(dir + "/order.sql", "CREATE TABLE s AS SELECT * FROM t ORDER BY c0;\n");
    WriteText(dir + "/report.sql", ".output sqlreport.txt\nSELECT * FROM t;\nSELECT SUM(c10), AVG(c10) FROM t;\n");
    auto sqlite = [&](const std::string& script) {
        return [&dir, script] { return RunOnce(dir, "sqlite3 bench.db", script); };
    };
    const Measure import = RunMedian(runs, [&] { fs::remove(dir + "/bench.db"); }, sqlite("import.sql"), nullptr);
    fs::copy_file(dir + "/bench.db", dir + "/bench.db.orig", overwrite);

    // The program: each operation a key script, its result checked after every run.
    // The fixed clock comes through the environment, so no extra process starts.
    setenv("VORA_NOW", "2026-01-01T09:00:00", 1);
    const std::string run = vora + " --keys ";
    auto keys = [&](const std::string& name, const std::string& script) {
        WriteText(dir + "/" + name + ".keys", script);
        return [&dir, &run, name] { return RunOnce(dir, run + name + ".keys --screen " + name + ".out BENCH", "/dev/null"); };
    };
    auto shows = [&](const std::string& name, const std::string& text) {
        return [&dir, name, text] { return LastScreenShows(dir + "/" + name + ".out", text); };
    };

    struct Row {
        std::string name;
        Measure vora;
        std::string sqlName;
        Measure sqlite;
    };
    std::vector<Row> rows;
    rows.push_back({"open, show the last record",
                    RunMedian(runs, nullptr, keys("open", "{PgUp}"), shows("open", "ZZLASTONE")),
                    "show the last row", RunMedian(runs, nullptr, sqlite("last.sql"), nullptr)});
    rows.push_back({"page through every record",
                    RunMedian(runs, nullptr, keys("page", Repeat("{PgDn}", records)), shows("page", "ZZLASTONE")),
                    "read every row", RunMedian(runs, nullptr, sqlite("all.sql"), nullptr)});
    rows.push_back({"F4 search matching the last record",
                    RunMedian(runs, nullptr, keys("search", "{F3}ZZLASTONE{Enter}{F4}"), shows("search", "ZZLASTONE")),
                    "unindexed LIKE query", RunMedian(runs, nullptr, sqlite("scan.sql"), nullptr)});
    // Shift-F3: CITY (the fifth field) replaced in every record, no query, no confirmation.
    rows.push_back({"Shift-F3 replace CITY everywhere",
                    RunMedian(runs, restoreRecords,
                              keys("replace", "{S-F3}{Down}{Down}{Down}{Down}{Enter}{Enter}NEWTOWN{Enter}{Esc}{Enter}"),
                              [&] { return EveryCityIs(dir + "/BENCH.QBX", "NEWTOWN", records); }),
                    "UPDATE every row", RunMedian(runs, restoreDb, sqlite("update.sql"), nullptr)});
    restoreRecords();
    // The same text as a new datafile, and every record back out as lines.
    auto removeImported = [&] {
        for (const char* ext : {".SCR", ".QBX", ".cal"}) fs::remove(dir + "/IMPORTED" + ext);
    };
    rows.push_back({"--import the text as a new datafile",
                    RunMedian(runs, removeImported,
                              [&] { return RunOnce(dir, vora + " --import BENCH.CSV IMPORTED", "/dev/null"); },
                              [&] { return fs::exists(dir + "/IMPORTED.SCR") && fs::file_size(dir + "/IMPORTED.QBX") > 0; }),
                    "import the text", import});
    rows.push_back({"--export every record",
                    RunMedian(runs, nullptr, [&] { return RunOnce(dir, vora + " --export BENCH", "/dev/null"); }, nullptr),
                    ".mode csv, every row", RunMedian(runs, nullptr, sqlite("csv.sql"), nullptr)});
    // Alt-F8 on LAST NAME. The sort field is set in the program's state, as
    // choosing it on the data entry screen would; this program runs it.
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::vector<long> counts = ByteCounts(dir + "/BENCH.QBX.orig");
    rows.push_back({"Alt-F8 sort on LAST NAME",
                    RunMedian(runs, restoreRecords,
                              [&] { return RunOnce(dir, self + " --sort-child BENCH", "/dev/null"); },
                              [&] { return SortedByLastName(dir + "/BENCH.QBX", counts, records); }),
                    "ORDER BY into a table", RunMedian(runs, restoreDb, sqlite("order.sql"), nullptr)});
    restoreRecords();
    // Shift-F4 over every record with AMOUNT$ (the eleventh field) totalled, saved to a file.
    const std::string reportKeys = Repeat("{Enter}", 10) + "{C-F6}{S-F4}{F10}sREPORT.TXT{Enter}{Esc}{Esc}";
    rows.push_back({"Shift-F4 report with totals to a file",
                    RunMedian(runs, [&] { fs::remove(dir + "/REPORT.TXT"); }, keys("report", reportKeys),
                              [&] { return ReadText(dir + "/REPORT.TXT").find("Tot: ") != std::string::npos; }),
                    "rows, SUM, AVG to file", RunMedian(runs, nullptr, sqlite("report.sql"), nullptr)});
    rows.push_back({"-", {}, "index, indexed query", RunMedian(runs, restoreDb, sqlite("index.sql"), nullptr)});
    const Measure raw = RunMedian(runs, nullptr, [&] { return RunOnce(dir, "cat BENCH.QBX", "/dev/null"); }, nullptr);

    std::printf("%d records of 200 bytes, median of %d runs, each a whole process\n", records, runs);
    std::printf("raw sequential read of the record file (cat): %.4f s, %ld KB\n\n", raw.seconds, raw.peakKb);
    std::printf("%-36s %8s %8s | %-22s %8s %8s | %9s %7s\n", "vora", "seconds", "peak KB", "sqlite3",
                "seconds", "peak KB", "vs sqlite", "vs raw");
    for (const Row& r : rows) {
        const bool hasVora = r.name != "-";
        std::printf("%-36s %8s %8s | %-22s %8s %8s | %9s %7s\n", r.name.c_str(),
                    hasVora ? Cell(r.vora, true).c_str() : "-", hasVora ? Cell(r.vora, false).c_str() : "-",
                    r.sqlName.c_str(), Cell(r.sqlite, true).c_str(), Cell(r.sqlite, false).c_str(),
                    hasVora ? Ratio(r.vora, r.sqlite, "%.2f").c_str() : "-",
                    hasVora ? Ratio(r.vora, raw, "%.1f").c_str() : "-");
    }
    std::printf("\nvs sqlite < 1: vora was faster.\n");

    struct Probe {
        const char* what;
        std::vector<std::string> params;
    } probes[] = {
        {"prefix on the first field", {"ZZLASTONE"}},
        {"SMITH;JONES and a numeric range", {"SMITH;JONES", "", "", "", "", "", "", "", "", "", ">#100;<#500"}},
        {"contains, to the end of the record", {"", "", "", "", "|NOTHERE"}},
        {"contains in one field", {"", "", "~TRADING 99"}},
    };
    std::printf("\nrecord test alone (MatchRecord) over %d records in memory, fastest of %d\n", records, runs);
    for (const Probe& pr : probes) {
        int matches = 0;
        double best = 1e9;
        for (int i = 0; i < runs; ++i) best = std::min(best, MatchPass(dir, pr.params, matches));
        std::printf("  %-36s %8.4f s  %7.1f ns/record  %6d matches\n", pr.what, best, best * 1e9 / records, matches);
    }

    FormFillRun best;
    for (int i = 0; i < runs; ++i) {
        FormFillRun r = FormFillPass(dir, records);
        if (i == 0 || !r.ok || r.seconds < best.seconds) best = r;
        if (!r.ok) break;
    }
    std::printf("\nform fill of every record to a disk file, in process, fastest of %d\n", runs);
    if (best.ok)
        std::printf("  %8.4f s  %7.1f us/record  %.1f MB written  %d reads, %d writes\n", best.seconds,
                    best.seconds * 1e6 / records, static_cast<double>(best.bytes) / 1e6, best.reads, best.writes);
    else
        std::printf("  failed\n");
    std::printf("\nFiles in %s\n", dir.c_str());
    if (keep.empty()) fs::remove_all(dir);
    return 0;
}
