#include "datafile/record_journal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/files.h"

namespace vora {
namespace {

// The form of the header line. "QBJ2 " journals (left by an earlier
// version) are read too: they differ only in their checksum. Journals of
// the older "QBJ1 " form named neither the file nor the layout, so nothing
// tells where they belong.
constexpr std::string_view kMagic = "QBJ3 ", kMagicByteSum = "QBJ2 ";
// The header line is far shorter than this.
constexpr size_t kMaxHeaderBytes = 256;

// The "QBJ2 " checksum: FNV-1a, a byte at a time.
uint64_t ByteSum(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

uint64_t RotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// The checksum of a journal: four lanes of 8-byte words, so that a rewrite
// of megabytes costs little beside writing it. Only a torn journal must be
// told from a whole one; nothing here is meant to stand up to an adversary.
uint64_t Checksum(std::string_view bytes) {
    constexpr uint64_t kPrime = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    const char* at = bytes.data();
    size_t left = bytes.size();
    for (; left >= 32; at += 32, left -= 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t word;
            std::memcpy(&word, at + 8 * k, 8);
            lane[k] = RotateLeft(lane[k] ^ word, 29) * kPrime;
        }
    }
    uint64_t h = lane[0] ^ RotateLeft(lane[1], 17) ^ RotateLeft(lane[2], 31) ^ RotateLeft(lane[3], 47);
    h ^= ByteSum(std::string_view(at, left)) ^ bytes.size();
    h = (h ^ (h >> 31)) * kPrime;
    return h ^ (h >> 29);
}

// What a journal holds: the rewrite, and the file and layout it is for.
struct Entry {
    int64_t offset = -1;
    uint64_t length = 0;
    uint64_t sum = 0;
    int recordLength = 0;
    platform::FileIdentity file;
    int64_t fileSize = -1;  // before the rewrite
    std::string_view bytes;
    bool byteSum = false;  // a "QBJ2 " journal
};

std::string Header(const Entry& e) {
    char buf[kMaxHeaderBytes];
    std::snprintf(buf, sizeof buf, "QBJ3 %lld %llu %016llx %d %llu %llu %lld\r\n", static_cast<long long>(e.offset),
                  static_cast<unsigned long long>(e.length), static_cast<unsigned long long>(e.sum), e.recordLength,
                  static_cast<unsigned long long>(e.file.device), static_cast<unsigned long long>(e.file.inode),
                  static_cast<long long>(e.fileSize));
    return buf;
}

// Reads the number before the next blank (or the end) and moves past it.
template <class T>
bool ReadNumber(std::string_view& text, T& out, int base = 10) {
    const size_t blank = text.find(' ');
    const std::string_view item = text.substr(0, blank);
    const char* end = item.data() + item.size();
    auto [ptr, ec] = std::from_chars(item.data(), end, out, base);
    if (item.empty() || ec != std::errc() || ptr != end) return false;
    text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    return true;
}

std::optional<Entry> ParseEntry(std::string_view text) {
    const size_t eol = text.find("\r\n");
    const std::string_view magic = text.substr(0, kMagic.size());
    if (eol == std::string_view::npos || eol >= kMaxHeaderBytes || (magic != kMagic && magic != kMagicByteSum))
        return std::nullopt;
    std::string_view header = text.substr(kMagic.size(), eol - kMagic.size());
    Entry e;
    e.byteSum = magic == kMagicByteSum;
    if (!ReadNumber(header, e.offset) || !ReadNumber(header, e.length) || !ReadNumber(header, e.sum, 16) ||
        !ReadNumber(header, e.recordLength) || !ReadNumber(header, e.file.device) ||
        !ReadNumber(header, e.file.inode) || !ReadNumber(header, e.fileSize) || !header.empty())
        return std::nullopt;
    // The bytes of this entry only: a journal may hold several, one after another.
    e.bytes = text.substr(eol + 2, static_cast<size_t>(std::min<uint64_t>(e.length, text.size() - eol - 2)));
    return e;
}

// Every entry of a journal, or none when any of them is torn or does not
// belong to `file` as it is now.
std::vector<Entry> WholeEntries(std::string_view text, platform::File& file, int64_t size, int recordLength);

// Whether the journal is whole and was written for `file` as it is now
// (`size` bytes), in records of `recordLength` bytes (0: not known).
bool Belongs(const Entry& e, platform::File& file, int64_t size, int recordLength) {
    if (e.bytes.size() != e.length || (e.byteSum ? ByteSum(e.bytes) : Checksum(e.bytes)) != e.sum)
        return false;  // torn
    if (!(e.file == file.Identity()) || e.fileSize != size) return false;          // another file
    // A rewrite only ever covers stored bytes.
    if (e.offset < 0 || e.length == 0 || e.length > static_cast<uint64_t>(size) ||
        e.offset > size - static_cast<int64_t>(e.length))
        return false;
    if (e.recordLength < 0) return false;
    if (e.recordLength == 0) return true;
    if (recordLength > 0 && recordLength != e.recordLength) return false;  // another layout
    return e.offset % e.recordLength == 0 && e.length % static_cast<uint64_t>(e.recordLength) == 0;
}

std::vector<Entry> WholeEntries(std::string_view text, platform::File& file, int64_t size, int recordLength) {
    std::vector<Entry> entries;
    while (!text.empty()) {
        const std::optional<Entry> e = ParseEntry(text);
        if (!e || !Belongs(*e, file, size, recordLength)) return {};
        entries.push_back(*e);
        text.remove_prefix(static_cast<size_t>(e->bytes.data() - text.data()) + e->bytes.size());
    }
    return entries;
}

std::string EntryHeader(platform::File& file, int64_t offset, std::string_view bytes, int recordLength) {
    Entry e;
    e.offset = offset;
    e.length = bytes.size();
    e.sum = Checksum(bytes);
    e.recordLength = recordLength;
    e.file = file.Identity();
    e.fileSize = file.Size();
    return Header(e);
}

// Removes a journal whose rewrite never began; never throws.
void DiscardJournal(const std::string& journal) {
    try {
        if (platform::IsRegularFile(journal)) platform::RemoveFile(journal);
    } catch (const platform::IoError&) {
        // An incomplete journal fails its checksum and is never replayed.
    }
}

// A new journal for rewrites of `file`, made afresh beside it; it holds
// records, so it is no more readable than they are.
platform::File CreateJournal(platform::File& file, const std::string& journal) {
    platform::File j(journal, platform::File::Mode::CreateNew);
    j.TakeModeOf(file.path());
    return j;
}

// The journal of a finished rewrite, gone from the disk as well: one brought
// back by a power cut would put its bytes back over records written since.
void RetireJournal(const std::string& journal) {
    platform::RemoveFile(journal);
    platform::SyncDirectoryOf(journal);
}

bool WithinOneBlock(int64_t offset, size_t length) {
    return length == 0 || offset / kWriteBlockBytes == (offset + static_cast<int64_t>(length) - 1) / kWriteBlockBytes;
}

}  // namespace

std::string JournalPath(const std::string& base) { return base + ".QBJ"; }

void RewriteStored(platform::File& file, const std::string& journal, int64_t offset, std::string_view bytes,
                   int recordLength) {
    if (WithinOneBlock(offset, bytes.size())) {
        file.WriteAt(offset, bytes.data(), bytes.size());
        file.Sync();
        return;
    }
    std::string entry = EntryHeader(file, offset, bytes, recordLength);
    entry.append(bytes);
    // The journal is on the disk, under its name, before the first byte of
    // the rewrite: whatever a power cut then stops, the next opening finishes.
    try {
        platform::File j = CreateJournal(file, journal);
        j.WriteAt(0, entry.data(), entry.size());
        j.Sync();
        platform::SyncDirectoryOf(journal);
    } catch (const platform::IoError&) {
        // Nothing of the rewrite was written: no journal may stay (a full disk).
        DiscardJournal(journal);
        throw;
    }
    file.WriteAt(offset, bytes.data(), bytes.size());
    file.Sync();
    RetireJournal(journal);
}

void ReplayJournal(platform::File& file, const std::string& journal, int recordLength) {
    if (!platform::IsRegularFile(journal)) return;
    const int64_t size = file.Size();
    // A journal holds no more than the bytes it rewrites, which lie in the
    // file, and a header for each piece of them.
    const int64_t pieces = size / std::max(recordLength, 1) + 1;
    if (auto text = platform::ReadWholeFile(journal, static_cast<size_t>(size + pieces * int64_t{kMaxHeaderBytes}))) {
        const std::vector<Entry> entries = WholeEntries(*text, file, size, recordLength);
        for (const Entry& e : entries) file.WriteAt(e.offset, e.bytes.data(), e.bytes.size());
        if (!entries.empty()) file.Sync();
    }
    RetireJournal(journal);
}

JournalBatch::JournalBatch(platform::File& file, std::string journal, int recordLength)
    : file_(file), path_(std::move(journal)), recordLength_(recordLength) {}

JournalBatch::~JournalBatch() {
    if (!journal_.IsOpen()) return;
    journal_.Close();
    // A sealed journal is what finishes a Commit that failed part-way: it
    // stays for the next opening to replay.
    if (!sealed_) DiscardJournal(path_);
}

void JournalBatch::Add(int64_t offset, std::string_view bytes) {
    if (bytes.empty()) return;
    try {
        if (!journal_.IsOpen()) journal_ = CreateJournal(file_, path_);
        const std::string header = EntryHeader(file_, offset, bytes, recordLength_);
        journal_.WriteAt(journalSize_, header.data(), header.size());
        journal_.WriteAt(journalSize_ + static_cast<int64_t>(header.size()), bytes.data(), bytes.size());
        pieces_.push_back({offset, journalSize_ + static_cast<int64_t>(header.size()), bytes.size()});
        journalSize_ += static_cast<int64_t>(header.size() + bytes.size());
    } catch (const platform::IoError&) {
        journal_.Close();
        DiscardJournal(path_);
        throw;
    }
}

void JournalBatch::Commit() {
    if (!journal_.IsOpen()) return;
    try {
        journal_.Sync();
        platform::SyncDirectoryOf(path_);
    } catch (const platform::IoError&) {
        journal_.Close();
        DiscardJournal(path_);
        throw;
    }
    sealed_ = true;
    // From here the journal finishes whatever a failure or a power cut stops.
    std::string buffer;
    for (const Piece& piece : pieces_) {
        buffer.resize(piece.length);
        if (journal_.ReadAt(piece.journalOffset, buffer.data(), buffer.size()) != buffer.size())
            throw platform::IoError("read", path_, "it ends short", EIO);
        file_.WriteAt(piece.fileOffset, buffer.data(), buffer.size());
    }
    file_.Sync();
    journal_.Close();
    pieces_.clear();
    RetireJournal(path_);
}

void SettleJournal(const std::string& datafileName, int recordLength) {
    const std::string journal = JournalPath(datafileName);
    if (!platform::IsRegularFile(journal)) return;
    const std::string records = datafileName + ".QBX";
    if (!platform::IsRegularFile(records)) {
        platform::RemoveFile(journal);  // nothing left for it to finish
        return;
    }
    platform::File file(records, platform::File::Mode::ReadWrite);
    ReplayJournal(file, journal, recordLength);
}

}  // namespace vora
