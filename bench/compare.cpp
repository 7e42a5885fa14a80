// Runs the program's own operations on a large datafile, each as a whole
// process (the key-script mode, or the batch import and export), beside
// sqlite3 (in its default synchronous mode), miller (mlr) and recutils
// (recsel and its kin) doing the same work on the same data, and the floor of
// the operation: a process that reads the same file and, where the operation
// writes, writes the same number of bytes, synced where the program syncs.
// The sides of a row run several times, taking turns; a table shows the
// median time, the largest peak resident memory (from wait4) and the ratios.
// An operation a side does not have, or a tool that is not installed, shows
// "-".
//
// Three tables: the datafile of 200-byte records; the wide datafile (250
// fields, 4,000 bytes a record) beside sqlite3 alone; and the growth of the
// program's own rows from 1,000 records up, where a row that grows linearly
// shows the same cost a record over every step.
// The record test alone is timed by micro_search.
//
//   compare [--records N] [--runs K] [--vora PATH] [--keep DIR] [--no-wide] [--no-growth]
//   compare --floor IN OUT BYTES SYNC   (the floor job itself; OUT "-" writes nothing)
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

constexpr long PeakLimitKb = 16 * 1024;  // every operation stays below this

struct Measure {
    double Seconds = 0;
    long PeakKb = 0;
    bool Ok = false;
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The words of a command that needs no shell (no quotes, redirections,
// pipes or variables), or none when it needs one.
std::optional<std::vector<std::string>> PlainWords(const std::string& command) {
    if (command.find_first_of("'\"<>|&;$*?`\\") != std::string::npos) return std::nullopt;
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = command.find_first_not_of(' ', at)) != std::string::npos) {
        const size_t end = std::min(command.find(' ', at), command.size());
        words.push_back(command.substr(at, end - at));
        at = end;
    }
    return words;
}

// Runs a command in `dir`, standard input from `input`, its output to
// /dev/null, or to `output` (a plain command only), a file made before the
// clock starts, as /dev/null is there before it. A plain command is executed
// itself, not through /bin/sh, so the shell's start (about a millisecond) is
// not added to every side of a row.
Measure RunOnce(const std::string& dir, const std::string& command, const std::string& input,
                const std::string& output = {}) {
    const auto words = PlainWords(command);
    const int made = words && !output.empty()
                         ? open((dir + "/" + output).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                         : -1;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (words) {
            const int in = open(input.c_str(), O_RDONLY), out = open("/dev/null", O_WRONLY);
            if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(made >= 0 ? made : out, 1) < 0 || dup2(out, 2) < 0)
                _exit(127);
            std::vector<char*> argv;
            for (const std::string& w : *words) argv.push_back(const_cast<char*>(w.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        std::string full = "exec " + command + " <" + input + " >/dev/null 2>&1";
        execl("/bin/sh", "sh", "-c", full.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (made >= 0) close(made);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    Measure m;
    m.Seconds = Since(start);
    m.PeakKb = ru.ru_maxrss;
    m.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

// The floor job: reads `in` through once in blocks of 1 MB and writes
// `bytes` bytes of it (repeated when `in` is shorter) to `out`, synced when
// `sync`. Returns the exit status.
int Floor(const char* in, const char* out, long long bytes, bool sync) {
    static char buf[1 << 20];
    const int src = open(in, O_RDONLY | O_CLOEXEC);
    if (src < 0) return 1;
    const bool writes = std::string(out) != "-";
    const int dst = writes ? open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    if (writes && dst < 0) return 1;
    ssize_t got = 0, last = 0;
    auto put = [&](ssize_t n) {
        const ssize_t take = static_cast<ssize_t>(std::min<long long>(n, bytes));
        if (take > 0 && write(dst, buf, static_cast<size_t>(take)) != take) return false;
        bytes -= take;
        return true;
    };
    while ((got = read(src, buf, sizeof buf)) > 0) {
        last = got;
        if (writes && !put(got)) return 1;
    }
    if (got < 0) return 1;
    while (writes && bytes > 0 && last > 0)
        if (!put(last)) return 1;
    if (writes && sync && fsync(dst) != 0) return 1;
    if (writes) close(dst);
    close(src);
    return 0;
}

// One side of a row: `prepare` before each run, `check` after it.
struct Job {
    std::function<void()> Prepare;
    std::function<Measure()> Run;
    std::function<bool()> Check;
};

// Runs the jobs of one row `runs` times, taking turns so that all of them
// see the same load on a shared machine (a missing job is skipped): for each
// the median time, the largest peak, and ok only when every run was. Each
// round starts one job further on, so that each job follows each of the
// others in turn: what a heavy job leaves behind (cold caches) falls on
// every side alike, not always on the one after it.
std::vector<Measure> RunTogether(int runs, const std::vector<const Job*>& jobs) {
    std::vector<std::vector<double>> times(jobs.size());
    std::vector<Measure> out(jobs.size());
    for (Measure& m : out) m.Ok = true;
    for (int i = 0; i < runs; ++i)
        for (size_t turn = 0; turn < jobs.size(); ++turn) {
            const size_t k = (turn + static_cast<size_t>(i)) % jobs.size();
            const Job* j = jobs[k];
            if (!j) continue;
            if (j->Prepare) j->Prepare();
            const Measure m = j->Run();
            out[k].Ok = out[k].Ok && m.Ok && (!j->Check || j->Check());
            out[k].PeakKb = std::max(out[k].PeakKb, m.PeakKb);
            times[k].push_back(m.Seconds);
        }
    for (size_t k = 0; k < jobs.size(); ++k) {
        std::sort(times[k].begin(), times[k].end());
        out[k].Seconds = times[k].empty() ? 0 : times[k][times[k].size() / 2];
        if (!jobs[k]) out[k].Ok = false;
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

long long SizeOf(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(path, ec);
    return ec ? 0 : static_cast<long long>(n);
}

// True when the last screen written to `path` shows `text`.
bool LastScreenShows(const std::string& path, const std::string& text) {
    std::string all = ReadText(path);
    size_t last = all.size() > 25 * 81 ? all.size() - 25 * 81 : 0;
    return all.find(text, last) != std::string::npos;
}

// Records of `length` bytes: where one field lies in them.
struct TableShape {
    size_t Length;
    size_t CityAt, CityWidth;  // field 5 (CITY)
    size_t LastWidth;          // field 1 (LAST NAME), at offset 0
};

// Field 5 of every record of the file reads `city`.
bool EveryCityIs(const std::string& path, const std::string& city, int records, const TableShape& s) {
    std::string q = ReadText(path);
    std::string want = bench::Pad(city, static_cast<int>(s.CityWidth));
    if (q.size() != static_cast<size_t>(records) * s.Length) return false;
    for (int i = 0; i < records; ++i)
        if (q.compare(static_cast<size_t>(i) * s.Length + s.CityAt, s.CityWidth, want) != 0) return false;
    return true;
}

// How often each byte value occurs in a file: the same counts before and
// after a sort show that no record was lost or damaged in bulk.
std::vector<long> ByteCounts(const std::string& path) {
    std::vector<long> counts(256, 0);
    for (unsigned char c : ReadText(path)) ++counts[c];
    return counts;
}

// The file holds `records` in order of field 1 (LAST NAME), with the byte counts `counts`.
bool SortedByLastName(const std::string& path, const std::vector<long>& counts, int records, const TableShape& s) {
    std::string q = ReadText(path);
    if (q.size() != static_cast<size_t>(records) * s.Length) return false;
    for (int i = 1; i < records; ++i)
        if (q.compare(static_cast<size_t>(i - 1) * s.Length, s.LastWidth, q, static_cast<size_t>(i) * s.Length,
                      s.LastWidth) > 0)
            return false;
    return ByteCounts(path) == counts;
}

// Every record of the restructured file is the old record followed by
// `added` blanks (the new field).
bool ExtendedBy(const std::string& path, const std::string& oldPath, int added, int records, const TableShape& s) {
    const std::string q = ReadText(path), old = ReadText(oldPath);
    const size_t was = s.Length, L = was + static_cast<size_t>(added);
    if (q.size() != static_cast<size_t>(records) * L || old.size() != static_cast<size_t>(records) * was) return false;
    for (int i = 0; i < records; ++i) {
        const size_t at = static_cast<size_t>(i) * L;
        if (q.compare(at, was, old, static_cast<size_t>(i) * was, was) != 0) return false;
        if (q.find_first_not_of(' ', at + was) < at + L) return false;
    }
    return true;
}

std::string Cell(const Measure& m, bool seconds, bool present = true) {
    char b[32];
    if (!present) return "-";
    if (!m.Ok) return "failed";
    if (!seconds && m.PeakKb > PeakLimitKb) {
        std::snprintf(b, sizeof b, "%ld!", m.PeakKb);
        return b;
    }
    if (seconds) std::snprintf(b, sizeof b, "%.4f", m.Seconds);
    else std::snprintf(b, sizeof b, "%ld", m.PeakKb);
    return b;
}

std::string Ratio(const Measure& a, const Measure& b, const char* form) {
    char buf[32] = "-";
    if (a.Ok && b.Ok && b.Seconds > 0) std::snprintf(buf, sizeof buf, form, a.Seconds / b.Seconds);
    return buf;
}

struct ToolSet {
    bool Mlr = false, Rec = false;
};

bool Installed(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// One operation: the program's job, and the same work by the other sides.
struct Row {
    std::string Key;   // picks the row for the wide table
    std::string Name;
    std::optional<Job> Vora;  // none: the program does not have the operation
    std::string SqlName;
    std::optional<Job> Sqlite, Mlr, Rec;
    std::string FloorName;
    Job Floor;
    std::function<void()> After;  // puts the files back for the next row
};

// The files and jobs of one datafile in `dir`.
struct Bench {
    std::string Dir, Vora, Self;
    int Records = 0;
    bool Wide = false;
    ToolSet Tools;
    TableShape Shape{};
    std::vector<Row> Rows;
};

// Writes the datafile and the sqlite3 database into b.dir and makes the rows.
bool Prepare(Bench& b) {
    const std::string dir = b.Dir;
    fs::create_directories(dir);
    const bool headed = b.Tools.Mlr || b.Tools.Rec;
    if (!bench::WriteDatafile(dir, "BENCH", b.Records, b.Wide, headed)) {
        std::fprintf(stderr, "cannot write the datafile in %s\n", dir.c_str());
        return false;
    }
    const auto& layout = b.Wide ? bench::WideLayout() : bench::Layout();
    b.Shape.Length = static_cast<size_t>(bench::RecordLength(layout));
    b.Shape.CityAt = 0;
    for (int k = 0; k < 4; ++k) b.Shape.CityAt += static_cast<size_t>(layout[static_cast<size_t>(k)].Width);
    b.Shape.CityWidth = static_cast<size_t>(layout[4].Width);
    b.Shape.LastWidth = static_cast<size_t>(layout[0].Width);
    const TableShape shape = b.Shape;
    const int records = b.Records;
    const long long recordBytes = static_cast<long long>(records) * static_cast<long long>(shape.Length);

    const auto overwrite = fs::copy_options::overwrite_existing;
    // A restored file is put on the disk before the run, as a user's files
    // are long before they open them: no side's syncs write the harness's copy.
    auto restore = [overwrite](const std::string& from, const std::string& to) {
        fs::copy_file(from, to, overwrite);
        for (const std::string& path : {to, fs::path(to).parent_path().string()}) {
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                fsync(fd);
                close(fd);
            }
        }
    };
    fs::copy_file(dir + "/BENCH.QBX", dir + "/BENCH.QBX.orig", overwrite);
    fs::copy_file(dir + "/BENCH.SCR", dir + "/BENCH.SCR.orig", overwrite);
    auto restoreRecords = [dir, restore] { restore(dir + "/BENCH.QBX.orig", dir + "/BENCH.QBX"); };
    auto restoreDatafile = [dir, restore, restoreRecords] {
        restoreRecords();
        restore(dir + "/BENCH.SCR.orig", dir + "/BENCH.SCR");
        for (const char* f : {"/BENCH.OLD", "/BENCH.cal"}) fs::remove(dir + f);
    };
    auto restoreDb = [dir, restore] { restore(dir + "/bench.db.orig", dir + "/bench.db"); };
    auto removeImported = [dir] {
        for (const char* ext : {".SCR", ".QBX", ".cal"}) fs::remove(dir + "/IMPORTED" + ext);
    };
    // miller and recutils edit copies of their files in place.
    auto restoreCopies = [dir, restore] {
        if (fs::exists(dir + "/BENCH.H.CSV")) restore(dir + "/BENCH.H.CSV", dir + "/M.CSV");
        if (fs::exists(dir + "/BENCH.rec")) restore(dir + "/BENCH.rec", dir + "/W.rec");
    };

    // sqlite3: the same rows imported from the text, then the same work.
    std::string columns;
    for (size_t k = 0; k < layout.size(); ++k) columns += (k ? "," : "") + ("c" + std::to_string(k));
    WriteText(dir + "/import.sql", "CREATE TABLE t(" + columns + ");\n.mode csv\n.import BENCH.CSV t\n");
    WriteText(dir + "/last.sql", "SELECT * FROM t ORDER BY rowid DESC LIMIT 1;\n");
    WriteText(dir + "/all.sql", "SELECT * FROM t;\n");
    WriteText(dir + "/csv.sql", ".mode csv\nSELECT * FROM t;\n");
    WriteText(dir + "/scan.sql", "SELECT * FROM t WHERE c0 LIKE 'ZZLASTONE%';\n");
    WriteText(dir + "/index.sql", "CREATE INDEX ic0 ON t(c0);\nSELECT * FROM t WHERE c0 = 'ZZLASTONE';\n");
    WriteText(dir + "/update.sql", "UPDATE t SET c4 = 'NEWTOWN';\n");
    // The pass is saved before Ctrl-U undoes it, so sqlite3 commits its
    // UPDATE too and then puts the old values back from a copy kept aside
    // (as the program keeps the bytes before): a ROLLBACK of a change never
    // committed would be a lighter operation than an undo.
    WriteText(dir + "/rollback.sql", "CREATE TEMP TABLE old(r INTEGER PRIMARY KEY, c4);\n"
                                     "INSERT INTO old SELECT rowid, c4 FROM t;\nUPDATE t SET c4 = 'NEWTOWN';\n"
                                     "UPDATE t SET c4 = old.c4 FROM old WHERE old.r = t.rowid;\n");
    WriteText(dir + "/report.sql", ".output sqlreport.txt\nSELECT * FROM t;\nSELECT SUM(c10), AVG(c10) FROM t;\n");
    WriteText(dir + "/order.sql", "CREATE TABLE s AS SELECT * FROM t ORDER BY c0;\n");
    WriteText(dir + "/alter.sql", "BEGIN;\nCREATE TABLE n AS SELECT *, '' AS c12 FROM t;\nDROP TABLE t;\n"
                                  "ALTER TABLE n RENAME TO t;\nCOMMIT;\n");
    WriteText(dir + "/forms.sql", ".output sqlforms.txt\n"
                                  "SELECT printf('%s %s\n%s\n%s\n%s, %s %s\n\nDear %s,\n\nyour balance of %s is due.\n"
                                  "Customer since %s, %s\n\f', c1, c0, c2, c3, c4, c5, c6, c1, c10, c9, c8) FROM t;\n");
    auto sqlite = [dir](const std::string& script, const std::string& db = "bench.db") {
        return Job{nullptr, [dir, script, db] { return RunOnce(dir, "sqlite3 " + db, script); }, nullptr};
    };
    fs::remove(dir + "/bench.db");
    if (!RunOnce(dir, "sqlite3 bench.db", "import.sql").Ok) {
        std::fprintf(stderr, "sqlite3 cannot import the text\n");
        return false;
    }
    fs::copy_file(dir + "/bench.db", dir + "/bench.db.orig", overwrite);

    // The other tools: miller on the text with a line of names, recutils on a rec file.
    auto tool = [dir](bool present, const std::string& command, std::function<void()> prepare = nullptr) {
        if (!present) return std::optional<Job>{};
        return std::optional<Job>{Job{prepare, [dir, command] { return RunOnce(dir, command, "/dev/null"); }, nullptr}};
    };
    const bool mlr = b.Tools.Mlr, rec = b.Tools.Rec;
    const std::string lastIndex = std::to_string(records - 1);
    WriteText(dir + "/letter.tmpl", "{{c1}} {{c0}}\n{{c2}}\n{{c3}}\n{{c4}}, {{c5}} {{c6}}\n\nDear {{c1}},\n\n"
                                    "your balance of {{c10}} is due.\nCustomer since {{c9}}, {{c8}}\n\f");
    WriteText(dir + "/letter.mlr", "print $c1.\" \".$c0.\"\\n\".$c2.\"\\n\".$c3.\"\\n\".$c4.\", \".$c5.\" \".$c6."
                                   "\"\\n\\nDear \".$c1.\",\\n\\nyour balance of \".$c10.\" is due.\\n"
                                   "Customer since \".$c9.\", \".$c8.\"\\n\\f\";\n");

    // The floor: the same file read, and the bytes the operation leaves written.
    auto floor = [dir, self = b.Self](const std::string& in, const std::string& out,
                                      std::function<long long()> bytes, bool sync) {
        return Job{[dir] { fs::remove(dir + "/FLOOR.OUT"); },
                   [dir, self, in, out, bytes, sync] {
                       const std::string n = bytes ? std::to_string(bytes()) : "0";
                       return RunOnce(dir, self + " --floor " + in + " " + out + " " + n + (sync ? " 1" : " 0"),
                                      "/dev/null");
                   },
                   nullptr};
    };
    auto fixed = [](long long n) { return [n] { return n; }; };
    auto sizeOf = [dir](const std::string& f) { return [p = dir + "/" + f] { return SizeOf(p); }; };
    const Job readRecords = floor("BENCH.QBX", "-", nullptr, false);

    // The program: each operation a key script, its result checked after every run.
    // The fixed clock comes through the environment, so no extra process starts.
    setenv("VORA_NOW", "2026-01-01T09:00:00", 1);
    const std::string run = b.Vora + " --keys ";
    auto keys = [dir, run](const std::string& name, const std::string& script, const std::string& datafile = "BENCH") {
        WriteText(dir + "/" + name + ".keys", script);
        return [dir, run, name, datafile] {
            // A file cut to nothing and written again is written back on its
            // close (ext4), a cost of the check's screen file that no other side pays.
            fs::remove(dir + "/" + name + ".out");
            // The screens go to standard output, as every other side's result
            // does: here a file, for the check.
            return RunOnce(dir, run + name + ".keys " + datafile, "/dev/null", name + ".out");
        };
    };
    auto shows = [dir](const std::string& name, const std::string& text) {
        return [dir, name, text] { return LastScreenShows(dir + "/" + name + ".out", text); };
    };
    const std::string vora = b.Vora;
    std::vector<Row>& rows = b.Rows;

    // A full file opens on its last record; any other on the new record after it.
    const std::string toLast = records >= 32767 ? "" : "{PgUp}";
    rows.push_back({"open", "open, show the last record", Job{nullptr, keys("open", toLast), shows("open", "ZZLASTONE")},
                    "show the last row", sqlite("last.sql"), tool(mlr, "mlr --csv tail -n 1 BENCH.H.CSV"),
                    tool(rec, "recsel -n " + lastIndex + " BENCH.rec"), "read", readRecords, nullptr});
    rows.push_back({"page", "page through every record",
                    Job{nullptr, keys("page", Repeat("{PgDn}", records)), shows("page", "ZZLASTONE")},
                    "read every row", sqlite("all.sql"), tool(mlr, "mlr --csv cat BENCH.H.CSV"),
                    tool(rec, "recsel BENCH.rec"), "read", readRecords, nullptr});
    rows.push_back({"search", "F4 search matching the last record",
                    Job{nullptr, keys("search", "{F3}ZZLASTONE{Enter}{F4}"), shows("search", "ZZLASTONE")},
                    "unindexed LIKE query", sqlite("scan.sql"),
                    tool(mlr, "mlr --csv filter '$c0 =~ \"^ZZLASTONE\"' BENCH.H.CSV"),
                    tool(rec, "recsel -e 'c0 ~ \"^ZZLASTONE\"' BENCH.rec"), "read", readRecords, nullptr});
    // Shift-F3: CITY (the fifth field) replaced in every record, no query, no confirmation.
    Job update = sqlite("update.sql");
    update.Prepare = restoreDb;
    rows.push_back({"replace", "Shift-F3 replace CITY everywhere",
                    Job{restoreRecords,
                        keys("replace", "{S-F3}{Down}{Down}{Down}{Down}{Enter}{Enter}NEWTOWN{Enter}{Esc}{Enter}"),
                        [dir, records, shape] { return EveryCityIs(dir + "/BENCH.QBX", "NEWTOWN", records, shape); }},
                    "UPDATE every row", update, tool(mlr, "mlr -I --csv put '$c4 = \"NEWTOWN\"' M.CSV", restoreCopies),
                    tool(rec, "recset -f c4 -S NEWTOWN W.rec", restoreCopies), "read, rewrite, sync",
                    floor("BENCH.QBX", "FLOOR.OUT", fixed(recordBytes), true), [restoreRecords, restoreDb] {
                        restoreRecords();
                        restoreDb();
                    }});

    // Shift-F4 over every record with AMOUNT$ (the eleventh field) totalled, saved to a file.
    const std::string reportKeys = Repeat("{Enter}", 10) + "{C-F6}{S-F4}{F10}sREPORT.TXT{Enter}{Esc}{Esc}";
    rows.push_back({"report", "report with totals to a file",
                    Job{[dir] { fs::remove(dir + "/REPORT.TXT"); }, keys("report", reportKeys),
                        [dir] { return ReadText(dir + "/REPORT.TXT").find("Tot: ") != std::string::npos; }},
                    "rows, SUM, AVG to file", sqlite("report.sql"),
                    tool(mlr, "sh -c 'mlr --csv cat BENCH.H.CSV >mr.txt && "
                              "mlr --csv stats1 -a sum,mean -f c10 BENCH.H.CSV >>mr.txt'"),
                    tool(rec, "sh -c 'recsel BENCH.rec >rr.txt && recsel -p \"Sum(c10),Avg(c10)\" BENCH.rec >>rr.txt'"),
                    "read, write", floor("BENCH.QBX", "FLOOR.OUT", sizeOf("REPORT.TXT"), false), nullptr});

    // The same report without the total, so that the cost of the total shows.
    WriteText(dir + "/plain.sql", ".output sqlplain.txt\nSELECT * FROM t;\n");
    const std::string plainKeys = "{S-F4}{F10}sPLAIN.TXT{Enter}{Esc}{Esc}";
    rows.push_back({"plain", "the same report without the total",
                    Job{[dir] { fs::remove(dir + "/PLAIN.TXT"); }, keys("plain", plainKeys),
                        [dir] {
                            const std::string text = ReadText(dir + "/PLAIN.TXT");
                            return !text.empty() && text.find("Tot: ") == std::string::npos;
                        }},
                    "rows to file", sqlite("plain.sql"),
                    tool(mlr, "sh -c 'mlr --csv cat BENCH.H.CSV >mp.txt'"),
                    tool(rec, "sh -c 'recsel BENCH.rec >rp.txt'"), "read, write",
                    floor("BENCH.QBX", "FLOOR.OUT", sizeOf("PLAIN.TXT"), false), nullptr});

    // Alt-F8 on LAST NAME: F6 makes the field under the cursor (the first) the sort field.
    const std::vector<long> counts = ByteCounts(dir + "/BENCH.QBX.orig");
    Job order = sqlite("order.sql");
    order.Prepare = restoreDb;
    rows.push_back({"sort", "Alt-F8 sort on LAST NAME",
                    Job{restoreRecords, keys("sort", "{F6}{A-F8}y{Enter}"),
                        [dir, counts, records, shape] {
                            return SortedByLastName(dir + "/BENCH.QBX", counts, records, shape);
                        }},
                    "ORDER BY into a table", order, tool(mlr, "sh -c 'mlr --csv sort -f c0 BENCH.H.CSV >ms.csv'"),
                    tool(rec, "sh -c 'recsel -S c0 BENCH.rec >rs.rec'"), "read, write, sync",
                    floor("BENCH.QBX", "FLOOR.OUT", fixed(recordBytes), true), [restoreRecords, restoreDb] {
                        restoreRecords();
                        restoreDb();
                    }});
    // The same text as a new datafile, and every record back out as lines.
    Job importDb = sqlite("import.sql", "imported.db");
    importDb.Prepare = [dir] { fs::remove(dir + "/imported.db"); };
    rows.push_back({"import", "--import the text as a new datafile",
                    Job{removeImported, [dir, vora] { return RunOnce(dir, vora + " --import BENCH.CSV IMPORTED", "/dev/null"); },
                        [dir] { return fs::exists(dir + "/IMPORTED.SCR") && SizeOf(dir + "/IMPORTED.QBX") > 0; }},
                    "import the text", importDb, std::nullopt,
                    tool(rec, "sh -c 'csv2rec BENCH.H.CSV >ri.rec'"), "read CSV, write, sync",
                    floor("BENCH.CSV", "FLOOR.OUT", fixed(recordBytes), true), removeImported});
    rows.push_back({"export", "--export every record",
                    Job{nullptr, [dir, vora] { return RunOnce(dir, vora + " --export BENCH", "/dev/null"); }, nullptr},
                    ".mode csv, every row", sqlite("csv.sql"), tool(mlr, "mlr --csv --quote-all cat BENCH.H.CSV"),
                    tool(rec, "rec2csv BENCH.rec"), "read", readRecords, nullptr});
    // Datafiles, Modify, BENCH: a field NEW: of 9 added on row 18, saved; every record is rewritten.
    const std::string restructure = "{Down}{Down}{Down}{Enter}{Enter}aNEW:{Enter}" + Repeat("{Up}", 5) +
                                    Repeat("{Right}", 2) + "{Enter}" + Repeat("{Right}", 9) + "{Enter}{Esc}{Enter}";
    Job alter = sqlite("alter.sql");
    alter.Prepare = restoreDb;
    rows.push_back({"restructure", "restructure: a field added",
                    Job{restoreDatafile, keys("restructure", restructure, ""),
                        [dir, records, shape] {
                            return ExtendedBy(dir + "/BENCH.QBX", dir + "/BENCH.QBX.orig", 9, records, shape);
                        }},
                    "a column added, rewritten", alter, tool(mlr, "mlr -I --csv put '$c12 = \"\"' M.CSV", restoreCopies),
                    tool(rec, "recset -f c12 -a '' W.rec", restoreCopies), "read, write, sync",
                    floor("BENCH.QBX", "FLOOR.OUT", fixed(recordBytes + 9LL * records), true),
                    [restoreDatafile, restoreDb] {
                        restoreDatafile();
                        restoreDb();
                    }});

    // The same letter for every record of a report (every record), filled into a disk file.
    WriteText(dir + "/LETTER.FRM", "<FIRST NAME:> <LAST NAME:>\r\n[COMPANY:]\r\n[ADDRESS:]\r\n"
                                   "[CITY:], [STATE:] [ZIP:]\r\n\r\nDear <FIRST NAME:>,\r\n\r\n"
                                   "your balance of [AMOUNT$] is due.\r\nCustomer since [SINCE:], [EMAIL:]\r\n\f");
    rows.push_back({"forms", "form fill of every record to a file",
                    Job{[dir] { fs::remove(dir + "/LETTERS.TXT"); },
                        keys("forms", "{S-F4}{F10}f{Enter}dLETTERS.TXT{Enter}{Esc}{Esc}"),
                        [dir] { return ReadText(dir + "/LETTERS.TXT").find("Dear ") != std::string::npos; }},
                    "a letter a row to file", sqlite("forms.sql"), tool(mlr, "sh -c 'mlr --icsv --onidx put -q -f letter.mlr BENCH.H.CSV >mf.txt'"),
                    tool(rec, "sh -c 'recfmt -f letter.tmpl <BENCH.rec >rf.txt'"), "read, write",
                    floor("BENCH.QBX", "FLOOR.OUT", sizeOf("LETTERS.TXT"), false), nullptr});

    // The same pass undone with Ctrl-U: the undo alone is this row less the one before.
    Job rollback = sqlite("rollback.sql");
    rollback.Prepare = restoreDb;
    rows.push_back({"undo", "Shift-F3 replace, then Ctrl-U undo",
                    Job{restoreRecords,
                        keys("undo", "{S-F3}{Down}{Down}{Down}{Down}{Enter}{Enter}NEWTOWN{Enter}{Esc}{Enter}{C-U}"),
                        [dir] { return ReadText(dir + "/BENCH.QBX") == ReadText(dir + "/BENCH.QBX.orig"); }},
                    "UPDATE, UPDATE back", rollback, std::nullopt, std::nullopt, "read, rewrite, sync twice",
                    floor("BENCH.QBX", "FLOOR.OUT", fixed(2 * recordBytes), true), [restoreRecords, restoreDb] {
                        restoreRecords();
                        restoreDb();
                    }});

    Job index = sqlite("index.sql");
    index.Prepare = restoreDb;
    rows.push_back({"index", "index, indexed query", std::nullopt, "index, indexed query", index, std::nullopt,
                    std::nullopt, "read", readRecords, restoreDb});
    return true;
}

void PrintTable(const Bench& b, int runs, const std::vector<std::string>& keys, long& largest) {
    const bool tools = b.Tools.Mlr || b.Tools.Rec;
    std::printf("%-36s %8s %8s | %-26s %8s %8s |", "vora", "seconds", "peak KB", "sqlite3", "seconds", "peak KB");
    if (tools) std::printf(" %8s %8s |", "mlr", "recutils");
    std::printf(" %-21s %8s | %9s %8s\n", "floor", "seconds", "vs sqlite", "vs floor");
    double replaceSeconds = 0, undoSeconds = 0, reportSeconds = 0, plainSeconds = 0;
    for (const Row& r : b.Rows) {
        if (!keys.empty() && std::find(keys.begin(), keys.end(), r.Key) == keys.end()) continue;
        auto job = [](const std::optional<Job>& j) { return j ? &*j : nullptr; };
        const std::vector<Measure> m =
            RunTogether(runs, {job(r.Vora), job(r.Sqlite), job(r.Mlr), job(r.Rec), &r.Floor});
        if (r.After) r.After();
        const bool has = r.Vora.has_value();
        const Measure& v = m[0];
        if (has && v.Ok) largest = std::max(largest, v.PeakKb);
        std::printf("%-36s %8s %8s | %-26s %8s %8s |", r.Name.c_str(), Cell(v, true, has).c_str(),
                    Cell(v, false, has).c_str(), r.SqlName.c_str(), Cell(m[1], true).c_str(),
                    Cell(m[1], false).c_str());
        if (tools) std::printf(" %8s %8s |", Cell(m[2], true, r.Mlr.has_value()).c_str(),
                               Cell(m[3], true, r.Rec.has_value()).c_str());
        std::printf(" %-21s %8s | %9s %8s\n", r.FloorName.c_str(), Cell(m[4], true).c_str(),
                    has ? Ratio(v, m[1], "%.2f").c_str() : "-", has ? Ratio(v, m[4], "%.1f").c_str() : "-");
        std::fflush(stdout);
        if (r.Key == "report" && v.Ok) reportSeconds = v.Seconds;
        if (r.Key == "plain" && v.Ok) plainSeconds = v.Seconds;
        if (r.Key == "replace" && v.Ok) replaceSeconds = v.Seconds;
        if (r.Key == "undo" && v.Ok) undoSeconds = v.Seconds - replaceSeconds;
    }
    if (reportSeconds > 0 && plainSeconds > 0)
        std::printf("Shift-F4 with the total: %.2f x the same report without it.\n", reportSeconds / plainSeconds);
    if (replaceSeconds > 0 && undoSeconds > 0)
        std::printf("Ctrl-U undoing the replace pass: %.4f s, the pass itself %.4f s%s.\n", undoSeconds, replaceSeconds,
                    undoSeconds > replaceSeconds ? " (the undo took longer)" : "");
}

// The program's rows at growing sizes: the seconds at each, and the cost of
// a record over each step (the time added divided by the records added).
void PrintGrowth(const Bench& proto, const std::vector<int>& sizes, int runs) {
    std::vector<Bench> benches;
    for (int n : sizes) {
        Bench b;
        b.Dir = proto.Dir + "/growth-" + std::to_string(n);
        b.Vora = proto.Vora;
        b.Self = proto.Self;
        b.Records = n;
        if (!Prepare(b)) return;
        benches.push_back(std::move(b));
    }
    std::printf("%-36s", "vora: seconds at");
    for (int n : sizes) std::printf(" %8d", n);
    std::printf(" | %s\n", "microseconds a record added, step by step");
    for (size_t r = 0; r < proto.Rows.size(); ++r) {
        if (!benches[0].Rows[r].Vora) continue;
        std::vector<Measure> m;
        for (Bench& b : benches) {
            m.push_back(RunTogether(runs, {&*b.Rows[r].Vora})[0]);
            if (b.Rows[r].After) b.Rows[r].After();
        }
        std::printf("%-36s", benches[0].Rows[r].Name.c_str());
        for (const Measure& x : m) std::printf(" %8s", Cell(x, true).c_str());
        std::printf(" |");
        for (size_t k = 1; k < m.size(); ++k) {
            const double us = (m[k].Seconds - m[k - 1].Seconds) * 1e6 / (sizes[k] - sizes[k - 1]);
            std::printf(" %8.2f", us);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    for (Bench& b : benches) fs::remove_all(b.Dir);
}

}  // namespace


int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--floor")
        return Floor(argv[2], argv[3], std::atoll(argv[4]), std::string(argv[5]) == "1");
    // A child starts with the resident pages of this process: the large
    // buffers of the checks are given back when freed, so they never count
    // towards a child's peak.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    int records = 32767, runs = 5;
    bool wide = true, growth = true;
    std::string vora = VORA_BENCH_BINARY;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--records" && i + 1 < argc) records = std::max(2, std::atoi(argv[++i]));
        else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--vora" && i + 1 < argc) vora = fs::absolute(argv[++i]).string();  // runs start elsewhere
        else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
        else if (a == "--no-wide") wide = false;
        else if (a == "--no-growth") growth = false;
    }
    std::string dir = keep;
    if (dir.empty()) {
        char tmpl[] = "/tmp/vora-bench-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    fs::create_directories(dir);
    const std::string self = fs::canonical("/proc/self/exe").string();
    // The program runs as installed: a copy written whole, as `install` or a
    // package writes it. The linker writes its output in small pieces, which
    // the page cache then holds in small pages, and every start of that file
    // pays about a tenth of a millisecond more in page faults.
    const std::string installed = dir + "/vora";
    fs::copy_file(vora, installed, fs::copy_options::overwrite_existing);
    vora = installed;

    Bench main;
    main.Dir = dir + "/narrow";
    main.Vora = vora;
    main.Self = self;
    main.Records = records;
    main.Tools = {Installed("mlr"), Installed("recsel")};
    if (!Prepare(main)) return 1;
    long largest = 0;
    std::printf("%d records of 200 bytes, median of %d runs, each a whole process; peak resident memory in KB\n",
                records, runs);
    std::printf("floor: the same file read (the record file, or the text for --import) and, where the operation "
                "writes,\nthe bytes it leaves written, synced where the program syncs them\n\n");
    PrintTable(main, runs, {}, largest);

    if (wide) {
        Bench w;
        w.Dir = dir + "/wide";
        w.Vora = vora;
        w.Self = self;
        w.Records = records;
        w.Wide = true;
        if (!Prepare(w)) return 1;
        const int wideRuns = std::min(runs, 3);
        std::printf("\nThe wide datafile: %d records of 250 fields, 4,000 bytes a record, median of %d runs\n\n",
                    records, wideRuns);
        PrintTable(w, wideRuns, {"search", "page", "replace", "report", "export"}, largest);
        if (keep.empty()) fs::remove_all(w.Dir);  // kept with the rest for --keep
    }

    if (growth && records >= 4000) {
        std::vector<int> sizes = {1000};
        for (int n : {records / 8, records / 2, records})
            if (n > sizes.back()) sizes.push_back(n);
        std::printf("\nGrowth: the program's rows from 1,000 to %d records, median of %d runs; a linear row costs the "
                    "same\nfor every record added at every step\n\n",
                    records, std::min(runs, 3));
        PrintGrowth(main, sizes, std::min(runs, 3));
    }

    std::printf("\nvs sqlite < 1: vora was faster. Largest vora peak %ld KB (limit %ld KB%s).\n", largest,
                PeakLimitKb, largest > PeakLimitKb ? ", exceeded: marked !" : "");
    std::printf("\nFiles in %s\n", dir.c_str());
    if (keep.empty()) fs::remove_all(dir);
    return 0;
}
