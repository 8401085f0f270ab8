// Keeping the document, the decoded configuration and the registered chords in step with
// config.toml: start-up loading, the command bridge, saves, the outside-edit watch, the general
// settings and the control socket.
#include "app/AppModel.h"

#include "app/ConfigWriteQueue.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/base/QuillbayError.h"
#include "core/cli/CommandContext.h"
#include "core/cli/CommandParser.h"
#include "core/cli/CommandRouter.h"
#include "core/cli/FileDoctor.h"
#include "core/config/ConfigLockAttempt.h"
#include "core/config/ConfigWriteLock.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/paths/QuillbayPaths.h"
#include "core/query/EffectiveHotkey.h"
#include "core/siteicon/SiteIconSearch.h"
#include "core/skill/BundledResources.h"
#include "core/tile/TileKeys.h"
#include "core/web/WebHostSocket.h"
#include "ipc/IPCError.h"
#include "ipc/SocketServer.h"
#include "ipc/WebHostQuit.h"
#include "net/CurlSiteFetcher.h"

namespace qb {

namespace {

constexpr std::string_view unreadableBanner = "config.toml could not be read. The last good copy is still in use.";

RPCResponse reply(std::int64_t exitCode, std::string message) {
    return RPCResponse{"", exitCode, std::move(message), "{}"};
}

RPCResponse notRunning() { return reply(ExitCode::unavailable, "Quillbay is not running."); }

// Whether the command is an "app add" whose site icon is to be fetched.
bool needsIcon(const Invocation& invocation) {
    const auto* add = invocation.command.get<Command::AppAdd>();
    return add && !add->icon;
}

// The site icon of "app add", fetched before the command reaches the main thread; nothing to
// hand over for other commands (and for a given icon file).
std::optional<std::optional<std::vector<std::uint8_t>>> prefetchIcon(const std::vector<std::string>& arguments) {
    try {
        const Invocation invocation = CommandParser::parse(arguments);
        if (!needsIcon(invocation)) return std::nullopt;
        CurlSiteFetcher fetcher;
        return SiteIconSearch::iconData(invocation.command.get<Command::AppAdd>()->url, fetcher);
    } catch (const std::exception&) {
        return std::nullopt;  // the command reports its own fault on the main thread
    }
}

}  // namespace

std::string AppModel::configPath() const { return QuillbayPaths::configFile(folders()); }

std::optional<std::string> AppModel::configFileProblem() {
    if (options_.setupProbe) return std::nullopt;
    // Parsed afresh (no known text): the question is what the file on disk holds now.
    const ConfigRead disk = ConfigFile::readSettled(configPath(), settlePace());
    if (disk.error) return disk.error->message;
    return std::nullopt;
}

void AppModel::markDiskUnreadable(const std::string& error) {
    const bool news = !diskUnreadable_;
    diskUnreadable_ = true;
    setBanner(std::string(unreadableBanner), [this] { return diskUnreadable_; });
    // The banner shows only in our own windows, and the menu only when opened: a save from an
    // editor that breaks the file is told where the user looks, once until it reads again.
    if (news) {
        std::string body = error.empty() ? std::string() : error + " ";
        ports_.notices.post("config.toml could not be read", body + "The last good copy is still in use.");
    }
}

void AppModel::noteFileMistakes() {
    std::string told;
    for (const DoctorCheck& check : fileDoctor(file_)) told += (told.empty() ? "" : "\n") + check.detail;
    // Told once per set of mistakes: a later save that leaves them as they were says nothing.
    if (told == fileMistakes_) return;
    fileMistakes_ = told;
    if (!told.empty()) ports_.notices.post("config.toml has mistakes", told);
}

void AppModel::markDiskReadable() {
    if (!diskUnreadable_) return;
    diskUnreadable_ = false;
    ports_.notices.post("config.toml reads again", "Quillbay uses config.toml as saved.");
}

std::string AppModel::socketPath() const { return server_ ? server_->path() : std::string(); }

SettledFile::Pace AppModel::settlePace() const {
    SettledFile::Pace pace;
    pace.now = [&clock = ports_.clock] { return clock.now(); };
    pace.pause = [&clock = ports_.clock](double seconds) { clock.pause(seconds); };
    return pace;
}

ConfigRead AppModel::readDisk() const {
    // The text last read or written parses: reading it again needs no parse, and no wait.
    const std::string* known = diskText_ && !diskUnreadable_ ? &*diskText_ : nullptr;
    return ConfigFile::readSettled(configPath(), settlePace(), known);
}

void AppModel::loadDocument() {
    ConfigRead disk = readDisk();
    if (disk.missing()) {
        file_ = ConfigFile::makeDefault();
        try {
            // Only where there still is no file: one saved meanwhile is read by the watch.
            diskText_ = file_.saveOver(configPath(), std::nullopt);
        } catch (const std::exception&) {
            // The app runs on the default in memory; the next save creates the file.
        }
        return;
    }
    if (!disk.unsettled) diskText_ = disk.text;
    if (disk.file) {
        file_ = std::move(*disk.file);
        return;
    }
    // Left untouched: the user's text is theirs to repair, and the watch adopts the repair. A
    // link to nothing stays one too, as in the tool.
    file_ = ConfigFile::makeDefault();
    markDiskUnreadable(disk.error ? disk.error->message : std::string());
}

void AppModel::adopt(ConfigFile document) {
    file_ = std::move(document);
    config_ = file_.decode();
    rules_ = std::make_unique<RuleMatcher>(config_);
    refreshBanner();
    changed();
    rebind();
    refreshSkills();
}

AppModel::DiskSync AppModel::syncBeforeWrite(std::string& error) {
    if (options_.setupProbe) return DiskSync::current;
    ConfigRead disk = readDisk();
    if (disk.missing()) {
        // Deleted by hand: the write creates it again from memory.
        diskText_.reset();
        markDiskReadable();
        return DiskSync::current;
    }
    // Unsettled: another program is still saving; nothing is known, nothing is adopted.
    if (!disk.text || disk.unsettled) {
        error = disk.error->message;
        return DiskSync::failed;
    }
    if (disk.unchanged) return DiskSync::current;

    diskText_ = disk.text;
    if (!disk.file) {
        // Only a settled text gets here: one that does not parse never replaces the copy in force.
        markDiskUnreadable(disk.error->message);
        error = disk.error->message;
        return DiskSync::failed;
    }
    markDiskReadable();
    if (disk.file->text() == file_.text()) {
        refreshBanner();
        return DiskSync::current;
    }
    adopt(std::move(*disk.file));
    return DiskSync::adopted;
}

AppModel::WriteOutcome AppModel::writeDocument(ConfigFile edited, std::string& error) {
    const std::string path = configPath();
    // The setup screens' probe mode is a rehearsal: the user's file stays as it is.
    if (options_.setupProbe) {
        adopt(std::move(edited));
        return WriteOutcome::written;
    }
    try {
        // Replaces only the text last read: an editor's save that landed since is read first.
        std::optional<std::string> written = edited.saveOver(path, diskText_);
        if (!written) return WriteOutcome::changed;
        diskText_ = std::move(written);
    } catch (const std::exception&) {
        error = "Could not write " + path + ".";
        return WriteOutcome::failed;
    }
    // Read back as written, so that every key knows its line in the file again (doctor names
    // them); an edit in memory moved the lines below it.
    try {
        edited = ConfigFile(*diskText_);
    } catch (const QuillbayError&) {
        // Cannot happen for a text we rendered; the edited document is the same content.
    }
    adopt(std::move(edited));
    return WriteOutcome::written;
}

RPCResponse AppModel::handleRPC(const std::vector<std::string>& arguments,
                                std::optional<std::optional<std::vector<std::uint8_t>>> icon) {
    return handleRPC(arguments, std::move(icon), std::nullopt);
}

RPCResponse AppModel::handleRPC(const std::vector<std::string>& arguments,
                                std::optional<std::optional<std::vector<std::uint8_t>>> icon,
                                const std::optional<HostQuitAhead>& quit) {
    Invocation invocation;
    try {
        invocation = CommandParser::parse(arguments);
    } catch (const QuillbayError& error) {
        return reply(error.exitCode, error.message);
    } catch (const std::exception& error) {
        return reply(ExitCode::usage, error.what());
    }

    // The icon of "app add" comes from the caller (fetched off the main thread); without one
    // the packaged icon is used, so the main thread never waits on the network.
    CommandContext::IconForURL iconForURL = [icon](const std::string&) -> std::optional<std::vector<std::uint8_t>> {
        if (icon) return *icon;
        return std::nullopt;
    };
    CommandContext context(std::chrono::system_clock::now(), false, folders(), options_.hostBinary,
                           BundledResources::skillText(), BundledResources::skillFolders(), this,
                           [](const std::string&) { return false; }, std::move(iconForURL));
    context.payloadWanted = invocation.json;  // the tool prints the payload only for --json
    context.apps = liveApps_.get();
    // The host was mostly asked to quit already, on a worker (quitAhead); a web app the command
    // finds only now (an edit adopted meanwhile) is asked here.
    std::map<std::string, HostQuitOutcome> known;
    auto limit = WebHostQuit::limitWithin(invocation.timeout);
    if (quit) {
        known.emplace(quit->dataFolder, quit->outcome);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(quit->deadline -
                                                                                std::chrono::steady_clock::now());
        limit = std::clamp(left, std::chrono::milliseconds(0), limit);
    }
    context.quitWebApp = WebHostQuit::forCommand(WebHostSocket::privateFolder(folders()), limit, std::move(known));
    // What "app add" puts on disk is taken back when its record cannot be saved, so the
    // launcher never shows a web app that the configuration does not have.
    CreatedPaths created;
    context.created = &created;
    const auto unsaved = [&created](std::int64_t exitCode, std::string message) {
        created.removeAll();
        return reply(exitCode, std::move(message));
    };

    // An outside edit the watch has not delivered yet is adopted first, so the command sees it.
    // ping only asks whether the app answers, and answers without looking at the file.
    std::string error;
    if (!diskUnreadable_ && !invocation.command.get<Command::Ping>()) (void)syncBeforeWrite(error);

    ConfigFile working = file_;
    CommandOutput output = CommandRouter::run(invocation, working, context);
    if (working.text() == file_.text()) return RPCResponse::fromOutput("", output);
    // Other writers (the tool on the file) wait while we compare and replace.
    std::optional<ConfigWriteLock> lock;
    try {
        lock = writeLockNow();
    } catch (const QuillbayError& failure) {
        return unsaved(failure.exitCode, failure.message);
    }
    // A few times at most: a file that keeps changing under us fails the command instead of
    // looping.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (working.text() == file_.text()) return RPCResponse::fromOutput("", output);
        const DiskSync sync = syncBeforeWrite(error);
        if (sync == DiskSync::failed) return unsaved(ExitCode::config, error);
        if (sync == DiskSync::adopted) {
            // Someone edited config.toml while the command ran: run it again on their text.
            working = file_;
            output = CommandRouter::run(invocation, working, context);
            continue;
        }
        const WriteOutcome outcome = writeDocument(working, error);
        if (outcome == WriteOutcome::failed) return unsaved(ExitCode::config, error);
        if (outcome == WriteOutcome::written) return RPCResponse::fromOutput("", output);
        // Saved by someone else between our look and our write: the next look adopts it.
    }
    return unsaved(ExitCode::config, "config.toml kept changing while Quillbay was saving it. Try again.");
}

void AppModel::quitAhead(const std::vector<std::string>& arguments, std::chrono::steady_clock::time_point arrived,
                         std::function<void(std::optional<HostQuitAhead>)> then) {
    std::optional<WebAppHost> host;
    double timeout = Invocation{}.timeout;
    try {
        const Invocation invocation = CommandParser::parse(arguments);
        const auto* remove = invocation.command.get<Command::AppRemove>();
        // Without --yes the app refuses the command: nothing to quit.
        if (remove && invocation.yes && !diskUnreadable_) {
            host = CommandRouter::removedAppHost(remove->name, file_, folders());
        }
        timeout = invocation.timeout;
    } catch (const std::exception&) {
        // the command reports its own fault
    }
    if (!host) return then(std::nullopt);
    auto weak = std::weak_ptr<AppModel*>(self_);
    auto& mainLoop = ports_.mainLoop;
    // Time the request spent waiting for this thread or a worker is taken from the web app's.
    const auto deadline = arrived + WebHostQuit::limitWithin(timeout);
    ports_.workers.post([weak, &mainLoop, host = std::move(*host), socketFolder = WebHostSocket::privateFolder(folders()),
                         deadline, then = std::move(then)]() mutable {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const HostQuitOutcome outcome =
            WebHostQuit::quit(host, socketFolder, std::max(left, std::chrono::milliseconds(0)));
        mainLoop.post([weak, ahead = HostQuitAhead{std::move(host.dataFolder), outcome, deadline},
                       then = std::move(then)]() mutable {
            if (weak.lock()) then(std::move(ahead));
        });
    });
}

void AppModel::answer(const std::vector<std::string>& arguments,
                      std::optional<std::optional<std::vector<std::uint8_t>>> icon, std::optional<HostQuitAhead> quit,
                      std::function<void(RPCResponse)> done,
                      std::optional<std::chrono::steady_clock::time_point> arrived) {
    if (!options_.setupProbe) {
        std::optional<Invocation> invocation;
        try {
            invocation = CommandParser::parse(arguments);
        } catch (const std::exception&) {
            // handleRPC says what is wrong with it
        }
        // A command that changes config.toml waits for the file's lock off the main thread, so
        // ping and reading commands answer meanwhile. A caller that waits gets its answer in
        // time: the lock not had by then, the command is refused and never runs later.
        if (invocation && invocation->command.changesConfig() && !writes_->holding()) {
            std::optional<double> deadline;
            if (arrived) {
                const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - *arrived;
                deadline = ports_.clock.now() + invocation->answerWithin() - waited.count();
            }
            writes_->run(
                [this, arguments, icon, quit, done] { answerNow(arguments, icon, quit, done); },
                [done](const std::string& message) {
                    if (done) done(reply(ExitCode::config, message));
                },
                deadline);
            return;
        }
        // doctor tells the chords the desktop's settings hold as they are now: it waits a moment
        // for them to be read again (off the main thread), else answers from the last reading.
        if (invocation && invocation->command.get<Command::Doctor>()) {
            const double wait = std::min(doctorSettingsWait, invocation->timeout / 2);
            awaitDesktopSettings(wait, [self = std::weak_ptr<AppModel*>(self_), arguments, icon = std::move(icon),
                                        quit = std::move(quit), done = std::move(done)]() mutable {
                if (auto alive = self.lock()) (*alive)->answerNow(arguments, std::move(icon), std::move(quit), std::move(done));
            });
            return;
        }
    }
    answerNow(arguments, std::move(icon), std::move(quit), std::move(done));
}

void AppModel::answerNow(const std::vector<std::string>& arguments,
                         std::optional<std::optional<std::vector<std::uint8_t>>> icon, std::optional<HostQuitAhead> quit,
                         std::function<void(RPCResponse)> done) {
    commandLaunched_.reset();
    const double started = ports_.clock.now();
    // The windows the command moves: its reply waits until they are there.
    std::vector<AskedMove> moves;
    recording_ = &moves;
    RPCResponse response = handleRPC(arguments, std::move(icon), quit);
    recording_ = nullptr;
    const auto launched = std::exchange(commandLaunched_, std::nullopt);
    if ((!launched && moves.empty()) || response.exitCode != 0) {
        if (done) done(std::move(response));
        return;
    }
    // The reply comes before the tool stops waiting for it (--timeout).
    const double wait = CommandParser::parse(arguments).answerWithin();
    if (!launched) {
        answerLanded(arguments, std::move(response), std::move(moves), started + wait, std::move(done));
        return;
    }
    // It waits for the started app's window first: success once the window is on its tile,
    // else the failure.
    awaitWindow(*launched, wait,
                [this, app = *launched, arguments, deadline = started + wait, response = std::move(response),
                 done = std::move(done)](std::optional<std::string> failure) mutable {
                    if (failure) {
                        if (done) done(reply(ExitCode::failed, std::move(*failure)));
                        return;
                    }
                    std::vector<AskedMove> placed;
                    if (const auto found = snapPlaced_.find(app); found != snapPlaced_.end()) {
                        placed = std::move(found->second);
                        snapPlaced_.erase(found);
                    }
                    answerLanded(arguments, std::move(response), std::move(placed), deadline, std::move(done));
                });
}

void AppModel::handleRPCAsync(std::vector<std::string> arguments, std::function<void(RPCResponse)> done) {
    auto weak = std::weak_ptr<AppModel*>(self_);
    auto& mainLoop = ports_.mainLoop;
    const auto arrived = std::chrono::steady_clock::now();
    ports_.workers.post([weak, &mainLoop, arrived, arguments = std::move(arguments), done = std::move(done)]() mutable {
        auto icon = prefetchIcon(arguments);
        mainLoop.post([weak, arrived, arguments = std::move(arguments), done = std::move(done),
                       icon = std::move(icon)]() mutable {
            auto alive = weak.lock();
            if (!alive) return;
            (*alive)->quitAhead(arguments, arrived, [weak, arguments, icon = std::move(icon),
                                            done = std::move(done)](std::optional<HostQuitAhead> quit) mutable {
                // The app's own windows wait for the lock as long as its holder keeps on.
                if (auto model = weak.lock()) {
                    (*model)->answer(arguments, std::move(icon), std::move(quit), std::move(done), std::nullopt);
                }
            });
        });
    });
}

std::optional<ConfigWriteLock> AppModel::writeLockNow() {
    if (options_.setupProbe || writes_->holding()) return std::nullopt;
    std::optional<ConfigWriteLock> lock = ConfigLockAttempt::tryNow(configPath());
    if (!lock) throw ConfigWriteLock::keptLocked(configPath());
    return lock;
}

bool AppModel::inWriteTurn(std::function<void()> again) {
    if (options_.setupProbe || writes_->holding()) return true;
    writes_->run(std::move(again), [this, window = keyWindowId()](const std::string& message) {
        setBannerFrom(window, message);
    });
    return false;
}

bool AppModel::saveEdit(const std::function<void(ConfigFile&)>& edit) {
    std::string error;
    std::optional<ConfigWriteLock> lock;
    try {
        lock = writeLockNow();
    } catch (const QuillbayError& failure) {
        setBanner(failure.message);
        return false;
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (syncBeforeWrite(error) == DiskSync::failed) {
            if (!diskUnreadable_) setBanner(error);
            return false;
        }
        ConfigFile working = file_;
        const std::string before = file_.text();
        edit(working);
        if (working.text() == before) return true;
        const WriteOutcome outcome = writeDocument(std::move(working), error);
        if (outcome == WriteOutcome::changed) continue;  // saved meanwhile by someone else: again on theirs
        if (outcome == WriteOutcome::failed) {
            setBanner(error);
            return false;
        }
        return true;
    }
    setBanner("config.toml kept changing while Quillbay was saving it. Try again.");
    return false;
}

void AppModel::watchConfig() {
    if (watch_) return;
    const auto reload = [self = std::weak_ptr<AppModel*>(self_)] {
        if (auto alive = self.lock()) (*alive)->reloadFromDisk();
    };
    const std::filesystem::path path = configPath();
    watch_ = ports_.fileWatch.watchEntry(path.parent_path().string(), path.filename().string(), reload);
    // A config.toml linked from elsewhere (a dotfiles folder) changes where the link points.
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (!error && target != path) {
        linkWatch_ = ports_.fileWatch.watchEntry(target.parent_path().string(), target.filename().string(), reload);
    }
}

void AppModel::reloadFromDisk() {
    ConfigRead disk = readDisk();
    // An unsettled save gives the watch another notice when it ends.
    if (!disk.text || disk.unsettled) return;
    if (disk.unchanged || (diskText_ && *disk.text == *diskText_) || *disk.text == file_.text()) {
        // Repaired to the very text in force: nothing to adopt, but the file reads again.
        if (!diskText_ || *disk.text != *diskText_) markDiskReadable();
        diskText_ = disk.text;
        refreshBanner();
        return;
    }
    diskText_ = disk.text;
    if (!disk.file) {
        markDiskUnreadable(disk.error ? disk.error->message : std::string());
        return;
    }
    markDiskReadable();
    adopt(std::move(*disk.file));
    syncLoginItem();
    noteFileMistakes();
}

std::optional<std::string> AppModel::validate(const GeneralConfig& general) const {
    const auto unreadable = [](const std::string& chord) -> std::optional<std::string> {
        if (HotkeyParser::tryParse(chord)) return std::nullopt;
        return "Could not read hotkey " + chord + ".";
    };
    for (const std::string* chord : {&general.arrangeLayerHotkey, &general.agentHotkey, &general.newAppHotkey,
                                     &general.layoutHotkey}) {
        if (auto problem = unreadable(*chord)) return problem;
    }
    for (const auto& binding : TileKeys::bindings()) {
        const auto entry = general.tileHotkeys.find(std::string(binding.id));
        if (entry == general.tileHotkeys.end()) continue;
        if (auto problem = unreadable(entry->second)) return problem;
    }
    if (!general.leaderKey.empty() && !HotkeyParser::parseLeader(general.leaderKey)) {
        return "Use a key name such as caps for the leader key, or leave it empty.";
    }
    QuillbayConfig proposed = config_;
    proposed.general = general;
    const auto conflicts = hotkeyConflicts(proposed);
    if (!conflicts.empty()) return conflicts.front().detail;
    return std::nullopt;
}

void AppModel::setGeneral(const GeneralConfig& general) {
    if (auto problem = validate(general)) {
        setBanner(std::move(*problem));
        return;
    }
    // Checked again in its turn, against the configuration then in force.
    if (!inWriteTurn([this, general] { setGeneral(general); })) return;
    if (!saveEdit([&general](ConfigFile& document) { document.setGeneral(general); })) return;
    syncLoginItem();
    if (updater_) updater_->setAutomaticallyChecks(config_.general.checkForUpdates);
    setBanner("");
}

void AppModel::startSocket() {
    const std::string path = options_.socketPath.empty()
                                 ? QuillbayPaths::resolvedSocketFile(folders(), QuillbayPaths::socketPathLimit)
                                 : options_.socketPath;
    auto weak = std::weak_ptr<AppModel*>(self_);
    auto closing = closing_;
    auto& mainLoop = ports_.mainLoop;
    auto& workers = ports_.workers;
    // Runs on the socket's thread, which serves every connection, so it only hands the request
    // on: nothing holds the socket while a command waits for the main thread, a web app's quit
    // or config.toml's lock, and ping and the reading commands are answered meanwhile.
    auto handler = [weak, closing, &mainLoop, &workers](const std::vector<std::string>& arguments,
                                                        const SocketServer::Reply& reply) {
        const auto arrived = std::chrono::steady_clock::now();
        if (closing->load() || weak.expired()) return reply(notRunning());
        // The caller's time, counted from the request's arrival: a reply it has not taken by
        // then ends its connection (it gave up, or stopped reading).
        double within = Invocation{}.timeout;
        bool fetchesIcon = false;
        try {
            const Invocation invocation = CommandParser::parse(arguments);
            // ping asks only whether the app runs and answers, which this thread knows: waking
            // the main thread for it would only make scripts that ping in a loop slower.
            if (invocation.command.get<Command::Ping>()) return reply(RPCResponse::fromOutput("", CommandRouter::pong()));
            within = invocation.timeout;
            fetchesIcon = needsIcon(invocation);
        } catch (const std::exception&) {
            // the command reports its own fault on the main thread
        }
        const auto answered = [reply, arrived, within](RPCResponse response) {
            const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - arrived;
            reply(std::move(response), within - waited.count());
        };
        auto onMain = [weak, arguments, arrived, answered](std::optional<std::optional<std::vector<std::uint8_t>>> icon) {
            auto alive = weak.lock();
            if (!alive) return answered(notRunning());
            (*alive)->quitAhead(arguments, arrived, [weak, arguments, arrived, answered,
                                                     icon = std::move(icon)](std::optional<HostQuitAhead> quit) {
                auto model = weak.lock();
                if (!model) return answered(notRunning());
                (*model)->answer(arguments, icon, std::move(quit), answered, arrived);
            });
        };
        if (!fetchesIcon) return mainLoop.post([onMain] { onMain(std::nullopt); });
        // The network part of "app add" runs on a worker, never on the GUI's thread or the socket's.
        workers.post([&mainLoop, arguments, onMain] {
            mainLoop.post([onMain, icon = prefetchIcon(arguments)] { onMain(icon); });
        });
    };
    server_ = std::make_unique<SocketServer>(path, SocketServer::AsyncHandler(std::move(handler)));
    try {
        server_->start();
    } catch (const std::exception& error) {
        // The app runs without a control socket; the tool then works on the file itself, or
        // reaches the app that holds the socket (another display's, say). The user is told,
        // as commands that need this app will not reach it.
        server_.reset();
        const std::string why = socketTrouble(error, path);
        ports_.log.log("Socket", std::string(noSocketTitle) + ". " + why);
        ports_.notices.post(std::string(noSocketTitle), why);
    }
}

std::string AppModel::socketTrouble(const std::exception& error, const std::string& path) {
    if (const auto* failure = dynamic_cast<const QuillbayError*>(&error)) return failure->message;
    if (const auto* failure = dynamic_cast<const IPCFailure*>(&error)) {
        if (failure->error == IPCError::pathTooLong) return "The path " + path + " is too long for a socket.";
        return "Could not listen on " + path + ".";
    }
    if (const auto* failure = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        return "Could not make the folder of " + path + " (" + failure->code().message() + ").";
    }
    return error.what();
}

}  // namespace qb
