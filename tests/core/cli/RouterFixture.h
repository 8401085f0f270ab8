// A ready command router: a temporary home folder, a configuration document, a recording
// controller and a context builder, so a test reads as "given this file, this command line
// gives this output and this file".
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/QuillbayError.h"
#include "core/cli/CommandParser.h"
#include "core/cli/CommandRouter.h"

namespace qb {

// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the same
// namespace as CommandOutput. A failed comparison then shows the rendered output instead of raw
// bytes.
inline void PrintTo(const CommandOutput& output, std::ostream* os) { *os << output.rendered(true); }

// The payload holds the code and nothing else. Tests compare whole outputs, so an extra payload
// key fails them just as a wrong message does.
inline CommandOutput failure(std::int32_t exitCode, std::string message, std::string code) {
    return CommandOutput{exitCode, std::move(message), JSONValue::Object{{"code", std::move(code)}}};
}

class FakeController : public QuillbayControlling {
public:
    // Each method adds its entry before it can throw, so a failed call is still on record.
    // Snapping com.example.editor to the left half of display 2 is stored as "snap
    // com.example.editor left-half 2"; without a display the last part is left off.
    std::vector<std::string> calls;
    Layout captured;
    std::vector<DoctorCheck> checks;
    std::optional<QuillbayError> error;  // thrown by every call when set
    std::optional<std::string> crash;     // thrown as std::runtime_error by snap when set

    void snap(const std::string& bundleIdentifier, TileSlot slot, std::optional<std::int64_t> display) override {
        calls.push_back("snap " + bundleIdentifier + " " + std::string(tileSlotName(slot)) +
                        (display ? " " + std::to_string(*display) : ""));
        if (crash) throw std::runtime_error(*crash);
        if (error) throw *error;
    }
    // Returns a copy of the prepared layout under the requested name, so a test has to fill in the
    // assignments alone.
    Layout captureLayout(const std::string& name) override {
        calls.push_back("capture " + name);
        if (error) throw *error;
        Layout layout = captured;
        layout.name = name;
        return layout;
    }
    void applyLayout(const std::string& name) override {
        calls.push_back("apply " + name);
        if (error) throw *error;
    }
    std::vector<DoctorCheck> permissionChecks() override {
        calls.push_back("permissions");
        return checks;
    }
};

class RouterTest : public testing::Test {
protected:
    RouterTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qb-cli-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why the pattern is a writable
        // string and becomes the home only after the call has succeeded.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        home = pattern;
    }
    ~RouterTest() override {
        // The error_code overloads keep the destructor from throwing. Permissions are restored
        // first, because a home folder that a test has locked could not be listed and removed.
        std::error_code error;
        std::filesystem::permissions(home, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(home, error);
    }

    // Built afresh for each run from the current fields, so a test may change them between two
    // commands. The callbacks capture this and the controller is passed by pointer, so a context
    // must not outlive the fixture.
    CommandContext context() {
        return CommandContext(
            std::chrono::system_clock::time_point{}, interactive, UserFolders(home), hostBinary, skillText, manifestFolders,
            withController ? &controller : nullptr,
            [this](const std::string& question) {
                questions.push_back(question);
                return answer;
            },
            [this](const std::string& url) {
                iconRequests.push_back(url);
                return siteIcon;
            });
    }

    // Commands act on the fixture's own document, so successive runs build on each other and
    // text() shows the combined result.
    CommandOutput run(const std::vector<std::string>& arguments) {
        Invocation invocation = CommandParser::parse(arguments);
        CommandContext built = context();
        built.apps = apps;
        return CommandRouter::run(invocation, file, built);
    }

    void setConfig(std::string_view text) { file = ConfigFile(text); }
    std::string text() const { return file.text(); }

    // A file that cannot be opened reads as an empty string, so a test that cares about absence
    // has to check existence separately.
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void write(const std::filesystem::path& path, std::string_view bytes) {
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the bytes can be read
        // back as soon as the helper returns.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string home;
    ConfigFile file{std::string_view("")};
    FakeController controller;
    bool withController = false;
    bool interactive = false;
    bool answer = false;
    std::vector<std::string> questions;
    std::optional<std::string> hostBinary;
    std::string skillText = "skill text\n";
    std::vector<std::string> manifestFolders;
    std::optional<std::vector<std::uint8_t>> siteIcon;
    std::vector<std::string> iconRequests;
    AppDirectory* apps = nullptr;  // what app names may name beyond the configuration
};

}  // namespace qb
