// The feed answer is outside input: it is only decoded and compared, and the address it names
// is shown, never opened or fetched.
#include "app/UpdateChecker.h"

#include <chrono>
#include <exception>

#include "core/paths/QuillbayPaths.h"
#include "core/update/UpdateHTTP.h"
#include "core/update/UpdateStamp.h"
#include "core/update/UpdateWire.h"
#include "core/update/VersionNumber.h"

namespace qb {

namespace {

// A feed answer is a few hundred bytes; anything this large is not one.
constexpr std::size_t feedLimit = 256 * 1024;

}  // namespace

// Callbacks reach the checker through self_: the timer and a running fetch hold only weak copies
// of it, so neither keeps the object alive. Nothing is scheduled or fetched before start() or
// checkForUpdates().
UpdateChecker::UpdateChecker(const port::Ports& ports, std::optional<std::string> feed, UserFolders folders,
                             std::string version, Reporter report)
    : ports_(ports),
      feed_(std::move(feed)),
      folders_(std::move(folders)),
      version_(std::move(version)),
      report_(std::move(report)),
      self_(std::make_shared<UpdateChecker*>(this)) {}

UpdateChecker::~UpdateChecker() {
    // With self_ gone, lock() fails in a fetch result still on its way, which is then dropped
    // instead of calling finish() on a destroyed object.
    self_.reset();
    if (timer_) timer_->invalidate();
}

void UpdateChecker::start() {
    if (started_) return;
    started_ = true;
    if (!feed_) return;
    automaticCheck();
    timer_ = ports_.mainLoop.schedule(automaticPollSeconds, true, [self = std::weak_ptr<UpdateChecker*>(self_)] {
        if (auto alive = self.lock()) (*alive)->automaticCheck();
    });
}

void UpdateChecker::automaticCheck() {
    // The switch is read at each poll, so turning it on after start() takes effect at the next
    // hourly tick. checking_ keeps a poll from starting a second fetch beside a running one.
    if (!automaticallyChecks_ || checking_) return;
    const auto stamp = UpdateDisk::load(QuillbayPaths::updateStampFile(folders_));
    std::optional<std::chrono::system_clock::time_point> last;
    if (stamp) last = stamp->lastAttemptAt;
    if (!UpdateWire::shouldCheck(last, std::chrono::system_clock::now())) return;
    check(false);
}

void UpdateChecker::checkForUpdates() {
    if (!feed_) {
        report_({Outcome::noFeed, "This build has no update feed."}, true);
        return;
    }
    if (checking_) {
        userWaiting_ = true;
        return;
    }
    check(true);
}

// Dereferences feed_, so callers must have tested it first, as start() and checkForUpdates() do.
void UpdateChecker::check(bool userInitiated) {
    const auto request = UpdateHTTP::request(*feed_, version_);
    // Set before the request is tested, so an address that gives no request is still reported to a
    // user who asked.
    userWaiting_ = userInitiated;
    if (!request) {
        finish(std::nullopt);
        return;
    }
    checking_ = true;
    // The worker gets copies of the ports and the address and never touches this object; only the
    // closure posted back to the main loop locks self and calls finish().
    ports_.workers.post([ports = ports_, url = request->url, self = std::weak_ptr<UpdateChecker*>(self_)] {
        auto body = ports.fetcher.fetch(url, feedLimit);
        ports.mainLoop.post([self, body = std::move(body)] {
            if (auto alive = self.lock()) (*alive)->finish(body);
        });
    });
}

void UpdateChecker::finish(const std::optional<std::vector<std::uint8_t>>& body) {
    // Both flags are reset before report_ runs at the end, so a reporter that calls
    // checkForUpdates() starts a new check.
    checking_ = false;
    const bool user = userWaiting_;
    userWaiting_ = false;

    // Saved whatever the outcome, so a failed attempt also counts as the last one; the version and
    // address stay empty unless the answer decodes.
    UpdateStamp stamp{std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()), {}, {}};
    Report report{Outcome::failed, "Quillbay could not check for updates."};
    if (body) {
        try {
            const UpdateFeed feed = UpdateWire::decode(std::span<const std::uint8_t>(*body));
            stamp.latestVersion = feed.version;
            stamp.downloadURL = feed.downloadURL;
            if (isVersion(feed.version, version_)) {
                report = {Outcome::available, "Quillbay " + feed.version + " is available."};
                if (feed.downloadURL) report.message += " Download it from " + *feed.downloadURL + ".";
            } else {
                report = {Outcome::upToDate, "Quillbay " + version_ + " is up to date."};
            }
        } catch (const std::exception&) {
            // Not a feed: reported as a failed check.
        }
    }
    try {
        UpdateDisk::save(stamp, QuillbayPaths::updateStampFile(folders_));
    } catch (const std::exception&) {
        // Without a stamp the next automatic check comes sooner; nothing else depends on it.
    }
    // A failed or up-to-date automatic check stays silent, unless the user asked while it was
    // running.
    if (user || report.outcome == Outcome::available) report_(report, user);
}

}  // namespace qb
