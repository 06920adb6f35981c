#pragma once
// `wyr --check-content` and the content check before the first scene: the question catalogue, the
// drag figures, the reward cards and the cookie's fortunes are read from the asset directory and
// every problem is printed by file and record.
#include <iosfwd>

namespace app {

// Prints each problem to `out` (one line each) and returns 1, or prints a short summary and
// returns 0.
int checkContent(std::ostream& out);

// Before the first scene of a run: true when the content loads cleanly; otherwise prints the
// problems to `err` with a closing line and returns false (the app then exits non-zero).
bool contentUsable(std::ostream& err);

}  // namespace app
