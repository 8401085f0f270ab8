// Asks the web host running from a web app's data folder to quit, as `app remove` does before
// it deletes the bundle the host runs from, and ends one that does not quit in time (a host
// stopped or hung would otherwise keep its window on a deleted program).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "core/web/HostQuitOutcome.h"
#include "core/web/WebAppHost.h"

namespace qb::WebHostQuit {

// Sends the quit request to the host that holds the lock of `host.dataFolder` and waits until
// the lock is free, `limit` in all. A host still running when endingTime(limit) is left is
// ended: SIGTERM, then SIGKILL halfway through that time (a killed host gets a moment to go,
// even past `limit`). Only the web app's host is ever signalled, and never this process: the
// one listening on the web app's socket (its peer credentials) when it holds the lock, else the
// one holding the lock, of this user either way, and only once its executable is found to be
// `host.program` (also when that file has been replaced since it started) through the pidfd
// then signalled; when none can be told, none is (stillRunning), and a holder that runs
// another program is left alone (heldByAnother). Quits of one data folder take turns: one
// started while another runs waits for it (within its own `limit`). `privateFolder` is the
// user's private socket folder (WebHostSocket::privateFolder), where a host with a long folder
// path listens.
HostQuitOutcome quit(const WebAppHost& host, const std::string& privateFolder, std::chrono::milliseconds limit);

// The part of `limit` kept for ending a host that did not quit: a quarter, half a second at
// most (a host that quits writes what it keeps first, so it gets all the rest).
std::chrono::milliseconds endingTime(std::chrono::milliseconds limit);

// CommandContext::quitWebApp for one command: quit() within `limit`, each data folder once, so
// a command run again (on an edit that came meanwhile) hears how it went the first time; the
// outcomes in `known` (a quit done before the command ran) are taken as they are.
std::function<HostQuitOutcome(const WebAppHost& host)> forCommand(
    std::string privateFolder, std::chrono::milliseconds limit, std::map<std::string, HostQuitOutcome> known = {});

// How long `app remove` may give a running web app when its answer is awaited `timeoutSeconds`
// (the tool's --timeout): all but a second, and half at least, so the answer comes in time.
std::chrono::milliseconds limitWithin(double timeoutSeconds);

}  // namespace qb::WebHostQuit
