// The one writer of the hot-key centre's and the key tap's log lines, all under "Hotkey": their
// trace of every registration and press, which the real log writes only when asked.
#pragma once

#include <string_view>

#include "platform/ports/LogPort.h"

namespace qb {

inline constexpr std::string_view hotkeyLogCategory = "Hotkey";

// Traces `message` as one line under the "Hotkey" category.
void hotkeyNotice(port::LogPort& log, std::string_view message);

}  // namespace qb
