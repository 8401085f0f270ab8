// The doctor's findings about config.toml as written, each with its line: what the lenient
// reading of the file passes over without a word (a chord it cannot read, a tile it does not
// know, a key its table does not take). The reading itself stays as lenient as it is.
#pragma once

#include <vector>

#include "core/cli/DoctorCheck.h"
#include "core/config/ConfigFile.h"

namespace qb {

// In document order: a "hotkey" fail for a chord under [hotkeys] or a chord setting of
// [general] that does not read ("Line <n>: Hotkey <chord> could not be read."); a fail named
// after a rule or layout table for a tile it does not know ("Line <n>: Unknown tile <tile>.");
// a "config" warning for a key its table does not take, or a table Quillbay does not read. Keys
// of a document edited in memory have no line and give none of these. Never throws.
std::vector<DoctorCheck> fileDoctor(const ConfigFile& file);

}  // namespace qb
