// A copy of the program in a child process that stops at a chosen file
// event (through the observer seam) until the test lets it go, so that
// another copy can act at exactly that step.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/file_observer.h"

namespace vora::testing {

// Whether an event is the one to stop at: its kind and the end of its path.
inline std::function<bool(const platform::FileEvent&)> At(platform::FileEventKind kind, std::string pathEnd) {
    return [kind, pathEnd](const platform::FileEvent& e) {
        return e.Kind == kind && e.Path.size() >= pathEnd.size() &&
               e.Path.substr(e.Path.size() - pathEnd.size()) == pathEnd;
    };
}

class PausedChild {
public:
    using Match = std::function<bool(const platform::FileEvent&)>;

    PausedChild() = default;
    PausedChild(const PausedChild&) = delete;
    PausedChild& operator=(const PausedChild&) = delete;
    ~PausedChild() {
        Release();
        Wait();
    }

    // Forks a child that runs `work` (its exit status) and stops at the
    // first event that `at` matches.
    bool Start(Match at, std::function<int()> work) {
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0) return false;
        std::fflush(stdout);
        Pid_ = fork();
        if (Pid_ == 0) {
            close(up[0]);
            close(down[1]);
            Stopper stopper(std::move(at), up[1], down[0]);
            platform::InstallFileObserver(&stopper);
            const int status = work();
            platform::InstallFileObserver(nullptr);
            _exit(status);
        }
        close(up[1]);
        close(down[0]);
        FromChild_ = up[0];
        ToChild_ = down[1];
        return Pid_ > 0;
    }
    // Waits until the child stopped at its event: false when it ended first.
    bool WaitStopped() {
        char c = 0;
        return FromChild_ >= 0 && read(FromChild_, &c, 1) == 1;
    }
    // Lets the child go on. A byte, not the end of the pipe: a child forked
    // later holds a copy of this end too.
    void Release() {
        if (ToChild_ < 0) return;
        const char go = 'G';
        if (write(ToChild_, &go, 1) != 1) {
            // The child has ended: nothing to let go.
        }
        close(ToChild_);
        ToChild_ = -1;
    }
    // The child's exit status (-1 when it did not exit normally).
    int Wait() {
        if (Pid_ <= 0) return Status_;
        Release();
        int status = 0;
        waitpid(Pid_, &status, 0);
        Pid_ = -1;
        if (FromChild_ >= 0) close(FromChild_);
        FromChild_ = -1;
        Status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return Status_;
    }

private:
    class Stopper : public platform::FileObserver {
    public:
        Stopper(Match at, int up, int down) : At_(std::move(at)), Up_(up), Down_(down) {}
        int Before(platform::FileOp) override { return 0; }
        void After(const platform::FileEvent& e) override {
            if (Stopped_ || !At_(e)) return;
            Stopped_ = true;
            char c = 'S';
            if (write(Up_, &c, 1) == 1 && read(Down_, &c, 1) != 1) {
                // The test went away: go on.
            }
        }

    private:
        Match At_;
        int Up_, Down_;
        bool Stopped_ = false;
    };

    pid_t Pid_ = -1;
    int FromChild_ = -1, ToChild_ = -1;
    int Status_ = -1;
};

}  // namespace vora::testing
