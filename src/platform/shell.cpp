#include "platform/shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <string>

extern char** environ;

namespace vora::platform {

bool RunInteractiveShell() {
    const char* env = std::getenv("SHELL");
    std::string shell = env && *env ? env : "/bin/sh";
    char* argv[] = {shell.data(), nullptr};

    // The shell starts with default signal actions, whatever the program set.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGWINCH}) sigaddset(&defaults, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // While the shell runs, Ctrl-C and Ctrl-\ typed there must not end the program.
    struct sigaction ignore {}, oldInt {}, oldQuit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, shell.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    // glibc reports a shell that cannot be executed here, not as an exit status.
    const bool started = rc == 0;
    if (started) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return started;
}

}  // namespace vora::platform
