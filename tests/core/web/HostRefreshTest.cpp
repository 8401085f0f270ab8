// Host refresh rule, host digest, the executable's place and the signing command line.
#include <gtest/gtest.h>

#include <vector>

#include "core/web/BundleSigning.h"
#include "core/web/HostRefresh.h"

namespace qb {
namespace {

// Checks the decision to replace a bundle's host program and the small helpers around it. The
// digest of the embedded program is compared with that of the new one: equal means current,
// running or not, while a different or absent digest means refresh, or waiting while the program
// runs. The remaining tests fix the digest format, the executable's path in the bundle and the
// signing arguments.
TEST(HostRefreshTest, RuleTable) {
    struct Case {
        std::optional<std::string> embedded;
        bool running;
        HostRefresh expected;
    };
    const Case cases[] = {
        {std::nullopt, false, HostRefresh::refresh},
        {std::nullopt, true, HostRefresh::waitUntilQuit},
        {"old", false, HostRefresh::refresh},
        {"old", true, HostRefresh::waitUntilQuit},
        {"new", false, HostRefresh::current},
        {"new", true, HostRefresh::current},
    };
    for (const Case& c : cases) EXPECT_EQ(hostRefresh(c.embedded, "new", c.running), c.expected);
}

TEST(HostRefreshTest, DigestIsLowerCaseHexSHA1) {
    // Empty input is valid and gives the well-known SHA-1 of zero bytes.
    EXPECT_EQ(hostDigest({}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    const std::string text = "host-v1";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(hostDigest(bytes), "9b00a70909e0d2b5ae93c55a772401e6b9e78fc0");
}

TEST(HostRefreshTest, ExecutableSitsInContentsMacOS) {
    EXPECT_EQ(webHostExecutable("/h/.local/share/quillbay/apps/Mail.app"), "/h/.local/share/quillbay/apps/Mail.app/Contents/MacOS/QuillbayWebHost");
}

TEST(HostRefreshTest, CodesignArgumentsInOrder) {
    // Order matters because "--sign" takes "-" (an ad-hoc signature) and "--identifier" takes "x"
    // as the argument that follows.
    const std::vector<std::string> expected = {"/usr/bin/codesign", "--force", "--sign", "-", "--identifier",
                                               "x", "/B.app"};
    EXPECT_EQ(codesignArguments("/B.app", "x"), expected);
}

}  // namespace
}  // namespace qb
