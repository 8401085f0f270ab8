// The surroundings of one command: the time, who can answer questions, the user's folders, the
// packaged skill resources and, inside the app, its controller.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/appid/AppDirectory.h"
#include "core/cli/QuillbayControlling.h"
#include "core/paths/CreatedPaths.h"
#include "core/paths/UserFolders.h"
#include "core/web/HostQuitOutcome.h"
#include "core/web/WebAppHost.h"

namespace qb {

struct CommandContext {
    using Confirm = std::function<bool(const std::string& question)>;
    using IconForURL = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& url)>;

    // Every field but the icon lookup must be given; the default lookup finds no icon.
    CommandContext(std::chrono::system_clock::time_point now, bool interactive, UserFolders folders,
                   std::optional<std::string> hostBinary, std::string skillText,
                   std::vector<std::string> manifestFolders, QuillbayControlling* controller, Confirm confirm,
                   IconForURL iconForURL = {});

    std::chrono::system_clock::time_point now;  // taken once by the caller
    bool interactive;                           // a person can answer `confirm` now
    UserFolders folders;                        // home ("~" in skill folders) and the XDG places
    std::optional<std::string> hostBinary;      // web-host program copied into new bundles
    std::string skillText;                      // the skill file text to install
    std::vector<std::string> manifestFolders;   // agent folders offered for the skill file
    QuillbayControlling* controller;            // the running app, not owned; null in the tool
    Confirm confirm;                            // asked only when `interactive`
    IconForURL iconForURL;                      // never empty after construction
    // False when only the message will be printed (no "--json"): listing and showing commands
    // then leave their JSON payload an empty object instead of building it.
    bool payloadWanted = true;
    // Installed apps (and, in the app, open windows) that app arguments may name; none: only
    // web apps, desktop-file names and identifiers with a dot are understood.
    AppDirectory* apps = nullptr;
    // When given, what a command creates on disk beside the document (the bundle, desktop
    // entry and icon of "app add") is noted here, so the caller can take it back when the
    // document cannot be saved. Not owned.
    CreatedPaths* created = nullptr;
    // When given, asks the web app running from this data folder, if one runs, to quit, ends
    // it (only a process running its host program) when it does not in time, and tells how it
    // went ("app remove" before it deletes the bundle, within the time its caller waits for the
    // answer).
    std::function<HostQuitOutcome(const WebAppHost& host)> quitWebApp;
};

}  // namespace qb
