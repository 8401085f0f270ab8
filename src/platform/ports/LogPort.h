// One-line log messages under a category ("Hotkey"): lines the user should be able to read
// (something did not work), and the program's trace of its own steps (every chord press), kept
// for chasing a fault.
#pragma once

#include <string_view>

namespace qb::port {

class LogPort {
public:
    virtual ~LogPort() = default;
    virtual void log(std::string_view category, std::string_view line) = 0;
    // A step of the trace. A log may leave it out (the real one unless asked for it); by
    // default it is kept like any line.
    virtual void trace(std::string_view category, std::string_view line) { log(category, line); }
};

}  // namespace qb::port
