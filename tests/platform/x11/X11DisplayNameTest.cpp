// Display names that reach one X server give one name, as the X library reads them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/x11/X11DisplayName.h"

namespace qb::x11 {
namespace {

TEST(X11DisplayNameTest, EveryFormOfOneServerGivesOneName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {":0", ":0"},
        {":0.0", ":0"},
        {":0.1", ":0"},
        {"unix:0", ":0"},
        {"unix:0.0", ":0"},
        {"unix/:0", ":0"},
        {":12.0", ":12"},
        {"localhost:10.0", "localhost:10"},
        {"tcp/box:3", "box:3"},
        {"box:3.2", "box:3"},
        // Not display names: kept as they are.
        {"", ""},
        {"0", "0"},
        {":", ":"},
        {":0.x", ":0.x"},
    };
    for (const auto& [display, server] : cases) EXPECT_EQ(X11DisplayName::server(display), server) << display;
}

}  // namespace
}  // namespace qb::x11
