// Processes a test's stand-in scripts note in a file as they start them: which still run.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace qb::test {

// The pids noted in `pidFile` (words; other words are skipped) whose processes still run; a
// zombie has ended.
inline std::vector<std::string> notedStillRunning(const std::string& pidFile) {
    std::vector<std::string> out;
    std::ifstream in(pidFile);
    for (std::string pid; in >> pid;) {
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto state = line.rfind(')');
        if (state != std::string::npos && line.compare(state, 3, ") Z") != 0) out.push_back(pid);
    }
    return out;
}

}  // namespace qb::test
