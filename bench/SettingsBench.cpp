// The Settings window on a large configuration (200 web apps, 200 app hotkeys): opening it until
// its first paint, and one Return in a chord field until config.toml holds the chord. Offscreen.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/AppModel.h"
#include "core/config/ConfigFile.h"
#include "platform/sim/SimDesktop.h"
#include "ui/forms/SettingsRules.h"
#include "ui/kit/TextField.h"
#include "ui/settings/HotkeyDraft.h"
#include "ui/settings/HotkeySettings.h"
#include "ui/settings/SettingsView.h"

namespace {

// Builds the process's single QApplication on the first call and returns the same one afterwards,
// so each benchmark can ask for it through Setup.
QApplication& app() {
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so these
    // must be static as well.
    static int argc = 1;
    static char name[] = "bench_SettingsBench";
    static char* argv[] = {name, nullptr};
    // Must be set before the constructor below, which picks the platform plugin; without it the
    // run would need a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication instance(argc, argv);
    return instance;
}

// Chords that clash with no built-in chord: three- and four-modifier chords over letters, digits
// and function keys, then function keys under two more modifier sets.
std::vector<std::string> distinctChords(std::size_t count) {
    std::vector<std::string> keys;
    for (char c = 'a'; c <= 'z'; ++c) keys.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) keys.emplace_back(1, c);
    std::vector<std::string> functionKeys;
    for (int i = 1; i <= 19; ++i) functionKeys.push_back("f" + std::to_string(i));
    keys.insert(keys.end(), functionKeys.begin(), functionKeys.end());
    std::vector<std::string> chords;
    for (const char* mods : {"ctrl+opt+shift+", "ctrl+shift+cmd+", "opt+shift+cmd+"}) {
        // 26 letters, 10 digits and 19 function keys make 55 keys, so three modifier sets give 165
        // chords.
        for (const auto& key : keys) chords.push_back(mods + key);
    }
    for (const char* mods : {"ctrl+opt+shift+cmd+", "ctrl+cmd+"}) {
        // Adds 2 x 19 = 38 chords, for 203 in all.
        for (const auto& key : functionKeys) chords.push_back(mods + key);
    }
    // For 200 this drops the last three, ctrl+cmd+f17 to f19. A count above 203 would pad the list
    // with empty strings, so add keys or modifier sets before asking for more.
    chords.resize(count);
    return chords;
}

// A model on a simulated desktop, with its own temporary home. The config file is written before
// the model is built, so the model starts from the large configuration.
struct Setup {
    Setup() {
        app();
        char pattern[] = "/tmp/qb-settingsbench-XXXXXX";
        if (::mkdtemp(pattern)) home = pattern;
        desktop.addScreen({{1}, {0, 0, 1440, 900}, {0, 0, 1440, 875}, 60});
        desktop.model.mainScreen = qb::port::ScreenId{1};
        std::string text(qb::ConfigFile::defaultText());
        for (int i = 0; i < 200; ++i) {
            const std::string n = std::to_string(i);
            text += "\n[apps.site" + n + "]\nname = \"Site " + n + "\"\nurl = \"https://site" + n +
                    ".example.com/\"\nbundle_id = \"app.quillbay.web.site" + n + "\"\ntile = \"left-half\"\n";
        }
        text += "\n[hotkeys]\n";
        for (const std::string& chord : distinctChords(200)) {
            // The text's length serves as the app number: it grows with every line added, so no
            // two hotkeys name the same bundle.
            text += "\"" + chord + "\" = \"com.example.app" + std::to_string(text.size()) + "\"\n";
        }
        std::filesystem::create_directories(home + "/.config/quillbay");
        std::ofstream(home + "/.config/quillbay/config.toml") << text;
        qb::AppModel::Options options{home, false};
        options.controlSocket = false;
        model = std::make_unique<qb::AppModel>(ports, options);
        // Lets work queued during start-up finish here, outside the timed loops.
        desktop.runUntilIdle();
    }
    ~Setup() {
        // The model goes first, while the desktop, the ports and its home folder still exist.
        model.reset();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    std::string home;
    // Declared before ports, which is initialised from it; members are built in this order.
    qb::sim::SimDesktop desktop;
    qb::port::Ports ports = desktop.ports();
    std::unique_ptr<qb::AppModel> model;
};

void BM_OpenSettingsToFirstPaint(benchmark::State& state) {
    Setup setup;
    setup.model->setSettingsTab(qb::SettingsTab::apps);
    for (auto _ : state) {
        auto view = std::make_unique<qb::ui::SettingsView>(*setup.model);
        view->resize(720, 620);
        view->show();
        // grab() renders the widget before it returns, so the paint falls inside the timed part
        // without running the event loop.
        const QPixmap painted = view->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        // Tearing down the view and handling the events left over are not part of opening, so the
        // clock stops for them.
        state.PauseTiming();
        view.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSettingsToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_ChordReturnToConfigFile(benchmark::State& state) {
    Setup setup;
    setup.model->setSettingsTab(qb::SettingsTab::hotkeys);
    // Declared after setup, so the view is destroyed before the model it refers to.
    qb::ui::SettingsView view(*setup.model);
    view.resize(720, 620);
    view.show();
    QApplication::processEvents();
    // The cast is unchecked: it relies on the hotkeys tab having been selected before the view was
    // built.
    auto* page = static_cast<qb::ui::HotkeySettings*>(view.page());
    QLineEdit* field = page->general(qb::SettingsRules::GeneralChord::layout)->field();
    // Two chords in turn (l, y, l, ...) make each Return differ from the one before, so the same
    // value is never submitted twice running.
    const std::string chords[2] = {"ctrl+opt+l", "ctrl+opt+y"};
    int turn = 0;
    for (auto _ : state) {
        field->setText(QString::fromStdString(chords[turn++ % 2]));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers the key before returning, which is why the event can live on the
        // stack.
        QApplication::sendEvent(field, &press);
        benchmark::DoNotOptimize(setup.model->config().general.layoutHotkey);
    }
    // Looked at once, after the loop: a banner still showing marks the result as an error instead
    // of reporting its time.
    if (!setup.model->banner().empty()) state.SkipWithError(setup.model->banner().c_str());
}
BENCHMARK(BM_ChordReturnToConfigFile)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The same write without any window open: the controller's share of the keystroke.
void BM_ControllerWriteAlone(benchmark::State& state) {
    Setup setup;
    const std::string chords[2] = {"ctrl+opt+l", "ctrl+opt+y"};
    int turn = 0;
    for (auto _ : state) {
        // Starts from a copy of the current settings, so only the layout chord changes; the copy
        // is part of the measured time.
        qb::GeneralConfig general = setup.model->config().general;
        general.layoutHotkey = chords[turn++ % 2];
        setup.model->setGeneral(general);
    }
    if (!setup.model->banner().empty()) state.SkipWithError(setup.model->banner().c_str());
}
BENCHMARK(BM_ControllerWriteAlone)->Unit(benchmark::kMillisecond);

}  // namespace
