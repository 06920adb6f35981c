#pragma once
// Runs a shell command for tests that drive the built binaries (wyr, wyr-stats).
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testsupport {

struct Outcome {
    int status = -1;  // exit code; -1 when the process did not exit normally
    std::string output;
};

// Runs a shell command with stderr folded into stdout.
inline Outcome run(const std::string& command) {
    Outcome r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace testsupport
