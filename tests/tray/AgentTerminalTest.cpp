// The agent's terminal on the desktop, where x-terminal-emulator is a link, through the
// alternatives folder, to the wrapper of GNOME Terminal, as Debian makes it. The terminal behind
// it starts with the agent's script, and the toast on the screen names it as people know it
// (regression: "Opening agent in x-terminal-emulator" while GNOME Terminal opened); setup and
// Settings offer the same terminals (regression: Settings took a free "Terminal app id").
#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include <sys/stat.h>

#include "TrayInProcess.h"
#include "core/paths/QuillbayPaths.h"
#include "ui/overlay/OverlayViews.h"
#include "ui/setup/OnboardingView.h"

namespace qb::tray::test {
namespace {

class AgentTerminalTest : public TrayInProcess {
protected:
    void SetUp() override {
        TrayInProcess::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::filesystem::path bin = home_ / "bin", alternatives = home_ / "alternatives";
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(alternatives);
        // A stand-in for the wrapper: it writes down how it was started.
        const std::filesystem::path wrapper = bin / "gnome-terminal.wrapper";
        std::ofstream(wrapper) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << started().string() << ".part'\nmv '"
                               << started().string() << ".part' '" << started().string() << "'\n";
        ::chmod(wrapper.c_str(), 0755);
        std::filesystem::create_symlink(wrapper, alternatives / "x-terminal-emulator");
        std::filesystem::create_symlink(alternatives / "x-terminal-emulator", bin / "x-terminal-emulator");
        ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    }

    std::filesystem::path started() const { return home_ / "started"; }

    // The shown agent toast's title; empty while none shows.
    static QString toastTitle() {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* toast = dynamic_cast<ui::AgentToast*>(widget);
            if (toast && toast->isVisible() && toast->window()->isVisible()) return toast->titleLabel()->text();
        }
        return {};
    }
    // The picker's items, "title=id" each.
    static std::vector<std::string> offered(const QComboBox* picker) {
        std::vector<std::string> items;
        for (int i = 0; picker && i < picker->count(); ++i) {
            items.push_back(picker->itemText(i).toStdString() + "=" + picker->itemData(i).toString().toStdString());
        }
        return items;
    }
};

TEST_F(AgentTerminalTest, TheToastNamesTheTerminalTheDefaultOneLeadsTo) {
    start("version = 1\n\n[general]\ncheck_for_updates = false\nonboarding_complete = true\n"
          "agent_command = [\"claude\", \"--continue\"]\nterminal_bundle_id = \"x-terminal-emulator\"\n");
    model().launchAgent();
    ASSERT_TRUE(spinUntil([] { return !toastTitle().isEmpty(); })) << "no agent toast showed";
    EXPECT_EQ(toastTitle().toStdString(), "Opening agent in GNOME Terminal");
    EXPECT_EQ(model().banner(), "");

    ASSERT_TRUE(spinUntil([&] { return std::filesystem::exists(started()); })) << "the terminal never started";
    EXPECT_EQ(readFile(started()), "-T\nclaude\n-e\n" + QuillbayPaths::commandFile(model().folders()) + "\n");
}

// The setup's agent step and Settings' Agents tab offer the same terminals, the default one named
// by what it opens, and the step says which it found.
TEST_F(AgentTerminalTest, SetupAndSettingsOfferTheSameTerminalsTheDefaultByWhatItOpens) {
    start("");  // a first start opens the setup window
    ASSERT_TRUE(active("onboarding"));
    auto* setup = panel("onboarding")->findChild<ui::OnboardingView*>();
    ASSERT_NE(setup, nullptr);
    for (int i = 0; i < 4 && setup->step() < 4; ++i) setup->goOn();
    ASSERT_EQ(setup->step(), 4) << "the agent step never showed";
    ASSERT_TRUE(spinUntil([&] { return setup->content()->findChild<QComboBox*>("terminalPicker") != nullptr; }));
    const auto* setupPicker = setup->content()->findChild<QComboBox*>("terminalPicker");
    const std::vector<std::string> terminals = offered(setupPicker);
    ASSERT_FALSE(terminals.empty());
    EXPECT_EQ(terminals.front(), "Default terminal (GNOME Terminal)=x-terminal-emulator");
    const auto* caption = setup->content()->findChild<QLabel*>("detectedTerminals");
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->text().startsWith("Detected terminal apps: Default terminal (GNOME Terminal)"))
        << caption->text().toStdString();

    model().setSettingsTab(SettingsTab::agents);
    model().show("settings");
    ASSERT_TRUE(active("settings"));
    const auto* settingsPicker = panel("settings")->findChild<QComboBox*>("terminal");
    ASSERT_NE(settingsPicker, nullptr);
    EXPECT_EQ(offered(settingsPicker), terminals);
    EXPECT_EQ(settingsPicker->currentText().toStdString(), "Default terminal (GNOME Terminal)");
}

}  // namespace
}  // namespace qb::tray::test
