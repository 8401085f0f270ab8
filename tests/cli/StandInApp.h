// A stand-in for the tray app behind the control socket: it runs every request through the
// same parser and router as the app does, on a document held in memory, with a controller that
// records window calls. Used by the socket tests and by the benchmark's test server.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/base/QuillbayError.h"
#include "core/cli/CommandContext.h"
#include "core/cli/CommandParser.h"
#include "core/cli/CommandRouter.h"
#include "core/cli/QuillbayControlling.h"
#include "core/config/ConfigFile.h"
#include "core/protocol/RPCResponse.h"

namespace qb::test {

class StandInController : public QuillbayControlling {
public:
    std::vector<std::string> calls;

    void snap(const std::string& bundleIdentifier, TileSlot slot, std::optional<std::int64_t>) override {
        calls.push_back("snap " + bundleIdentifier + " " + std::string(tileSlotName(slot)));
    }
    Layout captureLayout(const std::string& name) override {
        calls.push_back("capture " + name);
        return Layout{name, {{"com.example.editor", "left-half"}}};
    }
    void applyLayout(const std::string& name) override { calls.push_back("apply " + name); }
    std::vector<DoctorCheck> permissionChecks() override {
        return {DoctorCheck{"accessibility", DoctorCheck::Status::pass, "Window access is on: a window manager runs."}};
    }
};

class StandInApp {
public:
    explicit StandInApp(std::string home, std::string_view configText = ConfigFile::defaultText())
        : home_(std::move(home)), file_(configText) {}

    // The socket handler: the app's answer to one command line.
    RPCResponse handle(const std::vector<std::string>& arguments) {
        std::lock_guard guard(lock_);
        ++requests_;
        Invocation invocation;
        try {
            invocation = CommandParser::parse(arguments);
        } catch (const QuillbayError& error) {
            return RPCResponse::fromOutput(
                "", CommandOutput{error.exitCode, error.message, JSONValue::Object{{"code", error.code}}});
        }
        const CommandContext context(std::chrono::system_clock::now(), false, UserFolders(home_), std::nullopt, "", {},
                                     &controller_, [](const std::string&) { return false; });
        return RPCResponse::fromOutput("", CommandRouter::run(invocation, file_, context));
    }

    std::string configText() {
        std::lock_guard guard(lock_);
        return file_.text();
    }
    int requests() {
        std::lock_guard guard(lock_);
        return requests_;
    }
    std::vector<std::string> controllerCalls() {
        std::lock_guard guard(lock_);
        return controller_.calls;
    }

private:
    std::mutex lock_;
    std::string home_;
    ConfigFile file_;
    StandInController controller_;
    int requests_ = 0;
};

}  // namespace qb::test
