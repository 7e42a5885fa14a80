/*
 * Counts file operations by kind and makes chosen ones fail, through a single observer installed
 * in the file layer. The free functions only set that observer's state; Before acts on it ahead of
 * an operation, and After passes events to the watcher.
 */
#include "support/file_faults.h"

#include <array>
#include <cstdlib>
#include <functional>

namespace vora::platform {
namespace {

class Faults : public FileObserver {
public:
    int Before(FileOp op) override {
        if (Action && ++AnyCount == ActionAt) {
            // The action is taken out before it runs, so file operations it makes itself come back
            // through Before without starting it again.
            auto run = std::move(Action);
            Action = nullptr;
            run();
        }
        const auto i = static_cast<size_t>(op);
        const int n = ++Count[i];
        const int at = FailAt[i];
        if (at == 0) return 0;
        // With at 3, only the third operation fails, or the third and all later ones if
        // persistent.
        if (n == at || (Persistent[i] && n > at)) return Errnum[i];
        return 0;
    }
    void After(const FileEvent& event) override {
        if (Watch) Watch(event);
    }
    // Relies on Remove being the last FileOp; a kind after it would index past the arrays.
    static constexpr size_t Kinds = static_cast<size_t>(FileOp::Remove) + 1;
    std::array<int, Kinds> Count{};
    std::array<int, Kinds> FailAt{};  // 0: none
    std::array<int, Kinds> Errnum{};
    std::array<bool, Kinds> Persistent{};
    std::function<void()> Action;
    std::function<void(const FileEvent&)> Watch;
    int AnyCount = 0, ActionAt = 0;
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
    // Counts from now: after 4 operations, an nth of 2 fails the sixth.
    f.FailAt[i] = f.Count[i] + nth;
    f.Errnum[i] = errnum;
    f.Persistent[i] = persistent;
}

// The watcher stays set.
void ClearFaults() {
    Faults& f = Installed();
    f.Count = {};
    f.FailAt = {};
    f.Errnum = {};
    f.Persistent = {};
    f.Action = nullptr;
    f.AnyCount = f.ActionAt = 0;
}

void RunBeforeOp(int nth, std::function<void()> action) {
    Faults& f = Installed();
    f.AnyCount = 0;
    f.ActionAt = nth;
    f.Action = std::move(action);
}

void WatchFileEvents(std::function<void(const FileEvent&)> watch) { Installed().Watch = std::move(watch); }

int CountOps(FileOp op) { return Installed().Count[static_cast<size_t>(op)]; }

void SetDriveTableForTesting(std::optional<std::string> table) {
    if (table) {
        setenv("VORA_DRIVES", table->c_str(), 1);
    } else {
        unsetenv("VORA_DRIVES");
    }
}

}  // namespace vora::platform
