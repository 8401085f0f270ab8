// How the web host of a web app took the request to quit that `app remove` sends before it
// deletes the bundle the host runs from; the command's answer says it.
#pragma once

namespace qb {

enum class HostQuitOutcome {
    notRunning,    // no host ran from the web app's data folder
    quit,          // it quit when asked
    ended,         // it did not quit in time and was ended
    stillRunning,  // it could be neither reached nor ended: it still runs
    heldByAnother, // the lock is held by a process that is not the web app's host: left alone
};

}  // namespace qb
