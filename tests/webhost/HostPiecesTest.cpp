// The host's small pieces without a page: the config.toml watch by path (a replaced file, a
// file appearing later, a file linked into another folder), the names of downloads, a held key's
// repeats, the frame a press reached, where a web app keeps its data, one running host per web app (raised by a second
// start, asked to quit by "app remove"), and the desktop services behind the host ports
// (xdg-utils with fake programs, notifications against a fake server on a private session bus).
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QKeyEvent>

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <sstream>

#include "WebHostFixture.h"
#include "core/identity/StableIdentity.h"
#include "ipc/WebHostQuit.h"
#include "webhost/ConfigWatch.h"
#include "webhost/DesktopPorts.h"
#include "webhost/DownloadFile.h"
#include "webhost/FrameActions.h"
#include "webhost/KeyRepeats.h"
#include "webhost/OwnVariables.h"
#include "webhost/SingleInstance.h"

namespace qb::webhost::test {
namespace {

class HostPiecesTest : public WebHostTest {};

void replaceFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path.string() + ".tmp") << text;
    std::filesystem::rename(path.string() + ".tmp", path);
}

TEST_F(HostPiecesTest, ConfigWatchFollowsThePath) {
    const std::filesystem::path folder = home() + "/.config/quillbay";
    int changes = 0;
    ConfigWatch watch(QString::fromStdString(folder.string() + "/config.toml"), [&] { ++changes; });

    // Neither the folder nor the file exist yet.
    std::filesystem::create_directories(folder);
    replaceFile(folder / "config.toml", "a = 1\n");
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    for (int round = 2; round <= 3; ++round) {
        replaceFile(folder / "config.toml", "a = " + std::to_string(round) + "\n");
        ASSERT_TRUE(waitUntil([&] { return changes == round; })) << round;
    }
    // Other files in the folder are not the configuration.
    replaceFile(folder / "other.toml", "b = 1\n");
    std::ofstream(folder / "config.toml", std::ios::app) << "c = 1\n";  // then an edit in place
    ASSERT_TRUE(waitUntil([&] { return changes >= 4; }));
    EXPECT_EQ(changes, 4);
}

TEST_F(HostPiecesTest, ConfigWatchFollowsALinkIntoAnotherFolder) {
    const std::filesystem::path dotfiles = home() + "/dotfiles";
    const std::filesystem::path folder = home() + "/.config/quillbay";
    std::filesystem::create_directories(dotfiles);
    std::filesystem::create_directories(folder);
    replaceFile(dotfiles / "config.toml", "a = 1\n");
    std::filesystem::create_symlink(dotfiles / "config.toml", folder / "config.toml");
    int changes = 0;
    ConfigWatch watch(QString::fromStdString(folder.string() + "/config.toml"), [&] { ++changes; });

    replaceFile(dotfiles / "config.toml", "a = 22\n");
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    replaceFile(dotfiles / "config.toml", "a = 333\n");
    ASSERT_TRUE(waitUntil([&] { return changes == 2; }));
}

TEST(DownloadFileTest, NumberedNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"report.pdf", "report-2.pdf"}, {"notes", "notes-2"}, {"archive.tar.gz", "archive.tar-2.gz"},
        {".profile", ".profile-2"},     {"a.", "a-2."},
    };
    for (const auto& [name, numbered] : cases) EXPECT_EQ(DownloadFile::numberedName(name, 2), numbered) << name;
}

TEST(DownloadFileTest, ReservesExclusivelyAndCleansTheName) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qb-downloads-" + std::to_string(::getpid())) / "Downloads";
    EXPECT_EQ(DownloadFile::reserve(folder.string(), " a/b:c.txt \n"), folder.string() + "/a-b-c.txt");
    EXPECT_EQ(DownloadFile::reserve(folder.string(), "a/b:c.txt"), folder.string() + "/a-b-c-2.txt");
    EXPECT_EQ(DownloadFile::reserve(folder.string(), ".."), folder.string() + "/download");
    std::filesystem::create_symlink("/etc/passwd", folder / "download-2");  // a link is a taken name
    EXPECT_EQ(DownloadFile::reserve(folder.string(), ""), folder.string() + "/download-3");
    EXPECT_EQ(std::filesystem::file_size(folder / "a-b-c.txt"), 0u);
    EXPECT_EQ(DownloadFile::reserve("/proc/no-such-folder", "x"), std::nullopt);
    std::filesystem::remove_all(folder.parent_path());
}

// The X server repeats a held key as a release and a press with the same time, which Qt marks a
// repeat only now and then: such a press is a repeat whatever Qt says; a press of the key at
// another time, or of another key, is a new one.
TEST(KeyRepeatsTest, ARepeatIsAPressWithItsReleasesTime) {
    struct Key {
        QEvent::Type type;
        quint32 scanCode;
        quint64 time;
        bool markedRepeat;
        bool repeats;
    };
    const Key keys[] = {
        {QEvent::KeyPress, 38, 1000, false, false},   // pressed
        {QEvent::KeyRelease, 38, 1660, false, false}, // held: the server's release
        {QEvent::KeyRelease, 38, 1660, false, false}, // the same, passed on to the parent widget
        {QEvent::KeyPress, 38, 1660, false, true},    // and press, unmarked
        {QEvent::KeyRelease, 38, 1700, true, false},
        {QEvent::KeyPress, 38, 1700, true, true},     // marked
        {QEvent::KeyRelease, 38, 1740, false, false}, // let go
        {QEvent::KeyPress, 38, 1900, false, false},   // pressed again
        {QEvent::KeyRelease, 38, 2000, false, false},
        {QEvent::KeyPress, 39, 2000, false, false},   // another key at the same time
        {QEvent::KeyRelease, 0, 0, false, false},     // keys Qt made up carry no scan code or time
        {QEvent::KeyPress, 0, 0, false, false},
        {QEvent::KeyRelease, 0, 0, false, false},
        {QEvent::KeyPress, 0, 0, false, false},
    };
    KeyRepeats repeats;
    int row = 0;
    for (const Key& key : keys) {
        QKeyEvent event(key.type, Qt::Key_A, Qt::NoModifier, key.scanCode, 0, 0, "a", key.markedRepeat);
        event.setTimestamp(key.time);
        EXPECT_EQ(repeats.repeats(event), key.repeats) << "row " << row;
        ++row;
    }
}

// A frame's report takes a fresh press the host counted in the page's view (none for what the
// host did not count, such as a held key's repeat); each press saves one file, for a frame of its
// own origin only.
TEST(FrameActionsTest, EachPressSavesOneFileOfTheFrameItReached) {
    const std::string page = "http://app.test", ads = "http://ads.test:8080";
    enum Op { press, report, download };
    struct Step {
        Op op;
        int ms;
        std::string origin;  // reported, or downloading
        bool saves = false;
    };
    const Step steps[] = {
        {report, 0, page},  // a repeat: no press counted
        {download, 10, page, false},
        // Two presses, both reported after the second: two files, and none for the other site.
        {press, 1000, ""}, {press, 1200, ""}, {report, 1300, page}, {report, 1300, page},
        {download, 1400, ads, false}, {download, 1400, page, true}, {download, 1400, page, true},
        {download, 1400, page, false},
        // A press in the other site's frame is its own.
        {press, 2000, ""}, {report, 2000, ads}, {download, 2100, page, false}, {download, 2100, ads, true},
        // A report after a press's lifespan places nothing; a placed press, used after it, saves
        // nothing either.
        {press, 3000, ""}, {report, 8100, page}, {download, 8100, page, false},
        {press, 10000, ""}, {report, 10000, page}, {download, 15100, page, false},
        // A frame of an opaque origin uses its press up.
        {press, 20000, ""}, {report, 20000, ""}, {report, 20000, page}, {download, 20000, page, false},
    };
    FrameActions actions;
    const FrameActions::Clock::time_point start = FrameActions::Clock::now();
    for (const Step& step : steps) {
        const FrameActions::Clock::time_point at = start + std::chrono::milliseconds(step.ms);
        switch (step.op) {
            case press: actions.pressed(at); break;
            case report: actions.reported(step.origin, at); break;
            case download:
                EXPECT_EQ(actions.takeForDownload(step.origin, at), step.saves) << step.ms << " " << step.origin;
                break;
        }
    }
    // A window the page's press opened may save the file the page asks it for, once.
    actions.pressed(start + std::chrono::milliseconds(30000));
    actions.reported(page, start + std::chrono::milliseconds(30000));
    FrameActions window;
    window.inherit(actions.lastOrigin(), start + std::chrono::milliseconds(30000));
    EXPECT_FALSE(window.takeForDownload(ads, start + std::chrono::milliseconds(30100)));
    EXPECT_TRUE(window.takeForDownload(page, start + std::chrono::milliseconds(30100)));
    EXPECT_FALSE(window.takeForDownload(page, start + std::chrono::milliseconds(30100)));
}

TEST(HostIdentityTest, DataStoreFolders) {
    const std::string root = "/home/u/.local/share/quillbay/web-data/";
    const Uuid stored = *Uuid::parse("2ED6657D-E927-568B-95E1-2665A8AEA6A2");
    HostIdentity identity;
    identity.bundleIdentifier = "app.quillbay.web.alpha";
    identity.dataStoreID = stored;
    EXPECT_EQ(dataStoreFolder(identity.dataStore(), UserFolders("/home/u")), root + stored.text());
    // Without the key: the store the bundle writer derives from the bundle identifier, so each
    // web app keeps one of its own.
    identity.dataStoreID.reset();
    EXPECT_EQ(dataStoreFolder(identity.dataStore(), UserFolders("/home/u")),
              root + StableIdentity::dataStoreIdentifier("app.quillbay.web.alpha").text());
    HostIdentity beta = identity;
    beta.bundleIdentifier = "app.quillbay.web.beta";
    EXPECT_NE(dataStoreFolder(beta.dataStore(), UserFolders("/home/u")), dataStoreFolder(identity.dataStore(), UserFolders("/home/u")));
    identity.bundleIdentifier.clear();
    EXPECT_EQ(dataStoreFolder(identity.dataStore(), UserFolders("/home/u")), root + "default");
    // The stores live in the state folder of $XDG_DATA_HOME when that is set.
    UserFolders folders("/home/u");
    folders.dataHome = "/data";
    EXPECT_EQ(dataStoreFolder(stored, folders), "/data/quillbay/web-data/" + stored.text());
}

// A bundle whose Info.plist is gone is being removed; one whose Info.plist cannot be read is
// not, and keeps the defaults.
TEST_F(HostPiecesTest, ABundleWithoutItsInfoPlistIsRemoved) {
    struct Case {
        const char* plist;  // nullptr: none
        bool removed;
        std::string name, homeURL;
    };
    const Case cases[] = {
        {nullptr, true, "Mail", ""},
        {"not a property list", false, "Quillbay", ""},
        {"<plist><dict><key>CFBundleName</key><string>Post</string><key>QBURL</key>"
         "<string>https://mail.example.com</string></dict></plist>",
         false, "Post", "https://mail.example.com"},
    };
    for (const Case& c : cases) {
        const std::string bundle = home() + "/apps/Mail.app";
        std::filesystem::remove_all(bundle);
        std::filesystem::create_directories(bundle + "/Contents/MacOS");
        if (c.plist != nullptr) std::ofstream(bundle + "/Contents/Info.plist") << c.plist;
        const HostIdentity identity = HostIdentity::fromBundle(bundle);
        EXPECT_EQ(identity.removed, c.removed) << (c.plist ? c.plist : "none");
        EXPECT_EQ(identity.name, c.name);
        EXPECT_EQ(identity.homeURL, c.homeURL);
    }
}

// A second start finds the first by its socket and asks it to raise its window, whatever the
// length of the data folder's path: around the longest socket path the system takes, and past it.
TEST_F(HostPiecesTest, SecondStartReachesTheFirstAtEveryFolderLength) {
    for (const std::size_t socketPathLength : {105u, 106u, 107u, 108u, 140u}) {
        const std::string base = home() + "/" + std::to_string(socketPathLength) + "/";
        const std::size_t fill = socketPathLength - base.size() - std::string("/host.sock").size();
        const QString folder = QString::fromStdString(base + std::string(fill, 'd'));
        const QString runtimeDir = QString::fromStdString(home() + "/run");
        std::filesystem::create_directories(runtimeDir.toStdString());
        int raised = 0;
        SingleInstance first(folder, runtimeDir);
        ASSERT_TRUE(first.acquire([&] { ++raised; }, {})) << socketPathLength;
        SingleInstance second(folder, runtimeDir);
        ASSERT_FALSE(second.acquire({}, {})) << socketPathLength;
        EXPECT_TRUE(second.askRunningToRaise(2000)) << socketPathLength;
        EXPECT_TRUE(waitUntil([&] { return raised == 1; }, 5000)) << socketPathLength;
    }
}

// "app remove" reaches the running host the same way, at every folder length, and waits until it
// has let go of its lock; with no host running it does not wait at all.
TEST_F(HostPiecesTest, TheQuitRequestReachesTheRunningHostAtEveryFolderLength) {
    const std::string runtimeDir = home() + "/run";
    std::filesystem::create_directories(runtimeDir);
    for (const std::size_t socketPathLength : {105u, 106u, 107u, 140u}) {
        const std::string base = home() + "/q" + std::to_string(socketPathLength) + "/";
        const std::size_t fill = socketPathLength - base.size() - std::string("/host.sock").size();
        const std::string folder = base + std::string(fill, 'd');
        EXPECT_EQ(WebHostQuit::quit({folder, ""}, runtimeDir, std::chrono::milliseconds(0)), HostQuitOutcome::notRunning)
            << "nothing ran there";

        auto host = std::make_unique<SingleInstance>(QString::fromStdString(folder), QString::fromStdString(runtimeDir));
        bool asked = false;
        ASSERT_TRUE(host->acquire({}, [&] { asked = true; })) << socketPathLength;
        // The request is answered by this thread's event loop; the host ends when asked.
        std::future<HostQuitOutcome> ended = std::async(std::launch::async, [&] {
            return WebHostQuit::quit({folder, ""}, runtimeDir, std::chrono::seconds(20));
        });
        EXPECT_TRUE(waitUntil([&] { return asked; }, 10000)) << socketPathLength;
        EXPECT_EQ(ended.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "it waits for the end";
        host.reset();
        EXPECT_TRUE(waitUntil([&] { return ended.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
        EXPECT_EQ(ended.get(), HostQuitOutcome::quit) << socketPathLength;
        EXPECT_EQ(WebHostQuit::quit({folder, ""}, runtimeDir, std::chrono::milliseconds(0)), HostQuitOutcome::notRunning);
    }
}

// xdg-mime and xdg-open of the test's own: each lookup notes that it runs, then answers the
// line the test writes into a FIFO (exiting 2 for "fail"), so the test decides when it ends;
// xdg-open records its address.
class XdgUrlOpenerTest : public HostPiecesTest {
protected:
    void SetUp() override {
        HostPiecesTest::SetUp();
        if (IsSkipped()) return;
        bin_ = home() + "/bin";
        std::filesystem::create_directories(bin_);
        ASSERT_EQ(::mkfifo((bin_ + "/answers").c_str(), 0600), 0);
        // Opened for reading and writing, the FIFO keeps what the test writes until it is read.
        writeProgram("xdg-mime", "exec 3<> '" + bin_ + "/answers'\n"
                                 "printf '%s\\n' \"$3\" >> '" + bin_ + "/asked'\n"
                                 "read answer <&3\n"
                                 "[ \"$answer\" = fail ] && exit 2\n"
                                 "printf '%s\\n' \"$answer\"\n");
        writeProgram("xdg-open", "printf '%s\\n' \"$1\" >> '" + bin_ + "/opened'\n");
    }

    void writeProgram(const std::string& name, const std::string& body) {
        std::ofstream(bin_ + "/" + name) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(bin_ + "/" + name, std::filesystem::perms::owner_all);
    }

    // The `nth` lookup (from 1) answers `line` once it runs; false when it does not run.
    bool answer(int nth, const std::string& line) {
        const bool running = waitUntil([&] {
            const std::string asked = lines("asked");
            return std::count(asked.begin(), asked.end(), '\n') == nth;
        }, 10000);
        const int fd = ::open((bin_ + "/answers").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (!running || fd < 0) return false;
        const std::string text = line + "\n";
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return written;
    }

    std::string lines(const char* file) {
        std::ifstream in(bin_ + "/" + file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string opened() { return lines("opened"); }

    QString program(const char* name) const { return QString::fromStdString(bin_ + "/" + name); }

    std::string bin_;
    std::vector<std::string> failures_;
    std::function<void(const std::string&)> recordFailure_ = [this](const std::string& why) { failures_.push_back(why); };
};

TEST_F(XdgUrlOpenerTest, OffersWaitForTheDesktopOffTheMainThread) {
    XdgUrlOpener opener(program("xdg-mime"), program("xdg-open"));
    // The offer returns while the lookup still waits for its answer.
    opener.offer("mailto:a@example.com", recordFailure_);
    ASSERT_TRUE(answer(1, "mail.desktop"));
    ASSERT_TRUE(waitUntil([&] { return opened() == "mailto:a@example.com\n"; }));

    // One after the other; an address no program takes is not opened, and says why.
    opener.offer("qbtest:nobody", recordFailure_);
    opener.offer("mailto:b@example.com", recordFailure_);
    ASSERT_TRUE(answer(2, ""));
    ASSERT_TRUE(answer(3, "mail.desktop"));
    ASSERT_TRUE(waitUntil([&] { return opened() == "mailto:a@example.com\nmailto:b@example.com\n"; }));
    EXPECT_EQ(failures_, std::vector<std::string>{"Your desktop has no program set to open qbtest: links."});
    EXPECT_EQ(lines("asked"), "x-scheme-handler/mailto\nx-scheme-handler/qbtest\nx-scheme-handler/mailto\n");

    // A web link with no browser set names the kind of link too.
    opener.offer("https://elsewhere.example.com/", recordFailure_);
    ASSERT_TRUE(answer(4, ""));
    ASSERT_TRUE(waitUntil([&] { return failures_.size() == 2; }));
    EXPECT_EQ(failures_.back(), "Your desktop has no program set to open web links.");
}

TEST_F(XdgUrlOpenerTest, FailuresAreReported) {
    XdgUrlOpener failingLookup(program("xdg-mime"), program("xdg-open"));
    failingLookup.offer("mailto:c@example.com", recordFailure_);
    ASSERT_TRUE(answer(1, "fail"));
    ASSERT_TRUE(waitUntil([&] { return failures_.size() == 1; }));
    XdgUrlOpener noOpen(program("xdg-mime"), program("no-xdg-open"));
    noOpen.offer("mailto:e@example.com", recordFailure_);
    ASSERT_TRUE(answer(2, "mail.desktop"));
    ASSERT_TRUE(waitUntil([&] { return failures_.size() == 2; }));
    XdgUrlOpener noLookup(program("no-xdg-mime"), program("xdg-open"));
    noLookup.offer("mailto:d@example.com", recordFailure_);
    ASSERT_TRUE(waitUntil([&] { return failures_.size() == 3; }));
    EXPECT_EQ(failures_, (std::vector<std::string>{
                             "xdg-mime could not look up the program for mailto addresses (exit status 2).",
                             "no-xdg-open could not be started.",
                             "no-xdg-mime could not be started.",
                         }));
    EXPECT_EQ(opened(), "");
}

// xdg-open is watched, not waited for: while one still runs (as it does while a browser it
// started runs), later offers go ahead, and each that ends with an error says why, the one that
// ran on too when it ends so.
TEST_F(XdgUrlOpenerTest, AnOpenThatEndsWithAnErrorFailsWhileNothingWaitsForIt) {
    ASSERT_EQ(::mkfifo((bin_ + "/release").c_str(), 0600), 0);
    writeProgram("xdg-mime", "echo handler.desktop\n");
    writeProgram("xdg-open", "exec 3<> '" + bin_ + "/release'\n"
                             "printf '%s\\n' \"$1\" >> '" + bin_ + "/opened'\n"
                             "case \"$1\" in\n"
                             "  *held) read status <&3; exit \"$status\" ;;\n"
                             "  *signal) kill -KILL $$ ;;\n"
                             "  *) exit \"${1##*status=}\" ;;\n"
                             "esac\n");
    XdgUrlOpener opener(program("xdg-mime"), program("xdg-open"));
    const std::vector<std::string> addresses{"https://example.org/?status=0", "https://example.org/held",
                                             "https://example.org/?status=4", "mailto:a@example.org?status=3",
                                             "https://example.org/signal"};
    for (const std::string& address : addresses) opener.offer(address, recordFailure_);
    ASSERT_TRUE(waitUntil([&] { return failures_.size() == 3; }));
    EXPECT_THAT(failures_, ::testing::UnorderedElementsAre("xdg-open could not open it (exit status 4).",
                                                           "Your desktop has no program set to open mailto: links.",
                                                           "xdg-open could not open it (it was ended by signal 9)."));
    // Each xdg-open notes its address once it holds the FIFO; they run side by side.
    const auto openedLines = [&] {
        std::vector<std::string> listed;
        std::istringstream in(opened());
        for (std::string line; std::getline(in, line);) listed.push_back(line);
        return listed;
    };
    ASSERT_TRUE(waitUntil([&] { return openedLines().size() == addresses.size(); }));
    EXPECT_THAT(openedLines(), ::testing::UnorderedElementsAreArray(addresses));

    const int fd = ::open((bin_ + "/release").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "5\n", 2), 2);
    ::close(fd);
    ASSERT_TRUE(waitUntil([&] { return failures_.size() == 4; }));
    EXPECT_EQ(failures_.back(), "xdg-open could not open it (exit status 5).");
}

// The host names its windows through RESOURCE_NAME; what a link opens must not be named so.
TEST_F(XdgUrlOpenerTest, ProgramsStartedGetTheUsersEnvironment) {
    const char* before = std::getenv("RESOURCE_NAME");
    const std::optional<std::string> users = before ? std::optional<std::string>(before) : std::nullopt;
    OwnVariables::set("RESOURCE_NAME", "org.example.Web");
    writeProgram("xdg-mime", "printf '%s\\n' \"${RESOURCE_NAME-unset}\" >> '" + bin_ + "/asked'\necho mail.desktop\n");
    writeProgram("xdg-open", "printf '%s\\n' \"${RESOURCE_NAME-unset}\" >> '" + bin_ + "/opened'\n");
    {
        XdgUrlOpener opener(program("xdg-mime"), program("xdg-open"));
        opener.offer("mailto:a@example.com", recordFailure_);
        ASSERT_TRUE(waitUntil([&] { return !opened().empty(); }));
    }
    const std::string expected = users.value_or("unset") + "\n";
    EXPECT_EQ(lines("asked"), expected);
    EXPECT_EQ(opened(), expected);
    EXPECT_EQ(std::string(std::getenv("RESOURCE_NAME")), "org.example.Web");  // the host's own stays
    if (users) {
        ::setenv("RESOURCE_NAME", users->c_str(), 1);
    } else {
        ::unsetenv("RESOURCE_NAME");
    }
}

// org.freedesktop.Notifications of the test's own: answers GetCapabilities and records Notify.
class FakeNotificationServer : public QDBusVirtualObject {
public:
    explicit FakeNotificationServer(QStringList capabilities) : capabilities_(std::move(capabilities)) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == "GetCapabilities") {
            connection.send(message.createReply(QVariant(capabilities_)));
        } else if (message.member() == "Notify") {
            calls.push_back(message.arguments());
            connection.send(message.createReply(QVariant(1u)));
        } else {
            return false;
        }
        return true;
    }
    std::vector<QVariantList> calls;

private:
    QStringList capabilities_;
};

TEST_F(HostPiecesTest, NotificationTextGoesOutAsPlainText) {
    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(waitUntil([&] { return bus.canReadLine(); }, 10000)) << "dbus-daemon did not start";
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();

    const std::string title = "<b>Tom & Jerry</b>";
    const std::string body = "<a href=\"file:///etc/passwd\">x</a> <img src=\"file:///etc/hosts\">";
    const std::string escaped =
        "&lt;a href=&quot;file:///etc/passwd&quot;&gt;x&lt;/a&gt; &lt;img src=&quot;file:///etc/hosts&quot;&gt;";
    // A server that reads markup in the body gets it escaped; one that does not gets the text.
    const std::pair<QStringList, std::string> cases[] = {{{"body", "body-markup"}, escaped}, {{"body"}, body}};
    int round = 0;
    for (const auto& [capabilities, sentBody] : cases) {
        const QString name = QString("qb-fake-notifications-%1").arg(++round);
        QDBusConnection server = QDBusConnection::connectToBus(address, name);
        FakeNotificationServer fake(capabilities);
        ASSERT_TRUE(server.registerVirtualObject("/org/freedesktop/Notifications", &fake));
        ASSERT_TRUE(server.registerService("org.freedesktop.Notifications"));
        {
            FreedesktopNotifier notifier("Mail", "/icons/mail.png", address);
            notifier.notify(title, body);
            ASSERT_TRUE(waitUntil([&] { return !fake.calls.empty(); }, 10000)) << capabilities.join(' ').toStdString();
        }
        const QVariantList& call = fake.calls.front();
        ASSERT_EQ(call.size(), 8);
        EXPECT_EQ(call[0].toString().toStdString(), "Mail");
        EXPECT_EQ(call[2].toString().toStdString(), "/icons/mail.png");
        EXPECT_EQ(call[3].toString().toStdString(), title);  // the summary is plain text by the protocol
        EXPECT_EQ(call[4].toString().toStdString(), sentBody);
        server.unregisterService("org.freedesktop.Notifications");
        server.unregisterObject("/org/freedesktop/Notifications");
        QDBusConnection::disconnectFromBus(name);
    }
    bus.terminate();
    bus.waitForFinished(5000);
}

}  // namespace
}  // namespace qb::webhost::test
