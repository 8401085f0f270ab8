#include "core/paths/QuillbayPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qb {
namespace {

TEST(QuillbayPaths, DerivesEveryLocationFromTheHome) {
    using Function = std::function<std::string(std::string_view)>;
    const std::vector<std::pair<Function, std::string>> cases = {
        {QuillbayPaths::appsDirectory, "/Users/ann/Applications/Quillbay Apps"},
        {QuillbayPaths::configDirectory, "/Users/ann/.config/quillbay"},
        {QuillbayPaths::configFile, "/Users/ann/.config/quillbay/config.toml"},
        {QuillbayPaths::applicationSupport, "/Users/ann/Library/Application Support/Quillbay"},
        {QuillbayPaths::socketFile, "/Users/ann/Library/Application Support/Quillbay/quillbay.sock"},
        {QuillbayPaths::fallbackSocketFile, "/Users/ann/.config/quillbay/quillbay.sock"},
        {QuillbayPaths::updateStampFile, "/Users/ann/Library/Application Support/Quillbay/update-check.json"},
        {QuillbayPaths::accessibilityGrantFile,
         "/Users/ann/Library/Application Support/Quillbay/accessibility-grant.txt"},
        {QuillbayPaths::commandFile, "/Users/ann/Library/Application Support/Quillbay/agent.command"},
        {[](std::string_view home) { return QuillbayPaths::resolvedSocketFile(home); },
         "/Users/ann/Library/Application Support/Quillbay/quillbay.sock"},
    };
    for (const auto& [function, expected] : cases) {
        EXPECT_EQ(function("/Users/ann"), expected);
        // Plain concatenation: a trailing slash stays and doubles.
        const std::string doubled = "/Users/ann/" + expected.substr(std::string("/Users/ann").size());
        EXPECT_EQ(function("/Users/ann/"), doubled);
    }
    EXPECT_EQ(QuillbayPaths::preferredCLILinks("/home/ann"),
              (std::vector<std::string>{"/usr/local/bin/quillbay", "/home/ann/.local/bin/quillbay"}));
}

TEST(QuillbayPaths, SocketFallsBackPastTheByteLimit) {
    const std::string home52 = "/home/" + std::string(46, 'a');
    const std::string home53 = home52 + "b";
    // The limit counts bytes: 27 characters with the two-byte "é" make 52 bytes.
    std::string accented = "/";
    while (accented.size() < 51) accented += "é";
    accented += "x";
    ASSERT_EQ(home52.size(), 52u);
    ASSERT_EQ(accented.size(), 52u);

    struct Case {
        std::string home;
        std::size_t limit;
        bool preferred;
    };
    const std::vector<Case> cases = {
        {home52, 103, true},
        {home53, 103, false},
        {accented, 103, true},
        {accented + "é", 103, false},  // 28 characters, 54 bytes
        {"/h", 0, false},
        {"", 0, false},
        {home53, 104, true},
    };
    for (const auto& [home, limit, preferred] : cases) {
        const std::string resolved = QuillbayPaths::resolvedSocketFile(home, limit);
        EXPECT_EQ(resolved, preferred ? QuillbayPaths::socketFile(home) : QuillbayPaths::fallbackSocketFile(home))
            << home << " limit " << limit;
    }
    EXPECT_EQ(QuillbayPaths::socketFile(home52).size(), 103u);
    EXPECT_EQ(QuillbayPaths::resolvedSocketFile(home53), home53 + "/.config/quillbay/quillbay.sock");
    EXPECT_EQ(QuillbayPaths::socketPathLimit, 103u);
}

}  // namespace
}  // namespace qb
