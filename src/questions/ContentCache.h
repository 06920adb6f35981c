#pragma once
// Content parsed once per file text. Every scene build loads its catalogue, and checking hundreds
// of records (with a look for each picture) costs more than the rest of the build; reading the
// file again is cheap. An entry is keyed by the file's path and used only while the file still
// holds the same text, so an edited file is parsed and checked afresh. Problems are kept with the
// result, so a broken file reports them on every load as before.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "questions/Content.h"

namespace content {

template <class T>
class ParseCache {
public:
    // The result parsed from `text` at `path`: the stored one when the text is unchanged, else
    // parse(problems) stored for next time. Problems (stored or fresh) are appended to `problems`.
    template <class Parse>
    T get(const std::string& path, const std::string& text, std::vector<Problem>& problems,
          Parse parse) {
        return *shared(path, text, problems, std::move(parse));
    }
    // The same, without a copy of the result (a caller that only looks at it).
    template <class Parse>
    std::shared_ptr<const T> shared(const std::string& path, const std::string& text,
                                    std::vector<Problem>& problems, Parse parse) {
        {
            std::lock_guard lock(mutex_);
            if (auto it = entries_.find(path); it != entries_.end() && it->second.text == text) {
                problems.insert(problems.end(), it->second.problems.begin(),
                                it->second.problems.end());
                return it->second.value;
            }
        }
        Entry e{text, {}, {}};
        auto value = std::make_shared<T>(parse(e.problems));
        e.value = value;
        problems.insert(problems.end(), e.problems.begin(), e.problems.end());
        std::lock_guard lock(mutex_);
        entries_[path] = std::move(e);
        return value;
    }

private:
    struct Entry {
        std::string text;
        std::shared_ptr<const T> value;
        std::vector<Problem> problems;
    };
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace content
