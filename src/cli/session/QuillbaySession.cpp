// One command line of the tool: parsing, the choice between the app and the file, and the
// texts to print. Nothing here prints or exits; the entry does.
#include "cli/session/QuillbaySession.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <random>
#include <tuple>
#include <utility>

#include "cli/session/PathArguments.h"
#include "core/base/Decimal.h"
#include "core/base/QuillbayError.h"
#include "core/base/QuillbayVersion.h"
#include "core/appid/AppCatalogue.h"
#include "core/cli/CommandContext.h"
#include "core/cli/CommandOutput.h"
#include "core/cli/CommandParser.h"
#include "core/cli/CommandRouter.h"
#include "core/cli/HelpText.h"
#include "core/config/ConfigFile.h"
#include "core/config/ConfigWriteLock.h"
#include "core/identity/Uuid.h"
#include "core/json/JSONReader.h"
#include "core/json/JSONValue.h"
#include "core/paths/QuillbayPaths.h"
#include "core/protocol/RPCRequest.h"
#include "core/skill/BundledResources.h"
#include "core/web/WebHostSocket.h"
#include "ipc/IPCClient.h"
#include "ipc/WebHostQuit.h"

namespace qb::QuillbaySession {

namespace {

// The longest help waits for the running app's answer, in seconds.
constexpr double helpWait = 1.0;

std::string withNewline(std::string text) {
    text += '\n';
    return text;
}


// The rare way when getrandom() fails. Out of line: the random device's large state would
// otherwise deepen every caller's stack frame (a page fault on each start).
[[gnu::noinline]] void fillFromRandomDevice(Uuid& uuid) {
    std::random_device device;
    for (auto& byte : uuid.bytes) byte = static_cast<std::uint8_t>(device());
}

// A random (version 4) UUID in its upper-case text form.
std::string freshRequestId() {
    Uuid uuid;
    auto* bytes = uuid.bytes.data();
    if (::getrandom(bytes, uuid.bytes.size(), 0) != static_cast<ssize_t>(uuid.bytes.size())) {
        fillFromRandomDevice(uuid);
    }
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
    return uuid.text();
}

bool somethingExistsAt(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// How the tool prints an output it made itself (direct mode, and its own failures).
SessionResult printed(const CommandOutput& output, bool json) {
    std::string rendering = output.rendered(json);
    if (output.ok()) return {0, withNewline(std::move(rendering)), ""};
    return {output.exitCode, json ? withNewline(std::move(rendering)) : std::string(), withNewline(output.message)};
}

SessionResult answeredHere(std::string_view text, bool json) {
    // The result is the text itself as a JSON string, the same for help and version.
    return printed(CommandOutput{0, std::string(text), JSONValue(text)}, json);
}

// The payload as JSON to insert into the printed object: the app sends compact JSON text, but
// anything else it sent must not break the object around it, so it then stands as a string.
std::string payloadJSON(const std::string& payload) {
    try {
        return JSONReader::parse(payload).canonicalString();
    } catch (const QuillbayError&) {
        return quoteJSON(payload);
    }
}

// The process status for a reply's code: exit statuses hold 0 to 255 only, and a code outside
// them must not read as success (256 would become 0).
std::int32_t exitStatusOf(std::int64_t code) {
    if (code == 0) return 0;
    if (code > 0 && code <= 255) return static_cast<std::int32_t>(code);
    return ExitCode::failed;
}

SessionResult printedReply(const RPCResponse& reply, bool json) {
    const std::int32_t status = exitStatusOf(reply.exitCode);
    const bool endsWithNewline = !reply.message.empty() && reply.message.back() == '\n';
    if (!json) {
        std::string text = reply.message;
        if (!text.empty() && !endsWithNewline) text += '\n';
        if (status == 0) return {0, std::move(text), ""};
        return {status, "", std::move(text)};
    }
    std::string object = "{\"ok\":";
    object += reply.exitCode == 0 ? "true" : "false";
    object += ",\"exitCode\":" + decimalText(reply.exitCode);
    object += ",\"message\":" + quoteJSON(reply.message);
    object += ",\"result\":" + payloadJSON(reply.payload);
    object += "}\n";
    if (status == 0) return {0, std::move(object), ""};
    return {status, std::move(object), endsWithNewline ? reply.message : withNewline(reply.message)};
}

SessionResult unanswered(IPCError error, bool json) {
    const std::string message = error == IPCError::timedOut ? "Quillbay did not answer in time."
                                                            : "Quillbay did not send a valid reply.";
    const QuillbayError failure = QuillbayError::unavailable(message);
    return printed(CommandOutput{failure.exitCode, failure.message, JSONValue::Object{{"code", failure.code}}}, json);
}

// The document of the file at `path` for an edit, with the bytes it was read from (none: no
// file yet, and the default document). Throws as ConfigFile::read.
std::pair<ConfigFile, std::optional<std::string>> readForEdit(const std::string& path) {
    ConfigRead found = ConfigFile::readSettled(path, SettledFile::Pace::system());
    if (found.error) throw *found.error;
    if (!found.file) return {ConfigFile::makeDefault(), std::nullopt};
    return {std::move(*found.file), std::move(found.text)};
}

SessionResult runDirectly(const Input& input, const Invocation& invocation, const std::string& path) {
    // A command that can change the file holds its write lock from reading the text to
    // replacing the file, so a writer running beside it cannot lose its edit or ours.
    std::optional<ConfigWriteLock> lock;
    ConfigFile file;
    std::optional<std::string> read;
    // App names resolve against the installed apps here too; the entries are read only for a
    // command that names an app, and before the lock, so other writers need not wait for it.
    AppCatalogue apps(AppCatalogue::applicationFolders(input.folders));
    const auto failure = [&path](const std::exception& error) -> SessionResult {
        if (const auto* known = dynamic_cast<const QuillbayError*>(&error)) {
            return {known->exitCode, "", withNewline(known->message)};
        }
        return {ExitCode::config, "", "Could not read " + path + ".\n"};
    };
    try {
        // config show without --json prints only the text: it is rendered while the file is
        // read, without a document in memory, so a large file costs little more than reading it.
        if (invocation.command.get<Command::ConfigShow>() && !invocation.json) {
            return {0, withNewline(ConfigFile::loadText(path)), ""};
        }
        // app list only looks at the configuration: it is decoded while the file is read.
        if (invocation.command.get<Command::AppList>()) {
            return printed(CommandRouter::listApps(ConfigFile::loadDecoded(path), invocation.json), invocation.json);
        }
        if (invocation.command.namesApp()) (void)apps.installed();
        if (invocation.command.changesConfig()) lock.emplace(path);
        std::tie(file, read) = readForEdit(path);
    } catch (const std::exception& error) {
        return failure(error);
    }

    const bool yes = invocation.yes;
    CommandContext context(input.now, input.interactive, input.folders,
                           input.hostBinary ? input.hostBinary() : std::nullopt, BundledResources::skillText(),
                           BundledResources::skillFolders(), input.controller,
                           [yes](const std::string&) { return yes; });
    context.apps = &apps;
    const std::string socketFolder = WebHostSocket::privateFolder(input.folders);
    // A web app that does not quit is ended in time for the answer to come within --timeout,
    // here as through the app.
    context.quitWebApp = WebHostQuit::forCommand(socketFolder, WebHostQuit::limitWithin(invocation.timeout));
    // Without --json only the message is printed.
    context.payloadWanted = invocation.json;
    CreatedPaths created;
    context.created = &created;

    // The router puts the document back when a removing command fails half-way, so whatever
    // changed is meant to stay. A command that only reads the document is not checked, so
    // it renders the text once at most.
    const bool mayChange = invocation.command.changesConfig();
    // Other programs (editors) take no lock: one that saves while the command runs has its
    // save read back and the command run again on it, a few times at most.
    constexpr int attempts = 5;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string before = mayChange ? file.text() : std::string();
        const CommandOutput output = CommandRouter::run(invocation, file, context);
        if (!mayChange || file.text() == before) return printed(output, invocation.json);
        try {
            if (file.saveOver(path, read)) return printed(output, invocation.json);
            std::tie(file, read) = readForEdit(path);
        } catch (const std::exception& error) {
            // A web app whose record is not saved must not stay on disk and in the launcher.
            created.removeAll();
            if (const auto* known = dynamic_cast<const QuillbayError*>(&error)) {
                return {known->exitCode, "", withNewline(known->message)};
            }
            return {ExitCode::config, "", "Could not write " + path + ".\n"};
        }
    }
    created.removeAll();
    return {ExitCode::config, "", "config.toml kept changing while Quillbay was saving it. Try again.\n"};
}

// The settings the help text names chords from; the defaults when the file is missing or
// cannot be read (help never fails).
GeneralConfig generalSettings(const std::string& path) {
    try {
        if (std::optional<ConfigFile> file = ConfigFile::read(path)) return file->decode().general;
    } catch (const std::exception&) {
    }
    return GeneralConfig{};
}

SessionResult runSession(const Input& input) {
    const std::vector<std::string> arguments = PathArguments::absolute(input.arguments, input.workingDirectory);

    Invocation invocation;
    try {
        invocation = CommandParser::parse(arguments);
    } catch (const QuillbayError& error) {
        return {error.exitCode, "", withNewline(error.message)};
    } catch (const std::exception& error) {
        return {ExitCode::usage, "", withNewline(error.what())};
    }

    const std::string defaultPath = QuillbayPaths::configFile(input.folders);
    // Help and version touch no folder of ours, so they answer even where no folder is safe.
    const bool foldersSafe = input.folders.refusal.empty();
    const auto socketPath = [&] {
        return input.socketPath ? *input.socketPath
                                : QuillbayPaths::resolvedSocketFile(input.folders, QuillbayPaths::socketPathLimit);
    };
    if (invocation.command.get<Command::Help>()) {
        // The running app knows which chords the desktop holds and marks them. Help never
        // waits long on it: an app that does not answer at once leaves help to the tool.
        if (foldersSafe && !invocation.configPath && !input.controller && somethingExistsAt(socketPath())) {
            const IPCReply reply = IPCClient::request(socketPath(), RPCRequest{freshRequestId(), arguments},
                                                      std::min(invocation.timeout, helpWait));
            if (reply.response && reply.response->exitCode == 0) return printedReply(*reply.response, invocation.json);
        }
        const GeneralConfig general =
            foldersSafe || invocation.configPath ? generalSettings(invocation.configPath.value_or(defaultPath))
                                                 : GeneralConfig{};
        return answeredHere(HelpText::render(general), invocation.json);
    }
    if (invocation.command.get<Command::Version>()) return answeredHere(QuillbayVersion::current, invocation.json);
    if (!foldersSafe) return {ExitCode::config, "", withNewline(input.folders.refusal)};

    if (invocation.configPath) return runDirectly(input, invocation, *invocation.configPath);
    if (input.controller) return runDirectly(input, invocation, defaultPath);

    const std::string socket = socketPath();
    if (!somethingExistsAt(socket)) return runDirectly(input, invocation, defaultPath);

    const IPCReply reply = IPCClient::request(socket, RPCRequest{freshRequestId(), arguments}, invocation.timeout);
    if (reply.response) return printedReply(*reply.response, invocation.json);
    // An app that did not even take the request in time is still there: running the command
    // behind its back would answer for it ("not running") or race its own writes.
    if (!reply.delivered() && reply.error != IPCError::timedOut) return runDirectly(input, invocation, defaultPath);
    return unanswered(reply.error.value_or(IPCError::badResponse), invocation.json);
}

}  // namespace

SessionResult run(const Input& input) {
    try {
        return runSession(input);
    } catch (const std::exception& error) {
        // Only allocation failures and the like end up here; the parser, the router and the
        // socket client report their own failures.
        return {ExitCode::failed, "", withNewline(error.what())};
    }
}

}  // namespace qb::QuillbaySession
