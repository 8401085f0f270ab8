// Web apps on disk beside config.toml, through the built tool shipped with a stand-in web host:
// nothing is left half made when the record cannot be saved, a desktop entry another program
// wrote is never replaced or removed, and the entries written run from the desktop's launcher.
#include <poll.h>
#include <signal.h>

#include <chrono>

#include "CliFixture.h"
#include "FullDisk.h"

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

    ToolResult quillbay(const std::vector<std::string>& arguments) const { return runTool(tool_, arguments, options()); }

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
    EXPECT_TRUE(exists(bundle("Web") + "/Contents/MacOS/QuillbayWebHost"));
    EXPECT_EQ(quillbay({"app", "remove", "Web", "--yes"}), failed(2, refusal + " Nothing was deleted.\n"));
    EXPECT_EQ(readFile(entry("firefox-esr")), theirs);
    EXPECT_TRUE(exists(bundle("Web")));
    EXPECT_EQ(quillbay({"app", "list"}), ok("Web\thttps://web.example.com/\n"));

    // Once the user's entry has moved away, the place is ours to write and to clear.
    fs::remove(entry("firefox-esr"));
    fs::remove_all(bundle("Web"));
    EXPECT_EQ(quillbay({"apply"}).exitCode, 0);
    EXPECT_NE(readFile(entry("firefox-esr")).find("\nX-Quillbay-Bundle=firefox-esr\n"), std::string::npos);
    EXPECT_EQ(quillbay({"app", "remove", "Web", "--yes"}), ok("Removed Web.\n"));
    EXPECT_FALSE(exists(entry("firefox-esr")));
}

TEST_F(WebAppFilesTest, AnAppNamedWithAPercentSignLaunchesFromItsEntry) {
    ASSERT_EQ(quillbay({"app", "add", "https://pct.example.com", "--name", "Pct 100%"}).exitCode, 0);
    const std::string id = "app.quillbay.web.pct-100";
    const std::string launcher = home() + "/.local/share/quillbay/launchers/" + id;
    EXPECT_EQ(fs::read_symlink(launcher), bundle("Pct 100%") + "/Contents/MacOS/QuillbayWebHost");
    EXPECT_NE(readFile(entry(id)).find("\nExec=\"" + launcher + "\"\n"), std::string::npos) << readFile(entry(id));
    EXPECT_EQ(runTool("/usr/bin/desktop-file-validate", {entry(id)}, options()), ok(""));

    // GLib's launcher, as desktops built on it start the entry.
    const ToolResult launched = runTool("/usr/bin/gio", {"launch", entry(id)}, options());
    EXPECT_EQ(launched.exitCode, 0) << launched.stderr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!exists(path("launched")) && std::chrono::steady_clock::now() < deadline) ::poll(nullptr, 0, 20);
    EXPECT_TRUE(exists(path("launched")));

    EXPECT_EQ(quillbay({"app", "remove", "Pct 100%", "--yes"}), ok("Removed Pct 100%.\n"));
    EXPECT_FALSE(exists(launcher));
    EXPECT_FALSE(exists(entry(id)));
}

}  // namespace
}  // namespace qb::test
