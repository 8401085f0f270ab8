// Confirmation of removing commands, dispatch, and the turning of errors into outputs.
#include "core/cli/CommandRouter.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <type_traits>

#include "core/base/ExitCode.h"
#include "core/base/QuillbayError.h"

namespace qb::CommandRouter {
namespace {

// Failures share this shape: the message for people, and a payload holding only the code, which
// programs can test without parsing the message.
CommandOutput errorOutput(std::int32_t exitCode, std::string message, std::string code) {
    return CommandOutput{exitCode, std::move(message), JSONValue::Object{{"code", std::move(code)}}};
}

// The system's reason with the path it concerns, as a sentence: "Permission denied: /x/y.".
std::string describe(const std::filesystem::filesystem_error& error) {
    std::string text = error.code().message();
    if (!error.path1().empty()) text += ": " + error.path1().string();
    return text + ".";
}

// For system errors that carry no path. A filesystem_error matches the more specific overload
// above.
std::string describe(const std::system_error& error) { return error.code().message() + "."; }

CommandOutput failedOutput(std::string message) {
    return errorOutput(ExitCode::failed, std::move(message), "failed");
}

// The gate in front of perform. A refusal is thrown before the handler runs, so nothing has been
// changed, and outcome turns it into an output like other errors.
CommandOutput guarded(const Invocation& invocation, ConfigFile& file, const CommandContext& context) {
    const Command& command = invocation.command;
    if (command.isDestructive() && !invocation.yes) {
        // Evaluated left to right: confirm is called only in an interactive context and only if
        // one is set. Without either, the command is refused and nobody is asked.
        bool confirmed = context.interactive && context.confirm && context.confirm("This removes something. Continue?");
        if (!confirmed) throw QuillbayError::cancelled("Pass --yes to confirm.");
    }
    return perform(command, file, context);
}

// Turns whatever a handler throws into an output. The catches must run from specific to general:
// filesystem_error derives from system_error, which derives from std::exception, so an earlier
// general catch would swallow the others and lose the path or the system's reason.
CommandOutput outcome(const Invocation& invocation, ConfigFile& file, const CommandContext& context) {
    try {
        return guarded(invocation, file, context);
    } catch (const QuillbayError& error) {
        return errorOutput(error.exitCode, error.message, error.code);
    } catch (const std::filesystem::filesystem_error& error) {
        return failedOutput(describe(error));
    } catch (const std::system_error& error) {
        return failedOutput(describe(error));
    } catch (const std::exception& error) {
        return failedOutput(error.what());
    } catch (...) {
        return failedOutput("The command failed.");
    }
}

}  // namespace

// Wraps outcome with the rollback of removing commands. The copy has to be taken before the
// command runs, because handlers edit file.document in place.
CommandOutput run(const Invocation& invocation, ConfigFile& file, const CommandContext& context) noexcept {
    try {
        // A removing command that fails half-way (app remove drops the table, then the bundle
        // deletion fails) must not leave the configuration half-removed: it goes back as it was.
        std::optional<TOMLDocument> before;
        // Only removing commands pay for a copy of the document. For the others before stays
        // empty, and that also switches off the restore below.
        if (invocation.command.isDestructive()) before = file.document;
        CommandOutput output = outcome(invocation, file, context);
        // outcome reports failure through the exit status rather than by throwing, so ok() is the
        // test for rolling back. A cancelled command passes here too, and gets back the same
        // content.
        if (before && !output.ok()) file.document = std::move(*before);
        return output;
    } catch (...) {
        // Building the failure output itself failed (out of memory): answer without allocating more.
        return CommandOutput{ExitCode::failed, {}, JSONValue::Object{}};
    }
}

// Calls the handler directly, without the confirmation, rollback and error handling that run adds.
// A caller that uses it on its own has to provide them.
CommandOutput perform(const Command& command, ConfigFile& file, const CommandContext& context) {
    return std::visit(
        [&](const auto& c) -> CommandOutput {
            using T = std::decay_t<decltype(c)>;
            // The visitor is compiled once per command type, and if constexpr keeps only the
            // matching branch, so c.name or c.chord need exist only in the types that use them.
            // The static_assert at the end depends on T and therefore fires only for a type no
            // branch matches: a new command without a handler stops the build. Listing handlers
            // receive payloadWanted, so they can skip building JSON that will not be printed.
            if constexpr (std::is_same_v<T, Command::AppAdd>) return addApp(c, file, context);
            else if constexpr (std::is_same_v<T, Command::AppRemove>) return removeApp(c.name, file, context);
            else if constexpr (std::is_same_v<T, Command::AppList>) return listApps(file, context.payloadWanted);
            else if constexpr (std::is_same_v<T, Command::HotkeySet>) return setHotkey(c.chord, c.target, file, context.apps);
            else if constexpr (std::is_same_v<T, Command::HotkeyUnset>) return unsetHotkey(c.chord, file);
            else if constexpr (std::is_same_v<T, Command::HotkeyList>) return listHotkeys(file, context.payloadWanted);
            else if constexpr (std::is_same_v<T, Command::Tile>) return tile(c, file, context);
            else if constexpr (std::is_same_v<T, Command::RuleAdd>) return addRule(c, file, context.apps);
            else if constexpr (std::is_same_v<T, Command::RuleRemove>) return removeRule(c.target, file, context.apps);
            else if constexpr (std::is_same_v<T, Command::LayoutSave>) return saveLayout(c.name, file, context);
            else if constexpr (std::is_same_v<T, Command::LayoutApply>) return applyLayout(c.name, file, context);
            else if constexpr (std::is_same_v<T, Command::LayoutList>) return listLayouts(file, context.payloadWanted);
            else if constexpr (std::is_same_v<T, Command::ConfigShow>) return showConfig(file, context.payloadWanted);
            else if constexpr (std::is_same_v<T, Command::Apply>) return apply(file, context);
            else if constexpr (std::is_same_v<T, Command::Doctor>) return doctor(file, context);
            else if constexpr (std::is_same_v<T, Command::Ping>) return ping(context);
            else if constexpr (std::is_same_v<T, Command::Help>) return help(file, context);
            else if constexpr (std::is_same_v<T, Command::Version>) return version();
            else if constexpr (std::is_same_v<T, Command::SkillPaths>) return skillPaths(file, context);
            else if constexpr (std::is_same_v<T, Command::SkillInstall>) return installSkill(c.folder, file, context);
            else if constexpr (std::is_same_v<T, Command::SkillUninstall>) return uninstallSkill(c.folder, file, context);
            else static_assert(sizeof(T) == 0, "every command needs a handler");
        },
        command.value);
}

}  // namespace qb::CommandRouter
