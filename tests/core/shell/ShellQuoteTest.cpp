/*
 * Checks the two directions of shell quoting. Arguments are wrapped one by one, joined into a
 * command line and placed in a launch script, whose text is compared byte for byte. The splitter
 * turns a line back into words, and the last test sends awkward arguments through both directions
 * and expects them unchanged.
 */
#include "core/shell/ShellQuote.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qb {
namespace {

using Words = std::vector<std::string>;

TEST(ShellQuote, SingleAndCommandQuoteEveryArgument) {
    // Single quotes cannot hold an apostrophe, so the text is closed with ', the apostrophe is
    // written as "'" and a new ' reopens it.
    EXPECT_EQ(ShellQuote::single("it's"), "'it'\"'\"'s'");
    EXPECT_EQ(ShellQuote::single(""), "''");
    EXPECT_EQ(ShellQuote::single("$HOME `id` \\ \"x\""), "'$HOME `id` \\ \"x\"'");
    EXPECT_EQ(ShellQuote::command({"a b"}), "'a b'");
    EXPECT_EQ(ShellQuote::command({}), "");
    // An empty argument must appear as '' or the shell would pass two arguments instead of three.
    EXPECT_EQ(ShellQuote::command({"x", "", "y"}), "'x' '' 'y'");
}

TEST(ShellQuote, LaunchScriptHasTheExactText) {
    // The -- keeps a folder that starts with a dash from being read as an option, and || exit 1
    // stops the script before it runs the command in the wrong folder.
    EXPECT_EQ(ShellQuote::launchScript("/home/me/.config/quillbay", {"agent", "--resume", "it's"}),
              "#!/bin/sh\n"
              "cd -- '/home/me/.config/quillbay' || exit 1\n"
              "exec 'agent' '--resume' 'it'\"'\"'s'");
    EXPECT_EQ(ShellQuote::launchScript("/tmp/it's", {}),
              "#!/bin/sh\n"
              "cd -- '/tmp/it'\"'\"'s' || exit 1\n"
              "exec ");
}

TEST(ShellQuote, SplitFollowsTheQuotingRules) {
    const std::vector<std::pair<std::string, Words>> cases = {
        {"  a   b  ", {"a", "b"}},
        {"", {}},
        {" \t\n ", {}},
        {"a\\ b", {"a b"}},
        {"\"a \\\"b\\\"\"", {"a \"b\""}},
        {"'a\\b'", {"a\\b"}},
        {"x ''", {"x"}},
        {"ab'c d'\"e\"", {"abc de"}},
        {"\"open value", {"open value"}},
        {"abc\\", {"abc"}},
        {"a\tb", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\xC2\xA0" "b", {"a", "b"}},          // no-break space is Unicode white space
        {"a\xE3\x80\x80" "b", {"a", "b"}},      // ideographic space
        {"\\'x\\'", {"'x'"}},
        {"'it'\"'\"'s'", {"it's"}},
        {"\"\\\\\"", {"\\"}},
        {"a\xFF" "b", {"a\xEF\xBF\xBD" "b"}},   // a stray byte becomes U+FFFD
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(ShellQuote::split(input), expected) << input;
    }
}

TEST(ShellQuote, SplitUndoesCommandForHostileArguments) {
    // No list holds an empty argument, because split drops it: "x ''" gives just x. The last list
    // puts a combining accent right after a quote and a backslash, which must still act as
    // separate characters.
    const std::vector<Words> lists = {
        {"agent", "--resume", "it's"},
        {"'", "\"", "\\", "\\\\'", "''''"},
        {"$(rm -rf ~)", "`id`", "a;b", "x|y", "&&", "*", "~"},
        {"line\nbreak", "tab\there", "  padded  "},
        {"\xCC\x81" "accent-first", "e\xCC\x81", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"},
        {"'\xCC\x81", "\\\xCC\x81"},
    };
    for (const Words& argv : lists) {
        EXPECT_EQ(ShellQuote::split(ShellQuote::command(argv)), argv) << ShellQuote::command(argv);
    }
}

}  // namespace
}  // namespace qb
