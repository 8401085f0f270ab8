// Simulated program starts: the programs on $PATH and the installed desktop entries are
// tables the test fills; every start is recorded with its argument vector.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports/ProgramPort.h"

namespace qb::sim {

class SimPrograms : public port::ProgramPort {
public:
    std::optional<std::string> findProgram(std::string_view name) override;
    std::optional<std::vector<std::string>> desktopEntryCommand(std::string_view id) override;
    std::optional<std::int32_t> spawn(const std::vector<std::string>& argv) override;
    // As spawn(), with the id "sim-start-<n>" for the n-th such start (from 1).
    std::optional<NotifiedStart> spawnWithStartupId(const std::vector<std::string>& argv) override;
    // From `endings`.
    std::optional<ProcessEnd> ended(std::int32_t pid) override;

    // Program name -> its path, as $PATH would find it.
    std::map<std::string, std::string, std::less<>> onPath;
    // Desktop-file id -> its command line, already split.
    std::map<std::string, std::vector<std::string>, std::less<>> desktopEntries;
    // Every spawn, in order, whether or not it started.
    std::vector<std::vector<std::string>> spawned;
    // The startup ids handed out, in order.
    std::vector<std::string> startupIds;
    bool spawnSucceeds = true;
    std::int32_t spawnedPid = 0;  // what a start that succeeds reports
    // Pid -> how that process ended, as a test has it end (the workspace's launches too).
    std::map<std::int32_t, ProcessEnd> endings;
};

}  // namespace qb::sim
