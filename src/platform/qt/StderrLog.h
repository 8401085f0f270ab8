// The real program's log: one line per message on standard error, the trace only when asked
// for (QUILLBAY_DEBUG): a chord pressed all day would otherwise fill the session's log.
#pragma once

#include <mutex>
#include <string_view>

#include "platform/ports/LogPort.h"

namespace qb::qt {

class StderrLog : public port::LogPort {
public:
    // The variable that asks for the trace.
    static constexpr const char* debugVariable = "QUILLBAY_DEBUG";
    // Whether the variable's value asks for it: set, not empty and not "0".
    static bool debugAsked(const char* value);

    // Writes to standard error; tests hand another descriptor (a pipe). The descriptor is
    // not owned. `traces`: trace lines are written too.
    explicit StderrLog(int fd = 2, bool traces = false) : fd_(fd), traces_(traces) {}

    // Writes "quillbay[<category>] <line>\n" with one write, so lines from several threads
    // never interleave. Line breaks inside the line become spaces: a message stays one line
    // even when it quotes outside text. Write errors are ignored (nowhere left to report).
    void log(std::string_view category, std::string_view line) override;
    // As log() when the trace was asked for; otherwise nothing.
    void trace(std::string_view category, std::string_view line) override;

private:
    int fd_;
    bool traces_;
    std::mutex mutex_;
};

}  // namespace qb::qt
