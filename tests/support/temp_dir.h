#pragma once
// A fresh directory under /tmp for one test, removed with everything in it at the end.
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace testsupport {

struct TempDir {
    std::filesystem::path path;
    // `name` starts the directory's name: /tmp/<name>-XXXXXX.
    explicit TempDir(const std::string& name) {
        std::string tmpl = "/tmp/" + name + "-XXXXXX";
        const char* made = mkdtemp(tmpl.data());
        if (!made) throw std::runtime_error("cannot make a temp dir " + tmpl);
        path = made;
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

}  // namespace testsupport
