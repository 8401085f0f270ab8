// Configuration checks of the doctor command.
#include "core/cli/ConfigDoctor.h"

#include "core/base/QuillbayError.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/query/EffectiveHotkey.h"
#include "core/tile/TileKeys.h"
#include "core/tile/TileSlot.h"
#include "core/web/WebAddress.h"

namespace qb {
namespace {

// validatedWebURL reports a bad address by throwing, so its QuillbayError becomes false here and
// the value it returns is dropped.
bool isWebAddress(std::string_view text) {
    try {
        validatedWebURL(text);
        return true;
    } catch (const QuillbayError&) {
        return false;
    }
}

// Stops at the first leader chord in force. A chord that does not parse counts as no leader chord.
bool bindsLeaderChord(const QuillbayConfig& config) {
    for (const auto& hotkey : effectiveHotkeys(config)) {
        const std::optional<HotkeyChord> chord = HotkeyParser::tryParse(hotkey.chord);
        if (chord && chord->isLeader()) return true;
    }
    return false;
}

}  // namespace

std::vector<DoctorCheck> configDoctor(const QuillbayConfig& config) {
    using Status = DoctorCheck::Status;
    std::vector<DoctorCheck> checks;
    // This entry has to stay first: the doctor command overwrites checks.front() with a fail when
    // the running app reports that the file on disk does not read.
    checks.push_back({"config", Status::pass, "config.toml parsed."});

    for (const auto& conflict : hotkeyConflicts(config)) {
        checks.push_back({"hotkey", Status::fail, conflict.detail});
    }

    const auto& overrides = config.general.tileHotkeys;
    for (const auto& binding : TileKeys::bindings()) {
        auto entry = overrides.find(binding.id);
        // The lookup goes from the known binding ids to the overrides, so an override under an
        // unknown id gives nothing here; fileDoctor warns about that key instead.
        if (entry == overrides.end() || HotkeyParser::tryParse(entry->second)) continue;
        checks.push_back({"hotkey", Status::fail, "Tile hotkey " + binding.id + " could not be read."});
    }

    for (const auto& app : config.apps) {
        const auto& spec = app.spec;
        // The three checks of an app are independent, so one app can give up to three fails under
        // its slug. A tile or hotkey that is not set gives none.
        if (!isWebAddress(spec.url)) {
            checks.push_back({app.slug, Status::fail, spec.url + " is not an http or https address."});
        }
        if (spec.tile && !parseTileSlot(*spec.tile)) {
            checks.push_back({app.slug, Status::fail, "Unknown tile " + *spec.tile + "."});
        }
        if (spec.hotkey && !HotkeyParser::tryParse(*spec.hotkey)) {
            checks.push_back({app.slug, Status::fail, "Hotkey " + *spec.hotkey + " could not be read."});
        }
    }

    // A missing leader key matters only once some chord waits for it. Being a warning, it leaves
    // the command's exit status at 0.
    if (bindsLeaderChord(config) && !HotkeyParser::parseLeader(config.general.leaderKey)) {
        checks.push_back({"leader", Status::warn, "A leader+ hotkey is set, but leader_key is empty."});
    }
    if (config.general.agentHotkeyEnabled && config.general.agentCommand.empty()) {
        checks.push_back({"agent", Status::warn, "The agent hotkey is on, and no agent command is set yet."});
    }
    return checks;
}

}  // namespace qb
