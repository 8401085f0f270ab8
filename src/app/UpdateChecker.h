// Notify-only software updates: asks the build's update feed whether a newer Quillbay exists and
// says so. It never downloads or runs anything. Checks run on a worker; results come back on
// the main thread. Without a feed address (the normal build) every check answers that this
// build has no update feed. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/paths/UserFolders.h"
#include "platform/ports/Ports.h"

namespace qb {

class UpdateChecker {
public:
    enum class Outcome { noFeed, upToDate, available, failed };

    struct Report {
        Outcome outcome = Outcome::noFeed;
        // "This build has no update feed.", "Quillbay <v> is up to date.", "Quillbay <new> is
        // available." (+ " Download it from <url>." when the feed names one), or "Quillbay
        // could not check for updates."
        std::string message;
        friend bool operator==(const Report&, const Report&) = default;
    };
    // userInitiated: the check came from checkForUpdates(); automatic checks report only an
    // available update.
    using Reporter = std::function<void(const Report& report, bool userInitiated)>;

    // Hours between two looks at whether a daily automatic check is due.
    static constexpr double automaticPollSeconds = 3600;

    // `feed`: the build's feed address (ServiceEndpoints::updateFeedURL()); `folders` locate the
    // stamp of the last attempt; `version` is the running version.
    UpdateChecker(const port::Ports& ports, std::optional<std::string> feed, UserFolders folders, std::string version,
                  Reporter report);
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    void setAutomaticallyChecks(bool on) { automaticallyChecks_ = on; }
    bool automaticallyChecks() const { return automaticallyChecks_; }
    // Updates are never downloaded; there is no switch to turn that on.
    static constexpr bool automaticallyDownloads() { return false; }

    // The first call starts the automatic checks: with a feed, one now when a day has passed
    // since the last attempt, then again whenever a day has passed, while automatic checks
    // are on. Later calls do nothing.
    void start();
    bool started() const { return started_; }

    // A check the user asked for: reports every outcome. While a check runs, a second request
    // only makes its outcome reported.
    void checkForUpdates();
    bool checking() const { return checking_; }

private:
    void automaticCheck();
    void check(bool userInitiated);
    void finish(const std::optional<std::vector<std::uint8_t>>& body);

    port::Ports ports_;
    std::optional<std::string> feed_;
    UserFolders folders_;
    std::string version_;
    Reporter report_;
    bool automaticallyChecks_ = false;
    bool started_ = false;
    bool checking_ = false;
    bool userWaiting_ = false;
    std::shared_ptr<port::TimerHandle> timer_;
    std::shared_ptr<UpdateChecker*> self_;
};

}  // namespace qb
