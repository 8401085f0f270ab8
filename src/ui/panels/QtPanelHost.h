// The panel host of the tray program: every app panel is a KeyPanel, a real top-level window the
// window manager frames; the host passes on when it did (setFramed) and the frame's insets.
// Content comes from a factory by window id; until a view exists for an id the panel shows its
// title. Frames are content rectangles in the bottom-left space of the screen port, in its
// device pixels, flipped at its flip height, and reach Qt in its logical pixels (DevicePixels).
// Main thread only.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ports/PanelHostPort.h"
#include "platform/ports/ScreenPort.h"

class QWidget;

namespace qb::ui {

class KeyPanel;

class QtPanelHost : public port::PanelHostPort {
public:
    // Makes the view of a window id, or nullptr for the title placeholder.
    using ContentFactory = std::function<QWidget*(const std::string& windowId)>;

    // The screens give the flip height and must outlive the host; without them, the height in
    // device pixels of Qt's screen at origin 0,0 (else the primary one).
    explicit QtPanelHost(port::ScreenPort* screens = nullptr) : screens_(screens) {}
    // Deletes the open panels without close notices (the controller may already be gone).
    ~QtPanelHost() override;
    QtPanelHost(const QtPanelHost&) = delete;
    QtPanelHost& operator=(const QtPanelHost&) = delete;

    void setContentFactory(ContentFactory factory) { factory_ = std::move(factory); }
    // Called with each new panel's native window before it is first shown, so the desktop
    // backend can mark it as the app's own (never a window the tiling acts on).
    void setWindowMarker(std::function<void(std::uint64_t nativeWindow)> marker) { marker_ = std::move(marker); }

    void setWillClose(std::function<void(port::PanelHandle)> handler) override { willClose_ = std::move(handler); }
    port::PanelHandle create(const port::PanelSpec& spec) override;
    std::optional<port::Rect> frame(port::PanelHandle panel) override;
    void setFrame(port::PanelHandle panel, const port::Rect& frame) override;
    void setMinimumContentSize(port::PanelHandle panel, port::Size size) override;
    void makeKeyAndOrderFront(port::PanelHandle panel) override;
    void orderFrontRegardless(port::PanelHandle panel) override;
    void close(port::PanelHandle panel) override;
    // Closes the open popup menus (the tray menu).
    void closeMenus() override;
    std::optional<port::PanelHandle> keyPanel() const override;
    port::FrameInsets frameInsets(port::PanelHandle panel) const override;
    void setFramed(std::function<void(port::PanelHandle)> handler) override { framed_ = std::move(handler); }
    // The content's height for the panel's width, when the content has one.
    std::optional<double> naturalHeight(port::PanelHandle panel) const override;
    // Qt's scale: the views draw in its logical pixels.
    double scale() const override;

    // The window of an open panel; nullptr otherwise.
    KeyPanel* window(port::PanelHandle panel) const;
    // The open panels' windows, in the order they were made.
    std::vector<KeyPanel*> windows() const;

    // The height bottom-left frames are flipped at.
    double flipHeight() const;

private:
    port::ScreenPort* screens_;
    std::map<port::PanelHandle, KeyPanel*> panels_;
    std::function<void(port::PanelHandle)> willClose_;
    std::function<void(port::PanelHandle)> framed_;
    port::FrameInsets lastInsets_;  // of the panel the manager framed last
    ContentFactory factory_;
    std::function<void(std::uint64_t)> marker_;
    port::PanelHandle next_ = 1;
};

}  // namespace qb::ui
