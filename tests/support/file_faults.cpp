#include "support/file_faults.h"

#include <array>
#include <cstdlib>
#include <functional>

namespace vora::platform {
namespace {

class Faults : public FileObserver {
public:
    int Before(FileOp op) override {
        if (action && ++anyCount == actionAt) {
            auto run = std::move(action);
            action = nullptr;
            run();
        }
        const auto i = static_cast<size_t>(op);
        const int n = ++count[i];
        const int at = failAt[i];
        if (at == 0) return 0;
        if (n == at || (persistent[i] && n > at)) return errnum[i];
        return 0;
    }
    void After(const FileEvent& event) override {
        if (watch) watch(event);
    }
    static constexpr size_t kKinds = static_cast<size_t>(FileOp::Remove) + 1;
    std::array<int, kKinds> count{};
    std::array<int, kKinds> failAt{};  // 0: none
    std::array<int, kKinds> errnum{};
    std::array<bool, kKinds> persistent{};
    std::function<void()> action;
    std::function<void(const FileEvent&)> watch;
    int anyCount = 0, actionAt = 0;
};

// Installed on first use, so that counting starts with the first test that asks.
Faults& Installed() {
    static Faults faults;
    static const bool installed = (InstallFileObserver(&faults), true);
    (void)installed;
    return faults;
}

}  // namespace

void InjectFault(FileOp op, int nth, int errnum, bool persistent) {
    Faults& f = Installed();
    const auto i = static_cast<size_t>(op);
    f.failAt[i] = f.count[i] + nth;
    f.errnum[i] = errnum;
    f.persistent[i] = persistent;
}

void ClearFaults() {
    Faults& f = Installed();
    f.count = {};
    f.failAt = {};
    f.errnum = {};
    f.persistent = {};
    f.action = nullptr;
    f.anyCount = f.actionAt = 0;
}

void RunBeforeOp(int nth, std::function<void()> action) {
    Faults& f = Installed();
    f.anyCount = 0;
    f.actionAt = nth;
    f.action = std::move(action);
}

void WatchFileEvents(std::function<void(const FileEvent&)> watch) { Installed().watch = std::move(watch); }

int CountOps(FileOp op) { return Installed().count[static_cast<size_t>(op)]; }

void SetDriveTableForTesting(std::optional<std::string> table) {
    if (table) {
        setenv("VORA_DRIVES", table->c_str(), 1);
    } else {
        unsetenv("VORA_DRIVES");
    }
}

}  // namespace vora::platform
