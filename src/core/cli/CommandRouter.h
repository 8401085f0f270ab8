// Executes one parsed command against the configuration document and the context, and always
// answers with a CommandOutput. The one place where commands take effect, for the command-line
// tool and for the app alike. It never reads or writes config.toml itself: the caller loads
// the document, hands it in for in-place edits and writes it back when its text changed.
#pragma once

#include <optional>
#include <string>

#include "core/cli/Command.h"
#include "core/cli/CommandContext.h"
#include "core/cli/CommandOutput.h"
#include "core/cli/Invocation.h"
#include "core/config/ConfigFile.h"

namespace qb::CommandRouter {

// The entry point. A removing command without "--yes" is performed only when the context is
// interactive and `confirm` answers true; otherwise the result is "cancelled" (exit status 7,
// "Pass --yes to confirm."). A QuillbayError becomes its exit status and message with the
// payload {"code": <code>}; any other error exit status 8 with its description and
// {"code": "failed"}. A removing command (Command::isDestructive) that fails leaves the
// document exactly as it was; changes other commands made before a failure stay (app add keeps
// its new record when the bundle write fails). Never throws.
CommandOutput run(const Invocation& invocation, ConfigFile& file, const CommandContext& context) noexcept;

// Sends the command to its handler below. Throws what the handler throws.
CommandOutput perform(const Command& command, ConfigFile& file, const CommandContext& context);

// Handlers. Each decodes the document afresh, edits it in place where the command changes the
// configuration, and returns the success output or throws QuillbayError (or a file-system error).

// Web apps (AppCommands.cpp).
CommandOutput addApp(const Command::AppAdd& arguments, ConfigFile& file, const CommandContext& context);
// Asks the web app to quit (CommandContext::quitWebApp) before it deletes the bundle; the
// message adds when it had to be ended or still runs.
CommandOutput removeApp(const std::string& name, ConfigFile& file, const CommandContext& context);
// Where the web app keeps its data, and its running host its lock: the data store its bundle's
// Info.plist names, else the one its identifier gives (as the host decides).
std::string webAppDataFolder(const WebAppRecord& app, const UserFolders& folders);
// The data folder (webAppDataFolder) and the bundle's host program of the web app.
WebAppHost webAppHost(const WebAppRecord& app, const UserFolders& folders);
// webAppHost of the web app that "app remove <name>" would remove from the document; none when
// the name is no web app's.
std::optional<WebAppHost> removedAppHost(const std::string& name, const ConfigFile& file, const UserFolders& folders);
// The listing and showing handlers build their payload only when `payloadWanted`; otherwise it
// is an empty object.
CommandOutput listApps(const ConfigFile& file, bool payloadWanted = true);
// The same from the decoded configuration (the tool decodes a large file while reading it).
CommandOutput listApps(const QuillbayConfig& config, bool payloadWanted = true);

// App hotkeys (HotkeyCommands.cpp).
CommandOutput setHotkey(const std::string& chord, const std::string& target, ConfigFile& file,
                        AppDirectory* apps = nullptr);
CommandOutput unsetHotkey(const std::string& chord, ConfigFile& file);
CommandOutput listHotkeys(const ConfigFile& file, bool payloadWanted = true);

// Live windows through the controller (TileCommand.cpp, LayoutCommands.cpp).
CommandOutput tile(const Command::Tile& arguments, const ConfigFile& file, const CommandContext& context);
CommandOutput saveLayout(const std::string& name, ConfigFile& file, const CommandContext& context);
CommandOutput applyLayout(const std::string& name, const ConfigFile& file, const CommandContext& context);
CommandOutput listLayouts(const ConfigFile& file, bool payloadWanted = true);

// Placement rules (RuleCommands.cpp).
CommandOutput addRule(const Command::RuleAdd& arguments, ConfigFile& file, AppDirectory* apps = nullptr);
CommandOutput removeRule(const std::string& target, ConfigFile& file, AppDirectory* apps = nullptr);

// The configuration as a whole (ConfigCommands.cpp, DoctorCommand.cpp).
CommandOutput showConfig(const ConfigFile& file, bool payloadWanted = true);
// Writes the bundle of every recorded web app missing on disk, each whole or not at all;
// changes no configuration. When a desktop entry that Quillbay did not write has the id of one
// (missing or present), the others are still written and then the first such refusal is thrown.
void reconcile(const QuillbayConfig& config, const CommandContext& context);
CommandOutput apply(const ConfigFile& file, const CommandContext& context);
CommandOutput doctor(const ConfigFile& file, const CommandContext& context);

// Small answers (SmallAnswers.cpp).
CommandOutput ping(const CommandContext& context);
// ping's answer where a controller runs.
CommandOutput pong();
// Inside the app, the chords the desktop holds are marked.
CommandOutput help(const ConfigFile& file, const CommandContext& context);
CommandOutput version();

// Skill files (SkillCommands.cpp).
CommandOutput skillPaths(const ConfigFile& file, const CommandContext& context);
CommandOutput installSkill(const std::string& folder, ConfigFile& file, const CommandContext& context);
CommandOutput uninstallSkill(const std::string& folder, ConfigFile& file, const CommandContext& context);

}  // namespace qb::CommandRouter
