#pragma once
// wyr-stats events: a summary of the local services' event log (<data dir>/events.jsonl).
#include <string>

namespace wyr_stats {

// Prints the summary for the data directory; returns the exit status.
int eventsCommand(const std::string& dataDir);

}  // namespace wyr_stats
