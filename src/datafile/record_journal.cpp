#include "datafile/record_journal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "datafile/changed_bytes.h"
#include "platform/byte_moves.h"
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

// A batch's journal ("QBJ4 ") holds only the bytes that change: a header
// line padded to HeaderRoom bytes, then its pieces, each an offset in the
// file (8 bytes) and a length (4 bytes), little-endian, and the bytes.
constexpr std::string_view MagicPieces = "QBJ4 ";
constexpr size_t HeaderRoom = 192;
constexpr size_t PieceHeadBytes = 12;
// Unchanged bytes between two changes of a record are journalled with them
// when there are no more than this: a piece of their own would cost more.
constexpr size_t MergeGap = 2 * PieceHeadBytes;
// Pieces are cut to this length, so that a Commit reads them back in
// bounded memory.
constexpr size_t MaxPieceBytes = 1024 * 1024;
// The pieces gathered before they are written to the journal.
constexpr size_t BodyBytesHeld = 256 * 1024;
// The file is patched a stretch of at most this many bytes at a time: read,
// changed, written back in one call.
constexpr size_t PatchWindowBytes = 1024 * 1024;

// The "QBJ2 " checksum: FNV-1a, a byte at a time.
uint64_t ByteSum(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

uint64_t RotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

constexpr uint64_t SumPrime = 0x9E3779B97F4A7C15ull;

uint64_t Finish(const uint64_t lane[4], std::string_view tail, uint64_t size) {
    uint64_t h = lane[0] ^ RotateLeft(lane[1], 17) ^ RotateLeft(lane[2], 31) ^ RotateLeft(lane[3], 47);
    h ^= ByteSum(tail) ^ size;
    h = (h ^ (h >> 31)) * SumPrime;
    return h ^ (h >> 29);
}

uint64_t Checksum(std::string_view bytes) { return JournalChecksumOf(bytes); }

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
// The directory is named by the file the journal lies beside, which is
// there to be found.
void RetireJournal(const std::string& journal, platform::File& file) {
    platform::RemoveFile(journal);
    platform::SyncDirectoryOf(file.path());
}

bool WithinOneBlock(int64_t offset, size_t length) {
    return length == 0 || offset / WriteBlockBytes == (offset + static_cast<int64_t>(length) - 1) / WriteBlockBytes;
}

using platform::LoadWord;

void PutNumber(char* out, uint64_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

uint64_t GetNumber(const char* at, int bytes) {
    uint64_t value = 0;
    for (int k = bytes; k-- > 0;) value = value << 8 | static_cast<unsigned char>(at[k]);
    return value;
}

// Takes the next piece off `body`: false when what is left is not one whole.
bool NextPiece(std::string_view& body, int64_t& offset, std::string_view& bytes) {
    if (body.size() < PieceHeadBytes) return false;
    const uint64_t at = GetNumber(body.data(), 8), length = GetNumber(body.data() + 8, 4);
    if (at > static_cast<uint64_t>(INT64_MAX) || length > body.size() - PieceHeadBytes) return false;
    offset = static_cast<int64_t>(at);
    bytes = body.substr(PieceHeadBytes, static_cast<size_t>(length));
    body.remove_prefix(PieceHeadBytes + static_cast<size_t>(length));
    return true;
}

// Writes pieces over a file a stretch at a time: the few bytes between the
// pieces of a stretch are read from the file, so that each stretch goes out
// in one write. A piece over bytes an earlier one wrote wins.
class PatchWriter {
public:
    explicit PatchWriter(platform::File& file) : File_(file), Window_(new char[PatchWindowBytes]) {}
    void Put(int64_t offset, std::string_view bytes) {
        if (Used_ == 0 || offset < Start_ || offset > Start_ + static_cast<int64_t>(Used_ + GapBytes) ||
            offset + static_cast<int64_t>(bytes.size()) > Start_ + static_cast<int64_t>(PatchWindowBytes)) {
            Flush();
            Start_ = offset;
        }
        if (bytes.size() > PatchWindowBytes) {  // written as it is
            File_.WriteAt(offset, bytes.data(), bytes.size());
            return;
        }
        const auto at = static_cast<size_t>(offset - Start_);
        if (at > Filled_) Fill(at);
        std::memcpy(Window_.get() + at, bytes.data(), bytes.size());
        Used_ = std::max(Used_, at + bytes.size());
        Filled_ = std::max(Filled_, Used_);
    }
    void Flush() {
        if (Used_ > 0) {
            File_.WriteAt(Start_, Window_.get(), Used_);
            File_.StartWriteback(Start_, static_cast<int64_t>(Used_));  // the sync at the end waits less
        }
        Used_ = Filled_ = 0;
    }

private:
    // Pieces further apart than this are written apart: the bytes between
    // would cost more to write again than a write of their own.
    static constexpr size_t GapBytes = WriteBlockBytes;
    static constexpr size_t ReadAheadBytes = 256 * 1024;
    // Reads the file's bytes on to `upTo` within the stretch, and some way
    // on, so that the gaps of a run of pieces are read in a few calls.
    void Fill(size_t upTo) {
        const size_t want = std::min(std::max(upTo, Filled_ + ReadAheadBytes), PatchWindowBytes) - Filled_;
        const size_t got = File_.ReadAt(Start_ + static_cast<int64_t>(Filled_), Window_.get() + Filled_, want);
        // Past the end of the file there is nothing to keep: what is between
        // stays zero, as a write beyond the end would leave it anyway.
        if (Filled_ + got < upTo) std::memset(Window_.get() + Filled_ + got, 0, upTo - Filled_ - got);
        Filled_ = std::max(Filled_ + got, upTo);
    }

    platform::File& File_;
    int64_t Start_ = 0;
    std::unique_ptr<char[]> Window_;  // the file's bytes from Start_, the pieces laid over them
    size_t Filled_ = 0;               // how many of them there are
    size_t Used_ = 0;                 // how many of them are written
};

// The header line of a batch's journal, padded to HeaderRoom bytes.
std::string PiecesHeader(uint64_t pieces, uint64_t bodyBytes, uint64_t sum, int recordLength,
                         platform::FileIdentity id, int64_t fileSize) {
    char buf[HeaderRoom];
    const int n = std::snprintf(buf, sizeof buf, "QBJ4 %llu %llu %016llx %d %llu %llu %lld",
                                static_cast<unsigned long long>(pieces), static_cast<unsigned long long>(bodyBytes),
                                static_cast<unsigned long long>(sum), recordLength,
                                static_cast<unsigned long long>(id.Device), static_cast<unsigned long long>(id.Inode),
                                static_cast<long long>(fileSize));
    std::string header(buf, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(HeaderRoom) - 2)));
    header.resize(HeaderRoom - 2, ' ');
    return header + "\r\n";
}

// Replays a batch's journal when it is whole and was written for `file` as
// it is now (`size` bytes) in records of `recordLength` bytes (0: not
// known); every piece is checked before the first is written.
void ReplayPieces(std::string_view text, platform::File& file, int64_t size, int recordLength) {
    const size_t eol = text.find("\r\n");
    if (eol + 2 != HeaderRoom) return;
    std::string_view header = text.substr(MagicPieces.size(), eol - MagicPieces.size());
    while (!header.empty() && header.back() == ' ') header.remove_suffix(1);
    uint64_t pieces = 0, bodyBytes = 0, sum = 0;
    int length = 0;
    platform::FileIdentity id;
    int64_t fileSize = -1;
    if (!ReadNumber(header, pieces) || !ReadNumber(header, bodyBytes) || !ReadNumber(header, sum, 16) ||
        !ReadNumber(header, length) || !ReadNumber(header, id.Device) || !ReadNumber(header, id.Inode) ||
        !ReadNumber(header, fileSize) || !header.empty())
        return;
    const std::string_view body = text.substr(HeaderRoom);
    if (body.size() != bodyBytes || JournalChecksumOf(body) != sum) return;  // torn
    if (!(id == file.Identity()) || fileSize != size) return;               // another file
    if (length < 0 || (length > 0 && recordLength > 0 && length != recordLength)) return;  // another layout
    // A rewrite only ever covers stored bytes.
    uint64_t count = 0;
    int64_t offset = 0;
    std::string_view bytes;
    for (std::string_view rest = body; !rest.empty(); ++count)
        if (!NextPiece(rest, offset, bytes) || bytes.empty() || offset > size - static_cast<int64_t>(bytes.size()))
            return;
    if (count != pieces || count == 0) return;
    PatchWriter out(file);
    for (std::string_view rest = body; NextPiece(rest, offset, bytes);) out.Put(offset, bytes);
    out.Flush();
    file.Sync();
}

}  // namespace

// Four lanes of 8-byte words, so that a rewrite of megabytes costs little
// beside writing it.
uint64_t JournalChecksumOf(std::string_view bytes) {
    uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    const char* at = bytes.data();
    size_t left = bytes.size();
    for (; left >= 32; at += 32, left -= 32) {
        for (int k = 0; k < 4; ++k) lane[k] = RotateLeft(lane[k] ^ LoadWord(at + 8 * k), 29) * SumPrime;
    }
    return Finish(lane, std::string_view(at, left), bytes.size());
}

JournalChecksum::JournalChecksum()
    : Lanes_{0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull} {}

void JournalChecksum::Mix(const char* block) {
    for (int k = 0; k < 4; ++k) Lanes_[k] = RotateLeft(Lanes_[k] ^ LoadWord(block + 8 * k), 29) * SumPrime;
}

void JournalChecksum::Feed(std::string_view bytes) {
    Size_ += bytes.size();
    if (Held_ > 0) {
        const size_t take = std::min(bytes.size(), sizeof Block_ - Held_);
        std::memcpy(Block_ + Held_, bytes.data(), take);
        Held_ += take;
        bytes.remove_prefix(take);
        if (Held_ < sizeof Block_) return;
        Mix(Block_);
        Held_ = 0;
    }
    for (; bytes.size() >= sizeof Block_; bytes.remove_prefix(sizeof Block_)) Mix(bytes.data());
    std::memcpy(Block_, bytes.data(), bytes.size());
    Held_ = bytes.size();
}

uint64_t JournalChecksum::Sum() const { return Finish(Lanes_, std::string_view(Block_, Held_), Size_); }

std::string JournalPath(const std::string& base) { return base + ".QBJ"; }

void RewriteStored(platform::File& file, const std::string& journal, int64_t offset, std::string_view bytes,
                   int recordLength) {
    if (WithinOneBlock(offset, bytes.size())) {
        file.WriteAt(offset, bytes.data(), bytes.size());
        file.DataSync();
        return;
    }
    std::string entry = EntryHeader(file, offset, bytes, recordLength);
    entry.append(bytes);
    // The journal is on the disk, under its name, before the first byte of
    // the rewrite: whatever a power cut then stops, the next opening finishes.
    try {
        platform::File j = CreateJournal(file, journal);
        j.WriteAt(0, entry.data(), entry.size());
        j.DataSync();
        platform::SyncDirectoryOf(journal);
    } catch (const platform::IoError&) {
        // Nothing of the rewrite was written: no journal may stay (a full disk).
        DiscardJournal(journal);
        throw;
    }
    file.WriteAt(offset, bytes.data(), bytes.size());
    file.DataSync();
    RetireJournal(journal, file);
}

void ReplayJournal(platform::File& file, const std::string& journal, int recordLength,
                   platform::DirectoryListings* listings) {
    if (!platform::IsRegularFile(journal, listings)) return;
    const int64_t size = file.Size();
    // A journal holds no more than the bytes it rewrites, which lie in the
    // file, and a header for each piece of them.
    const int64_t pieces = size / std::max(recordLength, 1) + 1;
    if (auto text = platform::ReadWholeFile(journal, static_cast<size_t>(size + pieces * int64_t{MaxHeaderBytes}))) {
        if (std::string_view(*text).starts_with(MagicPieces)) {
            ReplayPieces(*text, file, size, recordLength);
        } else {
            const std::vector<Entry> entries = WholeEntries(*text, file, size, recordLength);
            for (const Entry& e : entries) file.WriteAt(e.Offset, e.Bytes.data(), e.Bytes.size());
            if (!entries.empty()) file.Sync();
        }
    }
    RetireJournal(journal, file);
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

void JournalBatch::Put(int64_t offset, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::string_view piece = bytes.substr(0, MaxPieceBytes);
        char head[PieceHeadBytes];
        PutNumber(head, static_cast<uint64_t>(offset), 8);
        PutNumber(head + 8, piece.size(), 4);
        Body_.append(head, sizeof head);
        Body_.append(piece);
        ++Pieces_;
        BodyBytes_ += PieceHeadBytes + piece.size();
        if (Body_.size() >= BodyBytesHeld) WriteBody();
        offset += static_cast<int64_t>(piece.size());
        bytes.remove_prefix(piece.size());
    }
}

void JournalBatch::WriteBody() {
    Sum_.Feed(Body_);
    if (!Journal_.IsOpen()) {
        Journal_ = CreateJournal(File_, Path_);
        JournalSize_ = HeaderRoom;
    }
    Journal_.WriteAt(JournalSize_, Body_.data(), Body_.size());
    Journal_.StartWriteback(JournalSize_, static_cast<int64_t>(Body_.size()));
    JournalSize_ += static_cast<int64_t>(Body_.size());
    Body_.clear();
}

void JournalBatch::Add(int64_t offset, std::string_view bytes) {
    std::string before;
    for (size_t at = 0; at < bytes.size(); at += PatchWindowBytes) {
        const std::string_view after = bytes.substr(at, PatchWindowBytes);
        const int64_t from = offset + static_cast<int64_t>(at);
        try {
            before.resize(after.size());
            before.resize(File_.ReadAt(from, before.data(), before.size()));
            // Bytes past the end of the file are not there to compare with.
            if (before.size() < after.size()) Put(from + static_cast<int64_t>(before.size()), after.substr(before.size()));
        } catch (const platform::IoError&) {
            Journal_.Close();
            DiscardJournal(Path_);
            throw;
        }
        Add(from, before, after.substr(0, before.size()));
    }
}

void JournalBatch::Add(int64_t offset, std::string_view before, std::string_view after) {
    try {
        // Over bytes an earlier piece changes, the stored bytes are not what
        // the batch leaves there: the piece goes in whole, so that it wins.
        const int64_t end = offset + static_cast<int64_t>(after.size());
        const bool overlaps = offset < AddedEnd_ && std::any_of(Added_.begin(), Added_.end(), [&](const auto& r) {
                                  return offset < r.second && r.first < end;
                              });
        if (!after.empty()) {
            Added_.emplace_back(offset, end);
            AddedEnd_ = std::max(AddedEnd_, end);
        }
        if (before.size() != after.size() || overlaps) {
            Put(offset, after);
            return;
        }
        // A record at a time, each record's changes from its first changed
        // byte to its last; changes close together go in as one piece.
        const size_t unit = RecordLength_ > 0 ? static_cast<size_t>(RecordLength_) : static_cast<size_t>(WriteBlockBytes);
        for (const ChangedStretch& c : ChangedStretches(before, after, unit, MergeGap))
            Put(offset + static_cast<int64_t>(c.Start), after.substr(c.Start, c.End - c.Start));
    } catch (const platform::IoError&) {
        Journal_.Close();
        DiscardJournal(Path_);
        throw;
    }
}

void JournalBatch::Commit() {
    if (Pieces_ == 0) return;  // nothing changes
    try {
        Sum_.Feed(Body_);
        const std::string header =
            PiecesHeader(Pieces_, BodyBytes_, Sum_.Sum(), RecordLength_, File_.Identity(), File_.Size());
        if (!Journal_.IsOpen()) {
            // All of it in one write.
            Journal_ = CreateJournal(File_, Path_);
            Body_.insert(0, header);
            Journal_.WriteAt(0, Body_.data(), Body_.size());
            JournalSize_ = static_cast<int64_t>(Body_.size());
        } else {
            Journal_.WriteAt(JournalSize_, Body_.data(), Body_.size());
            JournalSize_ += static_cast<int64_t>(Body_.size());
            Journal_.WriteAt(0, header.data(), header.size());
        }
        Body_.clear();
        Journal_.DataSync();
        platform::SyncDirectoryOf(Path_);
    } catch (const platform::IoError&) {
        Journal_.Close();
        DiscardJournal(Path_);
        throw;
    }
    Sealed_ = true;
    std::string().swap(Body_);
    // From here the journal finishes whatever a failure or a power cut stops.
    // Its pieces are read back a stretch at a time and written over the file.
    PatchWriter out(File_);
    std::string held;
    int64_t at = HeaderRoom;
    while (at < JournalSize_) {
        const size_t keep = held.size();
        const auto want = static_cast<size_t>(std::min<int64_t>(JournalSize_ - at, 2 * MaxPieceBytes));
        held.resize(keep + want);
        if (Journal_.ReadAt(at, held.data() + keep, want) != want)
            throw platform::IoError("read", Path_, "it ends short", EIO);
        at += static_cast<int64_t>(want);
        std::string_view rest = held;
        int64_t offset = 0;
        std::string_view bytes;
        for (std::string_view next = rest; NextPiece(next, offset, bytes); rest = next) out.Put(offset, bytes);
        held.erase(0, held.size() - rest.size());
    }
    if (!held.empty()) throw platform::IoError("read", Path_, "it ends short", EIO);
    out.Flush();
    File_.DataSync();
    Journal_.Close();
    Pieces_ = BodyBytes_ = 0;
    RetireJournal(Path_, File_);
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
