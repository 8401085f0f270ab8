// The controller and config.toml: start-up with a missing, broken or valid file, the command
// bridge, outside edits (watched and unwatched), failed writes and the general settings.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "AppModelFixture.h"
#include "app/LoginItem.h"
#include "app/UIProbe.h"
#include "core/base/QuillbayError.h"
#include "core/config/ConfigFile.h"
#include "core/config/ConfigLockAttempt.h"
#include "core/config/ConfigWriteLock.h"
#include "ipc/IPCClient.h"
#include "ipc/SocketServer.h"

namespace qb::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr std::string_view unreadable = "config.toml could not be read. The last good copy is still in use.";

// Tests run the app held in `model` against the simulated `desktop`. writeConfig only puts text in
// place, so the app doesn't know of it yet, while editConfig also lets the app notice the change
// before the next check. A test that starts the app again resets `model` first, so the old app
// can't react to the files being prepared.
class ConfigSyncTest : public AppModelFixture {
protected:
    // Whether a chord is registered with the hot-key port.
    bool registered(std::string_view chordText) {
        // Pass only chords that parse and whose key has a code, because the result of code() is
        // dereferenced unchecked. The lookup goes by key code and modifier bits, so it tests what
        // was really registered and not how the chord was spelt.
        const HotkeyChord parsed = HotkeyParser::parse(chordText);
        return desktop.hotKeys
            .idFor(*MacKeyCodes::code(parsed.key), MacKeyCodes::carbonModifiers(parsed.modifiers))
            .has_value();
    }
    // Writes the short form, chord = "bundle", where the app itself writes { bundle = "..." }, so
    // a test can tell an outside line from one the app wrote. The [hotkeys] table comes last, so a
    // hotkey the app adds later lands at the very end of the text.
    std::string withHotkey(std::string_view chord, std::string_view bundle) {
        return std::string(ConfigFile::defaultText()) + "\n[hotkeys]\n\"" + std::string(chord) + "\" = \"" +
               std::string(bundle) + "\"\n";
    }
};

TEST_F(ConfigSyncTest, MissingFileIsCreatedFromTheDefaultText) {
    AppModel& app = launch();
    EXPECT_EQ(configText(), ConfigFile::defaultText());
    struct stat info {};
    ASSERT_EQ(::stat(configPath().c_str(), &info), 0);
    // The mask keeps only the permission bits, since st_mode also carries the file type.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(app.banner(), "");
    // Shows that the default settings are in force in the running app, not merely written to disk.
    EXPECT_TRUE(registered("ctrl+opt+cmd+space"));
}

TEST_F(ConfigSyncTest, BrokenFileIsNeverWrittenOverUntilRepaired) {
    // The first text leaves a table header open. The second has sound syntax, but its comment
    // holds bytes that never occur in UTF-8, so a check of the syntax alone would let it pass.
    const std::string cases[] = {"version = 1\n[general\n", std::string("version = 1\n# \xff\xfe\n")};
    for (const std::string& broken : cases) {
        SCOPED_TRACE(broken);
        // Ends the previous round's app before its file is replaced, so every round is a start-up
        // on broken text and not an outside edit.
        model.reset();
        writeConfig(broken);
        AppModel& app = launch();
        EXPECT_EQ(app.banner(), unreadable);
        // No good copy has been read since this start, so the "last good copy" is the built-in
        // default.
        EXPECT_EQ(app.config(), ConfigFile::makeDefault().decode());

        // Reading commands still answer from memory; writing ones fail and leave the file be.
        EXPECT_EQ(app.handleRPC({"hotkey", "list"}).exitCode, 0);
        const RPCResponse write = app.handleRPC({"hotkey", "set", "ctrl+opt+t", "com.example.terminal"});
        EXPECT_EQ(write.exitCode, 2);
        // A successful set answers with "chord → bundle", so the arrow must not appear in a
        // refusal.
        EXPECT_THAT(write.message, Not(HasSubstr("→")));
        // setGeneral returns nothing, so a refusal shows only in the banner and in the untouched
        // file. The lambda is called on the spot to change one field in a copy of the current
        // settings.
        app.setGeneral([&] {
            GeneralConfig general = app.config().general;
            general.tileGap = 8;
            return general;
        }());
        EXPECT_EQ(app.banner(), unreadable);
        EXPECT_EQ(configText(), broken);

        // The doctor reads the file itself and fails with its error, like the tool would.
        std::string fileError = "Could not read " + configPath() + ".";
        // The constructor throws for text it can't parse, and that message replaces the one set
        // above. If it accepts the text, the general "Could not read" message stays the expected
        // one.
        try {
            ConfigFile parsed(broken);
        } catch (const QuillbayError& error) {
            fileError = error.message;
        }
        const RPCResponse doctor = app.handleRPC({"doctor"});
        // The doctor reports a failed check with 8, while a command that could not write gives 2.
        EXPECT_EQ(doctor.exitCode, 8);
        EXPECT_THAT(doctor.message, StartsWith("[fail] config: " + fileError + "\n"));
    }

    // The editor's repair is adopted, the banner goes, and later writes go through.
    editConfig(withHotkey("ctrl+opt+e", "com.example.editor"));
    EXPECT_EQ(model->banner(), "");
    EXPECT_THAT(model->handleRPC({"doctor"}).message, StartsWith("[pass] config: config.toml parsed.\n"));
    EXPECT_TRUE(registered("ctrl+opt+e"));
    EXPECT_EQ(model->handleRPC({"hotkey", "set", "ctrl+opt+t", "com.example.terminal"}).exitCode, 0);
    // The outside line keeps its short form after the app's write, which shows that the app edits
    // the text in place and doesn't generate it anew from its settings.
    EXPECT_THAT(configText(), HasSubstr("\"ctrl+opt+e\" = \"com.example.editor\""));
    EXPECT_THAT(configText(), HasSubstr("\"ctrl+opt+t\" = { bundle = \"com.example.terminal\" }"));
}

// The repaired text decodes to the defaults already in force, so no setting changes. The banner
// must therefore depend on whether the file reads, not on whether the settings differ.
TEST_F(ConfigSyncTest, AFileRepairedToTheTextInForceClearsTheBannerToo) {
    writeConfig("version = 1\n[general\n");
    AppModel& app = launch();
    ASSERT_EQ(app.banner(), unreadable);
    editConfig(ConfigFile::makeDefault().text());
    EXPECT_EQ(app.banner(), "");
}

TEST_F(ConfigSyncTest, ABrokenFileAtStartIsNoFirstStartAndKeepsLaunchAtLogin) {
    // The text says onboarding is done and launch at login is on, but the open header on its last
    // line makes the whole file unreadable. The app then runs on defaults, where onboarding is not
    // complete, and must not act on them as if they were the user's choice.
    writeConfig("version = 1\n[general]\nonboarding_complete = true\nlaunch_at_login = true\n[oops\n");
    // This first start only supplies programPath(), which the login item is registered with. The
    // start under test is the second one, after the item exists.
    AppModel& probe = launch();
    LoginItem::setEnabled(true, UserFolders(home), probe.programPath());
    model.reset();
    AppModel& app = launch();
    app.finishLaunch();
    // Lets queued work run first, so a panel or a login item change that comes late would still be
    // caught.
    desktop.runUntilIdle();
    EXPECT_EQ(app.panel("onboarding"), std::nullopt);
    EXPECT_TRUE(LoginItem::isEnabled(UserFolders(home), app.programPath()));
}

TEST_F(ConfigSyncTest, NoSavedLayoutsGoesOnceALayoutIsSaved) {
    AppModel& app = launch();
    app.cycleLayouts();
    EXPECT_EQ(app.banner(), "No saved layouts.");
    // notes.txt is tiled on the main screen's left half.
    EXPECT_EQ(app.handleRPC({"layout", "save", "Work"}).exitCode, 0);
    // The save itself makes the message untrue, so the banner goes without another call to
    // cycleLayouts().
    EXPECT_EQ(app.banner(), "");
}

TEST_F(ConfigSyncTest, CommandBridgeAnswersAndWritesOnlyChangedText) {
    AppModel& app = launch();
    const std::string before = configText();

    struct Case {
        std::vector<std::string> vector;
        std::int64_t exitCode;
        // Left empty where the wording is not checked; the loop then compares only the exit code.
        std::string message;
    };
    // Each kind of refusal has its own exit code: 1 for an unknown flag, 5 for an unknown name, 7
    // for a missing confirmation. The chord to unset is not bound yet, so the confirmation is
    // asked for before the chord is looked up.
    const Case cases[] = {
        {{"ping"}, 0, "ok"},
        {{"hotkey", "unset", "ctrl+opt+t"}, 7, "Pass --yes to confirm."},
        {{"hotkey", "list", "--frobnicate"}, 1, ""},
        {{"layout", "apply", "Nope"}, 5, "No layout named Nope."},
    };
    for (const auto& c : cases) {
        const RPCResponse response = app.handleRPC(c.vector);
        EXPECT_EQ(response.exitCode, c.exitCode) << c.vector.front();
        if (!c.message.empty()) {
            EXPECT_EQ(response.message, c.message);
        }
        // A direct call carries no request id, so the reply has none. A request through the socket
        // gets its own id back, as the ping test below shows.
        EXPECT_EQ(response.id, "");
    }
    EXPECT_EQ(app.handleRPC({"hotkey", "list", "--frobnicate"}).payload, "{}");
    // Neither the refused commands nor ping may touch the file, not even to save the same settings
    // in another layout.
    EXPECT_EQ(configText(), before);

    const RPCResponse set = app.handleRPC({"hotkey", "set", "ctrl+opt+t", "com.example.terminal"});
    EXPECT_EQ(set.exitCode, 0);
    // The reply uses the display names, with opt shown as Alt, while the file keeps the spelling
    // ctrl+opt+t.
    EXPECT_EQ(set.message, "Ctrl+Alt+T → com.example.terminal");
    // Compared whole: the old text stays byte for byte, and only a blank line, the new table
    // header and one entry follow it.
    EXPECT_EQ(configText(), before + "\n[hotkeys]\n\"ctrl+opt+t\" = { bundle = \"com.example.terminal\" }\n");
    EXPECT_TRUE(registered("ctrl+opt+t"));
}

TEST_F(ConfigSyncTest, OutsideEditNotYetSeenIsKeptWhenTheAppWrites) {
    AppModel& app = launch();
    // An editor saved, but its notice has not arrived yet.
    writeConfig("# mine\n" + withHotkey("ctrl+opt+e", "com.example.editor"));
    // Memory knows nothing of ctrl+opt+e at this point. The command has to read the file again and
    // apply its change to that text, or it would wipe out the editor's save.
    EXPECT_EQ(app.handleRPC({"hotkey", "set", "ctrl+opt+t", "com.example.terminal"}).exitCode, 0);
    const std::string text = configText();
    // rfind with start 0 can match only at the very beginning, so this checks that the text starts
    // with the comment.
    EXPECT_EQ(text.rfind("# mine\n", 0), 0u);
    EXPECT_THAT(text, HasSubstr("\"ctrl+opt+e\" = \"com.example.editor\""));
    EXPECT_THAT(text, HasSubstr("\"ctrl+opt+t\" = { bundle = \"com.example.terminal\" }"));
    // The outside edit takes effect together with the command and doesn't wait for its notice.
    EXPECT_TRUE(registered("ctrl+opt+e"));
}

TEST_F(ConfigSyncTest, FailedWriteIsReportedAndMemoryStaysWhatIsOnDisk) {
    AppModel& app = launch();
    const QuillbayConfig before = app.config();
    // The folder becomes a plain file: nothing can be written below it, even as root.
    std::filesystem::remove_all(home + "/.config/quillbay");
    std::ofstream(home + "/.config/quillbay") << "x";
    const RPCResponse response = app.handleRPC({"hotkey", "set", "ctrl+opt+t", "com.example.terminal"});
    EXPECT_EQ(response.exitCode, 2);
    EXPECT_EQ(response.message, "Could not write " + configPath() + ".");
    // The new hotkey reaches memory and the hot-key port only once the file holds it. Were memory
    // changed first, the app would run on a setting that is lost at the next start.
    EXPECT_EQ(app.config(), before);
    EXPECT_FALSE(registered("ctrl+opt+t"));
}

// Called on the main thread outside an edit's turn, a write never waits for the lock.
TEST_F(ConfigSyncTest, AWriteOnTheMainThreadFailsAtOnceWhenTheToolHoldsTheLock) {
    AppModel& app = launch();
    const std::string before = configText();
    // This thread keeps the lock until the test ends, so a write that waited for it here could
    // only time out.
    const ConfigWriteLock held(configPath());  // the tool, mid-write
    const RPCResponse response = app.handleRPC({"hotkey", "set", "ctrl+opt+t", "com.example.terminal"});
    EXPECT_EQ(response.exitCode, 2);
    EXPECT_EQ(response.message, "Could not write " + configPath() + " because another program kept it locked.");
    EXPECT_EQ(configText(), before);
    EXPECT_EQ(app.handleRPC({"ping"}).exitCode, 0);  // reading needs no lock
}

// Another program holds config.toml's lock: the settings' edits and the windows' commands return
// at once and wait their turn off the main thread while commands answer, and land in the order
// they were made once it lets go; one whose holder keeps the lock is refused in the banner of
// its window and never lands.
TEST_F(ConfigSyncTest, EditsWaitForTheLockOffTheMainThread) {
    AppModel& app = launch();
    app.show("settings");
    desktop.runUntilIdle();
    const std::string before = configText();
    // Each call copies the settings in force at that moment and changes only the gap. While the
    // lock is held nothing lands, so gap(8) and gap(12) both start from the same settings.
    const auto gap = [&app](double value) {
        GeneralConfig general = app.config().general;
        general.tileGap = value;
        return general;
    };
    // Replies are kept where the test reads them after any step.
    auto replies = std::make_shared<std::vector<std::string>>();
    // The callback holds its own share of the list, so a reply that arrives late still has
    // somewhere to go.
    const auto ask = [&app, replies](std::vector<std::string> arguments) {
        app.handleRPCAsync(std::move(arguments), [replies](RPCResponse reply) { replies->push_back(reply.message); });
    };

    // tryNow returns an empty optional instead of waiting. Keeping the lock in an optional lets
    // the test release it at a chosen moment with reset().
    std::optional<ConfigWriteLock> held = ConfigLockAttempt::tryNow(configPath());
    ASSERT_TRUE(held);
    // The order matters: a gap of 8, a hotkey, then a gap of 12. If the edits landed out of turn,
    // the file could end with 8, or the hotkey could be lost under the second gap.
    app.setGeneral(gap(8));
    ask({"hotkey", "set", "ctrl+opt+t", "com.example.terminal"});
    app.setGeneral(gap(12));
    ask({"ping"});
    desktop.runUntilIdle();
    // Only ping has been answered. The hotkey command, asked earlier, is still waiting and must
    // not hold up commands that need no lock.
    EXPECT_EQ(*replies, std::vector<std::string>{"ok"});
    EXPECT_EQ(app.handleRPC({"hotkey", "list"}).exitCode, 0);
    EXPECT_EQ(configText(), before);

    held.reset();
    // All three waiting edits have to land within this short step after the release.
    desktop.advance(0.05);
    EXPECT_EQ(*replies, (std::vector<std::string>{"ok", "Ctrl+Alt+T → com.example.terminal"}));
    EXPECT_THAT(configText(), HasSubstr("tile_gap = 12"));
    EXPECT_EQ(app.config().general.tileGap, 12);
    EXPECT_TRUE(registered("ctrl+opt+t"));

    held = ConfigLockAttempt::tryNow(configPath());
    const std::string saved = configText();
    app.setGeneral(gap(16));
    // Goes 0.1 seconds past the longest wait for the lock, so the edit has been given up by now.
    // Taking the time from defaultWait keeps the test right if that limit changes.
    desktop.advance(std::chrono::duration<double>(ConfigWriteLock::defaultWait).count() + 0.1);
    EXPECT_EQ(app.banner(), "Could not write " + configPath() + " because another program kept it locked.");
    // The edit came from the settings, so its refusal has to be told in that window, which was
    // opened at the start of the test.
    EXPECT_TRUE(app.bannerShownIn("settings"));
    held.reset();
    // With the lock free again, ten more seconds show that the refused edit was dropped and is not
    // tried later.
    desktop.advance(10);
    EXPECT_EQ(configText(), saved);
    EXPECT_EQ(app.config().general.tileGap, 12);
}

TEST_F(ConfigSyncTest, WatchAdoptsEditsAfterReplacesAndIgnoresOwnSaves) {
    AppModel& app = launch();
    // An entry is the folder, a bar and the file name. Watching the name within its folder lets
    // the watch outlive the file, which is deleted and made again below.
    ASSERT_EQ(desktop.fileWatch.watched(), std::vector<std::string>{home + "/.config/quillbay|config.toml"});

    // Our own save comes back as a notice: same text, nothing happens.
    app.handleRPC({"hotkey", "set", "ctrl+opt+t", "com.example.terminal"});
    // Counted after the command, whose own changes must not be mixed up with those of the notice.
    const int changesBefore = changes;
    desktop.fileWatch.touch(home + "/.config/quillbay", "config.toml");
    desktop.runUntilIdle();
    EXPECT_EQ(changes, changesBefore);

    // A delete and a re-create with other text: adopted.
    std::filesystem::remove(configPath());
    // The new text lacks ctrl+opt+t, so that hotkey must go: the file replaces the settings in
    // force and is not merged into them.
    editConfig(withHotkey("ctrl+opt+e", "com.example.editor"));
    EXPECT_TRUE(registered("ctrl+opt+e"));
    EXPECT_FALSE(registered("ctrl+opt+t"));

    // A broken save shows the banner and keeps the last good state.
    editConfig("[general\n");
    EXPECT_EQ(app.banner(), unreadable);
    EXPECT_TRUE(registered("ctrl+opt+e"));
}

// The banner shows only inside our windows; a broken save is told where the user looks.
TEST_F(ConfigSyncTest, ABrokenSaveAndItsRepairAreToldInNotices) {
    using Notices = std::vector<sim::SimNotices::Notice>;
    const sim::SimNotices::Notice broken{"config.toml could not be read",
                                         "Config line 3: Unsupported value. The last good copy is still in use."};
    const sim::SimNotices::Notice reads{"config.toml reads again", "Quillbay uses config.toml as saved."};
    writeConfig(withHotkey("ctrl+opt+e", "com.example.editor"));
    AppModel& app = launch();
    // Drops whatever the start posted, so the lists below hold only what the edits cause.
    desktop.notices.clear();

    editConfig("version = 1\n[general]\ntile_gap = = 16\n");
    EXPECT_EQ(desktop.notices.posted(), Notices{broken});
    EXPECT_TRUE(registered("ctrl+opt+e"));
    // Still broken after another save, or a command that finds it so: nothing new to tell.
    editConfig("version = 1\n[general]\ntile_gap = = 17\n");
    // The command reads the file again and finds it broken, so it is refused with 2, yet it posts
    // no second notice. Only a change between readable and broken is told, not each failed
    // reading.
    EXPECT_EQ(app.handleRPC({"hotkey", "set", "ctrl+opt+t", "com.example.terminal"}).exitCode, 2);
    EXPECT_EQ(desktop.notices.posted(), Notices{broken});

    editConfig(withHotkey("ctrl+opt+y", "com.example.other"));
    EXPECT_EQ(desktop.notices.posted(), (Notices{broken, reads}));
    EXPECT_TRUE(registered("ctrl+opt+y"));

    // At start, too: the app runs on the default text until the file reads.
    model.reset();
    // Cleared after the old app is gone, so the list holds only what the new start posts.
    desktop.notices.clear();
    writeConfig("[general\n");
    launch();
    EXPECT_EQ(desktop.notices.posted(),
              (Notices{{"config.toml could not be read",
                        "Config line 1: A table header is missing ]. The last good copy is still in use."}}));
}

TEST_F(ConfigSyncTest, AnEditWithMistakesIsToldInANoticeAndDoctorNamesTheirLines) {
    using Notices = std::vector<sim::SimNotices::Notice>;
    // The start creates the default file, so the edit below is the first text that has mistakes.
    AppModel& app = launch();
    desktop.notices.clear();
    // A chord appended at the end of the file lands in the last table, a web app's.
    const std::string edited = std::string(ConfigFile::defaultText()) +
                               "\n[hotkeys]\n\"ctrl+opt+e\" = \"com.example.editor\"\n"
                               "\n[apps.mail]\nurl = \"https://mail.example.com\"\n"
                               "\"ctrl+opt+shift+q\" = { bundle = \"xterm\" }\n";
    const long line = std::count(edited.begin(), edited.end(), '\n');
    const std::string told = "Line " + std::to_string(line) +
                             ": The hotkey ctrl+opt+shift+q is in [apps.mail], where it is not read: hotkeys go "
                             "under [hotkeys].";
    // The text parses, so it is taken over and the misplaced hotkey is only warned of. This
    // differs from a broken file, which keeps the old settings in force.
    editConfig(edited);
    EXPECT_EQ(desktop.notices.posted(), (Notices{{"config.toml has mistakes", told}}));
    // Saved again with the same mistake: nothing new to tell.
    editConfig(edited + "# saved again\n");
    EXPECT_EQ(desktop.notices.posted().size(), 1u);

    // After the app's own edit above it, doctor still names the line the file has now.
    ASSERT_EQ(app.handleRPC({"hotkey", "set", "ctrl+opt+t", "com.example.terminal"}).exitCode, 0);
    const std::string text = configText();
    const std::string upTo = text.substr(0, text.find("\"ctrl+opt+shift+q\""));
    const long moved = std::count(upTo.begin(), upTo.end(), '\n') + 1;
    EXPECT_THAT(app.handleRPC({"doctor"}).message,
                HasSubstr("[warn] config: Line " + std::to_string(moved) + ": The hotkey ctrl+opt+shift+q"));
    // Guards the test itself: had the line not moved, a doctor that still gave the old number
    // would pass too.
    EXPECT_NE(moved, line);
}

TEST_F(ConfigSyncTest, ACommandDuringAnotherProgramsSaveInPlaceWaitsForTheWholeText) {
    const std::string mine = "# mine\n" + withHotkey("ctrl+opt+e", "com.example.editor");
    writeConfig(mine);
    AppModel& app = launch();
    // The editor has truncated the file and writes it while the app waits.
    writeConfig("");
    // Puts the editor's finished text between two of the app's readings. An empty file is a valid
    // config, as the next test shows, so without this pause the command would build on the empty
    // text and ctrl+opt+e would be lost.
    desktop.clock.onPause = [&] { writeConfig(mine); };
    const RPCResponse set = app.handleRPC({"hotkey", "set", "ctrl+opt+t", "com.example.terminal"});
    EXPECT_EQ(set.exitCode, 0) << set.message;
    // [hotkeys] is the last table in this text, so the app's entry comes right after the editor's
    // with no new header.
    EXPECT_EQ(configText(), mine + "\"ctrl+opt+t\" = { bundle = \"com.example.terminal\" }\n");
    // One pause of 0.05 seconds is enough, because the text no longer changes after it.
    EXPECT_EQ(desktop.clock.pauses(), std::vector<double>{0.05});
    EXPECT_TRUE(registered("ctrl+opt+e"));

    // A save that goes on for the whole second of waiting: the command fails, nothing changes.
    writeConfig("");
    bool empty = true;
    // `empty` flips at each pause: the first writes "[gen", the second "", and so on. Each reading
    // therefore differs from the one before, and the text never settles.
    desktop.clock.onPause = [&] { writeConfig((empty = !empty) ? "" : "[gen"); };
    const RPCResponse refused = app.handleRPC({"hotkey", "set", "ctrl+opt+y", "com.example.other"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.message, configPath() + " kept changing while Quillbay was reading it. Try again.");
    // A file that is still changing is not called unreadable. The command fails with its own
    // message and the banner stays empty.
    EXPECT_EQ(app.banner(), "");
    EXPECT_TRUE(registered("ctrl+opt+t"));
    EXPECT_FALSE(registered("ctrl+opt+y"));
    EXPECT_THAT(configText(), testing::AnyOf("", "[gen"));  // the other program's, never ours
}

TEST_F(ConfigSyncTest, TheLastGoodCopyStaysUntilASavedTextSettlesAndParses) {
    // What the editor leaves once the app has paused: none, the file stays as the save began.
    const struct {
        const char* name;
        // The text in the file when the app first notices the save.
        std::string saving;
        std::optional<std::string> written;
        // Whether the hotkey from the good file is still registered once the save has settled.
        bool keepsHotkey;
        std::string banner;
    } cases[] = {
        {"a broken text saved in place", "", "[general\n", true, std::string(unreadable)},
        {"a broken text written in two steps", "[gen", "[general\n", true, std::string(unreadable)},
        {"a file emptied on purpose", "", std::nullopt, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.reset();
        // Removes the previous round's callback, which could otherwise write during this round's
        // start.
        desktop.clock.onPause = nullptr;
        writeConfig(withHotkey("ctrl+opt+e", "com.example.editor"));
        AppModel& app = launch();
        ASSERT_TRUE(registered("ctrl+opt+e"));
        // `written` is a copy, since the case itself is const, and the lambda is mutable so that
        // it can empty it. Only the first pause writes; after that the file stays as it is and can
        // settle. With no text given, the file keeps what the save began with.
        desktop.clock.onPause = [&, written = c.written]() mutable {
            if (written) writeConfig(*written);
            written.reset();
        };
        editConfig(c.saving);
        // A file that is still empty after the pause counts as meant: it parses, its hotkeys go
        // and no banner shows. A broken text keeps the old hotkeys, whether it began as "" or as
        // "[gen".
        EXPECT_EQ(registered("ctrl+opt+e"), c.keepsHotkey);
        EXPECT_EQ(app.banner(), c.banner);
    }
}

TEST_F(ConfigSyncTest, LinkedConfigIsWatchedWhereItPoints) {
    // canonical() resolves links in the home path itself, because the watch is expected to name
    // the real folder of the target.
    const std::string dots = std::filesystem::canonical(home).string() + "/dots";
    std::filesystem::create_directories(dots);
    std::filesystem::create_directories(home + "/.config/quillbay");
    std::ofstream(dots + "/quillbay.toml") << ConfigFile::defaultText();
    std::filesystem::create_symlink(dots + "/quillbay.toml", configPath());
    AppModel& app = launch();
    // Both ends are watched: the link's own folder, where the link may be replaced, and the
    // target's folder, where the text is edited.
    EXPECT_EQ(desktop.fileWatch.watched(),
              (std::vector<std::string>{home + "/.config/quillbay|config.toml", dots + "|quillbay.toml"}));
    std::ofstream(dots + "/quillbay.toml", std::ios::app) << "\n[hotkeys]\n\"ctrl+opt+e\" = \"com.example.editor\"\n";
    // Only the target's folder gives notice here, so the app must connect that name with its
    // config.
    desktop.fileWatch.touch(dots, "quillbay.toml");
    desktop.runUntilIdle();
    EXPECT_TRUE(registered("ctrl+opt+e"));
    EXPECT_EQ(app.banner(), "");
}

TEST_F(ConfigSyncTest, ALinkToNothingIsUnreadableAsInTheToolAndNothingIsMadeWhereItPoints) {
    std::filesystem::create_directories(home + "/.config/quillbay");
    // A relative target is resolved from the link's own folder: two levels up from
    // .config/quillbay is the home folder, so the link points to dots/missing/config.toml in it.
    std::filesystem::create_symlink("../../dots/missing/config.toml", configPath());
    AppModel& app = launch();
    // A link to nothing is not the same as no file. No file is filled with the default text at
    // start, but here a dangling link is reported and left alone.
    EXPECT_EQ(app.banner(), unreadable);
    const RPCResponse set = app.handleRPC({"hotkey", "set", "ctrl+opt+t", "com.example.terminal"});
    EXPECT_EQ(set.exitCode, 2);
    EXPECT_EQ(set.message, "Could not read " + configPath() + ".");
    // The refused command must not put a plain file in the link's place either.
    EXPECT_EQ(std::filesystem::read_symlink(configPath()), "../../dots/missing/config.toml");
    EXPECT_FALSE(std::filesystem::exists(home + "/dots"));
}

TEST_F(ConfigSyncTest, GeneralSettingsAreValidatedBeforeAnythingIsStored) {
    AppModel& app = launch();
    const std::string before = configText();
    struct Case {
        // Puts one mistake into otherwise valid settings, so the banner can only be about that
        // field.
        std::function<void(GeneralConfig&)> change;
        std::string banner;
    };
    const Case refused[] = {
        {[](GeneralConfig& g) { g.leaderKey = "notakey"; },
         "Use a key name such as caps for the leader key, or leave it empty."},
        {[](GeneralConfig& g) {
             // The hotkey is switched off, yet its text is still checked, so a chord that can't be
             // read is never stored for later.
             g.agentHotkeyEnabled = false;
             g.agentHotkey = "ctrl+opt+";
         },
         "Could not read hotkey ctrl+opt+."},
        {[](GeneralConfig& g) { g.tileHotkeys["fill"] = "ctrl+banana+f"; }, "Could not read hotkey ctrl+banana+f."},
        {[](GeneralConfig& g) { g.newAppHotkey = "ctrl+opt+cmd+space"; }, "Ctrl+Alt+Super+Space is already used."},
    };
    for (const auto& c : refused) {
        // A fresh copy for each round, so that mistakes don't pile up. It also relies on the round
        // before having left memory unchanged.
        GeneralConfig general = app.config().general;
        c.change(general);
        app.setGeneral(general);
        EXPECT_EQ(app.banner(), c.banner);
        EXPECT_EQ(configText(), before);
    }

    GeneralConfig general = app.config().general;
    general.leaderKey = "caps";
    general.tileGap = 8;
    app.setGeneral(general);
    // A successful save also clears the refusal left by the last case.
    EXPECT_EQ(app.banner(), "");
    EXPECT_THAT(configText(), HasSubstr("leader_key = \"caps\""));
    EXPECT_THAT(configText(), HasSubstr("tile_gap = 8"));
    EXPECT_EQ(app.config().general.tileGap, 8);
}

TEST_F(ConfigSyncTest, ProbeModeNeverGrabsKeysWatchesOrWritesTheFile) {
    writeConfig(ConfigFile::defaultText());
    AppModel& app = launch(true);
    EXPECT_TRUE(desktop.hotKeys.registrations().empty());
    EXPECT_TRUE(desktop.fileWatch.watched().empty());
    // This call and the next change settings, but in probe mode the changes stay in memory, as the
    // comparison with the default text below shows.
    app.completeOnboarding();
    app.applyAgentSetup({"claude"}, "org.gnome.Terminal");
    EXPECT_TRUE(app.config().general.onboardingComplete);
    EXPECT_EQ(app.config().general.terminalBundleIdentifier, "org.gnome.Terminal");
    EXPECT_EQ(configText(), ConfigFile::defaultText());
    EXPECT_TRUE(desktop.hotKeys.registrations().empty());
}

TEST_F(ConfigSyncTest, AControlSocketThatCannotBeServedIsToldInANoticeAndTheLog) {
    // Another app already serves the path (the app of another display on the same home), or
    // something else is in the way.
    const std::string live = home + "/run/live/quillbay.sock";
    // A second server in this process plays the other app. It lives until the test ends and so
    // outlasts every app started in the loop.
    SocketServer other(live, [](const std::vector<std::string>&) { return RPCResponse{}; });
    other.start();
    const std::string folder = home + "/run/folder/quillbay.sock";
    // Makes a folder at the exact path where the socket should go.
    std::filesystem::create_directories(folder);
    // A socket address holds about a hundred bytes of path (108 on Linux), so a folder name of 120
    // characters is too long by itself.
    const std::string tooLong = home + "/" + std::string(120, 'x') + "/quillbay.sock";
    const std::string title(AppModel::noSocketTitle);
    // The last path is free and its reason is empty: the control case, in which the app must stay
    // silent.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {live, "Another Quillbay is already listening on " + live + "."},
        {folder, "Could not start the control socket: " + folder + " is a folder."},
        {tooLong, "The path " + tooLong + " is too long for a socket."},
        {home + "/run/free/quillbay.sock", ""},
    };
    for (const auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        // The old app ends before the notices and the log are cleared, so nothing it leaves behind
        // is counted for the next path.
        model.reset();
        desktop.notices.clear();
        desktop.log.clear();
        AppModel::Options options{UserFolders(home), false};
        options.socketPath = path;
        model = std::make_unique<AppModel>(ports, options);
        desktop.runUntilIdle();
        if (why.empty()) {
            EXPECT_TRUE(desktop.notices.posted().empty());
            EXPECT_TRUE(desktop.log.lines("Socket").empty());
            continue;
        }
        EXPECT_EQ(desktop.notices.posted(), (std::vector<sim::SimNotices::Notice>{{title, why}}));
        EXPECT_EQ(desktop.log.lines("Socket"), std::vector<std::string>{title + ". " + why});
    }
    // None of the apps that ended, in the loop or here, may remove a socket file that belongs to
    // another server.
    model.reset();
    // The other app's socket still answers.
    EXPECT_TRUE(std::filesystem::is_socket(live));
}

// ping asks only whether the app runs: the socket's own thread answers it, while a command
// waits for the main thread, which this test does not run meanwhile (`version` goes unanswered).
TEST_F(ConfigSyncTest, PingIsAnsweredWithoutTheMainThread) {
    const std::string path = home + "/run/quillbay/quillbay.sock";
    AppModel::Options options{UserFolders(home), false};
    options.socketPath = path;
    model = std::make_unique<AppModel>(ports, options);
    desktop.runUntilIdle();

    // This call blocks the test's thread, which is also the main thread, so the reply can only
    // come from the socket's own thread. Ten seconds is a generous limit that costs nothing when
    // the answer comes at once.
    const IPCReply pong = IPCClient::request(path, {"ping-1", {"ping"}}, 10);
    ASSERT_TRUE(pong.response);
    EXPECT_EQ(*pong.response, (RPCResponse{"ping-1", 0, "ok", "{\"pong\":true}"}));
    // This wait has to run out in full, so it is kept short.
    const IPCReply version = IPCClient::request(path, {"version-1", {"version"}}, 0.3);
    EXPECT_FALSE(version.response);
}

TEST_F(ConfigSyncTest, LaunchAsksForSetupOrRegrantAsTheGrantFileSays) {
    struct Case {
        bool onboarded;
        bool trusted;
        // The content of the grant file; nullopt means that there is no such file.
        std::optional<std::string> grant;
        bool regranting;
    };
    // Granting again is asked for only when onboarding is done, access is off and the file doesn't
    // name the current version. With the current version and a newline in the file, as in the last
    // case, the app doesn't ask.
    const Case cases[] = {
        {false, true, std::nullopt, false},
        {true, true, std::nullopt, false},
        {true, false, "other-build\n", true},
        {true, false, std::nullopt, true},
        {true, false, std::string(QuillbayVersion::current) + "\n", false},
    };
    for (const auto& c : cases) {
        model.reset();
        // Clears the whole home folder, or a grant file from an earlier round would decide this
        // one.
        std::filesystem::remove_all(home);
        std::string text(ConfigFile::defaultText());
        // 27 is the length of "onboarding_complete = false": 19 for the name, 3 for " = " and 5
        // for the value. If the default text no longer held this line, replace() would throw
        // instead of quietly testing the wrong setting.
        if (c.onboarded) text.replace(text.find("onboarding_complete = false"), 27, "onboarding_complete = true");
        writeConfig(text);
        if (c.grant) {
            std::filesystem::create_directories(home + "/.local/share/quillbay");
            std::ofstream(home + "/.local/share/quillbay/accessibility-grant.txt") << *c.grant;
        }
        desktop.model.accessibilityTrusted = c.trusted;
        AppModel& app = launch();
        app.finishLaunch();
        // Called twice on purpose: a second call must leave the outcome as it is.
        app.finishLaunch();
        EXPECT_TRUE(app.didFinishLaunch());
        EXPECT_EQ(app.accessibilityOn(), c.trusted);
        EXPECT_EQ(app.regrantingAccessibility(), c.regranting) << c.onboarded << c.trusted;
    }
}

TEST_F(ConfigSyncTest, CaptureLayoutKeepsTheFirstTiledWindowOfEachApp) {
    AppModel& app = launch();
    // notes.txt is the main screen's left half; todo.txt and the others are untiled.
    const Layout layout = app.captureLayout("Desk");
    EXPECT_EQ(layout.name, "Desk");
    ASSERT_EQ(layout.assignments.size(), 1u);
    EXPECT_EQ(layout.assignments[0].target, "com.example.editor");
    EXPECT_EQ(layout.assignments[0].tile, "left-half");

    // Moves the only tiled window to a frame that matches no tile, so there is nothing left to
    // capture.
    desktop.window(sim::fixture::notesWindow).frame = port::Rect{300, 300, 200, 200};
    try {
        app.captureLayout("Desk");
        // Reached only if captureLayout() didn't throw. FAIL() records the failure and returns
        // from the test, so it is not caught below.
        FAIL() << "expected a failure";
    } catch (const QuillbayError& error) {
        EXPECT_EQ(error.message, "No tiled windows to save.");
        EXPECT_EQ(error.exitCode, 8);
    }
}

TEST_F(ConfigSyncTest, PermissionChecksSayWhatHoldsOnX11) {
    using Status = DoctorCheck::Status;
    const struct {
        bool windowManager;
        bool keyEvents;
        std::string leaderKey;
        // Without key events the advice depends on the leader key. With none set, the arrange
        // layer falls back on chords; with caps set, the warning says that the key can't work.
        std::vector<DoctorCheck> checks;
    } cases[] = {
        {true, true, "", {{"accessibility", Status::pass, "Window access is on: a window manager runs."},
                          {"input-monitoring", Status::pass, "Key events are on; X11 needs no permission for them."}}},
        {false, false, "",
         {{"accessibility", Status::warn,
           "Window access is off: no EWMH window manager runs. Tiling waits until one does. Web apps and hotkeys "
           "still work."},
          {"input-monitoring", Status::warn, "Arrange layer uses Ctrl+Alt+Super chords until key events can be read (X Input 2)."}}},
        {true, false, "caps",
         {{"accessibility", Status::pass, "Window access is on: a window manager runs."},
          {"input-monitoring", Status::warn,
           "Leader keys need key events, which this session does not give (X Input 2)."}}},
    };
    for (const auto& c : cases) {
        desktop.model.accessibilityTrusted = c.windowManager;
        desktop.model.inputMonitoring = c.keyEvents;
        config.general.leaderKey = c.leaderKey;
        EXPECT_EQ(start().permissionChecks(), c.checks) << c.windowManager << c.keyEvents << c.leaderKey;
        // Ends this app so that the next start() takes up the changed desktop and settings.
        model.reset();
    }

    // A Wayland session fails the check, saying how to get an X11 one.
    desktop.model.accessibilityTrusted = true;
    // Window access is set to on just above, so this shows that a Wayland session fails the check
    // even then.
    desktop.model.waylandSession = true;
    EXPECT_EQ(start().permissionChecks().at(0),
              (DoctorCheck{"accessibility", DoctorCheck::Status::fail,
                           "Quillbay needs an X11 session, and this is a Wayland one: log out, pick an X11 session at "
                           "the login screen (such as \"GNOME on Xorg\" under the gear button), and log in again."}));
}

TEST(UIProbeTest, StepIsAStrictSignedDecimal) {
    // Accepts one optional sign and then digits only, so spaces and trailing letters are refused.
    // Twenty nines don't fit into 64 bits and give nothing rather than the nearest limit. The
    // smallest value must still work, although its digits without the sign are one more than the
    // largest positive value.
    const std::pair<std::string_view, std::optional<std::int64_t>> cases[] = {
        {"3", 3},   {"+3", 3},          {"-1", -1},   {"42", 42},  {"", std::nullopt},
        {"+", std::nullopt}, {"3a", std::nullopt}, {" 3", std::nullopt}, {"99999999999999999999", std::nullopt},
        {"-9223372036854775808", INT64_MIN},
    };
    for (const auto& [text, step] : cases) EXPECT_EQ(UIProbe::parseStep(text), step) << text;
}

}  // namespace
}  // namespace qb::test
