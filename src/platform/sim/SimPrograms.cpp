// Table-driven program starts of the simulated desktop.
#include "platform/sim/SimPrograms.h"

namespace qb::sim {

// Answers program lookups from tables and records start requests without starting any process.
// Both spawn calls log their arguments before they look at spawnSucceeds, so refused starts are
// logged too, and ended() knows just the pids entered in its table.
std::optional<std::string> SimPrograms::findProgram(std::string_view name) {
    const auto found = onPath.find(name);
    if (found == onPath.end()) return std::nullopt;
    return found->second;
}

std::optional<std::vector<std::string>> SimPrograms::desktopEntryCommand(std::string_view id) {
    const auto found = desktopEntries.find(id);
    if (found == desktopEntries.end()) return std::nullopt;
    return found->second;
}

std::optional<std::int32_t> SimPrograms::spawn(const std::vector<std::string>& argv) {
    spawned.push_back(argv);
    if (!spawnSucceeds) return std::nullopt;
    return spawnedPid;
}

std::optional<port::ProgramPort::NotifiedStart> SimPrograms::spawnWithStartupId(const std::vector<std::string>& argv) {
    spawned.push_back(argv);
    if (!spawnSucceeds) return std::nullopt;
    // Numbered by the ids handed out so far: with one in the list, the next is sim-start-2. A
    // refused start uses up no number.
    startupIds.push_back("sim-start-" + std::to_string(startupIds.size() + 1));
    return NotifiedStart{spawnedPid, startupIds.back()};
}

std::optional<port::ProgramPort::ProcessEnd> SimPrograms::ended(std::int32_t pid) {
    const auto found = endings.find(pid);
    if (found == endings.end()) return std::nullopt;
    return found->second;
}

}  // namespace qb::sim
