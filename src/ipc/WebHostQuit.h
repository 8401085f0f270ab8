// Asks the web host running from a web app's data folder to quit, as `app remove` does before
// it deletes the bundle the host runs from, and waits until the host has let go of its lock.
#pragma once

#include <chrono>
#include <string>

namespace qb::WebHostQuit {

// True once no host runs from `dataFolder` (none ran, or the one that ran ended within `limit`);
// false when one still holds its lock after `limit`, or cannot be reached. `privateFolder` is the
// user's private socket folder (WebHostSocket::privateFolder), where a host with a long folder
// path listens.
bool quit(const std::string& dataFolder, const std::string& privateFolder, std::chrono::milliseconds limit);

// How long the tool and the tray app wait for a host to end: it closes its windows and lets the
// engine write what it keeps first. A host that takes longer keeps running.
inline constexpr std::chrono::milliseconds patience{10000};

}  // namespace qb::WebHostQuit
