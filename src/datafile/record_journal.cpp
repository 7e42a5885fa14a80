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
constexpr std::string_view Magic = "QBJ3 ", MagicByteSum = "QBJ2 ";
// The header line is far shorter than this.
constexpr size_t MaxHeaderBytes = 256;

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
    constexpr uint64_t Prime = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    const char* at = bytes.data();
    size_t left = bytes.size();
    for (; left >= 32; at += 32, left -= 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t word;
            std::memcpy(&word, at + 8 * k, 8);
            lane[k] = RotateLeft(lane[k] ^ word, 29) * Prime;
        }
    }
    uint64_t h = lane[0] ^ RotateLeft(lane[1], 17) ^ RotateLeft(lane[2], 31) ^ RotateLeft(lane[3], 47);
    h ^= ByteSum(std::string_view(at, left)) ^ bytes.size();
    h = (h ^ (h >> 31)) * Prime;
    return h ^ (h >> 29);
}

// What a journal holds: the rewrite, and the file and layout it is for.
struct Entry {
    int64_t Offset = -1;
    uint64_t Length = 0;
    uint64_t Sum = 0;
    int RecordLength = 0;
    platform::FileIdentity File;
    int64_t FileSize = -1;  // before the rewrite
    std::string_view Bytes;
    bool ByteSum = false;  // a "QBJ2 " journal
};

std::string Header(const Entry& e) {
    char buf[MaxHeaderBytes];
    std::snprintf(buf, sizeof buf, "QBJ3 %lld %llu %016llx %d %llu %llu %lld\r\n", static_cast<long long>(e.Offset),
                  static_cast<unsigned long long>(e.Length), static_cast<unsigned long long>(e.Sum), e.RecordLength,
                  static_cast<unsigned long long>(e.File.Device), static_cast<unsigned long long>(e.File.Inode),
                  static_cast<long long>(e.FileSize));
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
    const std::string_view magic = text.substr(0, Magic.size());
    if (eol == std::string_view::npos || eol >= MaxHeaderBytes || (magic != Magic && magic != MagicByteSum))
        return std::nullopt;
    std::string_view header = text.substr(Magic.size(), eol - Magic.size());
    Entry e;
    e.ByteSum = magic == MagicByteSum;
    if (!ReadNumber(header, e.Offset) || !ReadNumber(header, e.Length) || !ReadNumber(header, e.Sum, 16) ||
        !ReadNumber(header, e.RecordLength) || !ReadNumber(header, e.File.Device) ||
        !ReadNumber(header, e.File.Inode) || !ReadNumber(header, e.FileSize) || !header.empty())
        return std::nullopt;
    // The bytes of this entry only: a journal may hold several, one after another.
    e.Bytes = text.substr(eol + 2, static_cast<size_t>(std::min<uint64_t>(e.Length, text.size() - eol - 2)));
    return e;
}

// Every entry of a journal, or none when any of them is torn or does not
// belong to `file` as it is now.
std::vector<Entry> WholeEntries(std::string_view text, platform::File& file, int64_t size, int recordLength);

// Whether the journal is whole and was written for `file` as it is now
// (`size` bytes), in records of `recordLength` bytes (0: not known).
bool Belongs(const Entry& e, platform::File& file, int64_t size, int recordLength) {
    if (e.Bytes.size() != e.Length || (e.ByteSum ? ByteSum(e.Bytes) : Checksum(e.Bytes)) != e.Sum)
        return false;  // torn
    if (!(e.File == file.Identity()) || e.FileSize != size) return false;          // another file
    // A rewrite only ever covers stored bytes.
    if (e.Offset < 0 || e.Length == 0 || e.Length > static_cast<uint64_t>(size) ||
        e.Offset > size - static_cast<int64_t>(e.Length))
        return false;
    if (e.RecordLength < 0) return false;
    if (e.RecordLength == 0) return true;
    if (recordLength > 0 && recordLength != e.RecordLength) return false;  // another layout
    return e.Offset % e.RecordLength == 0 && e.Length % static_cast<uint64_t>(e.RecordLength) == 0;
}

std::vector<Entry> WholeEntries(std::string_view text, platform::File& file, int64_t size, int recordLength) {
    std::vector<Entry> entries;
    while (!text.empty()) {
        const std::optional<Entry> e = ParseEntry(text);
        if (!e || !Belongs(*e, file, size, recordLength)) return {};
        entries.push_back(*e);
        text.remove_prefix(static_cast<size_t>(e->Bytes.data() - text.data()) + e->Bytes.size());
    }
    return entries;
}

std::string EntryHeader(platform::File& file, int64_t offset, std::string_view bytes, int recordLength) {
    Entry e;
    e.Offset = offset;
    e.Length = bytes.size();
    e.Sum = Checksum(bytes);
    e.RecordLength = recordLength;
    e.File = file.Identity();
    e.FileSize = file.Size();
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
    return length == 0 || offset / WriteBlockBytes == (offset + static_cast<int64_t>(length) - 1) / WriteBlockBytes;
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
    if (auto text = platform::ReadWholeFile(journal, static_cast<size_t>(size + pieces * int64_t{MaxHeaderBytes}))) {
        const std::vector<Entry> entries = WholeEntries(*text, file, size, recordLength);
        for (const Entry& e : entries) file.WriteAt(e.Offset, e.Bytes.data(), e.Bytes.size());
        if (!entries.empty()) file.Sync();
    }
    RetireJournal(journal);
}

JournalBatch::JournalBatch(platform::File& file, std::string journal, int recordLength)
    : File_(file), Path_(std::move(journal)), RecordLength_(recordLength) {}

JournalBatch::~JournalBatch() {
    if (!Journal_.IsOpen()) return;
    Journal_.Close();
    // A sealed journal is what finishes a Commit that failed part-way: it
    // stays for the next opening to replay.
    if (!Sealed_) DiscardJournal(Path_);
}

void JournalBatch::Add(int64_t offset, std::string_view bytes) {
    if (bytes.empty()) return;
    try {
        if (!Journal_.IsOpen()) Journal_ = CreateJournal(File_, Path_);
        const std::string header = EntryHeader(File_, offset, bytes, RecordLength_);
        Journal_.WriteAt(JournalSize_, header.data(), header.size());
        Journal_.WriteAt(JournalSize_ + static_cast<int64_t>(header.size()), bytes.data(), bytes.size());
        Pieces_.push_back({offset, JournalSize_ + static_cast<int64_t>(header.size()), bytes.size()});
        JournalSize_ += static_cast<int64_t>(header.size() + bytes.size());
    } catch (const platform::IoError&) {
        Journal_.Close();
        DiscardJournal(Path_);
        throw;
    }
}

void JournalBatch::Commit() {
    if (!Journal_.IsOpen()) return;
    try {
        Journal_.Sync();
        platform::SyncDirectoryOf(Path_);
    } catch (const platform::IoError&) {
        Journal_.Close();
        DiscardJournal(Path_);
        throw;
    }
    Sealed_ = true;
    // From here the journal finishes whatever a failure or a power cut stops.
    std::string buffer;
    for (const Piece& piece : Pieces_) {
        buffer.resize(piece.Length);
        if (Journal_.ReadAt(piece.JournalOffset, buffer.data(), buffer.size()) != buffer.size())
            throw platform::IoError("read", Path_, "it ends short", EIO);
        File_.WriteAt(piece.FileOffset, buffer.data(), buffer.size());
    }
    File_.Sync();
    Journal_.Close();
    Pieces_.clear();
    RetireJournal(Path_);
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
