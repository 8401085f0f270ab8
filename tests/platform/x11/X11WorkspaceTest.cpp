// Running applications from client windows: app ids by what their windows tell, activation
// and hiding, and launching from desktop entries and bundles.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "WmRequests.h"
#include "X11Fixture.h"
#include "core/appid/AppCatalogue.h"
#include "platform/x11/X11Workspace.h"

namespace qb::x11test {
namespace {

namespace fs = std::filesystem;

// Each test gets a workspace of its own, built on the fixture's connection and on a catalogue that
// is given just one temporary folder. Tests write desktop entries into that folder, open client
// windows, and compare what the workspace reports with both. Activation, hiding and launching take
// effect through other processes, so their results are polled for.
class X11WorkspaceTest : public X11Fixture {
protected:
    // When the base fixture skips or fails, this returns before touching the connection and leaves
    // `folder_` empty, which TearDown checks. The process id in the folder name keeps parallel
    // test runs apart.
    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        folder_ = fs::temp_directory_path() / ("qb-x11-apps-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "vendor");
        entries_ = std::make_unique<AppCatalogue>(std::vector<std::string>{folder_.string()});
        workspace_ = std::make_unique<x11::X11Workspace>(connection(), *entries_);
    }
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    void TearDown() override {
        X11Fixture::TearDown();
        std::error_code ignored;
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }
    // The temporary stream is closed at the end of the statement, so the entry is complete on disk
    // on return. It creates no folders: `vendor` works because SetUp made it. Entries are written
    // after the catalogue was constructed, so the catalogue has to find files that appear later.
    void writeEntry(const std::string& relative, const std::string& body) {
        std::ofstream(folder_ / relative) << body;
    }
    // Asks the workspace anew on each call, so it can be polled. No value means that the client's
    // process is not listed as a running application.
    std::optional<port::RunningApp> appOf(const Client& client) {
        for (const auto& app : workspace_->runningApplications()) {
            if (app.pid == client.pid()) return app;
        }
        return std::nullopt;
    }

    fs::path folder_;
    // Declared before `workspace_`, so it is destroyed after the workspace that was built from it.
    std::unique_ptr<AppCatalogue> entries_;
    std::unique_ptr<x11::X11Workspace> workspace_;
};

TEST_F(X11WorkspaceTest, AppIdsComeFromOurPropertyThenGtkThenDesktopEntriesThenTheClass) {
    // The subfolder becomes part of the id: vendor/org.example.Foo.desktop is expected as
    // "vendor-org.example.Foo". StartupWMClass ties the entry to the window of class FooApp opened
    // below.
    writeEntry("vendor/org.example.Foo.desktop",
               "[Desktop Entry]\nType=Application\nName=Foo Editor\nExec=foo %F\nStartupWMClass=FooApp\n");
    Client& web = openClient({"--bundle-id", "app.quillbay.web.mail", "--class", "app.quillbay.web.mail,app.quillbay.web.mail"});
    Client& gtk = openClient({"--gtk-app-id", "org.gnome.Calculator", "--class", "calc,Gnome-calculator"});
    Client& entry = openClient({"--class", "foo,FooApp"});
    Client& plain = openClient({"--class", "plain,Plain"});
    Client& own = openClient({"--bundle-id", "app.quillbay.mac"});

    EXPECT_EQ(appOf(web)->bundleIdentifier, "app.quillbay.web.mail");
    EXPECT_EQ(appOf(gtk)->bundleIdentifier, "org.gnome.Calculator");
    ASSERT_TRUE(appOf(entry));
    EXPECT_EQ(appOf(entry)->bundleIdentifier, "vendor-org.example.Foo");
    EXPECT_EQ(appOf(entry)->name, "Foo Editor");
    // Without an entry the app goes by the class its windows announce.
    EXPECT_EQ(appOf(plain)->bundleIdentifier, "Plain");
    EXPECT_EQ(appOf(plain)->name, "Plain");
    // The identity the rules were given: every part the window and its process tell.
    WindowIdentity gtkIdentity{"", "org.gnome.Calculator", "Gnome-calculator", "calc",
                               {fs::path(QB_X11_TEST_CLIENT).filename().string()}};
    // No bundle id was set, so the first part is empty. The class option "calc,Gnome-calculator"
    // gives the instance name first, while the identity holds the class before the instance.
    EXPECT_EQ(appOf(gtk)->identity, gtkIdentity);
    EXPECT_EQ(desktop().accessibility().identity(gtk.element()), gtkIdentity);
    // An identity is read from a window; an element for the whole application has none.
    EXPECT_EQ(desktop().accessibility().identity(x11::X11Elements::application(gtk.pid())), std::nullopt);
    // A program carrying this bundle id counts as our own and stays out of the list, and the
    // lookup by process id must agree.
    EXPECT_FALSE(appOf(own).has_value());
    EXPECT_EQ(workspace_->runningApplication(plain.pid()), appOf(plain));
    EXPECT_FALSE(workspace_->runningApplication(own.pid()).has_value());
}

// The panel is this program's only window, so marking it removes the whole program, both from the
// list and from the lookup by process id.
TEST_F(X11WorkspaceTest, AWindowMarkedAsOursIsNoLongerListed) {
    Client& panel = openClient({"--class", "QuillbayMenu,QuillbayMenu"});
    ASSERT_TRUE(appOf(panel));
    workspace_->markOwnWindow(panel.window);
    EXPECT_FALSE(appOf(panel).has_value());
    EXPECT_FALSE(workspace_->runningApplication(panel.pid()).has_value());
}

TEST_F(X11WorkspaceTest, ActivateHideAndFrontmost) {
    Client& first = openClient({"--class", "one,One"});
    Client& second = openClient({"--class", "two,Two"});
    ASSERT_TRUE(waitUntil([&] { return isActive(second); }));
    EXPECT_EQ(workspace_->frontmostApplication()->pid, second.pid());

    ASSERT_TRUE(workspace_->activate(first.pid()));
    ASSERT_TRUE(waitUntil([&] { return isActive(first); }));
    EXPECT_EQ(workspace_->frontmostApplication()->pid, first.pid());

    ASSERT_TRUE(workspace_->hide(first.pid()));
    ASSERT_TRUE(waitUntil([&] { return appOf(first) && appOf(first)->hidden; }));
    // Activating a hidden program must also bring it out of hiding, not just give it the focus.
    ASSERT_TRUE(workspace_->activate(first.pid()));
    EXPECT_TRUE(waitUntil([&] { return isActive(first) && !appOf(first)->hidden; }));

    // No client here has this process id, so there is no window to act on and both calls report
    // failure.
    EXPECT_FALSE(workspace_->activate(0x7FFFFFF0));
    EXPECT_FALSE(workspace_->hide(0x7FFFFFF0));
}

// Raising a program's back window and then activating the program, the way the engine
// raises a window: the manager is held still meanwhile, so the program's windows are still
// stacked as before the raise when it is activated. It must end on the raised window, each
// of ten times (the manager does not always act on the stale request that would undo it).
TEST_F(X11WorkspaceTest, ActivatingAProgramRightAfterARaiseKeepsTheRaisedWindow) {
    Client& twin = openClient({"--title", "Twin", "--geometry", "400x300+100+100", "--also", "400x300+600+100"});
    auto& access = desktop().accessibility();
    ASSERT_EQ(access.performAction(twin.element(), port::ax::raiseAction), port::AxError::success);
    // Fixes the starting order: `twin.window` is in front, so round 0 can raise `twin.second` from
    // behind, round 1 `twin.window`, and so on in turn.
    ASSERT_TRUE(waitUntil([&] { return isActive(twin) && x11::X11Windows::frontToBack(connection()).front() == twin.window; }));
    const pid_t manager = server().managerPid();
    // kill() with 0 or a negative number would signal a process group or every process it may
    // reach, so a real process id is required before the loop.
    ASSERT_GT(manager, 0);

    std::string misses;
    for (int round = 0; round < 10; ++round) {
        const xcb_window_t raised = round % 2 == 0 ? twin.second : twin.window;
        ASSERT_EQ(::kill(manager, SIGSTOP), 0);
        // Sends SIGCONT on an early return too; a manager left stopped would hang every later wait
        // on this server.
        std::shared_ptr<void> resume(nullptr, [manager](void*) { ::kill(manager, SIGCONT); });
        const port::AxElement element = x11::X11Elements::window(raised);
        access.setAttribute(element, port::ax::main, port::AxValue{true});
        access.performAction(element, port::ax::raiseAction);
        // The stopped manager has not restacked anything yet, so this call still sees the other
        // window in front of the raised one.
        ASSERT_TRUE(workspace_->activate(twin.pid()));
        // Must come before the barrier, which a stopped manager could not answer.
        resume.reset();

        ManagerBarrier barrier(connection());
        ASSERT_TRUE(waitUntil([&] { return barrier.answered(); }));
        // A miss is noted rather than asserted, so one run tells which of the ten rounds failed.
        if (!waitUntil([&] { return x11::X11Windows::activeWindow(connection()) == raised; }, 2000)) {
            misses += " " + std::to_string(round);
            // The next round starts from the window it expects in front.
            access.performAction(element, port::ax::raiseAction);
            ASSERT_TRUE(waitUntil([&] { return x11::X11Windows::activeWindow(connection()) == raised; }));
        }
    }
    EXPECT_EQ(misses, "") << "rounds that ended on the other window";
}

TEST_F(X11WorkspaceTest, ApplicationPathByIdentifierEscapedFileIdOrWindowClass) {
    writeEntry("org.example.Plain.desktop", "[Desktop Entry]\nType=Application\nName=P\nExec=p\n");
    // The file name writes the underscore as its hexadecimal code, _5F, so web_5Fmail stands for
    // web_mail. The path returned must be that of the real, escaped file.
    writeEntry("app.quillbay.web_5Fmail.desktop",
               "[Desktop Entry]\nType=Application\nName=Mail\nExec=m\nStartupWMClass=app.quillbay.web_mail\n");
    writeEntry("other.desktop", "[Desktop Entry]\nType=Application\nName=O\nExec=o\nStartupWMClass=Other.Class\n");
    // Has an Exec line but is not of type Application, so its id must give no path.
    writeEntry("link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=x\nExec=l\n");
    EXPECT_EQ(workspace_->urlForApplication("org.example.Plain"), (folder_ / "org.example.Plain.desktop").string());
    EXPECT_EQ(workspace_->urlForApplication("app.quillbay.web_mail"), (folder_ / "app.quillbay.web_5Fmail.desktop").string());
    EXPECT_EQ(workspace_->urlForApplication("Other.Class"), (folder_ / "other.desktop").string());
    EXPECT_EQ(workspace_->urlForApplication("link"), std::nullopt);
    EXPECT_EQ(workspace_->urlForApplication("missing.app"), std::nullopt);
    EXPECT_EQ(workspace_->urlForApplication(""), std::nullopt);
}

TEST_F(X11WorkspaceTest, OpensDesktopEntriesAndBundlesWithoutAShell) {
    // The quoted title holds shell syntax that must reach the program as plain text.
    writeEntry("launch.desktop", std::string("[Desktop Entry]\nType=Application\nName=Launch\nExec=") + QB_X11_TEST_CLIENT +
                                     " --title \"Launched; $(echo no) \\\\\\\\o/\" %U\n");
    // The executable's name comes from Info.plist and contains a space, so starting it also shows
    // that the path is not split into words.
    fs::path bundle = folder_ / "Thing.app";
    fs::create_directories(bundle / "Contents" / "MacOS");
    fs::copy_file(QB_X11_TEST_CLIENT, bundle / "Contents" / "MacOS" / "Thing Host");
    std::ofstream(bundle / "Contents" / "Info.plist")
        << "<plist><dict><key>CFBundleExecutable</key><string>Thing Host</string></dict></plist>";

    // Launched programs are not clients of the fixture, so their windows are found as those absent
    // from this earlier snapshot.
    auto before = x11::X11Windows::clients(connection());
    auto newWindows = [&] {
        std::vector<xcb_window_t> out;
        for (xcb_window_t w : x11::X11Windows::clients(connection())) {
            if (std::find(before.begin(), before.end(), w) == before.end()) out.push_back(w);
        }
        return out;
    };
    EXPECT_TRUE(workspace_->openApplication((folder_ / "launch.desktop").string(), true));
    ASSERT_TRUE(waitUntil([&] { return newWindows().size() == 1; }));
    auto launched = x11::X11Window::read(connection(), newWindows()[0]);
    ASSERT_TRUE(launched);
    // The C++ literal puts four backslashes in the file. The entry's string escapes halve them to
    // two, and the quoting rules of Exec leave one. The $(echo no) part must arrive unexpanded,
    // and %U adds nothing as no files are passed.
    EXPECT_EQ(launched->title, "Launched; $(echo no) \\o/");

    workspace_->openApplication(bundle.string(), true);
    // The first program is still open, so the bundle's window makes two.
    ASSERT_TRUE(waitUntil([&] { return newWindows().size() == 2; }));

    // The fixture does not own these processes, so the test asks the manager to close their
    // windows and waits until they are gone, before later tests use the server.
    for (xcb_window_t w : newWindows()) {
        x11::X11Windows::sendRootMessage(connection(), w, connection().atoms().closeWindow, XCB_CURRENT_TIME, 2);
    }
    EXPECT_TRUE(waitUntil([&] { return newWindows().empty(); }));
    EXPECT_FALSE(workspace_->openApplication((folder_ / "missing.desktop").string(), true));
    EXPECT_TRUE(log_.contains("Workspace: cannot open application at "));
}

}  // namespace
}  // namespace qb::x11test
