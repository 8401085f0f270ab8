// The root window's property changes are selected so a socket notifier wakes on window-manager
// changes (clients, focus, work area) as well as on keys.
#include "platform/x11/X11Desktop.h"

#include <cstdlib>

namespace qb::x11 {

// Members are built in the order the header declares them, so connection_, keyboard_ and apps_
// must stay declared above the ports that are handed them; destruction runs the other way and
// takes the ports down first. With HOME unset an empty string is passed on, never a null pointer.
X11Desktop::X11Desktop(const char* displayName, port::LogPort& log)
    : connection_(std::make_unique<X11Connection>(displayName, log)),
      keyboard_(std::make_unique<X11Keyboard>(*connection_)),
      apps_(AppCatalogue::applicationFolders(UserFolders::fromEnvironment(std::getenv("HOME") ? std::getenv("HOME") : "")),
            AppCatalogue::Watched{}),
      accessibility_(std::make_unique<X11Accessibility>(*connection_)),
      windowServer_(std::make_unique<X11WindowServer>(*connection_)),
      screens_(std::make_unique<X11Screens>(*connection_)),
      workspace_(std::make_unique<X11Workspace>(*connection_, apps_)),
      hotKeys_(std::make_unique<X11HotKeys>(*connection_, *keyboard_)),
      keyTap_(std::make_unique<X11KeyTapPort>(*connection_, displayName)) {
    // An event mask belongs to one client and is replaced whole, so a later selection on the root
    // over this connection must repeat these bits.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_->xcb(), connection_->root(), XCB_CW_EVENT_MASK, &mask);
    connection_->flush();
}

X11Desktop::~X11Desktop() = default;

X11Tray& X11Desktop::tray() {
    if (!tray_) tray_ = std::make_unique<X11Tray>(*connection_);
    return *tray_;
}

std::vector<int> X11Desktop::fileDescriptors() {
    std::vector<int> out{connection_->fileDescriptor()};
    for (int fd : keyTap_->fileDescriptors()) out.push_back(fd);
    return out;
}

// Both pumps run on every call, but + leaves their order unspecified, so neither may rely on the
// other.
int X11Desktop::dispatchPending() { return connection_->dispatchPending() + keyTap_->dispatchPending(); }

}  // namespace qb::x11
