// Starts programs from an argument vector with posix_spawn, never through a shell. The child
// gets a session of its own (it outlives us) and is reaped in the background.
#pragma once

#include <string>
#include <vector>

namespace qb::x11::ProcessLauncher {

// argv[0] is the program: a path when it holds "/", else looked up in $PATH. Returns the
// child's pid, or -1 when it could not be started.
int spawn(const std::vector<std::string>& argv);

}  // namespace qb::x11::ProcessLauncher
