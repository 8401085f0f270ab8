// The engine on the private X server: a Linux desktop connected to it, the controller built on
// its ports, real client windows, and a typist that injects keys with XTEST. Used by the
// integration tests and by the chord benchmark; waits run the Qt event loop, never sleep.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <xcb/xcb.h>

#include "ChildProcess.h"
#include "X11TestServer.h"
#include "app/AppModel.h"
#include "core/config/QuillbayConfig.h"
#include "core/tile/Frame.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/x11/X11Keyboard.h"

namespace qb::x11it {

// Key codes of the engine (physical positions) the tests type.
inline constexpr std::uint32_t keyCtrl = 0x3B, keyOpt = 0x3A, keyShift = 0x38, keyCmd = 0x37;
inline constexpr std::uint32_t keyCapsLock = 0x39, keyNumLock = 0x47;

class CapturingLog : public port::LogPort {
public:
    void log(std::string_view category, std::string_view line) override;
    std::vector<std::string> lines() const;

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// Forwards to the backend's hot keys and keeps every event the backend reports, in order.
class RecordingHotKeys : public port::HotKeyPort {
public:
    explicit RecordingHotKeys(port::HotKeyPort& inner) : inner_(inner) {}
    int installHandler(std::function<void(port::HotKeyEvent)> handler) override;
    int registerHotKey(std::uint32_t keyCode, std::uint32_t modifierMask, std::uint32_t id,
                       port::HotKeyRef& out) override {
        return inner_.registerHotKey(keyCode, modifierMask, id, out);
    }
    int unregisterHotKey(port::HotKeyRef ref) override { return inner_.unregisterHotKey(ref); }
    port::SuperTaken superTaken() override { return inner_.superTaken(); }

    std::vector<port::HotKeyEvent> events;

private:
    port::HotKeyPort& inner_;
};

// Forwards to the backend's key tap and keeps every decision the engine made, in order:
// "down <code> swallowed" / "down <code> passed", "flags <code> ...".
class RecordingKeyTap : public port::KeyTapPort {
public:
    explicit RecordingKeyTap(port::KeyTapPort& inner) : inner_(inner) {}
    bool canListen() override { return inner_.canListen(); }
    std::unique_ptr<port::EventTap> createTap(port::TapCallback callback) override;

    std::vector<std::string> decisions;

private:
    port::KeyTapPort& inner_;
};

struct RigClient {
    std::unique_ptr<x11test::ChildProcess> process;
    xcb_window_t window = XCB_NONE;
    xcb_window_t second = XCB_NONE;  // the test client's window asked for with --also
    port::AxElement element() const;
    port::AxElement secondElement() const;
};

class EngineRig {
public:
    // The shared test server; nullptr with the reason when Xvfb or openbox is missing.
    static x11test::X11TestServer* server(std::string& whyNot);

    // Makes the overlay surfaces for the desktop (the caller keeps them alive); none: headless.
    using OverlayMaker = std::function<port::OverlaySurfaceFactory*(linux_desktop::LinuxDesktop&)>;

    // Connects a Linux desktop and a typist to the server. Throws when it cannot connect.
    explicit EngineRig(x11test::X11TestServer& server, const OverlayMaker& overlays = {});
    // Stops the controller, closes the clients and waits until the manager dropped their
    // windows, and leaves CapsLock and NumLock off.
    ~EngineRig();

    linux_desktop::LinuxDesktop& desktop() { return *desktop_; }
    x11::X11Connection& connection() { return desktop_->x11().connection(); }
    // The desktop's ports, with the hot keys and the key tap's decisions recorded.
    const port::Ports& ports() const { return *ports_; }
    RecordingHotKeys& hotKeys() { return *hotKeys_; }
    RecordingKeyTap& keyTap() { return *keyTap_; }

    // Starts the controller (a temporary home folder) and runs the loop until its start-up
    // requests reached the server.
    AppModel& start(QuillbayConfig config);
    AppModel& model() { return *model_; }
    // Destroys the controller (its hot keys and key tap go with it) and settles.
    void stop();

    // Our small client with these arguments; waits until the manager manages its window (and
    // its second one with --also). nullptr when it did not come up within the wait.
    RigClient* openClient(std::vector<std::string> arguments);
    // A panel of the given height holding the top of the first monitor, as a desktop's
    // (a dock window with its strut); waits until the strut is in the work area, which it
    // returns. Throws when it never is.
    Frame openPanel(int height);
    // A program (xterm, xlogo) and its first managed window.
    RigClient* openProgram(std::vector<std::string> argv);
    // The key recorder: a 400x300 window at 100,100 that prints the keys it receives.
    RigClient* openRecorder();
    // The next key line of the recorder ("press <keycode>"), running the loop meanwhile.
    std::optional<std::string> nextKeyLine(RigClient& recorder, int timeoutMs = 3000);

    // Runs the event loop until the condition holds; false after the time-out.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
    // Lets the loop handle what is ready now (posted tasks, readable connections).
    void settle();

    // The outer frame through the accessibility port.
    std::optional<Frame> frameOf(const RigClient& client);
    bool isActive(const RigClient& client);
    // The window holding the server's keyboard focus.
    xcb_window_t inputFocus();
    // What a keyboard grab by another client would meet now (XCB_GRAB_STATUS_*: 0 free,
    // 1 grabbed elsewhere, 4 frozen); for failure messages.
    int keyboardGrabStatus();
    // Asks the manager to focus the window and waits until it is active and holds the
    // keyboard focus; false when it did not.
    bool activate(const RigClient& client);
    // Writes the frame through the engine's window access and waits until it is there
    // (within a pixel); false when it did not land.
    bool placeAt(const RigClient& client, const Frame& frame);
    // The usable area of the n-th display (1-based, left to right), top-left space.
    Frame usableArea(int display);

    // XTEST typing on a connection of its own (made on first use). Key codes are the engine's;
    // the server has the events when a call returns.
    void key(std::uint32_t code, bool press);
    // The same for an X keycode the engine does not number.
    void rawKey(xcb_keycode_t keycode, bool press);
    // The key bound to ISO_Level3_Shift (AltGr); 0 when the keymap has none.
    xcb_keycode_t levelThreeShift();
    void tap(std::uint32_t code);
    // Presses the chord's modifiers, then its key; releaseChord lets go in reverse order.
    void pressChord(std::string_view text);
    void releaseChord(std::string_view text);
    void chord(std::string_view text);
    // The X keycode the server uses for an engine key code.
    xcb_keycode_t keycode(std::uint32_t code);
    // Sets CapsLock (XCB_MOD_MASK_LOCK) and NumLock (XCB_MOD_MASK_2) to exactly `locks`,
    // without typing a key.
    bool setLocks(std::uint16_t locks);
    // The locked modifiers of the core keyboard as XKB has them (CapsLock and NumLock bits).
    std::uint16_t lockState();

    // Runs the loop until the window manager has handled every request sent before the call;
    // false when it did not answer.
    bool syncWithManager();
    // Two virtual desktops (or one again) and switching between them; each waits until the
    // manager has done it.
    bool setDesktopCount(std::uint32_t count);
    bool switchToDesktop(std::uint32_t index);
    bool moveToDesktop(xcb_window_t window, std::uint32_t index);

    CapturingLog log;

private:
    bool managed(xcb_window_t window);
    void connectTypist();
    std::vector<std::uint32_t> chordKeys(std::string_view text);

    x11test::X11TestServer& server_;
    std::string home_;
    std::unique_ptr<linux_desktop::LinuxDesktop> desktop_;
    std::unique_ptr<RecordingHotKeys> hotKeys_;
    std::unique_ptr<RecordingKeyTap> keyTap_;
    std::unique_ptr<port::Ports> ports_;
    std::unique_ptr<x11::X11Connection> typist_;
    std::unique_ptr<x11::X11Keyboard> keyboard_;
    std::unique_ptr<AppModel> model_;
    std::vector<std::unique_ptr<RigClient>> clients_;
};

// Equal within `tolerance` on each of x, y, width and height.
bool near(const Frame& a, const Frame& b, double tolerance = 1);
std::string describe(const Frame& frame);

}  // namespace qb::x11it
