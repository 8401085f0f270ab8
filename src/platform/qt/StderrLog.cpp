// Formats and writes log lines; the mutex keeps a line whole when a short write has to be
// continued.
#include "platform/qt/StderrLog.h"

#include <cerrno>
#include <string>

#include <unistd.h>

namespace qb::qt {

namespace {

void appendOneLine(std::string& out, std::string_view text) {
    // One character out for each one in: "\r\n" becomes two spaces, and the length reserved by
    // log() stays right.
    for (char c : text) out.push_back(c == '\n' || c == '\r' ? ' ' : c);
}

}  // namespace

// Only the exact text "0" declines; "00" and "false" both ask for the trace.
bool StderrLog::debugAsked(const char* value) { return value && *value && std::string_view(value) != "0"; }

void StderrLog::trace(std::string_view category, std::string_view line) {
    if (traces_) log(category, line);
}

void StderrLog::log(std::string_view category, std::string_view line) {
    std::string text = "quillbay[";
    text.reserve(text.size() + category.size() + line.size() + 3);
    appendOneLine(text, category);
    text += "] ";
    appendOneLine(text, line);
    text += '\n';

    // The line is built before locking, so other threads wait only for the writing.
    std::lock_guard lock(mutex_);
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(fd_, data, left);
        if (written < 0) {
            // An interrupted write took no bytes, so the same ones are tried again.
            if (errno == EINTR) continue;
            return;
        }
        // After 10 of 30 bytes, the next round writes the remaining 20.
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace qb::qt
