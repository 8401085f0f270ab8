// Hot-key log lines; see HotkeyNotice.h.
#include "engine/HotkeyNotice.h"

namespace qb {

void hotkeyNotice(port::LogPort& log, std::string_view message) { log.trace(hotkeyLogCategory, message); }

}  // namespace qb
