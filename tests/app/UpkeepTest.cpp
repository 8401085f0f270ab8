// Web-host upkeep, the autostart entry and the updater on the simulated desktop: host programs
// replaced at once or once a web app quits, bundles found by folder and by configuration, the
// login item's file, and the notify-only update checks with their banners.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "AppModelFixture.h"
#include "app/LoginItem.h"
#include "cli/ToolRun.h"
#include "core/update/UpdateStamp.h"

namespace qb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The same id is used in the bundle's Info.plist and for the running app, because that is how the
// upkeep tells that a bundle is in use.
constexpr const char* mailId = "app.quillbay.web.mail";

// A host program that is missing reads as an empty string, which equals neither "old host" nor
// "new host", so the comparisons below also prove that the file exists.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file and then sets its mode, whatever the umask is. The stream is closed at
// the end of its own statement, so the text is on the file before anything reads it.
void put(const std::string& path, const std::string& text, std::filesystem::perms perms = std::filesystem::perms(0644)) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    std::filesystem::permissions(path, perms);
}

// Lays out a small installation under the temporary home: the app's own bundle with the host
// program it ships, and web-app bundles holding copies of that program. The two host texts have
// the same length, eight bytes, so their size cannot tell an old copy from a new one.
class UpkeepTest : public AppModelFixture {
protected:
    std::string program() const { return home + "/Quillbay.app/Contents/MacOS/QuillbayMenu"; }
    std::string apps() const { return home + "/.local/share/quillbay/apps"; }
    std::string hostOf(const std::string& bundle) const { return bundle + "/Contents/MacOS/QuillbayWebHost"; }

    // The app ships "new host"; each bundle starts with "old host".
    void shipHost() { put(home + "/Quillbay.app/Contents/MacOS/QuillbayWebHost", "new host", std::filesystem::perms(0755)); }
    // Writes a bundle with the old host and returns its path. Without an identifier the Info.plist
    // carries only the name, so the bundle can be recognised only through the configuration.
    std::string bundle(const std::string& name, const std::optional<std::string>& identifier) {
        const std::string path = apps() + "/" + name + ".app";
        put(hostOf(path), "old host", std::filesystem::perms(0755));
        std::string plist = "<plist><dict><key>CFBundleName</key><string>" + name + "</string>";
        if (identifier) plist += "<key>CFBundleIdentifier</key><string>" + *identifier + "</string>";
        put(path + "/Contents/Info.plist", plist + "</dict></plist>");
        return path;
    }
    // The upkeep finds the shipped host from the program path, so the path has to be set before
    // the first refresh.
    AppModel& startUpkeep() {
        AppModel& app = start();
        app.setProgramPath(program());
        return app;
    }
    // Ends the app and then moves the clock by one poll interval. Quits are found by polling, so
    // without the second step the model would not notice.
    void quit(std::int32_t pid) {
        desktop.app(pid).terminated = true;
        desktop.advance(AppModel::hostQuitPollSeconds);
    }
};

TEST_F(UpkeepTest, StaleHostsAreReplacedAtOnceUnlessTheWebAppRuns) {
    shipHost();
    const std::string mail = bundle("Mail", mailId);
    const std::string chat = bundle("Chat", "app.quillbay.web.chat");
    // Mail runs from here on and Chat does not. That is the one difference between the two bundles
    // that matters to the refresh.
    desktop.addApp(301, mailId, "Mail");
    AppModel& app = startUpkeep();

    app.refreshStaleWebHosts();
    EXPECT_EQ(slurp(hostOf(chat)), "new host");
    EXPECT_EQ(slurp(hostOf(mail)), "old host");
    // What waits is kept as bundle id to bundle path: the id to recognise the quitting app, the
    // path to know which copy to replace.
    EXPECT_EQ(app.pendingHostRefreshes(), (std::map<std::string, std::string>{{mailId, mail}}));
    EXPECT_TRUE(app.watchingHostQuits());
    // Registered with the desktop under the controller's home.
    EXPECT_TRUE(std::filesystem::exists(home + "/.local/share/applications/app.quillbay.web.chat.desktop"));

    desktop.advance(5);  // other apps quitting, or nothing happening, change nothing
    // An app that has nothing to do with the waiting bundle quits. The watch has to compare ids
    // and not react to just any quit.
    desktop.app(sim::fixture::browserPid).terminated = true;
    desktop.advance(1);
    EXPECT_EQ(slurp(hostOf(mail)), "old host");

    quit(301);
    EXPECT_EQ(slurp(hostOf(mail)), "new host");
    // Once nothing waits, the polling stops as well.
    EXPECT_TRUE(app.pendingHostRefreshes().empty());
    EXPECT_FALSE(app.watchingHostQuits());
}

TEST_F(UpkeepTest, TheLastOfTwoRunningCopiesQuittingTriggersTheRefresh) {
    shipHost();
    const std::string mail = bundle("Mail", mailId);
    desktop.addApp(301, mailId, "Mail");
    desktop.addApp(302, mailId, "Mail");
    AppModel& app = startUpkeep();
    app.refreshStaleWebHosts();

    // One copy is gone, but another with the same id still uses the bundle. The refresh has to
    // wait for the last of them, so the model goes on watching.
    quit(301);
    EXPECT_EQ(slurp(hostOf(mail)), "old host");
    EXPECT_TRUE(app.watchingHostQuits());
    quit(302);
    EXPECT_EQ(slurp(hostOf(mail)), "new host");
    EXPECT_FALSE(app.watchingHostQuits());
}

TEST_F(UpkeepTest, CurrentHostsAndAMissingShippedHostChangeNothing) {
    const std::string mail = bundle("Mail", mailId);
    AppModel& app = startUpkeep();
    // shipHost was not called, so there is nothing to copy. The installed host stays as it is and
    // is not removed.
    app.refreshStaleWebHosts();  // this build ships no host program
    EXPECT_EQ(slurp(hostOf(mail)), "old host");

    // The shipped file is newer than the installed one but holds the same text. It still counts as
    // current, so the contents decide and not the file's date.
    put(home + "/Quillbay.app/Contents/MacOS/QuillbayWebHost", "old host", std::filesystem::perms(0755));
    // A running app with a stale host would be put on the waiting list. The empty list below
    // therefore shows that a current host is not queued, even while its app runs.
    desktop.addApp(301, mailId, "Mail");
    app.refreshStaleWebHosts();  // running, but current
    EXPECT_TRUE(app.pendingHostRefreshes().empty());
    EXPECT_FALSE(app.watchingHostQuits());
}

TEST_F(UpkeepTest, InstalledHostsComeFromTheFolderAndTheConfiguration) {
    bundle("Mail", mailId);                  // in the folder only
    bundle("Notes", std::nullopt);           // configured, no identifier in its Info.plist
    bundle("Stray", std::nullopt);           // neither: skipped
    std::filesystem::create_directories(apps() + "/Empty.app");  // no host program: skipped
    // Notes.app has no identifier of its own. The record leads to it by name, and the identifier
    // is then taken from the record.
    WebAppRecord notes;
    notes.slug = "notes";
    notes.spec.url = "https://notes.example";
    notes.spec.name = "Notes";
    notes.spec.bundleIdentifier = "app.quillbay.web.notes";
    // This record is well formed except for its name. It must produce no entry in the list, since
    // the upkeep writes into the paths it gets from there.
    WebAppRecord evil = notes;  // a hand-edited name that leaves the folder
    evil.slug = "evil";
    evil.spec.name = "..";
    evil.spec.bundleIdentifier = "app.quillbay.web.evil";
    config.apps = {notes, evil};
    AppModel& app = startUpkeep();
    // Mail gets its id from its Info.plist and Notes from the configuration. ElementsAre compares
    // the whole list in order, so Stray, Empty and evil would be noticed as extra entries.
    EXPECT_THAT(app.installedWebHosts(),
                ElementsAre(AppModel::InstalledWebHost{apps() + "/Mail.app", mailId},
                            AppModel::InstalledWebHost{apps() + "/Notes.app", "app.quillbay.web.notes"}));
}

TEST_F(UpkeepTest, MissingBundlesAreWrittenAgainAndAFailureStaysInTheBanner) {
    // Mail is configured without a bundle_id, and no bundle exists for it on disk.
    writeConfig("version = 1\n\n[apps.mail]\nname = \"Mail\"\nurl = \"https://mail.example.com/\"\n");
    AppModel& app = launch();
    app.reconcileMissingApps();
    // Checked without running the event loops: the work is done by the time the call returns.
    EXPECT_TRUE(std::filesystem::exists(apps() + "/Mail.app/Contents/Info.plist"));
    EXPECT_EQ(app.banner(), "");

    // The folder has to be removed before a plain file can take its name. Mail's bundle is then
    // missing again and cannot be made.
    std::filesystem::remove_all(home + "/.local/share/quillbay/apps");
    put(home + "/.local/share/quillbay/apps", "a file where the folder belongs");
    app.reconcileMissingApps();
    EXPECT_EQ(app.banner(), "Could not write " + apps() + "/Mail.app: not a directory.");
    EXPECT_FALSE(app.bannerIsSuccess());
}

// A web app whose id names another program's entry in a system data folder: the start-up
// upkeep writes no bundle or entry for it, says why (for the first such app, installed or
// not), and takes away the entry an earlier version wrote, which hid that program.
TEST_F(UpkeepTest, AnIdOfAnotherProgramInASystemDataFolderIsNeverHidden) {
    UserFolders folders(home);
    // Puts the system data folder inside the temporary home, so the result does not depend on the
    // programs installed on the machine that runs the test.
    folders.dataDirs = {home + "/system"};
    const std::string theirs = "[Desktop Entry]\nType=Application\nName=Kate\nExec=kate %U\n";
    const std::string kate = home + "/system/applications/org.kde.kate.desktop";
    const std::string kwrite = home + "/system/applications/org.kde.kwrite.desktop";
    put(kate, theirs);
    put(kwrite, theirs);
    // An entry in the user's data folder takes precedence over one of the same name in a system
    // folder, so this file hides Kate from the menus. Its X-Quillbay-Bundle line and the host in
    // its Exec line show that Quillbay wrote it, which is why it may be removed.
    const std::string shadow = home + "/.local/share/applications/org.kde.kate.desktop";
    put(shadow, "[Desktop Entry]\nType=Application\nName=Mail\nExec=\"" + hostOf(apps() + "/Mail.app") +
                    "\"\nStartupWMClass=org.kde.kate\nX-Quillbay-Bundle=org.kde.kate\n");
    shipHost();
    bundle("Mail", "org.kde.kate");  // installed, with the old host; Notes is missing
    // The two apps cover both ways in: Mail is installed and comes up in the host refresh, while
    // Notes has no bundle and comes up when missing ones are written. Both ids belong to programs
    // in the system folder.
    writeConfig("version = 1\n\n[apps.mail]\nname = \"Mail\"\nurl = \"https://mail.example.com/\"\n"
                "bundle_id = \"org.kde.kate\"\n\n[apps.notes]\nname = \"Notes\"\nurl = \"https://notes.example.com/\"\n"
                "bundle_id = \"org.kde.kwrite\"\n");
    AppModel::Options options{folders, false};
    options.controlSocket = false;
    // Bundles written again get their program from here. The host refresh uses the one beside the
    // program path set below; both are the same file.
    options.hostBinary = home + "/Quillbay.app/Contents/MacOS/QuillbayWebHost";
    model = std::make_unique<AppModel>(ports, options);
    desktop.runUntilIdle();
    model->setProgramPath(program());

    model->reconcileMissingApps();
    EXPECT_EQ(model->banner(), "Quillbay left " + kate + " alone: it is a desktop entry Quillbay did not write.");
    // Notes is not made at all, not even a bundle without an entry. The banner names the conflict
    // of Mail, the first of the two apps.
    EXPECT_FALSE(std::filesystem::exists(apps() + "/Notes.app"));
    model->refreshStaleWebHosts();
    // The conflict concerns the desktop entry alone, so the host in the installed bundle is still
    // brought up to date.
    EXPECT_EQ(slurp(hostOf(apps() + "/Mail.app")), "new host");
    // The folder itself stays; is_empty would throw if it were missing.
    EXPECT_TRUE(std::filesystem::is_empty(home + "/.local/share/applications"));  // the shadow gone, nothing new
    // Both system entries are compared to the byte, so neither was rewritten.
    EXPECT_EQ(slurp(kate), theirs);
    EXPECT_EQ(slurp(kwrite), theirs);
}

// With many web apps the start-up upkeep writes and reads its bundles on a worker, a few at a
// time: the main thread only weighs what the worker found, so a command that arrives meanwhile
// is answered at once, before any bundle was written, and in the end every bundle is made or
// given the new program.
TEST_F(UpkeepTest, TheStartUpUpkeepWorksOnAWorkerAndCommandsAnswerMeanwhile) {
    constexpr int count = 40;
    shipHost();
    std::string text = "version = 1\n";
    for (int i = 0; i < count; ++i) {
        const std::string name = "App" + std::to_string(i);
        text += "\n[apps.app" + std::to_string(i) + "]\nname = \"" + name + "\"\nurl = \"https://" + name +
                ".example.com/\"\n";
        // The twenty even numbers are installed with the old host and the twenty odd ones are
        // missing, so the run has to do both jobs: replace programs and write bundles.
        if (i % 2 == 0) bundle(name, "app.quillbay.web.app" + std::to_string(i));  // installed, old host
    }
    writeConfig(text);
    AppModel::Options options{UserFolders(home), false};
    options.controlSocket = false;
    options.hostBinary = home + "/Quillbay.app/Contents/MacOS/QuillbayWebHost";
    model = std::make_unique<AppModel>(ports, options);
    desktop.runUntilIdle();
    AppModel& app = *model;
    app.setProgramPath(program());
    // Starts the upkeep and returns while it is still running, which the next line makes sure of.
    // Otherwise the rest of the test would prove nothing.
    app.finishLaunch();
    ASSERT_TRUE(app.upkeepRunning());

    std::optional<RPCResponse> reply;
    // Both flags start with the opposite of the expected value, so they can pass only if the
    // callback really sets them.
    bool upkeepRanWhenAnswered = false;
    bool bundleMadeWhenAnswered = true;
    // The state is recorded inside the callback, at the moment of the answer. App1 has an odd
    // number, so its bundle is among the missing ones, and finding it here would mean that the
    // command had waited for bundles to be written.
    app.handleRPCAsync({"ping"}, [&](RPCResponse response) {
        reply = std::move(response);
        upkeepRanWhenAnswered = app.upkeepRunning();
        bundleMadeWhenAnswered = std::filesystem::exists(apps() + "/App1.app");
    });
    desktop.workers.runAll();
    // Runs the main loop one job at a time and stops at the reply, so that the rest of the upkeep
    // is still to be done. The loop also ends when no job is left, and then the missing reply
    // fails the test.
    while (!reply && desktop.mainLoop.runNext()) {
    }
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->message, "ok");
    EXPECT_TRUE(upkeepRanWhenAnswered);
    EXPECT_FALSE(bundleMadeWhenAnswered);

    // Lets the remaining upkeep finish. Only then can the flag be down and the bundles complete.
    desktop.runUntilIdle();
    EXPECT_FALSE(app.upkeepRunning());
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // Replaced and newly made bundles are checked alike: both have to end with the shipped
        // program.
        EXPECT_EQ(slurp(hostOf(apps() + "/App" + std::to_string(i) + ".app")), "new host");
    }
    EXPECT_EQ(app.banner(), "");
}

TEST_F(UpkeepTest, LoginItemFollowsTheSettingAsAnAutostartEntry) {
    config.general.launchAtLogin = true;
    AppModel& app = startUpkeep();
    // This path holds the characters that need care in an Exec line: spaces, double quotes and a
    // percent sign.
    app.setProgramPath("/opt/My \"Apps\"/100%/QuillbayMenu");
    app.syncLoginItem();
    const std::string entry = home + "/.config/autostart/app.quillbay.mac.desktop";
    // The path is put in quotes because of its spaces. A quote inside it is escaped twice, once
    // for the Exec quoting and once for the file's string values, so the file holds two
    // backslashes before it. A percent sign starts a field code in Exec, so 100% is written as
    // 100%%.
    EXPECT_EQ(slurp(entry),
              "[Desktop Entry]\nType=Application\nName=Quillbay\n"
              "Exec=env \"/opt/My \\\\\"Apps\\\\\"/100%%/QuillbayMenu\"\nIcon=app.quillbay.mac\n"
              "StartupWMClass=Quillbay\n");
    // The desktop's own checker takes it, the app's icon included.
    qb::test::ToolOptions options;
    const auto validated = qb::test::runTool("/usr/bin/desktop-file-validate", {entry}, options);
    EXPECT_EQ(validated.exitCode, 0) << validated.stdout << validated.stderr;
    // The checker can print hints and still exit with 0, so its output has to be empty too.
    EXPECT_EQ(validated.stdout + validated.stderr, "");
    // Asks with the plain path, not the escaped one, so the answer has to take the escaping into
    // account.
    EXPECT_TRUE(LoginItem::isEnabled(UserFolders(home), "/opt/My \"Apps\"/100%/QuillbayMenu"));

    // The app moved: the entry is rewritten for the new place.
    app.setProgramPath("/usr/lib/quillbay/QuillbayMenu");
    app.syncLoginItem();
    EXPECT_EQ(slurp(entry), LoginItem::entryText("/usr/lib/quillbay/QuillbayMenu"));
    // An entry of an earlier version, matching the windows' former class, is brought up to date.
    std::string earlier = LoginItem::entryText("/usr/lib/quillbay/QuillbayMenu");
    // 23 is the length of StartupWMClass=Quillbay, so exactly that text is exchanged. The program
    // path stays right, and the entry is out of date only in this one line.
    earlier.replace(earlier.find("StartupWMClass=Quillbay"), 23, "StartupWMClass=app.quillbay.mac");
    put(entry, earlier);
    app.syncLoginItem();
    // The setting is still on and the path is unchanged, yet the file is rewritten: the sync
    // cannot stop at finding an entry for the right program.
    EXPECT_EQ(slurp(entry), LoginItem::entryText("/usr/lib/quillbay/QuillbayMenu"));

    QuillbayConfig off = app.config();
    off.general.launchAtLogin = false;
    // Setting the configuration is not enough by itself in this test; the sync that follows
    // applies it and removes the file.
    app.setConfig(off);
    app.syncLoginItem();
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_EQ(app.banner(), "");
}

TEST_F(UpkeepTest, ARefusedLoginItemChangeShowsTheBannerAndIsTriedAgain) {
    config.general.launchAtLogin = true;
    // The entry's folder cannot be made while a file has its name, so the write fails.
    put(home + "/.config/autostart", "a file where the folder belongs");
    AppModel& app = startUpkeep();
    app.syncLoginItem();
    EXPECT_EQ(app.banner(), "Quillbay could not change launch at login.");
    EXPECT_FALSE(app.bannerIsSuccess());

    std::filesystem::remove(home + "/.config/autostart");
    // The old message is cleared by hand, so the empty banner at the end shows that the second
    // attempt raised none of its own.
    app.setBanner("");
    app.syncLoginItem();
    // The setting was not touched in between: the failure did not turn it off, and a plain second
    // sync was enough to write the entry.
    EXPECT_TRUE(LoginItem::isEnabled(UserFolders(home), program()));
    EXPECT_EQ(app.banner(), "");
}

class UpdaterTest : public AppModelFixture {
protected:
    static constexpr const char* feed = "https://updates.example/feed.json";
    // Has to stay above feedQuery, which is built from it: members are initialised in the order of
    // their declaration.
    const std::string version{QuillbayVersion::current};
    // The running version is added to the feed address as a query. The simulated fetcher is given
    // answers under this full address, so a request without the version would find none.
    const std::string feedQuery = "https://updates.example/feed.json?version=" + version;
    std::string stampFile() const { return home + "/.local/share/quillbay/update-check.json"; }
};

TEST_F(UpdaterTest, WithoutAFeedACheckSaysSoAndFetchesNothing) {
    AppModel& app = start();
    app.setUpdateFeed(std::nullopt);
    app.startUpdater();
    UpdateChecker* updater = app.prepareUpdater();
    ASSERT_TRUE(updater);
    // The updater counts as started even without a feed, so a check by the user still gets an
    // answer.
    EXPECT_TRUE(updater->started());
    updater->checkForUpdates();
    desktop.runUntilIdle();
    // Plain information, not a failure.
    EXPECT_EQ(app.banner(), "This build has no update feed.");
    EXPECT_TRUE(app.bannerIsSuccess());
    // The missing feed is noticed before any request is made.
    EXPECT_THAT(desktop.fetcher.requests(), IsEmpty());
}

TEST_F(UpdaterTest, ProbeModeMakesNoUpdater) {
    AppModel& app = start(true);
    // No updater exists in this mode, neither when asked for directly nor after a start, so
    // callers have to expect a null pointer.
    EXPECT_EQ(app.prepareUpdater(), nullptr);
    app.startUpdater();
    EXPECT_EQ(app.prepareUpdater(), nullptr);
}

TEST_F(UpdaterTest, TheUpdaterIsMadeOnceWithAutomaticChecksAsConfigured) {
    // Set before the model starts, so the updater takes it over when it is made.
    config.general.checkForUpdates = false;
    AppModel& app = start();
    UpdateChecker* updater = app.prepareUpdater();
    ASSERT_TRUE(updater);
    EXPECT_FALSE(updater->automaticallyChecks());
    EXPECT_FALSE(UpdateChecker::automaticallyDownloads());
    // A second call returns the same object, which is why the pointer can be used again after the
    // settings change below.
    EXPECT_EQ(app.prepareUpdater(), updater);

    // The General tab's switch reaches the running updater through setGeneral, both ways.
    GeneralConfig general = app.config().general;
    general.checkForUpdates = true;
    app.setGeneral(general);
    EXPECT_TRUE(updater->automaticallyChecks());
    // The switch has two effects, and both are checked: the running updater follows at once, and
    // the file keeps the choice for the next start.
    EXPECT_THAT(configText(), HasSubstr("check_for_updates = true\n"));
    general.checkForUpdates = false;
    app.setGeneral(general);
    EXPECT_FALSE(updater->automaticallyChecks());
    EXPECT_THAT(configText(), HasSubstr("check_for_updates = false\n"));
}

TEST_F(UpdaterTest, UserChecksReportEveryOutcome) {
    struct Case {
        std::string body;  // empty: the server cannot be reached
        std::string banner;
        bool success;
    };
    // A leading v in the version is accepted and shown as it came, and the download sentence
    // appears only when the feed gives an address. The running version itself is not newer, so it
    // is up to date. An empty version, text that is not JSON and no answer at all share one
    // message.
    const Case cases[] = {
        {R"({"version":"99.1.0","downloadURL":"https://example.com/q.tar"})",
         "Quillbay 99.1.0 is available. Download it from https://example.com/q.tar.", true},
        {R"({"version":"v99"})", "Quillbay v99 is available.", true},
        {R"({"version":")" + version + "\"}", "Quillbay " + version + " is up to date.", true},
        {R"({"version":""})", "Quillbay could not check for updates.", false},
        {"not json", "Quillbay could not check for updates.", false},
        {"", "Quillbay could not check for updates.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.banner);
        // Drops the answers and the recorded requests of the row before, so the request list
        // checked below belongs to this row alone.
        desktop.fetcher.reset();
        if (!c.body.empty()) desktop.fetcher.serve(feedQuery, c.body);
        AppModel& app = start();
        app.setUpdateFeed(std::string(feed));
        desktop.notices.clear();
        // The stamp file of the row before is still there with a recent attempt. A check asked for
        // by the user does not wait for the day to pass, so each row still fetches once.
        app.prepareUpdater()->checkForUpdates();
        // The call returns while the check is still under way; the banner is set when the loops
        // below have run.
        EXPECT_TRUE(app.prepareUpdater()->checking());
        desktop.runUntilIdle();
        EXPECT_EQ(app.banner(), c.banner);
        EXPECT_EQ(app.bannerIsSuccess(), c.success);
        // Answered at once where the user looks, whatever window is open.
        EXPECT_THAT(desktop.notices.posted(), ElementsAre(sim::SimNotices::Notice{"Check for Updates", c.banner}));
        EXPECT_THAT(desktop.fetcher.requests(), ElementsAre(feedQuery));
        // The stamp is saved after failures too. A failed attempt is therefore remembered like one
        // that succeeded.
        EXPECT_TRUE(UpdateDisk::load(stampFile()));
    }
}

TEST_F(UpdaterTest, AutomaticChecksRunDailyAndReportOnlyANewVersion) {
    desktop.fetcher.serve(feedQuery, R"({"version":")" + version + "\"}");
    AppModel& app = start();
    app.setUpdateFeed(std::string(feed));
    app.startUpdater();
    desktop.runUntilIdle();
    // There is no stamp yet, so the first check is due as soon as the updater starts.
    EXPECT_EQ(desktop.fetcher.requests().size(), 1U);
    EXPECT_EQ(app.banner(), "");  // up to date: nothing to say
    EXPECT_EQ(UpdateDisk::load(stampFile())->latestVersion, version);

    // A second start adds no check of its own, and the poll that follows finds an attempt made
    // less than a day ago. The count of requests stays at one after both.
    app.startUpdater();  // started once only
    desktop.advance(UpdateChecker::automaticPollSeconds);  // within the day: no check
    EXPECT_EQ(desktop.fetcher.requests().size(), 1U);

    // A day later (the stamp says so) a newer version is reported.
    UpdateStamp old = *UpdateDisk::load(stampFile());
    // Makes the attempt exactly 24 hours older in the file instead of moving the clock by a day.
    // The next poll finds it there, so the updater reads the stamp again and does not rely on what
    // it remembers.
    old.lastAttemptAt -= std::chrono::hours(24);
    UpdateDisk::save(old, stampFile());
    desktop.fetcher.serve(feedQuery, R"({"version":"99.2"})");
    desktop.advance(UpdateChecker::automaticPollSeconds);
    EXPECT_EQ(desktop.fetcher.requests().size(), 2U);
    // An automatic check speaks up here because the version is newer; the equal version above left
    // the banner empty.
    EXPECT_EQ(app.banner(), "Quillbay 99.2 is available.");
}

TEST_F(UpdaterTest, AutomaticChecksOffOrARecentAttemptFetchNothing) {
    // Writes an attempt made just now, before the model starts. Automatic checks are on, so the
    // stamp alone holds the first check back.
    UpdateDisk::save({std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()), {}, {}}, stampFile());
    AppModel& app = start();
    app.setUpdateFeed(std::string(feed));
    app.startUpdater();
    desktop.runUntilIdle();
    EXPECT_THAT(desktop.fetcher.requests(), IsEmpty());

    // Without the stamp a check would be due at the next poll, so from here on the switch alone
    // has to prevent it.
    std::filesystem::remove(stampFile());
    QuillbayConfig off = app.config();
    off.general.checkForUpdates = false;
    app.setConfig(off);
    // The updater already exists and is told directly, since this test changes the configuration
    // through setConfig and not through setGeneral.
    app.prepareUpdater()->setAutomaticallyChecks(false);
    // One full poll interval passes, the point at which a due check would be made.
    desktop.advance(UpdateChecker::automaticPollSeconds);
    EXPECT_THAT(desktop.fetcher.requests(), IsEmpty());
}

}  // namespace
}  // namespace qb::test
