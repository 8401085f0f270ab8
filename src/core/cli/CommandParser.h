// Turns an argument vector into an Invocation. Pure: reads no file and knows nothing of the
// configuration; every failure is a usage error.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/cli/Command.h"
#include "core/cli/Invocation.h"

namespace qb::CommandParser {

// Option values by key ("name", "tile", ...), the later of a repeated option winning.
using OptionValues = std::map<std::string, std::string, std::less<>>;

// The argument vector without the program name. Returns the global settings and exactly one
// command; throws QuillbayError::usage (exit status 1) with the message of the first fault.
// "--help"/"-h" and "--version" end the scan at once, so later arguments cannot fail.
// "--timeout" must be a finite number greater than 0.
Invocation parse(std::span<const std::string> arguments);

// The command named by the positional words (at least one) and the option values.
// Throws QuillbayError::usage.
Command command(std::span<const std::string> words, const OptionValues& values);

// Group parsers: the words after the group word. Throw QuillbayError::usage.
Command app(std::span<const std::string> words, const OptionValues& values);
Command hotkey(std::span<const std::string> words);
Command rule(std::span<const std::string> words, const OptionValues& values);
Command layout(std::span<const std::string> words);
Command skill(std::span<const std::string> words);

// The value of "--display": none gives none; otherwise a whole base-10 integer (optional sign)
// greater than 0, else QuillbayError::usage "Display numbers start at 1.".
std::optional<std::int64_t> display(const std::optional<std::string>& text);

}  // namespace qb::CommandParser
