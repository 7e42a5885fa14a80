#include "datafile/record_journal.h"

#include <charconv>
#include <cstdio>
#include <optional>

#include "platform/files.h"

namespace vora {
namespace {

// The form of the header line; journals of the older "QBJ1 " form named
// neither the file nor the layout, so nothing tells where they belong.
constexpr std::string_view kMagic = "QBJ2 ";
// The header line is far shorter than this.
constexpr size_t kMaxHeaderBytes = 256;

uint64_t Checksum(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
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
};

std::string Header(const Entry& e) {
    char buf[kMaxHeaderBytes];
    std::snprintf(buf, sizeof buf, "QBJ2 %lld %llu %016llx %d %llu %llu %lld\r\n", static_cast<long long>(e.offset),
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
    if (eol == std::string_view::npos || eol >= kMaxHeaderBytes || text.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    std::string_view header = text.substr(kMagic.size(), eol - kMagic.size());
    Entry e;
    if (!ReadNumber(header, e.offset) || !ReadNumber(header, e.length) || !ReadNumber(header, e.sum, 16) ||
        !ReadNumber(header, e.recordLength) || !ReadNumber(header, e.file.device) ||
        !ReadNumber(header, e.file.inode) || !ReadNumber(header, e.fileSize) || !header.empty())
        return std::nullopt;
    e.bytes = text.substr(eol + 2);
    return e;
}

// Whether the journal is whole and was written for `file` as it is now
// (`size` bytes), in records of `recordLength` bytes (0: not known).
bool Belongs(const Entry& e, platform::File& file, int64_t size, int recordLength) {
    if (e.bytes.size() != e.length || Checksum(e.bytes) != e.sum) return false;  // torn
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
    Entry e;
    e.offset = offset;
    e.length = bytes.size();
    e.sum = Checksum(bytes);
    e.recordLength = recordLength;
    e.file = file.Identity();
    e.fileSize = file.Size();
    std::string entry = Header(e);
    entry.append(bytes);
    // The journal is on the disk, under its name, before the first byte of
    // the rewrite: whatever a power cut then stops, the next opening finishes.
    try {
        platform::File j(journal, platform::File::Mode::CreateNew);
        j.TakeModeOf(file.path());  // it holds records: no more readable than they are
        j.WriteAt(0, entry.data(), entry.size());
        j.Sync();
        platform::SyncDirectoryOf(journal);
    } catch (const platform::IoError&) {
        // Nothing of the rewrite was written: no journal may stay (a full disk).
        try {
            if (platform::IsRegularFile(journal)) platform::RemoveFile(journal);
        } catch (const platform::IoError&) {
            // An incomplete journal fails its checksum and is never replayed.
        }
        throw;
    }
    file.WriteAt(offset, bytes.data(), bytes.size());
    file.Sync();
    platform::RemoveFile(journal);
    // Gone from the disk as well: a journal brought back by a power cut
    // would put its bytes back over records written since.
    platform::SyncDirectoryOf(journal);
}

void ReplayJournal(platform::File& file, const std::string& journal, int recordLength) {
    if (!platform::IsRegularFile(journal)) return;
    const int64_t size = file.Size();
    // A journal holds no more than the bytes it rewrites, and those lie in the file.
    if (auto text = platform::ReadWholeFile(journal, static_cast<size_t>(size) + kMaxHeaderBytes)) {
        if (auto e = ParseEntry(*text); e && Belongs(*e, file, size, recordLength)) {
            file.WriteAt(e->offset, e->bytes.data(), e->bytes.size());
            file.Sync();
        }
    }
    platform::RemoveFile(journal);
    platform::SyncDirectoryOf(journal);  // as in RewriteStored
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
