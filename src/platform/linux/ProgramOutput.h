// Runs a short-lived program from an argument vector (never a shell) and reads what it prints,
// with one deadline for the whole run: its output and its exit.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qb::linux_desktop::ProgramOutput {

using Deadline = std::chrono::steady_clock::time_point;

struct Run {
    // The standard output of a run that printed at most the limit, closed it and exited with
    // status 0 before the deadline; nullopt otherwise.
    std::optional<std::string> output;
    // The program had not finished by the deadline. It was ended then, with every process of
    // its group, and its pipe closed; so is one that prints more than the limit.
    bool late = false;
};

// argv[0] is looked up in $PATH. The program runs in a process group of its own, so whatever it
// starts is ended with it; standard input and error are /dev/null. Blocks until the program
// exited or the deadline passed. A program that is missing or cannot start gives {nullopt,
// false}. Any thread.
Run run(const std::vector<std::string>& argv, Deadline deadline, std::size_t limit = 1 << 20);

}  // namespace qb::linux_desktop::ProgramOutput
