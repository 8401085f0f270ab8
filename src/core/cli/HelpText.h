// The usage text answered by "help" and printed by the command-line tool.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/config/GeneralConfig.h"
#include "core/hotkey/HeldChords.h"

namespace qb::HelpText {

// A tagline, an empty line, then the usage lines, flags, tile names and chord notes. The chords
// it names are the ones `general` puts in force, in the shown form ("Ctrl+Alt+←"). No newline
// after the last line. A chord whose canonical text is in `held` (the chords the desktop holds,
// known to the running app) is marked "(held)", and a last line, `heldNote`, explains the mark.
std::string render(const GeneralConfig& general, const std::vector<std::string>& held = {},
                   std::string_view heldNote = HeldChords::markNote);

}  // namespace qb::HelpText
