#pragma once
// The fortune cookie's messages (data/fortunes.json: {"fortunes": ["...", ...]}). Every message
// must be text, not blank, short enough for the paper slip and not a repeat; each problem is
// reported by record like the other content files.
#include <string>
#include <vector>

#include "questions/Content.h"

namespace content {

// The longest message the slip shows on its lines at the label's size.
inline constexpr size_t kMaxFortuneLength = 90;

// Parses and checks the file's text; records with problems are left out.
std::vector<std::string> parseFortunes(const std::string& json, std::vector<Problem>& problems);

// Reads and checks assetDir/data/fortunes.json.
std::vector<std::string> loadFortunes(const std::string& assetDir, std::vector<Problem>& problems);

}  // namespace content
