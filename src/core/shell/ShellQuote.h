// POSIX shell quoting of argument vectors, the agent launch script and the splitting of a typed
// command line into words. Pure text functions; the agent launcher writes and opens the script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qb::ShellQuote {

// `text` wrapped in single quotes; every single quote inside becomes '"'"'. Nothing else is
// escaped; the empty text gives ''.
std::string single(std::string_view text);

// single() of every argument, joined by one space; an empty list gives "".
std::string command(const std::vector<std::string>& argv);

// The agent.command script: "#!/bin/sh\n", "cd -- <folder> || exit 1\n", then "exec " and
// command(argv), with no final line feed.
std::string launchScript(std::string_view workingDirectory, const std::vector<std::string>& argv);

// Splits a typed command line into words, one code point at a time: single and double
// quotes group, a backslash escapes outside single quotes, Unicode white space separates.
// Empty words are never produced; an unterminated quote ends the last word and a trailing
// backslash is dropped. Invalid UTF-8 is read as U+FFFD. Undoes command() when no argument is
// empty.
std::vector<std::string> split(std::string_view text);

}  // namespace qb::ShellQuote
