// The web host's page settings from config.toml, and the page script run under Node.js against
// a stand-in window and document (skipped without Node.js, failed under CI=true).
#include "core/webpage/PageScript.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/config/ConfigFile.h"

extern char** environ;

namespace qb {
namespace {

QuillbayConfig decode(std::string_view text) { return ConfigFile(text).decode(); }

// The second record has no hotkey of its own: its ctrl+alt+h comes from the hotkeys table, keyed
// by bundle identifier. It also leaves out user_js and standard_user_agent, so the expected "" and
// true are defaults.
constexpr std::string_view twoRecords =
    "[apps.mail]\n"
    "url = \"https://mail.example.com\"\n"
    "bundle_id = \"app.quillbay.web.mail\"\n"
    "hotkey = \"ctrl+alt+m\"\n"
    "user_css = \"body { color: red }\"\n"
    "user_js = \"window.a = 1\"\n"
    "standard_user_agent = false\n"
    "[apps.other]\n"
    "url = \"https://other.example.com\"\n"
    "bundle_id = \"app.quillbay.web.host\"\n"
    "user_css = \"p {}\"\n"
    "[hotkeys]\n"
    "\"ctrl+alt+h\" = \"app.quillbay.web.host\"\n";

TEST(PageScriptTest, SettingsOfTheFirstMatchingRecord) {
    const QuillbayConfig config = decode(twoRecords);
    struct Case {
        std::string_view slug, bundle;
        PageScript::PageSettings settings;
        std::string_view hotkey;
    };
    // A pair that matches no record, empty strings included, gives default settings and an empty
    // hotkey.
    const Case cases[] = {
        {"mail", "", {"body { color: red }", "window.a = 1", false}, "ctrl+alt+m"},
        // The first record in file order wins: "mail" matches by slug before "other" by identifier.
        {"mail", "app.quillbay.web.host", {"body { color: red }", "window.a = 1", false}, "ctrl+alt+m"},
        {"nope", "app.quillbay.web.host", {"p {}", "", true}, "ctrl+alt+h"},
        {"nope", "app.quillbay.web.nope", {}, ""},
        {"", "", {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageScript::userCode(config, c.slug, c.bundle), c.settings) << c.slug << " " << c.bundle;
        EXPECT_EQ(PageScript::savedHotkey(config, c.slug, c.bundle), c.hotkey) << c.slug << " " << c.bundle;
    }
    EXPECT_EQ(PageScript::productUserAgent(), "Quillbay/1.0.2");
}

TEST(PageScriptTest, LoadConfigFallsBackToTheDefaults) {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("qb-pagescript-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / ".config/quillbay");
    EXPECT_EQ(PageScript::loadConfig(UserFolders(home.string())).general.windowChrome, WindowChrome::slim);  // no file
    // The unnamed stream is destroyed at the end of the statement, so the text is flushed and
    // closed before loadConfig reads it. Opening it again below truncates the file, so each check
    // sees only its own text.
    std::ofstream(home / ".config/quillbay/config.toml") << "[general]\nwindow_style = \"standard\"\n";
    // The one value that differs from the default: without it, a loader that never opened the file
    // would pass the other checks.
    EXPECT_EQ(PageScript::loadConfig(UserFolders(home.string())).general.windowChrome, WindowChrome::standard);
    // Only the table header is broken, yet the setting below it must not take effect either.
    std::ofstream(home / ".config/quillbay/config.toml") << "[general\nwindow_style = \"standard\"\n";
    EXPECT_EQ(PageScript::loadConfig(UserFolders(home.string())).general.windowChrome, WindowChrome::slim);  // syntax error
    std::ofstream(home / ".config/quillbay/config.toml") << "[general]\nwindow_style = \"\xFF\"\n";
    EXPECT_EQ(PageScript::loadConfig(UserFolders(home.string())).general.windowChrome, WindowChrome::slim);  // not UTF-8
    std::filesystem::remove_all(home);
}

// A window, a document still loading and a log of what reaches the host.
constexpr std::string_view harness = R"JS(
var fs = require("fs");
var posted = [], appended = [], listeners = {};
var head = { appendChild: function (el) { appended.push(el.textContent); } };
global.window = global;
global.prompt = function (marker, value) { posted.push([marker, value]); return null; };
global.MutationObserver = function () { this.observe = function () {}; };
global.document = {
  readyState: "loading", head: head, documentElement: head,
  createElement: function () { return {}; },
  querySelectorAll: function () { return []; },
  addEventListener: function (name, f) { (listeners[name] = listeners[name] || []).push(f); }
};
var script = fs.readFileSync(process.argv[2], "utf8");
(0, eval)(script);
var before = { appended: appended.length, userRan: typeof userRan };
// A page replacing prompt() after the script ran does not intercept the bridge.
global.prompt = function () { posted.push("page prompt"); };
new Notification("Only a title");
new Notification(7, { body: "text" });
new Notification("", { body: null });
// Long texts are cut before they are posted, a pair of surrogates kept whole.
new Notification("T".repeat(1000), { body: "x" + "\uD83D\uDE00".repeat(3000) });
var permission = Notification.permission;
listeners.DOMContentLoaded.forEach(function (f) { f(); });
Notification.requestPermission().then(function (answer) {
  process.stdout.write(JSON.stringify({ before: before, posted: posted, appended: appended, permission: permission,
    answer: answer, userRan: global.userRan, afterThrow: typeof Notification }));
});
)JS";

// Runs the harness with the script's path as its argument and returns what it printed to standard
// output, or an empty string when the pipe or the spawn fails. Standard error isn't redirected, so
// Node's own messages show up in the test's output.
std::string runNode(const std::string& node, const std::string& harnessPath, const std::string& scriptPath) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The harness reads its script from process.argv[2]: Node itself is entry 0 and the harness
    // entry 1. posix_spawn wants pointers to non-const char, hence the casts.
    char* argv[] = {const_cast<char*>(node.c_str()), const_cast<char*>(harnessPath.c_str()),
                    const_cast<char*>(scriptPath.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, with 0 for success, and takes the path as given
    // without searching PATH.
    const int spawned = posix_spawn(&pid, node.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string output;
    char buffer[4096];
    // Read returns 0 only when no write end is left open, so the parent has to close its own
    // before this loop. The expected output is over 4400 bytes, more than one buffer. Draining
    // comes before waiting, since a child blocked on a full pipe would never exit.
    for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    // After a failed spawn pid may still be 0, which would make waitpid wait for any child in the
    // process group.
    if (spawned == 0) ::waitpid(pid, &status, 0);
    return output;
}

TEST(PageScriptTest, BridgeStyleAndScriptInThePage) {
    std::string node;
    // The first executable candidate wins; PATH is not consulted.
    for (const char* candidate : {"/usr/bin/node", "/usr/bin/nodejs", "/usr/local/bin/node"}) {
        if (::access(candidate, X_OK) == 0) {
            node = candidate;
            break;
        }
    }
    if (node.empty()) {
        const char* ci = std::getenv("CI");
        // Only the exact text "true" counts, so CI=1 still skips. FAIL returns from the test, so
        // the skip below isn't reached.
        if (ci != nullptr && std::string_view(ci) == "true") FAIL() << "Node.js is not installed (nodejs)";
        GTEST_SKIP() << "Node.js is not installed";
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qb-pagescript-js-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The harness evaluates the script through an indirect eval, which runs it in the global scope
    // as a page's script would.
    std::ofstream(folder / "harness.js") << harness;
    // Quotes, backslashes, new lines and tabs arrive unchanged; a throwing script stops nothing.
    std::ofstream(folder / "script.js") << PageScript::injection(
        "a::after { content: \"\\\\\" }\n\tb {}", "var userRan = \"yes\\t\"; throw new Error(\"x\");");
    const std::string output = runNode(node, (folder / "harness.js").string(), (folder / "script.js").string());
    std::filesystem::remove_all(folder);
    std::string grinning;  // 1000 of them: 2002 UTF-16 units less the half pair at the end
    // The page's body is an x and 3000 faces of two units each. The x and 1000 faces make 2001
    // units; unit 2002 would be the first half of the next face, so it is dropped.
    for (int i = 0; i < 1000; ++i) grinning += "\U0001F600";

    // The comparison is textual, so the order of keys in the harness and in the posted message
    // matters. Posted messages are JSON inside JSON, hence the doubled escapes. The "before" part
    // shows that style and user script wait for DOMContentLoaded, while notifications are posted
    // even earlier.
    EXPECT_EQ(output,
              "{\"before\":{\"appended\":0,\"userRan\":\"undefined\"},"
              "\"posted\":[[\"\\u001fquillbayNotify\\u001f\",\"{\\\"title\\\":\\\"Only a title\\\",\\\"body\\\":\\\"\\\"}\"],"
              "[\"\\u001fquillbayNotify\\u001f\",\"{\\\"title\\\":\\\"7\\\",\\\"body\\\":\\\"text\\\"}\"],"
              "[\"\\u001fquillbayNotify\\u001f\",\"{\\\"title\\\":\\\"\\\",\\\"body\\\":\\\"\\\"}\"],"
              "[\"\\u001fquillbayNotify\\u001f\",\"{\\\"title\\\":\\\"" + std::string(402, 'T') +
                  "\\\",\\\"body\\\":\\\"x" + grinning + "\\\"}\"]],"
              "\"appended\":[\"a::after { content: \\\"\\\\\\\\\\\" }\\n\\tb {}\"],"
              "\"permission\":\"granted\",\"answer\":\"granted\",\"userRan\":\"yes\\t\",\"afterThrow\":\"function\"}");
}

}  // namespace
}  // namespace qb
