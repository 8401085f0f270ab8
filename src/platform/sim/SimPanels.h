// Simulated app panels: each panel keeps its spec, frame, minimum size and visibility, and
// every call is recorded as one line, so controller tests assert on what was asked of the
// window system without any window.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports/PanelHostPort.h"

namespace qb::sim {

struct SimPanel {
    port::PanelSpec spec;
    port::Rect frame;  // bottom-left content frame
    port::Size minimumContentSize;
    bool visible = false;
    bool key = false;
    std::optional<port::FrameInsets> insets;  // once the window manager framed it
};

// Call lines: "create 1 settings \"Settings\" 720x620", "setFrame 1 (360, 140, 720, 620)",
// "setMinimumContentSize 1 360x220", "makeKeyAndOrderFront 1", "orderFrontRegardless 1",
// "close 1", "closeMenus". Numbers are written like the journal's.
class SimPanels : public port::PanelHostPort {
public:
    void setWillClose(std::function<void(port::PanelHandle)> handler) override { willClose_ = std::move(handler); }
    port::PanelHandle create(const port::PanelSpec& spec) override;
    std::optional<port::Rect> frame(port::PanelHandle panel) override;
    void setFrame(port::PanelHandle panel, const port::Rect& frame) override;
    void setMinimumContentSize(port::PanelHandle panel, port::Size size) override;
    void makeKeyAndOrderFront(port::PanelHandle panel) override;
    void orderFrontRegardless(port::PanelHandle panel) override;
    void close(port::PanelHandle panel) override;
    void closeMenus() override;
    std::optional<port::PanelHandle> keyPanel() const override;
    port::FrameInsets frameInsets(port::PanelHandle panel) const override;
    void setFramed(std::function<void(port::PanelHandle)> handler) override { framed_ = std::move(handler); }
    std::optional<double> naturalHeight(port::PanelHandle panel) const override;

    // The views' scale a test sets (1.5 for a desktop at Xft.dpi 144).
    double scale() const override { return scale_; }
    void setScale(double scale) { scale_ = scale; }

    // The user closes the panel (its close button): the handler runs, the panel goes. No call
    // line is recorded.
    void userClose(port::PanelHandle panel);
    // Moves the panel as the user would, without a call line.
    void userMove(port::PanelHandle panel, const port::Rect& frame);
    // The window manager frames the panel with these insets and says so; no call line.
    void frameBy(port::PanelHandle panel, port::FrameInsets insets);
    // The height the views of a window id need (in the screen's pixels); none by default.
    std::map<std::string, double> naturalHeights;

    // Open panels by handle.
    const std::map<port::PanelHandle, SimPanel>& open() const { return panels_; }
    const SimPanel* find(port::PanelHandle panel) const;
    // The open panel showing this window id, if any.
    std::optional<port::PanelHandle> handleOf(const std::string& windowId) const;

    // Call lines since the last call of takeCalls().
    std::vector<std::string> takeCalls();
    // Whether the tray menu is open; a test opens it by setting it.
    bool menuOpen = false;

private:
    void finish(port::PanelHandle panel);

    std::map<port::PanelHandle, SimPanel> panels_;
    std::vector<std::string> calls_;
    std::function<void(port::PanelHandle)> willClose_;
    std::function<void(port::PanelHandle)> framed_;
    port::FrameInsets lastInsets_;
    port::PanelHandle next_ = 1;
    double scale_ = 1;
};

}  // namespace qb::sim
