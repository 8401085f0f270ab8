// The one error type thrown inside the core. The command router turns it into a command
// result; the app shows its message in the banner.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "core/base/ExitCode.h"

namespace qb {

class QuillbayError : public std::exception {
public:
    // Fields are kept exactly as given: no prefix, trimming or added full stop.
    QuillbayError(std::string code, std::string message, std::int32_t exitCode)
        : code(std::move(code)), message(std::move(message)), exitCode(exitCode) {}

    static QuillbayError usage(std::string message) { return {"usage", std::move(message), ExitCode::usage}; }
    static QuillbayError config(std::string message) { return {"config", std::move(message), ExitCode::config}; }
    static QuillbayError unavailable(std::string message) {
        return {"unavailable", std::move(message), ExitCode::unavailable};
    }
    static QuillbayError notFound(std::string message) {
        return {"not_found", std::move(message), ExitCode::notFound};
    }
    static QuillbayError conflict(std::string message) {
        return {"conflict", std::move(message), ExitCode::conflict};
    }
    static QuillbayError cancelled(std::string message) {
        return {"cancelled", std::move(message), ExitCode::cancelled};
    }
    static QuillbayError failed(std::string message) { return {"failed", std::move(message), ExitCode::failed}; }

    // The description shown to people is the message itself.
    const std::string& description() const noexcept { return message; }
    const char* what() const noexcept override { return message.c_str(); }

    friend bool operator==(const QuillbayError& a, const QuillbayError& b) {
        return a.code == b.code && a.message == b.message && a.exitCode == b.exitCode;
    }

    std::string code;
    std::string message;
    std::int32_t exitCode;
};

}  // namespace qb
