// Runs the autofill preparation script under Node.js against a small stand-in DOM (skipped
// when Node.js is not installed, failed under CI=true), asserting the "autocomplete" values it leaves behind.
#include "core/navigation/PasswordAutofillScript.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// POSIX leaves the declaration of environ to the program; runNode passes it on so that node starts
// with the environment of the test itself.
extern char** environ;

namespace qb {
namespace {

// The stand-in DOM: inputs with attributes, a document that may still be loading, and a
// mutation observer the harness fires by hand.
constexpr std::string_view harness = R"JS(
function makeInput(attrs, props) {
  var el = { tagName: "input", nodeType: 1, attrs: Object.assign({}, attrs), disabled: false,
    getAttribute: function (n) { return n in this.attrs ? this.attrs[n] : null; },
    setAttribute: function (n, v) { this.attrs[n] = String(v); },
    querySelectorAll: function () { return []; } };
  el.type = (attrs.type || "text").toLowerCase();
  el.name = attrs.name || ""; el.id = attrs.id || ""; el.placeholder = attrs.placeholder || "";
  return Object.assign(el, props || {});
}
var inputs = {
  email: makeInput({ type: "email", name: "email", autocomplete: "email" }),
  off: makeInput({ type: "text", name: "username", autocomplete: "off" }),
  confirm: makeInput({ type: "password", id: "confirm-password" }),
  current: makeInput({ type: "password", name: "pw", autocomplete: " ON " }),
  login: makeInput({ name: "login" }),
  search: makeInput({ type: "search", name: "user-search" }),
  plain: makeInput({ type: "text", name: "city" }),
  hidden: makeInput({ type: "hidden", name: "username" }),
  disabled: makeInput({ type: "password" }, { disabled: true }),
  signup: makeInput({ type: "PASSWORD", placeholder: "Register a password" }),
};
var notInput = { tagName: "TEXTAREA", nodeType: 1, attrs: { name: "user" }, getAttribute: function () { return null; },
  setAttribute: function (n, v) { this.attrs[n] = v; }, querySelectorAll: function () { return []; } };
var listeners = {}, observers = [];
globalThis.MutationObserver = function (callback) { this.callback = callback; observers.push(this); };
MutationObserver.prototype.observe = function (target, options) { this.target = target; this.options = options; };
globalThis.document = {
  readyState: "loading",
  documentElement: {},
  addEventListener: function (name, fn) { listeners[name] = fn; },
  querySelectorAll: function (s) { return s === "input" ? Object.keys(inputs).map(function (k) { return inputs[k]; }) : []; },
};
eval(require("fs").readFileSync(process.argv[2], "utf8"));
var before = observers.length;
listeners.DOMContentLoaded();
var later = makeInput({ type: "email", name: "account" });
var nested = makeInput({ type: "password", name: "new_pass" });
var wrapper = { nodeType: 1, tagName: "DIV", querySelectorAll: function (s) { return s === "input" ? [nested] : []; } };
observers[0].callback([{ addedNodes: [later, { nodeType: 3 }, wrapper] }]);
var out = { observersBeforeLoad: before, observed: observers[0].options };
Object.keys(inputs).forEach(function (k) { out[k] = inputs[k].attrs.autocomplete === undefined ? null : inputs[k].attrs.autocomplete; });
out.textarea = notInput.attrs.autocomplete === undefined ? null : notInput.attrs.autocomplete;
out.later = later.attrs.autocomplete; out.nested = nested.attrs.autocomplete;
process.stdout.write(JSON.stringify(out));
)JS";

// Runs node on the harness and returns what it wrote to standard output. A failed pipe or spawn
// gives an empty string, and the exit status is not passed on, so a script that throws shows up as
// output that does not match. The node argument must be a full path, because posix_spawn does not
// search PATH.
std::string runNode(const std::string& node, const std::filesystem::path& harnessFile,
                    const std::filesystem::path& scriptFile) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output goes into the pipe. Standard error stays that of the test, so a
    // JavaScript exception can be read in the test's log.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string harnessPath = harnessFile.string(), scriptPath = scriptFile.string();
    // Node counts itself as argument 0 and the harness as 1, which makes the script path the
    // process.argv[2] that the harness reads and evaluates. The strings above must outlive the
    // spawn call, since the array only points into them.
    char* argv[] = {const_cast<char*>(node.c_str()), const_cast<char*>(harnessPath.c_str()),
                    const_cast<char*>(scriptPath.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno; 0 means there is a child to
    // read from and to wait for.
    const int spawned = posix_spawn(&pid, node.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    // The loop ends at end of file, which can only come because the parent has closed its own
    // write end above. Reading comes before waitpid: a child whose output overfills the pipe would
    // block in its write and never exit. After a failed spawn the first test stops the loop before
    // any read.
    for (ssize_t n; spawned == 0 && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    // Collects the child so that no zombie stays behind.
    if (spawned == 0) ::waitpid(pid, &status, 0);
    return output;
}

TEST(PasswordAutofillScriptTest, TunesSignInFieldsNowAndLater) {
    std::string node;
    // The first candidate that may be executed wins.
    for (const char* candidate : {"/usr/bin/node", "/usr/bin/nodejs", "/usr/local/bin/node"}) {
        if (::access(candidate, X_OK) == 0) {
            node = candidate;
            break;
        }
    }
    if (node.empty()) {
        // CI installs the runtime from scripts/packages.txt: there a missing one is a failure.
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string_view(ci) == "true") FAIL() << "Node.js is not installed (nodejs)";
        GTEST_SKIP() << "Node.js is not installed";
    }

    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qb-autofill-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before node opens them.
    std::ofstream(folder / "harness.js") << harness;
    std::ofstream(folder / "script.js") << NavigationPolicy::passwordAutofillPreparationScript();
    const std::string output = runNode(node, folder / "harness.js", folder / "script.js");
    // Cleaned up before the comparison, so the folder goes whether or not the values match.
    std::filesystem::remove_all(folder);

    // JSON.stringify keeps insertion order, so the keys follow the harness. No observer before
    // load shows that the script waits for DOMContentLoaded while the document is loading. After
    // it, "off" on a user name field becomes "username" and " ON " on a password field becomes
    // "current-password", while null marks a field left without the attribute. The last two values
    // belong to fields added afterwards, one of them nested in a wrapper, next to a text node that
    // has to be passed over.
    EXPECT_EQ(output,
              "{\"observersBeforeLoad\":0,\"observed\":{\"childList\":true,\"subtree\":true},"
              "\"email\":\"email\",\"off\":\"username\",\"confirm\":\"new-password\",\"current\":\"current-password\","
              "\"login\":\"username\",\"search\":null,\"plain\":null,\"hidden\":null,\"disabled\":null,"
              "\"signup\":\"new-password\",\"textarea\":null,\"later\":\"username\",\"nested\":\"new-password\"}");
}

}  // namespace
}  // namespace qb
