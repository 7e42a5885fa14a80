#include "datafile/record_journal.h"

#include <charconv>
#include <cstdio>

#include "platform/files.h"

namespace vora {
namespace {

constexpr std::string_view kMagic = "QBJ1 ";

uint64_t Checksum(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string Header(int64_t offset, size_t length, uint64_t sum) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "QBJ1 %lld %zu %016llx\r\n", static_cast<long long>(offset), length,
                  static_cast<unsigned long long>(sum));
    return buf;
}

bool WithinOneBlock(int64_t offset, size_t length) {
    return length == 0 || offset / kWriteBlockBytes == (offset + static_cast<int64_t>(length) - 1) / kWriteBlockBytes;
}

}  // namespace

std::string JournalPath(const std::string& base) { return base + ".QBJ"; }

void RewriteStored(platform::File& file, const std::string& journal, int64_t offset, std::string_view bytes) {
    if (WithinOneBlock(offset, bytes.size())) {
        file.WriteAt(offset, bytes.data(), bytes.size());
        return;
    }
    {
        std::string entry = Header(offset, bytes.size(), Checksum(bytes));
        entry.append(bytes);
        platform::File j(journal, platform::File::Mode::CreateReadWrite);
        j.WriteAt(0, entry.data(), entry.size());
    }
    file.WriteAt(offset, bytes.data(), bytes.size());
    platform::RemoveFile(journal);
}

void ReplayJournal(platform::File& file, const std::string& journal) {
    if (!platform::IsRegularFile(journal)) return;
    auto entry = platform::ReadWholeFile(journal);
    if (entry && entry->compare(0, kMagic.size(), kMagic) == 0) {
        long long offset = -1;
        size_t length = 0;
        unsigned long long sum = 0;
        std::string_view text = *entry;
        size_t eol = text.find("\r\n");
        if (eol != std::string_view::npos &&
            std::sscanf(std::string(text.substr(0, eol)).c_str(), "QBJ1 %lld %zu %llx", &offset, &length, &sum) == 3) {
            std::string_view bytes = text.substr(eol + 2);
            if (offset >= 0 && bytes.size() == length && Checksum(bytes) == sum)
                file.WriteAt(offset, bytes.data(), bytes.size());
        }
    }
    platform::RemoveFile(journal);
}

}  // namespace vora
