// Web apps on disk beside config.toml, through the built tool shipped with a stand-in web host:
// nothing is left half made when the record cannot be saved, a desktop entry another program
// wrote is never replaced, removed or hidden, and the entries written run from the desktop's
// launcher.
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>

#include "CliFixture.h"
#include "FullDisk.h"
#include "support/MachineDeadline.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

class WebAppFilesTest : public CliTest {
protected:
    void SetUp() override {
        // As shipped: the tool in the app's folder with the web host beside it, so new bundles
        // get their program and a desktop entry. The stand-in host notes that it ran.
        const std::string macos = path("Quillbay.app/Contents/MacOS");
        fs::create_directories(macos);
        tool_ = macos + "/quillbay-cli";
        fs::copy_file(QB_CLI_PROGRAM, tool_);
        writeFile(macos + "/QuillbayWebHost", "#!/bin/sh\ntouch \"$HOME/launched\"\n");
        fs::permissions(macos + "/QuillbayWebHost", fs::perms(0755));
    }

    // The system's data folders are the test's own: entries installed on this machine play no part.
    ToolOptions systemOptions() const {
        ToolOptions options = this->options();
        options.environment.push_back("XDG_DATA_DIRS=" + path("system"));
        return options;
    }
    ToolResult quillbay(const std::vector<std::string>& arguments) const { return runTool(tool_, arguments, systemOptions()); }

    std::string entry(const std::string& identifier) const {
        return home() + "/.local/share/applications/" + identifier + ".desktop";
    }
    std::string icon(const std::string& identifier) const {
        return home() + "/.local/share/quillbay/icons/" + identifier + ".png";
    }
    std::string bundle(const std::string& name) const { return QuillbayPaths::appsDirectory(UserFolders(home())) + "/" + name + ".app"; }

    std::string tool_;
};

TEST_F(WebAppFilesTest, AnAppWhoseRecordCannotBeSavedLeavesNoBundleEntryOrIcon) {
    std::string seeded = "# mine\nversion = 1\n";
    std::string program = tool_;
    std::vector<std::string> command{"app", "add", "https://mail.example.com", "--name", "Mail"};
    FullDisk disk;
    if (!disk.mount(QuillbayPaths::configDirectory(UserFolders(home())), {{"config.toml", seeded}, {".config.toml.lock", ""}})) {
        // No mount here: every file the tool writes is held to 16 KiB, and config.toml is
        // larger. Ignoring SIGXFSZ (inherited) turns the kill into a failing write.
        seeded += "# " + std::string(20'000, 'x') + "\n";
        writeFile(configPath(), seeded);
        ::signal(SIGXFSZ, SIG_IGN);
        command.insert(command.begin(), {"--fsize=16384", "--", tool_});
        program = "/usr/bin/prlimit";
    }
    EXPECT_EQ(runTool(program, command, options()), failed(2, "Could not write " + configPath() + ".\n"));
    ::signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(readFile(configPath()), seeded);
    EXPECT_FALSE(exists(bundle("Mail")));
    EXPECT_FALSE(exists(entry("app.quillbay.web.mail")));
    EXPECT_FALSE(exists(icon("app.quillbay.web.mail")));
    EXPECT_EQ(quillbay({"app", "list"}), ok("No web apps yet.\n"));
}

// A web app is made whole or not at all: with no room in the data folder for its program, or a
// name too long for a folder, app add says which file could not be written and why, and leaves
// no record, bundle, truncated program, entry or icon; the name stays free.
TEST_F(WebAppFilesTest, AnAppThatCannotBeWrittenWholeLeavesNothingBehind) {
    // A host program larger than the whole data folder's file system.
    writeFile(path("Quillbay.app/Contents/MacOS/QuillbayWebHost"), "#!/bin/sh\n# " + std::string(400'000, 'x') + "\n");
    const std::string longName(300, 'n');
    const auto nothingOf = [&](const std::string& name, const std::string& identifier) {
        EXPECT_EQ(quillbay({"app", "list"}), ok("No web apps yet.\n"));
        EXPECT_FALSE(exists(bundle(name)));
        EXPECT_FALSE(exists(entry(identifier)));
        EXPECT_FALSE(exists(icon(identifier)));
        // Nor a temporary file of a write that failed.
        std::error_code missing;
        for (const auto& file : fs::recursive_directory_iterator(home() + "/.local/share", missing)) {
            EXPECT_EQ(file.path().filename().string().find(".quillbay-"), std::string::npos) << file.path();
        }
    };
    {
        FullDisk disk;
        std::string reason = "no space left on device";
        std::string program = tool_;
        std::vector<std::string> command{"app", "add", "https://mail.example.com", "--name", "Mail"};
        if (!disk.mount(home() + "/.local/share", {}, "256k", false)) {
            // No mount here: every file the tool writes is held to 300,000 bytes.
            reason = "file too large";
            ::signal(SIGXFSZ, SIG_IGN);
            command.insert(command.begin(), {"--fsize=300000", "--", tool_});
            program = "/usr/bin/prlimit";
        }
        EXPECT_EQ(runTool(program, command, systemOptions()),
                  failed(8, "Could not write " + bundle("Mail") + ": " + reason + ".\n"));
        ::signal(SIGXFSZ, SIG_DFL);
        nothingOf("Mail", "app.quillbay.web.mail");
    }
    EXPECT_EQ(quillbay({"app", "add", "https://mail.example.com", "--name", "Mail"}).exitCode, 0);

    EXPECT_EQ(quillbay({"app", "add", "https://long.example.com", "--name", longName}),
              failed(8, "Could not write " + bundle(longName) + ": file name too long.\n"));
    EXPECT_EQ(quillbay({"app", "list"}), ok("Mail\thttps://mail.example.com\n"));
    EXPECT_FALSE(exists(entry("app.quillbay.web." + longName)));
}

TEST_F(WebAppFilesTest, ADesktopEntryQuillbayDidNotWriteIsNeverReplacedOrRemoved) {
    // A hand-made record whose app id names another program's desktop entry.
    const std::string theirs =
        "[Desktop Entry]\nType=Application\nName=Firefox ESR\nExec=/usr/lib/firefox-esr/firefox-esr %u\n"
        "StartupWMClass=firefox-esr\n";
    writeFile(entry("firefox-esr"), theirs);
    writeFile(configPath(), "version = 1\n\n[apps.web]\nurl = \"https://web.example.com/\"\nname = \"Web\"\n"
                            "bundle_id = \"firefox-esr\"\n");
    const std::string refusal = "Quillbay left " + entry("firefox-esr") + " alone: it is a desktop entry Quillbay did not write.";

    EXPECT_EQ(quillbay({"apply"}), failed(2, refusal + "\n"));
    EXPECT_EQ(readFile(entry("firefox-esr")), theirs);
    EXPECT_FALSE(exists(bundle("Web")));
    EXPECT_EQ(quillbay({"app", "remove", "Web", "--yes"}), failed(2, refusal + " Nothing was deleted.\n"));
    EXPECT_EQ(readFile(entry("firefox-esr")), theirs);
    EXPECT_EQ(quillbay({"app", "list"}), ok("Web\thttps://web.example.com/\n"));

    // Once the user's entry has moved away, the place is ours to write and to clear.
    fs::remove(entry("firefox-esr"));
    EXPECT_EQ(quillbay({"apply"}).exitCode, 0);
    EXPECT_NE(readFile(entry("firefox-esr")).find("\nX-Quillbay-Bundle=firefox-esr\n"), std::string::npos);
    EXPECT_EQ(quillbay({"app", "remove", "Web", "--yes"}), ok("Removed Web.\n"));
    EXPECT_FALSE(exists(entry("firefox-esr")));
}

// Another program's entry in a system data folder keeps its id: no entry of ours hides it, in
// apply and in app add alike.
TEST_F(WebAppFilesTest, AnIdOfAnotherProgramInASystemDataFolderIsNeverHidden) {
    const std::string theirs = "[Desktop Entry]\nType=Application\nName=Kate\nExec=kate %U\n";
    writeFile(path("system/applications/org.kde.kate.desktop"), theirs);
    writeFile(path("system/applications/app.quillbay.web.mail.desktop"), theirs);
    writeFile(configPath(), "version = 1\n\n[apps.web]\nurl = \"https://web.example.com/\"\nname = \"Web\"\n"
                            "bundle_id = \"org.kde.kate\"\n");
    const auto refusal = [&](const std::string& entry) {
        return "Quillbay left " + path("system/applications/" + entry) +
               " alone: it is a desktop entry Quillbay did not write.\n";
    };

    EXPECT_EQ(quillbay({"apply"}), failed(2, refusal("org.kde.kate.desktop")));
    EXPECT_EQ(quillbay({"app", "add", "https://mail.example.com", "--name", "Mail"}).stderr,
              refusal("app.quillbay.web.mail.desktop"));
    EXPECT_FALSE(exists(home() + "/.local/share/applications"));
    EXPECT_EQ(readFile(path("system/applications/org.kde.kate.desktop")), theirs);

    // The web app goes without touching the other program's entry.
    EXPECT_EQ(quillbay({"app", "remove", "Web", "--yes"}), ok("Removed Web.\n"));
    EXPECT_EQ(readFile(path("system/applications/org.kde.kate.desktop")), theirs);
}

// Regression: an apply refused for an id of another program's entry in a system data folder
// left the whole bundle behind, with its copy of the web host, and every later apply passed
// over it as present and said "Applied config.toml." with no entry written; a refused app add
// left the empty folders it had made. Now nothing of either stays, and apply keeps refusing
// while the id is another program's, also for a bundle an earlier version left.
TEST_F(WebAppFilesTest, ARefusedApplyOrAppAddLeavesNothingAndApplyRefusesAgain) {
    const std::string theirs = "[Desktop Entry]\nType=Application\nName=Firefox\nExec=firefox %u\n";
    writeFile(path("system/applications/firefox.desktop"), theirs);
    writeFile(path("system/applications/app.quillbay.web.mail.desktop"), theirs);
    const std::string config = "version = 1\n\n[apps.fx]\nurl = \"https://fx.example.com/\"\nname = \"Fx\"\n"
                               "bundle_id = \"firefox\"\n";
    writeFile(configPath(), config);
    const auto refusal = [&](const std::string& entry) {
        return failed(2, "Quillbay left " + path("system/applications/" + entry) +
                             " alone: it is a desktop entry Quillbay did not write.\n");
    };
    // Everything under the home, folders included, but config.toml's lock file, which writers
    // keep for the next.
    const auto tree = [&] {
        std::vector<std::string> paths;
        for (const auto& item : fs::recursive_directory_iterator(home())) {
            if (item.path().filename() != ".config.toml.lock") paths.push_back(item.path().string());
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    const std::vector<std::string> before = tree();

    EXPECT_EQ(quillbay({"apply"}), refusal("firefox.desktop"));
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(quillbay({"apply"}), refusal("firefox.desktop")) << "the second apply";
    EXPECT_EQ(quillbay({"app", "add", "https://mail.example.com", "--name", "Mail"}),
              refusal("app.quillbay.web.mail.desktop"));
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(readFile(configPath()), config);

    // A bundle an earlier version left for it does not make apply say it applied.
    fs::create_directories(bundle("Fx") + "/Contents/MacOS");
    EXPECT_EQ(quillbay({"apply"}), refusal("firefox.desktop"));
    EXPECT_FALSE(exists(home() + "/.local/share/applications"));
}

// GLib refuses an entry whose program path holds a "%" ("Unable to load application
// information"): entries start from a data folder or home with one, and from a bundle named
// with one, as desktops built on GLib start them.
TEST_F(WebAppFilesTest, EntriesStartFromAnyFolderEvenWithAPercentSign) {
    const struct {
        std::string variable, folder, name;
    } cases[] = {
        {"XDG_DATA_HOME", "d 5%", "Mail"},
        {"XDG_DATA_HOME", "d=5%", "Mail"},  // a "=" as well, which env would read as a setting
        {"HOME", "h 5%", "Mail"},
        {"", "", "Pct 100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable + "=" + c.folder + " " + c.name);
        ToolOptions options = systemOptions();
        std::string home = this->home(), dataHome = home + "/.local/share";
        if (c.variable == "HOME") {
            home = path(c.folder);
            dataHome = home + "/.local/share";
            std::erase_if(options.environment, [](const std::string& entry) { return entry.starts_with("HOME="); });
        } else if (!c.variable.empty()) {
            dataHome = path(c.folder);
        }
        if (!c.variable.empty()) options.environment.push_back(c.variable + "=" + path(c.folder));
        fs::create_directories(home);

        const ToolResult added = runTool(tool_, {"app", "add", "https://mail.example.com", "--name", c.name}, options);
        ASSERT_EQ(added.exitCode, 0) << added.stderr;
        const std::string id = c.name == "Mail" ? "app.quillbay.web.mail" : "app.quillbay.web.pct-100";
        const std::string entry = dataHome + "/applications/" + id + ".desktop";
        const std::string program = dataHome + "/quillbay/apps/" + c.name + ".app/Contents/MacOS/QuillbayWebHost";
        EXPECT_NE(readFile(entry).find("\nExec=env "), std::string::npos) << readFile(entry);
        EXPECT_FALSE(exists(dataHome + "/quillbay/launchers"));
        EXPECT_EQ(runTool("/usr/bin/desktop-file-validate", {entry}, options), ok(""));

        // GLib's launcher, as desktops built on it start the entry; the program runs with the
        // user's environment.
        const ToolResult launched = runTool("/usr/bin/gio", {"launch", entry}, options);
        EXPECT_EQ(launched.exitCode, 0) << launched.stderr;
        MachineDeadline deadline(std::chrono::seconds(20));
        while (!exists(home + "/launched") && !deadline.expired()) ::poll(nullptr, 0, 20);
        EXPECT_TRUE(exists(home + "/launched")) << program;

        EXPECT_EQ(runTool(tool_, {"app", "remove", c.name, "--yes"}, options), ok("Removed " + c.name + ".\n"));
        EXPECT_FALSE(exists(entry));
        fs::remove(home + "/launched");
    }
}

}  // namespace
}  // namespace qb::test
