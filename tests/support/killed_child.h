// Runs a piece of work in a forked child and kills it with SIGKILL after a
// delay, to see what an interruption at that moment leaves behind.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

// The program at `binary` run with `args` (its first is the program's name)
// in `dir` (empty: the current directory), output thrown away and the clock
// fixed, killed after `delay` as above.
inline bool RunKilledProgram(const char* binary, std::vector<std::string> args,
                             std::optional<std::chrono::microseconds> delay, const std::string& dir = "") {
    std::fflush(stdout);  // or the child would write what is buffered again
    return RunKilledChild(
        [&] {
            if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
            if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(127);
            setenv("VORA_NOW", "2026-01-01T09:00:00", 1);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(binary, argv.data());
            _exit(127);
        },
        delay);
}

}  // namespace vora::testing
