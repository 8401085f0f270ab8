// The real program's log: one line per message on standard error.
#pragma once

#include <mutex>
#include <string_view>

#include "platform/ports/LogPort.h"

namespace qb::qt {

class StderrLog : public port::LogPort {
public:
    // Writes to standard error; tests hand another descriptor (a pipe). The descriptor is
    // not owned.
    explicit StderrLog(int fd = 2) : fd_(fd) {}

    // Writes "quillbay[<category>] <line>\n" with one write, so lines from several threads
    // never interleave. Line breaks inside the line become spaces: a message stays one line
    // even when it quotes outside text. Write errors are ignored (nowhere left to report).
    void log(std::string_view category, std::string_view line) override;

private:
    int fd_;
    std::mutex mutex_;
};

}  // namespace qb::qt
