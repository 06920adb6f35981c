#pragma once
// Reading a JSON file that a person may have got wrong (settings, remote configuration): never
// throws, never follows a directory or an endless device, and refuses absurd nesting, so a bad
// file costs one line naming it, not the game.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace wyr {

struct JsonFile {
    enum class Status { Missing, Ok, Unusable } status = Status::Missing;
    nlohmann::json value;
    std::string problem;  // for Unusable: what is wrong, starting with the path
};

constexpr std::size_t kMaxJsonFileBytes = 4u << 20;
constexpr int kMaxJsonDepth = 32;

// The same checks on text already read; `name` stands for the path in the problem.
JsonFile parseJsonText(std::string_view text, const std::string& name,
                       int maxDepth = kMaxJsonDepth);

JsonFile readJsonFile(const std::string& path, std::size_t maxBytes = kMaxJsonFileBytes,
                      int maxDepth = kMaxJsonDepth);

}  // namespace wyr
