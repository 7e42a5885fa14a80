#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace vora::platform {
namespace {

// A figure in kB from a "Name:   123 kB" file such as /proc/meminfo; -1 if missing.
int64_t KiloField(const char* path, const std::string& name) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, name.size(), name) != 0) continue;
        std::istringstream fields(line.substr(name.size()));
        int64_t kb = -1;
        fields >> kb;
        return kb < 0 ? -1 : kb * 1024;
    }
    return -1;
}

// The limit of a resource less what is in use; -1 when there is no limit.
int64_t RoomUnder(int resource, int64_t used) {
    rlimit lim{};
    if (getrlimit(resource, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return -1;
    return std::max<int64_t>(0, static_cast<int64_t>(lim.rlim_cur) - used);
}

// The address where the main stack starts (field 28 of /proc/self/stat).
uintptr_t StackStart() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold blanks.
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 28 && fields >> field; ++i)
        if (i == 28) return static_cast<uintptr_t>(std::stoull(field));
    return 0;
}

}  // namespace

MemoryFigures MeasureMemory() {
    MemoryFigures m;
    const struct mallinfo2 info = mallinfo2();
    m.HeapFree = static_cast<int64_t>(info.fordblks);

    const int64_t available = std::max<int64_t>(0, KiloField("/proc/meminfo", "MemAvailable:"));
    m.DataFree = available;
    const int64_t asRoom = RoomUnder(RLIMIT_AS, KiloField("/proc/self/status", "VmSize:"));
    const int64_t dataRoom = RoomUnder(RLIMIT_DATA, KiloField("/proc/self/status", "VmData:"));
    for (int64_t room : {asRoom, dataRoom})
        if (room >= 0) m.DataFree = std::min(m.DataFree, room);

    volatile char here = 0;
    const uintptr_t start = StackStart();
    const uintptr_t at = reinterpret_cast<uintptr_t>(&here);
    const int64_t depth = start > at ? static_cast<int64_t>(start - at) : 0;
    const int64_t stackRoom = RoomUnder(RLIMIT_STACK, depth);
    m.StackFree = stackRoom >= 0 ? stackRoom : m.DataFree;  // an unlimited stack grows into free memory
    return m;
}

void PopulatePages(char* data, size_t size) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) / page * page;
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace vora::platform
