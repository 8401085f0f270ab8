/*
 * Checks the flat list of hotkeys that a configuration yields and the clashes found in it. The
 * list is built in passes: web app chords, then the hotkeys table, then the named builtins, then
 * the tile bindings. Chords are brought to one canonical spelling on the way, which is what lets
 * differently written chords be compared as equal. Conflicts follow the order of that list, so a
 * change in the order of passes also changes which entry is reported.
 */
#include "core/query/EffectiveHotkey.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/tile/TileKeys.h"
#include "core/query/QueryFixture.h"

namespace qb {
namespace {

using testing::webApp;

TEST(EffectiveHotkeys, DefaultConfigurationHasBuiltinsThenTileBindingsWithoutConflicts) {
    const QuillbayConfig config;
    const std::vector<EffectiveHotkey> list = effectiveHotkeys(config);
    // Indexes 0 to 3 are the quillbay entries and 4 to 30 the tile bindings, so the last index
    // checked below is 4 + 27 - 1 = 30.
    ASSERT_EQ(list.size(), 4u + 27u);
    EXPECT_EQ(list[0], (EffectiveHotkey{"ctrl+opt+cmd+space", "quillbay.arrange-layer", "builtin"}));
    EXPECT_EQ(list[1], (EffectiveHotkey{"ctrl+opt+cmd+a", "quillbay.agent", "builtin"}));
    EXPECT_EQ(list[2], (EffectiveHotkey{"ctrl+opt+cmd+n", "quillbay.new-app", "builtin"}));
    EXPECT_EQ(list[3], (EffectiveHotkey{"ctrl+opt+cmd+p", "quillbay.layout", "builtin"}));
    EXPECT_EQ(list[4], (EffectiveHotkey{"ctrl+opt+cmd+left", "tile:focus-left", "builtin"}));
    EXPECT_EQ(list[11], (EffectiveHotkey{"ctrl+opt+cmd+l", "tile:focus-right", "builtin"}));
    EXPECT_EQ(list[30], (EffectiveHotkey{"ctrl+opt+cmd+escape", "tile:exit", "builtin"}));
    // The set proves that no default chord is bound twice, independently of hotkeyConflicts, which
    // is asked the same thing at the end.
    std::set<std::string> chords;
    for (const EffectiveHotkey& entry : list) {
        EXPECT_TRUE(chords.insert(entry.chord).second) << entry.chord;
        EXPECT_EQ(entry.source, "builtin");
    }
    EXPECT_TRUE(hotkeyConflicts(config).empty());
}

TEST(EffectiveHotkeys, PassesInOrderWithCanonicalChordsAndBadChordsDropped) {
    QuillbayConfig config;
    // Only mail and docs survive this pass: an empty chord, an absent one and one with an unknown
    // modifier add no entry. "Control+Alt+G" becomes "ctrl+opt+g", and the symbols "⌘⇧E" become
    // "shift+cmd+e", with the modifiers in canonical order.
    config.apps = {webApp("mail", "Mail", "app.quillbay.web.mail", "Control+Alt+G"),
                   webApp("empty", "Empty", "app.quillbay.web.empty", ""),
                   webApp("none", "None", "app.quillbay.web.none"),
                   webApp("bad", "Bad", "app.quillbay.web.bad", "hyperdrive+x"),
                   webApp("docs", "Docs", "app.quillbay.web.docs", "⌘⇧E")};
    config.hotkeys = {{"ctrl+opt+t", "com.apple.Terminal"},
                      {"nope", "org.example.x"},
                      {" CTRL+OPT+F ", "Files"},
                      {"Leader+K", "org.example.k"}};
    // The switch and the empty string each remove one builtin, so two of the four remain.
    config.general.agentHotkeyEnabled = false;
    config.general.newAppHotkey = "";
    // Configuration keys use an underscore where the target has a hyphen: "layout_1" here is
    // "tile:layout-1" in the list.
    config.general.tileHotkeys = {{"fill", "ctrl+opt+shift+f"}, {"layout_1", "not a chord"}};

    const std::vector<EffectiveHotkey> list = effectiveHotkeys(config);
    const std::vector<EffectiveHotkey> head = {
        {"ctrl+opt+g", "app.quillbay.web.mail", "app:mail"},
        {"shift+cmd+e", "app.quillbay.web.docs", "app:docs"},
        {"ctrl+opt+t", "com.apple.Terminal", "hotkeys"},
        {"ctrl+opt+f", "Files", "hotkeys"},
        {"leader+k", "org.example.k", "hotkeys"},
        {"ctrl+opt+cmd+space", "quillbay.arrange-layer", "builtin"},
        {"ctrl+opt+cmd+p", "quillbay.layout", "builtin"},
        {"ctrl+opt+cmd+left", "tile:focus-left", "builtin"},
    };
    // The last element of head is already the first tile binding, hence the minus one: 7 entries
    // before the tiles plus 27 makes 34. The count of 27 also shows that the override for fill
    // replaces its default binding instead of adding one.
    ASSERT_EQ(list.size(), head.size() - 1 + 27);
    EXPECT_EQ(std::vector<EffectiveHotkey>(list.begin(), list.begin() + static_cast<long>(head.size())), head);
    const auto has = [&list](const EffectiveHotkey& wanted) {
        for (const EffectiveHotkey& entry : list) {
            if (entry == wanted) return true;
        }
        return false;
    };
    EXPECT_TRUE(has({"ctrl+opt+shift+f", "tile:fill", "builtin"}));
    EXPECT_TRUE(has({"ctrl+opt+cmd+1", "tile:layout-1", "builtin"}));  // a bad override keeps the default
}

TEST(HotkeyConflicts, RepetitionsAfterTheFirst) {
    QuillbayConfig config;
    config.apps = {webApp("a", "A", "a.app", "cmd+space"), webApp("b", "B", "b.app", "Command+Space"),
                   webApp("c", "C", "c.app", "ctrl+opt+x"), webApp("d", "D", "d.app", "ctrl+opt+x")};
    config.hotkeys = {{"ctrl+opt+x", "e.app"}, {"ctrl+opt+cmd+left", "f.app"}};
    // The first use of a chord is not reported, but each later one is: three uses of ctrl+opt+x
    // give two conflicts. The first field keeps the canonical chord, while the message spells it
    // for display, with cmd as Super and opt as Alt.
    EXPECT_EQ(hotkeyConflicts(config), (std::vector<HotkeyConflict>{
                                           {"cmd+space", "Super+Space is already used."},
                                           {"ctrl+opt+x", "Ctrl+Alt+X is already used."},
                                           {"ctrl+opt+x", "Ctrl+Alt+X is already used."},
                                           // reported where the later entry, the tile binding, stands
                                           {"ctrl+opt+cmd+left", "Ctrl+Alt+Super+← is already used."},
                                       }));
}

TEST(HotkeyConflicts, DisabledAgentChordCannotClash) {
    QuillbayConfig config;
    config.apps = {webApp("a", "A", "a.app", "ctrl+opt+cmd+a")};
    EXPECT_EQ(hotkeyConflicts(config),
              (std::vector<HotkeyConflict>{{"ctrl+opt+cmd+a", "Ctrl+Alt+Super+A is already used."}}));
    // Switching the agent chord off takes its entry out of the list, which leaves the web app as
    // the sole user of the chord.
    config.general.agentHotkeyEnabled = false;
    EXPECT_TRUE(hotkeyConflicts(config).empty());
}

}  // namespace
}  // namespace qb
