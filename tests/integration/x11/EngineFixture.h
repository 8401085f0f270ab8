// The GoogleTest face of the engine rig: a rig per test on the shared private server. Without
// Xvfb or openbox the tests skip, except under CI=true, where they fail.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "EngineRig.h"

namespace qb::x11it {

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() { config.general.animateTiles = false; }

    void SetUp() override {
        std::string whyNot;
        auto* server = EngineRig::server(whyNot);
        if (!server) {
            const char* ci = std::getenv("CI");
            if (ci && std::string_view(ci) == "true") FAIL() << "X11 test server unavailable: " << whyNot;
            GTEST_SKIP() << "X11 test server unavailable: " << whyNot;
        }
        rig = std::make_unique<EngineRig>(*server);
    }
    void TearDown() override { rig.reset(); }

    std::unique_ptr<EngineRig> rig;
    QuillbayConfig config;
};

}  // namespace qb::x11it
