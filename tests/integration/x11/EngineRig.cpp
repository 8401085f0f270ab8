// Clients are ended before the desktop disconnects, and the rig waits until the manager
// dropped their windows, so one test never sees another's windows.
#include "EngineRig.h"

#include <QCoreApplication>
#include <stdlib.h>
#include <xcb/xtest.h>
// The XKB header names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "core/hotkey/HotkeyParser.h"
#include "core/hotkey/MacKeyCodes.h"
#include "engine/AccessibilityClient.h"
#include "platform/ports/AxNames.h"
#include "platform/qt/EventLoopWait.h"
#include "platform/x11/X11Elements.h"
#include "platform/x11/X11Window.h"
#include "WmRequests.h"

namespace qb::x11it {

// Writers append and lines() copies under the same lock, so an entry logged from another thread
// can't land in the middle of a copy. Category "tile" and line "done" are kept as "tile: done".
void CapturingLog::log(std::string_view category, std::string_view line) {
    std::lock_guard guard(lock_);
    lines_.push_back(std::string(category) + ": " + std::string(line));
}

// Returns a copy, so a caller can walk the lines while logging goes on; later entries need a new
// call.
std::vector<std::string> CapturingLog::lines() const {
    std::lock_guard guard(lock_);
    return lines_;
}

// Each event is stored before the engine's handler sees it, so a test finds it in `events` even if
// the handler throws. The wrapper holds `this`, so the recorder must outlive the installed
// handler.
int RecordingHotKeys::installHandler(std::function<void(port::HotKeyEvent)> handler) {
    return inner_.installHandler([this, handler = std::move(handler)](port::HotKeyEvent event) {
        events.push_back(event);
        handler(event);
    });
}

std::unique_ptr<port::EventTap> RecordingKeyTap::createTap(port::TapCallback callback) {
    return inner_.createTap([this, callback = std::move(callback)](port::TapEventType type, const port::TapEvent& event) {
        // The engine decides first because its return value is what gets recorded; the same value
        // goes back to the backend, so recording doesn't change what happens to the key.
        const bool swallowed = callback(type, event);
        const char* kind = type == port::TapEventType::keyDown        ? "down "
                           : type == port::TapEventType::flagsChanged ? "flags "
                                                                      : "notice ";
        // Codes are written in decimal, unlike the hex constants in the header: keyCapsLock (0x39)
        // going down and swallowed reads "down 57 swallowed".
        decisions.push_back(kind + std::to_string(event.keyCode) + (swallowed ? " swallowed" : " passed"));
        return swallowed;
    });
}

port::AxElement RigClient::element() const { return x11::X11Elements::window(window); }
// Meaningful only for a client opened with --also; otherwise `second` is still XCB_NONE.
port::AxElement RigClient::secondElement() const { return x11::X11Elements::window(second); }

x11test::X11TestServer* EngineRig::server(std::string& whyNot) {
    auto* server = x11test::X11TestServer::shared();
    if (!server) whyNot = x11test::X11TestServer::whyUnavailable();
    return server;
}

EngineRig::EngineRig(x11test::X11TestServer& server, const OverlayMaker& overlays) : server_(server) {
    // Programs the backend launches find the test server as they would find a desktop's.
    ::setenv("DISPLAY", server_.display().c_str(), 1);
    // A writable array, because mkdtemp replaces the X's in place; home_ then takes the finished
    // name.
    char pattern[] = "/tmp/qb-x11it-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("no temporary home folder");
    home_ = pattern;
    desktop_ = std::make_unique<linux_desktop::LinuxDesktop>(server_.display().c_str(), &log);
    // Overlays are handed over before ports() is read below, as the bundle built here takes its
    // overlays from that result. An empty maker leaves the desktop without them.
    if (overlays) desktop_->useOverlays(overlays(*desktop_));
    port::Ports real = desktop_->ports();
    hotKeys_ = std::make_unique<RecordingHotKeys>(real.hotKeys);
    keyTap_ = std::make_unique<RecordingKeyTap>(real.keyTap);
    // The initialisers are positional and must follow the order of the members of port::Ports.
    // Only the hot keys and the key tap are swapped for their recorders; the other entries are the
    // desktop's own.
    ports_ = std::make_unique<port::Ports>(port::Ports{real.clock, real.mainLoop, real.workers, real.displayLinks,
                                                       real.accessibility, real.windowServer, real.screens,
                                                       real.workspace, *hotKeys_, *keyTap_, real.log,
                                                       real.overlays, real.fileWatch, real.panels, real.programs,
                                                       real.fetcher, real.notices, real.apps, real.keybindingSettings});
}

EngineRig::~EngineRig() {
    // Locks are state of the shared server and would carry over into the next rig. Without a
    // typist this rig set none, and calling setLocks would open a connection just to close it.
    if (typist_) setLocks(0);
    // The controller works on ports_ and the desktop behind them, so it has to go while both still
    // exist.
    model_.reset();
    // The ids are copied first because clearing clients_ destroys the records that hold them.
    std::vector<xcb_window_t> windows;
    for (const auto& client : clients_) {
        windows.push_back(client->window);
        if (client->second != XCB_NONE) windows.push_back(client->second);
    }
    clients_.clear();
    // The result is ignored: if the manager still lists a window after the time-out, teardown goes
    // on. With no clients the condition holds at once.
    waitUntil([&] {
        auto list = x11::X11Windows::clients(connection());
        return std::none_of(windows.begin(), windows.end(), [&](xcb_window_t w) {
            return std::find(list.begin(), list.end(), w) != list.end();
        });
    });
    // Released in the reverse order of connectTypist, since the keyboard was built on the typist's
    // connection.
    keyboard_.reset();
    typist_.reset();
    desktop_.reset();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(home_, ignored);
}

// The new controller is built before the assignment destroys an old one, so call stop() before
// starting again or both exist for a moment. settle() comes before connectTypist() so that the key
// tap's connection is made ahead of the typist's.
AppModel& EngineRig::start(QuillbayConfig config) {
    model_ = std::make_unique<AppModel>(*ports_, std::move(config), AppModel::Options{UserFolders(home_)});
    settle();
    connectTypist();
    return *model_;
}

void EngineRig::connectTypist() {
    // Connected after the controller's key tap when there is one: the server then handles the
    // tap's grab requests ahead of typed keys that arrive in the same turn.
    if (typist_) return;
    typist_ = std::make_unique<x11::X11Connection>(server_.display().c_str(), log);
    keyboard_ = std::make_unique<x11::X11Keyboard>(*typist_);
}

// Only the controller goes: the clients, the typist and the recorded events stay, so a test can
// start another controller on the same windows.
void EngineRig::stop() {
    model_.reset();
    settle();
}

bool EngineRig::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    return qt::test::waitUntil(condition, timeoutMs);
}

void EngineRig::settle() {
    // A round trip first, so replies and events of everything sent so far are in.
    auto* c = connection().xcb();
    // The focus itself is not used. The server answers a connection's requests in order, so this
    // reply proves that the earlier ones were handled.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // Waiting for the reply can move events from the socket into xcb's own queue, where a socket
    // watcher no longer notices them, so they are pumped explicitly.
    desktop_->pump();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Being in the manager's client list is necessary but not enough. A listed window also needs frame
// extents, the full-screen state, or its own GTK frame together with WM_STATE.
bool EngineRig::managed(xcb_window_t window) {
    auto list = x11::X11Windows::clients(connection());
    if (std::find(list.begin(), list.end(), window) == list.end()) return false;
    if (x11::X11Windows::cardinals(connection(), window, connection().atoms().frameExtents, XCB_ATOM_CARDINAL)) {
        return true;
    }
    // A window without the manager's frame (full screen, or drawing its own with a shadow) is
    // told no frame's sizes by metacity and KWin: there it is managed once it has WM_STATE.
    const auto& atoms = connection().atoms();
    const auto states = x11::X11Windows::cardinals(connection(), window, atoms.netWmState, XCB_ATOM_ATOM)
                            .value_or(std::vector<std::uint32_t>{});
    const bool fullScreen = std::find(states.begin(), states.end(), atoms.stateFullscreen) != states.end();
    const bool ownFrame = x11::X11Windows::cardinals(connection(), window, atoms.gtkFrameExtents, XCB_ATOM_CARDINAL).has_value();
    if (!fullScreen && !ownFrame) return false;
    auto* reply = xcb_get_property_reply(
        connection().xcb(), xcb_get_property(connection().xcb(), 0, window, atoms.wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
        nullptr);
    // Only existence matters: the server reports type None for a property that isn't set, whatever
    // type was asked for.
    const bool hasState = reply && reply->type != XCB_NONE;
    std::free(reply);
    return fullScreen || hasState;
}

// The arguments get the test client's path in front unless they already begin with the key
// recorder, so {"--title", "Open"} runs the test client with that title. On every early return the
// local pointer destroys the record and its process, and nothing is added to clients_.
RigClient* EngineRig::openClient(std::vector<std::string> arguments) {
    if (arguments.empty() || arguments.front() != QB_KEY_RECORDER) arguments.insert(arguments.begin(), QB_X11_TEST_CLIENT);
    auto client = std::make_unique<RigClient>();
    client->process =
        std::make_unique<x11test::ChildProcess>(arguments, std::vector<std::string>{server_.displayEnvironment()}, true);
    auto line = client->process->readLine(5000);
    if (!line) return nullptr;
    // The program's first output line is its window id in decimal. Text that isn't a number gives
    // 0, which the manager doesn't list, so the wait below times out and the call returns nullptr.
    client->window = static_cast<xcb_window_t>(std::strtoul(line->c_str(), nullptr, 10));
    if (std::find(arguments.begin(), arguments.end(), "--also") != arguments.end()) {
        auto more = client->process->readLine(5000);
        if (!more) return nullptr;
        client->second = static_cast<xcb_window_t>(std::strtoul(more->c_str(), nullptr, 10));
        if (!waitUntil([&] { return managed(client->second); })) return nullptr;
    }
    if (!waitUntil([&] { return managed(client->window); })) return nullptr;
    clients_.push_back(std::move(client));
    // The rig keeps ownership. The pointer stays good when more clients are opened, because the
    // vector moves the unique_ptrs and not the records; it ends with the rig.
    return clients_.back().get();
}

Frame EngineRig::openPanel(int height) {
    const auto monitor = x11test::X11TestServer::firstMonitor();
    auto client = std::make_unique<RigClient>();
    client->process = std::make_unique<x11test::ChildProcess>(
        std::vector<std::string>{QB_X11_TEST_CLIENT, "--type", "DOCK", "--strut-top", std::to_string(height),
                                 "--geometry", std::to_string(monitor.width) + "x" + std::to_string(height) + "+0+0"},
        std::vector<std::string>{server_.displayEnvironment()}, true);
    // Managers keep a dock unframed and some never list it as managed: it is up once the work
    // area leaves its strut out.
    const Frame area{0, static_cast<double>(height), static_cast<double>(monitor.width),
                     static_cast<double>(monitor.height - height)};
    if (!client->process->readLine(5000) || !waitUntil([&] { return usableArea(1) == area; })) {
        throw std::runtime_error("the panel's strut never reached the work area");
    }
    clients_.push_back(std::move(client));
    return area;
}

RigClient* EngineRig::openRecorder() { return openClient({QB_KEY_RECORDER}); }

// An ordinary program doesn't print its window id, so the window is found by the process id it
// announces. A program that hands over to another process never matches and gives nullptr after
// ten seconds.
RigClient* EngineRig::openProgram(std::vector<std::string> argv) {
    auto client = std::make_unique<RigClient>();
    client->process =
        std::make_unique<x11test::ChildProcess>(argv, std::vector<std::string>{server_.displayEnvironment()});
    const pid_t pid = client->process->pid();
    const bool up = waitUntil([&] {
        for (xcb_window_t window : x11::X11Windows::clients(connection())) {
            if (x11::X11Windows::pid(connection(), window) == pid && managed(window)) {
                client->window = window;
                return true;
            }
        }
        return false;
    }, 10000);
    if (!up) return nullptr;
    clients_.push_back(std::move(client));
    return clients_.back().get();
}

std::optional<std::string> EngineRig::nextKeyLine(RigClient& recorder, int timeoutMs) {
    std::optional<std::string> line;
    // A short read per turn keeps the loop running: the key tap must answer its grabs. The
    // condition may be asked again after it held, so a line once read is kept.
    waitUntil([&] {
        if (!line) line = recorder.process->readLine(5);
        return line.has_value();
    }, timeoutMs);
    return line;
}

std::optional<Frame> EngineRig::frameOf(const RigClient& client) {
    return AccessibilityClient(*ports_).frameOf(client.element());
}

// Compares with the first window only: while the second window of an --also client is active this
// is false, which tells the two apart.
bool EngineRig::isActive(const RigClient& client) {
    return x11::X11Windows::activeWindow(connection()) == client.window;
}

xcb_window_t EngineRig::inputFocus() {
    auto* c = connection().xcb();
    auto* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
}

// Takes a real grab on the typist's connection, which is a different client from the engine, and
// gives it back at once if it succeeds. Returns -1 when the server sent no reply.
int EngineRig::keyboardGrabStatus() {
    connectTypist();
    auto* c = typist_->xcb();
    auto* reply = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, typist_->root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const int status = reply ? reply->status : -1;
    std::free(reply);
    if (status == XCB_GRAB_STATUS_SUCCESS) xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    // A round trip, so the server has released the grab before the caller goes on.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return status;
}

bool EngineRig::activate(const RigClient& client) {
    x11::X11Windows::activate(connection(), client.window);
    connection().flush();
    // The manager may announce the active window before the server's focus follows.
    return waitUntil([&] { return isActive(client) && inputFocus() == client.window; });
}

// Position and size are two separate writes, so the frame passes through a mix of old and new; the
// wait polls until all four values are within a pixel.
bool EngineRig::placeAt(const RigClient& client, const Frame& frame) {
    ports_->accessibility.setAttribute(client.element(), port::ax::position, port::AxValue{port::Point{frame.x, frame.y}});
    ports_->accessibility.setAttribute(client.element(), port::ax::size,
                                       port::AxValue{port::Size{frame.width, frame.height}});
    return waitUntil([&] {
        auto now = frameOf(client);
        return now && near(*now, frame);
    });
}

Frame EngineRig::usableArea(int display) {
    AccessibilityClient client(*ports_);
    auto screen = client.screenAt(display);
    if (!screen) throw std::runtime_error("no screen");
    return client.usableArea(*screen);
}

xcb_keycode_t EngineRig::keycode(std::uint32_t code) {
    connectTypist();
    auto keycode = keyboard_->keycode(code);
    if (!keycode) throw std::runtime_error("the test keyboard has no key " + std::to_string(code));
    return *keycode;
}

void EngineRig::key(std::uint32_t code, bool press) {
    const xcb_keycode_t keycode = this->keycode(code);
    auto* c = typist_->xcb();
    xcb_test_fake_input(c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // The round trip keeps the header's promise that the server has the event on return, and also
    // sends the buffered request.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void EngineRig::rawKey(xcb_keycode_t keycode, bool press) {
    connectTypist();
    auto* c = typist_->xcb();
    xcb_test_fake_input(c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

xcb_keycode_t EngineRig::levelThreeShift() {
    constexpr xcb_keysym_t isoLevel3Shift = 0xFE03;
    connectTypist();
    auto* c = typist_->xcb();
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Both ends count: keycodes 8 to 255 make 248. X keycodes start at 8 or higher, so the count
    // fits the request's one byte and 0 can stand for "not found" below.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* reply = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
    xcb_keycode_t found = 0;
    if (reply) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        for (int k = 0; k < count && !found; ++k) {
            for (int i = 0; i < reply->keysyms_per_keycode; ++i) {
                // The reply is one flat array with a fixed number of symbols per key. At 7 per
                // key, symbol 2 of the key at k = 100 is entry 702, and with min_keycode 8 that
                // key is keycode 108.
                if (syms[k * reply->keysyms_per_keycode + i] == isoLevel3Shift) {
                    found = static_cast<xcb_keycode_t>(setup->min_keycode + k);
                    break;
                }
            }
        }
    }
    std::free(reply);
    return found;
}

void EngineRig::tap(std::uint32_t code) {
    key(code, true);
    key(code, false);
}

// Modifiers come first and the key last, the order in which pressChord types them. An unknown key
// throws here, before anything has been pressed.
std::vector<std::uint32_t> EngineRig::chordKeys(std::string_view text) {
    const HotkeyChord chord = HotkeyParser::parse(text);
    std::vector<std::uint32_t> keys;
    for (HotkeyModifier modifier : chord.modifiers) {
        switch (modifier) {
        case HotkeyModifier::ctrl: keys.push_back(keyCtrl); break;
        case HotkeyModifier::opt: keys.push_back(keyOpt); break;
        case HotkeyModifier::shift: keys.push_back(keyShift); break;
        case HotkeyModifier::cmd: keys.push_back(keyCmd); break;
        // The leader yields no key code, so a test has to press it itself.
        case HotkeyModifier::leader: break;
        }
    }
    auto code = MacKeyCodes::code(chord.key);
    if (!code) throw std::runtime_error("no key code for " + std::string(text));
    keys.push_back(*code);
    return keys;
}

void EngineRig::pressChord(std::string_view text) {
    for (std::uint32_t code : chordKeys(text)) key(code, true);
}

void EngineRig::releaseChord(std::string_view text) {
    auto keys = chordKeys(text);
    // The key goes up before its modifiers, so its release still happens with them held.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) key(*it, false);
}

void EngineRig::chord(std::string_view text) {
    pressChord(text);
    releaseChord(text);
}

std::uint16_t EngineRig::lockState() {
    connectTypist();  // its keyboard set up the XKB extension on the typist's connection
    auto* c = typist_->xcb();
    auto* reply = xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr);
    const std::uint16_t locked = reply ? reply->lockedMods : 0;
    std::free(reply);
    // Other locked modifiers are dropped: Lock is 0x02 and Mod2 is 0x10, so locked bits 0x13 come
    // back as 0x12. A missing reply reads as no locks.
    return locked & (XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
}

bool EngineRig::syncWithManager() {
    x11test::ManagerBarrier barrier(connection());
    return waitUntil([&] { return barrier.answered(); });
}

bool EngineRig::setDesktopCount(std::uint32_t count) {
    x11test::requestDesktopCount(connection(), count);
    // The request is only a message to the manager, so the published value is polled; false means
    // it didn't change in time.
    return waitUntil([&] { return x11test::desktopCount(connection()) == count; });
}

bool EngineRig::switchToDesktop(std::uint32_t index) {
    x11test::requestCurrentDesktop(connection(), index);
    return waitUntil([&] { return x11::X11Windows::currentDesktop(connection()) == index; });
}

bool EngineRig::moveToDesktop(xcb_window_t window, std::uint32_t index) {
    x11test::requestWindowDesktop(connection(), window, index);
    return waitUntil([&] { return x11test::windowDesktop(connection(), window) == index; });
}

bool EngineRig::setLocks(std::uint16_t locks) {
    // Set through XKB rather than typed: a lock key may be a key of ours (the leader).
    connectTypist();
    // Both bits are always named as affected, so a lock absent from `locks` is switched off: 0x02
    // turns CapsLock on and NumLock off. Pass only these two bits, as any other is masked out here
    // but still compared below, and the wait would fail.
    const std::uint8_t both = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;
    xcb_xkb_latch_lock_state(typist_->xcb(), XCB_XKB_ID_USE_CORE_KBD, both, static_cast<std::uint8_t>(locks & both), 0,
                             0, 0, 0, 0);
    return waitUntil([&] { return lockState() == locks; });
}

bool near(const Frame& a, const Frame& b, double tolerance) {
    // The limit is inclusive: with tolerance 1 an x of 101 matches 100 and 102 doesn't. Tolerance
    // 0 asks for exact equality.
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

std::string describe(const Frame& f) {
    std::string out = "{";
    for (double value : {f.x, f.y, f.width, f.height}) {
        char number[32];
        auto end = std::to_chars(number, number + sizeof number, value).ptr;
        // A length above 1 means a number already follows the brace, which puts commas only
        // between values: "{0, 30, 640, 690.5}".
        if (out.size() > 1) out += ", ";
        out.append(number, end);
    }
    return out + "}";
}

}  // namespace qb::x11it
