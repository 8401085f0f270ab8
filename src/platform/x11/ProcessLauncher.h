// Starts programs from an argument vector with posix_spawn, never through a shell. The child
// gets a session of its own (it outlives us) and is reaped in the background, with the user's
// environment: what this program set for itself alone is given back as it was. How each child
// ended is kept for a while, so a caller can tell a program that failed at once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qb::x11::ProcessLauncher {

// argv[0] is the program: a path when it holds "/", else looked up in $PATH. Returns the
// child's pid, or -1 when it could not be started.
int spawn(const std::vector<std::string>& argv);
// The same with these "NAME=value" entries in the child's environment, in place of any of
// the same name.
int spawn(const std::vector<std::string>& argv, const std::vector<std::string>& variables);

// The wait status (as waitpid gives it) of a child spawn() started, once it has ended and
// was reaped; nullopt while it runs, or for a pid this process did not start. The last
// `keptEndings` endings are kept.
std::optional<int> endStatus(int pid);
inline constexpr std::size_t keptEndings = 64;

// Sets the environment variable `name` to `value` for this process only: programs started
// with spawn() see it as it was before the first such call (unset, when it was). Call before
// other threads read the environment.
void setOwnVariable(const std::string& name, const std::string& value);

// This process's environment ("NAME=value" entries) with the user's values back in place of
// those set by setOwnVariable: what spawn() hands its children.
std::vector<std::string> usersEnvironment();

}  // namespace qb::x11::ProcessLauncher
