// One-line log messages under a category ("Hotkey"), at the default level.
#pragma once

#include <string_view>

namespace qb::port {

class LogPort {
public:
    virtual ~LogPort() = default;
    virtual void log(std::string_view category, std::string_view line) = 0;
};

}  // namespace qb::port
