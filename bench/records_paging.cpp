// Creates a datafile of 32,767 records through the record layer, opens it
// and pages through every record forwards and backwards the way PgDn and
// PgUp do. Reports the time of each pass, the file reads, and the growth of
// peak memory, which the block cache keeps independent of the file size.
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "datafile/record_file.h"
#include "datafile/screen_file.h"
#include "datagen.h"
#include "platform/files.h"
#include "platform/headless_console.h"
#include "program/control.h"
#include "program/program.h"
#include "record_view/record_screen.h"
#include "support/file_faults.h"

namespace {

using namespace vora;

// Builds a datafile in a temporary directory one record at a time, reopens it, then steps through
// it to the end and back, printing the cost of each phase. All phases share one Program, whose
// NextRecordNumber gives each append its number and, after the reopening, the record count. The
// helpers supply peak memory and elapsed seconds.
long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // This is a high-water mark that does not fall when memory is freed, so two readings show only
    // growth of the peak. Linux gives it in kilobytes.
    return u.ru_maxrss;
}

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Moves one record the way the entry screen does.
template <class Move>
void Step(Program& p, Move move) {
    move(p);
}

}  // namespace

int main() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vora-paging-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    const auto oldDir = std::filesystem::current_path();
    // The datafile is named without a path from here on, so the working directory must stay here
    // until the file is closed.
    std::filesystem::current_path(tmpl);
    // A count of 0 writes the screen file with its field layout but leaves the record file empty
    // for the loop below to fill.
    if (!bench::WriteDatafile(".", "PAGING", 0)) return 1;

    platform::HeadlessConsole console({}, nullptr, nullptr, false);
    Program p(console, platform::Clock(true, "1991-03-14T12:00:00"));
    InitWindowing(p);
    p.Settings.DatafileName = "PAGING";
    LoadScreenFile(p);
    OpenRecordFile(p);
    // Taken before the first append, so the growth reported covers creating as well as paging.
    const long baseKb = PeakKb();

    auto t = std::chrono::steady_clock::now();
    for (int i = 1; i <= MaxRecords; ++i) {
        const auto values = bench::Values(i, MaxRecords);
        // Fields count from 1 and values from 0, hence f - 1; Pad brings each value to its field's
        // exact width.
        for (int f = 1; f <= p.Fields.FieldCount; ++f)
            p.Fields.At(f).Value = bench::Pad(values[static_cast<size_t>(f - 1)], p.Fields.At(f).Width);
        int n = p.Records.NextRecordNumber;
        PutRecord(p, "", n);
        // The loop itself moves the number on, so the next pass appends after this record.
        p.Records.NextRecordNumber = n + 1;
    }
    const double create = Since(t);

    CloseRecordFile(p);
    t = std::chrono::steady_clock::now();
    OpenRecordFile(p);
    const double open = Since(t);
    const int count = p.Records.NextRecordNumber - 1;

    // The counter keeps running, so each pass notes its start and subtracts it.
    int reads = platform::CountOps(platform::FileOp::Read);
    t = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) Step(p, NextRecord);
    const double forwards = Since(t);
    const int forwardReads = platform::CountOps(platform::FileOp::Read) - reads;

    reads = platform::CountOps(platform::FileOp::Read);
    t = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) Step(p, PrevRecord);
    const double backwards = Since(t);
    const int backwardReads = platform::CountOps(platform::FileOp::Read) - reads;

    const long growKb = PeakKb() - baseKb;
    // At 200 bytes a record, 32,767 records make 6,553,400 bytes, shown as 6,399 KB because the
    // division drops the remainder.
    const auto fileKb = std::filesystem::file_size("PAGING.QBX") / 1024;
    std::printf("records            %d of %d bytes (%ju KB)\n", count, p.Fields.RecordLength,
                static_cast<uintmax_t>(fileKb));
    std::printf("create (appends)   %.3f s\n", create);
    std::printf("open and count     %.6f s\n", open);
    std::printf("page forwards      %.3f s  %.2f us/record  %d reads\n", forwards, forwards * 1e6 / count,
                forwardReads);
    std::printf("page backwards     %.3f s  %.2f us/record  %d reads\n", backwards, backwards * 1e6 / count,
                backwardReads);
    std::printf("peak memory growth %ld KB (file %ju KB)\n", growKb, static_cast<uintmax_t>(fileKb));

    CloseRecordFile(p);
    std::filesystem::current_path(oldDir);
    std::filesystem::remove_all(tmpl);
    return 0;
}
