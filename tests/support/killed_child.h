// Runs a piece of work in a forked child and kills it with SIGKILL after a
// delay, to see what an interruption at that moment leaves behind.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace vora::testing {

// `child` runs in the child and must end it with _exit (0 for success). With
// no delay the child runs to its end. True when it ended by itself with 0.
template <class Child>
bool RunKilledChild(Child child, std::optional<std::chrono::microseconds> delay) {
    const pid_t pid = fork();
    if (pid == 0) {
        child();
        _exit(1);
    }
    int status = 0;
    if (delay) {
        const auto deadline = std::chrono::steady_clock::now() + *delay;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        kill(pid, SIGKILL);
    }
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vora::testing
