// Starts a program the web host hands an address to, detached as a launcher starts one (a
// session of its own, standard input from /dev/null, default signal handling), and tells how it
// ended without anyone waiting for it: a thread of its own reaps it, since it may run as long as
// what it opens (xdg-open waits for a browser it started). Nothing is ended when the host ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qb::webhost::WatchedProgram {

// argv[0] is the program: a path when it holds "/", else looked up in this process's $PATH;
// `environment` is the child's whole environment ("NAME=value" entries). `ended` runs on the
// watching thread with the wait status (as waitpid gives it); never when the program could not
// be started, which returns false.
bool start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
           std::function<void(int waitStatus)> ended);

}  // namespace qb::webhost::WatchedProgram
