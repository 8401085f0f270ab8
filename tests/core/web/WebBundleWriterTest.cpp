// Bundles written, refreshed and removed in a temporary home folder, with their desktop
// registration checked by the desktop's own validator.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "core/base/QuillbayError.h"
#include "core/identity/StableIdentity.h"
#include "core/siteicon/ICNSWriter.h"
#include "core/web/DesktopRegistration.h"
#include "core/web/FallbackIcon.h"
#include "core/web/HostRefresh.h"
#include "core/web/WebAppSlug.h"
#include "core/web/WebBundleWriter.h"

extern char** environ;

namespace qb {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// comparing with expected content also reveals a missing file.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

Bytes readBytes(const fs::path& path) {
    const std::string text = readText(path);
    return Bytes(text.begin(), text.end());
}

// Makes the parent folders first, so a test can plant a file anywhere in an empty home. An
// existing file is replaced.
void writeText(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Paths are relative to the root, and folders end in "/", so a folder cannot pass for a file of
// the same name. The set removes the arbitrary order in which a folder is listed.
std::set<std::string> filesUnder(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        files.insert(fs::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : ""));
    }
    return files;
}

// A status of -1 means the tool did not start or did not exit normally; otherwise it is the tool's
// exit code.
struct Validation {
    int status = -1;
    std::string output;
};

// Runs desktop-file-validate on the file; its exit status and everything it printed.
Validation validate(const fs::path& file, const fs::path& scratch) {
    const std::string tool = "/usr/bin/desktop-file-validate";
    const std::string log = (scratch / "validate.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they were added. Standard output must point to the log before
    // standard error is copied from it, or the error messages would go elsewhere.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // argv wants a writable char pointer, so the path gets its own string, which also outlives the
    // spawn call.
    std::string path = file.string();
    char* argv[] = {const_cast<char*>(tool.c_str()), path.data(), nullptr};
    pid_t pid = 0;
    Validation result;
    // posix_spawn returns 0 on success. Otherwise there is no child to wait for and the result
    // keeps its -1 and empty output.
    if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        // Waiting comes before reading the log, since the tool may still be writing until it
        // exits.
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.output = readText(log);
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

// Gives each test a fresh scratch folder holding the home, the decoy and the host program. The
// apps folder is only named, not made, so the first install has to create the way to it.
class WebBundleWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qb-bundle-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        // SetUp runs after construction, so a subclass's homeName takes effect here; a call from
        // the base constructor would not reach it.
        home = scratch / homeName();
        fs::create_directories(home);
        // $HOME points elsewhere: registration must follow the home the caller passes.
        decoy = scratch / "decoy";
        fs::create_directories(decoy);
        // The value is copied before setenv, because the pointer from getenv may no longer hold
        // afterwards.
        if (const char* old = std::getenv("HOME")) savedHome = old;
        setenv("HOME", decoy.c_str(), 1);
        apps = home / ".local" / "share" / "quillbay" / "apps";
        host = scratch / "QuillbayWebHost";
        writeText(host, "host-v1");
        // Holds one PNG entry and one that is not a PNG. The desktop icon must be the PNG taken
        // out of it, while the bundle keeps the whole file.
        icon = ICNSWriter::file({{"ic07", {FallbackIcon::png().begin(), FallbackIcon::png().end()}},
                                 {"it32", Bytes(40, 7)}});
    }

    void TearDown() override {
        // Has to come before the scratch folder is deleted, as the decoy lies inside it.
        EXPECT_TRUE(fs::is_empty(decoy)) << "something was written under $HOME";
        // An absent HOME is restored as absent, not as an empty value.
        if (savedHome) {
            setenv("HOME", savedHome->c_str(), 1);
        } else {
            unsetenv("HOME");
        }
        std::error_code ignored;
        // Owner rights are added back first so that the deletion can get in. The error code keeps
        // cleanup from throwing.
        fs::permissions(scratch, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(scratch, ignored);
    }

    virtual std::string homeName() const { return "home"; }

    // The identifier and the data-store id follow from the slug alone. Two plans with one slug and
    // different names therefore describe the same web app under a new name.
    WebAppBundlePlan plan(const std::string& name, const std::string& slug) const {
        const std::string identifier = bundleIdentifier(slug);
        return WebAppBundlePlan(name, slug, "https://" + slug + ".example.com/", identifier,
                                StableIdentity::dataStoreIdentifier(identifier), apps.string());
    }

    // Uses the same path function as the registration code, so these helpers follow its naming.
    // The install test also spells the names out literally, which keeps that naming itself under
    // test.
    fs::path entryOf(const std::string& identifier) const {
        return DesktopRegistration::entryPath(UserFolders(home.string()), identifier);
    }
    fs::path iconOf(const std::string& identifier) const {
        return DesktopRegistration::iconPath(UserFolders(home.string()), identifier);
    }

    // The step fails with the configuration error `message` (a desktop entry in the way).
    static void expectRefused(const std::function<void()>& step, const std::string& message) {
        try {
            step();
            ADD_FAILURE() << message;
        } catch (const QuillbayError& error) {
            // Compares the whole error, not only its text, so the right message with another kind
            // of error fails.
            EXPECT_EQ(error, QuillbayError::config(message));
        }
    }

    // Whether anything of a desktop registration exists: the applications or the icons folder.
    bool registered() const {
        // Either folder is enough, so a registration that was only half made or half removed also
        // shows up.
        return fs::exists(home / ".local/share/applications") || fs::exists(home / ".local/share/quillbay/icons");
    }

    // The other four paths lie below scratch, so deleting scratch clears them together.
    fs::path scratch, home, decoy, apps, host;
    Bytes icon;
    // Empty when HOME was not set before the test.
    std::optional<std::string> savedHome;
};

TEST_F(WebBundleWriterTest, InstallWritesExactlyTheBundleFilesAndAValidDesktopEntry) {
    const WebAppBundlePlan mail = plan("Mail", "mail");
    WebBundleWriter::install(mail, host.string(), icon, UserFolders(home.string()));

    const fs::path bundle = apps / "Mail.app";
    // Comparing whole sets catches an unexpected extra file, such as a leftover temporary one, as
    // well as a missing one.
    EXPECT_EQ(filesUnder(bundle),
              (std::set<std::string>{"Contents/", "Contents/Info.plist", "Contents/MacOS/",
                                     "Contents/MacOS/QuillbayWebHost", "Contents/Resources/",
                                     "Contents/Resources/AppIcon.icns", "Contents/Resources/stub.json"}));
    EXPECT_EQ(readText(bundle / "Contents/Info.plist"), mail.infoPlist());
    EXPECT_EQ(readText(bundle / "Contents/Resources/stub.json"), mail.stubJSON());
    EXPECT_EQ(readBytes(bundle / "Contents/Resources/AppIcon.icns"), icon);
    EXPECT_EQ(readText(bundle / "Contents/MacOS/QuillbayWebHost"), "host-v1");
    // The source program was written as an ordinary file without execute rights, so 0755 must be
    // set by the install and cannot come from copying the mode.
    EXPECT_EQ(fs::status(bundle / "Contents/MacOS/QuillbayWebHost").permissions() & fs::perms::all, fs::perms(0755));

    // Registration lives outside the bundle: one entry, one icon.
    EXPECT_EQ(filesUnder(home / ".local/share/applications"), (std::set<std::string>{"app.quillbay.web.mail.desktop"}));
    EXPECT_EQ(filesUnder(home / ".local/share/quillbay/icons"), (std::set<std::string>{"app.quillbay.web.mail.png"}));
    EXPECT_EQ(readText(entryOf("app.quillbay.web.mail")),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Mail\n"
              "Exec=\"" + (bundle / "Contents/MacOS/QuillbayWebHost").string() + "\"\n"
              "Icon=" + iconOf("app.quillbay.web.mail").string() + "\n"
              "StartupWMClass=app.quillbay.web.mail\n"
              "Categories=Network;\n"  // among the network programs, not "Other"
              "X-Quillbay-Bundle=app.quillbay.web.mail\n");
    // The icon beside the entry is the PNG picked out of the icon file, not a copy of that file.
    EXPECT_EQ(readBytes(iconOf("app.quillbay.web.mail")), Bytes(FallbackIcon::png().begin(), FallbackIcon::png().end()));

    const Validation result = validate(entryOf("app.quillbay.web.mail"), scratch);
    EXPECT_EQ(result.status, 0) << result.output;
    // A zero status may still come with warnings, so the output must be empty too.
    EXPECT_EQ(result.output, "");
}

TEST_F(WebBundleWriterTest, InstallWithoutHostProgramWritesNoExecutableAndNoEntry) {
    // No program given and a path that leads nowhere must have the same outcome. The second round
    // installs over the first one's bundle.
    for (const std::optional<std::string>& missing : {std::optional<std::string>{}, std::optional{(scratch / "none").string()}}) {
        WebBundleWriter::install(plan("Mail", "mail"), missing, icon, UserFolders(home.string()));
        EXPECT_EQ(filesUnder(apps / "Mail.app"),
                  (std::set<std::string>{"Contents/", "Contents/Info.plist", "Contents/MacOS/", "Contents/Resources/",
                                         "Contents/Resources/AppIcon.icns", "Contents/Resources/stub.json"}));
        // An entry without a program would start nothing, so neither the entry nor its icon is
        // written.
        EXPECT_FALSE(registered());
    }
}

TEST_F(WebBundleWriterTest, AnEmptyHomeRegistersNothing) {
    // The bundle's place comes from the plan, not from the home passed here. With an empty home
    // the bundle is complete and only the registration is left out.
    WebBundleWriter::install(plan("Mail", "mail"), host.string(), icon, UserFolders(""));
    EXPECT_TRUE(fs::exists(apps / "Mail.app/Contents/MacOS/QuillbayWebHost"));
    EXPECT_FALSE(registered());

    WebBundleWriter::install(plan("Mail", "mail"), host.string(), icon, UserFolders(home.string()));
    WebBundleWriter::remove((apps / "Mail.app").string(), "app.quillbay.web.mail", UserFolders(""));
    EXPECT_FALSE(fs::exists(apps / "Mail.app"));
    // Without a home the registration cannot be located, so the bundle goes and its entry stays.
    EXPECT_TRUE(fs::exists(entryOf("app.quillbay.web.mail")));
}

TEST_F(WebBundleWriterTest, InstallingAgainReplacesEveryFile) {
    WebBundleWriter::install(plan("Mail", "mail"), host.string(), icon, UserFolders(home.string()));
    writeText(host, "host-v2");
    const WebAppBundlePlan renamed = plan("Mail", "mail");
    WebBundleWriter::install(renamed, host.string(), FallbackIcon::icns(), UserFolders(home.string()));
    const fs::path bundle = apps / "Mail.app";
    EXPECT_EQ(readText(bundle / "Contents/MacOS/QuillbayWebHost"), "host-v2");
    EXPECT_EQ(readBytes(bundle / "Contents/Resources/AppIcon.icns"), FallbackIcon::icns());
    // Equal digests of source and copy are what lets the refresh rule call the bundle current.
    EXPECT_EQ(WebBundleWriter::digest(webHostExecutable(bundle.string())), WebBundleWriter::digest(host.string()));
}

TEST_F(WebBundleWriterTest, WriteFailuresThrowTheSystemReason) {
    // A file where the apps folder should be; works even when the tests run as root.
    writeText(apps, "in the way");
    try {
        WebBundleWriter::install(plan("Mail", "mail"), host.string(), icon, UserFolders(home.string()));
        ADD_FAILURE();
    } catch (const QuillbayError& error) {
        // The message names the bundle that could not be written, not the file in the way, and
        // ends with the system's reason in lower case.
        EXPECT_EQ(error, QuillbayError::failed("Could not write " + (apps / "Mail.app").string() + ": not a directory."));
    }
}

TEST_F(WebBundleWriterTest, RemoveDeletesTheBundleAndItsRegistration) {
    WebBundleWriter::install(plan("Mail", "mail"), host.string(), icon, UserFolders(home.string()));
    // The second app serves as a control: removing Mail must leave Chat's bundle and entry in
    // place.
    WebBundleWriter::install(plan("Chat", "chat"), host.string(), icon, UserFolders(home.string()));
    WebBundleWriter::remove((apps / "Mail.app").string(), "app.quillbay.web.mail", UserFolders(home.string()));
    EXPECT_FALSE(fs::exists(apps / "Mail.app"));
    EXPECT_FALSE(fs::exists(entryOf("app.quillbay.web.mail")));
    EXPECT_FALSE(fs::exists(iconOf("app.quillbay.web.mail")));
    EXPECT_TRUE(fs::exists(entryOf("app.quillbay.web.chat")));
    EXPECT_TRUE(fs::exists(apps / "Chat.app"));

    // Nothing there: no error.
    WebBundleWriter::remove((apps / "Mail.app").string(), "app.quillbay.web.mail", UserFolders(home.string()));
    // A bundle whose Info.plist is gone is a broken bundle of ours and may go.
    fs::remove(apps / "Chat.app/Contents/Info.plist");
    // With Info.plist gone there is no identifier to contradict the caller's, so the removal goes
    // ahead. A readable one that names another app would stop it.
    WebBundleWriter::remove((apps / "Chat.app").string(), "app.quillbay.web.chat", UserFolders(home.string()));
    EXPECT_FALSE(fs::exists(apps / "Chat.app"));
}

TEST_F(WebBundleWriterTest, RemoveRefusesSymlinksFilesAndForeignBundles) {
    WebBundleWriter::install(plan("Mail", "mail"), host.string(), icon, UserFolders(home.string()));
    const fs::path mail = apps / "Mail.app";
    // The link leads to a bundle whose identifier does match, so a check of the identifier alone
    // would let it through. The link itself has to be noticed.
    fs::create_directory_symlink(mail, apps / "Link.app");
    writeText(apps / "File.app", "not a folder");
    writeText(apps / "Other.app/Contents/Info.plist",
              "<plist><dict><key>CFBundleIdentifier</key><string>com.example.other</string></dict></plist>");
    writeText(apps / "Garbled.app/Contents/Info.plist", "not a plist");

    // Each folder fails for a different reason, and each message says so. An unreadable Info.plist
    // counts against removal here, unlike a missing one.
    const std::pair<std::string, std::string> cases[] = {
        {"Link.app", (apps / "Link.app").string() + " is a symbolic link, not a web-app bundle. Nothing was deleted."},
        {"File.app", (apps / "File.app").string() + " is not a web-app bundle folder. Nothing was deleted."},
        {"Other.app", (apps / "Other.app").string() +
                          " belongs to com.example.other, not app.quillbay.web.mail. Nothing was deleted."},
        {"Garbled.app", (apps / "Garbled.app").string() + " is not a bundle of app.quillbay.web.mail. Nothing was deleted."},
    };
    for (const auto& [folder, message] : cases) {
        try {
            WebBundleWriter::remove((apps / folder).string(), "app.quillbay.web.mail", UserFolders(home.string()));
            ADD_FAILURE() << folder;
        } catch (const QuillbayError& error) {
            EXPECT_EQ(error, QuillbayError::failed(message));
        }
        // symlink_status looks at the link itself; exists alone would answer for its target.
        EXPECT_TRUE(fs::exists(fs::symlink_status(apps / folder))) << folder;
    }
    // The link's target and the web app's registration are untouched.
    EXPECT_EQ(readText(mail / "Contents/MacOS/QuillbayWebHost"), "host-v1");
    // A refusal comes before the registration is touched, although the identifier passed in is
    // Mail's own.
    EXPECT_TRUE(fs::exists(entryOf("app.quillbay.web.mail")));
}

TEST_F(WebBundleWriterTest, AnEntryQuillbayDidNotWriteIsLeftAloneAndOursFromBeforeTheKeyIsNot) {
    const WebAppBundlePlan mail = plan("Mail", "mail");
    const fs::path entry = entryOf(mail.bundleIdentifier);
    const std::string refusal = "Quillbay left " + entry.string() + " alone: it is a desktop entry Quillbay did not write.";
    const std::string theirs = "[Desktop Entry]\nType=Application\nName=Mail\nExec=/usr/bin/mail\n";
    // Another program's file, a folder and a link to nothing in the entry's place.
    const std::function<void()> plants[] = {
        [&] { writeText(entry, theirs); },
        [&] { fs::create_directories(entry); },
        [&] { fs::create_symlink(scratch / "nowhere", entry); },
    };
    for (const auto& plant : plants) {
        // Each round starts from an empty home, so no entry or bundle from the round before can
        // influence the refusal.
        fs::remove_all(home);
        // Creating a symbolic link does not make the folders above it, so the applications folder
        // has to exist first.
        fs::create_directories(entry.parent_path());
        plant();
        // Only a regular file has content to compare. The folder and the dangling link are checked
        // by their presence instead.
        const std::string before = fs::is_regular_file(entry) ? readText(entry) : "";
        expectRefused([&] { WebBundleWriter::install(mail, host.string(), icon, UserFolders(home.string())); }, refusal);
        // The entry is checked before the first write, so a refused install leaves not even the
        // apps folder behind.
        EXPECT_FALSE(fs::exists(home / ".local/share/quillbay"));  // nothing of the web app is written
        EXPECT_FALSE(fs::exists(iconOf(mail.bundleIdentifier)));
        // A bundle of this id (written without its program, so unregistered) keeps it too.
        WebBundleWriter::install(mail, std::nullopt, icon, UserFolders(home.string()));
        // Removal is refused as a whole: the bundle stays too, and the message gains a sentence
        // saying so.
        expectRefused([&] { WebBundleWriter::remove(mail.bundlePath, mail.bundleIdentifier, UserFolders(home.string())); },
                      refusal + " Nothing was deleted.");
        EXPECT_TRUE(fs::exists(apps / "Mail.app"));
        // For the dangling link a plain exists would be false even while the link is there.
        EXPECT_TRUE(fs::exists(fs::symlink_status(entry)));
        if (fs::is_regular_file(entry)) {
            EXPECT_EQ(readText(entry), before);
        }
    }

    // An entry of ours written before the key existed is replaced, then removed.
    fs::remove_all(home);
    const std::string executable = webHostExecutable(mail.bundlePath);
    // Has no bundle key but names this bundle's executable and window class, which is enough for
    // it to count as ours and be replaced.
    writeText(entry, "[Desktop Entry]\nType=Application\nName=Old\nExec=\"" + executable +
                         "\"\nStartupWMClass=app.quillbay.web.mail\n");
    WebBundleWriter::install(mail, host.string(), icon, UserFolders(home.string()));
    EXPECT_NE(readText(entry).find("\nName=Mail\n"), std::string::npos);
    WebBundleWriter::remove(mail.bundlePath, mail.bundleIdentifier, UserFolders(home.string()));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(fs::exists(apps / "Mail.app"));
}

// An id that names another program's entry in a system data folder is refused as one in the
// user's folder is: an entry of ours would hide that program under its id.
TEST_F(WebBundleWriterTest, AnIdOfAnotherProgramInAnyDataFolderIsRefused) {
    UserFolders folders(home.string());
    // The first data folder is not created in this test, so a listed folder that is missing must
    // be passed over. It also ends in a slash, unlike the second.
    folders.dataDirs = {(scratch / "usr/local/share/").string(), (scratch / "usr/share").string()};
    const fs::path system = scratch / "usr/share/applications";
    const std::string theirs = "[Desktop Entry]\nType=Application\nName=Kate\nExec=kate %U\n";
    const auto refusal = [](const fs::path& entry) {
        return "Quillbay left " + entry.string() + " alone: it is a desktop entry Quillbay did not write.";
    };
    // By file name, in a subfolder ("app.quillbay.web.my/mail.desktop" goes by the id
    // "app.quillbay.web.my-mail"), as a FIFO and as a folder.
    const std::pair<std::string, std::function<fs::path()>> plants[] = {
        {"mail", [&] { writeText(system / "app.quillbay.web.mail.desktop", theirs); return system / "app.quillbay.web.mail.desktop"; }},
        {"my-mail", [&] { writeText(system / "app.quillbay.web.my/mail.desktop", theirs); return system / "app.quillbay.web.my/mail.desktop"; }},
        {"mail", [&] {
             fs::create_directories(system);
             // A plain open for reading blocks on a FIFO until someone writes to it. An install
             // that tried to read this entry would hang, so its type has to be looked at first.
             EXPECT_EQ(::mkfifo((system / "app.quillbay.web.mail.desktop").c_str(), 0644), 0);
             return system / "app.quillbay.web.mail.desktop";
         }},
        {"mail", [&] { fs::create_directories(system / "app.quillbay.web.mail.desktop"); return system / "app.quillbay.web.mail.desktop"; }},
    };
    for (const auto& [slug, plant] : plants) {
        fs::remove_all(home);
        // The plants put a file, a FIFO and a folder at the same path, so the previous one must be
        // cleared away first.
        fs::remove_all(scratch / "usr");
        const fs::path entry = plant();
        const WebAppBundlePlan app = plan("Mail", slug);
        expectRefused([&] { WebBundleWriter::install(app, host.string(), icon, folders); }, refusal(entry));
        EXPECT_FALSE(fs::exists(home / ".local/share/quillbay"));
        EXPECT_FALSE(registered()) << entry;
        EXPECT_TRUE(fs::exists(fs::symlink_status(entry)));
        // Keeps the test itself from opening the FIFO or reading the folder.
        if (fs::is_regular_file(entry)) {
            EXPECT_EQ(readText(entry), theirs);
        }
    }

    // Our entry, written before the other program's came, goes with its icon when the entry is
    // written again (the upkeep gives every bundle its new program after an update).
    fs::remove_all(home);
    fs::remove_all(scratch / "usr");
    const WebAppBundlePlan mail = plan("Mail", "mail");
    // No system entry exists yet, so this install succeeds and leaves an entry of ours for the
    // next step to withdraw.
    WebBundleWriter::install(mail, host.string(), icon, folders);
    ASSERT_TRUE(fs::exists(entryOf(mail.bundleIdentifier)));
    writeText(system / "app.quillbay.web.mail.desktop", theirs);
    // The call reports the refusal and still has an effect: our older entry and its icon are gone
    // afterwards, so the other program is no longer hidden.
    expectRefused([&] { WebBundleWriter::refreshHost(mail.bundlePath, host.string(), mail.bundleIdentifier, folders); },
                  refusal(system / "app.quillbay.web.mail.desktop"));
    EXPECT_FALSE(fs::exists(entryOf(mail.bundleIdentifier)));
    EXPECT_FALSE(fs::exists(iconOf(mail.bundleIdentifier)));
    // Removing the web app is not held up by the other program's entry, and leaves it be.
    WebBundleWriter::remove(mail.bundlePath, mail.bundleIdentifier, folders);
    EXPECT_FALSE(fs::exists(apps / "Mail.app"));
    EXPECT_EQ(readText(system / "app.quillbay.web.mail.desktop"), theirs);

    // Entries of ours in a system folder (a data folder listed twice, say) are no obstacle.
    fs::remove_all(scratch / "usr");
    // The home's own data folder is now searched as a system folder too. The second install finds
    // the entry written by the first there and must recognise it as ours.
    folders.dataDirs.push_back((home / ".local/share").string());
    WebBundleWriter::install(mail, host.string(), icon, folders);
    WebBundleWriter::install(mail, host.string(), icon, folders);
    EXPECT_TRUE(fs::exists(entryOf(mail.bundleIdentifier)));
}

// The folders made on the way go too (a first web app makes its apps, icons and applications
// folders), but only while empty: something another program put in one meanwhile stays.
TEST_F(WebBundleWriterTest, InstallNotesWhatItCreatedSoItCanBeTakenBack) {
    const WebAppBundlePlan mail = plan("Mail", "mail");
    const fs::path share = home / ".local/share";
    CreatedPaths created;
    WebBundleWriter::install(mail, host.string(), icon, UserFolders(home.string()), &created);
    // Paths are noted in the order they were made, each folder before what lies in it. The bundle
    // counts as one path, without its inner files.
    EXPECT_EQ(created.paths(), (std::vector<std::string>{
                                   (home / ".local").string(), share.string(), (share / "quillbay").string(),
                                   apps.string(), mail.bundlePath, (share / "quillbay/icons").string(),
                                   iconOf(mail.bundleIdentifier).string(), (share / "applications").string(),
                                   entryOf(mail.bundleIdentifier).string()}));
    writeText(share / "quillbay/web-data/theirs", "kept");
    // The file planted in web-data keeps that folder, "quillbay" and the folders above them from
    // being empty, so they stay. The apps, icons and applications folders are empty by now and go.
    created.removeAll();
    EXPECT_EQ(filesUnder(home), (std::set<std::string>{".local/", ".local/share/", ".local/share/quillbay/",
                                                       ".local/share/quillbay/web-data/",
                                                       ".local/share/quillbay/web-data/theirs"}));

    // What was there before is not the operation's to take back.
    WebBundleWriter::install(mail, host.string(), icon, UserFolders(home.string()));
    WebBundleWriter::install(mail, host.string(), icon, UserFolders(home.string()), &created);
    // The second install overwrites files that were already there, so nothing is noted and undoing
    // it would not delete the earlier installation.
    EXPECT_EQ(created.paths(), std::vector<std::string>{});
}

TEST_F(WebBundleWriterTest, RefreshDetailsRewritesTextsAndTheEntryOfTheMovedBundle) {
    WebBundleWriter::install(plan("Mail", "mail"), host.string(), icon, UserFolders(home.string()));
    fs::rename(apps / "Mail.app", apps / "Post.app");
    // The slug is unchanged, so the moved bundle keeps its identifier and the same entry file is
    // rewritten instead of a second one appearing.
    const WebAppBundlePlan post = plan("Post", "mail");
    WebBundleWriter::refreshDetails(post.bundlePath, post, UserFolders(home.string()));
    EXPECT_EQ(readText(apps / "Post.app/Contents/Info.plist"), post.infoPlist());
    EXPECT_EQ(readText(apps / "Post.app/Contents/Resources/stub.json"), post.stubJSON());
    // Refreshing the details rewrites the texts and leaves the program alone.
    EXPECT_EQ(readText(apps / "Post.app/Contents/MacOS/QuillbayWebHost"), "host-v1");
    const std::string entry = readText(entryOf("app.quillbay.web.mail"));
    EXPECT_NE(entry.find("Name=Post\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Post.app/Contents/MacOS/QuillbayWebHost\"\n"), std::string::npos) << entry;

    // No Contents: nothing happens.
    const WebAppBundlePlan ghost = plan("Ghost", "ghost");
    // A refresh must not turn into an install: a bundle that is not there is not created.
    WebBundleWriter::refreshDetails(ghost.bundlePath, ghost, UserFolders(home.string()));
    EXPECT_FALSE(fs::exists(ghost.bundlePath));
}

TEST_F(WebBundleWriterTest, RefreshDetailsOfABundleWithoutProgramRegistersNothing) {
    WebBundleWriter::install(plan("Mail", "mail"), std::nullopt, icon, UserFolders(home.string()));
    WebBundleWriter::refreshDetails((apps / "Mail.app").string(), plan("Mail", "mail"), UserFolders(home.string()));
    // Refreshing the details follows the same rule as installing: a bundle without a program gets
    // no entry.
    EXPECT_FALSE(fs::exists(entryOf("app.quillbay.web.mail")));
}

TEST_F(WebBundleWriterTest, HostRefreshStates) {
    const WebAppBundlePlan mail = plan("Mail", "mail");
    const std::string bundle = mail.bundlePath;
    const std::string executable = webHostExecutable(bundle);
    // Dereferenced without a check because SetUp has just written the host file.
    const std::string current = *WebBundleWriter::digest(host.string());

    // Written without a program: no digest, so it is never current.
    WebBundleWriter::install(mail, std::nullopt, icon, UserFolders(home.string()));
    EXPECT_EQ(WebBundleWriter::digest(executable), std::nullopt);
    EXPECT_EQ(hostRefresh(WebBundleWriter::digest(executable), current, false), HostRefresh::refresh);
    // A running bundle without a readable program still waits, since the rule asks only whether
    // the digests match and whether it runs.
    EXPECT_EQ(hostRefresh(WebBundleWriter::digest(executable), current, true), HostRefresh::waitUntilQuit);

    // The upkeep completes it: program, mode and registration.
    WebBundleWriter::refreshHost(bundle, host.string(), mail.bundleIdentifier, UserFolders(home.string()));
    EXPECT_EQ(readText(executable), "host-v1");
    EXPECT_EQ(fs::status(executable).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_TRUE(fs::exists(entryOf(mail.bundleIdentifier)));
    // Once the digests match, running no longer matters, so the result is current even with true
    // passed here.
    EXPECT_EQ(hostRefresh(WebBundleWriter::digest(executable), current, true), HostRefresh::current);

    // A new program makes it stale until replaced.
    writeText(host, "host-v2");
    // Only the source has changed so far, so the embedded copy of host-v1 no longer matches this
    // digest.
    const std::string next = *WebBundleWriter::digest(host.string());
    EXPECT_EQ(hostRefresh(WebBundleWriter::digest(executable), next, false), HostRefresh::refresh);
    WebBundleWriter::refreshHost(bundle, host.string(), mail.bundleIdentifier, UserFolders(home.string()));
    EXPECT_EQ(hostRefresh(WebBundleWriter::digest(executable), next, false), HostRefresh::current);

    // Missing program or missing bundle: nothing happens.
    WebBundleWriter::refreshHost(bundle, (scratch / "none").string(), mail.bundleIdentifier, UserFolders(home.string()));
    // A source that does not exist leaves the working copy in place instead of deleting or
    // emptying it.
    EXPECT_EQ(readText(executable), "host-v2");
    WebBundleWriter::refreshHost((apps / "Ghost.app").string(), host.string(), "app.quillbay.web.ghost", UserFolders(home.string()));
    EXPECT_FALSE(fs::exists(apps / "Ghost.app"));
}

TEST_F(WebBundleWriterTest, BundleIdentifierIsReadBackTrimmed) {
    // Takes the whole value element rather than its text, so a case can swap the string for an
    // integer.
    const auto plistWith = [](const std::string& value) {
        return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>" + value +
               "</dict></plist>";
    };
    // A first value of none means that no Info.plist is written at all. Text that is only white
    // space trims to nothing and counts as no identifier, like a wrong type, a list at the top or
    // garbage.
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {plistWith("<string>  app.quillbay.web.mail\n</string>"), "app.quillbay.web.mail"},
        {plistWith("<string> \n\t</string>"), std::nullopt},
        {plistWith("<integer>1</integer>"), std::nullopt},
        {"<plist><array><string>app.quillbay.web.mail</string></array></plist>", std::nullopt},
        {"garbage", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [plist, expected] : cases) {
        // Clears the last case's Info.plist, which would otherwise still be there for the case
        // that writes none.
        fs::remove_all(apps / "X.app");
        fs::create_directories(apps / "X.app/Contents");
        if (plist) writeText(apps / "X.app/Contents/Info.plist", *plist);
        EXPECT_EQ(WebBundleWriter::bundleIdentifier((apps / "X.app").string()), expected) << plist.value_or("none");
    }
}

TEST_F(WebBundleWriterTest, DigestOfFiles) {
    writeText(scratch / "empty", "");
    // An empty file has a digest, the SHA-1 of zero bytes. This keeps it apart from a missing file
    // or a folder, which have none.
    EXPECT_EQ(WebBundleWriter::digest((scratch / "empty").string()), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(WebBundleWriter::digest((scratch / "missing").string()), std::nullopt);
    EXPECT_EQ(WebBundleWriter::digest(scratch.string()), std::nullopt);
}

// Paths with quotes, "%", "$", backslashes and non-ASCII letters must survive the Exec
// quoting: the validator rejects an unbalanced or unescaped Exec.
class WebBundleWriterOddHomeTest : public WebBundleWriterTest {
protected:
    // Used as the home's folder name, so these characters end up in the paths of both Exec and
    // Icon.
    std::string homeName() const override { return "we\"ird %h $HOME `x` \\b Ü"; }
};

TEST_F(WebBundleWriterOddHomeTest, DesktopEntryStaysValid) {
    const std::string name = "Tom & \"Jerry\" café 100%";
    const WebAppBundlePlan plan = this->plan(name, slugify(name));
    WebBundleWriter::install(plan, host.string(), icon, UserFolders(home.string()));
    // The identifier is written out instead of taken from the plan, so this also checks the slug:
    // the ampersand, quotes and percent sign leave no trace beyond single hyphens.
    const fs::path entry = entryOf("app.quillbay.web.tom-jerry-café-100");
    // Only the file name is escaped, with "é" as its bytes C3 A9. The window class checked below
    // keeps the letter itself.
    EXPECT_EQ(entry.filename(), "app.quillbay.web.tom-jerry-caf_C3_A9-100.desktop");
    const Validation result = validate(entry, scratch);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "");
    const std::string text = readText(entry);
    // The percent sign stays single here, as doubling belongs to Exec and not to Name.
    EXPECT_NE(text.find("\nName=Tom & \"Jerry\" café 100%\n"), std::string::npos) << text;
    // Two rounds of escaping show here. The quote gets a backslash from Exec quoting, which value
    // escaping doubles, so two stand before it. The backslash in "\b" becomes two and then four,
    // while "%h" only turns into "%%h".
    EXPECT_NE(text.find("/we\\\\\"ird %%h \\\\$HOME \\\\`x\\\\` \\\\\\\\b Ü/"), std::string::npos) << text;
    EXPECT_NE(text.find("\nStartupWMClass=app.quillbay.web.tom-jerry-café-100\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace qb
