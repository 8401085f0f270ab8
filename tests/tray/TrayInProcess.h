// The tray app run in the test's own process on the private X server, with a temporary home:
// the test reaches its controller and widgets directly, while xdotool types and clicks through
// the X server (XTEST) into its windows as a person at the keyboard does. Every wait spins the
// event loop with a deadline.
#pragma once

#include <stdlib.h>

#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "X11Fixture.h"
#include "app/AppModel.h"
#include "cli/ToolRun.h"
#include "tray/TrayApp.h"
#include "ui/ViewTest.h"

namespace qb::tray::test {

class TrayInProcess : public x11test::X11Fixture {
protected:
    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        char pattern[] = "/tmp/qb-tray-in-process-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home_ = pattern;
        // Nothing of this process may reach the real user's folders.
        for (const auto& [name, folder] : {std::pair{"XDG_CONFIG_HOME", ".config"}, {"XDG_DATA_HOME", ".local/share"},
                                           {"XDG_CACHE_HOME", ".cache"}, {"XDG_RUNTIME_DIR", "run"}}) {
            std::filesystem::create_directories(home_ / folder);
            ::setenv(name, (home_ / folder).c_str(), 1);
        }
        std::filesystem::permissions(home_ / "run", std::filesystem::perms::owner_all);
        ::setenv("PATH", "/usr/bin:/bin", 1);  // no agent found: the agent step offers its command field
    }

    void TearDown() override {
        app_.reset();
        application_.reset();
        X11Fixture::TearDown();
        // The next test's fixture starts before it names its own folders: none may be made anew
        // in this home once it is gone.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) ::unsetenv(name);
        std::error_code ignored;
        if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
    }

    // Starts the tray app; `config` is written first unless empty (a first start).
    void start(const std::string& config) {
        if (!config.empty()) {
            std::filesystem::create_directories(home_ / ".config/quillbay");
            std::ofstream(home_ / ".config/quillbay/config.toml") << config;
        }
        application_ = std::make_unique<QApplication>(argc_, argv_);
        QApplication::setQuitOnLastWindowClosed(false);
        app_ = std::make_unique<TrayApp>(TrayApp::Options{UserFolders(home_.string()), std::nullopt, std::nullopt});
        ASSERT_TRUE(app_->claimed());
    }

    // The app answers through its event loop, spun here until the condition holds.
    static bool spinUntil(const std::function<bool()>& done) { return ui::test::waitFor(done, 15000); }

    // Types through the X server: "ctrl+w", "Return", "Caps_Lock".
    void key(const std::string& keys) { xdotool({"key", keys}); }
    void type(const std::string& text) { xdotool({"type", "--delay", "20", text}); }
    void xdotool(const std::vector<std::string>& arguments) {
        qb::test::ToolOptions options;
        options.environment = {server().displayEnvironment(), "PATH=/usr/bin:/bin"};
        const auto result = qb::test::runTool("/usr/bin/xdotool", arguments, options);
        ASSERT_EQ(result.exitCode, 0) << result.stderr;
    }

    // The open panel of a window id ("settings", "onboarding", "new-app"), or nullptr.
    static QWidget* panel(const std::string& windowId) {
        const QString name = QString::fromStdString("panel-" + windowId);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == name && w->isVisible()) return w;
        }
        return nullptr;
    }
    // Waits until the panel has the keyboard.
    ::testing::AssertionResult active(const std::string& windowId) {
        if (spinUntil([&] { return panel(windowId) && QApplication::activeWindow() == panel(windowId); })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << windowId << " never got the keyboard";
    }
    AppModel& model() { return app_->model(); }
    std::filesystem::path configPath() const { return home_ / ".config/quillbay/config.toml"; }

    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::filesystem::path home_;
    int argc_ = 1;
    char name_[16] = "test_tray_e2e";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<TrayApp> app_;
};

}  // namespace qb::tray::test
