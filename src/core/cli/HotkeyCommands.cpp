// hotkey set, hotkey unset and hotkey list: chords that bring an app forward.
#include "core/base/QuillbayError.h"
#include "core/cli/CommandRouter.h"
#include "core/cli/HotkeyAvailability.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/query/EffectiveHotkey.h"
#include "core/query/ResolvedTarget.h"

namespace qb::CommandRouter {
namespace {

// The canonical text of a stored chord, or none when it does not parse.
std::optional<std::string> canonicalOf(std::string_view chord) {
    const std::optional<HotkeyChord> parsed = HotkeyParser::tryParse(chord);
    return parsed ? std::optional<std::string>(parsed->canonical()) : std::nullopt;
}

}  // namespace

CommandOutput setHotkey(const std::string& chord, const std::string& target, ConfigFile& file) {
    QuillbayConfig config = file.decode();
    HotkeyChord parsed = HotkeyParser::parse(chord);
    std::string canonical = parsed.canonical();
    ensureHotkeyAvailable(canonical, config, target);

    auto resolved = resolveTarget(target, config);
    if (!resolved) {
        throw QuillbayError::notFound("No app named " + target +
                                      ". Use a web app name or a bundle id such as com.example.editor.");
    }
    const WebAppRecord* app = resolved->webAppValue();
    // One chord has one owner: every [hotkeys] entry spelling this chord goes, however it is
    // written ("Ctrl+Opt+M" for ctrl+opt+m), or it would fire as well. The check above let only
    // entries of this same target through. A bundle's entry written exactly as the canonical
    // chord stays and is replaced in place below.
    for (const auto& hotkey : config.hotkeys) {
        if (canonicalOf(hotkey.chord) != canonical) continue;
        if (!app && hotkey.chord == canonical) continue;
        file.removeNativeHotkey(hotkey.chord);
    }
    if (app) {
        WebAppRecord changed = *app;
        changed.spec.hotkey = canonical;
        file.upsertApp(changed);
        file.removeNativeHotkey(canonical);  // also a key of that text whose value names no bundle
    } else {
        file.setNativeHotkey(canonical, *resolved->bundleValue());
    }
    return CommandOutput{0, parsed.display() + " \u2192 " + target,
                         JSONValue::Object{{"chord", canonical}, {"target", target}}};
}

CommandOutput unsetHotkey(const std::string& chord, ConfigFile& file) {
    std::string canonical = HotkeyParser::parse(chord).canonical();
    QuillbayConfig config = file.decode();

    bool removed = false;
    for (const auto& app : config.apps) {
        if (!app.spec.hotkey || canonicalOf(*app.spec.hotkey) != canonical) continue;
        WebAppRecord changed = app;
        changed.spec.hotkey.reset();
        file.upsertApp(changed);
        removed = true;
    }
    for (const auto& hotkey : config.hotkeys) {
        if (canonicalOf(hotkey.chord) != canonical) continue;
        // The key as written, so "opt+ctrl+m" goes when ctrl+opt+m is unset.
        file.removeNativeHotkey(hotkey.chord);
        removed = true;
    }
    if (!removed) throw QuillbayError::notFound("No hotkey " + canonical + ".");
    return CommandOutput{0, "Removed " + canonical + ".", JSONValue::Object{{"chord", canonical}}};
}

CommandOutput listHotkeys(const ConfigFile& file) {
    std::string message;
    JSONValue::Array listed;
    for (const auto& hotkey : effectiveHotkeys(file.decode())) {
        if (hotkey.source == "builtin") continue;
        if (!listed.empty()) message += "\n";
        message += hotkey.chord + "\t" + hotkey.bundleIdentifier;
        listed.push_back(JSONValue::Object{
            {"chord", hotkey.chord}, {"bundleIdentifier", hotkey.bundleIdentifier}, {"source", hotkey.source}});
    }
    if (listed.empty()) message = "No hotkeys yet.";
    return CommandOutput{0, std::move(message), JSONValue::Object{{"hotkeys", std::move(listed)}}};
}

}  // namespace qb::CommandRouter
