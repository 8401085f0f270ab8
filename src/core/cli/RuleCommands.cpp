// rule add and rule remove: where new windows of an app open.
#include <algorithm>

#include "core/base/QuillbayError.h"
#include "core/base/UnicodeText.h"
#include "core/cli/CommandRouter.h"
#include "core/cli/RequireSlot.h"
#include "core/query/ResolvedTarget.h"
#include "core/web/WebAppSlug.h"

namespace qb::CommandRouter {
namespace {

// Whether [rules.<slug>] is a rule for this web app: by its bundle identifier, or without one
// through `app`, which names the first web app whose slug equals it or whose name equals it
// ignoring case (as placement matches it).
bool hasOwnRule(const QuillbayConfig& config, const WebAppRecord& app) {
    for (const TileRule& rule : config.rules) {
        if (rule.id != app.slug) continue;
        if (!rule.bundleIdentifier.empty()) return rule.bundleIdentifier == app.spec.bundleIdentifier;
        if (!rule.app) return false;
        auto named = std::find_if(config.apps.begin(), config.apps.end(), [&](const WebAppRecord& candidate) {
            return candidate.slug == *rule.app || UnicodeText::equalIgnoringCase(candidate.spec.name, *rule.app);
        });
        return named != config.apps.end() && named->spec.bundleIdentifier == app.spec.bundleIdentifier;
    }
    return false;
}

}  // namespace

CommandOutput addRule(const Command::RuleAdd& arguments, ConfigFile& file, AppDirectory* apps) {
    std::string slotName(tileSlotName(requireSlot(arguments.tile)));
    QuillbayConfig config = file.decode();
    auto target = resolveTarget(arguments.target, config, apps);
    if (!target) throw QuillbayError::notFound("No app named " + arguments.target + ".");

    // The answer names the app as it was stored (the web app's name, the app's id) and
    // everything the rule holds.
    std::string answer;
    if (const WebAppRecord* app = target->webAppValue()) {
        answer = app->spec.name;
    } else {
        answer = *target->bundleValue();
    }
    answer += " opens on " + slotName;
    if (arguments.display) answer += " of display " + std::to_string(*arguments.display);
    if (arguments.title) answer += ", for titles matching \"" + *arguments.title + "\"";
    answer += ".";

    if (const WebAppRecord* app = target->webAppValue()) {
        if (!arguments.title && !arguments.display) {
            // A web app carries its own tile; a rule is needed only for a title or a display.
            WebAppRecord changed = *app;
            changed.spec.tile = slotName;
            file.upsertApp(changed);
            // Rules win over the app's own tile, so the rule an earlier "--title" or "--display"
            // wrote would keep placing the app. A table of that name for another app stays.
            if (hasOwnRule(config, *app)) file.removeRule(app->slug);
        } else {
            file.upsertRule(TileRule{app->slug, app->spec.bundleIdentifier, std::nullopt, arguments.title, slotName,
                                     arguments.display});
        }
    } else {
        const std::string& bundle = *target->bundleValue();
        file.upsertRule(TileRule{slugify(bundle), bundle, std::nullopt, arguments.title, slotName, arguments.display});
    }
    return CommandOutput{0, answer, JSONValue::Object{{"target", arguments.target}, {"tile", slotName}}};
}

CommandOutput removeRule(const std::string& target, ConfigFile& file, AppDirectory* apps) {
    QuillbayConfig config = file.decode();
    auto resolved = resolveTarget(target, config, apps);
    auto notFound = [&] { return QuillbayError::notFound("No rule for " + target + "."); };

    if (!resolved) {
        bool found = std::any_of(config.rules.begin(), config.rules.end(),
                                 [&](const TileRule& rule) { return rule.id == target; });
        if (!found) throw notFound();
        file.removeRule(target);
    } else if (const WebAppRecord* app = resolved->webAppValue()) {
        WebAppRecord changed = *app;
        changed.spec.tile.reset();
        file.upsertApp(changed);
        file.removeRule(app->slug);
    } else {
        // The app's id first; a rule written for the text as typed (before it resolved to an
        // installed app) is found too.
        const auto ruleFor = [&](const std::string& bundle) {
            const std::string slug = slugify(bundle);
            return std::find_if(config.rules.begin(), config.rules.end(), [&](const TileRule& candidate) {
                return candidate.bundleIdentifier == bundle || candidate.id == slug;
            });
        };
        auto rule = ruleFor(*resolved->bundleValue());
        const std::string typed(UnicodeText::trimmed(target));
        if (rule == config.rules.end() && typed != *resolved->bundleValue()) rule = ruleFor(typed);
        if (rule == config.rules.end()) throw notFound();
        file.removeRule(rule->id);
    }
    return CommandOutput{0, "Removed the rule for " + target + ".", JSONValue::Object{{"target", target}}};
}

}  // namespace qb::CommandRouter
