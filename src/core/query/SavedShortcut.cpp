// Shortcut rows for the settings window; see SavedShortcut.h.
#include "core/query/SavedShortcut.h"

#include "core/appid/AppIds.h"
#include "core/query/ResolvedTarget.h"

namespace qb {

std::string_view rawValue(SavedShortcutKind kind) {
    return kind == SavedShortcutKind::webApp ? "webApp" : "appHotkey";
}

std::vector<SavedShortcut> savedShortcuts(const QuillbayConfig& config, const std::vector<InstalledApp>* installed) {
    std::vector<SavedShortcut> rows;
    rows.reserve(config.apps.size() + config.hotkeys.size());
    for (const WebAppRecord& app : config.apps) {
        const WebAppSpec& spec = app.spec;
        // The values follow the field order of SavedShortcut, so reordering its fields means
        // reordering this list. The address appears twice, as the detail shown and as url; the
        // closing nullopt is the icon.
        rows.push_back({"app:" + app.slug, SavedShortcutKind::webApp, spec.name, spec.url, spec.hotkey,
                        spec.bundleIdentifier, app.slug, spec.iconPath, spec.tile, spec.url, std::nullopt});
    }
    // Built once for all hotkeys, so the web app names are folded a single time. It refers to
    // config rather than copying it, and it resolves without looking at installed apps, which is
    // why those are searched separately below.
    const TargetResolver targets(config);
    for (const NativeHotkey& hotkey : config.hotkeys) {
        SavedShortcut row;
        row.id = "hotkey:" + hotkey.chord;
        row.kind = SavedShortcutKind::appHotkey;
        row.hotkey = hotkey.chord;
        row.bundleIdentifier = hotkey.bundleIdentifier;
        const std::optional<ResolvedTarget> target = targets.resolve(hotkey.bundleIdentifier);
        // The pointer is null both when nothing was resolved and when the target is a plain bundle
        // identifier, so both cases take the else branch.
        if (const WebAppRecord* app = target ? target->webAppValue() : nullptr) {
            row.name = app->spec.name;
            row.detail = app->spec.url;
        } else {
            const InstalledApp* entry = installed ? AppIds::entryOf(hotkey.bundleIdentifier, *installed) : nullptr;
            // An entry with an empty name is treated like a missing one here, though its icon can
            // still be used below.
            row.name = entry && !entry->name.empty() ? entry->name : shortAppName(hotkey.bundleIdentifier);
            row.detail = hotkey.bundleIdentifier;
            if (entry && !entry->icon.empty()) row.icon = entry->icon;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

// The part after the last "/", trailing slashes ignored; "/" for a text of slashes only.
std::string lastPathComponent(std::string_view path) {
    // For "/opt/tool/" this finds the final "l", the text is cut to "/opt/tool", and the part
    // after its last slash is "tool".
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string_view::npos) return path.empty() ? "" : "/";
    const std::string_view trimmed = path.substr(0, end + 1);
    const std::size_t slash = trimmed.rfind('/');
    return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

}  // namespace

std::string shortAppName(std::string_view text) {
    // Slashes are tested before dots, so "/opt/my.app" gives "my.app" and not "app".
    if (text.find('/') != std::string_view::npos) return lastPathComponent(text);
    std::string_view last;
    std::size_t start = 0;
    // Keeps the last non-empty piece seen: "org.example.Tool." gives "Tool", since the empty piece
    // after the final dot is ignored. The bound includes size() because start lands there after a
    // trailing dot. A text of dots only leaves no piece and is returned whole.
    while (start <= text.size()) {
        const std::size_t dot = text.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? text.size() : dot;
        if (end > start) last = text.substr(start, end - start);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return std::string(last.empty() ? text : last);
}

}  // namespace qb
