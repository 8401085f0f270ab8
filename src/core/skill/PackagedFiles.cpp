// The packaged resource files. SKILL.md is what `skill install` writes into agent folders;
// skill-folders.json lists the folders where known coding agents look for skills.
#include "core/skill/PackagedFiles.h"

namespace qb::PackagedFiles {
namespace {

// Holds the packaged texts as raw string literals and hands them out by name as views, without
// copying. Each literal runs up to its own closing delimiter, so quotes, backslashes and line
// breaks inside are taken as written. The first byte follows the opening parenthesis directly,
// which keeps the "---" header at the very start of the file. Spaces and line ends count:
// SkillPaths::status compares whole texts, so after any edit here a copy installed earlier is
// reported as outdated. The text must stay valid UTF-8, or BundledResources::load gives none.
constexpr std::string_view skillMarkdown = R"qbskill(---
name: quillbay
description: Arrange windows, bind app hotkeys, save layouts and make web apps with the quillbay command-line tool. Use when the user asks to tile or move windows, set a keyboard shortcut for an app, save or restore a window layout, or wrap a website into its own app.
---

# Quillbay

Quillbay is a keyboard-driven window manager that lives in the tray. Everything it does can be
driven from a terminal with the `quillbay` command. All settings live in one hand-edited file,
`~/.config/quillbay/config.toml`; the command edits it in place and keeps its comments, so prefer
the command over editing the file yourself.

When the tray app runs, `quillbay` sends each command to it. Otherwise it edits the file directly;
commands that move live windows (tile, layout save, layout apply, ping) then fail with exit
status 3 and ask the user to open Quillbay.

## Commands

```
quillbay app add <url> --name <name> [--hotkey <chord>] [--tile <tile>] [--icon <path>] [--css <text>] [--js <text>]
quillbay app list
quillbay app remove <name> --yes
quillbay hotkey set <chord> <app>
quillbay hotkey unset <chord> --yes
quillbay hotkey list
quillbay tile <app> <tile> [--display <n>]
quillbay rule add <app> --tile <tile> [--display <n>] [--title <regex>]
quillbay rule remove <app> --yes
quillbay layout save <name>
quillbay layout apply <name>
quillbay layout list
quillbay config show
quillbay apply
quillbay doctor
quillbay ping
quillbay skill paths
quillbay skill install <folder>
quillbay skill uninstall <folder> --yes
quillbay version
quillbay help
```

- `<app>` is a web app's name or slug, or an application id that contains a dot, such as
  `org.mozilla.firefox`.
- `app add` makes a web app: its own window and icon for one website. Without `--name` it is
  named after the site's host.
- `rule add` decides where new windows of an app open; `tile` moves the windows that are open now.
- `apply` rebuilds web apps that are missing on disk; `doctor` checks the configuration and
  reports hotkey clashes.

## Global flags

- `--json` prints one JSON object: `{"exitCode":0,"message":"...","ok":true,"result":{...}}`.
  Use it whenever you read the answer in a program.
- `--yes` confirms a command that removes something. Without it a removing command fails with
  exit status 7 and changes nothing. Ask the user before you pass it.
- `--config <path>` works on another configuration file instead of asking the running app.
- `--timeout <sec>` sets how long to wait for the tray app (default 5 seconds).

Options may stand anywhere on the line; `--` ends option scanning.

## Tiles

left-half, right-half, top-half, bottom-half, left-third, center-third, right-third,
left-two-thirds, right-two-thirds, top-left, top-right, bottom-left, bottom-right, fill.
`left`, `right`, `top` and `bottom` mean the halves; `max`, `maximize` and `full` mean fill.
Displays are counted from 1.

## Chords

Chords join the modifiers ctrl, opt, shift and cmd with a key by "+": `ctrl+opt+m`, `opt+cmd+space`.
`leader+e` means: tap the leader key (set as leader_key in config.toml), then e. Chords are stored
in a fixed order (ctrl, opt, shift, cmd), so `opt+ctrl+m` is the same chord as `ctrl+opt+m`.
Some chords belong to Quillbay itself (ctrl+opt+cmd+space opens the arrange layer) or to the desktop;
`hotkey set` refuses them with exit status 6.

## Exit statuses

| status | meaning |
|---|---|
| 0 | success |
| 1 | usage: a bad command line, chord, tile or web address |
| 2 | config.toml cannot be read |
| 3 | the tray app is not running |
| 5 | the named app, hotkey, rule or layout does not exist |
| 6 | conflict: the name or chord is taken |
| 7 | a removing command was not confirmed with --yes |
| 8 | anything else failed, including a failing doctor check |

## Examples

```
quillbay app add https://mail.example.com --name Mail --hotkey ctrl+opt+m --tile left-half
quillbay hotkey set ctrl+opt+t org.gnome.Terminal
quillbay tile Mail right-half --display 2
quillbay rule add org.mozilla.firefox --tile right-two-thirds
quillbay layout save Writing
quillbay --json app list
quillbay app remove Mail --yes
```
)qbskill";

// BundledResources::skillFolders reads this text and needs an object whose "folders" is an array
// made only of strings; anything else gives an empty list. The order here is the order of the
// result. The "~" is kept as written and replaced by SkillPaths::expand, which knows it only alone
// or before a "/". SkillPaths::classify also accepts a folder whose parent exists:
// "~/.claude/skills" counts as present once "~/.claude" is there. The skill file for that entry
// would be "~/.claude/skills/quillbay/SKILL.md".
constexpr std::string_view skillFoldersJSON = R"qbjson({
  "folders": [
    "~/.claude/skills",
    "~/.codex/skills",
    "~/.gemini/skills",
    "~/.config/opencode/skills",
    "~/.cursor/skills",
    "~/.agents/skills"
  ]
}
)qbjson";

}  // namespace

// Names are compared byte for byte, so "skill.md" or a name with a folder in front finds nothing.
// The views point at literals that live as long as the program, so a caller may keep them.
std::optional<std::string_view> find(std::string_view name) {
    if (name == "SKILL.md") return skillMarkdown;
    if (name == "skill-folders.json") return skillFoldersJSON;
    // A new packaged file needs its own comparison above; without one its text cannot be reached.
    return std::nullopt;
}

}  // namespace qb::PackagedFiles
