// Rewriting stored records so that a kill at any moment leaves them all old
// or all new. A killed write may stop where a page of the file begins, so a
// rewrite that crosses such a boundary is first put in a journal file beside
// the RecordFile; the next opening replays a journal whose rewrite did not
// finish.
//
// Every routine here is called holding the datafile's lock
// (datafile_lock.h): there is one journal for all copies of the program.
//
// A journal names the file it was written for (device, inode and size
// before the rewrite) and the record length, and is replayed only into that
// same file in that same layout: a journal left behind when the datafile was
// then restructured, renamed or replaced is discarded, never replayed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace vora {

// Every page size is a multiple of this; a write within one such block is
// never cut by a kill.
constexpr int64_t WriteBlockBytes = 4096;

// The journal of datafile `base` (NAME.QBJ).
std::string JournalPath(const std::string& base);

// Writes `bytes` over stored bytes of `file` at `offset`, durably: once it
// returns, a power cut leaves the new bytes. Throws platform::IoError when
// a write fails; the stored bytes are then as they were (and no journal is
// left), or as intended once the journal left behind is replayed.
// `recordLength` is the layout the bytes are in (0: not known, and then not
// checked when the journal is replayed).
void RewriteStored(platform::File& file, const std::string& journal, int64_t offset, std::string_view bytes,
                   int recordLength = 0);

// The checksum a journal keeps of its bytes, so that a torn journal is
// told from a whole one (nothing here stands up to an adversary).
uint64_t JournalChecksumOf(std::string_view bytes);
// The same checksum of bytes that come in pieces of any size.
class JournalChecksum {
public:
    JournalChecksum();
    void Feed(std::string_view bytes);
    uint64_t Sum() const;

private:
    void Mix(const char* block);
    uint64_t Lanes_[4];
    char Block_[32];
    size_t Held_ = 0;
    uint64_t Size_ = 0;
};

// A rewrite of several pieces of `file` as one change, synced once (a
// replace pass): only the bytes that change go into the journal, as they
// come, and nothing is written to the file until Commit, which syncs the
// journal, writes every change, syncs the file and removes the journal. A
// batch given up before Commit, or a Commit that fails before the journal
// is on the disk, leaves the file as it was and no journal; a Commit that
// fails after it leaves the journal, which the next opening replays. The
// pieces are written in the order they came; a later one over an earlier
// one wins. Throws platform::IoError.
class JournalBatch {
public:
    JournalBatch(platform::File& file, std::string journal, int recordLength);
    ~JournalBatch();
    JournalBatch(const JournalBatch&) = delete;
    JournalBatch& operator=(const JournalBatch&) = delete;

    // `bytes` to go over the stored bytes at `offset`: they are read from
    // the file to find what changes.
    void Add(int64_t offset, std::string_view bytes);
    // The same when the caller has just read the stored bytes, `before`
    // (as long as `after`), holding the datafile's lock.
    void Add(int64_t offset, std::string_view before, std::string_view after);
    void Commit();

private:
    void Put(int64_t offset, std::string_view bytes);
    void WriteBody();

    platform::File& File_;
    std::string Path_;
    int RecordLength_;
    platform::File Journal_;
    int64_t JournalSize_ = 0;
    bool Sealed_ = false;  // on the disk whole: from here it finishes the rewrite
    std::string Body_;  // pieces not yet written to the journal
    uint64_t Pieces_ = 0, BodyBytes_ = 0;
    JournalChecksum Sum_;  // of the pieces so far
    std::vector<std::pair<int64_t, int64_t>> Added_;  // the stretches of the file added, [from, to)
    int64_t AddedEnd_ = 0;                             // where the last of them ends
};

// Finishes the rewrite a complete journal holds (every piece of it) and
// removes the journal.
// A torn or foreign journal is removed without touching the file: one of
// another file, of another size, of another record length (when both are
// known), one whose rewrite does not lie within the file, and one in the
// older form that named none of these.
// With `listings`, a journal not there as written is looked for in the
// directory as the opening read it: every copy writes its journal under one
// name, which is always looked at afresh.
void ReplayJournal(platform::File& file, const std::string& journal, int recordLength = 0,
                   platform::DirectoryListings* listings = nullptr);

// Replays or discards the journal of datafile `datafileName` (as
// ReplayJournal does) for records of `recordLength` bytes, so that no
// journal is left over when the RecordFile is about to be restructured,
// renamed or replaced. A journal without its RecordFile is removed. Throws
// platform::IoError.
void SettleJournal(const std::string& datafileName, int recordLength);

}  // namespace vora
