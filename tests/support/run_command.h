// Running shell commands from tests that drive the real program, and the
// small datafile they drive it on.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace vora::testing {

// What `cmd` (run by /bin/sh) writes to standard output; its errors are dropped.
inline std::string RunCommand(const std::string& cmd) {
    std::string out;
    if (FILE* f = popen((cmd + " 2>/dev/null").c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) out.append(buf.data(), n);
        pclose(f);
    }
    return out;
}

struct Outcome {
    int Status;       // the exit status; -1 when it did not exit
    std::string Out;  // standard output and errors together
};

// What `command` (run by /bin/sh, reading nothing) writes, its errors among
// it, and its exit status.
inline Outcome Shell(const std::string& command) {
    std::string out;
    FILE* f = popen((command + " </dev/null 2>&1").c_str(), "r");
    if (!f) return {-1, out};
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) out.append(buf.data(), n);
    const int st = pclose(f);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

// PEOPLE.SCR: a header and two fields, NAME: and TOWN:.
inline const char* const PeopleScreenFile =
    "3500,\"PEOPLE\",1,36,2\r\n\"NAME:\",20,3,5,\"Full name\"\r\n\"TOWN:\",15,4,5,\"\"\r\n\x1A";

}  // namespace vora::testing
