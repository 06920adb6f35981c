#pragma once
// Where the game keeps its files on this machine.
#include <string>

namespace wyr {

// The data directory by precedence: flagValue (when not empty), env WYR_DATA_DIR,
// $XDG_DATA_HOME/wyr (absolute values only, as XDG asks), ~/.local/share/wyr. Not created here.
std::string dataDirectory(const std::string& flagValue);

}  // namespace wyr
