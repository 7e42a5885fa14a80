// A batch of rewrites of a record file, cut off by a failing write at any
// point, its journal maybe torn or changed after it was written, then
// replayed as the next opening does: the file holds the old records or all
// of the new ones, never a mix, and the new ones whenever the journal was
// whole on the disk before the first write over the records.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "datafile/record_journal.h"
#include "fuzz_input.h"
#include "platform/file_observer.h"
#include "platform/files.h"

namespace {

using vora::fuzz::FuzzInput;
namespace platform = vora::platform;

// Fails the Nth write from its arming on (0: none), and tells whether a
// write reached the record file.
struct FailingWrite : platform::FileObserver {
    int Left = 0;
    bool RecordsWritten = false;
    int Before(platform::FileOp op) override {
        if (op != platform::FileOp::Write || Left == 0) return 0;
        return --Left == 0 ? EIO : 0;
    }
    void After(const platform::FileEvent& e) override {
        if (e.Kind == platform::FileEventKind::Wrote && std::string_view(e.Path).ends_with(".QBX"))
            RecordsWritten = true;
    }
};

const std::string& Directory() {
    static const std::string dir = [] {
        char name[] = "/tmp/fuzz-journal-XXXXXX";
        return std::string(mkdtemp(name));
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int length = in.Int(1, 40), records = in.Int(1, 300);
    std::string old(static_cast<size_t>(length) * static_cast<size_t>(records), ' ');
    for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(length)) % 26);
    for (int k = in.Int(0, 20); k > 0; --k) old[static_cast<size_t>(in.Int(0, static_cast<int>(old.size()) - 1))] = '#';
    const std::string qbx = Directory() + "/T.QBX", journal = vora::JournalPath(Directory() + "/T");
    unlink(journal.c_str());
    platform::WriteFileAtomic(qbx, old);

    // The runs: where each starts, how many records, and what changes in them.
    std::string want = old;
    FailingWrite observer;
    platform::InstallFileObserver(&observer);
    {
        platform::File file(qbx, platform::File::Mode::ReadWrite);
        vora::JournalBatch batch(file, journal, in.Bool() ? length : 0);
        for (int runs = in.Int(1, 6); runs > 0; --runs) {
            const int first = in.Int(0, records - 1), count = in.Int(1, records - first);
            const size_t at = static_cast<size_t>(first) * static_cast<size_t>(length);
            std::string before = want.substr(at, static_cast<size_t>(count) * static_cast<size_t>(length));
            std::string after = before;
            for (int k = in.Int(0, 30); k > 0; --k) {
                const size_t from = static_cast<size_t>(in.Int(0, static_cast<int>(after.size()) - 1));
                const std::string bytes = in.String(12);
                after.replace(from, std::min(bytes.size(), after.size() - from), bytes.substr(0, after.size() - from));
            }
            // The stored bytes handed in, or read by the batch: the file holds
            // the old records until the batch commits.
            if (in.Bool())
                batch.Add(static_cast<int64_t>(at), std::string_view(old).substr(at, after.size()), after);
            else
                batch.Add(static_cast<int64_t>(at), after);
            want.replace(at, after.size(), after);
        }
        observer.Left = in.Int(0, 12);
        try {
            batch.Commit();
        } catch (const platform::IoError&) {
            // Cut off: what is on the disk is checked below.
        }
        observer.Left = 0;
    }
    const bool sealed = observer.RecordsWritten;
    // A journal torn or changed on the disk before the first write over the
    // records (a power cut then), read by the next opening.
    if (!sealed && platform::PathExists(journal) && in.Bool()) {
        std::string bytes = platform::ReadWholeFile(journal).value_or("");
        if (!bytes.empty()) {
            if (in.Bool()) bytes.resize(static_cast<size_t>(in.Int(0, static_cast<int>(bytes.size()) - 1)));
            else bytes[static_cast<size_t>(in.Int(0, static_cast<int>(bytes.size()) - 1))] ^= static_cast<char>(in.Int(1, 255));
            platform::File j(journal, platform::File::Mode::ReadWrite);
            j.Truncate(0);
            j.WriteAt(0, bytes.data(), bytes.size());
        }
    }
    platform::InstallFileObserver(nullptr);
    {
        platform::File file(qbx, platform::File::Mode::ReadWrite);
        vora::ReplayJournal(file, journal, in.Bool() ? length : 0);
    }
    FUZZ_CHECK(!platform::PathExists(journal));
    const std::string now = platform::ReadWholeFile(qbx).value_or("");
    FUZZ_CHECK(now == old || now == want);
    if (sealed) FUZZ_CHECK(now == want);
    return 0;
}
