// Runs a short-lived program from an argument vector (never a shell) and reads what it prints.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qb::linux_desktop::ProgramOutput {

// argv[0] is looked up in $PATH. The standard output of a run that exits with status 0 within
// `timeoutMs` milliseconds (at most `limit` bytes); nullopt when the program is missing, fails,
// prints more or takes longer (it is killed then). Standard input and error are /dev/null.
std::optional<std::string> read(const std::vector<std::string>& argv, int timeoutMs = 3000,
                                std::size_t limit = 1 << 20);

}  // namespace qb::linux_desktop::ProgramOutput
