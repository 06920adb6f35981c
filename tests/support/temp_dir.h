#pragma once
// A fresh directory under /tmp for one test, removed with everything in it at the end.
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

struct TempDir {
    std::filesystem::path path;
    // `name` starts the directory's name: /tmp/<name>-XXXXXX.
    explicit TempDir(const std::string& name) {
        std::string tmpl = "/tmp/" + name + "-XXXXXX";
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

}  // namespace testsupport
