// hotkey set, hotkey unset and hotkey list: chords that bring an app forward.
#include "core/base/QuillbayError.h"
#include "core/cli/CommandPayloads.h"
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

CommandOutput setHotkey(const std::string& chord, const std::string& target, ConfigFile& file, AppDirectory* apps) {
    // One decode, and one parse of each stored chord: the effective list and the canonical
    // texts of the [hotkeys] entries come from the same pass.
    const QuillbayConfig config = file.decode();
    const HotkeyChord parsed = HotkeyParser::parse(chord);
    const std::string canonical = parsed.canonical();
    std::vector<std::optional<std::string>> nativeChords;
    const std::vector<EffectiveHotkey> effective = effectiveHotkeys(config, nativeChords);
    const auto resolved = resolveTarget(target, config, apps);
    ensureHotkeyAvailable(parsed, effective,
                          resolved ? std::optional<std::string>(resolved->bundleIdentifier()) : std::nullopt);
    if (!resolved) {
        throw QuillbayError::notFound("No app named " + target +
                                      ". Use a web app name or an app id such as com.example.editor.");
    }
    const WebAppRecord* app = resolved->webAppValue();
    // One chord has one owner: every [hotkeys] entry spelling this chord goes, however it is
    // written ("Ctrl+Opt+M" for ctrl+opt+m), or it would fire as well. The check above let only
    // entries of this same target through. A bundle's entry written exactly as the canonical
    // chord stays and is replaced in place below.
    for (std::size_t i = 0; i < config.hotkeys.size(); ++i) {
        const NativeHotkey& hotkey = config.hotkeys[i];
        if (nativeChords[i] != canonical) continue;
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
    // The answer names the app as it was stored: the web app's name, the app's id.
    const std::string stored = app ? app->spec.name : *resolved->bundleValue();
    return CommandOutput{0, parsed.display() + " \u2192 " + stored,
                         JSONValue::Object{{"chord", canonical}, {"target", target}}};
}

CommandOutput unsetHotkey(const std::string& chord, ConfigFile& file) {
    const HotkeyChord parsed = HotkeyParser::parse(chord);
    const std::string canonical = parsed.canonical();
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
    // Said in the keys' words, as every answer but the list's; the payload keeps the file's tokens.
    if (!removed) throw QuillbayError::notFound("No hotkey " + parsed.display() + ".");
    return CommandOutput{0, "Removed " + parsed.display() + ".", JSONValue::Object{{"chord", canonical}}};
}

CommandOutput listHotkeys(const ConfigFile& file, bool payloadWanted) {
    std::string message;
    bool any = false;
    JSONValue::Array listed;
    for (auto& hotkey : effectiveHotkeys(file.decode())) {
        if (hotkey.source == "builtin") continue;
        if (any) message += '\n';
        any = true;
        message += hotkey.chord;
        message += '\t';
        message += hotkey.bundleIdentifier;
        if (!payloadWanted) continue;
        JSONValue::Object entry;
        entry.emplace("chord", std::move(hotkey.chord));
        entry.emplace("bundleIdentifier", std::move(hotkey.bundleIdentifier));
        entry.emplace("source", std::move(hotkey.source));
        listed.emplace_back(std::move(entry));
    }
    if (!any) message = "No hotkeys yet.";
    CommandOutput output{0, std::move(message)};
    if (payloadWanted) output.payload = objectWith("hotkeys", std::move(listed));
    return output;
}

}  // namespace qb::CommandRouter
