// Captured log lines, in order, for tests to compare whole.
#pragma once

#include <string>
#include <vector>

#include "platform/ports/LogPort.h"

namespace qb::sim {

struct LogLine {
    std::string category;
    std::string line;
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

class SimLog : public port::LogPort {
public:
    void log(std::string_view category, std::string_view line) override {
        lines_.push_back({std::string(category), std::string(line)});
    }

    const std::vector<LogLine>& all() const { return lines_; }
    // The lines of one category, texts only.
    std::vector<std::string> lines(std::string_view category) const;
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
};

}  // namespace qb::sim
